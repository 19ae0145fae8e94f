/*
 * Builds 30 drawing objects in four rows on a card measured in millimetres, and separately probes
 * a rendered image of that card at the matching positions. MakeShapeCard turns the millimetres
 * into the hundredths the objects store and hands ownership of the objects to the caller.
 * ExpectShapeCard shares no layout data with it: both repeat the same pitches and sizes as
 * literals, such as 11 and 14.5 mm per column, so moving a shape means moving its probes as well.
 * Whatever draws the objects in between must put the card's corner at the offset given to the
 * checks.
 */
#include "ShapeCard.h"

#include "ShapeTestUtil.h"

#include "document/objects/DrawEllipse.h"
#include "document/objects/DrawLine.h"
#include "document/objects/DrawRectangle.h"

#include <gtest/gtest.h>

namespace {

// TColor keeps red in its low byte and blue in its third, the reverse of the pixel values read
// from the image. kPale is red FF, green F0, blue E0 and is therefore looked up below as 0xFFF0E0,
// while kGreen reads the same both ways.
constexpr TColor kBlue = 0xFF0000, kRed = 0x0000FF, kYellow = 0x00FFFF, kGreen = 0x008000, kPale = 0xE0F0FF;

// Takes millimetres and stores hundredths, so 12.5 becomes 1250. int() cuts off the fraction,
// which loses nothing for the whole and half millimetres used here because a float holds halves
// exactly.
std::unique_ptr<TDrawRectangle> Rect(float l, float t, float r, float b) {
    auto rect = std::make_unique<TDrawRectangle>();
    rect->RectProperty().Rect = TCoordRect(int(l * 100), int(t * 100), int(r * 100), int(b * 100));
    return rect;
}

std::unique_ptr<TDrawEllipse> Ellipse(float l, float t, float r, float b) {
    auto e = std::make_unique<TDrawEllipse>();
    e->RectProperty().Rect = TCoordRect(int(l * 100), int(t * 100), int(r * 100), int(b * 100));
    return e;
}

// The 2.5 mm arrow length is what the arrow probes in ExpectShapeCard are computed from. The wing
// angle is left at the object's default unless the caller changes it, as the 45° line does.
std::unique_ptr<TDrawLine> Line(float x1, float y1, float x2, float y2, TArrowKind kind) {
    auto line = std::make_unique<TDrawLine>();
    line->StEdProperty().Start = TCoordPoint(int(x1 * 100), int(y1 * 100));
    line->StEdProperty().End = TCoordPoint(int(x2 * 100), int(y2 * 100));
    line->LineProperty().Width.Value = 30;
    line->ArrowProperty().ArrowKind = kind;
    line->ArrowProperty().ArrowLength.Value = 250;
    return line;
}

// The two ends differ in green alone, 0 for red and 255 for yellow. Green thus tells how far along
// the gradient a pixel lies, while red has to stay 255 throughout.
void Gradient(TFillProperty& fill, TGradPattern pattern) {
    fill.Kind = TFillKind::Gradient;
    fill.BrushStyle = TBrushStyle::Solid;
    fill.Color = kRed;
    fill.Color2 = kYellow;
    fill.GradPattern = pattern;
}

}  // namespace

std::vector<std::unique_ptr<TDrawObject>> MakeShapeCard() {
    std::vector<std::unique_ptr<TDrawObject>> objects;
    // Row 1: the eight brush styles.
    const TBrushStyle brushes[] = {TBrushStyle::Solid,     TBrushStyle::Clear,     TBrushStyle::Horizontal, TBrushStyle::Vertical,
                                   TBrushStyle::FDiagonal, TBrushStyle::BDiagonal, TBrushStyle::Cross,      TBrushStyle::DiagCross};
    // Column i starts at 3 + 11i mm and is 9.5 mm wide, leaving 1.5 mm of white between boxes. The
    // last one ends at 89.5 mm, inside the 91 mm card.
    for (int i = 0; i < 8; ++i) {
        auto r = Rect(3 + i * 11, 3, 12.5f + i * 11, 11);
        r->FillProperty().BrushStyle = brushes[i];
        r->FillProperty().Color = kBlue;
        r->LineProperty().Width.Value = 20;
        objects.push_back(std::move(r));
    }
    // Row 2: the six gradient patterns.
    for (int i = 0; i < 6; ++i) {
        auto r = Rect(3 + i * 14.5f, 14, 15 + i * 14.5f, 24);
        // The column number is the enum value, and the checks count on column 0 being vertical and
        // column 1 horizontal.
        Gradient(r->FillProperty(), static_cast<TGradPattern>(i));
        r->LineProperty().Width.Value = 30;
        objects.push_back(std::move(r));
    }
    // Row 3: the six outline styles, 0.8 mm wide (the dashed ones are one pixel).
    for (int i = 0; i < 6; ++i) {
        auto r = Rect(3 + i * 14.5f, 27, 15 + i * 14.5f, 37);
        r->LineProperty().Style = static_cast<TPenStyle>(i);
        r->LineProperty().Width.Value = 80;
        r->LineProperty().Color = kGreen;
        // The last style has no outline, so without a filling this box would leave no mark to
        // check.
        if (i == 5) {
            r->FillProperty().BrushStyle = TBrushStyle::Solid;
            r->FillProperty().Color = kPale;
        }
        objects.push_back(std::move(r));
    }
    // Row 4: rounded corners, ellipses, arrows.
    auto round = Rect(3, 40, 15, 52);
    round->RoundProperty().Corner = TCoordPoint(400, 400);
    round->FillProperty().BrushStyle = TBrushStyle::Solid;
    round->FillProperty().Color = kPale;
    round->LineProperty().Width.Value = 50;
    round->LineProperty().Color = kRed;
    objects.push_back(std::move(round));
    auto oval = Rect(17, 40, 31, 52);
    oval->RoundProperty().Corner = TCoordPoint(800, 300);
    oval->RoundProperty().Independent = true;
    Gradient(oval->FillProperty(), gpRadial);
    oval->LineProperty().Width.Value = 30;
    objects.push_back(std::move(oval));
    auto ellipse = Ellipse(33, 40, 45, 52);
    ellipse->FillProperty().BrushStyle = TBrushStyle::Solid;
    ellipse->FillProperty().Color = kBlue;
    ellipse->LineProperty().Style = TPenStyle::Dash;
    objects.push_back(std::move(ellipse));
    auto ring = Ellipse(47, 40, 61, 52);
    Gradient(ring->FillProperty(), gpConcentric);
    ring->LineProperty().Width.Value = 40;
    objects.push_back(std::move(ring));
    // The index doubles as two bits, bit 0 for an arrow at the start and bit 1 for one at the end.
    // ExpectShapeCard decodes it that way, so the order must stay.
    const TArrowKind kinds[] = {TArrowKind::None, TArrowKind::Start, TArrowKind::End, TArrowKind::Both};
    for (int i = 0; i < 4; ++i) objects.push_back(Line(64, 41 + i * 3, 88, 41 + i * 3, kinds[i]));
    auto diagonal = Line(64, 53, 72, 53, TArrowKind::Both);
    diagonal->ArrowProperty().ArrowAngle = 45;
    diagonal->LineProperty().Style = TPenStyle::Dot;
    diagonal->LineProperty().Color = kRed;
    objects.push_back(std::move(diagonal));
    auto slanted = Line(75, 53.5f, 88, 52, TArrowKind::End);
    slanted->LineProperty().Width.Value = 10;
    slanted->LineProperty().Color = kBlue;
    objects.push_back(std::move(slanted));
    return objects;
}

namespace {

// Pixels of the page at card positions in millimetres.
struct TPage {
    const QImage& image;
    int dpi;
    TFloatPoint offset;
    // Rounds to the nearest pixel: at 150 dpi, 7.9 mm is 46.65 pixels and gives 47.
    int Px(float mm) const { return static_cast<int>(std::nearbyint(mm * static_cast<long double>(dpi) / kMmPerInch)); }
    // The mask drops the alpha byte, so the result can be compared with plain RRGGBB constants.
    QRgb Rgb(float x, float y) const { return image.pixel(Px(x + offset.X), Px(y + offset.Y)) & 0xFFFFFF; }
    QColor At(float x, float y) const { return QColor(Rgb(x, y)); }
    // Share of the pixels in the card rectangle that equal rgb.
    double Share(float l, float t, float r, float b, QRgb rgb) const {
        // The offset is added before rounding, and the right and bottom edges are exclusive. The
        // rectangle must cover at least one pixel each way, since an empty one divides 0 by 0 and
        // yields NaN.
        const int L = Px(l + offset.X), T = Px(t + offset.Y), R = Px(r + offset.X), B = Px(b + offset.Y);
        int n = 0;
        for (int y = T; y < B; ++y)
            for (int x = L; x < R; ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == rgb) ++n;
        return double(n) / ((R - L) * (B - T));
    }
};

}  // namespace

void ExpectShapeCard(const QImage& image, int dpi, TFloatPoint offset) {
    const TPage page{image, dpi, offset};
    // The whole card has to fit before any pixel is read. A failed ASSERT leaves only this
    // function; the calling test carries on.
    ASSERT_GE(image.width(), page.Px(offset.X + 91));
    ASSERT_GE(image.height(), page.Px(offset.Y + 55));

    // Brushes: solid fills, clear leaves white, hatches leave gaps.
    EXPECT_EQ(page.Rgb(7.75f, 7), kBluePx);
    EXPECT_EQ(page.Rgb(18.75f, 7), kWhitePx);
    for (int i = 2; i < 8; ++i) {
        SCOPED_TRACE(testing::Message() << "brush " << i);
        const float l = 3 + i * 11;
        // The window stays 1 mm inside the box on every side, which keeps the outline out of the
        // count.
        const double share = page.Share(l + 1, 4, l + 8.5f, 10, kBluePx);
        EXPECT_GT(share, 0.05);
        EXPECT_LT(share, 0.6);
    }
    // Gradients from red to yellow: green grows along the pattern's direction.
    EXPECT_LT(page.At(9, 14.7f).green(), 60) << "vertical: red at the top";
    EXPECT_GT(page.At(9, 23.3f).green(), 190) << "and yellow at the bottom";
    EXPECT_NEAR(page.At(9, 14.7f).green(), page.At(14, 14.7f).green(), 5) << "in horizontal bands";
    EXPECT_LT(page.At(18.2f, 19).green(), 60) << "horizontal: red at the left";
    EXPECT_GT(page.At(28.9f, 19).green(), 190);
    for (int i = 2; i < 6; ++i) {
        SCOPED_TRACE(testing::Message() << "pattern " << i);
        const float l = 3 + i * 14.5f;
        EXPECT_EQ(page.At(l + 6, 19).red(), 255);
        EXPECT_NE(page.At(l + 0.8f, 14.8f).green(), page.At(l + 6, 19).green()) << "the colour changes across the shape";
        EXPECT_EQ(page.Rgb(l + 6, 14.1f), kBlackPx) << "the outline over the gradient";
    }
    // Outline styles: a solid 0.8 mm outline inside the edge, dashes on it, none at all.
    EXPECT_EQ(page.Rgb(3.4f, 32), 0x008000u);
    EXPECT_EQ(page.Rgb(2.8f, 32), kWhitePx);
    EXPECT_EQ(page.Rgb(4.2f, 32), kWhitePx) << "0.8 mm wide";
    for (int i = 1; i < 5; ++i) {
        SCOPED_TRACE(testing::Message() << "style " << i);
        const float l = 3 + i * 14.5f;
        // One pixel is 25.4 / dpi mm wide. The extra 0.01 mm carries the strip just past that, so
        // after rounding it still spans at least one column, the one holding the dashes.
        const double share = page.Share(l, 27.5f, l + 0.01f + 25.3999f / dpi, 36.5f, 0x008000);
        EXPECT_GT(share, 0.2) << "dashes on the edge";
        EXPECT_LT(share, 0.95) << "with gaps";
        EXPECT_EQ(page.Share(l + 0.3f, 27.5f, l + 1, 36.5f, 0x008000), 0.0) << "nothing inside";
    }
    EXPECT_EQ(page.Share(75.5f + 0.05f, 27.05f, 84.5f, 36.95f, 0xFFF0E0), 1.0) << "no outline: the filling reaches the edges";
    // Rounded corners: the corner is cut, the edges are drawn.
    EXPECT_EQ(page.Rgb(3.2f, 40.2f), kWhitePx);
    EXPECT_EQ(page.Rgb(9, 40.2f), kRedPx);
    EXPECT_EQ(page.Rgb(9, 46), 0xFFF0E0u);
    // The probe is 0.3 mm inside the box, where square corners would show the outline. The next
    // one, 4.5 mm from the left, is past the curve and back on the straight top edge.
    EXPECT_EQ(page.Rgb(17.3f, 40.3f), kWhitePx) << "independent corners 8 × 3 mm";
    EXPECT_EQ(page.Rgb(21.5f, 40.1f), kBlackPx);
    // Ellipses.
    EXPECT_EQ(page.Rgb(39, 46), kBluePx);
    EXPECT_EQ(page.Rgb(33.5f, 40.5f), kWhitePx);
    EXPECT_EQ(page.At(54, 46).red(), 255);
    EXPECT_EQ(page.Rgb(47.5f, 40.5f), kWhitePx);
    // Arrows: wings 2.5 mm long at 30°, about 2.17 mm along and 1.25 mm off the line.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "arrow kind " << i);
        const float y = 41 + i * 3;
        EXPECT_EQ(page.Rgb(76, y), kBlackPx) << "the line";
        const bool atStart = i & 1, atEnd = i & 2;
        // Between 1 and 1.8 mm from the tip a 30° wing is 0.58 to 1.04 mm off the line, inside
        // this window. The stroke itself reaches only 0.15 mm from its middle and cannot be
        // counted by mistake.
        EXPECT_EQ(page.Share(65, y - 1.2f, 65.8f, y - 0.4f, kBlackPx) > 0, atStart);
        EXPECT_EQ(page.Share(86.2f, y + 0.4f, 87, y + 1.2f, kBlackPx) > 0, atEnd);
    }
}
