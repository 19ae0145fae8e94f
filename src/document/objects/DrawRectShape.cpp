/*
 * Derives device-pixel bounds, drag ghosts and millimetre output from one stored rectangle, so a
 * change to that property reaches all three.
 */
#include "document/objects/DrawRectShape.h"

#include "document/objects/InvalidElement.h"
#include "graphics/Canvas.h"
#include "graphics/GraphicsOpe.h"

// The reference is bound once here and serves the accessors for the object's whole life.
TDrawRectShape::TDrawRectShape() : m_rectProperty(AddProperty<TRectProperty>()) {}

void TDrawRectShape::GetBoundingBox(const TCoordSystem& system, TRect& box) const {
    box = m_rectProperty.Rect.GetDeviceRect(system);
}

bool TDrawRectShape::GetNaturalSize(QSize&) const { return false; }

void TDrawRectShape::DrawGhost(const TCoordSystem& system, TCanvas& canvas, QPoint offset) {
    TRect box;
    GetBoundingBox(system, box);
    // The offset is added after the conversion, so it counts in device pixels.
    canvas.Rectangle(box.Left + offset.x(), box.Top + offset.y(), box.Right + offset.x(), box.Bottom + offset.y());
}

void TDrawRectShape::DrawInvalid(IGraphicsOutput& output, TFloatPoint offset, const QString& text) const {
    TFloatRect box = m_rectProperty.Rect.GetMillimeterRect();
    OffsetFloatRect(box, offset.X, offset.Y);
    output.addElement(std::make_unique<TInvalidElement>(box, text));
}
