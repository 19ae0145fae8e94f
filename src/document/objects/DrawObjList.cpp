/*
 * Implements two ordered lists of draw objects, one that merely points at its objects and one that
 * owns them. Both check indexes before touching the vector and share one template for the union of
 * their members' boxes. Ownership enters the owning list through Insert and leaves through Extract
 * or ends in Clear, while View gives other code plain pointers to the same objects.
 */
#include "document/objects/DrawObjList.h"

#include <algorithm>

namespace {

template <class List>
void CoordBoxOf(const List& list, TCoordRect& box) {
    if (list.IsEmpty()) throw Exception(QStringLiteral("TDrawObjList.GetCoordBox"));
    // The first box is taken as it is. Starting from a zero rectangle would stretch the union to
    // the origin: a single box from 100 to 200 would come out as 0 to 200.
    bool first = true;
    for (TDrawObject* object : list) {
        TCoordRect r;
        object->GetCoordBox(r);
        box = first ? r : UnionCoordRect(box, r);
        first = false;
    }
}

}  // namespace

// Takes the outermost edge on each side, gaps included: Left 100, Right 200 joined with Left 250,
// Right 300 gives 100 to 300.
TCoordRect UnionCoordRect(const TCoordRect& a, const TCoordRect& b) {
    return {std::min(a.Left().Value, b.Left().Value), std::min(a.Top().Value, b.Top().Value),
            std::max(a.Right().Value, b.Right().Value), std::max(a.Bottom().Value, b.Bottom().Value)};
}

TDrawObject* TDrawObjList::Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError();
    return m_items[static_cast<size_t>(index)];
}

int TDrawObjList::IndexOf(const TDrawObject* object) const {
    // Compares addresses, not contents, and answers the first place if the same object was added
    // twice.
    auto it = std::find(m_items.begin(), m_items.end(), object);
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

void TDrawObjList::Insert(int index, TDrawObject* object) {
    // An index equal to Count is allowed and appends; Items and Delete refuse it.
    if (index < 0 || index > Count()) throw EListError();
    m_items.insert(m_items.begin() + index, object);
}

void TDrawObjList::Delete(int index) {
    if (index < 0 || index >= Count()) throw EListError();
    m_items.erase(m_items.begin() + index);
}

void TDrawObjList::AssignList(const TOwnedDrawObjList& list) { AssignList(list.View()); }

void TDrawObjList::GetCoordBox(TCoordRect& box) const { CoordBoxOf(*this, box); }

TDrawObject* TOwnedDrawObjList::Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError();
    return m_items[static_cast<size_t>(index)].get();
}

int TOwnedDrawObjList::IndexOf(const TDrawObject* object) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == object) return static_cast<int>(i);
    return -1;
}

TDrawObject* TOwnedDrawObjList::Add(std::unique_ptr<TDrawObject> object) {
    return Insert(Count(), std::move(object));
}

TDrawObject* TOwnedDrawObjList::Insert(int index, std::unique_ptr<TDrawObject> object) {
    // Null is refused because iteration and GetCoordBox use each entry without a check. On this or
    // the index error the passed object is freed, as the parameter already owns it.
    if (!object) throw Exception(QStringLiteral("TDrawObjList.Insert"));
    if (index < 0 || index > Count()) throw EListError();
    // The pointer is taken before the move, which leaves the parameter empty.
    TDrawObject* raw = object.get();
    m_items.insert(m_items.begin() + index, std::move(object));
    return raw;
}

std::unique_ptr<TDrawObject> TOwnedDrawObjList::Extract(int index) {
    if (index < 0 || index >= Count()) throw EListError();
    // The move leaves an empty entry behind, which the erase then removes, so nothing is destroyed
    // here. Delete frees the object simply by dropping the result.
    auto object = std::move(m_items[static_cast<size_t>(index)]);
    m_items.erase(m_items.begin() + index);
    return object;
}

void TOwnedDrawObjList::Clear() {
    // The list is empty before any object is destroyed, so a destructor never sees a half list.
    auto items = std::move(m_items);
    m_items.clear();
    // Resetting one by one fixes the order of destruction, which the vector's own destructor does
    // not promise.
    for (auto& object : items) object.reset();
}

void TOwnedDrawObjList::GetCoordBox(TCoordRect& box) const { CoordBoxOf(*this, box); }

// A snapshot: later changes to this list do not show in it, and its pointers dangle once the
// objects are freed.
TDrawObjList TOwnedDrawObjList::View() const {
    TDrawObjList view;
    for (const auto& p : m_items) view.Add(p.get());
    return view;
}
