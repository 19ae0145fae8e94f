// What objects hand to a graphics output, and how the placeholder and the ghost look.

#include "TestKinds.h"

#include "document/objects/DrawingContext.h"
#include "document/objects/InvalidElement.h"
#include "graphics/Canvas.h"
#include "graphics/GraphicsOpe.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// Keeps what it is handed.
class TListOutput : public IGraphicsOutput {
public:
    bool isPrinting() const override { return true; }
    // Takes over ownership, so the elements can be examined after PrintOn has returned; their
    // order is the order of the calls.
    void addElement(std::unique_ptr<TGraphicsElement> element) override { Elements.push_back(std::move(element)); }
    void pushClipArea(const TFloatRect&) override {}
    void popClipArea() override {}
    std::vector<std::unique_ptr<TGraphicsElement>> Elements;
};

// A white image with a canvas; 4 device pixels per millimetre.
struct TPixels {
    // The members are destroyed in reverse order: canvas, painter, image. The canvas refers to the
    // painter and the painter to the image, so the declaration order must stay as it is.
    QImage Image{120, 60, QImage::Format_RGB32};
    std::unique_ptr<QPainter> Painter;
    std::unique_ptr<TCanvas> Canvas;
    static constexpr float kDpi = 25.3999f * 4;

    TPixels() {
        Image.fill(Qt::white);
        Painter = std::make_unique<QPainter>(&Image);
        Canvas = std::make_unique<TCanvas>(*Painter);
    }
    // Can be called once for each TPixels: it releases the canvas and then ends the painter, so
    // that the drawing is complete before pixels are read, and a second call would find no canvas.
    void Draw(TGraphicsElement& element) {
        TCanvasWrapper output(*Canvas, TRect{0, 0, 120, 60}, TDeviceScale{kDpi, kDpi}, nullptr);
        element.drawOn(output.Context());
        Canvas.reset();
        Painter->end();
    }
    // The mask removes the alpha byte, which is FF for this image format, so the result can be
    // compared with the plain colour constants.
    QRgb At(int x, int y) const { return Image.pixel(x, y) & 0xFFFFFF; }
    // Accepts blended edge pixels too: a half-covered one is about 255, 127, 127 and passes, while
    // white fails on green and blue.
    bool Reddish(int x, int y) const {
        const QColor c(Image.pixel(x, y));
        return c.red() > 200 && c.green() < 170 && c.blue() < 170;
    }
    // The right and bottom limits are excluded, so AnyRed(48, 27, 53, 33) looks at columns 48 to
    // 52 and rows 27 to 32.
    bool AnyRed(int left, int top, int right, int bottom) const {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (Reddish(x, y)) return true;
        return false;
    }
};

constexpr QRgb kWhite = 0xFFFFFF;
constexpr QRgb kRed = 0xFF0000;

}  // namespace

using Rendering = RegistryTest;

// Coordinates are hundredths of a millimetre and the offset is in millimetres. For shape a the
// left edge is 1000 / 100 + 5 = 15 and the top 2000 / 100 + 7 = 27; for b the right edge is 50 /
// 100 + 5 = 5.5.
TEST_F(Rendering, GroupPrintsMembersLastFirstAsPlaceholdersInMillimetres) {
    TDrawGroup group;
    auto a = MakeShape(1000, 2000, 3000, 4000);
    a->Label = QStringLiteral("a");
    auto b = MakeShape(0, 0, 50, 150);
    b->Label = QStringLiteral("b");
    group.Items().Add(std::move(a));
    group.Items().Add(std::move(b));
    TListOutput output;
    TDrawingContext context;
    group.PrintOn(output, TFloatPoint{5, 7}, context);
    ASSERT_EQ(output.Elements.size(), 2u);
    auto* first = dynamic_cast<TInvalidElement*>(output.Elements[0].get());
    auto* second = dynamic_cast<TInvalidElement*>(output.Elements[1].get());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->text, QStringLiteral("b")) << "the last member is printed first";
    EXPECT_EQ(first->box, (TFloatRect{5, 7, 5.5f, 8.5f}));
    EXPECT_EQ(second->text, QStringLiteral("a"));
    EXPECT_EQ(second->box, (TFloatRect{15, 27, 35, 47}));

    TTestStyled styled;
    try {
        // This class has no printing of its own, so the call ends in the base class, which throws
        // and does not print an empty place in silence.
        styled.PrintOn(output, {}, context);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TDrawObject.PrintOn Called !!!"));
    }
}

// Lines and corners are tested at exact pixels, but the diagonals only within small areas, because
// which pixels a slanted line covers depends on how it is rasterised.
TEST(InvalidElement, WithoutTextDrawsOutlineAndDiagonals) {
    TPixels px;
    TInvalidElement element(TFloatRect{2.5f, 2.5f, 22.5f, 12.5f}, QString());  // device 10, 10, 90, 50
    px.Draw(element);
    EXPECT_EQ(px.At(10, 10), kRed);
    EXPECT_EQ(px.At(89, 10), kRed);
    EXPECT_EQ(px.At(10, 49), kRed);
    EXPECT_EQ(px.At(89, 49), kRed);
    EXPECT_EQ(px.At(50, 10), kRed);
    EXPECT_EQ(px.At(90, 30), kWhite) << "the right edge is excluded";
    EXPECT_EQ(px.At(50, 50), kWhite) << "the bottom edge is excluded";
    EXPECT_TRUE(px.AnyRed(48, 27, 53, 33)) << "the diagonals cross in the middle";
    EXPECT_TRUE(px.AnyRed(14, 11, 17, 14)) << "the diagonal leaves the top-left corner";
    EXPECT_TRUE(px.AnyRed(83, 11, 86, 14)) << "the other one leaves the top-right corner";
    // The diagonals fall 40 pixels over 80, so at column 50 both are at row 30, well below row 15.
    EXPECT_EQ(px.At(50, 15), kWhite) << "between the diagonals";
}

TEST(InvalidElement, TextIsCentredAndClippedToTheRectangle) {
    {
        TPixels px;
        TInvalidElement element(TFloatRect{2.5f, 2.5f, 22.5f, 12.5f}, QStringLiteral("NG"));
        px.Draw(element);
        EXPECT_EQ(px.At(10, 10), kRed) << "the outline is drawn";
        // A diagonal from the corner would pass through this area, for example near column 16, row
        // 13.
        EXPECT_FALSE(px.AnyRed(12, 12, 20, 18)) << "no diagonals with a text";
        EXPECT_TRUE(px.AnyRed(40, 20, 60, 40)) << "the text sits in the middle";
        EXPECT_FALSE(px.AnyRed(11, 11, 30, 49)) << "and not at the left";
    }
    {
        TPixels px;
        TInvalidElement element(TFloatRect{2.5f, 2.5f, 22.5f, 12.5f}, QStringLiteral("NGNGNGNGNGNGNGNGNGNGNGNG"));
        px.Draw(element);
        // Centring a text that is too wide would move its start out of the box and hide the first
        // letters.
        EXPECT_TRUE(px.AnyRed(11, 20, 20, 40)) << "a text wider than the box starts at its left";
        // The areas outside the box must stay empty on the right, above and below, so the clip has
        // to hold for the text and not just for the outline.
        EXPECT_FALSE(px.AnyRed(91, 0, 120, 60)) << "and is cut at its right";
        EXPECT_FALSE(px.AnyRed(0, 0, 120, 9));
        EXPECT_FALSE(px.AnyRed(0, 51, 120, 60));
    }
}

// At 100 logical units per pixel the shape covers 10 to 30 across and 20 to 40 down, and the shift
// of 5 makes that 15 to 35 and 25 to 45. The last pixel drawn is 34, 44, since the right and
// bottom edges are excluded.
TEST_F(Rendering, GhostIsTheBoundingBoxShifted) {
    TCoordSystem system;
    system.LogicalWidth = system.LogicalHeight = 100000;
    system.DeviceWidth = system.DeviceHeight = 1000;  // one pixel per millimetre
    auto shape = MakeShape(1000, 2000, 3000, 4000);   // device 10, 20, 30, 40
    TPixels px;
    // Pen and brush are set here by the caller; the ghost is drawn with whatever the canvas holds.
    px.Canvas->Pen = TCanvasPen{clBlack, 1, TPenStyle::Solid, TPenMode::Copy};
    px.Canvas->Brush.Style = TBrushStyle::Clear;
    shape->DrawGhost(system, *px.Canvas, QPoint(5, 5));
    // The canvas goes first and the painter ends after it, the same order as in Draw, before
    // pixels are read.
    px.Canvas.reset();
    px.Painter->end();
    EXPECT_EQ(px.At(15, 25), 0u);
    EXPECT_EQ(px.At(34, 44), 0u);
    EXPECT_EQ(px.At(35, 45), kWhite);
    // The corner without the shift stays white, so the ghost is drawn only at its new place.
    EXPECT_EQ(px.At(10, 20), kWhite);
    EXPECT_EQ(px.At(25, 35), kWhite) << "a clear brush";
}
