// Hit tests, boxes, groups, AdjustInCard and the rectangle property's geometry.

#include "TestKinds.h"

#include <gtest/gtest.h>

namespace {

// One device pixel per millimetre: hundredths ÷ 100 = pixels.
TCoordSystem MmSystem() {
    TCoordSystem s;
    s.LogicalWidth = s.LogicalHeight = 100000;
    s.DeviceWidth = s.DeviceHeight = 1000;
    return s;
}

// Returns the box in card units, so no coordinate system is needed. Not for an empty group:
// GetCoordBox throws there, as a test below shows.
TCoordRect BoxOf(const TDrawObject& object) {
    TCoordRect box;
    object.GetCoordBox(box);
    return box;
}

}  // namespace

using Geometry = RegistryTest;

TEST_F(Geometry, HitTestIncludesLeftAndTopButNotRightAndBottom) {
    const TCoordSystem system = MmSystem();
    auto shape = MakeShape(1000, 2000, 3000, 4000);  // device 10, 20, 30, 40
    TRect box;
    shape->GetBoundingBox(system, box);
    EXPECT_EQ(box, (TRect{10, 20, 30, 40}));
    struct Case {
        QPoint Point;
        bool Hit;
    };
    // The shape covers pixels 10 to 29 across and 20 to 39 down: (29, 39) is its last pixel, while
    // column 30 and row 40 are the first ones outside.
    for (const Case& c : {Case{{10, 20}, true}, Case{{29, 39}, true}, Case{{30, 25}, false}, Case{{15, 40}, false},
                          Case{{9, 25}, false}, Case{{15, 19}, false}}) {
        EXPECT_EQ(shape->HitTest(system, c.Point), c.Hit) << c.Point.x() << "," << c.Point.y();
    }
    // Inside: the edges may touch. Intersecting: touching edges do not count.
    EXPECT_TRUE(shape->IsInsideRect(system, {10, 20, 30, 40}));
    // One pixel is enough to fail: the frame starts at 11 where the shape starts at 10, and below
    // it ends at 39 where the shape ends at 40.
    EXPECT_FALSE(shape->IsInsideRect(system, {11, 20, 30, 40}));
    EXPECT_FALSE(shape->IsInsideRect(system, {10, 20, 30, 39}));
    // This frame shares just the pixel (29, 39) with the shape, the smallest overlap that counts.
    // The three below meet the shape only along an edge or at a corner.
    EXPECT_TRUE(shape->IntersectsRect(system, {29, 39, 50, 50}));
    EXPECT_FALSE(shape->IntersectsRect(system, {30, 20, 50, 40}));
    EXPECT_FALSE(shape->IntersectsRect(system, {0, 0, 10, 20}));
    EXPECT_FALSE(shape->IntersectsRect(system, {10, 40, 30, 60}));
}

TEST_F(Geometry, GroupBoxesAreUnionsAndHitsGoToMembers) {
    const TCoordSystem system = MmSystem();
    TDrawGroup group;
    group.Items().Add(MakeShape(1000, 1000, 2000, 2000));
    group.Items().Add(MakeShape(5000, 3000, 6000, 4000));
    TRect box, paint;
    group.GetBoundingBox(system, box);
    group.GetPaintBox(system, paint);
    // Left and top come from the first member, 1000 ÷ 100 = 10, right and bottom from the second,
    // 6000 ÷ 100 = 60 and 4000 ÷ 100 = 40.
    EXPECT_EQ(box, (TRect{10, 10, 60, 40}));
    EXPECT_EQ(paint, box);
    EXPECT_EQ(BoxOf(group), TCoordRect(1000, 1000, 6000, 4000));
    EXPECT_TRUE(group.HitTest(system, {15, 15}));
    EXPECT_TRUE(group.HitTest(system, {55, 35}));
    EXPECT_FALSE(group.HitTest(system, {30, 25})) << "inside the union but on no member";
    EXPECT_TRUE(group.IsInsideRect(system, {10, 10, 60, 40}));

    // A group is moved by moving its members: the second goes from 5000, 3000 to 5100, 2800 and
    // keeps its size.
    group.MoveBy(100, -200);
    EXPECT_EQ(BoxOf(*group.Items().Items(1)), TCoordRect(5100, 2800, 6100, 3800));
    EXPECT_STREQ(group.GetModifierClass(), "TGroupModifier");
    EXPECT_FALSE(group.CanEditProperties());
}

TEST_F(Geometry, EmptyGroupAndEmptyListHaveNoBox) {
    const TCoordSystem system = MmSystem();
    TDrawGroup empty;
    // Starting from values other than zero shows that the call overwrites the box and does not
    // just leave it as it came in.
    TRect box{1, 2, 3, 4};
    empty.GetBoundingBox(system, box);
    EXPECT_EQ(box, (TRect{0, 0, 0, 0}));
    TRect paint{1, 2, 3, 4};
    empty.GetPaintBox(system, paint);
    EXPECT_EQ(paint, (TRect{0, 0, 0, 0}));
    EXPECT_FALSE(empty.HitTest(system, {0, 0}));

    TDrawObjList list;
    TCoordRect coord;
    // The unary plus turns each captureless lambda into a plain function pointer, so that both
    // have one type and fit one braced list. Both calls must fail with the list's message, also
    // when it is the group that is asked.
    for (auto call : {+[](const TDrawObjList& l, const TDrawGroup&, TCoordRect& r) { l.GetCoordBox(r); },
                      +[](const TDrawObjList&, const TDrawGroup& g, TCoordRect& r) { g.GetCoordBox(r); }}) {
        try {
            call(list, empty, coord);
            ADD_FAILURE();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("TDrawObjList.GetCoordBox"));
        }
    }
    TTestCard card(800, 500);
    EXPECT_NO_THROW(empty.AdjustInCard(card)) << "nothing to move";
}

TEST_F(Geometry, AdjustInCardMovesBackInsideAndClearsLockedOnlyWhenMoving) {
    struct Case {
        const char* Name;
        TCoordRect Box;
        TCoordRect Expected;
        bool LockedAfter;
    };
    // The card is 800 wide and 500 high. A box at 700..900 reaches 100 too far and moves to
    // 600..800; one at 450..650 down the card moves up by 150. A box 1000 wide cannot fit, so its
    // left goes to 0 and its right stays beyond the card.
    const Case cases[] = {
        {"wider than the card: left on the edge", {100, 100, 1100, 200}, {0, 100, 1000, 200}, false},
        {"inside: not moved", {100, 100, 300, 200}, {100, 100, 300, 200}, true},
        {"touching the right edge: not moved", {600, 0, 800, 500}, {600, 0, 800, 500}, true},
        {"beyond the right edge", {700, 100, 900, 200}, {600, 100, 800, 200}, false},
        {"beyond the left and top edges", {-50, -20, 100, 100}, {0, 0, 150, 120}, false},
        {"beyond the bottom edge", {100, 450, 200, 650}, {100, 300, 200, 500}, false},
        {"taller than the card: top on the edge", {100, -700, 200, 100}, {100, 0, 200, 800}, false},
    };
    TTestCard card(800, 500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto shape = MakeShape(c.Box.Left().Value, c.Box.Top().Value, c.Box.Right().Value, c.Box.Bottom().Value);
        shape->FlagProperty().Locked = true;
        shape->AdjustInCard(card);
        EXPECT_EQ(BoxOf(*shape), c.Expected);
        EXPECT_EQ(shape->FlagProperty().Locked, c.LockedAfter);
    }
}

TEST_F(Geometry, AdjustInCardMovesAGroupAsOneBoxThenEachMember) {
    TTestCard card(800, 500);
    TDrawGroup group;
    // The group and its members each have a Locked flag of their own. All three are set here, so
    // that afterwards the flags tell which objects were adjusted for themselves and which were
    // merely carried along.
    group.FlagProperty().Locked = true;
    TDrawObject* a = group.Items().Add(MakeShape(100, 100, 300, 200));
    TDrawObject* b = group.Items().Add(MakeShape(600, 100, 1000, 200));
    a->FlagProperty().Locked = true;
    b->FlagProperty().Locked = true;
    group.AdjustInCard(card);
    // The group (100..1000) is wider than the card: its left goes to 0 (both members move by
    // -100); then b (500..900) is moved back inside on its own.
    EXPECT_EQ(BoxOf(*a), TCoordRect(0, 100, 200, 200));
    EXPECT_EQ(BoxOf(*b), TCoordRect(400, 100, 800, 200));
    EXPECT_FALSE(group.FlagProperty().Locked);
    EXPECT_TRUE(a->FlagProperty().Locked) << "a was moved only as part of the group";
    EXPECT_FALSE(b->FlagProperty().Locked);
}

TEST_F(Geometry, FitAspectShrinksAboutTheCentre) {
    struct Case {
        TCoordRect Rect;
        int32_t W, H;
        TCoordRect Expected;
    };
    // Where the cut cannot be halved evenly, the extra unit falls on the right or the bottom: at 2
    // : 3 the width loses 166 on the left and 167 on the right, and at 1 : 1 the odd unit of 101
    // comes off the right.
    const Case cases[] = {
        {{0, 0, 1000, 1000}, 2, 1, {0, 250, 1000, 750}},     // height cut
        {{0, 0, 1000, 1000}, 1, 2, {250, 0, 750, 1000}},     // width cut
        {{0, 0, 1000, 1000}, 3, 1, {0, 333, 1000, 666}},     // 333.3 rounds to 333, half of 667 is 333
        {{0, 0, 1000, 1000}, 2, 3, {166, 0, 833, 1000}},     // 666.7 rounds to 667, half of 333 is 166
        {{0, 0, 101, 100}, 1, 1, {0, 0, 100, 100}},          // half of 1 is 0
        {{10, 20, 30, 40}, 0, 5, {10, 20, 30, 40}},          // a zero ratio changes nothing
        {{10, 20, 30, 40}, 5, 0, {10, 20, 30, 40}},
    };
    for (const Case& c : cases) {
        TRectProperty p;
        p.Rect = c.Rect;
        p.FitAspect(c.W, c.H);
        EXPECT_EQ(p.Rect, c.Expected) << c.W << ":" << c.H;
    }
}

TEST(RectProperty, GetCoordinatesNamesTheFourEdges) {
    TRectProperty p;
    p.Rect = TCoordRect(1, 2, 3, 4);
    // The edges hold 1 to 4 in the order left, top, right, bottom, so index i has to give i + 1.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p.GetCoordinates(i).Value, i + 1);
    // The result refers to the edge inside Rect, so a write through it changes the rectangle
    // itself.
    p.GetCoordinates(2).Value = 30;
    EXPECT_EQ(p.Rect.Right().Value, 30);
    try {
        // Index 4 is the first one past the bottom edge and must throw.
        p.GetCoordinates(4);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TRectProperty.GetCoordinates"));
    }
}
