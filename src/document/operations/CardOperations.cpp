/*
 * Carries out and reverses edits of a card's object list, its background, and the places, colours
 * and properties of its objects. Do and Undo pass through the base class, change the card and
 * notify it, and must alternate, since each uses what the other left behind. While an object is
 * off the card the operation owns it; raw pointers, valid on either side, record which objects are
 * meant. List operations find objects by pointer and check them before changing anything, and
 * operations that can fail halfway put back the finished part and withdraw the done mark.
 */
#include "document/operations/CardOperations.h"

#include "document/sheet/CardObject.h"

#include "document/objects/DrawObjManager.h"
#include "document/properties/FlagProperty.h"
#include "foundation/UserPrompt.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <set>

namespace {

// Clamps where a plain cast would change the value: 3,000,000,000 becomes 2,147,483,647.
int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The object's index in the card's list; an object that is not there (not given by the card, or
// the history and the card disagree) raises before anything changes.
int IndexOnCard(TCardObject& card, const TDrawObject* object, const char* where) {
    const int index = card.Objects().IndexOf(object);
    if (index < 0) throw EOperateException(QString::fromLatin1(where));
    return index;
}

QString ClassNameOf(const TObjProperty& property) { return QString::fromLatin1(property.GetClass().ClassName); }

}  // namespace

void TCardObjOperation::NotifyGeometry() { card.NotifyGeometryChanged(); }

void TCardObjOperation::NotifyContent() { card.NotifyContentChanged(); }

// ---------------------------------------------------------------------------------------------
// TAddOperation

TAddOperation::TAddOperation(TCardObject& card, std::vector<std::unique_ptr<TDrawObject>> objects)
    : TCardObjOperation(card), m_owned(std::move(objects)) {
    // The raw pointers in m_objects keep the given order and stay valid while ownership moves
    // between m_owned and the card.
    for (const auto& object : m_owned) {
        if (!object) throw Exception(QStringLiteral("TAddOperation.Create"));
        m_objects.Add(object.get());
    }
}

// Hands the objects to the card. Adding A and B over X inserts B at 0, then A at 0, which gives A,
// B, X.
void TAddOperation::Do(bool notify) {
    TCardObjOperation::Do(notify);
    card.NotifyObjectListChanging();
    // The last first, each at the top: the added objects end on top in their given order.
    for (size_t i = m_owned.size(); i-- > 0;) {
        TDrawObject* object = card.Objects().Insert(0, std::move(m_owned[i]));
        // The card is set before the notice, so a listener meets an object that already knows its
        // card.
        object->SetCard(&card);
        card.NotifyObjectInserted(*object);
    }
    m_owned.clear();
}

void TAddOperation::Undo(bool notify) {
    // Checked before the base Undo runs, so a missing object raises while the operation and the
    // card are still as they were.
    for (TDrawObject* object : m_objects) IndexOnCard(card, object, "TAddOperation.Undo");
    TCardObjOperation::Undo(notify);
    // Called while the objects are still in the list and attached to the card.
    for (TDrawObject* object : m_objects) object->BeforeRemove();
    card.NotifyObjectListChanging();
    std::vector<std::unique_ptr<TDrawObject>> owned;
    owned.reserve(static_cast<size_t>(m_objects.Count()));
    // The index is looked up afresh each time because every extraction shifts the objects behind
    // it. Collecting in m_objects order lets a redo build the same stacking.
    for (TDrawObject* object : m_objects) owned.push_back(card.Objects().Extract(card.Objects().IndexOf(object)));
    m_owned = std::move(owned);
    for (TDrawObject* object : m_objects) object->SetCard(nullptr);
}

// ---------------------------------------------------------------------------------------------
// TMoveOperation

TMoveOperation::TMoveOperation(TCardObject& card, const TDrawObjList& objects, int32_t dx, int32_t dy, bool extendable)
    : TCardObjOperation(card), m_dx(dx), m_dy(dy), m_extendable(extendable) {
    // Locked objects are left out once, at creation, so Undo moves the same objects as Do even if
    // a lock changes in between.
    for (TDrawObject* object : objects)
        if (!object->FlagProperty().Locked) m_objects.Add(object);
}

// Moves all objects or none. Each is reported before and after its move, so both its old and its
// new place are covered.
void TMoveOperation::MoveAll(int32_t dx, int32_t dy) {
    for (int i = 0; i < m_objects.Count(); ++i) {
        TDrawObject* object = m_objects.Items(i);
        card.ObjectChanged(*object);
        try {
            object->MoveBy(dx, dy);
        } catch (...) {
            // The object that threw counts as not moved; if the third fails, the second and the
            // first are moved back.
            for (int j = i; j-- > 0;) {
                m_objects.Items(j)->MoveBy(-dx, -dy);
                card.ObjectChanged(*m_objects.Items(j));
            }
            throw;
        }
        card.ObjectChanged(*object);
    }
    NotifyGeometry();
}

void TMoveOperation::Do(bool notify) {
    TCardObjOperation::Do(notify);
    try {
        MoveAll(m_dx, m_dy);
    } catch (...) {
        // The base Do has already run, so the done mark is withdrawn before the error goes on.
        SetDone(false);
        throw;
    }
}

void TMoveOperation::Undo(bool notify) {
    TCardObjOperation::Undo(notify);
    MoveAll(-m_dx, -m_dy);
}

// Lengthens a move that is already done. The totals grow only after MoveAll succeeds, so Undo
// matches what was really moved: 5 extended by 3 is undone as 8.
void TMoveOperation::ExtendMove(int32_t dx, int32_t dy) {
    if (!m_extendable) throw Exception(QStringLiteral("TMoveOperation.ExtendMove&"));
    MoveAll(dx, dy);
    m_dx += dx;
    m_dy += dy;
}

// ---------------------------------------------------------------------------------------------
// TObjOrdMemory

TObjOrdMemory::TObjOrdMemory(TCardObject& card, const TDrawObjList& objects) : TCardObjOperation(card) {
    std::set<const TDrawObject*> seen;
    for (TDrawObject* object : objects) {
        // An object listed twice could not be taken off the card a second time, so duplicates are
        // refused here.
        if (!seen.insert(object).second) throw EOperateException(QStringLiteral("TObjOrdMemory.Create"));
        m_entries.push_back({object, IndexOnCard(card, object, "TObjOrdMemory.Create")});
    }
    // RestoreAll, the up and down moves and grouping all depend on this ascending order.
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) { return a.Index < b.Index; });
}

std::vector<std::unique_ptr<TDrawObject>> TObjOrdMemory::RemoveAll() {
    // Check first, so that a disagreement between history and card changes nothing.
    for (const Entry& e : m_entries) IndexOnCard(card, e.Object, "TObjOrdMemory.RemoveAll");
    std::vector<std::unique_ptr<TDrawObject>> objects(m_entries.size());
    // Extraction runs from the back, but each object goes into the slot of its own entry, so the
    // result lines up with m_entries as RestoreAll expects.
    for (size_t i = m_entries.size(); i-- > 0;)
        objects[i] = card.Objects().Extract(card.Objects().IndexOf(m_entries[i].Object));
    return objects;
}

void TObjOrdMemory::RestoreAll(std::vector<std::unique_ptr<TDrawObject>> objects) {
    // In ascending order of the recorded indices: each lands where it stood.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // With B (1) and C (2) taken from A, B, C, D, the list A, D first gets B at 1, then C at
        // 2. The reverse order would put C behind D. The minimum appends when the list has become
        // shorter than the recorded index.
        const int index = std::min(m_entries[i].Index, card.Objects().Count());
        card.Objects().Insert(index, std::move(objects[i]));
    }
}

// Called after RestoreAll, so listeners are told only when all the objects are back in place.
void TObjOrdMemory::NotifyInserted() {
    for (const Entry& e : m_entries) card.NotifyObjectInserted(*e.Object);
}

// ---------------------------------------------------------------------------------------------
// TUpOperation, TDownOperation

void TUpOperation::Do(bool notify) {
    TUpDownOperation::Do(notify);
    // Index 0 is the top. The selected objects take positions 0, 1 and so on in their old order:
    // raising B and D in A, B, C, D gives B, D, A, C.
    auto objects = RemoveAll();
    for (size_t i = 0; i < objects.size(); ++i) {
        TDrawObject* object = card.Objects().Insert(static_cast<int>(i), std::move(objects[i]));
        card.ObjectChanged(*object);
    }
}

void TDownOperation::Do(bool notify) {
    TUpDownOperation::Do(notify);
    // Appending in ascending order keeps the relative order at the bottom: lowering A and C in A,
    // B, C, D gives B, D, A, C.
    auto objects = RemoveAll();
    for (auto& owned : objects) {
        TDrawObject* object = card.Objects().Add(std::move(owned));
        card.ObjectChanged(*object);
    }
}

// The objects are collected from wherever they stand now and put back at the indices recorded at
// creation. They never leave the card for good, so they are reported as changed, not as inserted.
void TUpDownOperation::Undo(bool notify) {
    TObjOrdMemory::Undo(notify);
    RestoreAll(RemoveAll());
    for (const Entry& e : m_entries) card.ObjectChanged(*e.Object);
}

// ---------------------------------------------------------------------------------------------
// TGroupOperation

TGroupOperation::TGroupOperation(TCardObject& card, const TDrawObjList& objects) : TObjOrdMemory(card, objects) {
    // A group without members has no box and could not be read back from a file.
    if (objects.IsEmpty()) throw Exception(QStringLiteral("TGroupOperation.Create"));
    // Only a mixed selection asks the user. The answer is kept in m_lockGroup, so a redo does not
    // ask again.
    const auto locked = std::count_if(objects.begin(), objects.end(),
                                      [](const TDrawObject* o) { return o->FlagProperty().Locked; });
    if (locked == objects.Count())
        m_lockGroup = true;
    else if (locked > 0)
        m_lockGroup = UserPrompt().YesNo(QStringLiteral(u"ロック状態のものとそうでないものがあります\r"
                                                        u"グループ化後もロック状態にしますか？"),
                                         TPromptAnswer::Yes) == TPromptAnswer::Yes;
    m_group = std::make_unique<TDrawGroup>();
    // Stays valid while ownership of the group passes to the card and back.
    m_groupRef = m_group.get();
}

// Replaces the members with the group at the place of the topmost one. Grouping B and D in A, B,
// C, D leaves A, C and puts the group at 1: A, group, C. The members enter in ascending index, so
// their stacking is kept inside the group.
void TGroupOperation::Do(bool notify) {
    TObjOrdMemory::Do(notify);
    card.NotifyObjectListChanging();
    auto members = RemoveAll();
    m_group->SetCard(&card);
    for (auto& member : members) m_group->Items().Add(std::move(member));
    m_group->FlagProperty().Locked = m_lockGroup;
    card.Objects().Insert(m_entries.front().Index, std::move(m_group));
    card.ObjectChanged(*m_groupRef);
    card.NotifyObjectInserted(*m_groupRef);
}

void TGroupOperation::Undo(bool notify) {
    const int index = IndexOnCard(card, m_groupRef, "TGroupOperation.Undo");
    TObjOrdMemory::Undo(notify);
    card.NotifyObjectListChanging();
    // The cast holds because the index was found by searching for m_groupRef, which is a
    // TDrawGroup.
    m_group.reset(static_cast<TDrawGroup*>(card.Objects().Extract(index).release()));
    std::vector<std::unique_ptr<TDrawObject>> members;
    while (!m_group->Items().IsEmpty()) members.push_back(m_group->Items().Extract(0));
    // Members taken from the front come out in the order Do put them in, which is the order of
    // m_entries; RestoreAll pairs the two by position.
    RestoreAll(std::move(members));
    NotifyInserted();
}

// ---------------------------------------------------------------------------------------------
// TUnGroupOperation

TUnGroupOperation::TUnGroupOperation(TCardObject& card, TDrawGroup& group) : TCardObjOperation(card), m_groupRef(&group) {
    IndexOnCard(card, &group, "TUnGroupOperation.Create");
}

void TUnGroupOperation::Do(bool notify) {
    const int index = IndexOnCard(card, m_groupRef, "TUnGroupOperation.Do");
    TCardObjOperation::Do(notify);
    card.NotifyObjectListChanging();
    // Recorded on each Do, since the group's place is wanted by the Undo that follows it.
    m_index = index;
    m_group = card.Objects().Extract(index);
    // Taken before the group is emptied, because Undo needs the members and their order.
    m_members = m_groupRef->Items().View();
    std::vector<std::unique_ptr<TDrawObject>> members;
    while (!m_groupRef->Items().IsEmpty()) members.push_back(m_groupRef->Items().Extract(0));
    // The last first, each at the group's index: the members keep their order where the group stood.
    for (size_t i = members.size(); i-- > 0;) {
        // With a group of B and D at index 1 between A and C, D goes in at 1 and then B at 1,
        // giving A, B, D, C.
        TDrawObject* member = card.Objects().Insert(index, std::move(members[i]));
        card.NotifyObjectInserted(*member);
    }
}

// The check covers all members before any is taken, so a missing one leaves the card and the group
// untouched. Members are found by pointer, and m_members sets their order in the group.
void TUnGroupOperation::Undo(bool notify) {
    for (TDrawObject* member : m_members) IndexOnCard(card, member, "TUnGroupOperation.Undo");
    TCardObjOperation::Undo(notify);
    card.NotifyObjectListChanging();
    for (TDrawObject* member : m_members)
        m_groupRef->Items().Add(card.Objects().Extract(card.Objects().IndexOf(member)));
    card.Objects().Insert(std::min(m_index, card.Objects().Count()), std::move(m_group));
    card.NotifyObjectInserted(*m_groupRef);
}

// ---------------------------------------------------------------------------------------------
// TDeleteOperation

void TDeleteOperation::Do(bool notify) {
    // RemoveAll checks as well, but by then BeforeRemove would already have run on the objects.
    for (const Entry& e : m_entries) IndexOnCard(card, e.Object, "TDeleteOperation.Do");
    TObjOrdMemory::Do(notify);
    for (const Entry& e : m_entries) e.Object->BeforeRemove();
    card.NotifyObjectListChanging();
    m_owned = RemoveAll();
    // The entries still point to live objects here, because m_owned holds them until Undo.
    for (const Entry& e : m_entries) e.Object->SetCard(nullptr);
}

void TDeleteOperation::Undo(bool notify) {
    TObjOrdMemory::Undo(notify);
    // Observers hear of the change before the list changes, as with every other operation.
    card.NotifyObjectListChanging();
    RestoreAll(std::move(m_owned));
    m_owned.clear();
    // All objects are attached again before the first insertion notice goes out.
    for (const Entry& e : m_entries) e.Object->SetCard(&card);
    NotifyInserted();
}

// ---------------------------------------------------------------------------------------------
// TSetBackImage

TSetBackImage::TSetBackImage(TCardObject& card, std::unique_ptr<TCardBackImage> background)
    : TCardObjOperation(card), m_background(std::move(background)) {}

// Serves Do and Undo alike by exchanging the card's background with the kept one. No kept
// background means the card's is cleared.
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

// ---------------------------------------------------------------------------------------------
// TChangeColor

void TChangeColor::RestoreRecords() {
    // The last first: an object listed twice gets its first colour back.
    for (size_t i = m_records.size(); i-- > 0;) {
        m_records[i].Object->RestoreColor(*m_records[i].Undo, m_part);
        card.ObjectChanged(*m_records[i].Object);
    }
    m_records.clear();
}

// Colours what is unlocked at the moment of the call. The records list only objects that really
// changed, so they serve both Undo and the rollback after an error.
void TChangeColor::Do(bool notify) {
    TChangeObjects::Do(notify);
    m_records.clear();
    try {
        for (TDrawObject* object : m_objects) {
            if (object->FlagProperty().Locked) continue;
            auto undo = object->ChangeColor(m_color, m_part);
            // A null result means there is nothing to restore for this object, so it gets no
            // record.
            if (!undo) continue;
            m_records.push_back({object, std::move(undo)});
            card.ObjectChanged(*object);
        }
    } catch (...) {
        RestoreRecords();
        SetDone(false);
        throw;
    }
    NotifyContent();
}

void TChangeColor::Undo(bool notify) {
    TChangeObjects::Undo(notify);
    RestoreRecords();
    NotifyContent();
}

// ---------------------------------------------------------------------------------------------
// TArrangeObjects

TArrangeObjects::TArrangeObjects(TCardObject& card, int mode, const TDrawObjList& objects)
    : TChangeObjects(card, objects), m_mode(mode) {
    // The mode is tested as a range, and the union below needs at least one box.
    if (mode < kLeft || mode > kCentreHorizontal || objects.IsEmpty())
        throw Exception(QStringLiteral("TArrangeObjects.Create"));
    std::vector<TCoordRect> boxes;
    for (TDrawObject* object : objects) {
        TCoordRect box;
        object->GetCoordBox(box);
        boxes.push_back(box);
    }
    // The union of all boxes is the frame that the objects are aligned to. The distances are
    // worked out once, here, so Do and Undo use the same numbers.
    TCoordRect u = boxes.front();
    for (const TCoordRect& box : boxes) u = UnionCoordRect(u, box);

    const bool horizontal = Horizontal();
    // Held in 64 bits so that sums and differences of 32-bit coordinates cannot overflow.
    const int64_t uStart = horizontal ? u.Left().Value : u.Top().Value;
    const int64_t uEnd = horizontal ? u.Right().Value : u.Bottom().Value;
    for (const TCoordRect& box : boxes) {
        const int32_t start = horizontal ? box.Left().Value : box.Top().Value;
        const int32_t end = horizontal ? box.Right().Value : box.Bottom().Value;
        int64_t d = 0;
        switch (mode) {
            case kLeft:
            case kTop: d = uStart - start; break;
            case kRight:
            case kBottom: d = uEnd - end; break;
            case kCentreVertical:
            // In a union of 0 to 100, an object at 10 to 30 has its middle at 20 and moves by 50 -
            // 20 = 30, to 40 to 60. Aligning the same object to the start gives -10, to the end
            // 70.
            case kCentreHorizontal: d = (uStart + uEnd) / 2 - (int64_t(start) + end) / 2; break;
            default: break;  // equal spacing below
        }
        // One entry for each object, in the order of the list; MoveAll pairs them by index.
        m_moves.push_back({Saturate(d), start, end});
    }
    if (mode != kEqualHorizontal && mode != kEqualVertical) return;

    const int n = static_cast<int>(m_moves.size());
    if (n < 3) return;  // the first and the last never move
    // Sorting works on these indices and not on m_moves itself, which must stay in step with the
    // objects. at(k) gives the entry at the k-th place along the axis.
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    auto at = [&](int k) -> Move& { return m_moves[static_cast<size_t>(order[static_cast<size_t>(k)])]; };
    // First: the smallest start (on a tie the smaller end).
    int first = 0;
    for (int k = 1; k < n; ++k)
        if (at(k).Start < at(first).Start || (at(k).Start == at(first).Start && at(k).End < at(first).End)) first = k;
    std::swap(order[0], order[static_cast<size_t>(first)]);
    // Last: the largest end among the others (on a tie the larger start). The first is left out,
    // so an object that has both the smallest start and the largest end stays first.
    int last = 1;
    for (int k = 2; k < n; ++k)
        if (at(k).End > at(last).End || (at(k).End == at(last).End && at(k).Start > at(last).Start)) last = k;
    std::swap(order[static_cast<size_t>(n - 1)], order[static_cast<size_t>(last)]);
    auto mid = [&](int index) {
        const Move& m = m_moves[static_cast<size_t>(index)];
        return static_cast<float>(int64_t(m.Start) + m.End) / 2.0f;
    };
    // Only the objects between the two outer ones are sorted, by their middles.
    std::stable_sort(order.begin() + 1, order.end() - 1, [&](int a, int b) { return mid(a) < mid(b); });

    int64_t sum = 0;
    for (const Move& m : m_moves) sum += int64_t(m.End) - m.Start;
    // For 0 to 10, 20 to 40 and 90 to 100 the span is 100 and the lengths add up to 40, so the gap
    // is 60 / 2 = 30. When the lengths exceed the span the gap is negative and the objects overlap
    // evenly.
    const double gap = static_cast<double>((uEnd - uStart) - sum) / (n - 1);
    // Runs along the axis as an unrounded edge. In that example it goes from 10 to 40, so the
    // middle object moves by 40 - 20 = 20 and ends at 60, 30 before the last.
    double x = at(0).End;
    for (int k = 1; k < n - 1; ++k) {
        Move& m = at(k);
        x += gap;
        // Only the distance is rounded, not x, so rounding errors do not add up from object to
        // object.
        m.Distance = Saturate(static_cast<int64_t>(std::nearbyint(x)) - m.Start);
        x += double(int64_t(m.End) - m.Start);
    }
}

// True for movement along x. kTop, kBottom, kEqualVertical and kCentreVertical move along y.
bool TArrangeObjects::Horizontal() const {
    return m_mode == kLeft || m_mode == kRight || m_mode == kEqualHorizontal || m_mode == kCentreHorizontal;
}

// The sign is 1 for Do and -1 for Undo. The notify flag governs only the notices for single
// objects; those for the whole card are sent either way.
void TArrangeObjects::MoveAll(int sign, bool notify) {
    const bool horizontal = Horizontal();
    auto moveOne = [&](int i, int s) {
        const int32_t d = s * m_moves[static_cast<size_t>(i)].Distance;
        m_objects.Items(i)->MoveBy(horizontal ? d : 0, horizontal ? 0 : d);
    };
    for (int i = 0; i < m_objects.Count(); ++i) {
        TDrawObject* object = m_objects.Items(i);
        if (notify) card.ObjectChanged(*object);
        try {
            moveOne(i, sign);
        } catch (...) {
            // The objects already moved go back by the opposite sign, the latest first, so a
            // failure leaves none displaced.
            for (int j = i; j-- > 0;) moveOne(j, -sign);
            throw;
        }
        if (notify) card.ObjectChanged(*object);
    }
    NotifyGeometry();
    NotifyContent();
}

void TArrangeObjects::Do(bool notify) {
    TChangeObjects::Do(notify);
    try {
        MoveAll(1, notify);
    } catch (...) {
        // Withdraws the mark for a Do whose moves have been taken back.
        SetDone(false);
        throw;
    }
}

void TArrangeObjects::Undo(bool notify) {
    TChangeObjects::Undo(notify);
    MoveAll(-1, notify);
}

// ---------------------------------------------------------------------------------------------
// TChangeOneProperty

TChangeOneProperty::TChangeOneProperty(TCardObject& card, const QStringList& fieldNames, const TObjProperty& property,
                                       const TDrawObjList& objects)
    : TChangeObjects(card, objects), m_template(property.Clone()) {
    // A name that yields no usable field is not refused here but by CheckFields, at the start of
    // Do.
    for (const QString& name : fieldNames) m_fieldNumbers.push_back(GetFieldNumber(property, name));
}

// Runs on every Do, redo included, before any value is written. The fields must be readable,
// writable and not objects themselves, and each target must carry a property of exactly the
// template's class, compared by the address of its class record.
void TChangeOneProperty::CheckFields() const {
    const EOperateException failure(QStringLiteral("TChangeOneProperty.Doit"));
    const auto fields = m_template->GetClass().Fields;
    if (fields.empty()) throw failure;
    for (int number : m_fieldNumbers) {
        if (number < 0 || static_cast<size_t>(number) >= fields.size()) throw failure;
        const TPropertyField& f = fields[static_cast<size_t>(number)];
        if (f.Kind == TFieldKind::Object || !f.Get || !f.Set) throw failure;
    }
    const QString className = ClassNameOf(*m_template);
    for (TDrawObject* object : m_objects) {
        const TObjProperty* p = FindProperty(*object, className);
        if (!p || &p->GetClass() != &m_template->GetClass()) throw failure;
    }
}

void TChangeOneProperty::Notify(bool notify) {
    if (!notify) return;
    for (TDrawObject* object : m_objects) card.ObjectChanged(*object);
    NotifyGeometry();
    NotifyContent();
}

void TChangeOneProperty::Do(bool notify) {
    // Comes before the base Do, so a failed check needs no rollback.
    CheckFields();
    TChangeObjects::Do(notify);
    const auto fields = m_template->GetClass().Fields;
    const QString className = ClassNameOf(*m_template);
    m_saved.clear();
    try {
        for (TDrawObject* object : m_objects) {
            TObjProperty* p = FindProperty(*object, className);
            // Saved before the first field is set, so a property left half changed by an error can
            // be restored too. Entry i belongs to object i.
            m_saved.push_back(p->Clone());
            for (int number : m_fieldNumbers) {
                const TPropertyField& f = fields[static_cast<size_t>(number)];
                // Only the listed fields are copied; the rest keep each object's own values.
                f.Set(*p, f.Get(*m_template));
            }
        }
    } catch (...) {
        // Restores the saved objects from the back, so one listed twice ends with its earliest
        // copy.
        for (size_t i = m_saved.size(); i-- > 0;) FindProperty(*m_objects.Items(static_cast<int>(i)), className)->Assign(*m_saved[i]);
        m_saved.clear();
        SetDone(false);
        throw;
    }
    Notify(notify);
}

// Assigns the whole saved property back, not just the listed fields.
void TChangeOneProperty::Undo(bool notify) {
    TChangeObjects::Undo(notify);
    const QString className = ClassNameOf(*m_template);
    // The last first: an object listed twice gets its first value back.
    for (size_t i = m_saved.size(); i-- > 0;) FindProperty(*m_objects.Items(static_cast<int>(i)), className)->Assign(*m_saved[i]);
    m_saved.clear();
    Notify(notify);
}

// ---------------------------------------------------------------------------------------------
// TChangeProperties

TChangeProperties::TChangeProperties(TCardObject& card, const std::vector<const TObjProperty*>& properties,
                                     TDrawObject& object)
    : TCardObjOperation(card), m_object(object) {
    std::set<const TPropertyClass*> classes;
    for (const TObjProperty* p : properties) {
        // Two of one class would be exchanged twice, which changes nothing.
        if (!p || !classes.insert(&p->GetClass()).second) throw Exception(QStringLiteral("TChangeProperties.Create"));
        m_properties.push_back(p->Clone());
    }
}

// One routine for both directions: afterwards m_properties holds the object's former values, so a
// second call brings them back. All targets are found before the first exchange, so a missing
// property raises with nothing changed.
void TChangeProperties::Exchange(bool notify) {
    std::vector<TObjProperty*> targets;
    for (const auto& kept : m_properties) {
        TObjProperty* target = FindProperty(m_object, ClassNameOf(*kept));
        if (!target || &target->GetClass() != &kept->GetClass())
            throw EOperateException(QStringLiteral("TChangeProperties.Doit"));
        targets.push_back(target);
    }
    if (notify) card.ObjectChanged(m_object);
    auto exchange = [&](size_t i) {
        // Both sides survive the exchange, since the target's old values wait in the temporary
        // while it is overwritten.
        auto temporary = targets[i]->Clone();
        targets[i]->Assign(*m_properties[i]);
        m_properties[i]->Assign(*temporary);
    };
    for (size_t i = 0; i < targets.size(); ++i) {
        try {
            exchange(i);
        } catch (...) {
            // Pairs exchanged before the failing one are exchanged once more, which returns them
            // to their former state.
            for (size_t j = i; j-- > 0;) exchange(j);
            throw;
        }
        // Applies to the kept side, which now holds the values taken off the object.
        m_properties[i]->ReleaseResources();
    }
    if (notify) {
        card.ObjectChanged(m_object);
        NotifyGeometry();
        NotifyContent();
    }
}

void TChangeProperties::Do(bool notify) {
    TCardObjOperation::Do(notify);
    try {
        Exchange(notify);
    } catch (...) {
        // Exchange has already put back the finished pairs, so only the done mark remains to be
        // withdrawn.
        SetDone(false);
        throw;
    }
}

void TChangeProperties::Undo(bool notify) {
    TCardObjOperation::Undo(notify);
    Exchange(notify);
}
