// Band arithmetic and the band operations; the four strategies compared pixel by pixel on the
// raster pages of the recording printer (254 dpi: 1 mm ≈ 10 pixels).

#include "printing/PrintCommander.h"
#include "printing/PrintTestKit.h"
#include "printing/PrintingStrategy.h"
#include "printing/RecordingPrinterDevice.h"

#include <gtest/gtest.h>

#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

TEST(BandLayoutTest, BandsHoldAtMostFourMillionBytesAndAtLeastOneRow) {
    struct Case {
        int resolution;
        double w, h;
        TBandLayout expected;
    };
    for (const Case& c : {
             // A4 at 600 dpi: Rnd(4960.65) wide, Trunc(7015.77) high, Rnd(268.77) rows.
             Case{600, 210, 297, {4961, 7015, 269}},
             // A4 at 300 dpi.
             Case{300, 210, 297, {2480, 3507, 538}},
             // Postcard at 1200 dpi.
             Case{1200, 100, 148, {4724, 6992, 282}},
             // A band is never higher than the page.
             Case{96, 50, 20, {189, 75, 75}},
             // The paper the printer did not report: no division by zero, one row.
             Case{600, 0, 0, {0, 0, 1}},
         }) {
        EXPECT_EQ(BandLayoutFromPaper(c.resolution, c.w, c.h), c.expected) << c.resolution << " " << c.w << "x" << c.h;
    }
    // 10,000 pixels wide at 24 bits: Rnd(4,000,000 ÷ 30,000) = 133 rows.
    EXPECT_EQ(BandLayoutFromPixels(10000, 20000), (TBandLayout{10000, 20000, 133}));
    // So wide that not even one row fits in 4,000,000 bytes: still one row.
    EXPECT_EQ(BandLayoutFromPixels(3000000, 10), (TBandLayout{3000000, 10, 1}));
}

QImage Numbered(QImage::Format format, int w, int h) {
    QImage image(w, h, format);
    if (format == QImage::Format_Indexed8) {
        image.setColorCount(256);
        for (int i = 0; i < 256; ++i) image.setColor(i, qRgb(i, 255 - i, i / 2));
    }
    const int bpp = image.depth() / 8;
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < w * bpp; ++i) image.scanLine(y)[i] = static_cast<uchar>(y * 31 + i * 7 + 1);
    return image;
}

TEST(BandOperationsTest, MirrorAndTurnEveryPixelFormat) {
    for (QImage::Format f : {QImage::Format_Indexed8, QImage::Format_RGB16, QImage::Format_RGB888, QImage::Format_RGB32}) {
        for (int h : {1, 2, 3, 4, 5}) {  // odd heights: the middle row is mirrored too
            const QImage original = Numbered(f, 7, h);
            QImage band = original;
            MirrorBand(band);
            EXPECT_EQ(band, original.mirrored(true, false)) << f << " " << h;
            band = original;
            TurnBand(band);
            EXPECT_EQ(band, original.mirrored(true, true)) << f << " " << h;
        }
    }
    QImage band(5, 3, QImage::Format_RGB888);
    ClearBand(band);
    for (int y = 0; y < 3; ++y)
        for (int i = 0; i < 15; ++i) ASSERT_EQ(band.constScanLine(y)[i], 255);
}

TEST(BandOperationsTest, AnotherPixelFormatIsRefused) {
    QImage mono(8, 2, QImage::Format_Mono);
    for (auto op : {&ClearBand, &MirrorBand, &TurnBand}) {
        try {
            op(mono);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), u"MirrorBitmap"_s);
        }
    }
}

enum class Kind { Normal, Bitmap, Mirror, Reverse };

const char* name(Kind k) {
    switch (k) {
    case Kind::Normal: return "normal";
    case Kind::Bitmap: return "bitmap";
    case Kind::Mirror: return "mirror";
    case Kind::Reverse: return "reverse";
    }
    return "";
}

// A page about 300 × 100 mm at 254 dpi: three bands of 444, 444 and 112 rows.
class StrategyTest : public ::testing::Test {
protected:
    StrategyTest() {
        Printer.DotsPerInch = QSize(254, 254);
        Printer.Paper = Printer.Printable = QSize(3000, 1000);
    }
    // Prints the page once with the strategy and an adjustment in millimetres.
    QImage Print(Kind kind, float dx = 0, float dy = 0) {
        TPrintingInfo info;
        info.bitmapMode = kind == Kind::Bitmap;
        info.mirror = kind == Kind::Mirror;
        info.SetReverse(kind == Kind::Reverse);
        info.leftAdjust->Value = static_cast<int32_t>(dx * 100);
        info.topAdjust->Value = static_cast<int32_t>(dy * 100);
        TLogDocument doc(info, 1, Log);
        doc.Front = Page;
        TPrintCommander commander(Printer, Prompt);
        commander.OnBitmapProgress = [this](TPrintCommander&, int percent, int) { Percents.push_back(percent); };
        EXPECT_EQ(commander.Print(doc), 1) << Log.join(u' ').toStdString();
        return Printer.Pages().back().Image;
    }

    QStringList Log;
    TRecordingPrinterDevice Printer{&Log};
    TLogPrompt Prompt{Log};
    std::vector<int> Percents;
    // Boxes of different colours, one across the band seams at rows 444 and 888.
    std::shared_ptr<TGraphicsRecorder> Page =
        BoxesPage({{TFloatRect{5, 5, 15, 10}, Qt::red},
                   {TFloatRect{120, 30, 180, 95}, Qt::blue},
                   {TFloatRect{250.3f, 41.2f, 262.7f, 47.9f}, Qt::green}});
};

TEST_F(StrategyTest, BitmapBandsMatchThePlaybackOnThePrinterCanvas) {
    const QImage normal = Print(Kind::Normal);
    EXPECT_EQ(ColourBox(normal, Qt::red), QRect(QPoint(50, 50), QPoint(149, 99)));
    Printer.LogBands = true;
    const QImage bitmap = Print(Kind::Bitmap);
    EXPECT_EQ(DifferentPixels(normal, bitmap), 0);
    EXPECT_TRUE(Log.join(u' ').contains(u"band 0,0 3000x444 band 0,444 3000x444 band 0,888 3000x112"_s)) << Log.join(u' ').toStdString();
    EXPECT_EQ(Percents, (std::vector<int>{44, 89, 100}));
}

TEST_F(StrategyTest, MirrorIsTheBitmapFlippedAndReverseIsItTurned) {
    const QImage bitmap = Print(Kind::Bitmap);
    EXPECT_EQ(DifferentPixels(Print(Kind::Mirror), bitmap.mirrored(true, false)), 0);
    Printer.LogBands = true;
    const QImage reverse = Print(Kind::Reverse);
    EXPECT_EQ(DifferentPixels(reverse, bitmap.mirrored(true, true)), 0);
    // Built from the bottom of the page upwards.
    EXPECT_TRUE(Log.join(u' ').contains(u"band 0,556 3000x444 band 0,112 3000x444 band 0,0 3000x112"_s)) << Log.join(u' ').toStdString();
}

TEST_F(StrategyTest, AdjustmentsMoveThePrintInThePagesOwnDirection) {
    struct Case {
        Kind kind;
        int sign;  // a turned page moves the other way on the paper
    };
    for (const Case& c : {Case{Kind::Normal, 1}, Case{Kind::Bitmap, 1}, Case{Kind::Mirror, 1}, Case{Kind::Reverse, -1}}) {
        const QRect home = ColourBox(Print(c.kind), Qt::red);
        ASSERT_FALSE(home.isEmpty()) << name(c.kind);
        for (const auto& [dx, dy] : {std::pair{1.f, 0.f}, {-1.f, 0.f}, {0.f, 1.f}, {0.f, -1.f}}) {
            const QRect moved = ColourBox(Print(c.kind, dx, dy), Qt::red);
            // 1 mm at 254 dpi is 10 pixels; right and down are positive.
            EXPECT_EQ(moved, home.translated(c.sign * static_cast<int>(dx * 10), c.sign * static_cast<int>(dy * 10)))
                << name(c.kind) << " " << dx << "," << dy;
        }
    }
}

TEST_F(StrategyTest, ThePhysicalOffsetLeavesThePrintWhereItIsOnThePaper) {
    for (Kind kind : {Kind::Normal, Kind::Bitmap, Kind::Mirror, Kind::Reverse}) {
        Printer.Offset = QPoint(0, 0);
        Printer.Printable = Printer.Paper;
        const QRect onPaper = ColourBox(Print(kind), Qt::blue);
        // The printable area begins 20 pixels right and 30 down and leaves 20 pixels at the
        // bottom (2 mm) and 40 at the right.
        Printer.Offset = QPoint(20, 30);
        Printer.Printable = QSize(2940, 950);
        const QRect printable = ColourBox(Print(kind), Qt::blue);
        EXPECT_EQ(printable.translated(20, 30), onPaper) << name(kind);
    }
}

TEST_F(StrategyTest, APaperThePrinterDoesNotListTakesItsSizeFromThePageRectangle) {
    // Listed: 300.0 × 100.0 mm (3000 × 1000 tenths): Rnd(3000.01) pixels wide.
    Printer.PaperTenths = QSize(3000, 1000);
    Printer.LogBands = true;
    const QImage listed = Print(Kind::Mirror);
    EXPECT_TRUE(Log.join(u' ').contains(u"band 0,0 3000x444"_s)) << Log.join(u' ').toStdString();
    // Not listed: (0, 0); the page rectangle gives the same page.
    Printer.PaperTenths = QSize(0, 0);
    const QImage unlisted = Print(Kind::Mirror);
    EXPECT_FALSE(ColourBox(unlisted, Qt::red).isEmpty());
    EXPECT_EQ(DifferentPixels(listed, unlisted), 0);
}

}  // namespace
