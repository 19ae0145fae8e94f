#include "graphics/DrawChar.h"

#include "graphics/CharClass.h"
#include "graphics/TextFont.h"

#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

namespace {

// Doubling and refinement steps of the fit-to-frame search. Each doubling step doubles the
// character width from 5 mm on, so the cap stands for a width no text can need; refinement
// normally ends after one or two passes.
constexpr int kMaxDoublings = 40;
constexpr int kMaxRefinements = 16;
// Widths within this many millimetres of the limit count as fitting (rounding of sums).
constexpr double kFitTolerance = 1e-6;

bool IsLineStartProhibited(char16_t c) {
    return c == u',' || c == u'.' || c == u'\u3002' || c == u'\u3001' || c == u'\uFF0C';
}

int32_t Clamp32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

class TLayouter {
public:
    TLayouter(const TCharDrawing& d, const TTextFrame& frame, ITextMeasurer& measurer)
        : d(d), frame(frame), area(frame.Area), measurer(measurer) {}

    TTextLayout Run();

private:
    // trunc(v × dpi ÷ 25.3999 + 0.5): along the line with the X resolution, across with Y.
    int32_t Along(double v) const { return Clamp32(std::trunc(v * frame.Scale.X / double(kMmPerInch) + 0.5)); }
    int32_t Across(double v) const { return Clamp32(std::trunc(v * frame.Scale.Y / double(kMmPerInch) + 0.5)); }
    QPoint Place(double y, double x) const;
    void Measure(QStringView text, double scale = 1.0);
    double MeasureWidth(const QString& text, const TTextFont& font);
    bool PastClip(double y) const;

    void Normal();
    void Fit();
    void Align(const QString& line, double y, double spacing, double widthScale = 1.0);
    void Distribute(const QString& line, double y, double widthScale = 1.0);
    void PlaceChars(const QString& line, double y, double x, double end, double spacing);
    void Underline(double y, double x, double length);
    QString SplitLine(const QString& line, QString& rest);
    bool PairAt(const QString& line, qsizetype i) const;

    const TCharDrawing& d;
    const TTextFrame& frame;
    TRect area;
    ITextMeasurer& measurer;
    TTextLayout out;
    QStringList lines;
    double W = 0, H = 0;
    bool pairs = false;
    std::vector<double> adv, suffix;  // advances of the line being placed and their sums from the end
};

QPoint TLayouter::Place(double y, double x) const {
    // In 64 bits, held to the device range: a frame far off the page must not overflow.
    const int64_t a = Across(y), b = Along(x);
    auto pt = [](int64_t px, int64_t py) { return QPoint(Clamp32(double(px)), Clamp32(double(py))); };
    switch (out.Rotation) {
    case 1: return pt(area.Right - a, area.Top + b);
    case 2: return pt(area.Right - b, area.Bottom - a);
    case 3: return pt(area.Left + a, area.Bottom - b);
    default: return pt(area.Left + b, area.Top + a);
    }
}

// Whether a line at across-line offset y (and every later line) lies beyond the clip.
bool TLayouter::PastClip(double y) const {
    const int64_t a = Across(y);
    const TRect& c = frame.Clip;
    switch (out.Rotation) {
    case 1: return a > int64_t(area.Right) - c.Left;
    case 2: return a > int64_t(area.Bottom) - c.Top;
    case 3: return a > int64_t(c.Right) - area.Left;
    default: return a > int64_t(c.Bottom) - area.Top;
    }
}

void TLayouter::Measure(QStringView text, double scale) {
    adv.clear();
    measurer.Advances(out.Font, text, adv);
    adv.resize(static_cast<size_t>(text.size()), 0.0);
    suffix.assign(adv.size() + 1, 0.0);
    for (size_t i = adv.size(); i-- > 0;) {
        adv[i] *= scale;
        suffix[i] = suffix[i + 1] + adv[i];
    }
}

double TLayouter::MeasureWidth(const QString& text, const TTextFont& font) {
    std::vector<double> a;
    measurer.Advances(font, text, a);
    double w = 0;
    for (double v : a) w += v;
    return w;
}

// An ASCII digit after a non-digit, followed by one more digit and then a non-digit: the two
// digits stand upright side by side in a vertical line.
bool TLayouter::PairAt(const QString& line, qsizetype i) const {
    if (!pairs || i + 1 >= line.size()) return false;
    if (!IsAsciiDigit(line[i].unicode()) || !IsAsciiDigit(line[i + 1].unicode())) return false;
    if (i > 0 && IsAsciiDigit(line[i - 1].unicode())) return false;
    return i + 2 >= line.size() || !IsAsciiDigit(line[i + 2].unicode());
}

// Places the measured characters of line from x; after each, the next starts where the rest of
// the line ends at end: end − (rest width + (remaining − 1) × spacing).
void TLayouter::PlaceChars(const QString& line, double y, double x, double end, double spacing) {
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n;) {
        TTextRun run;
        run.Origin = Place(y, x);
        run.Chars[0] = line[i].unicode();
        if (PairAt(line, i)) {
            run.Chars[1] = line[i + 1].unicode();
            run.Count = 2;
        }
        out.Runs.push_back(run);
        i += run.Count;
        const qsizetype remaining = n - i;
        if (remaining > 0) x = end - (suffix[static_cast<size_t>(i)] + double(remaining - 1) * spacing);
    }
}

void TLayouter::Underline(double y, double x, double length) {
    if (!d.Underline || length <= 0) return;
    // In 64 bits: both ends are held to the device range, their difference need not be.
    const TUnderlineRun u{Place(y, x), Clamp32(double(int64_t(Along(x + length)) - Along(x)))};
    if (u.Length > 0) out.Underlines.push_back(u);
}

void TLayouter::Align(const QString& line, double y, double spacing, double widthScale) {
    const qsizetype n = line.size();
    if (n == 0) return;
    Measure(line, widthScale);
    const double width = suffix[0] + double(n - 1) * spacing;
    double x = 0;
    if (d.CharShift == csCenter)
        x = (W - width) / 2;
    else if (d.CharShift == csRight)
        x = W - width;
    Underline(y, x, width);
    PlaceChars(line, y, x, x + width, spacing);
}

void TLayouter::Distribute(const QString& line, double y, double widthScale) {
    const qsizetype n = line.size();
    // An empty line has nothing to spread and no underline.
    if (n == 0) return;
    Measure(line, widthScale);
    if (n == 1) {
        const double x = (W - suffix[0]) / 2;
        Underline(y, x, suffix[0]);
        PlaceChars(line, y, x, x + suffix[0], 0);
        return;
    }
    const double gap = (W - suffix[0]) / double(n - 1);
    Underline(y, 0, W);
    PlaceChars(line, y, 0, W, gap);
}

// The piece of line that fits W, with the rest in rest. No piece starts with a line-start
// prohibited character: the last fitting character goes along with it.
QString TLayouter::SplitLine(const QString& line, QString& rest) {
    Measure(line);
    const qsizetype n = line.size();
    qsizetype k = 0;
    double width = 0;
    while (k < n && width + adv[static_cast<size_t>(k)] + double(k) * d.CharInterval <= W + kFitTolerance) {
        width += adv[static_cast<size_t>(k)];
        ++k;
    }
    if (k == n) {
        rest.clear();
        return line;
    }
    qsizetype piece = k;
    if (IsLineStartProhibited(line[k].unicode())) {
        if (k >= 2)
            piece = k - 1;
        else if (k == 1)
            piece = 2;
    }
    piece = std::max<qsizetype>(piece, 1);
    rest = line.mid(piece);
    return line.left(piece);
}

void TLayouter::Normal() {
    const int32_t h = Across(d.CharHeight);
    if (std::abs(int64_t(h)) < 2) return;
    if (d.CharWidth != 0 && std::abs(int64_t(Along(d.CharWidth))) < 2) return;
    out.Font.Height = d.CharHeight;
    out.Font.Width = d.CharWidth;
    out.Visible = true;
    pairs = d.Vertical;

    const double pitch = std::fabs(double(d.CharHeight)) + d.LineInterval;
    double y = 0;
    auto next = [&] { y += pitch; };
    for (const QString& line : lines) {
        if (pitch > 0 && PastClip(y)) break;
        if (!d.WrapMode) {
            if (d.CharShift == csInterval)
                Distribute(line, y);
            else
                Align(line, y, d.CharInterval);
            next();
            continue;
        }
        QString piece, rest = line;
        do {
            QString remainder;
            piece = SplitLine(rest, remainder);
            if (!remainder.isEmpty() || d.CharShift == csInterval)
                Distribute(piece, y);
            else
                Align(piece, y, d.CharInterval);
            next();
            rest = remainder;
        } while (!rest.isEmpty() && !(pitch > 0 && PastClip(y)));
    }
}

void TLayouter::Fit() {
    const qsizetype m = lines.size();
    const double q = (H - double(m - 1) * d.LineInterval) / double(m);
    // A line interval that leaves no room draws nothing (a negative height would mean another
    // kind of height).
    if (!(q > 0)) return;

    TTextFont font = out.Font;
    font.Height = q;
    double r = 2.5, s = 1.0;
    bool drawable = true;

    // Shrinks r so that every overflowing line fits W; true when a line overflowed.
    auto pass = [&]() {
        bool overflow = false;
        for (const QString& line : lines) {
            const qsizetype n = line.size();
            if (n == 0) continue;
            const double spacing = double(n - 1) * d.CharInterval;
            if (spacing > W) {
                drawable = false;
                return false;
            }
            font.Width = r;
            const double width = MeasureWidth(line, font);
            if (width <= 0 || spacing + width <= W + kFitTolerance) continue;
            r = r * (W - spacing) / width;
            if (!(r > 0)) {
                drawable = false;
                return false;
            }
            font.Width = r;
            const double again = MeasureWidth(line, font);
            if (again > 0) s = (W - spacing) / again;
            overflow = true;
        }
        return overflow;
    };

    bool overflowed = false;
    for (int step = 0; step < kMaxDoublings && drawable && !overflowed; ++step) {
        r *= 2;
        overflowed = pass();
    }
    // No line ever overflowed: the text has no width to fit.
    if (!drawable || !overflowed) return;
    for (int step = 0; step < kMaxRefinements && drawable; ++step)
        if (!pass()) break;
    if (!drawable || !(r > 0)) return;

    const bool proportional = d.ForceRatio && q < 2 * r;
    if (proportional) r = q / 2;
    if (std::abs(int64_t(Across(q))) < 2 || std::abs(int64_t(Along(r))) < 2) return;
    out.Font.Height = q;
    out.Font.Width = r;
    out.Visible = true;

    auto lineY = [&](qsizetype i) {
        if (m == 1) return (H - q) / 2;
        return double(i) * (q + (H - double(m) * q) / double(m - 1));
    };

    if (!proportional) {
        for (qsizetype i = 0; i < m; ++i) {
            if (d.CharShift == csInterval)
                Distribute(lines[i], lineY(i), s);
            else
                Align(lines[i], lineY(i), d.CharInterval, s);
        }
        return;
    }
    if (m == 1) {
        Distribute(lines[0], lineY(0));
        return;
    }
    // The widest line fills the frame; the others are spread in proportion, never more than it.
    double w0 = -1;
    qsizetype n0 = 0, widest = 0;
    std::vector<double> widths(static_cast<size_t>(m));
    for (qsizetype i = 0; i < m; ++i) {
        widths[static_cast<size_t>(i)] = MeasureWidth(lines[i], out.Font);
        if (widths[static_cast<size_t>(i)] > w0) {
            w0 = widths[static_cast<size_t>(i)];
            n0 = lines[i].size();
            widest = i;
        }
    }
    const double g0 = n0 > 1 ? (W - w0) / double(n0 - 1) : 0.0;
    for (qsizetype i = 0; i < m; ++i) {
        const QString& line = lines[i];
        if (i == widest || d.CharShift == csInterval) {
            Distribute(line, lineY(i));
            continue;
        }
        const qsizetype n = line.size();
        const double w = widths[static_cast<size_t>(i)];
        double spacing = 0;
        if (n > 1 && w0 > 0) spacing = std::clamp((w * W / w0 - w) / double(n - 1), 0.0, std::max(g0, 0.0));
        Align(line, lineY(i), spacing);
    }
}

TTextLayout TLayouter::Run() {
    if (area.Right <= area.Left || area.Bottom <= area.Top) return out;
    if (std::all_of(d.Lines.begin(), d.Lines.end(), [](const QString& l) { return l.isEmpty(); })) return out;

    lines = d.Lines;
    out.Rotation = ((d.Rotation % 4) + 4) % 4;
    QString family = d.FontName;
    const bool atFace = family.startsWith(QLatin1Char('@'));
    if (atFace) family.remove(0, 1);
    out.Font.Family = family;
    // Vertical writing turns the lines by a quarter and swaps the face for its "@" variant:
    // a name without "@" gets upright vertical forms, a name with "@" loses them.
    out.Font.VerticalForms = d.Vertical != atFace;
    out.Font.Bold = d.Bold;
    out.Font.Italic = d.Italic;
    if (d.Vertical) {
        out.Rotation = (out.Rotation + 1) % 4;
        // The full-width hyphen-minus becomes the hyphen, which stands as a vertical stroke.
        for (QString& line : lines) line.replace(QChar(0xFF0D), QChar(0x2010));
    }
    // The layout size comes from the millimetre area, so that every resolution breaks lines
    // alike; the device area only places the result.
    const double width = frame.TextArea.Width(), height = frame.TextArea.Height();
    if (out.Rotation == 0 || out.Rotation == 2) {
        W = width;
        H = height;
    } else {
        W = height;
        H = width;
    }
    if (!(W > 0) || !(H > 0)) return out;
    if (d.FixedFrame)
        Fit();
    else
        Normal();
    if (!out.Visible) {
        out.Runs.clear();
        out.Underlines.clear();
    }
    return out;
}

class TFontTextMeasurer : public ITextMeasurer {
public:
    void Advances(const TTextFont& font, QStringView text, std::vector<double>& out) override {
        const TTextFontSet& set = TextFontSet(font.Family);
        const double unit = set.EmMm(font.Height) * set.Stretch(font.Height, font.Width);
        out.reserve(out.size() + static_cast<size_t>(text.size()));
        for (QChar c : text) out.push_back(set.Resolve(c.unicode(), font.VerticalForms).Advance * unit);
    }
};

// A 2×2 linear map (x, y) → (a x + b y, c x + d y), device coordinates with y downwards.
struct TLinear {
    double a = 1, b = 0, c = 0, d = 1;
    TLinear operator*(const TLinear& o) const {
        return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d};
    }
    QPointF Map(QPointF p) const { return {a * p.x() + b * p.y(), c * p.x() + d * p.y()}; }
    QPointF Unmap(QPointF p) const {
        const double det = a * d - b * c;
        return {(d * p.x() - b * p.y()) / det, (-c * p.x() + a * p.y()) / det};
    }
    QTransform Transform() const { return QTransform(a, c, b, d, 0, 0); }
    bool operator<(const TLinear& o) const { return std::tie(a, b, c, d) < std::tie(o.a, o.b, o.c, o.d); }
};

// A line's frame (along the line, across it downwards) into device directions.
TLinear RotationMap(int rotation) {
    switch (rotation) {
    case 1: return {0, -1, 1, 0};
    case 2: return {-1, 0, 0, -1};
    case 3: return {0, 1, -1, 0};
    default: return {};
    }
}

// An upright glyph's frame (across the column to the right, along it downwards) into the
// line's frame.
constexpr TLinear kUpright{0, 1, -1, 0};
// Synthetic italic: the glyph leans to the right by a fifth of its height.
constexpr TLinear kItalic{1, -0.2, 0, 1};

struct TGlyphGroupKey {
    TTextFace* face;
    bool vertical;
    TLinear map;
    bool operator<(const TGlyphGroupKey& o) const {
        return std::tie(face, vertical, map) < std::tie(o.face, o.vertical, o.map);
    }
};

struct TGlyphGroup {
    QList<quint32> glyphs;
    QList<QPointF> origins;  // device positions of the glyph origins
};

QPen BoldPen(const QColor& color, double em) {
    QPen pen(color, em / 24.0);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// From this em size in pixels on, glyphs on images are drawn from cached images: Qt's raster
// engine caches glyphs only below 64 pixels and fills every larger one as a path, which made
// printer-resolution bitmaps slow.
constexpr double kMinCachedGlyphEm = 48;
// Larger glyphs (poster-sized fitted text) are filled as paths again, to keep the cache small.
constexpr double kMaxCachedGlyphEm = 512;

// A glyph drawn once, antialiased, into an image; offset from its origin (rounded to a pixel)
// to the image's top left.
struct TGlyphImage {
    QImage image;
    QPoint offset;
};

class TGlyphImageCache {
public:
    struct Key {
        const TTextFace* face;
        bool vertical;
        int64_t size;  // em in 1/64 pixel
        uint32_t glyph;
        TLinear map;
        QRgb color;
        bool bold;
        bool operator<(const Key& o) const {
            return std::tie(face, vertical, size, glyph, map, color, bold) <
                   std::tie(o.face, o.vertical, o.size, o.glyph, o.map, o.color, o.bold);
        }
    };

    const TGlyphImage& Get(const Key& key, const QRawFont& font, double em) {
        auto it = m_images.find(key);
        if (it != m_images.end()) return it->second;
        if (m_bytes > kMaxBytes) {
            m_images.clear();
            m_bytes = 0;
        }
        TGlyphImage g;
        const QPainterPath path = key.map.Transform().map(font.pathForGlyph(key.glyph));
        if (!path.isEmpty()) {
            const double grow = key.bold ? em / 48.0 + 1 : 1;
            const QRect r = path.boundingRect().adjusted(-grow, -grow, grow, grow).toAlignedRect();
            g.image = QImage(r.size(), QImage::Format_ARGB32_Premultiplied);
            g.image.fill(Qt::transparent);
            g.offset = r.topLeft();
            QPainter gp(&g.image);
            gp.setRenderHint(QPainter::Antialiasing, true);
            gp.translate(-r.topLeft());
            const QColor color = QColor::fromRgb(key.color);
            gp.fillPath(path, color);
            if (key.bold) gp.strokePath(path, BoldPen(color, em));
        }
        m_bytes += g.image.sizeInBytes() + 64;
        return m_images.emplace(key, std::move(g)).first->second;
    }

private:
    static constexpr qint64 kMaxBytes = 64ll << 20;
    std::map<Key, TGlyphImage> m_images;
    qint64 m_bytes = 0;
};

// Bold outlines in whole font units (see DrawTextLayout), per thread: the same names and
// words come back on every label of a merge print.
class TUnitOutlineCache {
public:
    const QPainterPath& Get(const TTextFace* face, bool vertical, uint32_t glyph, const QRawFont& units) {
        const auto key = std::make_tuple(face, vertical, glyph);
        auto it = m_paths.find(key);
        if (it != m_paths.end()) return it->second;
        if (m_paths.size() >= kMaxGlyphs) m_paths.clear();
        return m_paths.emplace(key, units.pathForGlyph(glyph)).first->second;
    }

private:
    static constexpr size_t kMaxGlyphs = 8192;
    std::map<std::tuple<const TTextFace*, bool, uint32_t>, QPainterPath> m_paths;
};

TUnitOutlineCache& UnitOutlines() {
    thread_local TUnitOutlineCache cache;
    return cache;
}

TGlyphImageCache& GlyphImages() {
    thread_local TGlyphImageCache cache;  // keyed by the thread's own faces
    return cache;
}

}  // namespace

TTextLayout LayoutCharDrawing(const TCharDrawing& drawing, const TTextFrame& frame, ITextMeasurer& measurer) {
    return TLayouter(drawing, frame, measurer).Run();
}

ITextMeasurer& FontTextMeasurer() {
    thread_local TFontTextMeasurer measurer;
    return measurer;
}

void DrawTextLayout(TCanvas& canvas, const TTextLayout& layout, const TRect& clip, TDeviceScale scale, TColor color) {
    if (!layout.Visible || (layout.Runs.empty() && layout.Underlines.empty())) return;
    const TTextFontSet& set = TextFontSet(layout.Font.Family);
    const TTextFace& primary = set.Primary();
    const double em = set.EmMm(layout.Font.Height) * scale.Y / double(kMmPerInch);  // pixels
    if (!(em > 0)) return;
    const double sx = set.Stretch(layout.Font.Height, layout.Font.Width) * (scale.Y > 0 ? scale.X / scale.Y : 1.0);
    const double cell = primary.CellHeight() * em, ascent = primary.Ascent() * em;
    const TLinear rot = RotationMap(layout.Rotation);
    const TLinear stretch{sx, 0, 0, 1};
    const TLinear italic = layout.Font.Italic ? kItalic : TLinear{};
    const TLinear sideways = rot * stretch * italic;
    const TLinear upright = rot * stretch * kUpright * italic;
    const TLinear pair = rot * kUpright * stretch * italic;
    auto device = [&](QPoint origin, QPointF local) { return QPointF(origin) + rot.Map(local); };

    const TRect c = NormalizeRect(QPoint(clip.Left, clip.Top), QPoint(clip.Right, clip.Bottom));
    // What can show: the clip within the painter's own clip and its device (a frame may be far
    // larger than the page).
    QPainter& p = canvas.Painter();
    QRectF visible = QRectF(c.ToQRect());
    if (p.hasClipping()) visible &= p.clipBoundingRect();
    if (const QPaintDevice* dev = p.device())
        visible &= p.transform().inverted().mapRect(QRectF(0, 0, dev->width(), dev->height()));
    if (visible.isEmpty()) return;
    // A glyph reaches at most a few ems from its origin; one farther off what shows is left
    // out, so positions far outside the device never reach the painter.
    const double reach = 4 * em * std::max(1.0, std::fabs(sx)) + 4;
    std::map<TGlyphGroupKey, TGlyphGroup> groups;
    auto add = [&](TTextFace* face, bool vertical, const TLinear& map, uint32_t glyph, QPointF at) {
        if (at.x() < visible.left() - reach || at.x() > visible.right() + reach || at.y() < visible.top() - reach ||
            at.y() > visible.bottom() + reach)
            return;
        TGlyphGroup& g = groups[{face, vertical, map}];
        g.glyphs.push_back(glyph);
        g.origins.push_back(at);
    };
    for (const TTextRun& run : layout.Runs) {
        if (run.Count == 2) {
            // Both digits side by side, upright and centred across the column.
            const TCharGlyph& g1 = set.Resolve(run.Chars[0], false);
            const TCharGlyph& g2 = set.Resolve(run.Chars[1], false);
            const double w1 = g1.Advance * em * sx, w = w1 + g2.Advance * em * sx;
            const double u1 = cell / 2 - w / 2, u2 = u1 + w1;
            add(g1.Face, false, pair, g1.Glyph, device(run.Origin, {ascent, cell - u1}));
            add(g2.Face, false, pair, g2.Glyph, device(run.Origin, {ascent, cell - u2}));
            continue;
        }
        const TCharGlyph& g = set.Resolve(run.Chars[0], layout.Font.VerticalForms);
        if (g.Upright) {
            // The pen on the column's centre line at the character's start; the glyph hangs
            // from its vertical origin.
            const double u = cell / 2 - g.VOrigin.x() * em, v = -g.VOrigin.y() * em;
            add(g.Face, true, upright, g.Glyph, device(run.Origin, {sx * v, cell - u}));
        } else {
            add(g.Face, false, sideways, g.Glyph, device(run.Origin, {0, ascent}));
        }
    }

    p.save();
    p.setClipRect(c.ToQRect(), p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const QColor qc = ColorToQColor(color);
    p.setPen(qc);
    p.setBrush(Qt::NoBrush);

    const QTransform base = p.transform();
    // Large glyphs on images come from the glyph image cache; everywhere else (screen sizes,
    // PDF and printers) they are drawn as glyph runs, which keeps PDF text text. A glyph
    // stretched wider than the largest cached size is drawn as a run too.
    const QPaintEngine* engine = p.paintEngine();
    const bool images = engine && engine->type() == QPaintEngine::Raster && base.type() <= QTransform::TxTranslate &&
                        em >= kMinCachedGlyphEm && em <= kMaxCachedGlyphEm && em * sx <= kMaxCachedGlyphEm;
    // A glyph many times larger than the clip (text far larger than its frame) would make the
    // raster engine scan-convert outlines hundreds of thousands of pixels long: only the part of
    // the outline inside the clip is filled instead.
    const double clipSide = std::max(visible.width(), visible.height());
    const bool oversized = engine && engine->type() == QPaintEngine::Raster &&
                           em * std::max(1.0, std::fabs(sx)) > std::max(kMaxCachedGlyphEm, 8 * clipSide);
    const QRectF clipArea = visible.adjusted(-2, -2, 2, 2);
    for (auto& [key, group] : groups) {
        const QRawFont font = key.face->DrawingFont(key.vertical, em);
        if (!font.isValid()) continue;
        if (oversized) {
            p.setTransform(base);
            p.save();
            p.setRenderHint(QPainter::Antialiasing, true);
            const QTransform t = key.map.Transform();
            QPainterPath area;
            area.addRect(clipArea);
            // (No synthetic bold here: stroking such an outline is as slow, and its em/24 pen
            // would be wider than all that shows.)
            for (qsizetype i = 0; i < group.glyphs.size(); ++i) {
                const QPainterPath path = t.map(font.pathForGlyph(group.glyphs[i])).translated(group.origins[i]);
                p.fillPath(path.intersected(area), qc);
            }
            p.restore();
            continue;
        }
        if (images) {
            for (qsizetype i = 0; i < group.glyphs.size(); ++i) {
                const TGlyphImage& g = GlyphImages().Get({key.face, key.vertical, std::llround(em * 64), group.glyphs[i],
                                                          key.map, qc.rgb(), layout.Font.Bold},
                                                         font, em);
                if (g.image.isNull()) continue;
                // In doubles: an origin far off the page (held to the device range by the
                // layout) plus the image offset would overflow int. What lies outside the clip
                // is skipped, which also keeps every drawn position in range.
                const QPointF& o = group.origins[i];
                const double x = std::floor(o.x() + 0.5) + g.offset.x(), y = std::floor(o.y() + 0.5) + g.offset.y();
                if (x >= c.Right || y >= c.Bottom || x + g.image.width() <= c.Left || y + g.image.height() <= c.Top) continue;
                p.drawImage(QPoint(int(x), int(y)), g.image);
            }
            continue;
        }
        QList<QPointF> positions;
        positions.reserve(group.origins.size());
        for (const QPointF& o : group.origins) positions.push_back(key.map.Unmap(o));
        QGlyphRun glyphs;
        glyphs.setRawFont(font);
        glyphs.setGlyphIndexes(group.glyphs);
        glyphs.setPositions(positions);
        p.setTransform(key.map.Transform() * base);
        p.drawGlyphRun(QPointF(0, 0), glyphs);
        if (layout.Font.Bold) {
            // Synthetic bold: the outlines drawn once more with a pen of a 24th of the em, the
            // same on every device; the text itself stays one glyph run.
            p.setTransform(base);
            p.save();
            p.setRenderHint(QPainter::Antialiasing, true);
            const QTransform t = key.map.Transform();
            // Without stretch or slant the outlines are taken at three times the font's units
            // per em, where every point (quadratic control points made cubic included) is a
            // whole number, and scaled by the painter: a PDF then holds short integers instead
            // of device coordinates with many decimals. The pen, scaled alike, stays round.
            const double unit = 3 * key.face->UnitsPerEm();
            const bool similar = std::fabs(t.m11() * t.m11() + t.m12() * t.m12() - 1) < 1e-9 &&
                                 std::fabs(t.m21() * t.m21() + t.m22() * t.m22() - 1) < 1e-9 &&
                                 std::fabs(t.m11() * t.m21() + t.m12() * t.m22()) < 1e-9;
            const QRawFont units = similar && engine && engine->type() == QPaintEngine::Pdf
                                       ? key.face->DrawingFont(key.vertical, unit)
                                       : QRawFont();
            for (qsizetype i = 0; i < group.glyphs.size(); ++i) {
                if (units.isValid()) {
                    const double k = em / unit;
                    p.setTransform(QTransform::fromScale(k, k) * t * QTransform::fromTranslate(group.origins[i].x(), group.origins[i].y()) *
                                   base);
                    p.strokePath(UnitOutlines().Get(key.face, key.vertical, group.glyphs[i], units), BoldPen(qc, unit));
                    continue;
                }
                QPainterPath path = font.pathForGlyph(group.glyphs[i]);
                path = t.map(path).translated(group.origins[i]);
                p.strokePath(path, BoldPen(qc, em));
            }
            p.restore();
        }
    }
    p.setTransform(base);

    if (!layout.Underlines.empty()) {
        p.setRenderHint(QPainter::Antialiasing, false);
        const double thickness = std::max(1.0, primary.UnderlineThickness() * em);
        const double top = ascent + primary.UnderlinePosition() * em - thickness / 2;
        for (const TUnderlineRun& u : layout.Underlines) {
            const QPointF a = device(u.Origin, {0, top}), b = device(u.Origin, {double(u.Length), top + thickness});
            p.fillRect(QRectF(a, b).normalized(), qc);
        }
    }
    p.restore();
}

TDrawCharElement::TDrawCharElement(const TFloatRect& box, const TFloatRect& textArea, std::unique_ptr<TCharDrawing> drawing)
    : TRectGraphicsElement(box), textArea(textArea), drawing(std::move(drawing)) {}

void TDrawCharElement::drawOn(IGraphicsContext& context) {
    if (!drawing) return;
    TTextFrame frame;
    frame.TextArea = textArea;
    frame.Area = context.toDeviceRect(textArea);
    frame.Clip = context.toDeviceRect(box);
    frame.Scale = context.getScale();
    const TTextLayout layout = LayoutCharDrawing(*drawing, frame, FontTextMeasurer());
    if (!layout.Visible) return;
    DrawTextLayout(context.getCanvas(), layout, frame.Clip, frame.Scale, drawing->FontColor);
}
