#pragma once
// The model side of resizing a rectangle-shaped object by its eight grab handles: where the
// handles sit, which edges each one moves, its cursor, the working rectangle during the drag
// (with the Shift rules) and the rectangle applied on release. The editor's modifier shows the
// handles and the ghost and calls these.

#include "document/properties/RectProperty.h"
#include "foundation/Coordinate.h"
#include "foundation/Geometry.h"

#include <QPoint>
#include <Qt>

#include <memory>

namespace RectShapeResizing {

// The edges a handle moves.
enum TEdge : unsigned { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8 };

inline constexpr int kHandleCount = 8;

// Handles 0 to 7: top-left, top-centre, top-right, right-middle, bottom-right, bottom-centre,
// bottom-left, left-middle of the device box (centres by division toward zero).
QPoint HandleCenter(const TRect& box, int handle);
// The edges handle moves (a combination of TEdge).
unsigned HandleEdges(int handle);
Qt::CursorShape HandleCursor(int handle);

// The working rectangle while handle is dragged to mouse (hundredths of a millimetre), starting
// from the object's rectangle. With shift, a corner cuts the larger of the new width and height
// to the smaller; a side makes a square of the fixed dimension on the side toward the mouse.
TCoordRect DragRect(const TCoordRect& start, int handle, QPoint mouse, bool shift);

// Edges that crossed are swapped back: Left ≤ Right, Top ≤ Bottom.
TCoordRect Normalized(const TCoordRect& rect);

// The property applied on release through the card's change-properties operation.
std::unique_ptr<TRectProperty> ResultProperty(const TCoordRect& working);

}  // namespace RectShapeResizing
