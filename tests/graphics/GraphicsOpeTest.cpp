/*
 * Tests the drawing contexts and the two ways to feed them: CanvasWrapper draws an element as soon
 * as it is added, while TGraphicsRecorder stores elements and clip areas and draws them in
 * playBack, with a scale, an offset and an optional cull rectangle. Both turn millimetres into
 * device pixels and keep a stack of clip regions that must be balanced and must give the caller's
 * clip back, even after an exception. Counters in the test elements show whether drawOn ran, and
 * pixels show where it painted. Canvas state is checked before TImageCanvas::Done, which destroys
 * the canvas.
 */
#include <gtest/gtest.h>

#include "GraphicsTestUtil.h"
#include "graphics/GraphicsOpe.h"

namespace {

// Without alpha, to match TImageCanvas::At, which masks that byte off.
constexpr QRgb kWhite = 0xFFFFFF, kRed = 0xFF0000;

// Overrides nothing, so that calls end in the base class versions of drawOn and getDrawingBox,
// which throw.
class TBareElement : public TGraphicsElement {};

// Throws from drawOn, to see what playback leaves behind.
class TThrowingElement : public TRectGraphicsElement {
public:
    using TRectGraphicsElement::TRectGraphicsElement;
    void drawOn(IGraphicsContext&) override { throw Exception(QStringLiteral("boom")); }
};

// Records what the reference element hands to its image.
class TFakeImage : public IDrawableImage {
public:
    void DrawImage(TCanvas& canvas, const TRect& dest, const std::optional<QRegion>& clip, uint8_t option,
                   const TRect& visible) override {
        // The arguments are copied for checking after the call. The brush style is taken here
        // because it matters what the canvas holds while the image draws, not what it holds later.
        ++calls;
        lastDest = dest;
        lastClip = clip;
        lastOption = option;
        lastVisible = visible;
        brushStyle = canvas.Brush.Style;
    }
    int calls = 0;
    TRect lastDest, lastVisible;
    std::optional<QRegion> lastClip;
    uint8_t lastOption = 0;
    // Starts as Clear, so the Solid that the test expects can come only from a call to DrawImage.
    TBrushStyle brushStyle = TBrushStyle::Clear;
};

// Without an outline, the coloured pixels are exactly the filled area, which lets tests count
// them. The counter, if given, goes up with each drawOn and must outlive the element.
std::unique_ptr<TGraphicsElement> Box(TFloatRect r, TColor fill, int* count = nullptr) {
    return std::make_unique<TTestBoxElement>(r, fill, clNone, count);
}

}  // namespace

TEST(GraphicsElement, BaseOperationsNameTheClass) {
    TImageCanvas ic(4, 4);
    TCanvasWrapperGraphicsContext ctx(*ic.canvas, {}, {}, nullptr);
    TBareElement e;
    TFloatRect box;
    try {
        e.drawOn(ctx);
        // FAIL returns from the test, so a missing exception is reported here and does not run
        // into the catch block.
        FAIL();
    } catch (const EGraphicsOpeException& ex) {
        // The message is built from the runtime class name, namespace included, followed by the
        // operation, so a new element that lacks an override can be found from the text alone.
        EXPECT_EQ(ex.Message(), QStringLiteral("(anonymous namespace)::TBareElement drawOn"));
    }
    try {
        e.getDrawingBox(box);
        FAIL();
    } catch (const EGraphicsOpeException& ex) {
        EXPECT_EQ(ex.Message(), QStringLiteral("(anonymous namespace)::TBareElement getDrawingBox"));
    }
}

TEST(GraphicsContext, DeviceMapping) {
    TImageCanvas ic(4, 4);
    const TDeviceScale s96{96, 96};
    // The wrapper's origin is in pixels and is added after scaling: 25.4 mm at 96 dpi is 96
    // pixels, plus 10 gives 106.
    TCanvasWrapperGraphicsContext wrap(*ic.canvas, {10, 20, 0, 0}, s96, nullptr);
    EXPECT_EQ(wrap.toDeviceX(25.4f), 106);
    EXPECT_EQ(wrap.toDeviceY(12.7f), 68);
    EXPECT_EQ(wrap.toDeviceWidth(25.4f), 96);
    EXPECT_EQ(wrap.toDeviceRect({25.4f, 12.7f, 50.8f, 25.4f}), (TRect{106, 68, 202, 116}));
    // The recorder's offset is in millimetres and is added before scaling: 24.4 + 1 = 25.4 mm,
    // which is 96 pixels.
    TRecorderContext rec(*ic.canvas, nullptr, {1, 1}, s96);
    EXPECT_EQ(rec.toDeviceX(24.4f), 96);
    EXPECT_EQ(rec.toDeviceY(11.7f), 48);
    // 11.7 mm alone is 44.2 pixels; with the offset it would be 48, as for the position above.
    EXPECT_EQ(rec.toDeviceHeight(11.7f), 44);  // no offset on lengths
    // 25.3999 mm per inch, not 25.4: 2540 mm at 600 dpi is 60000.24 pixels.
    TRecorderContext hi(*ic.canvas, nullptr, {}, {600, 300});
    EXPECT_EQ(hi.toDeviceX(2540.0f), 60000);
    EXPECT_EQ(hi.toDeviceY(25.3999f), 300);
    EXPECT_EQ(hi.getScale(), (TDeviceScale{600, 300}));
    TRect clip;
    // False, as the context was made without a clip rectangle.
    EXPECT_FALSE(hi.getClipRect(clip));
}

TEST(GraphicsContext, ClipStackIntersectsAndRestoresThePaintersClip) {
    TImageCanvas ic(40, 40);
    TCanvas& c = *ic.canvas;
    c.SetClipRegion(QRegion(0, 0, 30, 40));  // the clip the caller had before the context
    {
        TCanvasWrapperGraphicsContext ctx(c, {}, {96, 96}, nullptr);
        EXPECT_FALSE(ctx.getClipRgn());
        // QRegion takes x, y, width and height, unlike TRect and TFloatRect, which take right and
        // bottom. This region reaches from 10 to 40 both ways.
        ctx.pushClipRgn(QRegion(10, 10, 30, 30));
        ctx.pushClipRgn(QRegion(0, 0, 20, 20));
        // A push narrows the region beneath it: 10 to 40 met with 0 to 20 leaves 10 to 20, a
        // square of 10 pixels.
        EXPECT_EQ(*ctx.getClipRgn(), QRegion(10, 10, 10, 10));
        EXPECT_EQ(*c.ClipRegion(), QRegion(10, 10, 10, 10));
        ctx.popClipRgn();
        // The canvas is clipped within the caller's clip, the stack keeps the pushed area.
        EXPECT_EQ(*ctx.getClipRgn(), QRegion(10, 10, 30, 30));
        // The caller's clip ends at x = 30, so of the 30 columns pushed only 20 remain on the
        // canvas.
        EXPECT_EQ(*c.ClipRegion(), QRegion(10, 10, 20, 30));
        ctx.popClipRgn();
        EXPECT_EQ(*c.ClipRegion(), QRegion(0, 0, 30, 40));
        EXPECT_FALSE(ctx.getClipRgn());
        try {
            // Popping an empty stack throws instead of touching the caller's clip.
            ctx.popClipRgn();
            FAIL();
        } catch (const EGraphicsOpeException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("ClipStack empty"));
        }
        ctx.pushClipRgn(QRegion(0, 0, 5, 5));
        try {
            // Reports the region left on the stack by throwing, and the caller's clip is in place
            // again all the same, as checked below.
            ctx.CheckClipStackEmpty();
            FAIL();
        } catch (const EGraphicsOpeException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("ClipStack not Empty"));
        }
        EXPECT_EQ(*c.ClipRegion(), QRegion(0, 0, 30, 40));
        ctx.pushClipRgn(QRegion(0, 0, 5, 5));
    }  // destroyed with a region left: no throw, the caller's clip is back
    EXPECT_EQ(*c.ClipRegion(), QRegion(0, 0, 30, 40));
}

TEST(CanvasWrapper, DrawsAtOnceAndClipsForReal) {
    TImageCanvas ic(40, 40);
    TCanvas& c = *ic.canvas;
    // 1 mm = 1 pixel at 25.3999 dpi.
    const TDeviceScale s{static_cast<float>(kMmPerInch), static_cast<float>(kMmPerInch)};
    const TRect visible{0, 0, 10, 10};
    int drawn = 0;
    {
        TCanvasWrapper out(c, {0, 0, 0, 0}, s, &visible);
        EXPECT_FALSE(out.isPrinting());
        // Drawn although it lies outside the clip rectangle: the wrapper does no such test.
        out.addElement(Box({30, 30, 35, 35}, RGBColor(0, 255, 0), &drawn));
        out.pushClipArea({5, 5, 25, 25});
        out.addElement(Box({0, 0, 40, 40}, RGBColor(0, 0, 255)));
        out.pushClipArea({15, 0, 40, 20});
        out.addElement(Box({0, 0, 40, 40}, RGBColor(255, 0, 0)));
        out.popClipArea();
        out.popClipArea();
        // Two pushes, two pops: a third pop finds the stack empty.
        EXPECT_THROW(out.popClipArea(), EGraphicsOpeException);
        out.Finish();
    }
    EXPECT_FALSE(c.ClipRegion());
    ic.Done();
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(ic.At(32, 32), 0x00FF00u);
    EXPECT_EQ(ic.At(16, 6), kRed);  // inside both areas
    EXPECT_EQ(ic.At(10, 10), 0x0000FFu);
    EXPECT_EQ(ic.At(4, 10), kWhite);   // outside the first area
    EXPECT_EQ(ic.At(26, 10), kWhite);
    // The areas share x from 15 to 25 and y from 5 to 20, thus 10 × 15 pixels.
    EXPECT_EQ(CountColor(ic.image, kRed), 10 * 15);
}

TEST(Recorder, PlaysBackAtScaleOffsetAndClip) {
    TGraphicsRecorder rec;
    EXPECT_TRUE(rec.isPrinting());
    int inside = 0, outside = 0, hairH = 0, hairV = 0;
    // Recording draws nothing; the counters move in playBack.
    rec.addElement(Box({0, 0, 10, 10}, RGBColor(255, 0, 0), &inside));
    rec.addElement(Box({50, 50, 60, 60}, RGBColor(0, 255, 0), &outside));
    // Hairlines have boxes of zero height or width; they must not be culled.
    rec.addElement(std::make_unique<TTestLineElement>(TFloatRect{2, 15, 18, 15}, RGBColor(0, 0, 255), &hairH));
    rec.addElement(std::make_unique<TTestLineElement>(TFloatRect{15, 2, 15, 18}, RGBColor(0, 0, 255), &hairV));
    EXPECT_EQ(rec.RecordCount(), 4u);

    TImageCanvas ic(40, 40, 96);
    const TRect clip{0, 0, 40, 40};
    // 1 mm = 1 px at 25.3999 dpi; offset 2 mm; scale ×2 → 2 px per mm.
    const float dpi2 = static_cast<float>(2 * kMmPerInch);
    // The offset {1, 1} is in millimetres and moves everything by 2 pixels. The red box runs from
    // (0 + 1) * 2 = 2 to (10 + 1) * 2 = 22, with 22 excluded, and the box at 50 mm begins at pixel
    // 102, outside the clip rectangle.
    rec.playBack(*ic.canvas, {dpi2, dpi2}, &clip, {1, 1});
    ic.Done();
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(hairH, 1);
    EXPECT_EQ(hairV, 1);
    EXPECT_EQ(ic.At(2, 2), kRed);
    EXPECT_EQ(ic.At(21, 21), kRed);
    EXPECT_EQ(ic.At(22, 22), kWhite);
    // The horizontal line at 15 mm lands on row (15 + 1) * 2 = 32; the vertical one lands on
    // column 32 in the same way.
    EXPECT_EQ(ic.At(10, 32), 0x0000FFu);
    EXPECT_EQ(ic.At(32, 10), 0x0000FFu);

    // The same recording again, elsewhere, with nothing culled.
    TImageCanvas ic2(40, 40);
    // Playback does not use the recording up, so inside rises to 2. Without a clip rectangle the
    // far box is drawn as well, though it falls outside the image.
    rec.playBack(*ic2.canvas, {dpi2, dpi2}, nullptr, {0, 0});
    EXPECT_EQ(outside, 1);
    EXPECT_EQ(inside, 2);
}

TEST(Recorder, CullRulesAtTheClipEdges) {
    // Device boxes at 1 mm = 1 px against the clip rectangle (10, 10, 20, 20), right/bottom excluded.
    struct Case {
        TFloatRect box;
        bool drawn;
    } cases[] = {
        {{12, 12, 14, 14}, true},   // inside
        {{0, 0, 10, 10}, true},     // ends where the clip begins (one pixel of slack)
        {{0, 0, 9, 9}, false},      // wholly before it
        {{20, 12, 25, 14}, true},   // starts on the excluded right edge (slack)
        {{21, 12, 25, 14}, false},  // beyond it
        {{5, 15, 25, 15}, true},    // flat box through the clip
        {{15, 5, 15, 25}, true},    // flat box through the clip
        {{5, 25, 25, 25}, false},   // flat box below
        {{14, 14, 12, 12}, true},   // reversed corners
    };
    const TDeviceScale s{static_cast<float>(kMmPerInch), static_cast<float>(kMmPerInch)};
    const TRect clip{10, 10, 20, 20};
    for (const Case& k : cases) {
        int count = 0;
        TGraphicsRecorder rec;
        rec.addElement(Box(k.box, RGBColor(255, 0, 0), &count));
        TImageCanvas ic(30, 30);
        rec.playBack(*ic.canvas, s, &clip, {});
        // The counter decides, not the pixels: a box let through by the slack may leave no mark
        // inside the clip rectangle.
        EXPECT_EQ(count, k.drawn ? 1 : 0) << k.box.Left << "," << k.box.Top << "," << k.box.Right << "," << k.box.Bottom;
    }
}

TEST(Recorder, RecordedClipAreasNestAndMustBalance) {
    const TDeviceScale s{static_cast<float>(kMmPerInch), static_cast<float>(kMmPerInch)};
    {
        TGraphicsRecorder rec;
        // Clip areas are recorded in order with the elements and apply to what follows them, until
        // their pop.
        rec.pushClipArea({5, 5, 25, 25});
        rec.pushClipArea({15, 0, 40, 20});
        rec.addElement(Box({0, 0, 40, 40}, RGBColor(255, 0, 0)));
        rec.popClipArea();
        rec.popClipArea();
        rec.addElement(Box({38, 38, 40, 40}, RGBColor(0, 0, 255)));
        TImageCanvas ic(40, 40);
        rec.playBack(*ic.canvas, s, nullptr, {});
        EXPECT_FALSE(ic.canvas->ClipRegion());
        ic.Done();
        EXPECT_EQ(CountColor(ic.image, kRed), 10 * 15);
        EXPECT_EQ(ic.At(39, 39), 0x0000FFu);  // drawn unclipped after the last pop
    }
    {
        TGraphicsRecorder rec;
        rec.pushClipArea({5, 5, 25, 25});
        rec.addElement(Box({0, 0, 40, 40}, RGBColor(255, 0, 0)));
        TImageCanvas ic(40, 40);
        ic.canvas->SetClipRegion(QRegion(0, 0, 20, 40));
        try {
            // Nothing checks the balance while recording. The missing pop shows at the end of the
            // playback, and the caller's clip is still put back.
            rec.playBack(*ic.canvas, s, nullptr, {});
            FAIL();
        } catch (const EGraphicsOpeException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("ClipStack not Empty"));
        }
        EXPECT_EQ(*ic.canvas->ClipRegion(), QRegion(0, 0, 20, 40));
    }
    {
        TGraphicsRecorder rec;
        // A pop without a push is recorded without complaint and throws in playBack, where the
        // stack turns out to be empty.
        rec.popClipArea();
        TImageCanvas ic(10, 10);
        EXPECT_THROW(rec.playBack(*ic.canvas, s, nullptr, {}), EGraphicsOpeException);
    }
}

TEST(Recorder, ExceptionDuringPlaybackRestoresTheClip) {
    TGraphicsRecorder rec;
    rec.pushClipArea({0, 0, 5, 5});
    // Throws while the area is still pushed, so the recorded pop is not reached and playBack
    // itself has to restore the clip.
    rec.addElement(std::make_unique<TThrowingElement>(TFloatRect{0, 0, 1, 1}));
    rec.popClipArea();
    TImageCanvas ic(10, 10);
    EXPECT_THROW(rec.playBack(*ic.canvas, {96, 96}, nullptr, {}), Exception);
    EXPECT_FALSE(ic.canvas->ClipRegion());
}

TEST(Recorder, EmptyRecordingLeavesTheCanvasAlone) {
    TGraphicsRecorder rec;
    EXPECT_TRUE(rec.IsEmpty());
    TImageCanvas ic(10, 10);
    ic.canvas->SetClipRegion(QRegion(1, 1, 2, 2));
    rec.playBack(*ic.canvas, {96, 96}, nullptr, {});
    EXPECT_EQ(*ic.canvas->ClipRegion(), QRegion(1, 1, 2, 2));
    ic.Done();
    // All 10 × 10 pixels are still white.
    EXPECT_EQ(CountColor(ic.image, kWhite), 100);
}

TEST(RefGraphicElement, HandsDestClipAndVisibleToTheImage) {
    const TDeviceScale s{static_cast<float>(kMmPerInch), static_cast<float>(kMmPerInch)};
    auto image = std::make_shared<TFakeImage>();
    TImageCanvas ic(40, 40);
    const TRect visible{0, 0, 15, 15};
    TCanvasWrapper out(*ic.canvas, {0, 0, 0, 0}, s, &visible);
    out.addElement(std::make_unique<TRefGraphicElement>(TFloatRect{10, 10, 30, 30}, image, 1));
    EXPECT_EQ(image->calls, 1);
    EXPECT_EQ(image->lastDest, (TRect{10, 10, 30, 30}));
    // The visible part is the destination met with the wrapper's rectangle: 10 to 30 and 0 to 15
    // leave 10 to 15.
    EXPECT_EQ(image->lastVisible, (TRect{10, 10, 15, 15}));
    // With no area pushed the image gets no clip at all, rather than an empty region, which would
    // hide everything.
    EXPECT_FALSE(image->lastClip);
    EXPECT_EQ(image->lastOption, 1);
    EXPECT_EQ(image->brushStyle, TBrushStyle::Solid);
    out.pushClipArea({0, 0, 12, 40});
    out.addElement(std::make_unique<TRefGraphicElement>(TFloatRect{10, 10, 30, 30}, image, 0));
    ASSERT_TRUE(image->lastClip);
    // The clip is the pushed area as it stands, not cut down to the visible rectangle; the image
    // gets the two separately.
    EXPECT_EQ(*image->lastClip, QRegion(0, 0, 12, 40));
    out.popClipArea();
    // Wholly outside the visible rectangle: the image is not asked.
    out.addElement(std::make_unique<TRefGraphicElement>(TFloatRect{20, 20, 30, 30}, image, 0));
    // Still 2, from the two calls before.
    EXPECT_EQ(image->calls, 2);
}
