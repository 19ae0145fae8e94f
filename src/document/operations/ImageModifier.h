#pragma once
// The model side of resizing an image object by its grab handles: with the Shift key held, or
// when the object keeps its proportions, the rectangle follows the image's aspect; otherwise
// it is resized as any rectangle-shaped object.

#include "document/objects/DrawImage.h"
#include "document/operations/RectShapeModifier.h"

#include <QPoint>
#include <QSize>

namespace ImageResizing {

// Whether a drag keeps the image's proportions.
bool KeepsProportions(const TDrawImage& image, bool shift);

// The working rectangle while handle is dragged to mouse (hundredths of a millimetre),
// starting from the object's rectangle, keeping the proportions imageWidth : imageHeight:
// - a side handle at the top or bottom makes the height match the unchanged width, and one at
//   the left or right makes the width match the unchanged height (keeping the side of a width
//   that crossed over);
// - a corner handle scales by the smaller of the two ratios of the drag, so the image never
//   outgrows the drag, each dimension keeping the side of the drag when the corner crossed
//   the fixed edge.
// An image without a usable size (zero or negative width or height) has no proportions to
// keep: the rectangle is resized as a plain rectangle.
TCoordRect ProportionalDragRect(const TCoordRect& start, int handle, QPoint mouse, QSize imageSize);

// The working rectangle for a drag of an image object: proportional when KeepsProportions
// (and the image has a size), else the plain rectangle rule.
TCoordRect DragRect(const TDrawImage& image, const TCoordRect& start, int handle, QPoint mouse, bool shift);

}  // namespace ImageResizing
