// The line object's geometry and drawing: arrowheads, the boxes, the point and rubber-band
// tests, the Shift constraint of its creator and modifier, and how it comes out on a device.

#include "ShapeTestUtil.h"
#include "TestKinds.h"

#include "document/objects/DrawLine.h"
#include "document/objects/DrawingContext.h"
#include "document/objects/LineGeometry.h"
#include "document/operations/LineModifier.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

// Ten device pixels per millimetre: one pixel is ten hundredths.
TCoordSystem TenPerMm() {
    // 9100 logical units over 910 pixels make ten units a pixel on both axes, so the expected
    // device values below are the coordinates divided by ten.
    TCoordSystem s;
    s.LogicalWidth = 9100;
    s.LogicalHeight = 5500;
    s.DeviceWidth = 910;
    s.DeviceHeight = 550;
    return s;
}

// The points and the width are in hundredths of a millimetre. The default width of 1 is thinner
// than a pixel at the scales used here, so it adds next to nothing to a tolerance or a box. The
// caller owns the line.
std::unique_ptr<TDrawLine> MakeLine(QPoint start, QPoint end, int32_t width = 1) {
    auto line = std::make_unique<TDrawLine>();
    line->StEdProperty().Start = TCoordPoint(start.x(), start.y());
    line->StEdProperty().End = TCoordPoint(end.x(), end.y());
    line->LineProperty().Width.Value = width;
    return line;
}

}  // namespace

// A wing is the unit vector from the tip towards the other point, turned by the angle and
// stretched to the length. The first wing turns by plus the angle, the second by minus. With the
// tip at (5, 5), the other point straight below, length 2 and 90 degrees, the wings are (3, 5) and
// (7, 5).
TEST(LineGeometry, ArrowWingTable) {
    struct Case {
        const char* Name;
        QPointF Tip, Other;
        double Length, Angle;
        QPointF Wing1, Wing2;
    };
    // For 30 degrees and length 10 a wing reaches 8.66 along the line and 5 across it. For 45
    // degrees and length 100 both parts are 70.71.
    const double c30 = 10 * std::cos(std::numbers::pi / 6);
    const double r45 = 100 / std::numbers::sqrt2;
    const Case cases[] = {
        {"30 degrees", {0, 0}, {100, 0}, 10, 30, {c30, 5}, {c30, -5}},
        {"0 degrees lies on the line", {0, 0}, {100, 0}, 10, 0, {10, 0}, {10, 0}},
        {"180 degrees points back past the tip", {0, 0}, {100, 0}, 10, 180, {-10, 0}, {-10, 0}},
        {"90 degrees across", {5, 5}, {5, 50}, 2, 90, {3, 5}, {7, 5}},
        {"length is independent of the distance", {0, 0}, {0, 3}, 100, 45, {-r45, r45}, {r45, r45}},
        {"at the end of a line pointing left", {100, 0}, {0, 0}, 10, 30, {100 - c30, -5}, {100 - c30, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QPointF w1, w2;
        ASSERT_TRUE(LineGeometry::ArrowWings(c.Tip, c.Other, c.Length, c.Angle, w1, w2));
        // The wings come from sine and cosine, so they are compared with a small tolerance and not
        // for equality.
        EXPECT_NEAR(w1.x(), c.Wing1.x(), 1e-9);
        EXPECT_NEAR(w1.y(), c.Wing1.y(), 1e-9);
        EXPECT_NEAR(w2.x(), c.Wing2.x(), 1e-9);
        EXPECT_NEAR(w2.y(), c.Wing2.y(), 1e-9);
    }
    QPointF w1, w2;
    // Two equal points give no direction to turn, so the function reports failure, and a caller
    // must check the result before using the wings.
    EXPECT_FALSE(LineGeometry::ArrowWings({3, 3}, {3, 3}, 10, 30, w1, w2)) << "coinciding points: no arrowhead";

    TArrowProperty both;
    both.ArrowKind = TArrowKind::Both;
    // Each arrowhead contributes three points, the tip and its two wings, so both ends give six.
    // Without a direction the list is empty.
    EXPECT_EQ(ArrowPoints({0, 0}, {100, 0}, both, 10).size(), 6u);
    EXPECT_TRUE(ArrowPoints({7, 7}, {7, 7}, both, 10).empty());
    both.ArrowKind = TArrowKind::Start;
    const auto start = ArrowPoints({0, 0}, {100, 0}, both, 10);
    ASSERT_EQ(start.size(), 3u);
    EXPECT_EQ(start[0], QPointF(0, 0)) << "the tip first";
}

// The distance is not perpendicular: it is measured vertically for flat lines and horizontally for
// steep ones. On the diagonal, (50, 61) lies 11 pixels off horizontally and misses a tolerance of
// 10, although its perpendicular distance is under 8. The ends reach out by the tolerance too, and
// a distance equal to it still hits.
TEST(LineGeometry, HitTestTable) {
    struct Case {
        const char* Name;
        QPoint A, B, P;
        int Tolerance;
        bool Hit;
    };
    const Case cases[] = {
        {"9 pixels from a horizontal line", {0, 100}, {200, 100}, {100, 109}, 10, true},
        {"10 pixels: on the edge", {0, 100}, {200, 100}, {100, 90}, 10, true},
        {"11 pixels", {0, 100}, {200, 100}, {100, 111}, 10, false},
        {"beyond the start by the tolerance", {0, 100}, {200, 100}, {-10, 100}, 10, true},
        {"further beyond the start", {0, 100}, {200, 100}, {-11, 100}, 10, false},
        {"beyond the end", {200, 100}, {0, 100}, {210, 105}, 10, true},
        {"9 pixels from a vertical line", {50, 200}, {50, 0}, {59, 100}, 10, true},
        {"11 pixels from a vertical line", {50, 0}, {50, 200}, {39, 100}, 10, false},
        {"diagonal: horizontally within", {0, 0}, {100, 100}, {50, 59}, 10, true},
        {"diagonal: horizontally outside", {0, 0}, {100, 100}, {50, 61}, 10, false},
        {"shallow slope", {0, 0}, {300, 100}, {150, 58}, 10, true},
        {"shallow slope, off", {0, 0}, {300, 100}, {150, 39}, 10, false},
        {"a wider tolerance", {0, 100}, {200, 100}, {100, 114}, 15, true},
        {"a point line is hit near the point", {100, 100}, {100, 100}, {105, 95}, 10, true},
        {"but not anywhere on its row", {100, 100}, {100, 100}, {300, 100}, 10, false},
        {"nor anywhere on its column", {100, 100}, {100, 100}, {100, 300}, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(LineGeometry::HitsLine(c.P, c.A, c.B, c.Tolerance), c.Hit);
    }
    // The tolerance is half the line's width, but at least 10: a width of 19 would give 9 and is
    // raised, while 30 gives 15.
    EXPECT_EQ(LineGeometry::HitTolerance(0), 10);
    EXPECT_EQ(LineGeometry::HitTolerance(19), 10);
    EXPECT_EQ(LineGeometry::HitTolerance(30), 15);
    // Coordinates at the ends of the 32-bit range do not overflow.
    const QPoint far1(INT32_MIN, INT32_MIN), far2(INT32_MAX, INT32_MAX - 3);
    // The two ends are up to 2^32 - 1 apart, so even their difference does not fit in 32 bits. The
    // origin lies within two pixels of this line, the second point far off it and the third five
    // pixels beside it.
    EXPECT_TRUE(LineGeometry::HitsLine({0, 0}, far1, far2, 10));
    EXPECT_FALSE(LineGeometry::HitsLine({INT32_MAX, INT32_MIN}, far1, far2, 10));
    EXPECT_TRUE(LineGeometry::HitsLine({INT32_MIN + 5, INT32_MIN}, far1, far2, 10));

    // Through the object: the tolerance follows the line's width on the device.
    const TCoordSystem s = TenPerMm();
    auto thin = MakeLine({0, 1000}, {2000, 1000});       // device (0, 100)–(200, 100)
    auto thick = MakeLine({0, 1000}, {2000, 1000}, 300);  // 3 mm: 30 pixels wide
    // The thin line has the minimum tolerance of 10, so 9 pixels off hits and 12 misses. The thick
    // one has 15, so 14 hits and 16 misses.
    EXPECT_TRUE(thin->HitTest(s, {100, 109}));
    EXPECT_FALSE(thin->HitTest(s, {100, 112}));
    EXPECT_TRUE(thick->HitTest(s, {100, 114}));
    EXPECT_FALSE(thick->HitTest(s, {100, 116}));
}

// Only the part between the two points counts. The line from (0, 0) to (60, 60) stops short of a
// rectangle starting at y = 90, though its extension would pass through it. Near the corner (40,
// 40), a line with x + y = 60 misses and one with x + y = 90 meets the rectangle.
TEST(LineGeometry, RubberBandCatchesTheSegmentNotTheLineThroughIt) {
    struct Case {
        const char* Name;
        QPoint A, B;
        TRect R;
        bool Hit;
    };
    const Case cases[] = {
        {"crossing", {0, 50}, {200, 50}, {50, 0, 100, 100}, true},
        {"wholly inside", {60, 60}, {90, 80}, {50, 50, 100, 100}, true},
        {"one end inside", {0, 0}, {75, 75}, {50, 50, 100, 100}, true},
        {"ending before a rectangle its extension crosses", {0, 0}, {60, 60}, {50, 90, 100, 110}, false},
        {"a steep line across a wide, flat rectangle", {100, 0}, {102, 200}, {0, 90, 300, 110}, true},
        {"a flat line across a tall, narrow rectangle", {0, 100}, {200, 102}, {90, 0, 110, 300}, true},
        {"touching an edge", {0, 0}, {50, 0}, {50, -10, 100, 10}, true},
        {"passing a corner outside", {0, 60}, {60, 0}, {40, 40, 100, 100}, false},
        {"passing a corner inside", {0, 90}, {90, 0}, {40, 40, 100, 100}, true},
        {"beside the rectangle", {0, 0}, {0, 200}, {10, 10, 20, 20}, false},
        {"a point inside", {70, 70}, {70, 70}, {50, 50, 100, 100}, true},
        {"a point outside", {10, 70}, {10, 70}, {50, 50, 100, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(LineGeometry::SegmentMeetsRect(c.A, c.B, c.R), c.Hit);
        // Swapping the ends must not change the answer, since a user may draw a line in either
        // direction.
        EXPECT_EQ(LineGeometry::SegmentMeetsRect(c.B, c.A, c.R), c.Hit) << "either direction";
    }
    const TCoordSystem s = TenPerMm();
    auto steep = MakeLine({1000, 0}, {1020, 2000});
    // On the device the line runs from (100, 0) to (102, 200) and sticks out of the rectangle
    // above and below. IsInsideRect still accepts it, so for a line it means meeting the
    // rectangle, not lying within it.
    EXPECT_TRUE(steep->IsInsideRect(s, {0, 90, 300, 110}));
    EXPECT_TRUE(steep->IntersectsRect(s, {0, 90, 300, 110}));
    auto short_ = MakeLine({0, 0}, {600, 600});
    EXPECT_FALSE(short_->IsInsideRect(s, {50, 90, 100, 110}));
}

// When the smaller distance is under a third of the larger one, it is dropped and the line becomes
// horizontal or vertical. Otherwise both axes take the smaller distance, each with its own sign.
// From (0, 0), (100, -33) becomes (100, 0), but (100, -34) becomes (34, -34). Distances count from
// the fixed point, as the last case shows.
TEST(LineGeometry, ShiftConstraintTable) {
    struct Case {
        QPoint Fixed, Moving, Want;
    };
    const Case cases[] = {
        {{0, 0}, {100, 20}, {100, 0}},      {{0, 0}, {100, 60}, {60, 60}},      {{0, 0}, {20, 100}, {0, 100}},
        {{0, 0}, {60, 100}, {60, 60}},      {{0, 0}, {-100, -60}, {-60, -60}}, {{0, 0}, {-60, 100}, {-60, 60}},
        {{0, 0}, {100, -33}, {100, 0}},     {{0, 0}, {100, -34}, {34, -34}},   {{0, 0}, {0, 0}, {0, 0}},
        {{1000, 500}, {1100, 560}, {1060, 560}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Moving.x() << "," << c.Moving.y());
        EXPECT_EQ(LineGeometry::ConstrainEnd(c.Fixed, c.Moving), c.Want);
    }
    // The creator applies the same constraint, but only while Shift is down; without it the mouse
    // position is taken as it is.
    EXPECT_EQ(LineCreation::EndPoint({0, 0}, {100, 60}, true), QPoint(60, 60));
    EXPECT_EQ(LineCreation::EndPoint({0, 0}, {100, 60}, false), QPoint(100, 60));
}

using LineObject = RegistryTest;

TEST_F(LineObject, BoxesIncludeArrowsAndWidth) {
    const TCoordSystem s = TenPerMm();
    auto line = MakeLine({1000, 1000}, {3000, 1000}, 100);  // 1 mm: 10 pixels, grown by 5 + 1
    TRect box;
    line->GetBoundingBox(s, box);
    EXPECT_EQ(box, (TRect{94, 94, 306, 106}));
    line->ArrowProperty().ArrowKind = TArrowKind::End;
    // At the default angle of 30 degrees the wings lie 433 back and 250 to each side. On the
    // device they reach rows 75 and 125, and growing by 6 gives 69 and 131.
    line->ArrowProperty().ArrowLength.Value = 500;  // wings at (2567, 750) and (2567, 1250)
    line->GetBoundingBox(s, box);
    EXPECT_EQ(box, (TRect{94, 69, 306, 131}));
    TRect paint;
    line->GetPaintBox(s, paint);
    EXPECT_EQ(paint, box);
    // Both wings now lie on the line's axis at x = 3500, so the box falls back to its height
    // without an arrow and reaches 350 + 6 = 356 on the right.
    line->ArrowProperty().ArrowAngle = 180;  // the wings point back past the tip
    line->GetBoundingBox(s, box);
    EXPECT_EQ(box, (TRect{94, 94, 356, 106}));

    // The coordinate box is the two points only, normalised; moving moves both.
    auto reversed = MakeLine({3000, 2000}, {1000, 500});
    TCoordRect coord;
    reversed->GetCoordBox(coord);
    EXPECT_EQ(coord, TCoordRect(1000, 500, 3000, 2000));
    // The normalised box is only a result: the line itself keeps its start at the right and its
    // end at the left, so the direction survives a move.
    reversed->MoveBy(-100, 50);
    EXPECT_EQ(reversed->StEdProperty().Start, TCoordPoint(2900, 2050));
    EXPECT_EQ(reversed->StEdProperty().End, TCoordPoint(900, 550));

    // The ghost: start to end shifted by the offset, with the canvas's pen.
    {
        TDpiImage px(40, 20, 96);
        px.Canvas->Pen = TCanvasPen{clBlack, 1, TPenStyle::Solid, TPenMode::Copy};
        auto ghost = MakeLine({100, 200}, {600, 200});  // device (10, 20)–(60, 20)
        ghost->DrawGhost(s, *px.Canvas, QPoint(5, 7));
        px.Done();
        // The shifted ghost runs from (15, 27) to (65, 27). Columns 15 to 64 are painted, which is
        // the 50 pixels counted below.
        EXPECT_EQ(px.At(15, 27), kBlackPx);
        EXPECT_EQ(px.At(64, 27), kBlackPx);
        EXPECT_EQ(px.At(65, 27), kWhitePx) << "the end point is excluded";
        EXPECT_EQ(px.Count(0, 0, px.Image.width(), px.Image.height(), kBlackPx), 50);
    }

    // Brought back inside a card like any object.
    TTestCard card(2000, 5500);
    // The lock does not stop the object from being brought back, and it is released on the way.
    // The start comes from x = 2900 to the card's width of 2000, while its y already fits and
    // stays.
    reversed->FlagProperty().Locked = true;
    reversed->AdjustInCard(card);
    EXPECT_EQ(reversed->StEdProperty().Start, TCoordPoint(2000, 2050));
    EXPECT_FALSE(reversed->FlagProperty().Locked);
}

TEST_F(LineObject, ModifierMovesOneEndAndCreatorTakesTheTemplate) {
    const TCoordSystem s = TenPerMm();
    auto line = MakeLine({1000, 1000}, {3000, 2000});
    // Handle 0 is the start and handle 1 the end, given in device pixels. Another index throws.
    EXPECT_EQ(LineEditing::HandleCenter(*line, s, 0), QPoint(100, 100));
    EXPECT_EQ(LineEditing::HandleCenter(*line, s, 1), QPoint(300, 200));
    EXPECT_THROW(LineEditing::HandleCenter(*line, s, 2), Exception);

    // DragPoints returns a changed copy, so each drag here begins from the line's original points.
    // The end moves 3000 across and 300 down from the start, less than a third, and the height is
    // dropped.
    TStEdProperty moved = LineEditing::DragPoints(line->StEdProperty(), 1, {4000, 1300}, true);
    EXPECT_EQ(moved.Start, TCoordPoint(1000, 1000));
    EXPECT_EQ(moved.End, TCoordPoint(4000, 1000)) << "flat enough: horizontal";
    // Dragging the start makes the end (3000, 2000) the fixed point. The distances are -500 and
    // -1000, so both shrink to 500 and the start lands on (2500, 1500).
    moved = LineEditing::DragPoints(line->StEdProperty(), 0, {2500, 1000}, true);
    EXPECT_EQ(moved.Start, TCoordPoint(2500, 1500)) << "45 degrees from the end point";
    moved = LineEditing::DragPoints(line->StEdProperty(), 0, {2500, 1000}, false);
    EXPECT_EQ(moved.Start, TCoordPoint(2500, 1000));
    EXPECT_EQ(LineEditing::ResultProperty(moved)->Start, TCoordPoint(2500, 1000));
    EXPECT_THROW(LineEditing::DragPoints(line->StEdProperty(), -1, {}, false), Exception);

    // New lines copy their look from the registry's template object, so the arrow must be set
    // there before CreateObject runs. The points come from the arguments instead.
    Registry.TemplateObject(TDrawLine::Class())->FindPublishedProperty(QStringLiteral("ArrowProperty"))->Assign([] {
        TArrowProperty a;
        a.ArrowKind = TArrowKind::Start;
        return a;
    }());
    auto created = LineCreation::CreateObject({10, 20}, {30, 40});
    EXPECT_EQ(created->StEdProperty().Start, TCoordPoint(10, 20));
    EXPECT_EQ(created->StEdProperty().End, TCoordPoint(30, 40));
    EXPECT_EQ(created->ArrowProperty().ArrowKind, TArrowKind::Start);
}

TEST(LineElement, StrokesArrowheadsAndDashes) {
    {
        // A 0.5 mm red line at 300 dpi: 6 pixels thick; an end arrowhead of 5 mm at 30°.
        TDpiImage px(40, 20, 300);
        TLineProperty line;
        line.Width.Value = 50;
        // Colours hold red in the lowest byte, so 0x0000FF is pure red.
        line.Color = 0x0000FF;
        TArrowProperty arrow;
        arrow.ArrowKind = TArrowKind::End;
        arrow.ArrowLength.Value = 500;
        TStEdProperty stEd;
        stEd.Start = TCoordPoint(500, 1000);
        stEd.End = TCoordPoint(3000, 1000);
        TLineElement element({0, 0}, line, arrow, stEd);
        px.Draw(element);
        px.Done();
        // The column at 15 mm is well clear of the arrowhead, which starts at about 25.7 mm, so it
        // counts the stroke alone: 0.5 mm at 300 dpi is 5.9, rounded to 6 pixels.
        EXPECT_EQ(px.Count(px.Px(15), 0, px.Px(15) + 1, px.Image.height(), kRedPx), 6);
        // The wings end 4.33 mm before the tip, 2.5 mm off the line.
        const float wx = 30 - 5 * static_cast<float>(std::cos(std::numbers::pi / 6));
        // The samples sit just inside the wing tips. At 30 degrees a wing closes in by 0.23 mm
        // over 0.4 mm, so 0.25 mm stays on the stroke.
        EXPECT_EQ(px.AtMm(wx + 0.4f, 7.5f + 0.25f), kRedPx);
        EXPECT_EQ(px.AtMm(wx + 0.4f, 12.5f - 0.25f), kRedPx);
        EXPECT_EQ(px.AtMm(wx - 0.5f, 7.5f), kWhitePx);
        EXPECT_EQ(px.AtMm(5, 8), kWhitePx) << "no arrowhead at the start";
    }
    {
        // Dashed: one pixel whatever the width.
        TDpiImage px(40, 20, 300);
        TLineProperty line;
        // 2 mm would be about 24 pixels at this resolution, so a solid stroke of this width could
        // not pass the one-row check below.
        line.Width.Value = 200;
        line.Style = TPenStyle::Dash;
        line.Color = 0x0000FF;
        TStEdProperty stEd;
        stEd.Start = TCoordPoint(500, 1000);
        stEd.End = TCoordPoint(3500, 1000);
        TLineElement element({0, 0}, line, TArrowProperty(), stEd);
        px.Draw(element);
        px.Done();
        const int red = px.Count(0, 0, px.Image.width(), px.Image.height(), kRedPx);
        EXPECT_GT(red, 100);
        // The two counts cover the rows above and below the line's own row; the right and bottom
        // bounds are exclusive.
        EXPECT_EQ(px.Count(0, 0, px.Image.width(), px.Px(10), kRedPx) + px.Count(0, px.Px(10) + 1, px.Image.width(), px.Image.height(), kRedPx), 0)
            << "all on one row";
        // The line is 30 mm long, so a stroke without gaps would fill about that many pixels of
        // the row.
        EXPECT_LT(red, px.Px(30)) << "with gaps";
    }
    {
        // A line whose points coincide draws no arrowheads.
        TDpiImage px(20, 20, 150);
        TArrowProperty arrow;
        arrow.ArrowKind = TArrowKind::Both;
        TStEdProperty stEd;
        stEd.Start = stEd.End = TCoordPoint(1000, 1000);
        TLineElement element({0, 0}, TLineProperty(), arrow, stEd);
        px.Draw(element);
        px.Done();
        // The stroke itself has no length either, so the whole image stays white.
        EXPECT_EQ(px.CountNot(0, 0, px.Image.width(), px.Image.height(), kWhitePx), 0);
    }
}

TEST(LineElement, HairlineSurvivesClippedPlaybackAt600Dpi) {
    // A horizontal 0.01 mm line has a drawing box thinner than a pixel; played back through a
    // band that holds its row, it must still be drawn.
    TDrawLine line;
    line.StEdProperty().Start = TCoordPoint(200, 1000);
    line.StEdProperty().End = TCoordPoint(2800, 1000);
    TGraphicsRecorder recorder;
    TDrawingContext context;
    // The offset is in millimetres: the line recorded at 10 mm lands on 10.5 mm, which is the row
    // looked up below, and runs from 3 to 29 mm.
    line.PrintOn(recorder, TFloatPoint{1, 0.5f}, context);
    ASSERT_EQ(recorder.RecordCount(), 1u);

    TDpiImage px(40, 20, 600);
    const int row = px.Px(10.5f);
    // The bands hold the row in the middle, as their only row and as their last one. At 600 dpi
    // the line is about a quarter of a pixel thick, so a plain overlap test on its box could lose
    // it at such edges.
    for (const TRect band : {TRect{0, row - 40, px.Image.width(), row + 40}, TRect{0, row, px.Image.width(), row + 1},
                             TRect{0, row - 5, px.Image.width(), row + 1}}) {
        px.Canvas->SetClipRegion(QRegion(band.ToQRect()));
        recorder.playBack(*px.Canvas, px.Scale(), &band, TFloatPoint{});
    }
    const TRect elsewhere{0, row + 50, px.Image.width(), row + 90};
    int drawnElsewhere = 0;
    {
        // A separate image is used because the first already holds the line. Played through a band
        // 50 rows further down, the recording must leave no pixel.
        TDpiImage other(40, 20, 600);
        other.Canvas->SetClipRegion(QRegion(elsewhere.ToQRect()));
        recorder.playBack(*other.Canvas, other.Scale(), &elsewhere, TFloatPoint{});
        other.Done();
        drawnElsewhere = other.CountNot(0, 0, other.Image.width(), other.Image.height(), kWhitePx);
    }
    px.Done();
    // All three playbacks drew on the same image, so this shows the combined result: black along
    // the row for more than 25 of the 26 mm, and nothing above it.
    const int black = px.Count(0, row, px.Image.width(), row + 1, kBlackPx);
    EXPECT_GT(black, px.Px(25)) << "the whole length on its row";
    EXPECT_EQ(px.CountNot(0, 0, px.Image.width(), row, kWhitePx), 0) << "one pixel thick";
    EXPECT_EQ(drawnElsewhere, 0);
}
