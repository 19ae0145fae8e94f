#include "document/operations/ImageModifier.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace ImageResizing {

namespace {

using RectShapeResizing::kBottom;
using RectShapeResizing::kLeft;
using RectShapeResizing::kRight;
using RectShapeResizing::kTop;

// trunc(a × b ÷ c + 0.5) for non-negative a, positive b and c.
int64_t Scaled(int64_t a, int64_t b, int64_t c) {
    return static_cast<int64_t>(std::trunc(static_cast<long double>(a) * b / c + 0.5L));
}

int32_t Clamp32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace

bool KeepsProportions(const TDrawImage& image, bool shift) { return shift || image.KeepsProportions(); }

TCoordRect ProportionalDragRect(const TCoordRect& start, int handle, QPoint mouse, QSize imageSize) {
    const unsigned edges = RectShapeResizing::HandleEdges(handle);
    const int64_t W = imageSize.width(), H = imageSize.height();
    if (W <= 0 || H <= 0) return RectShapeResizing::DragRect(start, handle, mouse, false);

    const int64_t left = start.Left().Value, top = start.Top().Value;
    const int64_t right = start.Right().Value, bottom = start.Bottom().Value;
    const bool horizontal = edges & (kLeft | kRight);
    const bool vertical = edges & (kTop | kBottom);

    // The new extents measured from the fixed edges; negative when the mouse crossed them.
    int64_t c = (edges & kLeft) ? right - mouse.x() : (edges & kRight) ? mouse.x() - left : right - left;
    int64_t d = (edges & kTop) ? bottom - mouse.y() : (edges & kBottom) ? mouse.y() - top : bottom - top;

    if (vertical && !horizontal) {
        // Computed from the unchanged width: the size stays as it was.
        d = static_cast<int64_t>(std::trunc(static_cast<long double>(c) * H / W + 0.5L));
    } else if (horizontal && !vertical) {
        const int64_t w = Scaled(std::llabs(d), W, H);
        c = c < 0 ? -w : w;
    } else {
        // The smaller scale wins; each dimension keeps the side of the drag.
        if (std::llabs(c) * static_cast<long double>(H) < std::llabs(d) * static_cast<long double>(W)) {
            const int64_t h = Scaled(std::llabs(c), H, W);
            d = d < 0 ? -h : h;
        } else {
            const int64_t w = Scaled(std::llabs(d), W, H);
            c = c < 0 ? -w : w;
        }
    }

    TCoordRect r = start;
    if (edges & kLeft) r.Left().Value = Clamp32(right - c);
    if (edges & kRight) r.Right().Value = Clamp32(left + c);
    if (edges & kTop) r.Top().Value = Clamp32(bottom - d);
    if (edges & kBottom) r.Bottom().Value = Clamp32(top + d);
    return r;
}

TCoordRect DragRect(const TDrawImage& image, const TCoordRect& start, int handle, QPoint mouse, bool shift) {
    if (!KeepsProportions(image, shift)) return RectShapeResizing::DragRect(start, handle, mouse, false);
    const QSize size = image.GetImageSize();
    // Without a usable size there are no proportions: Shift squares as on any rectangle.
    if (size.width() <= 0 || size.height() <= 0) return RectShapeResizing::DragRect(start, handle, mouse, shift);
    return ProportionalDragRect(start, handle, mouse, size);
}

}  // namespace ImageResizing
