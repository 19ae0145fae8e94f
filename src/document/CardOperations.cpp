/*
 * Moves drawing objects on and off a card's object list, and exchanges the card's background, so
 * that each step can be reversed. Ownership passes between operation and card by moved pointers,
 * while plain pointers to the objects stay in the operation throughout. Do and Undo call the base
 * class first, then change the card and notify it. For adding and deleting they must alternate,
 * beginning with Do, because each relies on the list and the ownership the other left behind.
 */
#include "document/CardOperations.h"

#include "document/CardObject.h"

#include <algorithm>

void TCardObjOperation::NotifyGeometry() { card.NotifyGeometryChanged(); }

void TCardObjOperation::NotifyContent() { card.NotifyContentChanged(); }

// ---------------------------------------------------------------------------------------------

TAddOperation::TAddOperation(TCardObject& card, std::vector<std::unique_ptr<TDrawObject>> objects)
    : TCardObjOperation(card), m_owned(std::move(objects)) {
    // These pointers stay valid when ownership moves, so Undo can still reach the objects after Do
    // has emptied m_owned.
    for (const auto& object : m_owned) m_objects.Add(object.get());
}

void TAddOperation::Do(bool notify) {
    TCardObjOperation::Do(notify);
    card.NotifyObjectListChanging();
    // From the last to the first, each inserted at the top: the first ends topmost.
    for (size_t i = m_owned.size(); i-- > 0;) {
        TDrawObject* object = card.Objects().Insert(0, std::move(m_owned[i]));
        object->SetCard(&card);
        card.NotifyObjectInserted(*object);
    }
    m_owned.clear();
}

void TAddOperation::Undo(bool notify) {
    TCardObjOperation::Undo(notify);
    for (TDrawObject* object : m_objects) object->BeforeRemove();
    card.NotifyObjectListChanging();
    // The added objects must again be the topmost ones. Each extraction brings the next to index
    // 0, so m_owned regains the given order for a redo.
    for (int i = 0; i < m_objects.Count(); ++i) m_owned.push_back(card.Objects().Extract(0));
    for (const auto& object : m_owned) object->SetCard(nullptr);
}

// ---------------------------------------------------------------------------------------------

TDeleteOperation::TDeleteOperation(TCardObject& card, const TDrawObjList& objects) : TCardObjOperation(card) {
    for (TDrawObject* object : objects) {
        const int index = card.Objects().IndexOf(object);
        if (index < 0) throw EOperateException(QStringLiteral("TDeleteOperation.Create"));
        m_entries.push_back({object, index, nullptr});
    }
    std::sort(m_entries.begin(), m_entries.end(), [](const TEntry& a, const TEntry& b) { return a.Index < b.Index; });
}

void TDeleteOperation::Do(bool notify) {
    TCardObjOperation::Do(notify);
    // BeforeRemove runs while the objects are still in the list and still have their card.
    for (auto& e : m_entries) e.Object->BeforeRemove();
    card.NotifyObjectListChanging();
    for (size_t i = m_entries.size(); i-- > 0;) {
        TEntry& e = m_entries[i];
        e.Owned = card.Objects().Extract(card.Objects().IndexOf(e.Object));
    }
    for (auto& e : m_entries) e.Object->SetCard(nullptr);
}

void TDeleteOperation::Undo(bool notify) {
    TCardObjOperation::Undo(notify);
    card.NotifyObjectListChanging();
    // Ascending order makes each saved index right at its turn. With B and D (1 and 3) taken from
    // A B C D E, the list A C E becomes A B C E, then A B C D E; putting D back first would leave
    // it after E.
    for (auto& e : m_entries) card.Objects().Insert(e.Index, std::move(e.Owned));
    for (auto& e : m_entries) e.Object->SetCard(&card);
    for (auto& e : m_entries) card.NotifyObjectInserted(*e.Object);
}

// ---------------------------------------------------------------------------------------------

TSetBackImage::TSetBackImage(TCardObject& card, std::unique_ptr<TCardBackImage> background)
    : TCardObjOperation(card), m_background(std::move(background)) {}

void TSetBackImage::swap() {
    // The whole current background is kept (its print flag too), so undo restores it exactly.
    std::unique_ptr<TCardBackImage> previous = card.BackImage().Copy();
    if (m_background)
        card.BackImage().AssignFrom(*m_background);
    else
        card.BackImage().Clear();
    m_background = std::move(previous);
    card.NotifyCardChanged();
    NotifyContent();
}

void TSetBackImage::Do(bool notify) {
    TCardObjOperation::Do(notify);
    swap();
}

void TSetBackImage::Undo(bool notify) {
    TCardObjOperation::Undo(notify);
    swap();
}
