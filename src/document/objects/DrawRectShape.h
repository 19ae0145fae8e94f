#pragma once
// The base of every object whose geometry is one rectangle (rectangles, ellipses, text,
// images, numbering, barcodes, merge fields).

#include "document/objects/DrawObject.h"
#include "document/properties/RectProperty.h"

#include <QSize>

class TDrawRectShape : public TDrawObject {
public:
    TRectProperty& RectProperty() const { return m_rectProperty; }

    void GetCoordBox(TCoordRect& box) const override { box = m_rectProperty.Rect; }
    void GetBoundingBox(const TCoordSystem& system, TRect& box) const override;
    void MoveBy(int32_t dx, int32_t dy) override { m_rectProperty.Rect.Offset(dx, dy); }
    // A canvas rectangle of the bounding box shifted by offset, with the canvas's pen and brush.
    void DrawGhost(const TCoordSystem& system, TCanvas& canvas, QPoint offset) override;
    const char* GetModifierClass() const override { return "TRectShapeModifier"; }

    // Hands a TInvalidElement covering the rectangle (millimetres, shifted by offset) to the
    // output: what a kind draws when it cannot draw its content.
    void DrawInvalid(IGraphicsOutput& output, TFloatPoint offset, const QString& text) const;

    // The natural size of the object's content (an image's size, in any one unit: only the
    // ratio counts); false when it has none, as in the base.
    virtual bool GetNaturalSize(QSize& size) const;

protected:
    TDrawRectShape();

private:
    TRectProperty& m_rectProperty;
};
