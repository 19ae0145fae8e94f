/*
 * Checks the gradients of PaintGradientShape pixel by pixel. The step and colour rules of
 * TGradPainter are first pinned to literal values; the image tests then use ColorAt, and in places
 * Step, to work out which colour a pixel should hold. TGradCase supplies a fresh white image where
 * one shape is enough, while tests that look at the pen, the brush, the clip or several shapes
 * drive a TImageCanvas directly. Painting has to be ended with Done before the pixels are read.
 * The last test also plays a recorded gradient back, to see an exception travel through the
 * recorder to its caller.
 */
#include <gtest/gtest.h>

#include "GraphicsTestUtil.h"
#include "graphics/GradPaint.h"
#include "graphics/GraphicsOpe.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// Red falls while blue rises, so a swapped start and end would show at once. Halfway, at 50 of
// 100, the colour is (128, 0, 127), because the differences are truncated towards zero.
constexpr TColor kStart = RGBColor(255, 0, 0), kEnd = RGBColor(0, 0, 255);

// qRgb sets the alpha byte to 0xFF; the mask drops it, so that the result compares equal to pixels
// masked in the same way and to TImageCanvas::At.
QRgb Rgb(TColor c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF; }

// Paints one gradient shape on a white image with a clear pen.
struct TGradCase {
    TImageCanvas ic;
    TGradCase(int w, int h) : ic(w, h) {}
    // Call it once per object: Done destroys the canvas, so a second call would dereference a null
    // pointer. The returned reference points into ic, so the TGradCase must outlive it.
    QImage& Paint(int shape, int pattern, TRect r, bool printing, int corner = 0) {
        // Without a pen no outline covers the outermost gradient pixels, which the tests compare
        // too.
        ic.canvas->Pen.Style = TPenStyle::Clear;
        // The brush has to be solid, since a clear one suppresses the gradient. Its white equals
        // the background.
        ic.canvas->Brush = {clWhite, TBrushStyle::Solid};
        PaintGradientShape(shape, pattern, *ic.canvas, r, corner, corner, kStart, kEnd, printing);
        return ic.Done();
    }
};

}  // namespace

TEST(GradPaint, StepAndColourInterpolation) {
    // On the screen the step is a twentieth of the extent: 200 / 20 = 10 and 1000 / 20 = 50.
    EXPECT_EQ(TGradPainter::Step(200, false), 10);
    EXPECT_EQ(TGradPainter::Step(1000, false), 50);
    // 15 / 20 truncates to 0, but the step must stay at least 1 or a loop advancing by it would
    // not end.
    EXPECT_EQ(TGradPainter::Step(15, false), 1);
    // The printer step is a fixed 10, whatever the extent, even one shorter than a single step.
    EXPECT_EQ(TGradPainter::Step(1000, true), 10);
    EXPECT_EQ(TGradPainter::Step(3, true), 10);
    EXPECT_EQ(TGradPainter::ColorAt(clBlack, clWhite, 5, 10), RGBColor(127, 127, 127));
    EXPECT_EQ(TGradPainter::ColorAt(clWhite, clBlack, 5, 10), RGBColor(128, 128, 128));  // truncation towards zero
    // An extent of zero gives the start colour instead of a division by zero.
    EXPECT_EQ(TGradPainter::ColorAt(kStart, kEnd, 7, 0), kStart);
    EXPECT_EQ(TGradPainter::ColorAt(kStart, kEnd, 10, 10), kEnd);
}

TEST(GradPaint, BandsOnScreenAndPrinter) {
    // A 400-pixel extent: 20-pixel bands on the screen, 10-pixel bands on the printer.
    for (bool printing : {false, true}) {
        const int s = printing ? 10 : 20;
        {
            TGradCase g(60, 420);
            const QImage& img = g.Paint(gsRectangle, gpVertical, {5, 10, 55, 410}, printing);
            // Each band has one colour, that of its first row. On the screen row 35 is 25 rows
            // down, 25 / 20 * 20 = 20, so it takes the colour at 20 of 400; on the printer it is
            // also 25 / 10 * 10 = 20, but row 45 gives 20 against 30.
            for (int y = 10; y < 410; ++y)
                ASSERT_EQ(img.pixel(30, y) & 0xFFFFFF, Rgb(TGradPainter::ColorAt(kStart, kEnd, (y - 10) / s * s, 400)))
                    << "row " << y << " printing " << printing;
            // The four pixels just outside the rectangle stay white: left and top belong to it,
            // right and bottom do not.
            EXPECT_EQ(img.pixel(30, 9) & 0xFFFFFF, 0xFFFFFFu);
            EXPECT_EQ(img.pixel(30, 410) & 0xFFFFFF, 0xFFFFFFu);
            EXPECT_EQ(img.pixel(4, 100) & 0xFFFFFF, 0xFFFFFFu);
            EXPECT_EQ(img.pixel(55, 100) & 0xFFFFFF, 0xFFFFFFu);
        }
        {
            TGradCase g(420, 30);
            const QImage& img = g.Paint(gsRectangle, gpHorizontal, {10, 5, 410, 25}, printing);
            for (int x = 10; x < 410; ++x)
                ASSERT_EQ(img.pixel(x, 15) & 0xFFFFFF, Rgb(TGradPainter::ColorAt(kStart, kEnd, (x - 10) / s * s, 400)))
                    << "column " << x;
        }
    }
}

TEST(GradPaint, DiagonalStripsPerPixel) {
    const TRect r{3, 4, 83, 44};
    // Diagonal strips are counted along width plus height, here 80 + 40 = 120, which gives a step
    // of 6 on the screen and 10 on the printer.
    const int w = r.Width(), h = r.Height(), n = w + h;
    for (int pattern : {gpRightDiagonal, gpLeftDiagonal}) {
        for (bool printing : {false, true}) {
            const int s = TGradPainter::Step(n, printing);
            TGradCase g(90, 50);
            const QImage& img = g.Paint(gsRectangle, pattern, r, printing);
            for (int y = r.Top; y < r.Bottom; ++y)
                for (int x = r.Left; x < r.Right; ++x) {
                    const int k = y - r.Top;
                    // Both formulas count from the corner where the start colour lies. For the
                    // right diagonal that is the bottom left, where k = 39 gives 0 + 40 - 39 = 1,
                    // and the top right pixel gives 79 + 40 = 119. For the left diagonal the count
                    // runs from 0 at the top left to 79 + 39 = 118 at the bottom right.
                    const int i = pattern == gpRightDiagonal ? x - r.Left + h - k : x - r.Left + k;
                    ASSERT_EQ(img.pixel(x, y) & 0xFFFFFF, Rgb(TGradPainter::ColorAt(kStart, kEnd, i / s * s, n)))
                        << "pattern " << pattern << " printing " << printing << " at " << x << "," << y;
                }
            EXPECT_EQ(img.pixel(r.Right, 20) & 0xFFFFFF, 0xFFFFFFu);
        }
    }
}

TEST(GradPaint, ConcentricRectangles) {
    for (bool printing : {false, true}) {
        // Wider than high: rings step along the width, d = c × hh ÷ hw across.
        const TRect r{0, 0, 200, 100};
        const int hw = 100, hh = 50, s = TGradPainter::Step(200, printing);
        TGradCase g(200, 100);
        const QImage& img = g.Paint(gsRectangle, gpRadial, r, printing);
        for (int y = 0; y < 100; y += 3)
            for (int x = 0; x < 200; x += 3) {
                // Rebuilds the painting order: inner rectangles cover outer ones, so the last c
                // whose rectangle holds the pixel wins. For x = 30, y = 48 the rings 0, 10, 20 and
                // 30 hold it and 40 does not, so the colour is that at 30 of 100.
                int colourAt = 0;
                for (int c = 0; c < hw; c += s) {
                    const int d = c * hh / hw;
                    if (x >= c && x < 200 - c && y >= d && y < 100 - d) colourAt = c;
                }
                ASSERT_EQ(img.pixel(x, y) & 0xFFFFFF, Rgb(TGradPainter::ColorAt(kStart, kEnd, colourAt, hw)))
                    << x << "," << y << " printing " << printing;
            }
    }
    // Higher than wide: the roles change.
    TGradCase g(40, 200);
    // Now the height sets the step, 200 / 20 = 10, and the colours run over half the height, 100.
    // Row 5 is still in the outermost ring, row 15 in the one that starts at 10.
    const QImage& img = g.Paint(gsRectangle, gpRadial, {0, 0, 40, 200}, false);
    EXPECT_EQ(img.pixel(20, 5) & 0xFFFFFF, Rgb(kStart));
    EXPECT_EQ(img.pixel(20, 15) & 0xFFFFFF, Rgb(TGradPainter::ColorAt(kStart, kEnd, 10, 100)));
}

TEST(GradPaint, ConcentricEllipses) {
    // Screen, a 200 × 100 ellipse: rings of 10 pixels along the horizontal axis.
    {
        TGradCase g(200, 100);
        const QImage& img = g.Paint(gsEllipse, gpConcentric, {0, 0, 200, 100}, false);
        // c + 5 is the middle of a ring on the horizontal axis, away from the ring edges, where
        // the rounding of the curve could decide the colour.
        for (int c = 0; c < 100; c += 10)
            EXPECT_EQ(img.pixel(c + 5, 50) & 0xFFFFFF, Rgb(TGradPainter::ColorAt(kStart, kEnd, c, 100))) << c;
        EXPECT_EQ(img.pixel(2, 2) & 0xFFFFFF, 0xFFFFFFu);  // outside the ellipse
    }
    // A rectangle: the outermost ellipse passes through the corners (half-sizes × √2).
    {
        TGradCase g(200, 100);
        const QImage& img = g.Paint(gsRectangle, gpConcentric, {0, 0, 200, 100}, false);
        // Enlarged: hw = round(100 × √2) = 141, width 282, step 14.
        EXPECT_EQ(img.pixel(3, 50) & 0xFFFFFF, Rgb(TGradPainter::ColorAt(kStart, kEnd, 42, 141)));
        EXPECT_EQ(img.pixel(92, 50) & 0xFFFFFF, Rgb(TGradPainter::ColorAt(kStart, kEnd, 126, 141)));
        // The corner is painted, as the enlarged ellipse reaches it; at the ellipse shape above,
        // the same area stays white.
        EXPECT_NE(img.pixel(3, 3) & 0xFFFFFF, 0xFFFFFFu);
    }
    // Printer: 10-pixel rings.
    {
        // The width is 400 so that the two rules differ: the screen step would be 20, the printer
        // step is 10.
        TGradCase g(400, 100);
        const QImage& img = g.Paint(gsEllipse, gpConcentric, {0, 0, 400, 100}, true);
        for (int c = 0; c < 200; c += 10)
            EXPECT_EQ(img.pixel(c + 5, 50) & 0xFFFFFF, Rgb(TGradPainter::ColorAt(kStart, kEnd, c, 200))) << c;
    }
}

TEST(GradPaint, ShapesClipTheFilling) {
    // Two shapes one after the other on one canvas: the second is clipped as the first.
    TImageCanvas ic(200, 100);
    TCanvas& c = *ic.canvas;
    c.Pen.Style = TPenStyle::Clear;
    c.Brush = {clWhite, TBrushStyle::Solid};
    PaintGradientShape(gsRoundRect, gpVertical, c, {0, 0, 100, 100}, 40, 40, kStart, kEnd, false);
    // The two shapes do not overlap, so a clip left behind by the first would keep this ellipse
    // from appearing at all.
    PaintGradientShape(gsEllipse, gpHorizontal, c, {100, 0, 200, 100}, 0, 0, kStart, kEnd, false);
    ic.Done();
    EXPECT_EQ(ic.At(1, 1), 0xFFFFFFu);
    EXPECT_EQ(ic.At(1, 98), 0xFFFFFFu);
    // Row 1 lies in the first band, as the step is 100 / 20 = 5. At the middle of the edge the
    // rounded corners no longer cut anything off.
    EXPECT_EQ(ic.At(50, 1), Rgb(kStart));
    EXPECT_EQ(ic.At(1, 50), Rgb(TGradPainter::ColorAt(kStart, kEnd, 50, 100)));
    EXPECT_EQ(ic.At(110, 10), 0xFFFFFFu);
    EXPECT_EQ(ic.At(190, 90), 0xFFFFFFu);
    EXPECT_EQ(ic.At(150, 10), Rgb(TGradPainter::ColorAt(kStart, kEnd, 50, 100)));
}

TEST(GradPaint, OutlineIsDrawnOverTheGradientAndPenAndBrushAreRestored) {
    TImageCanvas ic(60, 60);
    TCanvas& c = *ic.canvas;
    c.Pen = {RGBColor(0, 255, 0), 2, TPenStyle::Solid};
    c.Brush = {RGBColor(1, 2, 3), TBrushStyle::Solid};
    PaintGradientShape(gsRectangle, gpVertical, c, {10, 10, 50, 50}, 0, 0, kStart, kEnd, false);
    // Pen, brush and clip are compared before Done, which destroys the canvas that c refers to.
    EXPECT_EQ(c.Pen, (TCanvasPen{RGBColor(0, 255, 0), 2, TPenStyle::Solid}));
    EXPECT_EQ(c.Brush, (TCanvasBrush{RGBColor(1, 2, 3), TBrushStyle::Solid}));
    EXPECT_FALSE(c.ClipRegion());
    ic.Done();
    EXPECT_EQ(ic.At(10, 30), 0x00FF00u);
    EXPECT_EQ(ic.At(49, 30), 0x00FF00u);
    // Row 12 is 2 rows into a height of 40, and the step is 40 / 20 = 2, so the second band begins
    // here.
    EXPECT_EQ(ic.At(30, 12), Rgb(TGradPainter::ColorAt(kStart, kEnd, 2, 40)));
}

TEST(GradPaint, ClearBrushDrawsOnlyTheOutline) {
    TImageCanvas ic(60, 60);
    TCanvas& c = *ic.canvas;
    c.Pen = {RGBColor(0, 255, 0), 1, TPenStyle::Solid};
    c.Brush.Style = TBrushStyle::Clear;
    PaintGradientShape(gsRectangle, gpVertical, c, {10, 10, 50, 50}, 0, 0, kStart, kEnd, false);
    ic.Done();
    EXPECT_EQ(ic.At(10, 10), 0x00FF00u);
    EXPECT_EQ(ic.At(30, 30), 0xFFFFFFu);
}

TEST(GradPaint, OutsideTheClipOnlyTheOutlineShows) {
    TImageCanvas ic(100, 100);
    TCanvas& c = *ic.canvas;
    c.Pen = {RGBColor(0, 255, 0), 1, TPenStyle::Solid};
    c.Brush = {clWhite, TBrushStyle::Solid};
    // The context's clip region does not meet the shape: no gradient, but the outline.
    PaintGradientShape(gsRectangle, gpVertical, c, {10, 10, 50, 50}, 0, 0, kStart, kEnd, false,
                       QRegion(60, 60, 30, 30));
    // The canvas had no clip of its own, so it must have none afterwards either.
    EXPECT_FALSE(c.ClipRegion());
    // The canvas's own clip limits the filling too.
    c.SetClipRegion(QRegion(0, 0, 100, 70));
    PaintGradientShape(gsRectangle, gpVertical, c, {55, 55, 95, 95}, 0, 0, kStart, kEnd, false);
    EXPECT_EQ(*c.ClipRegion(), QRegion(0, 0, 100, 70));
    ic.Done();
    EXPECT_EQ(ic.At(10, 30), 0x00FF00u);
    EXPECT_EQ(ic.At(30, 30), 0xFFFFFFu);
    // Row 60 is 5 rows down with a step of 2: 5 / 2 * 2 = 4. Row 80 lies below the canvas clip,
    // which ends at 70, and stays white.
    EXPECT_EQ(ic.At(75, 60), Rgb(TGradPainter::ColorAt(kStart, kEnd, 4, 40)));
    EXPECT_EQ(ic.At(75, 80), 0xFFFFFFu);
}

TEST(GradPaint, SystemColoursAreConvertedBeforeInterpolation) {
    TGradCase g(20, 200);
    g.ic.canvas->Pen.Style = TPenStyle::Clear;
    // Called directly, because TGradCase::Paint fixes the colours to kStart and kEnd.
    PaintGradientShape(gsRectangle, gpVertical, *g.ic.canvas, {0, 0, 20, 200}, 0, 0, SystemColor(COLOR_HIGHLIGHT),
                       clBlack, false);
    const QImage& img = g.ic.Done();
    // The expected start colour is read from the active palette, so the test holds under any
    // theme.
    const TColor hl = QColorToColor(QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(img.pixel(10, 0) & 0xFFFFFF, Rgb(hl));
    EXPECT_EQ(img.pixel(10, 100) & 0xFFFFFF, Rgb(TGradPainter::ColorAt(hl, clBlack, 100, 200)));
}

namespace {
// A box filled with a gradient of the given pattern, as the shape elements fill theirs.
class TGradBoxElement : public TRectGraphicsElement {
public:
    TGradBoxElement(const TFloatRect& box, int pattern) : TRectGraphicsElement(box), pattern(pattern) {}
    void drawOn(IGraphicsContext& context) override {
        TCanvas& canvas = context.getCanvas();
        canvas.Pen = {clBlack, 1, TPenStyle::Solid, TPenMode::Copy};
        canvas.Brush = {clWhite, TBrushStyle::Solid};
        // The pattern is passed on unchecked, so that an invalid one fails inside the painter
        // during playback. The context's clip region goes along, as the gradient is limited by it
        // as well as by the canvas clip.
        PaintGradientShape(gsRectangle, pattern, canvas, context.toDeviceRect(box), 0, 0, kStart, kEnd, false,
                           context.getClipRgn());
    }
    int pattern;
};
}  // namespace

TEST(GradPaint, AFailedGradientReachesWhoeverPrintsAndLeavesTheCanvasAsItWas) {
    TImageCanvas ic(100, 100);
    TCanvas& canvas = *ic.canvas;
    canvas.Pen = {clBlack, 3, TPenStyle::Dash, TPenMode::Copy};
    canvas.Brush = {clWhite, TBrushStyle::Solid};
    canvas.SetClipRegion(QRegion(0, 0, 80, 80));
    // 99 is no known pattern. The ellipse needs a clip of its own, so the checks below show that
    // this clip, too, is undone when the exception leaves.
    EXPECT_EQ(MessageOf([&] { PaintGradientShape(gsEllipse, 99, canvas, TRect{10, 10, 60, 60}, 0, 0, kStart, kEnd, false); }),
              QStringLiteral("TGradPainter.paint"));
    EXPECT_EQ(canvas.Pen, (TCanvasPen{clBlack, 3, TPenStyle::Dash, TPenMode::Copy}));
    EXPECT_EQ(canvas.Brush, (TCanvasBrush{clWhite, TBrushStyle::Solid}));
    EXPECT_EQ(canvas.ClipRegion(), QRegion(0, 0, 80, 80));

    // Played back from a recording (the path of every print), the failure reaches the caller
    // instead of leaving a blank where the gradient should be.
    TGraphicsRecorder recording;
    recording.addElement(std::make_unique<TGradBoxElement>(TFloatRect{1, 1, 10, 10}, 99));
    EXPECT_EQ(MessageOf([&] { recording.playBack(canvas, TDeviceScale{96, 96}, nullptr, TFloatPoint{0, 0}); }),
              QStringLiteral("TGradPainter.paint"));
    EXPECT_EQ(canvas.ClipRegion(), QRegion(0, 0, 80, 80)) << "the painter's clip is restored";
    TGraphicsRecorder good;
    good.addElement(std::make_unique<TGradBoxElement>(TFloatRect{1, 1, 10, 10}, gpVertical));
    // The same canvas still takes a valid recording after the two failures.
    EXPECT_NO_THROW(good.playBack(canvas, TDeviceScale{96, 96}, nullptr, TFloatPoint{0, 0}));
}
