/*
 * Checks region construction, sharing and combination, then how a clipper applies regions to a
 * canvas and takes them back. The region tests compare the reported kind, the bounds and the
 * underlying QRegion, and tell an empty region from one that holds no data at all. The clipper
 * tests share one state, the canvas's current clip: a push saves it and combines it with the new
 * region, and a pop or the clipper's destruction brings a saved clip back.
 */
#include <gtest/gtest.h>

#include "GraphicsTestUtil.h"
#include "graphics/Region.h"

TEST(Region, KindsAndBounds) {
    // Right and bottom edges are exclusive, so {0, 0, 0, 0} covers nothing. A round rectangle with
    // zero-sized corners counts as a plain rectangle.
    struct Case {
        TRegion region;
        int kind;
        TRect bounds;
    } cases[] = {
        {TRegion::CreateRect({0, 0, 0, 0}), NULLREGION_KIND, {0, 0, 0, 0}},
        {TRegion::CreateRect({2, 3, 12, 8}), SIMPLEREGION_KIND, {2, 3, 12, 8}},
        {TRegion::CreateRect({12, 8, 2, 3}), SIMPLEREGION_KIND, {2, 3, 12, 8}},  // corners normalised
        {TRegion::CreateEllipse({0, 0, 40, 20}), COMPLEXREGION_KIND, {0, 0, 40, 20}},
        {TRegion::CreateRoundRect({0, 0, 40, 20}, {10, 10}), COMPLEXREGION_KIND, {0, 0, 40, 20}},
        {TRegion::CreateRoundRect({0, 0, 40, 20}, {0, 0}), SIMPLEREGION_KIND, {0, 0, 40, 20}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.region.GetKind(), c.kind);
        TRect b;
        c.region.getBounds(b);
        EXPECT_EQ(b, c.bounds);
    }
    // A default-constructed region differs from the empty one above: it has a null handle, and
    // asking for its bounds throws instead of giving a zero rectangle.
    TRegion none;
    EXPECT_FALSE(none.HasData());
    EXPECT_EQ(none.GetHandle(), nullptr);
    TRect b;
    try {
        none.getBounds(b);
        FAIL();
    } catch (const ERegionException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TRegion.getBounds"));
    }
}

TEST(Region, EllipseAndRoundRectShapes) {
    const TRegion e = TRegion::CreateEllipse({0, 0, 100, 50});
    const QRegion& q = *e.GetHandle();
    EXPECT_TRUE(q.contains(QPoint(50, 25)));
    EXPECT_TRUE(q.contains(QPoint(1, 25)));
    EXPECT_TRUE(q.contains(QPoint(50, 1)));
    EXPECT_FALSE(q.contains(QPoint(3, 3)));
    EXPECT_FALSE(q.contains(QPoint(96, 46)));
    const TRegion r = TRegion::CreateRoundRect({0, 0, 100, 50}, {20, 20});
    EXPECT_FALSE(r.GetHandle()->contains(QPoint(0, 0)));
    // The corner size is a full ellipse diameter: {20, 20} curves only the outer 10 pixels, so
    // (10, 1) is inside. With radii of 20 it would be cut off.
    EXPECT_TRUE(r.GetHandle()->contains(QPoint(10, 1)));
    EXPECT_TRUE(r.GetHandle()->contains(QPoint(50, 0)));
    EXPECT_TRUE(r.GetHandle()->contains(QPoint(3, 25)));
}

TEST(Region, CopyOnWrite) {
    TRegion a = TRegion::CreateRect({0, 0, 10, 10});
    TRegion b;
    b.Assign(a);
    EXPECT_TRUE(a.IsShared());
    EXPECT_TRUE(b.IsShared());
    EXPECT_EQ(a.Data(), b.Data());
    // Changing b must first give it data of its own, otherwise a would move along with it.
    b.Offset({5, 5});
    EXPECT_NE(a.Data(), b.Data());
    EXPECT_FALSE(b.IsShared());
    TRect ra, rb;
    a.getBounds(ra);
    b.getBounds(rb);
    EXPECT_EQ(ra, (TRect{0, 0, 10, 10}));
    EXPECT_EQ(rb, (TRect{5, 5, 15, 15}));
    // Changing the other one: its data is alone by now and is changed in place.
    const TRgnData* before = a.Data();
    // The overlapping rectangles of equal height merge into (0, 0, 20, 10), which is still one
    // rectangle. The next one lies apart from it, which makes the region complex.
    a.Combine(TRegion::CreateRect({5, 0, 20, 10}), RGN_OR);
    EXPECT_EQ(a.Data(), before);
    EXPECT_EQ(a.GetKind(), SIMPLEREGION_KIND);
    a.Combine(TRegion::CreateRect({0, 20, 5, 30}), RGN_OR);
    EXPECT_EQ(a.GetKind(), COMPLEXREGION_KIND);
    a.Combine(TRegion::CreateRect({100, 100, 110, 110}), RGN_AND);
    EXPECT_EQ(a.GetKind(), NULLREGION_KIND);
    try {
        // 9 is not a combine mode, so the call must throw.
        a.Combine(b, 9);
        FAIL();
    } catch (const ERegionException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral(u"リージョン操作エラー"));
    }
    // Offsetting no region does nothing.
    TRegion none;
    none.Offset({1, 1});
    EXPECT_FALSE(none.HasData());
    // Assigning no region shares nothing.
    TRegion c = TRegion::CreateRect({0, 0, 1, 1});
    c.Assign(none);
    EXPECT_FALSE(c.HasData());
    EXPECT_FALSE(c.IsShared());
}

TEST(Region, FromCanvas) {
    TImageCanvas ic(20, 20);
    EXPECT_FALSE(TRegion::CreateFromCanvas(*ic.canvas).HasData());
    ic.canvas->SetClipRegion(QRegion(4, 4, 6, 6));
    // The offset is subtracted from the clip's position: 4 - 1 = 3 and 4 - 2 = 2, with the size
    // unchanged.
    const TRegion r = TRegion::CreateFromCanvas(*ic.canvas, {1, 2});
    ASSERT_TRUE(r.HasData());
    EXPECT_EQ(*r.GetHandle(), QRegion(3, 2, 6, 6));
}

TEST(CanvasClipper, PushPopAndRestoreOnDestruction) {
    TImageCanvas ic(40, 40);
    TCanvas& c = *ic.canvas;
    c.SetClipRegion(QRegion(0, 0, 30, 30));
    {
        TCanvasClipper clipper(c);
        // Without a mode a push intersects: (0..30) with (10..40) leaves 10..30 on both axes,
        // which QRegion writes as origin 10 and size 20. The result is the kind of the new clip.
        EXPECT_EQ(clipper.pushClipRgn(TRegion::CreateRect({10, 10, 40, 40})), SIMPLEREGION_KIND);
        EXPECT_EQ(*c.ClipRegion(), QRegion(10, 10, 20, 20));
        EXPECT_EQ(clipper.pushClipRgn(TRegion::CreateEllipse({10, 10, 30, 30})), COMPLEXREGION_KIND);
        EXPECT_EQ(clipper.pushClipRgn(TRegion::CreateRect({0, 0, 5, 5})), NULLREGION_KIND);
        EXPECT_EQ(clipper.SavedCount(), 3);
        // Popping without restoring leaves the canvas alone.
        EXPECT_EQ(clipper.popClipRgn(false), 255);
        EXPECT_TRUE(c.ClipRegion()->isEmpty());
        EXPECT_EQ(clipper.pushClipRgn(nullptr, RGN_COPY), SIMPLEREGION_KIND);  // clipping off
        EXPECT_FALSE(c.ClipRegion());
        EXPECT_EQ(clipper.popClipRgn(true), NULLREGION_KIND);
        EXPECT_TRUE(c.ClipRegion()->isEmpty());
        clipper.pushClipRgn(TRegion::CreateRect({0, 0, 1, 1}));
    }  // three pushes outstanding: the clip from before the first is back
    EXPECT_EQ(*c.ClipRegion(), QRegion(0, 0, 30, 30));

    // A canvas without a clip region: pushing and popping gets back to no clip at all.
    c.SetClipRegion(std::nullopt);
    TCanvasClipper clipper(c);
    const TRegion none = TRegion::CreateFromCanvas(c);
    clipper.pushClipRgn(TRegion::CreateRect({1, 1, 2, 2}));
    clipper.pushClipRgn(none);  // no region: RGN_AND leaves the clip as it is
    EXPECT_EQ(*c.ClipRegion(), QRegion(1, 1, 1, 1));
    clipper.popClipRgn();
    // Returning to no clip at all is reported as a simple region, as when clipping was switched
    // off above.
    EXPECT_EQ(clipper.popClipRgn(), SIMPLEREGION_KIND);
    EXPECT_FALSE(c.ClipRegion());
    try {
        clipper.popClipRgn();
        FAIL();
    } catch (const ERegionException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral(u"popClipRgnエラー"));
    }
    // An invalid mode throws even when there is no region to combine.
    EXPECT_THROW(clipper.pushClipRgn(none, 0), ERegionException);
}

TEST(CanvasClipper, ModesOnPixels) {
    // Clip = (0,0,20,20); each mode with the region (10,0,30,20), then fill everything.
    struct Case {
        // Clip and region cover 400 pixels each and share 200, so OR gives 400 + 400 - 200 = 600,
        // XOR 600 - 200 = 400 and DIFF 400 - 200 = 200.
        int mode;
        int pixels;
    } cases[] = {{RGN_AND, 200}, {RGN_OR, 600}, {RGN_XOR, 400}, {RGN_DIFF, 200}, {RGN_COPY, 400}};
    for (const Case& k : cases) {
        // A fresh canvas for each mode keeps earlier red pixels out of the count. It is wider than
        // both areas together, so only the clip limits the fill.
        TImageCanvas ic(40, 20);
        ic.canvas->SetClipRegion(QRegion(0, 0, 20, 20));
        TCanvasClipper clipper(*ic.canvas);
        clipper.pushClipRgn(TRegion::CreateRect({10, 0, 30, 20}), k.mode);
        ic.canvas->Brush = {RGBColor(255, 0, 0), TBrushStyle::Solid};
        ic.canvas->FillRect({0, 0, 40, 20});
        clipper.popClipRgn();
        ic.canvas->FillRect({0, 0, 0, 0});
        EXPECT_EQ(*ic.canvas->ClipRegion(), QRegion(0, 0, 20, 20));
        // The painter has to finish before the image's pixels are counted.
        ic.painter->end();
        EXPECT_EQ(CountColor(ic.image, 0xFF0000), k.pixels) << "mode " << k.mode;
    }
}
