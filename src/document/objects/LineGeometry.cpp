/*
 * Answers geometric questions about lines from the coordinates passed in, keeping no state. Hit
 * testing is done in integers and rectangle clipping in long double, so large device coordinates
 * do not overflow.
 */
#include "document/objects/LineGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

namespace LineGeometry {

// The wings are left untouched when the result is false. With tip (0,0), other (10,0), length 5
// and 90 degrees they are (0,5) and (0,-5).
bool ArrowWings(QPointF tip, QPointF other, double length, double angleDegrees, QPointF& wing1, QPointF& wing2) {
    const double dx = other.x() - tip.x(), dy = other.y() - tip.y();
    if (dx == 0 && dy == 0) return false;
    // Dividing by the distance here makes the wing length independent of the line's length; the
    // zero test above protects the division.
    const double scale = length / std::hypot(dx, dy);
    const double a = angleDegrees * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    wing1 = QPointF(tip.x() + (dx * c - dy * s) * scale, tip.y() + (dx * s + dy * c) * scale);
    wing2 = QPointF(tip.x() + (dx * c + dy * s) * scale, tip.y() + (-dx * s + dy * c) * scale);
    return true;
}

int HitTolerance(int lineWidthDevice) { return std::max(lineWidthDevice / 2, kMinHitTolerance); }

bool HitsLine(QPoint p, QPoint a, QPoint b, int tolerance) {
    // Differences of 32-bit device values need 33 bits, their products 66: exact in 128.
    using Wide = __int128;
    const int64_t t = tolerance;
    int64_t x1 = a.x(), y1 = a.y(), x2 = b.x(), y2 = b.y();
    const int64_t px = p.x(), py = p.y();
    int64_t dx = x2 - x1, dy = y2 - y1;
    if (std::llabs(dy) < std::llabs(dx)) {
        // The inequality below is multiplied through by dx, which must be positive or the
        // comparison would flip.
        if (dx < 0) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            dx = -dx;
            dy = -dy;
        }
        if (px < x1 - t || px > x2 + t) return false;
        const Wide m = Wide(px - x1) * dy;
        // For a line from (0,0) to (100,50), tolerance 10 and point (40,25), m is 2000 and lies
        // between 3500 and 1500: a hit. At (40,35) the lower bound is 2500, a miss.
        return Wide(py + t - y1) * dx >= m && m >= Wide(py - t - y1) * dx;
    }
    if (dy < 0) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        dx = -dx;
        dy = -dy;
    }
    if (py < y1 - t || py > y2 + t) return false;
    // Both points coincide: the cross-direction test below would accept any x.
    if (dy == 0) return std::llabs(px - x1) <= t;
    const Wide m = Wide(py - y1) * dx;
    return Wide(px + t - x1) * dy >= m && m >= Wide(px - t - x1) * dy;
}

bool SegmentMeetsRect(QPoint a, QPoint b, const TRect& rect) {
    const long double left = std::min(rect.Left, rect.Right), right = std::max(rect.Left, rect.Right);
    const long double top = std::min(rect.Top, rect.Bottom), bottom = std::max(rect.Top, rect.Bottom);
    const long double dx = static_cast<long double>(b.x()) - a.x(), dy = static_cast<long double>(b.y()) - a.y();
    // Clips the parameter range [t0, t1] of the segment a + t·(b − a) against each edge.
    long double t0 = 0, t1 = 1;
    auto clip = [&](long double p, long double q) {
        // The segment is parallel to this edge, so it is either wholly on the inner side or wholly
        // outside. A segment of no length takes this path four times and becomes a
        // point-in-rectangle test.
        if (p == 0) return q >= 0;
        const long double t = q / p;
        // A negative p means the segment enters across this edge and raises t0; a positive one
        // means it leaves and lowers t1. The segment misses once the range is empty.
        if (p < 0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    return clip(-dx, a.x() - left) && clip(dx, right - a.x()) && clip(-dy, a.y() - top) && clip(dy, bottom - a.y());
}

QPoint ConstrainEnd(QPoint fixed, QPoint moving) {
    const int64_t dx = int64_t(moving.x()) - fixed.x(), dy = int64_t(moving.y()) - fixed.y();
    const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    if (adx >= 3 * ady) return QPoint(moving.x(), fixed.y());
    if (ady >= 3 * adx) return QPoint(fixed.x(), moving.y());
    // From (0,0) to (50,-20) neither side is three times the other, so the end becomes (20,-20):
    // the smaller extent with the sign of each direction kept.
    if (ady < adx) return QPoint(static_cast<int>(fixed.x() + (dx < 0 ? -ady : ady)), moving.y());
    return QPoint(moving.x(), static_cast<int>(fixed.y() + (dy < 0 ? -adx : adx)));
}

}  // namespace LineGeometry
