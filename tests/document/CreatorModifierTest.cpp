// Making a rectangle-shaped object from a drag, and resizing one by its handles.

#include "TestKinds.h"

#include "common/ScriptedPrompt.h"
#include "document/operations/DrawRectShapeCreator.h"
#include "document/operations/RectShapeModifier.h"

#include <gtest/gtest.h>

using namespace RectShapeCreation;
using namespace RectShapeResizing;

using Creator = RegistryTest;

TEST_F(Creator, DragMustExceedNinePixelsBothWays) {
    // The limit applies to the distance in either direction: 50 to 41 is 9 and is refused, 50 to
    // 40 is 10 and is accepted. One long side does not make up for a short one.
    struct Case {
        QPoint Start, End;
        bool Created;
    };
    const Case cases[] = {
        {{0, 0}, {9, 100}, false}, {{0, 0}, {100, 9}, false}, {{50, 50}, {41, 100}, false},
        {{0, 0}, {10, 10}, true},  {{50, 50}, {40, 40}, true},
    };
    for (const Case& c : cases) {
        TScriptedPrompt prompt;
        // The logical point is the pixel point times 100, so a drag of 9 pixels spans 900 logical
        // units. The refusals therefore show that the size is judged in pixels.
        const TDragPoint start{c.Start, c.Start * 100};
        const TDragPoint end{c.End, c.End * 100};
        auto object = CreateObject(TTestShape::Class(), start, end, prompt);
        EXPECT_EQ(object != nullptr, c.Created) << c.End.x() << "," << c.End.y();
        if (c.Created) {
            EXPECT_TRUE(prompt.Messages().isEmpty());
        } else {
            EXPECT_EQ(prompt.Messages(), QStringList{QStringLiteral(u"オブジェクトの範囲が小さすぎます。")});
        }
    }
}

TEST_F(Creator, NewObjectSpansTheLogicalPointsAndTakesTemplateStyles) {
    auto* tmpl = dynamic_cast<TTestStyled*>(Registry.TemplateObject(TTestStyled::Class()));
    tmpl->Style().Color = 0x123456;
    // Set on the template to show that its style is carried over to the new object while its lock
    // is not.
    tmpl->FlagProperty().Locked = true;
    TScriptedPrompt prompt;
    // Each point is a pixel position followed by its logical one. The drag runs from right to
    // left, from x 2000 to 1000, and the rectangle must still come out with left below right.
    auto object = CreateObject(TTestStyled::Class(), {{200, 50}, {2000, 500}}, {{100, 150}, {1000, 1500}}, prompt);
    ASSERT_NE(object, nullptr);
    auto& styled = dynamic_cast<TTestStyled&>(*object);
    EXPECT_EQ(styled.RectProperty().Rect, TCoordRect(1000, 500, 2000, 1500));
    EXPECT_EQ(styled.Style().Color, 0x123456u);
    EXPECT_FALSE(styled.FlagProperty().Locked);

    // The drag is 50 pixels each way, so its size cannot be the reason for the exception.
    EXPECT_THROW(CreateObject(TDrawGroup::Class(), {{0, 0}, {0, 0}}, {{50, 50}, {50, 50}}, prompt), Exception)
        << "a group is not rectangle-shaped";
}

TEST(RectShapeCreation, ShiftMakesASquareOfTheSmallerSideKeepingDirections) {
    // The sides are 40 and 20, so both become 20: (10 + 20, 10 + 20). In the next case they are
    // -30 and 20; x keeps its negative direction and ends at 10 - 20 = -10.
    EXPECT_EQ(SquareEnd({10, 10}, {50, 30}), QPoint(30, 30));
    EXPECT_EQ(SquareEnd({10, 10}, {-20, 30}), QPoint(-10, 30));
    EXPECT_EQ(SquareEnd({10, 10}, {30, -50}), QPoint(30, -10));
    // With no horizontal movement the smaller side is 0, so the square shrinks to the start point.
    EXPECT_EQ(SquareEnd({10, 10}, {10, 80}), QPoint(10, 10));
}

TEST(RectShapeResizing, HandlesSitOnTheBoxAndMoveTheirEdges) {
    // Both sides are 21 long, so the middles fall on halves: (10 + 31) / 2 gives 20 and (20 + 41)
    // / 2 gives 30.
    const TRect box{10, 20, 31, 41};
    // Handles are numbered clockwise from the top-left corner; the edge and cursor tables below
    // rely on the same order.
    const QPoint centres[kHandleCount] = {{10, 20}, {20, 20}, {31, 20}, {31, 30}, {31, 41}, {20, 41}, {10, 41}, {10, 30}};
    const unsigned edges[kHandleCount] = {kLeft | kTop, kTop, kTop | kRight, kRight, kRight | kBottom, kBottom, kBottom | kLeft, kLeft};
    const Qt::CursorShape cursors[kHandleCount] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                                                   Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    for (int h = 0; h < kHandleCount; ++h) {
        EXPECT_EQ(HandleCenter(box, h), centres[h]) << h;
        EXPECT_EQ(HandleEdges(h), edges[h]) << h;
        EXPECT_EQ(HandleCursor(h), cursors[h]) << h;
    }
    // (-31 + 0) / 2 is -15.5 and must become -15; rounding down would give -16.
    EXPECT_EQ(HandleCenter({-31, -41, 0, 0}, 1), QPoint(-15, -41)) << "centres divide toward zero";
    EXPECT_THROW(HandleEdges(8), Exception);
}

TEST(RectShapeResizing, DragFollowsTheMouseAndShiftKeepsSquares) {
    const TCoordRect start(0, 0, 1000, 500);
    // With Shift, a corner uses the smaller of the two sides, while a side handle sets its own
    // direction to the length of the other one: dragging the right side of a box 500 high gives a
    // width of 500, wherever the mouse is.
    struct Case {
        const char* Name;
        int Handle;
        QPoint Mouse;
        bool Shift;
        // May have left beyond right, as in {1500, 0, 1000, 500}: during the drag a crossed edge
        // stays crossed, and ResultProperty puts the edges in order at the end.
        TCoordRect Expected;
    };
    const Case cases[] = {
        {"corner follows", 4, {1200, 700}, false, {0, 0, 1200, 700}},
        {"bottom side ignores x", 5, {5000, 800}, false, {0, 0, 1000, 800}},
        {"corner with shift cuts the width", 4, {1200, 700}, true, {0, 0, 700, 700}},
        {"corner with shift cuts the height", 4, {300, 700}, true, {0, 0, 300, 300}},
        {"top-left with shift", 0, {-200, 100}, true, {600, 100, 1000, 500}},
        {"crossed corner keeps its side", 4, {-300, 200}, true, {0, 0, -200, 200}},
        {"right side with shift: square", 3, {1500, 250}, true, {0, 0, 500, 500}},
        {"right side beyond the left edge", 3, {-800, 250}, true, {0, 0, -500, 500}},
        {"left side beyond the right edge", 7, {2000, 0}, true, {1500, 0, 1000, 500}},
        {"top side with shift", 1, {0, -100}, true, {0, -500, 1000, 500}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DragRect(start, c.Handle, c.Mouse, c.Shift), c.Expected) << c.Name;
    }
    // Both directions are crossed here: 1500 and 1000 change places, and so do 600 and -100.
    auto result = ResultProperty(TCoordRect(1500, 600, 1000, -100));
    EXPECT_EQ(result->Rect, TCoordRect(1000, -100, 1500, 600)) << "crossed edges are swapped back";
}
