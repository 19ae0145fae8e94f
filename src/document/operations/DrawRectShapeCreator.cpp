/*
 * Turns the two end points of a drag into a rectangle-shaped object, testing the size in device
 * pixels but building the rectangle from the logical points.
 */
#include "document/operations/DrawRectShapeCreator.h"

#include "foundation/UserPrompt.h"

#include <cstdlib>

namespace RectShapeCreation {

QString TooSmallMessage() { return QStringLiteral(u"オブジェクトの範囲が小さすぎます。"); }

// Widening to 64 bits keeps the subtraction from overflowing; an extent of 9 pixels fails, 10
// passes.
bool IsLargeEnough(QPoint startDevice, QPoint endDevice) {
    return std::abs(int64_t(endDevice.x()) - startDevice.x()) > kMinDragPixels &&
           std::abs(int64_t(endDevice.y()) - startDevice.y()) > kMinDragPixels;
}

// From (10, 10) to (40, -10) the side is min(30, 20) = 20, giving (30, -10).
QPoint SquareEnd(QPoint start, QPoint end) {
    const int dx = end.x() - start.x();
    const int dy = end.y() - start.y();
    const int side = std::min(std::abs(dx), std::abs(dy));
    return QPoint(start.x() + (dx < 0 ? -side : side), start.y() + (dy < 0 ? -side : side));
}

std::unique_ptr<TDrawRectShape> CreateObject(const TDrawObjectClass& kind, const TDragPoint& start,
                                             const TDragPoint& end, IUserPrompt& prompt) {
    if (!IsLargeEnough(start.Device, end.Device)) {
        prompt.Information(TooSmallMessage());
        return nullptr;
    }
    std::unique_ptr<TDrawObject> object = kind.Create();
    auto* shape = dynamic_cast<TDrawRectShape*>(object.get());
    if (!shape) throw Exception(QStringLiteral("TDrawRectShapeCreator.CreateObject"));
    // Released only after the cast succeeded, so the throw above still frees the object.
    object.release();
    std::unique_ptr<TDrawRectShape> result(shape);
    result->RectProperty().Rect.SetCorners(start.Logical, end.Logical);
    return result;
}

}  // namespace RectShapeCreation
