#pragma once
// The model side of the line's mouse tools: the creator makes a line from a drag (Shift
// constrains the end point to 0°, 45° or 90°), and the modifier moves either end point by its
// grab handle (Shift constrains it against the other point). The editor's operators draw the
// rubber-band lines and the handles and call these.

#include "document/objects/DrawLine.h"

#include <QPoint>

#include <memory>

namespace LineEditing {

// Handle 0 sits on the start point, handle 1 on the end point.
inline constexpr int kHandleCount = 2;

// The handle's device position; any other handle raises "TLineModifier.Handle".
QPoint HandleCenter(const TDrawLine& line, const TCoordSystem& system, int handle);

// The end points while handle is dragged to mouse (hundredths of a millimetre), starting
// from the line's points; with shift the moving point is constrained against the other.
TStEdProperty DragPoints(const TStEdProperty& start, int handle, QPoint mouse, bool shift);

// The property applied on release as an undoable geometry change.
std::unique_ptr<TStEdProperty> ResultProperty(const TStEdProperty& working);

}  // namespace LineEditing

namespace LineCreation {

// The end point of the drag: the mouse, constrained against the start with shift.
QPoint EndPoint(QPoint start, QPoint mouse, bool shift);

// A new line (with its kind's template styles) from start to end (hundredths of a mm).
std::unique_ptr<TDrawLine> CreateObject(QPoint start, QPoint end);

}  // namespace LineCreation
