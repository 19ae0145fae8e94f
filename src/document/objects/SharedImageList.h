#pragma once
// The images shared by the records of one file section (a document's cards, one label-library
// entry, one clipboard transfer). A property that holds an image writes it in full the first time
// and later only its index in this list; the reader rebuilds the same list in the same order, so
// objects that shared an image share it again after reading.

#include <memory>
#include <vector>

class TIllust;

class TSharedImageList {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    // The position of the image in the list, or -1.
    int IndexOf(const TIllust* image) const;
    // Appends the image and answers its index.
    int Add(std::shared_ptr<TIllust> image);
    // The image at an index read from a file; an index the list does not hold raises
    // EDataFileException (the file is malformed).
    std::shared_ptr<TIllust> At(int index) const;

private:
    std::vector<std::shared_ptr<TIllust>> m_items;
};
