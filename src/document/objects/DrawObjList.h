#pragma once
// Ordered lists of draw objects: TDrawObjList refers to objects it does not own (a selection, an
// operation's arguments); TOwnedDrawObjList owns them (a card's objects, a group's members) and
// hands them out with Extract when they change owner.

#include "document/objects/DrawObject.h"

#include <memory>
#include <vector>

class TOwnedDrawObjList;

class TDrawObjList {
public:
    TDrawObjList() = default;
    TDrawObjList(std::initializer_list<TDrawObject*> objects) : m_items(objects) {}

    int Count() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    // Raises EListError outside the list.
    TDrawObject* Items(int index) const;
    int IndexOf(const TDrawObject* object) const;
    bool Contains(const TDrawObject* object) const { return IndexOf(object) >= 0; }
    void Add(TDrawObject* object) { m_items.push_back(object); }
    void Insert(int index, TDrawObject* object);
    void Delete(int index);
    void Clear() { m_items.clear(); }
    // Clears the list, then appends every object of the other list.
    void AssignList(const TDrawObjList& list) { m_items = list.m_items; }
    void AssignList(const TOwnedDrawObjList& list);
    // The union of the members' boxes; an empty list raises "TDrawObjList.GetCoordBox".
    void GetCoordBox(TCoordRect& box) const;

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    bool operator==(const TDrawObjList&) const = default;

private:
    std::vector<TDrawObject*> m_items;
};

class TOwnedDrawObjList {
public:
    TOwnedDrawObjList() = default;
    TOwnedDrawObjList(const TOwnedDrawObjList&) = delete;
    TOwnedDrawObjList& operator=(const TOwnedDrawObjList&) = delete;
    ~TOwnedDrawObjList() { Clear(); }

    int Count() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    TDrawObject* Items(int index) const;
    int IndexOf(const TDrawObject* object) const;
    bool Contains(const TDrawObject* object) const { return IndexOf(object) >= 0; }
    TDrawObject* Add(std::unique_ptr<TDrawObject> object);
    TDrawObject* Insert(int index, std::unique_ptr<TDrawObject> object);
    // Removes the object at index and hands it over without freeing it.
    std::unique_ptr<TDrawObject> Extract(int index);
    // Frees the object at index.
    void Delete(int index) { Extract(index); }
    // Frees every object, the first first.
    void Clear();
    // Exchanges the contents of the two lists.
    void Swap(TOwnedDrawObjList& other) { m_items.swap(other.m_items); }
    void GetCoordBox(TCoordRect& box) const;
    // The same objects, not owned.
    TDrawObjList View() const;

    // Iterates the objects as raw pointers.
    class const_iterator {
    public:
        using Inner = std::vector<std::unique_ptr<TDrawObject>>::const_iterator;
        explicit const_iterator(Inner it) : m_it(it) {}
        TDrawObject* operator*() const { return m_it->get(); }
        const_iterator& operator++() {
            ++m_it;
            return *this;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        Inner m_it;
    };
    const_iterator begin() const { return const_iterator(m_items.begin()); }
    const_iterator end() const { return const_iterator(m_items.end()); }

private:
    std::vector<std::unique_ptr<TDrawObject>> m_items;
};

// The union of two coordinate rectangles (each taken as Left ≤ Right, Top ≤ Bottom).
TCoordRect UnionCoordRect(const TCoordRect& a, const TCoordRect& b);
