/*
 * Turns barcode data and a box into filled bars, characters and, for bad data, a red cross. drawOn
 * measures the box along the symbol twice, as L in hundredths of a millimetre and as D in device
 * pixels, gets the data encoded and passes both to the drawing function for the symbol's family.
 * The linear ones choose the module width in physical units and scale it by D / L, so zooming does
 * not change it; the matrix works in pixels alone. TSymbolFrame hides the rotation from them.
 * TBarPainter holds their bars back until a character or Finish, which has to come before the
 * cross.
 */
#include "document/barcode/BarcodeGraphicsElement.h"

#include "graphics/FontAlias.h"
#include "graphics/TextFont.h"

#include <QGlyphRun>
#include <QRawFont>

#include <QFontMetricsF>
#include <QSettings>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// One value for the whole program, behind the static accessors of TEnvBarcodeExt. Elements copy it
// when constructed, so a later change leaves existing elements as they are.
int32_t& CurrentMinWidth() {
    static int32_t value = 0;
    return value;
}

constexpr TColor kRed = 0x0000FF;  // 0x00BBGGRR

// Positions along the symbol (from its left end) and across (from its top edge, the text
// being at the bottom), mapped onto the device for one rotation.
class TSymbolFrame {
public:
    // The mask keeps the rotation within the four cases: 4 becomes 0 and -1 becomes 3, so esc is
    // never indexed out of range.
    TSymbolFrame(const TRect& dest, int rotation) : m_dest(dest), m_rotation(rotation & 3) {}

    int Along() const { return Turned() ? m_dest.Height() : m_dest.Width(); }
    int Across() const { return Turned() ? m_dest.Width() : m_dest.Height(); }
    bool Turned() const { return m_rotation == 1 || m_rotation == 3; }

    // The device rectangle of [a0, a1) along × [c0, c1) across.
    TRect Map(int a0, int a1, int c0, int c1) const {
        const TRect& d = m_dest;
        // Where an axis runs backwards the ends are swapped too, so Left stays below Right and Top
        // below Bottom, which Inside relies on. With rotation 1 in a box (0, 0, 100, 200), Map(10,
        // 12, 0, 50) gives (50, 10, 100, 12).
        switch (m_rotation) {
        case 1:  // along downwards, top edge at the right
            return {d.Right - c1, d.Top + a0, d.Right - c0, d.Top + a1};
        case 2:  // along from right to left, top edge at the bottom
            return {d.Right - a1, d.Bottom - c1, d.Right - a0, d.Bottom - c0};
        case 3:  // along upwards, top edge at the left
            return {d.Left + c0, d.Bottom - a1, d.Left + c1, d.Bottom - a0};
        default:
            return {d.Left + a0, d.Top + c0, d.Left + a1, d.Top + c1};
        }
    }
    // The device point of (a, c).
    QPoint MapPoint(int a, int c) const {
        const TRect& d = m_dest;
        switch (m_rotation) {
        case 1:
            return {d.Right - c, d.Top + a};
        case 2:
            return {d.Right - a, d.Bottom - c};
        case 3:
            return {d.Left + c, d.Bottom - a};
        default:
            return {d.Left + a, d.Top + c};
        }
    }
    // Tenths of a degree, counter-clockwise. Char divides by 10 and negates because QPainter turns
    // clockwise: 2700 becomes -270, a quarter turn clockwise, so text reads downwards just as Map
    // lays out rotation 1.
    int Escapement() const {
        static const int esc[4] = {0, 2700, 1800, 900};
        return esc[m_rotation];
    }
    bool Inside(const TRect& r) const {
        return r.Left >= m_dest.Left && r.Top >= m_dest.Top && r.Right <= m_dest.Right && r.Bottom <= m_dest.Bottom;
    }
    const TRect& Dest() const { return m_dest; }

private:
    TRect m_dest;
    int m_rotation;
};

// Draws the bars and text of one symbol on a canvas. The bars are gathered and filled
// together, one fill per colour (on a PDF one path instead of a graphics state per bar); the
// characters share one clip to the box and one font per size. Finish draws what is gathered.
class TBarPainter {
public:
    TBarPainter(TCanvas& canvas, const TSymbolFrame& frame) : m_canvas(canvas), m_frame(frame) {}
    ~TBarPainter() { Finish(); }
    TBarPainter(const TBarPainter&) = delete;
    TBarPainter& operator=(const TBarPainter&) = delete;

    bool Grey = false;

    // A bar, drawn only when it lies wholly inside the box.
    void Bar(int a0, int a1, int c0, int c1) {
        // Widening comes before the box test, so a bar of zero width at the far edge counts as
        // outside.
        if (a1 <= a0) a1 = a0 + 1;  // at least one pixel
        if (c1 <= c0) return;
        const TRect r = m_frame.Map(a0, a1, c0, c1);
        // A bar that sticks out is dropped rather than clipped, since a narrowed bar would read as
        // a different element.
        if (!m_frame.Inside(r)) return;
        // The colour is fixed by Grey at this moment, so callers set Grey before their first bar.
        m_bars[Grey ? 1 : 0].push_back(r.ToQRect());
    }

    // One character anchored at the top centre of its cell, clipped to the box; the font is
    // OCR-B with the given pixel height and character width. Drawn as a glyph run of the
    // thread's own font (QFont text would take the font database's lock for every character,
    // which holds up pages drawn on other threads).
    void Char(QChar ch, int cellA0, int cellA1, int cellTop, int height, int width, TColor color) {
        if (height <= 0) return;
        // Bars gathered so far go down first, so characters lie above them.
        fillBars();
        QPainter& p = m_canvas.Painter();
        // The save happens once, at the first character, and is undone by Finish. An outer clip is
        // narrowed rather than replaced. m_base is the transform every character starts from.
        if (!m_clipped) {
            p.save();
            p.setClipRect(m_frame.Dest().ToQRect(), p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            m_base = p.transform();
            m_clipped = true;
        }
        const TCharGlyph& glyph = TextFontSet(QStringLiteral("HGOCR-BK")).Resolve(ch.unicode(), false);
        // Glyph 0 means the font lacks the character; nothing is drawn for it, and the clip stays
        // open for the next one.
        if (!glyph.Face || glyph.Glyph == 0) return;
        const QRawFont font = glyph.Face->DrawingFont(false, height);
        if (!font.isValid()) return;
        const double natural = glyph.Advance * height;
        // The stretch is rounded to whole percent between 1 and 4000, and a width of 0 keeps the
        // natural width. For an advance of 0.6 at height 40 the natural width is 24; asking for 20
        // gives 83 % and w = 20.
        const double stretch = width > 0 && natural > 0 ? std::clamp(std::lrint(100.0 * width / natural), 1l, 4000l) / 100.0 : 1.0;
        const int w = static_cast<int>(std::lrint(natural * stretch));
        // Centring is done in symbol coordinates before mapping, so it holds for all four
        // rotations.
        const QPoint at = m_frame.MapPoint((cellA0 + cellA1) / 2 - w / 2, cellTop);
        QTransform t = m_base;
        // The order matters: the last operation acts on the glyph first, so it is stretched along
        // its own baseline, then turned, then moved to the mapped point.
        t.translate(at.x(), at.y());
        if (m_frame.Escapement() != 0) t.rotate(-m_frame.Escapement() / 10.0);
        t.scale(stretch, 1);
        p.setTransform(t);
        p.setPen(ColorToQColor(color));
        QGlyphRun run;
        run.setRawFont(font);
        run.setGlyphIndexes({glyph.Glyph});
        // Glyph positions are on the baseline; the ascent moves it down so that the mapped point
        // is the top of the character.
        run.setPositions({QPointF(0, font.ascent())});
        p.drawGlyphRun(QPointF(0, 0), run);
        // Without this, bars filled later and the next character would inherit the rotation and
        // stretch.
        p.setTransform(m_base);
    }

    // May be called repeatedly: with no bars gathered and no clip open it does nothing, so the
    // destructor's call after an explicit one is harmless.
    void Finish() {
        fillBars();
        if (m_clipped) m_canvas.Painter().restore();
        m_clipped = false;
    }

private:
    void fillBars() {
        if (m_bars[0].empty() && m_bars[1].empty()) return;
        QPainter& p = m_canvas.Painter();
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setRenderHint(QPainter::Antialiasing, false);
        // A pen would outline each rectangle and make the bars wider.
        p.setPen(Qt::NoPen);
        for (int k = 0; k < 2; ++k) {
            if (m_bars[k].empty()) continue;
            p.setBrush(ColorToQColor(k == 1 ? kBarcodeGrey : clBlack));
            p.drawRects(m_bars[k].data(), int(m_bars[k].size()));
            m_bars[k].clear();
        }
        p.restore();
    }

    TCanvas& m_canvas;
    const TSymbolFrame& m_frame;
    std::vector<QRect> m_bars[2];  // black, grey
    bool m_clipped = false;
    QTransform m_base;
};

// Multiplies before dividing to keep precision and truncates the result; a zero divisor gives 0.
int64_t MulDiv(int64_t a, int64_t b, int64_t c) { return c == 0 ? 0 : a * b / c; }
// Divides nothing itself: rounds an already computed value to the nearest integer.
int RoundDiv(double v) { return static_cast<int>(std::lrint(v)); }

// EAN/UPC: module width X = L div N between its bounds.
void DrawEanUpc(const TBarcodeGraphicsElement& e, const TBarcodeSymbol& s, TBarPainter& p, const TSymbolFrame& f,
                int64_t L, int64_t D, bool& grey) {
    const int n = EanModuleCount(e.Symbology);
    int64_t x = L / n;
    const int64_t minWidth = e.MinBarCodeWidth;
    // The lower bound is the setting, but at least 27 and at most 66 hundredths of a millimetre. A
    // 20 mm box with n = 113 gives x = 17, which is raised to 27 and drawn grey. A setting above
    // 65 forces 66 and grey whatever the box.
    const int64_t lower = std::min<int64_t>(minWidth >= 28 ? minWidth : 27, 66);
    if (x < lower || minWidth > 65) {
        x = lower;
        grey = true;
    } else if (x > 66) {
        x = 66;
    }
    p.Grey = grey;
    const int64_t symbol = MulDiv(n * x, D, L);
    // A symbol raised beyond its box starts at the left end, and the bars that do not fit are
    // dropped by Bar.
    const int64_t start = symbol < D ? (D - symbol) / 2 : 0;
    // Each edge is computed from the symbol's start, so rounding does not add up, and a bar's end
    // is exactly the next module's start. For L = 4000, D = 400 and x = 35, modules 1, 2 and 3
    // start at start + 0, 3 and 7.
    auto pos = [&](int module) { return int(start + MulDiv((module - 1) * x, D, L)); };  // module from 1
    auto mod = [&](int k) { return int(MulDiv(k * x, D, L)); };
    const int across = f.Across();
    const int top = mod(1);
    for (size_t i = 0; i < s.Modules.size(); ++i) {
        if (s.Modules[i] != '1') continue;
        const int module = int(i) + 1;
        int bottom = across - mod(1);
        if (e.ShowText) bottom = across - (IsGuardModule(e.Symbology, module) ? mod(8) : mod(15));
        p.Bar(pos(module), pos(module + 1), top, bottom);
    }
    if (!e.ShowText) return;
    const std::vector<int>& cells = EanTextCells(e.Symbology);
    const TColor color = grey ? kBarcodeGrey : clBlack;
    for (int i = 0; i < int(cells.size()) && i < s.Text.size(); ++i) {
        const int a0 = pos(cells[i]), a1 = pos(cells[i] + 7);
        const int c0 = across - mod(13), c1 = across - mod(1);
        // A cell that does not fit completely is left out, although Char would clip it, so no
        // partial digit appears.
        if (!f.Inside(f.Map(a0, a1, c0, c1))) continue;
        p.Char(s.Text.at(i), a0, a1, c0, mod(12), mod(6), color);
    }
}

// The two-width family and Code 128: elements of whole or fractional modules with 10 light
// modules on each side.
void DrawWidths(const TBarcodeGraphicsElement& e, const TBarcodeSymbol& s, TBarPainter& p, const TSymbolFrame& f,
                int64_t L, int64_t D, bool& grey) {
    const bool twoWidth = s.Family == TBarcodeFamily::TwoWidth;
    // The wide element is 2.0 to 2.8 narrow ones by class. From a module of 50.8 upwards the step
    // grows to 0.25, so class 3 goes from 2.6 to 2.75, and x is worked out again because the total
    // has changed.
    double wide = 2 + 0.2 * e.WideClass;
    auto total = [&](double w) {
        // Starts with the 10 light modules on each side. Code 128 widths are already in modules,
        // so w has no effect on them.
        double t = 20;
        for (uint8_t el : s.Widths) t += twoWidth ? (el == 2 ? w : 1) : el;
        return t;
    };
    double x = std::floor(double(L) / total(wide));
    if (twoWidth && x >= 50.8) {
        wide = 2 + 0.25 * e.WideClass;
        x = std::floor(double(L) / total(wide));
    }
    const double lower = std::max(19.1, double(e.MinBarCodeWidth));
    // x is a whole number here, so 19 already falls below 19.1 and turns grey. Unlike the other
    // linear families there is no upper bound.
    if (x < lower) {
        x = lower;
        grey = true;
    }
    p.Grey = grey;
    const double scale = x * double(D) / double(L);  // device pixels per module
    const double t = total(wide);
    const int symbol = RoundDiv(t * scale);
    const int start = symbol < D ? int((D - symbol) / 2) : 0;
    const int across = f.Across();
    const int module = RoundDiv(scale);
    const int h = across / 5;
    const int top = module;
    const int bottom = e.ShowText ? across - module - h : across - module;
    double sum = 10;
    bool bar = true;
    for (uint8_t el : s.Widths) {
        const double w = twoWidth ? (el == 2 ? wide : 1) : el;
        if (bar) {
            // Positions come from the running sum in fractional modules. At a scale of 2.7 the
            // first bar starts at 27 pixels and, if narrow, is 3 wide; the next element starts at
            // 11 modules, 30 pixels.
            const int a0 = start + RoundDiv(sum * scale);
            p.Bar(a0, a0 + std::max(1, RoundDiv(w * scale)), top, bottom);
        }
        sum += w;
        bar = !bar;
    }
    if (!e.ShowText || s.Text.isEmpty()) return;
    // The characters share the width of the bars without the quiet zones, so their spacing depends
    // on the text length and not on the single symbol characters.
    const double cell = (t - 20) * scale / s.Text.size();
    const TColor color = grey ? kBarcodeGrey : clBlack;
    for (int i = 0; i < s.Text.size(); ++i) {
        const int a0 = start + RoundDiv(10 * scale + i * cell);
        const int a1 = start + RoundDiv(10 * scale + (i + 1) * cell);
        p.Char(s.Text.at(i), a0, a1, across - module - h, h, h / 2, color);
    }
}

void DrawCustomer(const TBarcodeGraphicsElement& e, const TBarcodeSymbol& s, TBarPainter& p, const TSymbolFrame& f,
                  int64_t L, int64_t acrossL, int64_t D, bool& grey) {
    const int positions = int(s.Bars.size());
    // Each position takes a bar and an equal gap, and 400 keeps 2 mm free at either end. With L =
    // 8000 and 67 positions, w is about 56.7.
    double w = (double(L) - 400) / (2.0 * positions);
    const double minWidth = e.MinBarCodeWidth;
    const double lower = minWidth > 69 ? 69 : std::max(48.0, minWidth);
    if (w < lower || minWidth > 68) {
        w = lower;
        grey = true;
    } else if (w > 69) {
        w = 69;
    }
    double H = double(acrossL) - 400;
    if (H < 288) {
        H = 288;
        grey = true;
    } else if (H > 414) {
        H = 414;
    }
    // Keeps a long bar six times as high as it is wide by shrinking the larger side. The limits
    // 288 and 414 are 6 × 48 and 6 × 69, so w = H / 6 cannot drop below 48.
    if (H >= 6 * w) H = 6 * w;
    else w = H / 6;
    p.Grey = grey;
    const double k = double(D) / double(L);
    const int symbol = RoundDiv(positions * w * 2 * k);
    const int margin = RoundDiv(400 * k);
    // Centred when the margins fit, otherwise placed 2 mm from the end; bars running out of the
    // box are then dropped.
    const int start = symbol + margin <= D ? int((D - symbol) / 2) : RoundDiv(200 * k);
    const int longBar = RoundDiv(H * k);
    const int top = longBar + margin <= f.Across() ? (f.Across() - longBar) / 2 : RoundDiv(200 * k);
    const int barWidth = std::max(1, RoundDiv(w * k));
    for (int i = 0; i < positions; ++i) {
        const int a0 = RoundDiv(i * w * 2 * k) + start;
        int c0 = 0, c1 = 0;
        // Heights are in sixths of the long bar: upper 0 to 4, lower 2 to 6, timing 2 to 4, so the
        // middle third is dark in every printed position.
        switch (s.Bars[i]) {
        case 1: c0 = 0; c1 = longBar; break;
        case 2: c0 = 0; c1 = longBar * 4 / 6; break;
        case 3: c0 = longBar * 2 / 6; c1 = longBar; break;
        case 4: c0 = longBar * 2 / 6; c1 = longBar * 4 / 6; break;
        default: continue;
        }
        p.Bar(a0, a0 + barWidth, top + c0, top + c1);
    }
}

// QR Code: square modules, as large as the box allows with the quiet zone, centred.
void DrawMatrix(const TBarcodeGraphicsElement& e, const TBarcodeSymbol& s, TBarPainter& p, const TSymbolFrame& f) {
    const int quiet = std::clamp(e.QrQuietZone, 0, 15);
    const int cols = s.MatrixColumns + 2 * quiet, rows = s.MatrixRows + 2 * quiet;
    // The quiet zone only reserves room and is not painted. 21 modules with a quiet zone of 4 in
    // 300 pixels give 300 / 29 = 10 per module and a start at (300 - 210) / 2 = 45.
    const int m = std::min(f.Along() / cols, f.Across() / rows);
    if (m <= 0) {
        p.Grey = true;  // too small to be read: drawn as small as the device allows, grey
    }
    const int size = std::max(1, m);
    const int a0 = (f.Along() - size * s.MatrixColumns) / 2;
    const int c0 = (f.Across() - size * s.MatrixRows) / 2;
    for (int y = 0; y < s.MatrixRows; ++y) {
        for (int x = 0; x < s.MatrixColumns; ++x) {
            if (!s.Matrix[size_t(y) * s.MatrixColumns + x]) continue;
            // Runs of dark modules on a row as one bar.
            int x1 = x;
            while (x1 + 1 < s.MatrixColumns && s.Matrix[size_t(y) * s.MatrixColumns + x1 + 1]) ++x1;
            p.Bar(a0 + x * size, a0 + (x1 + 1) * size, c0 + y * size, c0 + (y + 1) * size);
            // Continues after the run; the module at x1 + 1 is light or past the row's end.
            x = x1;
        }
    }
}

void DrawCross(TCanvas& canvas, const TRect& r) {
    canvas.Pen.Color = kRed;
    canvas.Pen.Width = 1;
    canvas.Pen.Style = TPenStyle::Solid;
    canvas.Pen.Mode = TPenMode::Copy;
    canvas.MoveTo(r.Left, r.Top);
    // Right and Bottom lie one past the box, so the last pixel inside is one less.
    canvas.LineTo(r.Right - 1, r.Bottom - 1);
    canvas.MoveTo(r.Right - 1, r.Top);
    canvas.LineTo(r.Left, r.Bottom - 1);
}

}  // namespace

void TEnvBarcodeExt::LoadSettings(QSettings& settings) {
    int32_t value = 0;
    // A failed read stores 0, which leaves just the built-in lower bounds of the drawing
    // functions.
    MinBarCodeWidth = RegReadInteger(settings, QStringLiteral("MinBarCodeWidth"), value) ? value : 0;
    SetCurrentMinBarCodeWidth(MinBarCodeWidth);
}

void TEnvBarcodeExt::SaveSettings(QSettings& settings) {
    // Writes this object's own member; a value set only through SetCurrentMinBarCodeWidth is not
    // saved.
    settings.setValue(QStringLiteral("MinBarCodeWidth"), MinBarCodeWidth);
}

int32_t TEnvBarcodeExt::CurrentMinBarCodeWidth() { return CurrentMinWidth(); }
void TEnvBarcodeExt::SetCurrentMinBarCodeWidth(int32_t value) { CurrentMinWidth() = value; }

TBarcodeGraphicsElement::TBarcodeGraphicsElement(const TFloatRect& box, int wideClass, QChar stopChar, QChar startChar,
                                                 bool checkDigit, bool showText, const QString& data,
                                                 TColor backColor, int rotation, int symbology, bool printing)
    : TRectGraphicsElement(box),
      Symbology(symbology),
      Rotation(rotation),
      BackColor(backColor),
      Data(data),
      ShowText(showText),
      CheckDigit(checkDigit),
      StartChar(startChar),
      StopChar(stopChar),
      WideClass(std::clamp(wideClass, 0, kWideClassCount - 1)),
      Printing(printing),
      MinBarCodeWidth(TEnvBarcodeExt::CurrentMinBarCodeWidth()) {}

void TBarcodeGraphicsElement::drawOn(IGraphicsContext& context) {
    // The flags describe the latest drawing, so they are cleared before any early return.
    DrewGrey = DrewCross = false;
    // Empty data prints nothing: a merge barcode without merge data leaves its label blank.
    if (Data.isEmpty() && Printing) return;
    const TFloatRect b{std::min(box.Left, box.Right), std::min(box.Top, box.Bottom), std::max(box.Left, box.Right),
                       std::max(box.Top, box.Bottom)};
    const int rotation = Rotation & 3;
    const bool turned = rotation == 1 || rotation == 3;
    // Box units are millimetres; 100 of these units make one, matching MinBarCodeWidth and the
    // bounds in the drawing functions.
    const int64_t w = std::lrint((b.Right - b.Left) * 100.0), h = std::lrint((b.Bottom - b.Top) * 100.0);
    const int64_t L = turned ? h : w;
    const TRect dest = context.toDeviceRect(b);
    const TSymbolFrame frame(dest, rotation);
    const int64_t D = frame.Along();
    // A box of no size has nothing to draw into (and no scale).
    if (w <= 0 || h <= 0 || D <= 0 || frame.Across() <= 0) return;

    TCanvas& canvas = context.getCanvas();
    TCanvasStateSaver saver(canvas);
    // Filled before encoding, so refused data still gets its background beneath the cross.
    if (BackColor != clNone) {
        canvas.Brush.Color = BackColor;
        canvas.Brush.Style = TBrushStyle::Solid;
        canvas.FillRect(dest);
    }
    TBarcodeRequest request;
    request.Symbology = Symbology;
    request.Data = Data;
    request.CheckDigit = CheckDigit;
    request.StartChar = StartChar;
    request.StopChar = StopChar;
    request.QrLevel = QrLevel;
    request.QrUtf8 = QrUtf8;
    const bool sample = Data.isEmpty();
    // Empty data gets here only when not printing.
    if (sample) request = SampleRequest(request);
    const TBarcodeSymbol symbol = EncodeBarcode(request);

    TBarPainter painter(canvas, frame);
    bool grey = false;
    if (!symbol.Refused) {
        switch (symbol.Family) {
        case TBarcodeFamily::EanUpc:
            DrawEanUpc(*this, symbol, painter, frame, L, D, grey);
            break;
        case TBarcodeFamily::TwoWidth:
        case TBarcodeFamily::Code128:
            DrawWidths(*this, symbol, painter, frame, L, D, grey);
            break;
        case TBarcodeFamily::Customer:
            DrawCustomer(*this, symbol, painter, frame, L, turned ? w : h, D, grey);
            break;
        case TBarcodeFamily::Matrix:
            DrawMatrix(*this, symbol, painter, frame);
            // The matrix function reports grey through the painter, since it has no grey
            // parameter.
            grey = painter.Grey;
            break;
        }
    }
    DrewGrey = grey;
    if (sample) {
        const int across = frame.Across();
        // Six cells of a twelfth, starting at a quarter, fill the middle half: with D = 240 they
        // run from 60 to 180.
        const int cell = int(D / 12);
        const int height = across / 4;
        const QString word = QStringLiteral("SAMPLE");
        for (int i = 0; i < word.size(); ++i) {
            const int a0 = int(D / 4) + i * cell;
            painter.Char(word.at(i), a0, a0 + cell, (across - height) / 2, height, 0, kRed);
        }
    }
    // Puts out remaining bars and lifts the text clip, so the cross lies on top of everything.
    painter.Finish();
    if (symbol.Refused || symbol.BadChars) {
        DrawCross(canvas, dest);
        DrewCross = true;
    }
}
