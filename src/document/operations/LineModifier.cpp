/*
 * Works out where a line's two grab handles sit and what its end points become in a drag, and
 * builds new lines from two points. Dragging and creating both hand the Shift rule to
 * LineGeometry::ConstrainEnd, so both constrain alike.
 */
#include "document/operations/LineModifier.h"

#include "document/objects/LineGeometry.h"
#include "foundation/Exceptions.h"

namespace LineEditing {

QPoint HandleCenter(const TDrawLine& line, const TCoordSystem& system, int handle) {
    switch (handle) {
    case 0: return line.DeviceStart(system);
    case 1: return line.DeviceEnd(system);
    default: throw Exception(QStringLiteral("TLineModifier.Handle"));
    }
}

TStEdProperty DragPoints(const TStEdProperty& start, int handle, QPoint mouse, bool shift) {
    if (handle != 0 && handle != 1) throw Exception(QStringLiteral("TLineModifier.Handle"));
    TStEdProperty result(start);
    // Both references point into the copy, so start stays untouched. Every handle but 0 would
    // count as the end point here, hence the check above.
    TCoordPoint& moving = handle == 0 ? result.Start : result.End;
    const TCoordPoint& fixed = handle == 0 ? result.End : result.Start;
    const QPoint p = shift ? LineGeometry::ConstrainEnd(QPoint(fixed.X.Value, fixed.Y.Value), mouse) : mouse;
    moving = TCoordPoint(p.x(), p.y());
    return result;
}

std::unique_ptr<TStEdProperty> ResultProperty(const TStEdProperty& working) {
    return std::make_unique<TStEdProperty>(working);
}

}  // namespace LineEditing

namespace LineCreation {

QPoint EndPoint(QPoint start, QPoint mouse, bool shift) {
    return shift ? LineGeometry::ConstrainEnd(start, mouse) : mouse;
}

std::unique_ptr<TDrawLine> CreateObject(QPoint start, QPoint end) {
    std::unique_ptr<TDrawObject> object = TDrawLine::Class().Create();
    // Ownership passes from the base pointer to the derived one. The cast is unchecked and relies
    // on TDrawLine's own class creating the object.
    std::unique_ptr<TDrawLine> line(static_cast<TDrawLine*>(object.release()));
    line->StEdProperty().Start = TCoordPoint(start.x(), start.y());
    line->StEdProperty().End = TCoordPoint(end.x(), end.y());
    return line;
}

}  // namespace LineCreation
