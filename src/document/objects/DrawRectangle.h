#pragma once
// Rectangles: an outline, a filling (plain, hatched or gradient) and optionally rounded
// corners. TDrawRectangle_Template carries the three properties for every kind whose frame can
// have them (the rectangle, the text, numbering and merge text objects).

#include "document/objects/DrawRectShape.h"
#include "document/properties/FillProperty.h"
#include "document/properties/LineProperty.h"
#include "document/properties/RoundProperty.h"
#include "graphics/GraphicsOpe.h"

// A rectangle with rounded corners, outline and filling, in millimetres.
class TRectangleElement : public TGraphicsElement {
public:
    TRectangleElement(const TFloatRect& box, float cornerX, float cornerY, const TLineProperty& line,
                      const TFillProperty& fill, bool printing)
        : box(box), cornerX(cornerX), cornerY(cornerY), line(line), fill(fill), printing(printing) {}

    // The outline lies inside the box: a solid outline is drawn on the box moved inwards by
    // half its width; dashed outlines (one pixel) and none are drawn on the box itself. A
    // gradient goes through the gradient painter, clipped to the shape and the context's clip.
    // With neither outline nor brush nothing is drawn.
    void drawOn(IGraphicsContext& context) override;
    bool PlaysOnAnyThread() const override { return true; }
    void getDrawingBox(TFloatRect& out) const override { out = box; }

    TFloatRect box;          // already shifted by the card's offset
    float cornerX, cornerY;  // the corner ellipse, millimetres
    TLineProperty line;      // copies: a recording does not change when the object is edited
    TFillProperty fill;
    bool printing;
};

// The part of the drawing shared by the rectangle and ellipse elements: the device rectangle
// a shape with that outline is drawn on (box normalised, moved inwards by half a solid
// outline's width).
TRect ShapeDeviceRect(IGraphicsContext& context, const TFloatRect& box, const TLineProperty& line);

class TDrawRectangle_Template : public TDrawRectShape {
public:
    TLineProperty& LineProperty() const { return m_lineProperty; }
    TFillProperty& FillProperty() const { return m_fillProperty; }
    TRoundProperty& RoundProperty() const { return m_roundProperty; }

    // Hands one TRectangleElement for the frame to the output.
    void PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext& context) override;
    // Part 0 the filling, 1 the outline.
    std::unique_ptr<TColorUndoInfo> ChangeColor(TColor color, int part) override;
    void RestoreColor(const TColorUndoInfo& undo, int part) override;

protected:
    TDrawRectangle_Template();

private:
    TLineProperty& m_lineProperty;
    TFillProperty& m_fillProperty;
    TRoundProperty& m_roundProperty;
};

class TDrawRectangle : public TDrawRectangle_Template {
public:
    static const TDrawObjectClass& Class();
    const TDrawObjectClass& GetClass() const override { return Class(); }
};
