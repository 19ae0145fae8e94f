#pragma once
// The card edit operations that add objects, delete objects and set the background. Each is
// run only through its card's history, so that do, undo and redo pair up. An operation owns the
// objects that are not on the card while it holds them: the added ones while it is not done,
// the deleted ones while it is done.

#include "document/CardBackImage.h"
#include "document/DrawObjList.h"
#include "foundation/Exceptions.h"
#include "foundation/Perform.h"

#include <memory>
#include <vector>

class TCardObject;

MB_DECLARE_EXCEPTION(EOperateException, Exception)

// An operation on one card (not owned).
class TCardObjOperation : public TObjOperation {
public:
    explicit TCardObjOperation(TCardObject& card) : card(card) {}

protected:
    // GeometryChanged and ContentChanged to the card's observers.
    void NotifyGeometry();
    void NotifyContent();

    TCardObject& card;
};

// Adds objects on top of the card, in their given order (the first ends topmost).
class TAddOperation : public TCardObjOperation {
public:
    TAddOperation(TCardObject& card, std::vector<std::unique_ptr<TDrawObject>> objects);
    void Do(bool notify) override;
    void Undo(bool notify) override;

    // The objects the operation adds, in their given order.
    const TDrawObjList& Objects() const { return m_objects; }

private:
    TDrawObjList m_objects;
    std::vector<std::unique_ptr<TDrawObject>> m_owned;  // while not done
};

// Deletes objects of the card and puts each back at its index on undo.
class TDeleteOperation : public TCardObjOperation {
public:
    // Every object must be on the card (EOperateException "TDeleteOperation.Create" otherwise).
    TDeleteOperation(TCardObject& card, const TDrawObjList& objects);
    void Do(bool notify) override;
    void Undo(bool notify) override;

private:
    struct TEntry {
        TDrawObject* Object;
        int Index;
        std::unique_ptr<TDrawObject> Owned;  // while done
    };
    std::vector<TEntry> m_entries;  // by index, ascending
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
