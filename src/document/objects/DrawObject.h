#pragma once
// The draw object: everything the user places on a card.
//
// A draw object is composed of property objects that it owns. Each class adds its own
// properties in its constructor, after those of its base class, so the list of an object's
// properties is in stored order: the base class's first, each class's own in declaration order.
// That order is the order of the property records in the file.
//
// Objects are created by class (TDrawObjectClass): Create makes the object with its properties'
// defaults and then copies the style properties of its kind's template from the registry.

#include "document/properties/FlagProperty.h"
#include "document/properties/ObjProperty.h"
#include "foundation/Coordinate.h"
#include "foundation/Exceptions.h"
#include "foundation/Geometry.h"
#include "graphics/Color.h"

#include <QPoint>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

class BinaryReader;
class BinaryWriter;
class IGraphicsOutput;
class TCanvas;
class TCardEditor;
class TDataFlavor;
class TDrawObject;
class TDrawingContext;
class TSharedImageList;

MB_DECLARE_EXCEPTION(EDrawObjectException, Exception)

// What a draw object needs of the card it sits on. The card implements it.
class IDrawObjectCard {
public:
    virtual ~IDrawObjectCard() = default;
    // Tells the card's observers that the object changed.
    virtual void ObjectChanged(TDrawObject& object) = 0;
    // The width and height of the card's drawing area (its label geometry), hundredths of a mm.
    virtual void GetDrawingSize(int32_t& width, int32_t& height) const = 0;
};

// A draw-object class: its name and its virtual constructor.
struct TDrawObjectClass {
    const char* ClassName;  // "TDrawGroup"
    // The object with its properties' defaults only (used by the registry for its default and
    // template objects).
    std::unique_ptr<TDrawObject> (*Construct)();

    // A new object of this class that has taken the style properties of its kind's template,
    // when the registry is initialised and holds one.
    std::unique_ptr<TDrawObject> Create() const;
};

template <class T>
std::unique_ptr<TDrawObject> ConstructDrawObject() {
    return std::make_unique<T>();
}

// The old value of a colour that ChangeColor replaced; each kind has its own record.
class TColorUndoInfo {
public:
    virtual ~TColorUndoInfo() = default;
};

class TDrawObject {
public:
    TDrawObject(const TDrawObject&) = delete;
    TDrawObject& operator=(const TDrawObject&) = delete;
    virtual ~TDrawObject();

    virtual const TDrawObjectClass& GetClass() const = 0;

    // The properties in stored order.
    const std::vector<std::unique_ptr<TObjProperty>>& Properties() const { return m_properties; }
    int PropertyCount() const { return static_cast<int>(m_properties.size()); }
    TObjProperty* PropertyAt(int index) const;
    // The property published under that name ("FlagProperty"), or none.
    TObjProperty* FindPublishedProperty(const QString& publishedName) const;

    TFlagProperty& FlagProperty() const { return m_flagProperty; }
    // The card the object belongs to (not owned), or none.
    IDrawObjectCard* Card() const { return m_card; }

    // The object's rectangle on the view. Base raises EDrawObjectException.
    virtual void GetBoundingBox(const TCoordSystem& system, TRect& box) const;
    // The area to repaint for the object; the bounding box in the base.
    virtual void GetPaintBox(const TCoordSystem& system, TRect& box) const;
    // Tells the old card's observers, changes the card, tells the new card's observers; leaving
    // for none releases what the properties hold for drawing.
    virtual void SetCard(IDrawObjectCard* card);
    // Reads the object's record after its kind (see the record format in DrawObjManager.h).
    virtual void LoadFromStream(BinaryReader& r, TSharedImageList& shared);
    // ReleaseResources of every property in order; an exception from one ends the walk silently.
    virtual void ReleaseResources();
    // Hands the object's graphics elements to the output; offset is the card's top-left on the
    // output in millimetres. Base raises "TDrawObject.PrintOn Called !!!".
    virtual void PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext& context);
    // True when the point is in the bounding box (left and top inclusive, right and bottom not).
    virtual bool HitTest(const TCoordSystem& system, QPoint point) const;
    // True when the bounding box lies wholly inside the rectangle (edges may touch).
    virtual bool IsInsideRect(const TCoordSystem& system, const TRect& rect) const;
    // True when the bounding box and the rectangle overlap (touching edges do not count).
    virtual bool IntersectsRect(const TCoordSystem& system, const TRect& rect) const;
    // The object's box in hundredths of a millimetre. Base raises EDrawObjectException.
    virtual void GetCoordBox(TCoordRect& box) const;
    // Draws the outline shown while the object is dragged. Base raises.
    virtual void DrawGhost(const TCoordSystem& system, TCanvas& canvas, QPoint offset);
    // Moves the object (hundredths of a millimetre). Base raises EDrawObjectException.
    virtual void MoveBy(int32_t dx, int32_t dy);
    // Moves the object back inside the card's drawing area; a move clears Locked. An object larger
    // than the area ends with its left (top) edge on the area's edge.
    virtual void AdjustInCard(const IDrawObjectCard& card);
    // Writes the object's record (kind, version, properties).
    virtual void SaveToStream(BinaryWriter& w, TSharedImageList& shared) const;
    // Sets the colour of a part (0: fill, or the bars of a barcode; 1: line) and answers the
    // old one; none when the object has no such colour.
    virtual std::unique_ptr<TColorUndoInfo> ChangeColor(TColor color, int part);
    virtual void RestoreColor(const TColorUndoInfo& undo, int part);
    virtual bool CanEditProperties() const { return true; }
    // Starts editing the object's text on the card (text objects only).
    virtual void BeginTextEdit(TCardEditor& editor);
    virtual bool IsTextEditable() const { return false; }
    // Called just before an operation removes the object from its card.
    virtual void BeforeRemove() {}
    // The clipboard flavours the object can give itself.
    virtual void AddFlavors(std::vector<const TDataFlavor*>& flavors) const;
    virtual void SetFlavorData(const TDataFlavor& flavor, const QVariant& data);
    virtual QVariant GetFlavorData(const TDataFlavor& flavor) const;
    // The class name of the editor's modifier for this object ("TRectShapeModifier"), or none.
    // The editor maps the name to its own class, so the model does not depend on the editor.
    virtual const char* GetModifierClass() const { return nullptr; }
    // Copies the properties of source, each matched by class name; with stylesOnly only the
    // style properties. A property missing in source raises "TDrawObject.Assign".
    virtual void Assign(const TDrawObject& source, bool stylesOnly);

protected:
    TDrawObject();
    // Adds a property in stored order; called by each class's constructor.
    template <class P>
    P& AddProperty() {
        auto property = std::make_unique<P>();
        P& ref = *property;
        m_properties.push_back(std::move(property));
        return ref;
    }

private:
    std::vector<std::unique_ptr<TObjProperty>> m_properties;
    TFlagProperty& m_flagProperty;
    IDrawObjectCard* m_card = nullptr;
};
