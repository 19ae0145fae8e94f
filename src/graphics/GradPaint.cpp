#include "graphics/GradPaint.h"

#include "graphics/Canvas.h"
#include "graphics/GraphicsOpe.h"

#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <cstdint>

namespace {

constexpr long double kSqrt2 = 1.4142135623730951L;

// In 64 bits: a is a device offset, which a frame far larger than the paper makes large.
int Channel(int start, int end, int a, int n) { return static_cast<int>(start + int64_t(a) * (end - start) / n); }

}  // namespace

TGradPainter::TGradPainter(TCanvas& canvas, TRegion region, TColor startColor, TColor endColor, int pattern,
                           bool printing, bool isEllipse, const TRect* shapeBounds)
    : canvas(canvas),
      region(std::move(region)),
      startColor(ColorToRGB(startColor)),
      endColor(ColorToRGB(endColor)),
      pattern(pattern),
      printing(printing),
      isEllipse(isEllipse) {
    if (shapeBounds)
        bounds = NormalizeRect(QPoint(shapeBounds->Left, shapeBounds->Top), QPoint(shapeBounds->Right, shapeBounds->Bottom));
    else
        this->region.getBounds(bounds);
}

int TGradPainter::Step(int extent, bool printing) {
    if (printing) return 10;
    return std::max(extent / 20, 1);
}

TColor TGradPainter::ColorAt(TColor s, TColor e, int a, int n) {
    if (n == 0) return s;
    return RGBColor(Channel(GetRValue(s), GetRValue(e), a, n), Channel(GetGValue(s), GetGValue(e), a, n),
                    Channel(GetBValue(s), GetBValue(e), a, n));
}

void TGradPainter::paint() {
    TCanvasClipper clipper(canvas);
    if (clipper.pushClipRgn(region, RGN_AND) == NULLREGION_KIND) return;
    window = canvas.ClipBox();
    canvas.Pen.Style = TPenStyle::Clear;
    canvas.Brush.Style = TBrushStyle::Solid;
    canvas.CopyMode = TCopyMode::SrcCopy;
    // A failure passes on to whoever draws (the clip is restored on the way): a gradient that
    // cannot be painted must not vanish from a print unnoticed.
    switch (pattern) {
    case gpVertical: PaintBands(false); break;
    case gpHorizontal: PaintBands(true); break;
    case gpRightDiagonal: PaintDiagonal(true); break;
    case gpLeftDiagonal: PaintDiagonal(false); break;
    case gpRadial: PaintConcentric(false); break;
    case gpConcentric: PaintConcentric(true); break;
    default: throw EGraphicsOpeException(QStringLiteral("TGradPainter.paint"));
    }
}

// Each band is filled one pixel longer than its step and overpainted by the next, so that
// vector output (PDF, printers) shows no seams between bands.
void TGradPainter::PaintBands(bool acrossWidth) {
    const int n = acrossWidth ? bounds.Width() : bounds.Height();
    const int s = Step(n, printing);
    // The first band that reaches the window.
    auto first = [s](int origin, int windowStart) {
        return windowStart <= origin ? origin : origin + (windowStart - origin) / s * s;
    };
    if (acrossWidth) {
        const int end = std::min(bounds.Right, window.Right);
        for (int x = first(bounds.Left, window.Left); x < end; x += s) {
            canvas.Brush.Color = ColorAt(startColor, endColor, x - bounds.Left, n);
            canvas.FillRect({x, bounds.Top, x + s + 1, bounds.Bottom});
        }
    } else {
        const int end = std::min(bounds.Bottom, window.Bottom);
        for (int y = first(bounds.Top, window.Top); y < end; y += s) {
            canvas.Brush.Color = ColorAt(startColor, endColor, y - bounds.Top, n);
            canvas.FillRect({bounds.Left, y, bounds.Right, y + s + 1});
        }
    }
}

// The diagonal strips paint pixel (x, y) in the colour of position i, with, for row k = y − Top,
// i = x − Left + Height − k (right diagonal) or i = x − Left + k (left diagonal), over
// n = Width + Height positions in bands of the step for n. Each band is one parallelogram;
// its edges lie half a pixel off the pixel centres so that a centre never falls on an edge.
void TGradPainter::PaintDiagonal(bool right) {
    const int w = bounds.Width(), h = bounds.Height();
    const int n = w + h;
    const int s = Step(n, printing);
    QPainter& p = canvas.Painter();
    p.setPen(Qt::NoPen);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const qreal top = bounds.Top, bottom = bounds.Bottom + 1;  // rows Top..Bottom inclusive
    const qreal rows = bottom - top;
    for (int a = 0; a <= n; a += s) {
        const TColor c = ColorAt(startColor, endColor, a, n);
        // Band positions a .. a + s (one more for the overlap), as x ranges on the top row.
        qreal x0, x1, shift;
        if (right) {
            x0 = bounds.Left + a - h - 0.5;
            shift = rows;
        } else {
            x0 = bounds.Left + a + 0.5;
            shift = -rows;
        }
        x1 = x0 + s + 1;
        QPolygonF band;
        band << QPointF(x0, top) << QPointF(x1, top) << QPointF(x1 + shift, bottom) << QPointF(x0 + shift, bottom);
        p.setBrush(ColorToQColor(c));
        p.drawPolygon(band);
    }
}

void TGradPainter::PaintConcentric(bool ellipses) {
    TRect r = bounds;
    if (ellipses && !isEllipse) {
        // Ellipses through the shape's corners: half-sizes × √2 around the centre.
        const int cx = (bounds.Left + bounds.Right) / 2, cy = (bounds.Top + bounds.Bottom) / 2;
        const int hw = static_cast<int>(std::nearbyint(static_cast<long double>(bounds.Width() / 2) * kSqrt2));
        const int hh = static_cast<int>(std::nearbyint(static_cast<long double>(bounds.Height() / 2) * kSqrt2));
        r = {cx - hw, cy - hh, cx + hw, cy + hh};
    }
    const int hw = r.Width() / 2, hh = r.Height() / 2;
    const bool alongWidth = hh < hw;
    const int half = alongWidth ? hw : hh;
    const int other = alongWidth ? hh : hw;
    const int s = Step(alongWidth ? r.Width() : r.Height(), printing);
    for (int c = 0; c < half; c += s) {
        const int d = static_cast<int>(static_cast<int64_t>(c) * other / half);
        const TRect shape = alongWidth ? TRect{r.Left + c, r.Top + d, r.Right - c, r.Bottom - d}
                                       : TRect{r.Left + d, r.Top + c, r.Right - d, r.Bottom - c};
        if (shape.IsEmpty()) break;
        canvas.Brush.Color = ColorAt(startColor, endColor, c, half);
        if (ellipses)
            canvas.Ellipse(shape);
        else
            canvas.FillRect(shape);
    }
}

void PaintGradientShape(int shape, int pattern, TCanvas& canvas, const TRect& rect, int cornerWidth, int cornerHeight,
                        TColor startColor, TColor endColor, bool printing, const std::optional<QRegion>& clip) {
    auto outline = [&] {
        if (shape == gsRoundRect)
            canvas.RoundRect(rect, cornerWidth, cornerHeight);
        else if (shape == gsEllipse)
            canvas.Ellipse(rect);
        else
            canvas.Rectangle(rect);
    };
    if (canvas.Brush.Style == TBrushStyle::Clear) {
        outline();
        return;
    }
    const TCanvasBrush savedBrush = canvas.Brush;
    const TCanvasPen savedPen = canvas.Pen;
    auto restore = [&] {
        canvas.Pen = savedPen;
        canvas.Brush = savedBrush;
    };
    try {
        // The context's clip region limits the filling within the canvas's own clip.
        TCanvasClipper contextClip(canvas);
        if (clip) contextClip.pushClipRgn(TRegion::FromQRegion(*clip), RGN_AND);
        // Regions are built only for the rows that can show.
        const TRect limit = canvas.ClipBox();
        TRegion region = shape == gsRoundRect ? TRegion::CreateRoundRect(rect, QPoint(cornerWidth, cornerHeight), &limit)
                         : shape == gsEllipse ? TRegion::CreateEllipse(rect, &limit)
                                              : TRegion::CreateRect(rect);
        TGradPainter painter(canvas, std::move(region), startColor, endColor, pattern, printing, shape == gsEllipse,
                             &rect);
        painter.paint();
    } catch (...) {
        // The canvas is left as it was given; the failure passes on.
        restore();
        throw;
    }
    canvas.Pen = savedPen;
    if (canvas.Pen.Style != TPenStyle::Clear && canvas.Pen.Width != 0) {
        canvas.Brush.Style = TBrushStyle::Clear;
        outline();
    }
    canvas.Brush = savedBrush;
}
