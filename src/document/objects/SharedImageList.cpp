/*
 * Keeps shared image pointers in order of arrival, a position serving as the index stored in
 * files; lookup compares addresses, so equal pictures in separate objects stay separate.
 */
#include "document/objects/SharedImageList.h"

#include "foundation/Exceptions.h"

int TSharedImageList::IndexOf(const TIllust* image) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == image) return static_cast<int>(i);
    return -1;
}

int TSharedImageList::Add(std::shared_ptr<TIllust> image) {
    m_items.push_back(std::move(image));
    return Count() - 1;
}

std::shared_ptr<TIllust> TSharedImageList::At(int index) const {
    if (index < 0 || index >= Count()) throw EDataFileException();
    return m_items[static_cast<size_t>(index)];
}
