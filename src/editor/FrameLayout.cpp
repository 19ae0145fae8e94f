/*
 * Computes pixel positions for the drawing frame: the plane in its surround, the label windows on
 * the plane, ruler ticks, markers, scroll positions and grid snapping. The functions keep no state
 * and depend only on their arguments. ComputeFrameLayout comes first in the chain, since the plane
 * size it yields is the kind of input that the label, ruler and marker functions scale by.
 * Functions that divide by an extent, plane size or pitch test it first and return an empty or
 * neutral result when it is zero or less.
 */
#include "editor/FrameLayout.h"

#include "paper/PaperDef.h"

#include <algorithm>
#include <cmath>

// Relies on the floating-point environment's default rounding mode: 2.5 gives 2 and 3.5 gives 4.
// The result must fit in 32 bits, as the cast does not check it.
int32_t RoundHalfEven(long double v) {
    return static_cast<int32_t>(std::nearbyintl(v));
}

namespace {

// One fitting axis: the plane fills the client length along "along"; the other side follows the
// extent's aspect. When it would not fit across, room for the scroll bar is taken off first.
struct FitResult {
    int along = 0, across = 0, innerAlong = 0, innerAcross = 0;
    bool bar = false;
};

// With client 420 × 300, margin 10, bar 16 and extent 21000 × 29700, along starts as 400 and
// across as 565. That exceeds 280, so along becomes 384 and across 543; innerAcross is then 563
// and the bar is set. extentAlong must be positive, which ComputeFrameLayout has checked.
FitResult fitAxis(int clientAlong, int clientAcross, int32_t extentAlong, int32_t extentAcross, int margin, int barExtent) {
    FitResult r;
    // Multiplied in 64 bits, since pixels times hundredths of a millimetre can pass the 32-bit
    // range; the division truncates.
    auto acrossFor = [&](int along) { return static_cast<int>(int64_t(along) * extentAcross / extentAlong); };
    r.along = clientAlong - 2 * margin;
    r.across = acrossFor(r.along);
    if (r.across > clientAcross - 2 * margin) {
        r.along = clientAlong - 2 * margin - barExtent;
        r.across = acrossFor(r.along);
    }
    r.innerAlong = clientAlong;
    if (r.across < clientAcross) {
        r.innerAcross = clientAcross;
    } else {
        r.innerAcross = r.across + 2 * margin;
        r.bar = true;
    }
    return r;
}

}  // namespace

TFrameLayout ComputeFrameLayout(const TFrameInput& in) {
    TFrameLayout out;
    // Tested before the magnification, so an empty extent gives a hidden layout even with a
    // magnification that would otherwise throw.
    if (in.ExtentWidth <= 0 || in.ExtentHeight <= 0) return out;
    if (in.Magnification < kFitHeight) throw EDrawingEditorException(QStringLiteral("TDrawingEditor.FrameResize"));
    out.Visible = true;
    const int cw = in.ClientWidth, ch = in.ClientHeight, m = in.Margin;
    int mode = in.Magnification;
    // An extent taller than wide is fitted by width, any other, a square included, by height.
    if (mode == kFitNarrower) mode = in.ExtentWidth < in.ExtentHeight ? kFitWidth : kFitHeight;
    int pw = 0, ph = 0;
    if (mode == kFitWidth) {
        const FitResult f = fitAxis(cw, ch, in.ExtentWidth, in.ExtentHeight, m, in.ScrollBarExtent);
        pw = f.along, ph = f.across;
        out.Inner = QSize(f.innerAlong, f.innerAcross);
        out.VerticalBar = f.bar;
    } else if (mode == kFitHeight) {
        // The same calculation with the axes swapped: height is now the filled side, so the
        // overflow is sideways and the bar is the horizontal one.
        const FitResult f = fitAxis(ch, cw, in.ExtentHeight, in.ExtentWidth, m, in.ScrollBarExtent);
        ph = f.along, pw = f.across;
        out.Inner = QSize(f.innerAcross, f.innerAlong);
        out.HorizontalBar = f.bar;
    } else {
        const long double sx = static_cast<long double>(cw - 2 * m) / in.ExtentWidth;
        const long double sy = static_cast<long double>(ch - 2 * m) / in.ExtentHeight;
        // The smaller scale is the one at which the whole extent fits inside the margins, and it
        // counts as 100 percent. Client 276 × 276, margin 10 and extent 16384 × 8192 give s =
        // 1/64; at 150 percent the plane is 384 × 192 and the inner panel 404 × 276.
        const long double s = std::min(sx, sy);
        pw = static_cast<int>(in.ExtentWidth * s * in.Magnification / 100);
        ph = static_cast<int>(in.ExtentHeight * s * in.Magnification / 100);
        if (in.Magnification > 100) {
            out.Inner = QSize(std::max(pw + 2 * m, cw), std::max(ph + 2 * m, ch));
            out.HorizontalBar = out.VerticalBar = true;
        } else {
            out.Inner = QSize(cw, ch);
        }
    }
    // A window collapsed below its margins shows an empty plane rather than a negative one.
    pw = std::max(pw, 0);
    ph = std::max(ph, 0);
    // With only a vertical bar, the plane is centred in the width the bar leaves free. In the
    // 420-pixel fitting case, (420 - 16 - 384) / 2 gives 10, the margin again. The top works
    // likewise with the axes exchanged.
    const int left = (out.HorizontalBar || !out.VerticalBar) ? (out.Inner.width() - pw) / 2
                                                             : (cw - in.ScrollBarExtent - pw) / 2;
    const int top = (out.VerticalBar || !out.HorizontalBar) ? (out.Inner.height() - ph) / 2
                                                            : (ch - in.ScrollBarExtent - ph) / 2;
    out.Plane = QRect(left, top, pw, ph);
    return out;
}

std::vector<TPlaneLayout> LayoutSheetPlanes(const TPaperType& paper, uint8_t orientation, int32_t bleed, QSize planeSize,
                                            int32_t width, int32_t height, bool mirror) {
    std::vector<TPlaneLayout> planes;
    if (width <= 0 || height <= 0) return planes;
    const long double fx = static_cast<long double>(planeSize.width()) / width;
    const long double fy = static_cast<long double>(planeSize.height()) / height;
    const int n = paper.LabelCount();
    planes.reserve(n);
    for (int i = 0; i < n; ++i) {
        TLabelGeometry g;
        paper.GetLabelGeometry(i, orientation, g, bleed, mirror);
        TPlaneLayout p;
        // The window covers the label without its trims. At 0.025 pixels per unit, X 1000, width
        // 5000 and trims of 200 give left 30 and width 115, while the untrimmed DeviceWidth is
        // 125.
        p.Bounds = QRect(RoundHalfEven((int64_t(g.X) + g.TrimLeft) * fx), RoundHalfEven((int64_t(g.Y) + g.TrimTop) * fy),
                         RoundHalfEven((int64_t(g.Width) - g.TrimLeft - g.TrimRight) * fx),
                         RoundHalfEven((int64_t(g.Height) - g.TrimTop - g.TrimBottom) * fy));
        // Left and top are negated because the drawing area starts outside the window: the trim of
        // 200 gives -5.
        p.Origin = TRect{-RoundHalfEven(g.TrimLeft * fx), -RoundHalfEven(g.TrimTop * fy), RoundHalfEven(g.TrimRight * fx),
                         RoundHalfEven(g.TrimBottom * fy)};
        p.System.LogicalWidth = g.Width;
        p.System.LogicalHeight = g.Height;
        p.System.DeviceWidth = RoundHalfEven(g.Width * fx);
        p.System.DeviceHeight = RoundHalfEven(g.Height * fy);
        planes.push_back(p);
    }
    return planes;
}

int RulerScale(int planeWidth, int32_t extentWidth) {
    if (extentWidth <= 0) return 0;
    // A plane of 800 pixels for 12800 units (128 mm) has 6.25 pixels per millimetre, which gives
    // 12.
    return static_cast<int>(2.0L * planeWidth / extentWidth * 100);
}

std::vector<TRulerTick> RulerTicks(int32_t extent, int32_t origin, int planeLength, int planeStart, int k) {
    std::vector<TRulerTick> ticks;
    if (extent <= 0) return ticks;
    const bool fine = k > 7;
    // The origin is taken off at both ends, so the ticks run from origin to extent - origin, one
    // per millimetre, with zero at the origin.
    for (int64_t i = 0; i <= int64_t(extent) - 2 * int64_t(origin); i += 100) {
        const int x = planeStart + RoundHalfEven((origin + i) * static_cast<long double>(planeLength) / extent);
        if (x <= kRulerBand) continue;
        TRulerTick t;
        t.Position = x;
        if (i % 1000 == 0) {
            t.Length = fine ? 7 : 10;
            t.PenWidth = fine ? 2 : 1;
            // Below k = 7 only every second centimetre gets a number: 20 and 40 are written, while
            // 30 has a tick alone.
            t.Numbered = k >= 7 || i % 2000 == 0;
            t.Millimetres = static_cast<int>(i / 100);
            t.FontSize = k < 7 ? 7 : std::min(k, 9);
        } else if (i % 500 == 0) {
            t.Length = fine ? 10 : 7;
        } else if (fine) {
            t.Length = 7;
        } else {
            continue;
        }
        ticks.push_back(t);
    }
    return ticks;
}

int MarkerPixel(int planeStart, int planeLength, int32_t extent, int32_t position, int low, int high) {
    if (extent <= 0) return -1;
    const int x = planeStart + RoundHalfEven(static_cast<long double>(planeLength) * position / extent);
    return (x >= low && x < high) ? x : -1;
}

QPoint ScrollKeepingPoint(const QRect& oldPlane, const QPoint& oldScroll, const QRect& newPlane, const QPoint& cursor) {
    if (oldPlane.width() <= 0 || oldPlane.height() <= 0) return oldScroll;
    // The point under the cursor as a fraction of the old plane, found again on the new one.
    const long double fx = static_cast<long double>(cursor.x() + oldScroll.x() - oldPlane.left()) / oldPlane.width();
    const long double fy = static_cast<long double>(cursor.y() + oldScroll.y() - oldPlane.top()) / oldPlane.height();
    // An old plane at 10 with width 400, scroll 0 and cursor 210 gives fx = 0.5; on a new plane at
    // 10 with width 800 the scroll is 10 + 400 - 210 = 200. The result is not limited to the
    // scroll range.
    return QPoint(newPlane.left() + RoundHalfEven(fx * newPlane.width()) - cursor.x(),
                  newPlane.top() + RoundHalfEven(fy * newPlane.height()) - cursor.y());
}

int32_t SnapToPitch(int32_t value, int32_t base, int32_t pitch) {
    if (pitch <= 0) return value;
    const int64_t d = int64_t(value) - base;
    // Nearest multiple, halves to even multiples.
    const int32_t steps = RoundHalfEven(static_cast<long double>(d) / pitch);
    return static_cast<int32_t>(base + int64_t(steps) * pitch);
}
