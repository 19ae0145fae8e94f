/*
 * Replays GDI drawing calls on a QPainter. The drawing state (mapping, pen, brush, font, clip,
 * current position) lives in m_state, which SaveDC and RestoreDC copy as a whole. Shapes are built
 * as paths in logical coordinates, mapped by Full() and passed through Draw, which either adds
 * them to the open path or has DrawDevice fill and stroke them. Text and bitmaps go to the painter
 * directly and are skipped while a path is open. The clip is kept in painter coordinates, so a
 * change to it takes effect when ApplyClip hands it to the painter.
 */
#include "graphics/GdiPlayback.h"

#include "foundation/Codec.h"

#include <QFontMetricsF>
#include <QPaintEngine>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRgnAnd = 1, kRgnOr = 2, kRgnXor = 3, kRgnDiff = 4, kRgnCopy = 5;
// The high bit of an object index tells the predefined GDI objects from those in m_objects; the
// remaining bits are then the stock object's number.
constexpr uint32_t kStockFlag = 0x80000000u;

QPainterPath RectPath(const QRectF& r) {
    QPainterPath p;
    p.addRect(r.normalized());
    return p;
}

double Length(QPointF v) { return std::hypot(v.x(), v.y()); }

// The raster operation's index byte (the ternary operation code).
int RopIndex(uint32_t rop) { return static_cast<int>((rop >> 16) & 0xFF); }

// A copy of img in which every pixel of the given colour is transparent.
QImage WithoutColor(const QImage& img, QRgb color) {
    // ARGB32 holds colours not multiplied by alpha, so the comparison below sees the plain colour;
    // the alpha byte is masked out of it, and writing 0 makes the pixel fully transparent.
    QImage out = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* p = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((p[x] & 0x00FFFFFFu) == (color & 0x00FFFFFFu)) p[x] = 0;
    }
    return out;
}

}  // namespace

TGdiPlayback::TGdiPlayback(QPainter& painter, const QRectF& dest, const QTransform& toDest, Mode mode, double pxPerMmX,
                           double pxPerMmY)
    : m_painter(painter), m_dest(dest), m_toDest(toDest), m_mode(mode), m_pxPerMmX(pxPerMmX), m_pxPerMmY(pxPerMmY) {
    // ApplyClip replaces the painter's clip, so a clip the caller had already set must be folded
    // into m_base here or it would be lost.
    m_base = RectPath(dest);
    if (painter.hasClipping()) m_base = painter.clipPath().intersected(m_base);
    // The bitwise composition modes used in DrawBitmap work on Qt's raster engine; for other
    // engines that method falls back to an approximation.
    m_rasterDevice = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    m_state.Pen.Style = 0;
    m_state.Brush.Style = 0;
    ApplyClip();
}

TGdiPlayback::~TGdiPlayback() = default;

// --- mapping ------------------------------------------------------------------------------

void TGdiPlayback::SetMapMode(int mode) {
    if (mode >= 1 && mode <= 8) m_state.MapMode = mode;
}
void TGdiPlayback::SetWindowOrg(QPointF p) { m_state.WindowOrg = p; }
void TGdiPlayback::SetWindowExt(QPointF p) {
    // PageTransform divides by the window extent, so an extent with a zero on either axis is
    // ignored and the previous one stays.
    if (p.x() != 0 && p.y() != 0) m_state.WindowExt = p;
}
void TGdiPlayback::SetViewportOrg(QPointF p) { m_state.ViewportOrg = p; }
void TGdiPlayback::SetViewportExt(QPointF p) {
    if (p.x() != 0 && p.y() != 0) m_state.ViewportExt = p;
}
void TGdiPlayback::OffsetWindowOrg(QPointF d) { m_state.WindowOrg += d; }

void TGdiPlayback::ScaleExt(bool window, int xNum, int xDenom, int yNum, int yDenom) {
    // A zero denominator would divide by zero, and a zero numerator would produce the zero extent
    // that the setters refuse. Otherwise an extent of 1000 scaled by 1/2 becomes 500.
    if (xNum == 0 || xDenom == 0 || yNum == 0 || yDenom == 0) return;
    QPointF& ext = window ? m_state.WindowExt : m_state.ViewportExt;
    ext = QPointF(ext.x() * xNum / xDenom, ext.y() * yNum / yDenom);
}

// QTransform products apply the left factor first. Mode 2 therefore puts x before the existing
// world transform and mode 3 puts it after; mode 1 resets to identity and mode 4 replaces.
void TGdiPlayback::ModifyWorldTransform(const QTransform& x, int mode) {
    if (m_mode != Mode::Emf) return;
    switch (mode) {
    case 1: m_state.World = QTransform(); break;
    case 2: m_state.World = x * m_state.World; break;
    case 3: m_state.World = m_state.World * x; break;
    case 4: m_state.World = x; break;
    default: break;
    }
}

QTransform TGdiPlayback::PageTransform() const {
    const TGdiState& s = m_state;
    // In WMF mode the window is stretched over the destination rectangle, and the map mode and
    // viewport play no part. With origin 100, extent 1000 and a destination 200 wide, x = 600
    // lands (600 − 100) × 0.2 = 100 from the left edge.
    if (m_mode == Mode::Wmf) {
        return QTransform::fromTranslate(-s.WindowOrg.x(), -s.WindowOrg.y()) *
               QTransform::fromScale(m_dest.width() / s.WindowExt.x(), m_dest.height() / s.WindowExt.y()) *
               QTransform::fromTranslate(m_dest.left(), m_dest.top());
    }
    double sx = 1, sy = 1;
    switch (s.MapMode) {
    // Modes 2 to 6 have fixed units: 0.1 mm, 0.01 mm, 0.01 inch, 0.001 inch and 1/1440 inch. Their
    // y axis points up, hence the negative sy. At 10 pixels per mm, mode 4 gives 2.54 pixels a
    // unit, so 100 units make 254 pixels, one inch.
    case 2: sx = 0.1 * m_pxPerMmX, sy = -0.1 * m_pxPerMmY; break;
    case 3: sx = 0.01 * m_pxPerMmX, sy = -0.01 * m_pxPerMmY; break;
    case 4: sx = 0.254 * m_pxPerMmX, sy = -0.254 * m_pxPerMmY; break;
    case 5: sx = 0.0254 * m_pxPerMmX, sy = -0.0254 * m_pxPerMmY; break;
    case 6: sx = 25.4 / 1440 * m_pxPerMmX, sy = -25.4 / 1440 * m_pxPerMmY; break;
    case 7:
    case 8:
        sx = s.ViewportExt.x() / s.WindowExt.x();
        sy = s.ViewportExt.y() / s.WindowExt.y();
        // Mode 7 keeps proportions by using the smaller scale on both axes, while each axis keeps
        // its direction: 2 and −3 become 2 and −2.
        if (s.MapMode == 7) {
            const double m = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
        break;
    default: break;
    }
    return QTransform::fromTranslate(-s.WindowOrg.x(), -s.WindowOrg.y()) * QTransform::fromScale(sx, sy) *
           QTransform::fromTranslate(s.ViewportOrg.x(), s.ViewportOrg.y());
}

// Maps logical to painter coordinates: world transform first, then window and viewport, then the
// step from the reference device to the destination. It is computed anew from m_state on each
// call, so a mapping change needs no further update.
QTransform TGdiPlayback::Full() const { return m_state.World * PageTransform() * m_toDest; }

// --- objects ------------------------------------------------------------------------------

void TGdiPlayback::SetObjectTableSize(int n) { m_objectTableSize = std::max(0, n); }

// Returns the lowest unused index, so a slot freed by DeleteObject is filled before the table
// grows: with 0, 1 and 3 taken the result is 2. The slot is not reserved until CreateObject stores
// something in it.
int TGdiPlayback::FirstFreeObjectSlot() const {
    int i = 0;
    while (m_objects.count(static_cast<uint32_t>(i))) ++i;
    return i;
}

void TGdiPlayback::CreateObject(uint32_t index, TGdiObject object) {
    // SelectObject sends indices with the stock flag to StockObject, so an entry stored under one
    // could not be selected.
    if (index & kStockFlag) return;
    if (m_objects.size() > 65536 && !m_objects.count(index)) return;  // a table no metafile needs
    m_objects[index] = std::move(object);
}

// Sets the state directly, without an entry in m_objects. Brush style 0 is solid and 1 is none;
// pen style 5 is none, and pen width 0 gives a one-pixel line. Index 0x80000005, for example,
// leaves 5, the empty brush.
void TGdiPlayback::StockObject(uint32_t index) {
    switch (index & ~kStockFlag) {
    case 0: m_state.Brush = {0, Qt::white, 0, {}}; break;
    case 1: m_state.Brush = {0, QColor(0xC0, 0xC0, 0xC0), 0, {}}; break;
    case 2: m_state.Brush = {0, QColor(0x80, 0x80, 0x80), 0, {}}; break;
    case 3: m_state.Brush = {0, QColor(0x40, 0x40, 0x40), 0, {}}; break;
    case 4: m_state.Brush = {0, Qt::black, 0, {}}; break;
    case 5: m_state.Brush = {1, Qt::white, 0, {}}; break;
    case 6: m_state.Pen = {0, 0, Qt::white}; break;
    case 7: m_state.Pen = {0, 0, Qt::black}; break;
    case 8: m_state.Pen = {5, 0, Qt::black}; break;
    case 18: m_state.Brush = {0, Qt::white, 0, {}}; break;
    case 19: m_state.Pen = {0, 0, Qt::black}; break;
    default:
        // The stock fonts are not told apart; each resets to a default TGdiFont.
        if ((index & ~kStockFlag) >= 10 && (index & ~kStockFlag) <= 17) m_state.Font = TGdiFont();
        break;
    }
}

void TGdiPlayback::SelectObject(uint32_t index) {
    if (index & kStockFlag) {
        StockObject(index);
        return;
    }
    auto it = m_objects.find(index);
    // An unknown index leaves the current selection as it was.
    if (it == m_objects.end()) return;
    switch (it->second.Type) {
    case TGdiObject::Kind::Pen: m_state.Pen = it->second.Pen; break;
    case TGdiObject::Kind::Brush: m_state.Brush = it->second.Brush; break;
    case TGdiObject::Kind::Font: m_state.Font = it->second.Font; break;
    default: break;
    }
}

// The selected pen, brush or font stays in use after its table entry is erased, because
// SelectObject has assigned it into m_state.
void TGdiPlayback::DeleteObject(uint32_t index) { m_objects.erase(index); }

// --- DC stack -----------------------------------------------------------------------------

void TGdiPlayback::SaveDC() {
    // The copy includes the clip and the current position, but not the object table or an open
    // path, which lie outside m_state. Beyond 4096 levels nothing more is pushed, which bounds the
    // memory used.
    if (m_saved.size() < 4096) m_saved.push_back(m_state);
}

// A negative number counts back from the latest save, a positive one is a 1-based level, and the
// restored level and those above it are dropped. With three saved states, −1 restores the third
// and leaves two, while 1 restores the first and leaves none. Zero or a level out of range changes
// nothing.
void TGdiPlayback::RestoreDC(int which) {
    if (m_saved.empty()) return;
    if (which < 0) {
        // Widening before the negation matters for the smallest int, whose positive counterpart
        // does not fit in an int.
        const size_t n = static_cast<size_t>(-static_cast<int64_t>(which));
        if (n > m_saved.size()) return;
        m_state = m_saved[m_saved.size() - n];
        m_saved.resize(m_saved.size() - n);
    } else if (which > 0 && static_cast<size_t>(which) <= m_saved.size()) {
        m_state = m_saved[static_cast<size_t>(which) - 1];
        m_saved.resize(static_cast<size_t>(which) - 1);
    } else {
        return;
    }
    // The painter holds its own clip, which would otherwise still be that of the abandoned state.
    ApplyClip();
}

// --- pens and brushes -----------------------------------------------------------------------

QPen TGdiPlayback::DevicePen() const {
    const TGdiPen& p = m_state.Pen;
    const uint32_t style = p.Style & 0x0F;
    // Style 5 is the null pen, and raster mode 11 (R2_NOP) leaves the destination unchanged.
    if (style == 5 || m_state.Rop2 == 11) return QPen(Qt::NoPen);
    const QTransform full = Full();
    // Paths are stroked after mapping, so the pen width must be scaled here. The root of the
    // determinant averages uneven scales: 4 across and 1 down give 2, so a width of 3 becomes 6.
    const double scale = std::sqrt(std::abs(full.determinant()));
    double width = p.Width * scale;
    // Modes 1 (R2_BLACK) and 16 (R2_WHITE) ignore the pen colour. The remaining modes draw in the
    // plain pen colour.
    QColor color = m_state.Rop2 == 1 ? QColor(Qt::black) : m_state.Rop2 == 16 ? QColor(Qt::white) : p.Color;
    QPen pen(color);
    pen.setWidthF(width < 1.0 ? 0.0 : width);  // 0: one device pixel
    switch (style) {
    case 1: pen.setStyle(Qt::DashLine); break;
    case 2: pen.setStyle(Qt::DotLine); break;
    case 3: pen.setStyle(Qt::DashDotLine); break;
    case 4: pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
    }
    switch (p.Style & 0x0F00) {
    case 0x0100: pen.setCapStyle(Qt::SquareCap); break;
    case 0x0200: pen.setCapStyle(Qt::FlatCap); break;
    default: pen.setCapStyle(Qt::RoundCap); break;
    }
    switch (p.Style & 0xF000) {
    case 0x1000: pen.setJoinStyle(Qt::BevelJoin); break;
    case 0x2000:
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setMiterLimit(m_state.MiterLimit);
        break;
    default: pen.setJoinStyle(Qt::RoundJoin); break;
    }
    return pen;
}

// Sets none when nothing is to be filled, which tells the null brush from a brush to paint with.
QBrush TGdiPlayback::DeviceBrush(bool* none) const {
    const TGdiBrush& b = m_state.Brush;
    *none = false;
    switch (b.Style) {
    case 1: *none = true; return QBrush();
    case 2: {
        Qt::BrushStyle s = Qt::SolidPattern;
        switch (b.Hatch) {
        case 0: s = Qt::HorPattern; break;
        case 1: s = Qt::VerPattern; break;
        case 2: s = Qt::BDiagPattern; break;
        case 3: s = Qt::FDiagPattern; break;
        case 4: s = Qt::CrossPattern; break;
        case 5: s = Qt::DiagCrossPattern; break;
        default: break;
        }
        return QBrush(b.Color, s);
    }
    case 3:
    case 5:
    case 6:
        // A pattern brush whose image is null still fills its shape, in grey.
        if (!b.Pattern.isNull()) return QBrush(b.Pattern);
        return QBrush(Qt::gray);
    default: return QBrush(b.Color);
    }
}

// --- drawing ------------------------------------------------------------------------------

void TGdiPlayback::Draw(const QPainterPath& logical, bool fill, bool stroke) {
    // While a path is open, fill and stroke are ignored, since DrawPath decides on them later.
    // Points are mapped as they are recorded, so a later mapping change does not move them.
    if (m_inPath) {
        m_path.addPath(Full().map(logical));
        return;
    }
    DrawDevice(Full().map(logical), fill, stroke);
}

// Expects a path already mapped to painter coordinates. The fill comes first so that the outline
// lies on top of it.
void TGdiPlayback::DrawDevice(const QPainterPath& device, bool fill, bool stroke) {
    if (fill) {
        bool none = false;
        QBrush brush = DeviceBrush(&none);
        if (!none) {
            QPainterPath p = device;
            p.setFillRule(m_state.PolyFillMode == 2 ? Qt::WindingFill : Qt::OddEvenFill);
            // A Qt hatch pattern leaves the gaps between its lines unpainted, so in opaque
            // background mode (2) the shape is first filled with the background colour.
            if (brush.style() != Qt::SolidPattern && brush.style() != Qt::TexturePattern && m_state.BkMode == 2)
                m_painter.fillPath(p, m_state.BkColor);
            m_painter.fillPath(p, brush);
        }
    }
    if (stroke) {
        QPen pen = DevicePen();
        if (pen.style() != Qt::NoPen) m_painter.strokePath(device, pen);
    }
}

void TGdiPlayback::MoveTo(QPointF p) {
    m_state.Position = p;
    if (m_inPath) m_path.moveTo(Full().map(p));
}

void TGdiPlayback::LineTo(QPointF p) {
    if (m_inPath) {
        // A MoveTo made before BeginPath left no element in the path, so the first line has to
        // start it from the stored position.
        if (m_path.elementCount() == 0) m_path.moveTo(Full().map(m_state.Position));
        m_path.lineTo(Full().map(p));
    } else {
        QPainterPath path(m_state.Position);
        path.lineTo(p);
        Draw(path, false, true);
    }
    // The position is kept in logical coordinates, so a following call maps it with the transform
    // in force at that time.
    m_state.Position = p;
}

void TGdiPlayback::SetPixel(QPointF p, const QColor& c) {
    if (m_inPath) return;
    const QPointF d = Full().map(p);
    // A pixel stays one unit large whatever the scale, and flooring aligns it with the pixel grid
    // so that antialiasing does not spread it: (10.7, 4.2) fills the square from (10, 4) to (11,
    // 5).
    m_painter.fillRect(QRectF(std::floor(d.x()), std::floor(d.y()), 1, 1), c);
}

void TGdiPlayback::Polyline(const QPolygonF& pts) {
    if (pts.size() < 2) return;
    QPainterPath path;
    path.addPolygon(pts);
    Draw(path, false, true);
}

void TGdiPlayback::PolylineTo(const QPolygonF& pts) {
    if (pts.isEmpty()) return;
    if (m_inPath) {
        if (m_path.elementCount() == 0) m_path.moveTo(Full().map(m_state.Position));
        for (const QPointF& p : pts) m_path.lineTo(Full().map(p));
    } else {
        QPainterPath path(m_state.Position);
        for (const QPointF& p : pts) path.lineTo(p);
        Draw(path, false, true);
    }
    m_state.Position = pts.last();
}

// With fromCurrent, the curves start at the current position and every point belongs to a curve;
// otherwise the first point is the start. Each curve takes three points, and an incomplete group
// at the end is not drawn: six points without fromCurrent give a start, one curve and two unused
// points.
void TGdiPlayback::PolyBezier(const QPolygonF& pts, bool fromCurrent) {
    qsizetype i = 0;
    QPointF start = m_state.Position;
    if (!fromCurrent) {
        if (pts.isEmpty()) return;
        start = pts[0];
        i = 1;
    }
    if (m_inPath) {
        // A curve from the current position continues the open figure, while a separate one begins
        // a new subpath.
        if (!fromCurrent || m_path.elementCount() == 0) m_path.moveTo(Full().map(start));
        const QTransform full = Full();
        for (; i + 2 < pts.size(); i += 3) m_path.cubicTo(full.map(pts[i]), full.map(pts[i + 1]), full.map(pts[i + 2]));
    } else {
        QPainterPath path(start);
        for (; i + 2 < pts.size(); i += 3) path.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
        Draw(path, false, true);
    }
    if (fromCurrent && !pts.isEmpty()) m_state.Position = pts.last();
}

void TGdiPlayback::Polygon(const QPolygonF& pts) {
    if (pts.size() < 2) return;
    QPainterPath path;
    path.addPolygon(pts);
    path.closeSubpath();
    Draw(path, true, true);
}

// The polygons share one path so that the fill rule works across them: under the alternate rule, a
// square inside another becomes a hole.
void TGdiPlayback::PolyPolygon(const std::vector<QPolygonF>& polys) {
    QPainterPath path;
    for (const QPolygonF& p : polys) {
        if (p.size() < 2) continue;
        path.addPolygon(p);
        path.closeSubpath();
    }
    Draw(path, true, true);
}

void TGdiPlayback::Rectangle(const QRectF& r) { Draw(RectPath(r), true, true); }

void TGdiPlayback::RoundRect(const QRectF& r, QSizeF corner) {
    QPainterPath path;
    // The corner size is the full width and height of the corner ellipse, while Qt takes radii: 20
    // by 10 gives 10 and 5.
    path.addRoundedRect(r.normalized(), std::abs(corner.width()) / 2, std::abs(corner.height()) / 2);
    Draw(path, true, true);
}

void TGdiPlayback::Ellipse(const QRectF& r) {
    QPainterPath path;
    path.addEllipse(r.normalized());
    Draw(path, true, true);
}

QPainterPath TGdiPlayback::ArcPath(TGdiArcKind kind, const QRectF& rawBox, QPointF start, QPointF end) const {
    const QRectF box = rawBox.normalized();
    QPainterPath path;
    // A flat box returns an empty path, which Arc takes as nothing to draw, and it keeps the radii
    // used as divisors below above zero.
    if (box.width() <= 0 || box.height() <= 0) return path;
    const QPointF c = box.center();
    const double rx = box.width() / 2, ry = box.height() / 2;
    // Angles of the radials through start and end, as parameters of the ellipse.
    auto angle = [&](QPointF p) { return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180.0 / M_PI; };
    const double a0 = angle(start), a1 = angle(end);
    double sweep = a1 - a0;
    // Direction 2 needs a negative (clockwise) sweep, the other a positive one. From 90° to 0° the
    // difference is −90: clockwise keeps it, counter-clockwise turns it into 270. Equal angles
    // give a full turn, not an empty arc.
    if (m_state.ArcDirection == 2) {
        while (sweep >= 0) sweep -= 360;
    } else {
        while (sweep <= 0) sweep += 360;
    }
    switch (kind) {
    case TGdiArcKind::Pie:
        path.moveTo(c);
        path.arcTo(box, a0, sweep);
        path.closeSubpath();
        break;
    case TGdiArcKind::Chord:
        path.arcMoveTo(box, a0);
        path.arcTo(box, a0, sweep);
        path.closeSubpath();
        break;
    case TGdiArcKind::ArcTo:
        // arcTo draws a line from here to the start of the arc, as ArcTo requires.
        path.moveTo(m_state.Position);
        path.arcTo(box, a0, sweep);
        break;
    case TGdiArcKind::Arc:
        path.arcMoveTo(box, a0);
        path.arcTo(box, a0, sweep);
        break;
    }
    return path;
}

void TGdiPlayback::Arc(TGdiArcKind kind, const QRectF& box, QPointF start, QPointF end) {
    QPainterPath path = ArcPath(kind, box, start, end);
    if (path.isEmpty()) return;
    const bool closed = kind == TGdiArcKind::Chord || kind == TGdiArcKind::Pie;
    if (m_inPath && kind == TGdiArcKind::ArcTo) {
        const QTransform full = Full();
        if (m_path.elementCount() == 0) m_path.moveTo(full.map(m_state.Position));
        // connectPath continues the current figure; addPath, which Draw uses, would begin a
        // separate one.
        m_path.connectPath(full.map(path));
    } else {
        Draw(path, closed, true);
    }
    if (kind == TGdiArcKind::ArcTo) m_state.Position = path.currentPosition();
}

void TGdiPlayback::AngleArc(QPointF c, double radius, double startDeg, double sweepDeg) {
    if (radius <= 0 || radius > 1e7) return;
    QRectF box(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path(m_state.Position);
    // The line from the current position to the start of the arc comes from arcTo. The sweep is
    // limited to ten turns either way.
    path.arcTo(box, startDeg, std::clamp(sweepDeg, -3600.0, 3600.0));
    if (m_inPath) {
        m_path.connectPath(Full().map(path));
    } else {
        Draw(path, false, true);
    }
    m_state.Position = path.currentPosition();
}

QString TGdiPlayback::DecodeAnsi(QByteArrayView bytes) const {
    // Metafiles of this program's users come from Japanese Windows, whose default character
    // set is Shift-JIS.
    const int cs = m_state.Font.CharSet;
    if (cs == 128 || cs == 1) return cp932::Decode(bytes);
    return QString::fromLatin1(bytes);
}

// Gives the number of bytes a decoded character took up, and must choose by the same character
// sets as DecodeAnsi. In Shift-JIS, ASCII and the half-width katakana U+FF61 to U+FF9F take one
// byte and other characters count as two.
int TGdiPlayback::AnsiByteCount(QChar c) const {
    const int cs = m_state.Font.CharSet;
    if (cs != 128 && cs != 1) return 1;
    if (c.unicode() < 0x80 || (c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F)) return 1;
    return 2;
}

void TGdiPlayback::TextOut(QPointF ref, const QString& text, const std::vector<double>* dx, uint32_t options,
                           const QRectF* rect) {
    if (m_inPath) return;
    const QTransform full = Full();
    // Bit 0 (TA_UPDATECP) makes the text start at the current position instead of ref, and moves
    // that position past the text at the end.
    const bool updateCp = m_state.TextAlign & 1;
    const QPointF origin = updateCp ? m_state.Position : ref;
    const QPointF dev = full.map(origin);
    // The mapped unit vectors give the scale along each axis, and the direction of the x vector
    // gives the rotation of the text.
    const QPointF ux = full.map(QPointF(1, 0)) - full.map(QPointF(0, 0));
    const QPointF uy = full.map(QPointF(0, 1)) - full.map(QPointF(0, 0));
    const double sx = Length(ux), sy = Length(uy);
    const double worldAngle = std::atan2(ux.y(), ux.x()) * 180.0 / M_PI;

    // The opaque rectangle is painted before the test for empty text, because a call without text
    // can still serve to fill it.
    if (rect && (options & 0x2)) m_painter.fillPath(full.map(RectPath(*rect)), m_state.BkColor);
    if (text.isEmpty()) return;

    const TGdiFont& lf = m_state.Font;
    double height = lf.Height != 0 ? std::abs(lf.Height) * sy : 16.0 * Length(m_toDest.map(QPointF(0, 1)) - m_toDest.map(QPointF(0, 0)));
    if (m_mode == Mode::Wmf && lf.Height == 0) height = 12.0 * sy;
    // Written as a negation so that a height that is not a number is rejected too.
    if (!(height >= 0.5) || height > 20000) return;
    QFont font(lf.Face.isEmpty() ? QStringLiteral("IPAGothic") : lf.Face);
    font.setPixelSize(std::max(1, static_cast<int>(std::lrint(height))));
    if (lf.Height > 0) {
        // A positive height is the cell height (ascent + descent), not the character height.
        QFontMetricsF m(font);
        // The font set above serves as a trial. If a size of 20 gives a cell 25 high, 20 × 20 ÷ 25
        // = 16 gives a cell of about 20.
        if (m.height() > 0) font.setPixelSize(std::max(1, static_cast<int>(std::lrint(height * height / m.height()))));
    }
    font.setWeight(static_cast<QFont::Weight>(std::clamp(lf.Weight == 0 ? 400 : lf.Weight, 100, 900)));
    font.setItalic(lf.Italic);
    font.setUnderline(lf.Underline);
    font.setStrikeOut(lf.StrikeOut);
    QFontMetricsF fm(font);

    double total = 0;
    std::vector<double> advances;
    if (dx) {
        for (double d : *dx) {
            advances.push_back(d * sx);
            total += d * sx;
        }
    } else {
        total = fm.horizontalAdvance(text);
    }
    double x = 0, y = 0;
    const uint32_t align = m_state.TextAlign;
    // Centring (6) includes the bit for right alignment (2), so it must be tested first; the
    // vertical test below has the same order for baseline (24) and bottom (8).
    if ((align & 6) == 6)
        x = -total / 2;
    else if (align & 2)
        x = -total;
    // y is the baseline relative to the reference point: on it for baseline alignment, a descent
    // above it for bottom and an ascent below it for top.
    if ((align & 24) == 24)
        y = 0;
    else if (align & 8)
        y = -fm.descent();
    else
        y = fm.ascent();

    m_painter.save();
    // The rectangle is already mapped, so it must be set as a clip before the painter is moved and
    // rotated.
    if (rect && (options & 0x4)) m_painter.setClipPath(full.map(RectPath(*rect)), Qt::IntersectClip);
    m_painter.translate(dev);
    // Escapement counts tenths of a degree counter-clockwise, whereas QPainter turns clockwise:
    // 900 becomes −90 and the text runs upwards.
    m_painter.rotate(worldAngle - lf.Escapement / 10.0);
    if (m_state.BkMode == 2 && !(options & 0x2))
        m_painter.fillRect(QRectF(x, y - fm.ascent(), total, fm.ascent() + fm.descent()), m_state.BkColor);
    m_painter.setFont(font);
    m_painter.setPen(m_state.TextColor);
    // Characters are placed one by one when there is exactly one advance for each UTF-16 unit;
    // otherwise the text is drawn as a whole with the font's own spacing.
    if (!advances.empty() && advances.size() == static_cast<size_t>(text.size())) {
        double at = x;
        for (qsizetype i = 0; i < text.size(); ++i) {
            m_painter.drawText(QPointF(at, y), QString(text.at(i)));
            at += advances[static_cast<size_t>(i)];
        }
    } else {
        m_painter.drawText(QPointF(x, y), text);
    }
    m_painter.restore();
    // The total is in painter units and is divided by the scale to move the logical position; the
    // test avoids a division by zero.
    if (updateCp && sx > 0) m_state.Position += QPointF(total / sx, 0);
}

void TGdiPlayback::DrawBitmap(const QRectF& dest, const QImage& image, const QRectF& rawSrc, uint32_t rop, bool alpha) {
    if (m_inPath || image.isNull()) return;
    const QTransform full = Full();
    const QPointF p0 = full.map(dest.topLeft()), p1 = full.map(dest.bottomRight());
    // Normalizing the target loses its orientation, so the image itself is flipped. Corners mapped
    // to x = 100 and x = 40 give a target from 40 to 100 and a mirrored image.
    const bool mirrorX = p1.x() < p0.x(), mirrorY = p1.y() < p0.y();
    const QRectF target = QRectF(p0, p1).normalized();
    if (target.isEmpty()) return;
    QRectF src = rawSrc.normalized();
    // An empty source rectangle stands for the whole image, and one that reaches past the image is
    // cut to it.
    if (src.isEmpty()) src = QRectF(image.rect());
    src &= QRectF(image.rect());
    if (src.isEmpty()) return;
    QImage img = image.copy(src.toAlignedRect());
    if (mirrorX || mirrorY) img = img.mirrored(mirrorX, mirrorY);
    // Reinterpreting keeps the fourth byte of each pixel as its alpha; a conversion from RGB32
    // would make every pixel opaque.
    if (alpha && img.format() == QImage::Format_RGB32) img.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);

    // SRCCOPY, 0x00CC0020, gives 0xCC and is drawn by the default branch, as are operations
    // without a case of their own.
    const int op = RopIndex(rop);
    m_painter.save();
    // GDI stretches bitmaps by repeating pixels; only shrinking is smoothed.
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, target.width() < img.width() || target.height() < img.height());
    switch (op) {
    case 0x00: m_painter.fillRect(target, Qt::black); break;
    case 0xFF: m_painter.fillRect(target, Qt::white); break;
    case 0xAA: break;  // the destination unchanged
    case 0x88:         // SRCAND
        if (m_rasterDevice) {
            m_painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            m_painter.drawImage(target, img.convertToFormat(QImage::Format_RGB32));
        } else {
            // White leaves the destination unchanged under AND, so white pixels become transparent
            // and the others are painted as they are.
            m_painter.drawImage(target, WithoutColor(img, qRgb(255, 255, 255)));
        }
        break;
    case 0xEE:  // SRCPAINT
    case 0x66:  // SRCINVERT
        if (m_rasterDevice) {
            m_painter.setCompositionMode(op == 0xEE ? QPainter::RasterOp_SourceOrDestination
                                                    : QPainter::RasterOp_SourceXorDestination);
            m_painter.drawImage(target, img.convertToFormat(QImage::Format_RGB32));
        } else {
            // Black is the neutral colour for both OR and XOR, so here the black pixels are left
            // out.
            m_painter.drawImage(target, WithoutColor(img, qRgb(0, 0, 0)));
        }
        break;
    case 0x33: {  // NOTSRCCOPY
        QImage inv = img.convertToFormat(QImage::Format_RGB32);
        inv.invertPixels();
        m_painter.drawImage(target, inv);
        break;
    }
    default: m_painter.drawImage(target, img); break;
    }
    m_painter.restore();
}

void TGdiPlayback::PatBlt(const QRectF& dest, uint32_t rop) {
    if (m_inPath) return;
    const QPainterPath device = Full().map(RectPath(dest));
    switch (RopIndex(rop)) {
    case 0x00: m_painter.fillPath(device, Qt::black); break;
    case 0xFF: m_painter.fillPath(device, Qt::white); break;
    case 0xF0:
    // Both codes fill with the selected brush and draw no outline.
    case 0xCC: DrawDevice(device, true, false); break;
    default: break;  // inversions of the destination have no equivalent worth drawing
    }
}

// The path is already in reference device coordinates, so m_toDest alone is applied, not the world
// or page mapping. A given brush serves this one fill, and the previous brush is put back
// afterwards.
void TGdiPlayback::FillDeviceRegion(const QPainterPath& refDevicePath, std::optional<uint32_t> brush) {
    if (m_inPath || refDevicePath.isEmpty()) return;
    const TGdiBrush saved = m_state.Brush;
    if (brush) SelectObject(*brush);
    DrawDevice(m_toDest.map(refDevicePath), true, false);
    m_state.Brush = saved;
}

// --- paths --------------------------------------------------------------------------------

void TGdiPlayback::BeginPath() {
    m_inPath = true;
    m_path = QPainterPath();
}

// The finished path stays in m_path until DrawPath or SelectClipPath uses it up, or BeginPath or
// AbortPath discards it.
void TGdiPlayback::EndPath() { m_inPath = false; }

void TGdiPlayback::CloseFigure() {
    if (m_inPath) m_path.closeSubpath();
}

void TGdiPlayback::AbortPath() {
    m_inPath = false;
    m_path = QPainterPath();
}

void TGdiPlayback::DrawPath(bool fill, bool stroke) {
    m_inPath = false;
    // The points were mapped when recorded, so the path goes to DrawDevice and not through Draw,
    // which would map them again.
    DrawDevice(m_path, fill, stroke);
    m_path = QPainterPath();
}

void TGdiPlayback::SelectClipPath(int mode) {
    m_inPath = false;
    CombineClip(m_path, mode);
    m_path = QPainterPath();
}

// --- clipping -----------------------------------------------------------------------------

void TGdiPlayback::ApplyClip() {
    // The clip is replaced, not narrowed, because a restored state or a union can make it larger
    // again; intersecting with m_base keeps drawing inside the destination.
    m_painter.setClipPath(m_state.Clip ? m_base.intersected(*m_state.Clip) : m_base, Qt::ReplaceClip);
}

void TGdiPlayback::CombineClip(const QPainterPath& device, int mode) {
    // With no clip set, the destination rectangle is the starting region, so excluding a part
    // leaves the rest of the destination.
    const QPainterPath current = m_state.Clip ? *m_state.Clip : RectPath(m_dest);
    QPainterPath p = device;
    p.setFillRule(m_state.PolyFillMode == 2 ? Qt::WindingFill : Qt::OddEvenFill);
    switch (mode) {
    case kRgnAnd: m_state.Clip = current.intersected(p); break;
    case kRgnOr: m_state.Clip = current.united(p); break;
    case kRgnXor: m_state.Clip = current.united(p).subtracted(current.intersected(p)); break;
    case kRgnDiff: m_state.Clip = current.subtracted(p); break;
    case kRgnCopy: m_state.Clip = p; break;
    // An unknown mode leaves the clip as it was.
    default: return;
    }
    ApplyClip();
}

void TGdiPlayback::IntersectClipRect(const QRectF& r) { CombineClip(Full().map(RectPath(r)), kRgnAnd); }

void TGdiPlayback::ExcludeClipRect(const QRectF& r) { CombineClip(Full().map(RectPath(r)), kRgnDiff); }

void TGdiPlayback::OffsetClip(QPointF d) {
    if (!m_state.Clip) return;
    const QTransform full = Full();
    // Subtracting the mapped origin removes the translation, since d is a distance and not a
    // point: at a scale of 0.5, (10, 0) moves the clip by 5.
    const QPointF v = full.map(d) - full.map(QPointF(0, 0));
    m_state.Clip = m_state.Clip->translated(v);
    ApplyClip();
}

void TGdiPlayback::SelectDeviceClip(const std::optional<QPainterPath>& refDevicePath, int mode) {
    if (!refDevicePath) {
        // Copy mode without a region removes the clip, so drawing is again limited by m_base
        // alone; other modes without a region do nothing.
        if (mode == kRgnCopy) {
            m_state.Clip.reset();
            ApplyClip();
        }
        return;
    }
    CombineClip(m_toDest.map(*refDevicePath), mode);
}
