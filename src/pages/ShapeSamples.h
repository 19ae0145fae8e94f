#pragma once
// The samples of the property pages, drawn through a canvas wrapper with the same elements the
// objects print, so that a page shows an outline or a filling exactly as the card will.
// Geometry is given in pixels: the wrapper's scale makes one millimetre one pixel.

#include "document/properties/FillProperty.h"
#include "document/properties/LineProperty.h"

#include <QPixmap>
#include <QRect>
#include <QSize>

class QPainter;

// A line across the middle of a white image, one pixel wide, in the pen style.
QPixmap PenStyleSample(TPenStyle style, QSize size);
// A black-framed box filled in black with the brush style on a white image.
QPixmap BrushSample(TBrushStyle style, QSize size);
// The filling (plain or gradient) in area, framed with a one-pixel black outline.
void PaintFillSample(QPainter& painter, const QRect& area, const TFillProperty& fill);
