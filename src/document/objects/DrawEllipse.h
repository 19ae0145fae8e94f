/*
 * Declares the ellipse object and the element that paints it; the element carries its own box and
 * properties, so later edits of the object do not reach a drawing already made.
 */
#pragma once
// Ellipses inscribed in their rectangle, with outline and filling.

#include "document/objects/DrawRectShape.h"
#include "document/properties/FillProperty.h"
#include "document/properties/LineProperty.h"
#include "graphics/GraphicsOpe.h"

class TEllipseElement : public TGraphicsElement {
public:
    TEllipseElement(const TFloatRect& box, const TLineProperty& line, const TFillProperty& fill, bool printing)
        : box(box), line(line), fill(fill), printing(printing) {}

    // As the rectangle element, with an ellipse.
    void drawOn(IGraphicsContext& context) override;
    bool PlaysOnAnyThread() const override { return true; }
    // The bare rectangle, with nothing added for the pen width.
    void getDrawingBox(TFloatRect& out) const override { out = box; }

    TFloatRect box;
    TLineProperty line;
    TFillProperty fill;
    bool printing;
};

class TDrawEllipse : public TDrawRectShape {
public:
    TDrawEllipse();

    static const TDrawObjectClass& Class();
    const TDrawObjectClass& GetClass() const override { return Class(); }

    TLineProperty& LineProperty() const { return m_lineProperty; }
    TFillProperty& FillProperty() const { return m_fillProperty; }

    void PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext& context) override;
    // Part 0 the filling, 1 the outline.
    std::unique_ptr<TColorUndoInfo> ChangeColor(TColor color, int part) override;
    // Needs the same part number that was given to ChangeColor when the record was made.
    void RestoreColor(const TColorUndoInfo& undo, int part) override;
    const char* GetModifierClass() const override { return "TEllipseModifier"; }

private:
    // These refer to the properties that AddProperty returned in the constructor, so a change made
    // through the accessors is seen directly by PrintOn and ChangeColor.
    TLineProperty& m_lineProperty;
    TFillProperty& m_fillProperty;
};
