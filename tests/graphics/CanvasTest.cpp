/*
 * Draws on small images through TCanvas and reads pixels back to fix exactly which ones each
 * primitive covers. A typical test sets Pen, Brush or Font on the canvas, draws, calls Done and
 * compares single pixels or the number of pixels of one colour. Rectangles exclude their right and
 * bottom edges throughout, and the expected numbers rely on that. Other tests cover system
 * colours, printer detection, clipping and the stack of saved canvas states, which is separate for
 * each thread and has to be popped as often as it was pushed.
 */
#include <gtest/gtest.h>

#include "GraphicsTestUtil.h"
#include "graphics/Canvas.h"
#include "graphics/Color.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <thread>

namespace {
// Red, green, blue without the alpha byte, so a raw QImage pixel has to be masked with 0xFFFFFF
// before it is compared.
constexpr QRgb kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF;
}

TEST(Color, PlainAndSystemColours) {
    EXPECT_EQ(ColorToQColor(RGBColor(0x12, 0x34, 0x56)), QColor(0x12, 0x34, 0x56));
    // The flag byte of palette-relative values is dropped.
    EXPECT_EQ(ColorToRGB(0x02563412), 0x563412u);
    // System colours take the application's palette.
    EXPECT_EQ(ColorToQColor(SystemColor(COLOR_WINDOW)), QGuiApplication::palette().color(QPalette::Active, QPalette::Base));
    // The expected colour is read from the palette at run time, so the test does not depend on the
    // desktop theme.
    EXPECT_EQ(ColorToQColor(SystemColor(COLOR_BTNFACE)),
              QGuiApplication::palette().color(QPalette::Active, QPalette::Button));
    // Colours the palette does not know keep the classic values; unknown indexes are black.
    EXPECT_EQ(ColorToRGB(SystemColor(COLOR_WINDOWFRAME)), 0u);
    EXPECT_EQ(ColorToRGB(SystemColor(COLOR_SCROLLBAR)), RGBColor(200, 200, 200));
    EXPECT_EQ(ColorToRGB(SystemColor(200)), 0u);
    EXPECT_EQ(QColorToColor(QColor(1, 2, 3)), RGBColor(1, 2, 3));
}

TEST(Canvas, RectangleExcludesRightAndBottom) {
    TImageCanvas ic(20, 20);
    ic.canvas->Pen = {RGBColor(255, 0, 0), 1, TPenStyle::Solid};
    ic.canvas->Brush = {RGBColor(0, 0, 255), TBrushStyle::Solid};
    // Covers x 2 to 9 and y 3 to 11. The outline takes the outermost pixels, so the blue inside
    // starts at (3, 4).
    ic.canvas->Rectangle(2, 3, 10, 12);
    ic.Done();
    EXPECT_EQ(ic.At(2, 3), kRed);
    EXPECT_EQ(ic.At(9, 11), kRed);
    EXPECT_EQ(ic.At(10, 11), kWhite);
    EXPECT_EQ(ic.At(9, 12), kWhite);
    EXPECT_EQ(ic.At(5, 5), kBlue);
    EXPECT_EQ(ic.At(3, 4), kBlue);
}

TEST(Canvas, WidePenIsCentredOnTheOutermostPixels) {
    // A 12-pixel pen on a rectangle moved inwards by 6 pixels lies inside the original one.
    TImageCanvas ic(60, 60);
    ic.canvas->Pen = {RGBColor(255, 0, 0), 12, TPenStyle::Solid};
    ic.canvas->Brush.Style = TBrushStyle::Clear;
    // The edges lie at 16 and 44. Twelve pixels around them give bands from 10 to 21 and from 38
    // to 49, which leaves 22 to 37 white.
    ic.canvas->Rectangle(10 + 6, 10 + 6, 50 - 6, 50 - 6);
    ic.Done();
    EXPECT_EQ(ic.At(9, 20), kWhite);
    EXPECT_EQ(ic.At(10, 20), kRed);
    EXPECT_EQ(ic.At(21, 20), kRed);
    EXPECT_EQ(ic.At(22, 22), kWhite);
    EXPECT_EQ(ic.At(49, 49), kRed);
    EXPECT_EQ(ic.At(50, 49), kWhite);
    EXPECT_EQ(ic.At(38, 38), kRed);
    EXPECT_EQ(ic.At(37, 37), kWhite);
}

TEST(Canvas, StylesClearAndHatch) {
    TImageCanvas ic(40, 40);
    TCanvas& c = *ic.canvas;
    // Clear pen and clear brush draw nothing.
    c.Pen.Style = TPenStyle::Clear;
    c.Brush.Style = TBrushStyle::Clear;
    c.Rectangle(0, 0, 20, 20);
    c.Ellipse(0, 0, 20, 20);
    // A horizontal hatch leaves the background between its lines.
    c.Brush = {RGBColor(0, 0, 255), TBrushStyle::Horizontal};
    c.FillRect({20, 0, 40, 40});
    ic.Done();
    // 20 × 20 pixels, so not one was touched by the clear pen and brush.
    EXPECT_EQ(CountColor(ic.image.copy(0, 0, 20, 20), kWhite), 400);
    const QImage hatch = ic.image.copy(20, 0, 20, 40);
    const int blue = CountColor(hatch, kBlue);
    EXPECT_GT(blue, 0);
    EXPECT_LT(blue, 20 * 40 / 2);
    // Whole rows: every pixel of a hatched row is blue.
    for (int y = 0; y < 40; ++y) {
        const bool first = (ic.image.pixel(20, y) & 0xFFFFFF) == kBlue;
        // Comparing with the first pixel of the row avoids fixing which rows are hatched, as the
        // spacing of the pattern is not part of the rule.
        for (int x = 21; x < 40; ++x) EXPECT_EQ((ic.image.pixel(x, y) & 0xFFFFFF) == kBlue, first) << x << "," << y;
    }
}

TEST(Canvas, LineToExcludesItsEndPointAndMovesThePen) {
    TImageCanvas ic(20, 20);
    TCanvas& c = *ic.canvas;
    c.Pen = {RGBColor(255, 0, 0), 1, TPenStyle::Solid};
    c.MoveTo(2, 5);
    // Paints x 2 to 11 but moves the pen to 12. The next line starts on that pixel, so joined
    // lines have neither a gap nor a pixel drawn twice.
    c.LineTo(12, 5);
    EXPECT_EQ(c.PenPos, QPoint(12, 5));
    c.LineTo(12, 15);
    ic.Done();
    EXPECT_EQ(ic.At(2, 5), kRed);
    EXPECT_EQ(ic.At(11, 5), kRed);
    EXPECT_EQ(ic.At(1, 5), kWhite);
    EXPECT_EQ(ic.At(12, 5), kRed);  // start of the second line
    EXPECT_EQ(ic.At(12, 14), kRed);
    EXPECT_EQ(ic.At(12, 15), kWhite);
    EXPECT_EQ(ic.At(7, 4), kWhite);
    EXPECT_EQ(ic.At(7, 6), kWhite);
}

TEST(Canvas, EllipseAndPolygonStayInsideTheirBounds) {
    TImageCanvas ic(40, 40);
    TCanvas& c = *ic.canvas;
    // Smoothed edges would mix colours, and the exact comparisons below would fail.
    c.Antialias = false;
    c.Pen = {RGBColor(255, 0, 0), 1, TPenStyle::Solid};
    c.Brush = {RGBColor(0, 0, 255), TBrushStyle::Solid};
    c.Ellipse(0, 0, 20, 20);
    // The long side runs along the diagonal from (20, 20) to (39, 39): (36, 25) lies above it and
    // is filled, (22, 36) lies below it and stays white.
    c.Polygon({{20, 20}, {39, 20}, {39, 39}});
    ic.Done();
    EXPECT_EQ(ic.At(10, 10), kBlue);
    EXPECT_EQ(ic.At(0, 0), kWhite);
    EXPECT_EQ(ic.At(19, 19), kWhite);
    EXPECT_EQ(ic.At(10, 0), kRed);
    EXPECT_EQ(ic.At(20, 10), kWhite);
    EXPECT_EQ(ic.At(36, 25), kBlue);
    EXPECT_EQ(ic.At(22, 36), kWhite);
}

TEST(Canvas, TextOutPutsTheCellTopLeftAtThePoint) {
    // The widths below hold for this font; without it another would be substituted, so the test
    // stops here.
    ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("IPAGothic")));
    TImageCanvas ic(200, 60);
    TCanvas& c = *ic.canvas;
    c.Font.Font = QFont(QStringLiteral("IPAGothic"));
    c.Font.Font.setPixelSize(32);
    c.Font.Color = RGBColor(0, 0, 0);
    c.Brush = {RGBColor(255, 255, 0), TBrushStyle::Solid};
    const QSize extent = c.TextExtent(QStringLiteral(u"日本語"));
    // Three glyphs of 32 pixels each.
    EXPECT_NEAR(extent.width(), 96, 1);  // full-width glyphs: one em each
    c.TextOut(10, 10, QStringLiteral(u"日本語"));
    ic.Done();
    // The solid brush paints the cell; the glyphs are drawn inside it.
    EXPECT_EQ(ic.At(10, 10), 0xFFFF00u);
    EXPECT_EQ(ic.At(9, 10), kWhite);
    EXPECT_EQ(ic.At(10 + extent.width() - 1, 10 + extent.height() - 1), 0xFFFF00u);
    EXPECT_EQ(ic.At(10 + extent.width() + 1, 12), kWhite);
    const QImage cell = ic.image.copy(10, 10, extent.width(), extent.height());
    // Only a minimum is asked for, because the exact number of pure black pixels depends on how
    // the glyphs are rendered.
    EXPECT_GT(CountColor(cell, 0x000000), 50);
}

TEST(Canvas, TextRectClipsToItsRectangle) {
    TImageCanvas ic(200, 60);
    TCanvas& c = *ic.canvas;
    c.Font.Font = QFont(QStringLiteral("IPAGothic"));
    c.Font.Font.setPixelSize(32);
    c.Brush.Style = TBrushStyle::Clear;
    // With 32-pixel glyphs from x 10, the first spans 10 to 41 and the second 42 to 73. The pixel
    // at x 60 would thus be black without the clip at 40.
    c.TextRect({0, 0, 40, 60}, 10, 10, QStringLiteral(u"■■■"));
    EXPECT_FALSE(c.ClipRegion().has_value());  // the clip is put back
    ic.Done();
    EXPECT_EQ(ic.At(30, 25), 0u);
    EXPECT_EQ(ic.At(60, 25), kWhite);
}

TEST(Canvas, PrinterDetectionAndResolution) {
    TImageCanvas ic(10, 10, 96);
    EXPECT_FALSE(ic.canvas->IsPrinter());
    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath(QStringLiteral("a.pdf")));
    pdf.setResolution(600);
    QPainter p(&pdf);
    TCanvas c(p);
    EXPECT_TRUE(c.IsPrinter());
    EXPECT_EQ(c.PixelsPerInchX(), 600);
    // The flag overrides the device: the same painter was not a printer above.
    TCanvas band(*ic.painter, true);  // a bitmap band of a printer counts as a printer
    EXPECT_TRUE(band.IsPrinter());
}

TEST(Canvas, ClipRegionGetAndSet) {
    TImageCanvas ic(20, 20);
    TCanvas& c = *ic.canvas;
    EXPECT_FALSE(c.ClipRegion());
    // Without a clip the box is the whole image.
    EXPECT_EQ(c.ClipBox(), (TRect{0, 0, 20, 20}));
    c.SetClipRegion(QRegion(5, 5, 5, 5));
    ASSERT_TRUE(c.ClipRegion());
    // QRegion takes a width and height while TRect holds the excluded edges, so 5 + 5 gives 10.
    EXPECT_EQ(c.ClipBox(), (TRect{5, 5, 10, 10}));
    c.Brush = {RGBColor(0, 0, 255), TBrushStyle::Solid};
    c.FillRect({0, 0, 20, 20});
    c.SetClipRegion(std::nullopt);
    EXPECT_FALSE(c.ClipRegion());
    // The fill covers the whole image, but only the 5 × 5 clip receives colour.
    EXPECT_EQ(CountColor(ic.image, kBlue), 25);
    // Clipping again after it was switched off takes effect (also for a complex region).
    c.SetClipRegion(QRegion(QRect(0, 0, 20, 20), QRegion::Ellipse));
    c.Brush.Color = RGBColor(255, 0, 0);
    c.FillRect({0, 0, 20, 20});
    c.SetClipRegion(std::nullopt);
    ic.Done();
    EXPECT_EQ(ic.At(0, 0), kWhite);  // the ellipse leaves the corners of the square
    EXPECT_EQ(ic.At(10, 10), kRed);
    // A circle of radius 10 has an area of about 314 pixels; the tolerance allows for its stepped
    // edge.
    EXPECT_NEAR(CountColor(ic.image, kRed), 314, 20);
}

TEST(Canvas, EachThreadHasItsOwnStateStack) {
    // Pages are drawn on several threads at once: a state saved on one thread is not seen (nor
    // restored, nor damaged) by another.
    TImageCanvas ic(4, 4);
    TCanvas& c = *ic.canvas;
    // The depth is compared with this value and not with 0, so states left on this thread
    // beforehand do not disturb the test.
    const int depth = CanvasStateDepth();
    c.Pen.Width = 3;
    PushCanvasState(c);
    // Start values that fail the checks below if the thread body does not set them.
    int otherDepth = -1;
    bool otherThrew = false;
    std::thread other([&] {
        otherDepth = CanvasStateDepth();
        TImageCanvas own(2, 2);
        try {
            // The new thread's stack is empty, so this throws. It must be caught inside the
            // thread, since an exception leaving a thread function ends the program.
            PopCanvasState(*own.canvas);
        } catch (const Exception&) {
            otherThrew = true;
        }
    });
    // The results are read only after the join, so the two threads do not access them at the same
    // time.
    other.join();
    EXPECT_EQ(otherDepth, 0);
    EXPECT_TRUE(otherThrew);
    // Changed after the push, so that finding 3 again proves the state was restored.
    c.Pen.Width = 8;
    PopCanvasState(c);
    EXPECT_EQ(c.Pen.Width, 3);
    EXPECT_EQ(CanvasStateDepth(), depth);
}

TEST(Canvas, StateStackSavesFontPenBrushCopyModeAndPenPosition) {
    TImageCanvas ic(4, 4);
    TCanvas& c = *ic.canvas;
    const int depth = CanvasStateDepth();
    c.Pen = {RGBColor(1, 2, 3), 4, TPenStyle::Dot};
    c.Brush = {RGBColor(5, 6, 7), TBrushStyle::Cross};
    c.Font.Font.setPixelSize(17);
    c.CopyMode = TCopyMode::SrcAnd;
    c.MoveTo(3, 4);
    PushCanvasState(c);
    {
        // Restores at the end of the block, so width 9 goes back to 4 and the outer saved state
        // stays on the stack for the later pop.
        TCanvasStateSaver inner(c);
        c.Pen.Width = 9;
        c.MoveTo(0, 0);
    }
    EXPECT_EQ(c.Pen.Width, 4);
    // Every saved property is overwritten before the pop; one left as it was would pass even if it
    // were not restored.
    c.Pen = {};
    c.Brush = {};
    c.Font = {};
    c.CopyMode = TCopyMode::SrcCopy;
    c.MoveTo(0, 0);
    PopCanvasState(c);
    EXPECT_EQ(c.Pen, (TCanvasPen{RGBColor(1, 2, 3), 4, TPenStyle::Dot}));
    EXPECT_EQ(c.Brush, (TCanvasBrush{RGBColor(5, 6, 7), TBrushStyle::Cross}));
    EXPECT_EQ(c.Font.Font.pixelSize(), 17);
    EXPECT_EQ(c.CopyMode, TCopyMode::SrcAnd);
    EXPECT_EQ(c.PenPos, QPoint(3, 4));
    EXPECT_EQ(CanvasStateDepth(), depth);
    // Popping an empty stack can be tried only if this thread had no saved states at the start.
    // Otherwise the pop would take one that belongs to someone else.
    if (depth == 0) {
        EXPECT_THROW(PopCanvasState(c), Exception);
    }
}

TEST(Canvas, StretchDrawWithCopyModes) {
    QImage src(2, 1, QImage::Format_RGB32);
    src.setPixel(0, 0, qRgb(255, 0, 0));
    src.setPixel(1, 0, qRgb(0, 0, 255));
    TImageCanvas ic(20, 10);
    TCanvas& c = *ic.canvas;
    // Each source pixel becomes 5 columns: red at x 0 to 4, blue at 5 to 9. Columns 4 and 5 are
    // read below to show that the border is sharp.
    c.StretchDraw({0, 0, 10, 10}, src);
    // SrcAnd onto white keeps the source; onto black it stays black.
    c.Brush = {RGBColor(0, 0, 0), TBrushStyle::Solid};
    // Blackens only the lower half of the right square, so the one draw below meets both white and
    // black.
    c.FillRect({10, 5, 20, 10});
    c.CopyMode = TCopyMode::SrcAnd;
    c.StretchDraw({10, 0, 20, 10}, src);
    ic.Done();
    EXPECT_EQ(ic.At(4, 5), kRed);
    EXPECT_EQ(ic.At(5, 5), kBlue);
    EXPECT_EQ(ic.At(12, 2), kRed);
    EXPECT_EQ(ic.At(12, 7), 0u);
    EXPECT_EQ(ic.At(17, 2), kBlue);
}

TEST(Canvas, TextEscapementTurnsTheCellAroundThePoint) {
    // 900: the text runs upwards from the point, the cell lies to its right.
    // 2700: the text runs downwards, the cell lies to its left.
    struct Case {
        // In tenths of a degree, counted anticlockwise. At 1800 the text runs leftwards and upside
        // down, with its cell above the point, so (30, 45) is covered and (70, 45) is not.
        int escapement;
        QPoint inside, outside;
    } cases[] = {{900, {55, 30}, {45, 30}}, {2700, {45, 70}, {55, 70}}, {1800, {30, 45}, {70, 45}}};
    for (const Case& k : cases) {
        TImageCanvas ic(100, 100);
        TCanvas& c = *ic.canvas;
        c.Font.Font = QFont(QStringLiteral("IPAGothic"));
        c.Font.Font.setPixelSize(16);
        c.Font.Escapement = k.escapement;
        c.Brush = {RGBColor(255, 255, 0), TBrushStyle::Solid};
        c.TextOut(50, 50, QStringLiteral(u"縦書き"));
        ic.Done();
        // The pixel may belong to a glyph or to the yellow cell, so it is only required not to be
        // white.
        EXPECT_NE(ic.At(k.inside.x(), k.inside.y()), kWhite) << k.escapement;
        EXPECT_EQ(ic.At(k.outside.x(), k.outside.y()), kWhite) << k.escapement;
    }
}
