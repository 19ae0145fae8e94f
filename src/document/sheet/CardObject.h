#pragma once
// The card of a sheet: its objects and background (TCardData), its own undo history, the
// observers told about every change, and how it paints itself on the screen and prints itself.
//
// Card record of the document file: the card content of TCardData (its version word is read
// without comparing it).

#include "document/sheet/CardData.h"
#include "document/objects/DrawObject.h"
#include "foundation/Extension.h"
#include "foundation/Perform.h"
#include "graphics/GraphicsOpe.h"
#include "paper/PaperDef.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class TCardObject;
class TCoordSystem;
class TDrawGroup;
class TObjProperty;
class TDrawingContext;
class TSheetObject;

// What a card tells its views (the card editor, the sheet view), in the order they may come.
class ICardObserver {
public:
    virtual ~ICardObserver() = default;
    // The background or the link tag changed: the whole card must be repainted.
    virtual void CardChanged() = 0;
    virtual void ObjectChanged(TDrawObject& object) = 0;
    // Objects are about to be inserted or removed.
    virtual void ObjectListChanging() = 0;
    virtual void ObjectInserted(TDrawObject& object) = 0;
    // Objects moved or their properties changed (the editor refreshes its handles).
    virtual void GeometryChanged() = 0;
    // Colours, properties, arrangement or background changed.
    virtual void ContentChanged() = 0;
};

// An observer that does nothing; views override what they need.
class TCardAdapter : public ICardObserver {
public:
    void CardChanged() override {}
    void ObjectChanged(TDrawObject&) override {}
    void ObjectListChanging() override {}
    void ObjectInserted(TDrawObject&) override {}
    void GeometryChanged() override {}
    void ContentChanged() override {}
};

// The base of card add-ons; card is set when the extension is added.
class TCardExtension : public TObjectExtension {
public:
    TCardObject* card = nullptr;
};

// The cards of one side of a sheet, owned.
class TCardObjList {
public:
    TCardObjList() = default;
    TCardObjList(const TCardObjList&) = delete;
    TCardObjList& operator=(const TCardObjList&) = delete;
    ~TCardObjList() { Clear(); }

    int Count() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    // EListError outside the list.
    TCardObject& Items(int index) const;
    int IndexOf(const TCardObject* card) const;
    TCardObject& Add(std::unique_ptr<TCardObject> card);
    // Frees the card at index.
    void Delete(int index);
    // Frees every card, the first first.
    void Clear();

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<std::unique_ptr<TCardObject>> m_items;
};

// A box filled with a colour (solid brush, clear pen): a card's colour background.
class TColorElement : public TRectGraphicsElement {
public:
    TColorElement(const TFloatRect& box, TColor color) : TRectGraphicsElement(box), color(color) {}
    void drawOn(IGraphicsContext& context) override;
    bool PlaysOnAnyThread() const override { return true; }

    TColor color;
};

// A box outline in black, solid, one pixel wide, with a clear brush: a printed label frame.
class TCardFrameGraphicsElement : public TRectGraphicsElement {
public:
    using TRectGraphicsElement::TRectGraphicsElement;
    void drawOn(IGraphicsContext& context) override;
    bool PlaysOnAnyThread() const override { return true; }
};

class TCardObject : public TCardData, public IDrawObjectCard {
public:
    explicit TCardObject(TSheetObject* sheet);
    ~TCardObject() override;

    // The owning sheet (not owned).
    TSheetObject* Sheet() const { return m_sheet; }
    // The card's own undo history.
    TPerformer& History() { return m_history; }
    const TPerformer& History() const { return m_history; }

    // Sheet().GetCardGeometry(*this).
    void GetGeometry(TLabelGeometry& g) const;

    // IDrawObjectCard.
    void ObjectChanged(TDrawObject& object) override;
    void GetDrawingSize(int32_t& width, int32_t& height) const override;

    // Editing entry points: each builds one operation and hands it to History. An empty list
    // records nothing.
    void AddObject(std::unique_ptr<TDrawObject> object);
    void AddObjects(std::vector<std::unique_ptr<TDrawObject>> objects);
    // The objects must be on this card.
    void DeleteObjects(const TDrawObjList& objects);
    // A copy of background, or none to clear the card's background.
    void SetBackImage(const TCardBackImage* background);
    // Moves the unlocked objects. With extend, a move of exactly the objects of the last done
    // extendable move (when nothing can be redone) is added to that move, so that repeated
    // nudges undo as one step.
    void MoveObjects(const TDrawObjList& objects, int32_t dx, int32_t dy, bool extend);
    void BringToFront(const TDrawObjList& objects);
    void SendToBack(const TDrawObjList& objects);
    // Asks whether to lock the group when only some of the objects are locked.
    void GroupObjects(const TDrawObjList& objects);
    void UngroupObject(TDrawGroup& group);
    // Change only Locked of the objects' flag properties.
    void LockObjects(const TDrawObjList& objects);
    void UnlockObjects(const TDrawObjList& objects);
    // mode: TArrangeObjects::Mode.
    void ArrangeObjects(const TDrawObjList& objects, int mode);
    // part 0: the filling (a barcode's bars), 1: the outline.
    void ChangeColor(const TDrawObjList& objects, TColor color, int part);
    // Replaces whole properties of the object (all of them one step).
    void ChangeProperties(TDrawObject& object, const TObjProperty& property);
    void ChangeProperties(TDrawObject& object, const std::vector<const TObjProperty*>& properties);
    // Copies the named fields of property into the same property of every object.
    void ChangeOneProperty(const TDrawObjList& objects, const TObjProperty& property, const QStringList& fieldNames);
    // The paste of a whole face: copies of the source's objects (moved by the difference of the
    // two bleeds when a source geometry with a bleed is given) and its background, after asking
    // whether to clear this card first when it is not empty. One undoable step.
    virtual void CopyFacesFrom(const TCardData& source, const TLabelGeometry* sourceGeometry);

    // Paints the background in deviceRect: the part of the drawing area the view shows; offsets
    // (a device rectangle) are how far the drawing area extends beyond deviceRect on each side
    // (Left and Top as negative values, Right and Bottom as positive ones); system maps the
    // drawing area onto the device. Then the grid and the label outline.
    virtual void DrawBackground(const TCoordSystem& system, TCanvas& canvas, bool printingPreview, const TRect& offsets,
                                const TRect& deviceRect);
    // Draws the objects, the last first (NoPrint objects too). origin's top-left is the device
    // position of the drawing area's corner; with a clip rectangle, only objects whose paint box
    // meets it are drawn.
    virtual void DrawObjects(const TCoordSystem& system, TCanvas& canvas, const TDrawingContext& context,
                             const TRect* clipRect, const TRect& origin);
    // Prints the card on the drawing area g of the paper: clipped to the area cut back by the
    // trims, the background when it is printed, the objects that are printed, the last first,
    // then with printFrames the label outline.
    virtual void PrintOn(IGraphicsOutput& output, const TLabelGeometry& g, const TDrawingContext& context, bool printFrames);

    // The card record.
    virtual void LoadFromStream(BinaryReader& r, TSharedImageList& shared);
    virtual void SaveToStream(BinaryWriter& w, TSharedImageList& shared) const;

    // Sets the extension's card and takes ownership.
    void AddExtension(std::unique_ptr<TCardExtension> extension);
    template <class T>
    T* FindExtension() const {
        return m_extensions.findExtension<T>();
    }
    // Observers are not owned; an observer removes itself before it goes.
    void AddObserver(ICardObserver* observer);
    void RemoveObserver(ICardObserver* observer);

    // Notifications to every observer.
    void NotifyCardChanged();
    void NotifyObjectChanged(TDrawObject& object);
    void NotifyObjectListChanging();
    void NotifyObjectInserted(TDrawObject& object);
    void NotifyGeometryChanged();
    void NotifyContentChanged();

protected:
    void AttachObject(TDrawObject& object) override;
    // Steps a concrete card class puts before the steps of CopyFacesFrom.
    virtual void AddCopyFacesPrefix(TOpeSequence&) {}
    // The operation AddObject and AddObjects perform (a TAddOperation in the base).
    virtual std::unique_ptr<TObjOperation> NewAddOperation(std::vector<std::unique_ptr<TDrawObject>> objects);

private:
    template <class F>
    void notify(F f);

    TExtensionList m_extensions;
    TSheetObject* m_sheet;
    std::vector<ICardObserver*> m_observers;
    TPerformer m_history;
};
