/*
 * Carries out drawing calls in whole device pixels on a borrowed QPainter, using the current Pen,
 * Brush, Font and CopyMode. Shape calls set the pen's composition mode, fill first, stroke on top,
 * and then put SourceOver back so that later drawing is not affected. Raster operations and Qt's
 * own hatch brushes are used only on a raster engine; other devices get plain compositing and
 * hatches drawn as lines. The painter is held by pointer and must outlive the canvas.
 */
#include "graphics/Canvas.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

bool IsRaster(const QPainter& p) {
    const QPaintEngine* e = p.paintEngine();
    return e && e->type() == QPaintEngine::Raster;
}

// Corners may come in any order: (30, 5, 10, 20) becomes (10, 5, 30, 20).
TRect Normalized(int l, int t, int r, int b) {
    return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

Qt::BrushStyle QtBrushStyle(TBrushStyle s) {
    switch (s) {
    case TBrushStyle::Solid: return Qt::SolidPattern;
    case TBrushStyle::Clear: return Qt::NoBrush;
    case TBrushStyle::Horizontal: return Qt::HorPattern;
    case TBrushStyle::Vertical: return Qt::VerPattern;
    case TBrushStyle::FDiagonal: return Qt::FDiagPattern;  // "\\": down from left to right
    case TBrushStyle::BDiagonal: return Qt::BDiagPattern;  // "//": up from left to right
    case TBrushStyle::Cross: return Qt::CrossPattern;
    case TBrushStyle::DiagCross: return Qt::DiagCrossPattern;
    }
    return Qt::NoBrush;
}

// Where a figure's outline lies inside a pixel: odd pens on pixel centres, even pens on pixel
// corners, so that horizontal and vertical strokes cover whole pixels.
qreal StrokeOffset(int width) { return (std::max(width, 1) % 2 == 1) ? 0.5 : 0.0; }

}  // namespace

TCanvas::TCanvas(QPainter& painter, std::optional<bool> isPrinter) : m_painter(&painter) {
    QPaintDevice* dev = painter.device();
    if (dev) {
        m_dpiX = dev->logicalDpiX();
        m_dpiY = dev->logicalDpiY();
    }
    // An explicit answer from the caller wins; otherwise a printer device or the PDF engine counts
    // as a printer.
    if (isPrinter) {
        m_isPrinter = *isPrinter;
    } else {
        const QPaintEngine* e = painter.paintEngine();
        m_isPrinter = (dev && dev->devType() == QInternal::Printer) || (e && e->type() == QPaintEngine::Pdf);
    }
}

// This also decides how hatches are drawn: any value other than 96 makes HatchAsLines choose
// lines, spaced for the new resolution.
void TCanvas::SetResolution(int dpiX, int dpiY) {
    m_dpiX = dpiX;
    m_dpiY = dpiY;
}

QSize TCanvas::DeviceSize() const {
    QPaintDevice* dev = m_painter->device();
    return dev ? QSize(dev->width(), dev->height()) : QSize();
}

// Not, Xor and NotXor undo themselves when the same figure is drawn twice, which suits temporary
// outlines. Off the raster engine they fall back to SourceOver, so the pen draws in its plain
// colour.
void TCanvas::ApplyPenMode() const {
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    if (IsRaster(*m_painter)) {
        switch (Pen.Mode) {
        case TPenMode::Copy: break;
        case TPenMode::Not: mode = QPainter::RasterOp_NotDestination; break;
        case TPenMode::Xor: mode = QPainter::RasterOp_SourceXorDestination; break;
        case TPenMode::NotXor: mode = QPainter::RasterOp_NotSourceXorDestination; break;
        }
    }
    m_painter->setCompositionMode(mode);
}

void TCanvas::ApplyCopyMode() const {
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    if (IsRaster(*m_painter)) {
        switch (CopyMode) {
        case TCopyMode::SrcCopy: mode = QPainter::CompositionMode_SourceOver; break;
        case TCopyMode::SrcAnd: mode = QPainter::RasterOp_SourceAndDestination; break;
        case TCopyMode::SrcPaint: mode = QPainter::RasterOp_SourceOrDestination; break;
        case TCopyMode::SrcInvert: mode = QPainter::RasterOp_SourceXorDestination; break;
        case TCopyMode::SrcErase: mode = QPainter::RasterOp_SourceAndNotDestination; break;
        case TCopyMode::NotSrcCopy: mode = QPainter::RasterOp_NotSource; break;
        // These two need no source pixels; StretchDraw fills the rectangle itself and returns
        // before it gets here.
        case TCopyMode::Blackness:
        case TCopyMode::Whiteness: break;
        }
    }
    m_painter->setCompositionMode(mode);
}

void TCanvas::ApplyPen(bool /*forRect*/) const {
    if (Pen.Style == TPenStyle::Clear) {
        m_painter->setPen(Qt::NoPen);
        return;
    }
    // A width of 0 would be a cosmetic pen in Qt and a zero divisor in the dash patterns below.
    const int width = std::max(Pen.Width, 1);
    QPen pen(ColorToQColor(Pen.Color));
    pen.setWidth(width);
    pen.setJoinStyle(width > 1 ? Qt::RoundJoin : Qt::MiterJoin);
    pen.setCapStyle(width > 1 ? Qt::RoundCap : Qt::FlatCap);
    // Dashed pens keep their pattern in device pixels (the pattern unit is the pen width).
    switch (Pen.Style) {
    case TPenStyle::Solid: pen.setStyle(Qt::SolidLine); break;
    // At width 3 this gives 6 and 2 units, which are again 18 and 6 pixels.
    case TPenStyle::Dash: pen.setDashPattern({18.0 / width, 6.0 / width}); break;
    case TPenStyle::Dot: pen.setDashPattern({3.0 / width, 3.0 / width}); break;
    case TPenStyle::DashDot: pen.setDashPattern({9.0 / width, 6.0 / width, 3.0 / width, 6.0 / width}); break;
    case TPenStyle::DashDotDot:
        pen.setDashPattern({9.0 / width, 3.0 / width, 3.0 / width, 3.0 / width, 3.0 / width, 3.0 / width});
        break;
    case TPenStyle::Clear: break;
    }
    // Round caps would lengthen every dash by half the pen width at both ends and close the gaps.
    if (Pen.Style != TPenStyle::Solid) pen.setCapStyle(Qt::FlatCap);
    m_painter->setPen(pen);
}

void TCanvas::ApplyBrush() const {
    const Qt::BrushStyle style = QtBrushStyle(Brush.Style);
    if (style == Qt::NoBrush)
        m_painter->setBrush(Qt::NoBrush);
    else
        m_painter->setBrush(QBrush(ColorToQColor(Brush.Color), style));
}

// Qt's hatch brushes are 8 × 8 device pixels: right on a 96 dpi raster, but tiny on a printer
// and not reliably transformed by the PDF engine. Elsewhere the hatch is drawn as lines of
// the screen's size: 8 / 96 inch apart, 1 / 96 inch wide, aligned to the device origin.
bool TCanvas::HatchAsLines() const {
    if (Brush.Style == TBrushStyle::Solid || Brush.Style == TBrushStyle::Clear) return false;
    return !IsRaster(*m_painter) || m_dpiX != 96 || m_dpiY != 96;
}

// Fills the path with the current brush under whatever composition mode the caller has set.
// Hatches that Qt cannot draw to scale are built from lines clipped to the path.
void TCanvas::FillShape(const QPainterPath& path, bool antialias) const {
    if (Brush.Style == TBrushStyle::Clear) return;
    m_painter->setRenderHint(QPainter::Antialiasing, antialias);
    if (!HatchAsLines()) {
        ApplyBrush();
        m_painter->fillPath(path, m_painter->brush());
        return;
    }
    const QColor color = ColorToQColor(Brush.Color);
    const qreal sx = m_dpiX / 96.0, sy = m_dpiY / 96.0;
    // At 600 dpi the factor is 6.25, so the lines lie 50 device pixels apart.
    const qreal px = 8 * sx, py = 8 * sy;
    const QRectF b = path.boundingRect();
    // The matching restore undoes the clip, the pen and the render hint set for the hatch.
    m_painter->save();
    // An existing clip is intersected, not replaced, so the hatch cannot spill outside it.
    m_painter->setClipPath(path, m_painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    const bool horizontal = Brush.Style == TBrushStyle::Horizontal || Brush.Style == TBrushStyle::Cross;
    const bool vertical = Brush.Style == TBrushStyle::Vertical || Brush.Style == TBrushStyle::Cross;
    const bool fdiag = Brush.Style == TBrushStyle::FDiagonal || Brush.Style == TBrushStyle::DiagCross;
    const bool bdiag = Brush.Style == TBrushStyle::BDiagonal || Brush.Style == TBrushStyle::DiagCross;
    // Lines start at a multiple of the spacing, not at the shape's edge, so hatches of
    // neighbouring shapes join up. With top 20 and spacing 8 the first is at 16, and the clip
    // hides what lies outside.
    if (horizontal)
        for (qreal y = std::floor(b.top() / py) * py; y < b.bottom(); y += py)
            m_painter->fillRect(QRectF(b.left(), y, b.width(), std::max<qreal>(1, sy)), color);
    if (vertical)
        for (qreal x = std::floor(b.left() / px) * px; x < b.right(); x += px)
            m_painter->fillRect(QRectF(x, b.top(), std::max<qreal>(1, sx), b.height()), color);
    // Diagonals run one pixel past the box at both ends and are trimmed by the clip. The start
    // uses floor because c can be negative: -30 with spacing 8 must begin at -32, where truncation
    // would give -24 and miss a corner.
    if (fdiag || bdiag) {
        QPen pen(color, std::max<qreal>(1, (sx + sy) / 2));
        pen.setCapStyle(Qt::FlatCap);
        m_painter->setPen(pen);
        const qreal h = b.height();
        // "\" lines: x − y = c; "/" lines: x + y = c, both c multiples of the spacing.
        if (fdiag)
            for (qreal c = std::floor((b.left() - b.bottom()) / px) * px; c < b.right() - b.top() + px; c += px)
                m_painter->drawLine(QPointF(c + b.top() - 1, b.top() - 1), QPointF(c + b.bottom() + 1, b.bottom() + 1));
        // A box from (0, 20) to (10, 30) has x + y between 20 and 40, so with spacing 8 the first
        // line is c = 16.
        if (bdiag)
            for (qreal c = std::floor((b.left() + b.top()) / px) * px; c < b.right() + b.bottom() + px; c += px)
                m_painter->drawLine(QPointF(c - b.top() + 1, b.top() - 1), QPointF(c - b.top() - h - 1, b.bottom() + 1));
    }
    m_painter->restore();
}

void TCanvas::StrokeShape(const QPainterPath& path, bool antialias) const {
    if (Pen.Style == TPenStyle::Clear) return;
    ApplyPen(false);
    m_painter->setRenderHint(QPainter::Antialiasing, antialias);
    m_painter->strokePath(path, m_painter->pen());
}

void TCanvas::LineTo(int x, int y) {
    const QPoint from = PenPos;
    // The position moves before the early return, so a chain of calls stays connected even when a
    // clear pen draws nothing.
    PenPos = QPoint(x, y);
    // Equal points must leave here, because the length is a divisor below.
    if (Pen.Style == TPenStyle::Clear || from == PenPos) return;
    ApplyPen(false);
    ApplyPenMode();
    // Horizontal and vertical lines already cover whole pixels, so smoothing is kept for slanted
    // ones.
    const bool straight = from.x() == x || from.y() == y;
    m_painter->setRenderHint(QPainter::Antialiasing, Antialias && !straight);
    const qreal o = StrokeOffset(Pen.Width);
    QPointF a(from.x() + o, from.y() + o), b(x + o, y + o);
    if (std::max(Pen.Width, 1) == 1) {
        // A one-pixel line covers its start pixel but not its end pixel.
        const QPointF d = b - a;
        const qreal len = std::hypot(d.x(), d.y());
        // Shifting both ends back by half a pixel does this: from (0, 0) to (10, 0) the centres
        // 0.5 and 10.5 become 0 and 10, covering pixels 0 to 9.
        const QPointF half = d / len * 0.5;
        a -= half;
        b -= half;
    }
    m_painter->drawLine(a, b);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
    const TRect r = Normalized(left, top, right, bottom);
    if (r.IsEmpty()) return;
    // Set before the fill, so the pen's mode applies to the brush as well.
    ApplyPenMode();
    {
        QPainterPath fill;
        fill.addRect(QRectF(r.ToQRect()));
        FillShape(fill, false);
    }
    if (Pen.Style == TPenStyle::Solid) {
        // The pen is centred on the outermost pixels of the rectangle: a pixels outwards and
        // b inwards, a + b + 1 = width.
        const int w = std::max(Pen.Width, 1);
        // Width 3 gives one pixel on either side; width 4 gives two outwards and one inwards.
        // Right and Bottom are exclusive while QRect's corner points are inclusive, hence the
        // extra 1 in the rectangles below.
        const int a = w / 2, b = w - 1 - a;
        const QColor c = ColorToQColor(Pen.Color);
        const QRect outer(QPoint(r.Left - a, r.Top - a), QPoint(r.Right - 1 + a, r.Bottom - 1 + a));
        const QRect inner(QPoint(r.Left + 1 + b, r.Top + 1 + b), QPoint(r.Right - 2 - b, r.Bottom - 2 - b));
        // The pen is too wide to leave a hole, so the frame is one solid block.
        if (!inner.isValid()) {
            m_painter->fillRect(outer, c);
        } else {
            // The top and bottom strips take the full width and the sides only the height between
            // them. No pixel is painted twice, which an Xor pen would turn back at the corners.
            m_painter->fillRect(QRect(outer.left(), outer.top(), outer.width(), inner.top() - outer.top()), c);
            m_painter->fillRect(QRect(outer.left(), inner.bottom() + 1, outer.width(), outer.bottom() - inner.bottom()), c);
            m_painter->fillRect(QRect(outer.left(), inner.top(), inner.left() - outer.left(), inner.height()), c);
            m_painter->fillRect(QRect(inner.right() + 1, inner.top(), outer.right() - inner.right(), inner.height()), c);
        }
    } else if (Pen.Style != TPenStyle::Clear) {
        QPainterPath outline;
        // Dashed outlines run through the centres of the outermost pixels, whatever the pen width.
        outline.addRect(QRectF(r.Left + 0.5, r.Top + 0.5, r.Width() - 1, r.Height() - 1));
        StrokeShape(outline, false);
    }
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
    const TRect r = Normalized(left, top, right, bottom);
    if (r.IsEmpty()) return;
    ApplyPenMode();
    // With an odd pen the outline moves in by half a pixel, so a box 10 wide with a one-pixel pen
    // spans 0.5 to 9.5. Without a pen the fill uses the whole box.
    const qreal o = Pen.Style == TPenStyle::Clear ? 0.0 : StrokeOffset(Pen.Width);
    QPainterPath path;
    path.addEllipse(QRectF(r.Left + o, r.Top + o, r.Width() - 2 * o, r.Height() - 2 * o));
    FillShape(path, Antialias);
    StrokeShape(path, Antialias);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight) {
    // Without rounding, Rectangle gives the exact pixel frame.
    if (cornerWidth <= 0 || cornerHeight <= 0) {
        Rectangle(left, top, right, bottom);
        return;
    }
    const TRect r = Normalized(left, top, right, bottom);
    if (r.IsEmpty()) return;
    ApplyPenMode();
    const qreal o = Pen.Style == TPenStyle::Clear ? 0.0 : StrokeOffset(Pen.Width);
    const QRectF rf(r.Left + o, r.Top + o, r.Width() - 2 * o, r.Height() - 2 * o);
    // Corner sizes are diameters, so they are halved, and then limited to half the box: a corner
    // width of 40 in a box 29 wide gives a radius of 14.5.
    const qreal rx = std::min<qreal>(cornerWidth / 2.0, rf.width() / 2), ry = std::min<qreal>(cornerHeight / 2.0, rf.height() / 2);
    QPainterPath path;
    path.addRoundedRect(rf, rx, ry, Qt::AbsoluteSize);
    FillShape(path, Antialias);
    StrokeShape(path, Antialias);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TCanvas::Polygon(const std::vector<QPoint>& points) {
    if (points.size() < 2) return;
    ApplyPenMode();
    const qreal o = Pen.Style == TPenStyle::Clear ? 0.5 : StrokeOffset(Pen.Width);
    QPolygonF poly;
    poly.reserve(static_cast<qsizetype>(points.size()));
    for (const QPoint& p : points) poly << QPointF(p.x() + o, p.y() + o);
    QPainterPath path;
    // Areas enclosed an even number of times stay empty, such as the middle of a five-pointed star
    // drawn in one stroke.
    path.setFillRule(Qt::OddEvenFill);
    path.addPolygon(poly);
    path.closeSubpath();
    FillShape(path, Antialias);
    StrokeShape(path, Antialias);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// The path stays open and is not filled, so without a pen there is nothing to draw.
void TCanvas::Polyline(const std::vector<QPoint>& points) {
    if (points.size() < 2 || Pen.Style == TPenStyle::Clear) return;
    ApplyPenMode();
    const qreal o = StrokeOffset(Pen.Width);
    QPolygonF poly;
    for (const QPoint& p : points) poly << QPointF(p.x() + o, p.y() + o);
    QPainterPath path;
    path.addPolygon(poly);
    StrokeShape(path, Antialias);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TCanvas::FillRect(const TRect& r) {
    const TRect n = Normalized(r.Left, r.Top, r.Right, r.Bottom);
    if (Brush.Style == TBrushStyle::Clear || n.IsEmpty()) return;
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Solid fills need no path; hatched ones go through FillShape, which knows about the
    // resolution.
    if (Brush.Style == TBrushStyle::Solid) {
        m_painter->fillRect(n.ToQRect(), ColorToQColor(Brush.Color));
        return;
    }
    QPainterPath path;
    path.addRect(QRectF(n.ToQRect()));
    FillShape(path, false);
}

// The one-pixel frame lies inside r and takes the brush colour, not the pen's, whatever
// Brush.Style is.
void TCanvas::FrameRect(const TRect& r) {
    const TRect n = Normalized(r.Left, r.Top, r.Right, r.Bottom);
    if (n.IsEmpty()) return;
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QColor c = ColorToQColor(Brush.Color);
    m_painter->fillRect(QRect(n.Left, n.Top, n.Width(), 1), c);
    m_painter->fillRect(QRect(n.Left, n.Bottom - 1, n.Width(), 1), c);
    m_painter->fillRect(QRect(n.Left, n.Top, 1, n.Height()), c);
    m_painter->fillRect(QRect(n.Right - 1, n.Top, 1, n.Height()), c);
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter->fillRect(QRect(x, y, 1, 1), ColorToQColor(color));
}

void TCanvas::TextOut(int x, int y, const QString& text) {
    if (text.isEmpty()) return;
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter->setFont(Font.Font);
    // Measuring for the painter's own device keeps the background box and baseline in step with
    // the drawn text.
    const QFontMetricsF fm(Font.Font, m_painter->device());
    m_painter->save();
    m_painter->translate(x, y);
    // Escapement counts tenths of a degree anticlockwise while QPainter turns clockwise, so 900
    // becomes -90.
    if (Font.Escapement != 0) m_painter->rotate(-Font.Escapement / 10.0);
    // The background is painted after the rotation and so turns with the text; other brush styles
    // leave it transparent.
    if (Brush.Style == TBrushStyle::Solid)
        m_painter->fillRect(QRectF(0, 0, fm.horizontalAdvance(text), fm.height()), ColorToQColor(Brush.Color));
    m_painter->setPen(ColorToQColor(Font.Color));
    // y is the top of the text, but drawText expects the baseline, which lies one ascent lower.
    m_painter->drawText(QPointF(0, fm.ascent()), text);
    m_painter->restore();
}

void TCanvas::TextRect(const TRect& clip, int x, int y, const QString& text) {
    m_painter->save();
    // The text is limited to clip within any clipping already active, and the restore brings the
    // earlier clip back.
    m_painter->setClipRect(clip.ToQRect(), m_painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    TextOut(x, y, text);
    m_painter->restore();
}

// Measures the unrotated text, rounded to whole pixels; Escapement is not considered.
QSize TCanvas::TextExtent(const QString& text) const {
    const QFontMetricsF fm(Font.Font, m_painter->device());
    return QSize(static_cast<int>(std::lrint(fm.horizontalAdvance(text))), static_cast<int>(std::lrint(fm.height())));
}

void TCanvas::StretchDraw(const TRect& dest, const QImage& image, const QRect& source) {
    if (dest.Width() == 0 || dest.Height() == 0) return;
    // Tested before the null image check, because these modes work without an image.
    if (CopyMode == TCopyMode::Blackness || CopyMode == TCopyMode::Whiteness) {
        m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_painter->fillRect(QRect(Normalized(dest.Left, dest.Top, dest.Right, dest.Bottom).ToQRect()),
                            CopyMode == TCopyMode::Blackness ? Qt::black : Qt::white);
        return;
    }
    if (image.isNull()) return;
    ApplyCopyMode();
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, SmoothImages);
    // A null source rectangle stands for the whole image.
    m_painter->drawImage(QRectF(dest.Left, dest.Top, dest.Width(), dest.Height()), image,
                         source.isNull() ? QRectF(image.rect()) : QRectF(source));
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Draws at one device pixel per image pixel. A null image has size zero, so StretchDraw returns at
// once.
void TCanvas::Draw(int x, int y, const QImage& image) {
    StretchDraw({x, y, x + image.width(), y + image.height()}, image);
}

// No value means that clipping is off, which differs from an empty region that hides everything.
// SetClipRegion takes the same form, so a saved result can be handed back to it.
std::optional<QRegion> TCanvas::ClipRegion() const {
    if (!m_painter->hasClipping()) return std::nullopt;
    return m_painter->clipRegion();
}

void TCanvas::SetClipRegion(const std::optional<QRegion>& region) {
    // Clipping is switched off with NoClip, not setClipping(false): after the latter, Qt 6.4's
    // raster engine ignores the next region set with ReplaceClip.
    if (region)
        m_painter->setClipRegion(*region, Qt::ReplaceClip);
    else
        m_painter->setClipRegion(QRegion(), Qt::NoClip);
}

// Without clipping the box is the whole device, starting at (0, 0).
TRect TCanvas::ClipBox() const {
    if (m_painter->hasClipping()) return TRect::FromQRect(m_painter->clipRegion().boundingRect());
    const QSize s = DeviceSize();
    return {0, 0, s.width(), s.height()};
}
