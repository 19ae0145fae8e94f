// How outlines, fillings, rectangles and ellipses come out on the device: the pen chosen for an
// outline at a resolution, the outline kept inside the object's rectangle, and the shapes
// that draw nothing.

#include "ShapeTestUtil.h"

#include "document/objects/DrawEllipse.h"
#include "document/objects/DrawRectangle.h"

#include <gtest/gtest.h>

namespace {

// The default colour is red in TColor order, which shows up as kRedPx in the image.
TLineProperty Outline(int32_t width, TPenStyle style, TColor color = 0x0000FF) {
    TLineProperty p;
    p.Width.Value = width;
    p.Style = style;
    p.Color = color;
    return p;
}

TFillProperty Brush(TBrushStyle style, TColor color) {
    TFillProperty p;
    p.BrushStyle = style;
    p.Color = color;
    return p;
}

}  // namespace

// Covers both halves of choosing a pen: DevicePenWidth gives the width in pixels, and SetUpPen
// puts width, style, colour and mode on the canvas.
TEST(OutlinePen, WidthTable) {
    struct Case {
        const char* Name;
        int32_t Width;  // hundredths of a millimetre
        TPenStyle Style;
        float DpiX, DpiY;
        int WantWidth;
        TPenStyle WantStyle;
    };
    // Each axis is rounded on its own before averaging. 1 mm at 300 × 600 dpi is 12 and 24 pixels,
    // so 18; 0.1 mm is 1 and 2, and 1.5 goes to the even 2. Solid pens are then raised to at least
    // 1 pixel, except that width 0 means no outline. Dashed styles ignore the width altogether, so
    // even 0 gives a 1-pixel pen.
    const Case cases[] = {
        {"1 mm at 300 dpi: 12 pixels on each axis", 100, TPenStyle::Solid, 300, 300, 12, TPenStyle::Solid},
        {"0.01 mm at 96 dpi maps to 0 and is drawn 1 pixel wide", 1, TPenStyle::Solid, 96, 96, 1, TPenStyle::Solid},
        {"0.3 mm at 96 dpi", 30, TPenStyle::Solid, 96, 96, 1, TPenStyle::Solid},
        {"0.5 mm at 600 dpi", 50, TPenStyle::Solid, 600, 600, 12, TPenStyle::Solid},
        {"averaged over unequal axes", 100, TPenStyle::Solid, 300, 600, 18, TPenStyle::Solid},
        {"averaged: (1 + 2) / 2 rounds to even", 10, TPenStyle::Solid, 300, 600, 2, TPenStyle::Solid},
        {"width 0 draws no outline", 0, TPenStyle::Solid, 600, 600, 0, TPenStyle::Clear},
        {"a negative width from a file draws the thinnest pen", -50, TPenStyle::Solid, 300, 300, 1, TPenStyle::Solid},
        {"dashes need a one-pixel pen", 200, TPenStyle::Dash, 600, 600, 1, TPenStyle::Dash},
        {"dots too", 200, TPenStyle::Dot, 96, 96, 1, TPenStyle::Dot},
        {"dash-dot-dot with width 0", 0, TPenStyle::DashDotDot, 96, 96, 1, TPenStyle::DashDotDot},
        {"none", 100, TPenStyle::Clear, 300, 300, 0, TPenStyle::Clear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QImage image(4, 4, QImage::Format_RGB32);
        QPainter painter(&image);
        TCanvas canvas(painter);
        // Width, colour and mode start out different from what every case expects, so a value
        // SetUpPen forgot to write would be noticed.
        canvas.Pen = TCanvasPen{clWhite, 99, TPenStyle::Dot, TPenMode::Xor};
        TCanvasWrapperGraphicsContext context(canvas, TRect{}, TDeviceScale{c.DpiX, c.DpiY}, nullptr);
        // Three different colour bytes, so swapped channels would fail the colour check.
        const TLineProperty line = Outline(c.Width, c.Style, 0x00336699);
        EXPECT_EQ(line.DevicePenWidth(context), c.WantWidth);
        line.SetUpPen(context);
        EXPECT_EQ(canvas.Pen.Width, c.WantWidth);
        EXPECT_EQ(canvas.Pen.Style, c.WantStyle);
        EXPECT_EQ(canvas.Pen.Mode, TPenMode::Copy);
        EXPECT_EQ(canvas.Pen.Color, 0x00336699u);
    }
}

TEST(RectangleElement, SolidOutlineLiesInsideTheRectangle) {
    // 1 mm at 300 dpi: a 12-pixel pen; the box 10..30 × 10..20 mm is device 118..354 × 118..236.
    TDpiImage px(40, 30, 300);
    // The final argument selects drawing for a printer rather than for the screen.
    TRectangleElement element({10, 10, 30, 20}, 0, 0, Outline(100, TPenStyle::Solid), Brush(TBrushStyle::Clear, 0), true);
    px.Draw(element);
    // Done() comes after the last Draw and before the pixels are read; the other tests keep to the
    // same order.
    px.Done();
    const int left = px.Px(10), right = px.Px(30), top = px.Px(10), bottom = px.Px(20), midY = px.Px(15), midX = px.Px(20);
    ASSERT_EQ(left, 118);
    ASSERT_EQ(right, 354);
    // Looks at a single pixel row and starts 3 pixels outside the box to catch spilling. The pen
    // should cover 118..129 and 342..353, which makes 24. A pen centred on the edges would cover 9
    // pixels on each side within this row, giving 18.
    EXPECT_EQ(px.Count(left - 3, midY, right + 3, midY + 1, kRedPx), 24) << "12 pixels on each side";
    EXPECT_EQ(px.At(left - 1, midY), kWhitePx);
    EXPECT_EQ(px.At(left, midY), kRedPx);
    EXPECT_EQ(px.At(left + 11, midY), kRedPx);
    EXPECT_EQ(px.At(left + 12, midY), kWhitePx);
    EXPECT_EQ(px.At(right - 1, midY), kRedPx);
    EXPECT_EQ(px.At(right, midY), kWhitePx) << "the right edge is outside";
    EXPECT_EQ(px.Count(midX, top - 3, midX + 1, bottom + 3, kRedPx), 24);
    EXPECT_EQ(px.At(midX, top), kRedPx);
    EXPECT_EQ(px.At(midX, bottom - 1), kRedPx);
    EXPECT_EQ(px.At(midX, bottom), kWhitePx);
    // The bottom bound is exclusive, so the scan ends at the row just above the outline.
    EXPECT_EQ(px.CountNot(0, 0, px.Image.width(), top, kWhitePx), 0) << "nothing above the rectangle";
}

TEST(RectangleElement, DashedAndMissingOutlinesAreNotInsetByTheirWidth) {
    {
        // A 2 mm dashed outline is one pixel on the rectangle's edge, not 1 mm inside it.
        TDpiImage px(40, 30, 300);
        TRectangleElement element({10, 10, 30, 20}, 0, 0, Outline(200, TPenStyle::Dash), Brush(TBrushStyle::Clear, 0), true);
        px.Draw(element);
        px.Done();
        const int left = px.Px(10), top = px.Px(10), bottom = px.Px(20);
        // The left edge is 118 pixels high. A minimum of 20 leaves the dash lengths open and still
        // demands a dashed line there.
        EXPECT_GT(px.Count(left, top, left + 1, bottom, kRedPx), 20) << "dashes on the left edge";
        // The window leaves out the outermost row and column on all four sides, where the dashes
        // belong. An inset of half of 2 mm would put them about 12 pixels further in and fail
        // here.
        EXPECT_EQ(px.Count(left + 1, top + 1, px.Px(30) - 1, bottom - 1, kRedPx), 0) << "and nothing inside";
    }
    {
        // No outline: the filling reaches the edges.
        TDpiImage px(40, 30, 300);
        TRectangleElement element({10, 10, 30, 20}, 0, 0, Outline(200, TPenStyle::Clear), Brush(TBrushStyle::Solid, 0xFF0000), true);
        px.Draw(element);
        px.Done();
        const int left = px.Px(10), right = px.Px(30), top = px.Px(10), bottom = px.Px(20);
        // All 236 × 118 = 27848 pixels must be blue. An inset taken from the unused 2 mm width
        // would leave a white rim and lower the count.
        EXPECT_EQ(px.Count(left, top, right, bottom, kBluePx), (right - left) * (bottom - top));
        EXPECT_EQ(px.At(left - 1, top), kWhitePx);
        EXPECT_EQ(px.At(right, bottom - 1), kWhitePx);
    }
    {
        // Neither outline nor brush: nothing at all, whatever the rounding or the hatch colour.
        TDpiImage px(40, 30, 300);
        TRectangleElement element({10, 10, 30, 20}, 3, 3, Outline(100, TPenStyle::Clear), Brush(TBrushStyle::Clear, 0), true);
        px.Draw(element);
        // The rectangle has no outline because of its style, the ellipse because its solid pen has
        // width 0. Both ways must draw nothing.
        TEllipseElement ellipse({10, 10, 30, 20}, Outline(0, TPenStyle::Solid), Brush(TBrushStyle::Clear, 0), true);
        px.Draw(ellipse);
        EXPECT_EQ(px.Done().pixel(0, 0) & 0xFFFFFF, kWhitePx);
        EXPECT_EQ(px.CountNot(0, 0, px.Image.width(), px.Image.height(), kWhitePx), 0);
    }
}

TEST(RectangleElement, RoundedCornersHatchesAndGradients) {
    {
        // Corners rounded by a 6 mm ellipse: the corner pixel stays white, the edges are drawn.
        TDpiImage px(40, 30, 150);
        TRectangleElement element({5, 5, 35, 25}, 6, 6, Outline(50, TPenStyle::Solid), Brush(TBrushStyle::Solid, 0xFF0000), false);
        px.Draw(element);
        px.Done();
        // With 3 mm half-axes the corner curve is centred at (8, 8) mm. This probe is about 4.1 mm
        // from there, so it falls outside the curve although it is inside the box.
        EXPECT_EQ(px.AtMm(5.1f, 5.1f), kWhitePx);
        EXPECT_EQ(px.AtMm(20, 5.1f), kRedPx);
        EXPECT_EQ(px.AtMm(5.1f, 15), kRedPx);
        EXPECT_EQ(px.AtMm(20, 15), kBluePx);
    }
    {
        // A hatch leaves the background between its lines.
        TDpiImage px(40, 30, 150);
        TRectangleElement element({5, 5, 35, 25}, 0, 0, Outline(0, TPenStyle::Solid), Brush(TBrushStyle::Horizontal, 0xFF0000), false);
        px.Draw(element);
        px.Done();
        const int blue = px.Count(px.Px(10), px.Px(10), px.Px(30), px.Px(20), kBluePx);
        // The window is 118 × 59 = 6962 pixels, so fewer than 2320 may be blue. It starts 5 mm
        // inside the box, away from the edges.
        const int all = (px.Px(30) - px.Px(10)) * (px.Px(20) - px.Px(10));
        EXPECT_GT(blue, 0);
        EXPECT_LT(blue, all / 3);
    }
    {
        // A vertical gradient from black to white, fine bands when printing, outline on top.
        TDpiImage px(40, 30, 300);
        TFillProperty fill;
        fill.Kind = TFillKind::Gradient;
        fill.BrushStyle = TBrushStyle::Solid;
        fill.Color = clBlack;
        fill.Color2 = clWhite;
        fill.GradPattern = gpVertical;
        TRectangleElement element({5, 5, 35, 25}, 0, 0, Outline(100, TPenStyle::Solid), fill, true);
        px.Draw(element);
        px.Done();
        // The 1 mm outline takes up 5..6 and 24..25 mm, so the outer probes sit half a millimetre
        // inside it. They are 7.5 % and 92.5 % of the way down, which is about 19 and 236 on the
        // grey scale.
        const QColor nearTop(px.AtMm(20, 6.5f)), nearBottom(px.AtMm(20, 23.5f)), middle(px.AtMm(20, 15));
        EXPECT_LT(nearTop.red(), 40);
        EXPECT_GT(nearBottom.red(), 215);
        EXPECT_NEAR(middle.red(), 127, 20);
        EXPECT_EQ(nearTop.red(), nearTop.blue()) << "grey";
        EXPECT_EQ(px.AtMm(20, 5.2f), kRedPx) << "the outline is drawn over the gradient";
        EXPECT_EQ(px.AtMm(34.8f, 15), kRedPx);
        EXPECT_EQ(px.AtMm(35.2f, 15), kWhitePx);
    }
}

TEST(EllipseElement, FillsTheInscribedEllipseInsideItsOutline) {
    TDpiImage px(40, 30, 300);
    TEllipseElement element({5, 5, 35, 25}, Outline(100, TPenStyle::Solid), Brush(TBrushStyle::Solid, 0xFF0000), true);
    px.Draw(element);
    px.Done();
    EXPECT_EQ(px.AtMm(20, 15), kBluePx);
    // Relative to the centre (20, 15) and half-axes 15 and 10, this point gives 0.87 + 0.81 =
    // 1.68. Anything over 1 is outside the ellipse.
    EXPECT_EQ(px.AtMm(6, 6), kWhitePx) << "the corners of the box stay empty";
    EXPECT_EQ(px.AtMm(5.3f, 15), kRedPx) << "the outline touches the box's left edge from inside";
    EXPECT_EQ(px.AtMm(4.9f, 15), kWhitePx);
    // The outline covers the last millimetre above 25 mm at the bottom, so the probe at 24.7 is
    // red and the one at 25.1 is already outside.
    EXPECT_EQ(px.AtMm(20, 24.7f), kRedPx);
    EXPECT_EQ(px.AtMm(20, 25.1f), kWhitePx);

    // The gradient variant fills the ellipse only.
    TDpiImage g(40, 30, 150);
    TFillProperty fill;
    fill.Kind = TFillKind::Gradient;
    fill.BrushStyle = TBrushStyle::Solid;
    fill.Color = 0x0000FF;
    fill.Color2 = 0xFF0000;
    fill.GradPattern = gpConcentric;
    // The clear style switches the outline off despite its width, so the probes below see only the
    // gradient or the background.
    TEllipseElement gradient({5, 5, 35, 25}, Outline(20, TPenStyle::Clear), fill, false);
    g.Draw(gradient);
    g.Done();
    EXPECT_EQ(g.AtMm(6, 6), kWhitePx);
    EXPECT_NE(g.AtMm(20, 15), kWhitePx);
    // 1 mm from the left edge at mid-height is still inside the ellipse. Only a difference is
    // demanded, which leaves open which of the two colours lies in the middle.
    EXPECT_NE(g.AtMm(6, 15), g.AtMm(20, 15)) << "the colour changes from the outside in";
}
