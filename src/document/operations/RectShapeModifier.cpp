/*
 * Does the geometry of resizing a rectangle by its eight handles. A handle number selects a set of
 * edges, DragRect moves those edges to the mouse and applies the Shift rules, and ResultProperty
 * puts the outcome in order for the document. The rectangle may be inside out during the drag;
 * only the last step sorts its edges.
 */
#include "document/operations/RectShapeModifier.h"

#include "foundation/Exceptions.h"

#include <algorithm>
#include <cstdlib>

namespace RectShapeResizing {

namespace {

void CheckHandle(int handle) {
    if (handle < 0 || handle >= kHandleCount) throw Exception(QStringLiteral("TRectShapeModifier.Handle"));
}

// The sum is taken in 64 bits because two large coordinates can overflow 32. Division drops the
// fraction toward zero: -3 and 0 give -1, 0 and 3 give 1.
int32_t Middle(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t(a) + b) / 2); }

// Sets the moving edge so that the extent from the fixed edge is signedExtent.
void PlaceEdge(TCoordValue& moving, const TCoordValue& fixed, bool movingIsLow, int64_t signedExtent) {
    // A negative extent puts the moving edge beyond the fixed one: a low edge with fixed 500 and
    // extent -200 lands at 700.
    moving.Value = static_cast<int32_t>(movingIsLow ? fixed.Value - signedExtent : fixed.Value + signedExtent);
}

}  // namespace

QPoint HandleCenter(const TRect& box, int handle) {
    CheckHandle(handle);
    const int32_t cx = Middle(box.Left, box.Right);
    const int32_t cy = Middle(box.Top, box.Bottom);
    switch (handle) {
    case 0: return {box.Left, box.Top};
    case 1: return {cx, box.Top};
    case 2: return {box.Right, box.Top};
    case 3: return {box.Right, cy};
    case 4: return {box.Right, box.Bottom};
    case 5: return {cx, box.Bottom};
    case 6: return {box.Left, box.Bottom};
    default: return {box.Left, cy};
    }
}

unsigned HandleEdges(int handle) {
    CheckHandle(handle);
    // Indexed by handle, so the order must match the cases of HandleCenter and the cursor table.
    static constexpr unsigned edges[kHandleCount] = {kLeft | kTop,     kTop,    kTop | kRight,    kRight,
                                                     kRight | kBottom, kBottom, kBottom | kLeft, kLeft};
    return edges[handle];
}

Qt::CursorShape HandleCursor(int handle) {
    CheckHandle(handle);
    static constexpr Qt::CursorShape cursors[kHandleCount] = {
        Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
        Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    return cursors[handle];
}

TCoordRect DragRect(const TCoordRect& start, int handle, QPoint mouse, bool shift) {
    const unsigned edges = HandleEdges(handle);
    // Edges the handle does not own keep their start values and serve as the fixed side below.
    TCoordRect r = start;
    if (edges & kLeft) r.Left().Value = mouse.x();
    if (edges & kRight) r.Right().Value = mouse.x();
    if (edges & kTop) r.Top().Value = mouse.y();
    if (edges & kBottom) r.Bottom().Value = mouse.y();
    if (!shift) return r;

    const bool horizontal = edges & (kLeft | kRight);
    const bool vertical = edges & (kTop | kBottom);
    // The sign is kept because it tells whether the dragged edge has crossed the fixed one.
    const int64_t w = int64_t(r.Right().Value) - r.Left().Value;
    const int64_t h = int64_t(r.Bottom().Value) - r.Top().Value;
    if (horizontal && vertical) {
        // Corner: the larger dimension is cut to the smaller, each keeping its direction.
        const int64_t side = std::min(std::llabs(w), std::llabs(h));
        // With Left and Top at 0 and handle 4 dragged to (-1000, 600), w is -1000 and side is 600,
        // so Right becomes -600. Equal dimensions need no change and match neither branch.
        if (std::llabs(w) > side) {
            if (edges & kLeft)
                PlaceEdge(r.Left(), r.Right(), true, w < 0 ? -side : side);
            else
                PlaceEdge(r.Right(), r.Left(), false, w < 0 ? -side : side);
        } else if (std::llabs(h) > side) {
            if (edges & kTop)
                PlaceEdge(r.Top(), r.Bottom(), true, h < 0 ? -side : side);
            else
                PlaceEdge(r.Bottom(), r.Top(), false, h < 0 ? -side : side);
        }
    } else if (horizontal) {
        // Side: the dragged width becomes the fixed height, toward the mouse.
        const int64_t side = std::llabs(int64_t(start.Bottom().Value) - start.Top().Value);
        // The mouse only chooses the side here, not the size. With Right at 1000 and a height of
        // 400, a mouse at 900 puts Left at 600, and one at 1200 puts it at 1400. A mouse exactly
        // on the fixed edge counts as not crossed.
        if (edges & kLeft)
            PlaceEdge(r.Left(), r.Right(), true, mouse.x() <= r.Right().Value ? side : -side);
        else
            PlaceEdge(r.Right(), r.Left(), false, mouse.x() >= r.Left().Value ? side : -side);
    } else {
        // The same rule turned round: the untouched width sets the new height.
        const int64_t side = std::llabs(int64_t(start.Right().Value) - start.Left().Value);
        if (edges & kTop)
            PlaceEdge(r.Top(), r.Bottom(), true, mouse.y() <= r.Bottom().Value ? side : -side);
        else
            PlaceEdge(r.Bottom(), r.Top(), false, mouse.y() >= r.Top().Value ? side : -side);
    }
    return r;
}

TCoordRect Normalized(const TCoordRect& rect) {
    return {std::min(rect.Left().Value, rect.Right().Value), std::min(rect.Top().Value, rect.Bottom().Value),
            std::max(rect.Left().Value, rect.Right().Value), std::max(rect.Top().Value, rect.Bottom().Value)};
}

std::unique_ptr<TRectProperty> ResultProperty(const TCoordRect& working) {
    auto property = std::make_unique<TRectProperty>();
    // Sorting waits until now, because swapping edges during the drag would make the handle move
    // the wrong one.
    property->Rect = Normalized(working);
    return property;
}

}  // namespace RectShapeResizing
