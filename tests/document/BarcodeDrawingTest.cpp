// The barcode element on pixels (module positions at 600 dpi, grey bars, rotation, the sample on
// the screen only, zero-size boxes) and the barcode objects' records and colour change.

#include "ShapeTestUtil.h"
#include "TestKinds.h"

#include "document/barcode/BarcodeGraphicsElement.h"
#include "document/objects/DrawBarCode.h"
#include "document/objects/DrawRectangle.h"
#include "document/objects/DrawingContext.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

namespace {

std::unique_ptr<TBarcodeGraphicsElement> Jan13(const TFloatRect& box, const QString& data, bool printing,
                                               int rotation = 0, bool showText = false) {
    return std::make_unique<TBarcodeGraphicsElement>(box, 2, QChar(), QChar(), false, showText, data, clNone, rotation,
                                                     bsJAN13, printing);
}

struct TRun {
    int Start, Length;
    QRgb Color;
};

// Dark runs (anything but white) along a row or a column.
std::vector<TRun> Runs(const QImage& image, int line, bool row) {
    std::vector<TRun> runs;
    const int n = row ? image.width() : image.height();
    for (int i = 0; i < n;) {
        auto at = [&](int k) { return (row ? image.pixel(k, line) : image.pixel(line, k)) & 0xFFFFFF; };
        if (at(i) == kWhitePx) {
            ++i;
            continue;
        }
        const int start = i;
        const QRgb color = at(i);
        while (i < n && at(i) != kWhitePx) ++i;
        runs.push_back({start, i - start, color});
    }
    return runs;
}

}  // namespace

// A 30 mm JAN-13 at 600 dpi: X = 3000 div 113 = 26 is raised to 27 (grey); module i starts at
// (i − 1) × 27 × 709 ÷ 3000 pixels (709 pixels = 30 mm), and the symbol (721 pixels) is longer
// than the box, so it starts at the left end and the last light modules stick out.
TEST(BarcodeDrawing, Jan13BarsAt600Dpi) {
    TDpiImage img(30, 20, 600);
    auto e = Jan13({0, 0, 30, 20}, QStringLiteral("4901234567894"), true);
    img.Draw(*e);
    const QImage& image = img.Done();
    EXPECT_TRUE(e->DrewGrey);
    EXPECT_FALSE(e->DrewCross);
    const std::vector<TRun> runs = Runs(image, image.height() / 2, true);
    ASSERT_EQ(runs.size(), 30u);  // 2 bars per digit and 2 per guard
    TBarcodeRequest request;
    request.Symbology = bsJAN13;
    request.Data = QStringLiteral("4901234567894");
    const std::string modules = EncodeBarcode(request).Modules;
    auto pos = [](int module) { return (module - 1) * 27 * 709 / 3000; };
    size_t r = 0;
    for (size_t i = 0; i < modules.size(); ++i) {
        if (modules[i] != '1' || (i > 0 && modules[i - 1] == '1')) continue;
        size_t end = i;
        while (end < modules.size() && modules[end] == '1') ++end;
        SCOPED_TRACE(testing::Message() << "bar at module " << i + 1);
        ASSERT_LT(r, runs.size());
        EXPECT_EQ(runs[r].Start, pos(int(i) + 1));
        EXPECT_EQ(runs[r].Start + runs[r].Length, pos(int(end) + 1));
        EXPECT_EQ(runs[r].Color, 0x808080u) << "raised module width: grey";
        ++r;
    }
    EXPECT_EQ(runs.front().Start, 70);  // module 12: 11 × 27 × 709 ÷ 3000
    // Bars run from one module below the top to one module above the bottom (473 px high box).
    const std::vector<TRun> column = Runs(image, runs.front().Start, false);
    ASSERT_EQ(column.size(), 1u);
    EXPECT_EQ(column[0].Start, 27 * 709 / 3000);
    EXPECT_EQ(column[0].Start + column[0].Length, image.height() - 27 * 709 / 3000);
}

TEST(BarcodeDrawing, WideEnoughBoxDrawsBlackAndCentres) {
    TDpiImage img(40, 20, 600);
    auto e = Jan13({0, 0, 40, 20}, QStringLiteral("4901234567894"), true);
    img.Draw(*e);
    const std::vector<TRun> runs = Runs(img.Done(), img.Image.height() / 2, true);
    EXPECT_FALSE(e->DrewGrey);
    ASSERT_EQ(runs.size(), 30u);
    EXPECT_EQ(runs[0].Color, kBlackPx);
    // X = 4000 div 113 = 35; D = 945 px; symbol 113 × 35 × 945 ÷ 4000 = 934 px, centred: 5 px in.
    EXPECT_EQ(runs[0].Start, 5 + 11 * 35 * 945 / 4000);
}

TEST(BarcodeDrawing, MinBarCodeWidthRaisesEveryModule) {
    TEnvBarcodeExt::SetCurrentMinBarCodeWidth(70);
    TDpiImage img(80, 20, 600);
    auto e = Jan13({0, 0, 80, 20}, QStringLiteral("4901234567894"), true);
    TEnvBarcodeExt::SetCurrentMinBarCodeWidth(0);
    img.Draw(*e);
    const std::vector<TRun> runs = Runs(img.Done(), img.Image.height() / 2, true);
    EXPECT_TRUE(e->DrewGrey);
    ASSERT_EQ(runs.size(), 30u);
    // 0.66 mm modules (80 mm = 1890 px): the symbol is 113 × 66 × 1890 ÷ 8000 = 1761 px, centred
    // 64 px in; the first guard bar spans modules 12 to 13.
    EXPECT_EQ(runs[0].Start, 64 + 11 * 66 * 1890 / 8000);
    EXPECT_EQ(runs[0].Length, (12 * 66 * 1890 / 8000) - (11 * 66 * 1890 / 8000));
}

TEST(BarcodeDrawing, RotationTurnsTheBars) {
    // Turned by 90°: the symbol runs downwards, so the bars are rows and a column crosses them.
    TDpiImage img(20, 40, 600);
    auto e = Jan13({0, 0, 20, 40}, QStringLiteral("4901234567894"), true, 1);
    img.Draw(*e);
    const QImage& image = img.Done();
    const std::vector<TRun> down = Runs(image, image.width() / 2, false);
    ASSERT_EQ(down.size(), 30u);
    // X = 4000 div 113 = 35, D = 945 px, centred 5 px down; the first bar at module 12.
    EXPECT_EQ(down[0].Start, 5 + 11 * 35 * 945 / 4000);
    // 180°: the first bar (the left guard) is at the right end.
    TDpiImage flat(40, 20, 600), turned(40, 20, 600);
    auto a = Jan13({0, 0, 40, 20}, QStringLiteral("4901234567894"), true, 0);
    auto b = Jan13({0, 0, 40, 20}, QStringLiteral("4901234567894"), true, 2);
    flat.Draw(*a);
    turned.Draw(*b);
    const auto ra = Runs(flat.Done(), 200, true), rb = Runs(turned.Done(), 200, true);
    ASSERT_EQ(ra.size(), rb.size());
    EXPECT_EQ(ra.front().Start, flat.Image.width() - (rb.back().Start + rb.back().Length));
}

TEST(BarcodeDrawing, SampleOnScreenOnlyAndCrossForBadData) {
    auto redPixels = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == kRedPx;
        return n;
    };
    TDpiImage screen(40, 20, 96), paper(40, 20, 96);
    auto s = Jan13({0, 0, 40, 20}, {}, false);
    auto p = Jan13({0, 0, 40, 20}, {}, true);
    screen.Draw(*s);
    paper.Draw(*p);
    EXPECT_GT(redPixels(screen.Done()), 50) << "red SAMPLE";
    EXPECT_GT(Runs(screen.Image, screen.Image.height() - 20, true).size(), 10u) << "sample bars";
    EXPECT_EQ(paper.Done().pixel(0, 0) & 0xFFFFFF, kWhitePx);
    EXPECT_EQ(paper.CountNot(0, 0, paper.Image.width(), paper.Image.height(), kWhitePx), 0) << "nothing on paper";

    // A wrong check digit: only the red cross, on paper too.
    TDpiImage bad(40, 20, 96);
    auto b = Jan13({0, 0, 40, 20}, QStringLiteral("4901234567890"), true);
    bad.Draw(*b);
    EXPECT_TRUE(b->DrewCross);
    const QImage& crossed = bad.Done();
    int reddish = 0;
    for (int x = 0; x < crossed.width(); ++x) {
        const int y = x * crossed.height() / crossed.width();  // along the falling diagonal
        for (int dy = -1; dy <= 1; ++dy) {
            const QColor c = crossed.pixelColor(x, std::clamp(y + dy, 0, crossed.height() - 1));
            if (c.red() > 200 && c.green() < 180 && c.blue() < 180) {
                ++reddish;
                break;
            }
        }
    }
    EXPECT_GT(reddish, crossed.width() * 9 / 10) << "the red diagonal";
    EXPECT_EQ(bad.Count(0, 0, bad.Image.width(), bad.Image.height(), kBlackPx), 0) << "no bars";
}

TEST(BarcodeDrawing, ZeroSizeBoxDrawsNothing) {
    for (TFloatRect box : {TFloatRect{10, 5, 10, 15}, TFloatRect{5, 10, 25, 10}, TFloatRect{0, 0, 0, 0}}) {
        for (int symbology = 0; symbology < kSymbologyCount; ++symbology) {
            for (int rotation = 0; rotation < 4; ++rotation) {
                TDpiImage img(30, 20, 96);
                TBarcodeGraphicsElement e(box, 2, QLatin1Char('B'), QLatin1Char('A'), true, true, {}, 0x00FF00, rotation,
                                          symbology, false);
                img.Draw(e);
                EXPECT_EQ(img.CountNot(0, 0, img.Image.width(), img.Image.height(), kWhitePx), 0);
            }
        }
    }
}

TEST(BarcodeDrawing, TwoWidthGreyAndText) {
    // Code 39 "ABC": 5 characters of 13.2 modules (wide 2.4), 4 gaps and 20 quiet modules = 90;
    // in 12 mm the module would be 0.13 mm, below 0.191 mm: grey. In 80 mm: black, with OCR-B
    // text below the bars.
    TDpiImage small(12, 15, 600), large(80, 15, 600);
    TBarcodeGraphicsElement a({0, 0, 12, 15}, 2, {}, {}, false, true, QStringLiteral("ABC"), clNone, 0, bsCode39, true);
    TBarcodeGraphicsElement b({0, 0, 80, 15}, 2, {}, {}, false, true, QStringLiteral("ABC"), clNone, 0, bsCode39, true);
    small.Draw(a);
    large.Draw(b);
    EXPECT_TRUE(a.DrewGrey);
    EXPECT_FALSE(b.DrewGrey);
    const QImage& img = large.Done();
    // 5 characters × 5 bars.
    EXPECT_EQ(Runs(img, img.height() / 3, true).size(), 25u);
    // The text band (the lowest fifth, above one module) holds dark glyph pixels.
    EXPECT_GT(large.CountNot(0, img.height() * 4 / 5, img.width(), img.height(), kWhitePx), 100);
}

using BarcodeObjects = RegistryTest;

TEST_F(BarcodeObjects, PlainBarcodeRecord) {
    TDrawPlainBarCode object;
    object.RectProperty().Rect = TCoordRect(100, 200, 1100, 700);
    object.BarCodeProperty().Symbology = bsJAN13;
    object.BarCodeDataProperty().Data = QStringLiteral("4901234567894");
    const QByteArray golden = HexBytes({
        "09 00  00 00",  // kind 9, version
        "00 00",         // flags
        "00 00  00 00  00 00 00 00 64 00 00 00 00 00 C8 00 00 00  00 00 00 00 4C 04 00 00 00 00 BC 02 00 00",
        "00 00  00 00 01 00 00 00  05 00  00 00 00 00",  // outline: 0.01 mm, none, black
        "01 21 00 00  FF FF FF 1F  00 00 00 00  00 00 00 00",  // JAN13, ShowText, wide class 2
        "00 00  0D 00 00 00  34 39 30 31 32 33 34 35 36 37 38 39 34",
    });
    EXPECT_EQ(ToHex(SaveObjectBytes(object)), ToHex(golden));
    auto read = ReadObjectBytes(golden);
    auto* back = dynamic_cast<TDrawPlainBarCode*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->BarCodeDataProperty().Data, QStringLiteral("4901234567894"));
    EXPECT_EQ(ToHex(SaveObjectBytes(*back)), ToHex(golden));
}

TEST_F(BarcodeObjects, PropertyRecordRules) {
    EXPECT_EQ(ToHex(SaveProperty(TBarCodeProperty{})), ToHex(HexBytes("00 21 00 00  FF FF FF 1F  00 00 00 00  00 00 00 00")));
    TBarCodeProperty p;
    p.Symbology = bsNW7;
    p.Rotation = 3;
    p.CheckDigit = true;
    p.StartChar = QLatin1Char('A');
    p.StopChar = QLatin1Char('D');
    p.WideClass = 4;
    p.BackColor = 0x00FF00;
    const QByteArray bytes = SaveProperty(p);
    EXPECT_EQ(ToHex(bytes), ToHex(HexBytes("33 43 00 00  00 FF 00 00  01 00 00 00 41  01 00 00 00 44")));
    const TBarCodeProperty q = LoadProperty<TBarCodeProperty>(bytes);
    EXPECT_EQ(q.Symbology, bsNW7);
    EXPECT_EQ(q.Rotation, 3);
    EXPECT_EQ(q.StopChar, QLatin1Char('D'));
    // A longer string gives its first character; an empty one none.
    const TBarCodeProperty longer =
        LoadProperty<TBarCodeProperty>(HexBytes("05 01 00 00  FF FF FF 1F  02 00 00 00 43 58  00 00 00 00"));
    EXPECT_EQ(longer.StartChar, QLatin1Char('C'));
    EXPECT_TRUE(longer.StopChar.isNull());
    // QR Code keeps its level, quiet zone and UTF-8 choice.
    TBarCodeProperty qr;
    qr.Symbology = bsQRCode;
    qr.QrLevel = 3;
    qr.QrQuietZone = 2;
    qr.QrUtf8 = true;
    const TBarCodeProperty qr2 = LoadProperty<TBarCodeProperty>(SaveProperty(qr));
    EXPECT_EQ(qr2.QrLevel, 3);
    EXPECT_EQ(qr2.QrQuietZone, 2);
    EXPECT_TRUE(qr2.QrUtf8);
    // Out of range: symbology 10..15, rotation 4, wide class 5.
    for (const char* flags : {"0A 21 00 00", "0F 21 00 00", "41 21 00 00", "01 51 00 00"}) {
        SCOPED_TRACE(flags);
        const QByteArray bad = HexBytes({flags, "FF FF FF 1F  00 00 00 00  00 00 00 00"});
        EXPECT_THROW(LoadProperty<TBarCodeProperty>(bad), EDataFileException);
    }
}

TEST_F(BarcodeObjects, OutlineAndColourChange) {
    TDrawPlainBarCode object;
    object.RectProperty().Rect = TCoordRect(0, 0, 4000, 2000);
    TKeepingOutput none;
    TDrawingContext context;
    object.PrintOn(none, {}, context);
    ASSERT_EQ(none.Elements.size(), 1u) << "no outline element for style none";
    EXPECT_NE(dynamic_cast<TBarcodeGraphicsElement*>(none.Elements[0].get()), nullptr);
    object.LineProperty().Style = TPenStyle::Solid;
    TKeepingOutput outlined;
    object.PrintOn(outlined, {}, context);
    ASSERT_EQ(outlined.Elements.size(), 2u);
    EXPECT_NE(dynamic_cast<TRectangleElement*>(outlined.Elements[1].get()), nullptr);

    object.BarCodeProperty().BackColor = 0x123456;
    auto undo = object.ChangeColor(clNone, 0);
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(object.BarCodeProperty().BackColor, clNone);
    object.RestoreColor(*undo, 0);
    EXPECT_EQ(object.BarCodeProperty().BackColor, 0x123456u);
    EXPECT_EQ(object.ChangeColor(0xFF, 2), nullptr);
}

// Printing is known from the output the element was handed to: a recording (what every print
// strategy and the preview play back) prints nothing for empty data at any scale; the screen's
// canvas wrapper draws the sample.
TEST_F(BarcodeObjects, EmptyDataPrintsNothingButShowsTheSampleOnScreen) {
    TDrawPlainBarCode object;
    object.RectProperty().Rect = TCoordRect(0, 0, 4000, 2000);
    TDrawingContext context;
    TGraphicsRecorder recording;
    object.PrintOn(recording, {}, context);
    for (int dpi : {96, 600}) {
        TDpiImage paper(40, 20, dpi);
        recording.playBack(*paper.Canvas, paper.Scale(), nullptr, {});
        EXPECT_EQ(paper.CountNot(0, 0, paper.Image.width(), paper.Image.height(), kWhitePx), 0) << dpi;
    }
    TDpiImage screen(40, 20, 96);
    {
        TCanvasWrapper output(*screen.Canvas, TRect{0, 0, screen.Image.width(), screen.Image.height()}, screen.Scale(),
                              nullptr);
        object.PrintOn(output, {}, context);
    }
    EXPECT_GT(screen.CountNot(0, 0, screen.Image.width(), screen.Image.height(), kWhitePx), 500);
}

TEST(BarcodeDrawing, MinBarCodeWidthSetting) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.ini"));
    struct Case {
        const char* Stored;  // nullptr: missing
        int32_t Expected;
    };
    for (const Case& c : {Case{nullptr, 0}, Case{"35", 35}, Case{"abc", 0}}) {
        {
            TEnviron env(file);
            QSettings& s = env.Registry();
            s.beginGroup(env.GroupOf(QStringLiteral("Settings")));
            if (c.Stored) s.setValue(QStringLiteral("MinBarCodeWidth"), QString::fromLatin1(c.Stored));
            else s.remove(QStringLiteral("MinBarCodeWidth"));
            s.endGroup();
            s.sync();
        }
        TEnviron env(file);
        env.AddExtension(std::make_unique<TEnvBarcodeExt>());
        env.Load();
        EXPECT_EQ(env.FindExtension<TEnvBarcodeExt>()->MinBarCodeWidth, c.Expected);
        EXPECT_EQ(TEnvBarcodeExt::CurrentMinBarCodeWidth(), c.Expected);
    }
    TEnvBarcodeExt::SetCurrentMinBarCodeWidth(0);
}

// The customer barcode at 600 dpi in an 80 × 10 mm box: 67 bars (the blanks at both ends draw
// nothing); a row through the middle meets every bar, a row near the top only the long and the
// upper half bars, one near the bottom only the long and the lower ones.
TEST(BarcodeDrawing, CustomerBarcodeShapes) {
    TDpiImage img(80, 10, 600);
    TBarcodeGraphicsElement e({0, 0, 80, 10}, 2, {}, {}, false, true, QStringLiteral("15400233-16-4-205"), clNone, 0,
                              bsCustomer, true);
    img.Draw(e);
    const QImage& image = img.Done();
    EXPECT_FALSE(e.DrewGrey);
    const TBarcodeSymbol s = EncodeBarcode({bsCustomer, QStringLiteral("15400233-16-4-205"), false, {}, {}});
    auto count = [&](std::initializer_list<int> kinds) {
        int n = 0;
        for (uint8_t b : s.Bars) n += std::find(kinds.begin(), kinds.end(), b) != kinds.end();
        return n;
    };
    // L = 8000, w = (8000 − 400) ÷ 138 = 55.07; across 1000 − 400 = 600 → 414, and H ≥ 6w, so
    // H = 6w = 330.4 (3.30 mm, 78 px) centred in the 236 px height.
    const int longBar = int(std::lrint(6 * (7600.0 / 138) * 1890 / 8000));
    const int top = (img.Px(10) - longBar) / 2;
    EXPECT_EQ(Runs(image, top + longBar / 2, true).size(), size_t(count({1, 2, 3, 4})));
    EXPECT_EQ(Runs(image, top + 3, true).size(), size_t(count({1, 2})));
    EXPECT_EQ(Runs(image, top + longBar - 3, true).size(), size_t(count({1, 3})));
    EXPECT_EQ(Runs(image, top - 2, true).size(), 0u);
}
