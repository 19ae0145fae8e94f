#pragma once
// The card edit operations: every change to a card's objects is one operation that the card's
// history performs, so that it can be undone and redone. Each operation tells the card's
// observers what changed.
//
// Ownership: an object removed from the card belongs to the operation that removed it for as
// long as that operation is done (delete) or not done (add); std::unique_ptr carries it from
// the card's list to the operation and back, so it is freed exactly once in every state.
//
// A Do that raises leaves the card as it was: it undoes its own partial work first, and the
// history then drops the operation.

#include "document/sheet/CardBackImage.h"
#include "document/objects/DrawGroup.h"
#include "document/objects/DrawObjList.h"
#include "document/objects/DrawObject.h"
#include "foundation/Exceptions.h"
#include "foundation/Perform.h"

#include <cstdint>
#include <memory>
#include <vector>

MB_DECLARE_EXCEPTION(EOperateException, Exception)

class TCardObject;

class TCardObjOperation : public TObjOperation {
public:
    explicit TCardObjOperation(TCardObject& card) : card(card) {}
    TCardObject& Card() const { return card; }

protected:
    // GeometryChanged and ContentChanged to the card's observers.
    void NotifyGeometry();
    void NotifyContent();

    TCardObject& card;
};

// Adds objects on top of the card, in their given order.
class TAddOperation : public TCardObjOperation {
public:
    // Takes the objects; none among them raises "TAddOperation.Create".
    TAddOperation(TCardObject& card, std::vector<std::unique_ptr<TDrawObject>> objects);

    void Do(bool notify) override;
    void Undo(bool notify) override;

    // The added objects, in their given order.
    const TDrawObjList& Objects() const { return m_objects; }

private:
    TDrawObjList m_objects;
    // The objects while the operation is not done (empty while done).
    std::vector<std::unique_ptr<TDrawObject>> m_owned;
};

// Moves the unlocked objects of a list; an extendable move takes later nudges of the same
// objects into itself.
class TMoveOperation : public TCardObjOperation {
public:
    TMoveOperation(TCardObject& card, const TDrawObjList& objects, int32_t dx, int32_t dy, bool extendable);

    void Do(bool notify) override;
    void Undo(bool notify) override;
    // Adds (dx, dy) to the move and moves the objects by it; raises "TMoveOperation.ExtendMove&"
    // unless the operation is extendable.
    void ExtendMove(int32_t dx, int32_t dy);

    const TDrawObjList& Objects() const { return m_objects; }
    int32_t DeltaX() const { return m_dx; }
    int32_t DeltaY() const { return m_dy; }
    bool Extendable() const { return m_extendable; }

private:
    void MoveAll(int32_t dx, int32_t dy);

    TDrawObjList m_objects;
    int32_t m_dx, m_dy;
    bool m_extendable;
};

// The given objects with their indices in the card's list, sorted by index.
class TObjOrdMemory : public TCardObjOperation {
public:
    struct Entry {
        TDrawObject* Object;
        int Index;
    };

    // An object not on the card, or one given twice, raises "TObjOrdMemory.Create".
    TObjOrdMemory(TCardObject& card, const TDrawObjList& objects);

    int Count() const { return static_cast<int>(m_entries.size()); }
    const std::vector<Entry>& Entries() const { return m_entries; }

protected:
    // Takes the recorded objects out of the card's list (the last record first); answers them
    // in record order.
    std::vector<std::unique_ptr<TDrawObject>> RemoveAll();
    // Puts each object back at its recorded index, in record order.
    void RestoreAll(std::vector<std::unique_ptr<TDrawObject>> objects);
    void NotifyInserted();

    std::vector<Entry> m_entries;
};

class TUpDownOperation : public TObjOrdMemory {
public:
    using TObjOrdMemory::TObjOrdMemory;
    // Both put every object back at its recorded index.
    void Undo(bool notify) override;
};

// Brings the objects to the front, keeping their order among themselves.
class TUpOperation : public TUpDownOperation {
public:
    using TUpDownOperation::TUpDownOperation;
    void Do(bool notify) override;
};

// Sends the objects to the back, keeping their order among themselves.
class TDownOperation : public TUpDownOperation {
public:
    using TUpDownOperation::TUpDownOperation;
    void Do(bool notify) override;
};

// Makes a group of the objects where the topmost of them stood.
class TGroupOperation : public TObjOrdMemory {
public:
    // When some but not all of the objects are locked, asks whether the group is to be locked.
    TGroupOperation(TCardObject& card, const TDrawObjList& objects);

    void Do(bool notify) override;
    void Undo(bool notify) override;

    bool LockGroup() const { return m_lockGroup; }
    TDrawGroup& Group() const { return *m_groupRef; }

private:
    bool m_lockGroup = false;
    TDrawGroup* m_groupRef;
    // The group while the operation is not done (empty then).
    std::unique_ptr<TDrawGroup> m_group;
};

// Puts a group's members on the card where the group stood.
class TUnGroupOperation : public TCardObjOperation {
public:
    // A group not on the card raises "TUnGroupOperation.Create".
    TUnGroupOperation(TCardObject& card, TDrawGroup& group);

    void Do(bool notify) override;
    void Undo(bool notify) override;

private:
    TDrawGroup* m_groupRef;
    // The members, in their order in the group.
    TDrawObjList m_members;
    int m_index = -1;
    // The (empty) group while the operation is done.
    std::unique_ptr<TDrawObject> m_group;
};

class TDeleteOperation : public TObjOrdMemory {
public:
    using TObjOrdMemory::TObjOrdMemory;
    void Do(bool notify) override;
    void Undo(bool notify) override;

private:
    // The objects while the operation is done, in record order.
    std::vector<std::unique_ptr<TDrawObject>> m_owned;
};

// Sets the card's background to a copy it holds, or clears it; do and undo are the same swap.
class TSetBackImage : public TCardObjOperation {
public:
    // background: the new background (owned), or none to clear the card's background.
    TSetBackImage(TCardObject& card, std::unique_ptr<TCardBackImage> background);
    void Do(bool notify) override;
    void Undo(bool notify) override;

private:
    void swap();
    std::unique_ptr<TCardBackImage> m_background;
};

// The base of the operations that change several objects in place.
class TChangeObjects : public TCardObjOperation {
public:
    TChangeObjects(TCardObject& card, const TDrawObjList& objects) : TCardObjOperation(card), m_objects(objects) {}
    const TDrawObjList& Objects() const { return m_objects; }

protected:
    TDrawObjList m_objects;
};

// Sets the colour of one part of the unlocked objects.
class TChangeColor : public TChangeObjects {
public:
    TChangeColor(TCardObject& card, TColor color, int part, const TDrawObjList& objects)
        : TChangeObjects(card, objects), m_color(color), m_part(part) {}

    void Do(bool notify) override;
    void Undo(bool notify) override;

private:
    struct Record {
        TDrawObject* Object;
        std::unique_ptr<TColorUndoInfo> Undo;
    };
    void RestoreRecords();

    TColor m_color;
    int m_part;
    // One record per object that had a colour of the part, while done.
    std::vector<Record> m_records;
};

// Aligns the objects (locked ones too) or spaces them equally.
class TArrangeObjects : public TChangeObjects {
public:
    enum Mode {
        kLeft = 0,
        kRight = 1,
        kTop = 2,
        kBottom = 3,
        kEqualHorizontal = 4,
        kEqualVertical = 5,
        kCentreVertical = 6,   // vertical centres on one line
        kCentreHorizontal = 7  // horizontal centres on one line
    };

    // Computes every object's move; a mode outside 0 to 7 or an empty list raises
    // "TArrangeObjects.Create".
    TArrangeObjects(TCardObject& card, int mode, const TDrawObjList& objects);

    void Do(bool notify) override;
    void Undo(bool notify) override;

    // The move of the object at that position of the list along the mode's axis.
    int32_t Distance(int index) const { return m_moves[static_cast<size_t>(index)].Distance; }

private:
    struct Move {
        int32_t Distance;
        int32_t Start, End;  // the object's extent along the axis
    };
    bool Horizontal() const;
    void MoveAll(int sign, bool notify);

    int m_mode;
    std::vector<Move> m_moves;
};

// Copies some fields of one property into the same property of every object.
class TChangeOneProperty : public TChangeObjects {
public:
    // fieldNames are published fields of the property's class; an unknown one raises
    // EObjPropertyException "TObjProperty.GetFieldNumber".
    TChangeOneProperty(TCardObject& card, const QStringList& fieldNames, const TObjProperty& property,
                       const TDrawObjList& objects);

    // Checks before changing anything: a class without fields, a field number outside the table,
    // a field that cannot be copied by value, or an object without the property raises
    // EOperateException "TChangeOneProperty.Doit".
    void Do(bool notify) override;
    void Undo(bool notify) override;

    const std::vector<int>& FieldNumbers() const { return m_fieldNumbers; }

private:
    void CheckFields() const;
    void Notify(bool notify);

    std::unique_ptr<TObjProperty> m_template;
    std::vector<int> m_fieldNumbers;
    // Each object's property as it was, while done.
    std::vector<std::unique_ptr<TObjProperty>> m_saved;
};

// Replaces whole properties of one object; do and undo are the same exchange.
class TChangeProperties : public TCardObjOperation {
public:
    // Keeps copies of the properties; a null one raises "TChangeProperties.Create".
    TChangeProperties(TCardObject& card, const std::vector<const TObjProperty*>& properties, TDrawObject& object);
    TChangeProperties(TCardObject& card, const TObjProperty& property, TDrawObject& object)
        : TChangeProperties(card, std::vector<const TObjProperty*>{&property}, object) {}

    // An object without a property of one of the kept classes raises EOperateException
    // "TChangeProperties.Doit" before anything changes.
    void Do(bool notify) override;
    void Undo(bool notify) override;

    TDrawObject& Object() const { return m_object; }
    const std::vector<std::unique_ptr<TObjProperty>>& Properties() const { return m_properties; }

private:
    void Exchange(bool notify);

    TDrawObject& m_object;
    std::vector<std::unique_ptr<TObjProperty>> m_properties;
};
