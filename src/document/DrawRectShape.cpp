/*
 * Takes a rectangle shape's bounding box straight from its rectangle property and reports no
 * natural size.
 */
#include "document/DrawRectShape.h"

TDrawRectShape::TDrawRectShape() : m_rectProperty(AddProperty<TRectProperty>()) {}

void TDrawRectShape::GetBoundingBox(const TCoordSystem& system, TRect& box) const {
    box = m_rectProperty.Rect.GetDeviceRect(system);
}

bool TDrawRectShape::GetNaturalSize(QSize&) const { return false; }
