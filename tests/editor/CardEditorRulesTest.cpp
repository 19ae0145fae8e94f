// The card editor's rules: nudging, snapping, placement, centring and enabling, as tables.

#include "editor/CardEditorRules.h"

#include <gtest/gtest.h>

namespace {

TEST(CardEditorRules, ArrowNudgeGoesToTheNextMultipleAndStopsAtTheBorder) {
    // r holds the left, top, right and bottom edges in hundredths of a millimetre, and expected is
    // the shift, not the new position.
    struct Case {
        const char* name;
        TNudgeKey key;
        TEdges r;
        bool shift;
        QPoint expected;
    };
    // W is deliberately no multiple of 100, so that the border and the last full millimetre
    // differ. From a right edge of 9000 the next multiple would be 9100; the shift stops at 9050
    // and is 50.
    const int32_t W = 9050, H = 5000;
    // The edge on the side of the key decides: Left looks at the left edge, 1234 to 1200 = -34,
    // and Right at the right edge, 1234 to 1300 = 66. An edge already on a multiple goes a full
    // step, 1200 to 1100.
    const Case cases[] = {
        {"left 12.34 mm to 12.00", TNudgeKey::Left, {1234, 0, 2000, 100}, false, {-34, 0}},
        {"left from 12.00 to 11.00", TNudgeKey::Left, {1200, 0, 2000, 100}, false, {-100, 0}},
        {"Shift: 12.34 to 12.30", TNudgeKey::Left, {1234, 0, 2000, 100}, true, {-4, 0}},
        {"left at 0 stays", TNudgeKey::Left, {0, 0, 2000, 100}, false, {0, 0}},
        {"left 0.4 mm goes to 0", TNudgeKey::Left, {40, 0, 2000, 100}, false, {-40, 0}},
        {"right 0.5 mm inside moves 0.5 mm", TNudgeKey::Right, {8000, 0, 9000, 100}, false, {50, 0}},
        {"right at the border stays", TNudgeKey::Right, {8000, 0, W, 100}, false, {0, 0}},
        {"right to the next multiple", TNudgeKey::Right, {1000, 0, 1234, 100}, false, {66, 0}},
        {"up like left", TNudgeKey::Up, {0, 1234, 100, 2000}, false, {0, -34}},
        {"down clamps to H", TNudgeKey::Down, {0, 1000, 100, 4990}, false, {0, 10}},
        {"Shift down", TNudgeKey::Down, {0, 1000, 100, 2000}, true, {0, 10}},
    };
    // NudgeStep supplies the multiple to go to: 100 units, or 10 with Shift, so 1234 becomes 1230
    // and the shift is -4.
    for (const Case& c : cases)
        EXPECT_EQ(NudgeDelta(c.key, c.r, W, H, NudgeStep(c.shift)), c.expected) << c.name;
}

// 90 mm in 900 pixels (one pixel is 0.1 mm), the ruler origin at 3 mm.
TSnapAxis axis(bool grid, bool guides, std::vector<int32_t> values = {}) {
    // Grid lines lie 500 units apart, counted from the origin at 300: 300, 800, 1300 and so on up
    // to 8800.
    return {900, 9000, 300, 500, grid, guides, std::move(values)};
}

TEST(CardEditorRules, SnapAxisGridGuidesAndTies) {
    // The input is a pixel; the result holds the snapped pixel, its logical value and whether
    // anything attracted it.
    struct Case {
        const char* name;
        TSnapAxis x;
        int32_t device;
        TAxisSnapResult expected;
    };
    const Case cases[] = {
        {"2.4 mm past a grid line snaps back", axis(true, false), 104, {80, 800, true}},
        {"2.6 mm snaps to the next line", axis(true, false), 106, {130, 1300, true}},
        {"the label edge wins when nearer", axis(true, false), 868, {870, 8700, true}},
        {"a tie keeps the grid point", axis(true, false), 875, {880, 8800, true}},
        {"left of the origin: the sheet edge 0", axis(true, false), 10, {0, 0, true}},
        {"a nearer guide replaces the grid", axis(true, true, {1000}), 104, {100, 1000, true}},
        {"guides only: 19 pixels attract", axis(false, true, {3000}), 319, {300, 3000, true}},
        {"guides only: 20 pixels do not", axis(false, true, {3000}), 320, {320, 3200, false}},
        {"guides only: the first of a tie", axis(false, true, {3100, 3320}), 321, {310, 3100, true}},
        {"nothing on", axis(false, false, {3000}), 301, {301, 3010, false}},
    };
    // When nothing attracts, the pixel comes back as it was with its plain logical value: 301
    // gives 3010.
    for (const Case& c : cases) {
        const TAxisSnapResult r = SnapAxis(c.device, c.x);
        EXPECT_EQ(r.Device, c.expected.Device) << c.name;
        EXPECT_EQ(r.Logical, c.expected.Logical) << c.name;
        EXPECT_EQ(r.Snapped, c.expected.Snapped) << c.name;
    }
}

TEST(CardEditorRules, SnapRectTheEdgeThatMovedLessDecides) {
    struct Case {
        const char* name;
        TSnapAxis x;
        // The before values are logical units and the moved ones pixels. The answer is one shift
        // for both edges, measured from the before values, so the size is kept.
        int32_t beforeNear, beforeFar, movedNear, movedFar;
        int32_t expected;
    };
    // In the grid row the far edge, pixel 207 or 2070 units, snaps to 2300, and 2300 - 2030 = 270.
    // The near edge would have given 800 - 1000 = -200. With nothing on, 1500 - 1000 = 500.
    const Case cases[] = {
        // The near edge snaps 0.5 mm to the guide; the far edge is pulled to a label edge far away.
        {"one guide: the near edge decides", axis(false, true, {3000}), 1000, 2000, 295, 395, 2000},
        // Near moves 24 units, far 23: the far edge decides.
        {"grid: the far edge moved less", axis(true, false), 1000, 2030, 104, 207, 270},
        {"nothing snaps: the near edge follows", axis(false, false), 1000, 2000, 150, 250, 500},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SnapShiftAxis(c.beforeNear, c.beforeFar, c.movedNear, c.movedFar, c.x), c.expected) << c.name;
}

TEST(CardEditorRules, PlacementCentresAndKeepsInside) {
    struct Case {
        const char* name;
        TEdges r;
        QPoint point;
        QPoint expected;
    };
    // The middle of the box is brought to the point, then pulled inside. Its middle is x = 2000,
    // so the point 8500 asks for 6500, which would put the right edge at 9500; 6000 remains. A box
    // 10000 wide cannot fit in 9000, and its left edge goes to 0.
    const Case cases[] = {
        {"centred", {1000, 1000, 3000, 2000}, {5000, 2500}, {3000, 1000}},
        {"pulled back from the right", {1000, 1000, 3000, 2000}, {8500, 2500}, {6000, 1000}},
        {"never negative", {1000, 1000, 3000, 2000}, {200, 200}, {-1000, -1000}},
        {"wider than the card: at 0", {1000, 0, 11000, 100}, {4500, 50}, {-1000, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(PlaceObjectsShift(c.r, c.point, 9000, 5000), c.expected) << c.name;

    // Only the proportion of the natural size counts. In the 4000 × 2000 frame a square becomes
    // 2000 × 2000, from 4500 - 1000 = 3500; a 4:1 picture becomes 4000 × 1000, from 2500 - 500 =
    // 2000.
    struct Shape {
        const char* name;
        QSize natural;
        TEdges expected;
    };
    // Visible 60 × 30 mm: two thirds are 40 × 20 mm, centred on (45, 25) mm.
    const Shape shapes[] = {
        {"no natural size", {}, {2500, 1500, 6500, 3500}},
        {"square picture keeps its proportion", {1000, 1000}, {3500, 1500, 5500, 3500}},
        {"wide picture", {400, 100}, {2500, 2000, 6500, 3000}},
    };
    for (const Shape& s : shapes) {
        const TEdges e = PlaceShapeEdges(QSize(6000, 3000), s.natural, QPoint(4500, 2500), 9000, 5000);
        EXPECT_EQ(QRect(e.Left, e.Top, e.Width(), e.Height()),
                  QRect(s.expected.Left, s.expected.Top, s.expected.Width(), s.expected.Height()))
            << s.name;
    }
}

TEST(CardEditorRules, Centering) {
    // The last argument works as two bits: 1 centres vertically, 2 horizontally, 3 both. The box
    // is 2000 × 1000, so x is (9000 - 2000) / 2 - 1000 = 2500 and y is (5000 - 1000) / 2 - 500 =
    // 1500.
    const TEdges r{1000, 500, 3000, 1500};
    EXPECT_EQ(CenteringShift(r, 9000, 5000, 1), QPoint(0, 1500));
    EXPECT_EQ(CenteringShift(r, 9000, 5000, 2), QPoint(2500, 0));
    EXPECT_EQ(CenteringShift(r, 9000, 5000, 3), QPoint(2500, 1500));
    EXPECT_EQ(CenteringShift(r, 9001, 5001, 3), QPoint(2500, 1500));  // div truncates
}

TEST(CardEditorRules, EnablingMatrixAndPopup) {
    struct Case {
        const char* name;
        // The facts are, in order, the number selected, how many of them are locked, whether the
        // single one is a group, and whether there is something to paste.
        TSelectionFacts f;
        int lock;
        // cut/copy/clear/up/down, paste, lock, unlock, arrange, centering, grouping, ungrouping
        bool any, paste, lk, unlk, arrange, centering, grouping, ungrouping;
    };
    // The lock state is 0 for no selection, 1 for mixed, 2 for all locked and 3 for none locked.
    // Centring and arranging need a selection without locked objects, arranging at least two;
    // grouping accepts two even when one is locked.
    const Case cases[] = {
        {"nothing selected", {0, 0, false, false}, 0, false, false, false, false, false, false, false, false},
        {"clipboard only", {0, 0, false, true}, 0, false, true, false, false, false, false, false, false},
        {"one free object", {1, 0, false, false}, 3, true, false, true, false, false, true, false, false},
        {"one locked", {1, 1, false, false}, 2, true, false, false, true, false, false, false, false},
        {"two, one locked", {2, 1, false, false}, 1, true, false, true, true, false, false, true, false},
        {"two free", {2, 0, false, false}, 3, true, false, true, false, true, true, true, false},
        {"a single group", {1, 0, true, false}, 3, true, false, true, false, false, true, false, true},
    };
    for (const Case& c : cases) {
        const TEditEnabling e = EditEnabling(c.f);
        EXPECT_EQ(LockState(c.f.Count, c.f.Locked), c.lock) << c.name;
        // These five share one condition, a selection of at least one object, locked or not.
        for (bool b : {e.Cut, e.Copy, e.Clear, e.UpObject, e.DownObject}) EXPECT_EQ(b, c.any) << c.name;
        EXPECT_EQ(e.Paste, c.paste) << c.name;
        EXPECT_EQ(e.Lock, c.lk) << c.name;
        EXPECT_EQ(e.Unlock, c.unlk) << c.name;
        EXPECT_EQ(e.Arrange, c.arrange) << c.name;
        EXPECT_EQ(e.Centering, c.centering) << c.name;
        EXPECT_EQ(e.Grouping, c.grouping) << c.name;
        EXPECT_EQ(e.UnGrouping, c.ungrouping) << c.name;
        // The popup follows the commands; "編集" only for one object that is not a group.
        EXPECT_EQ(IsPopupItemEnabled(0, c.f), c.f.Count == 1 && !c.f.SingleIsGroup) << c.name;
        EXPECT_EQ(IsPopupItemEnabled(6, c.f), c.ungrouping) << c.name;
        EXPECT_EQ(IsPopupItemEnabled(11, c.f), c.arrange) << c.name;
        EXPECT_EQ(IsPopupItemEnabled(12, c.f), c.centering) << c.name;
    }
    // Thirteen main entries have the indices 0 to 12; the entries of the arrange submenu carry
    // tags from 13 on, so the numbers do not collide.
    EXPECT_EQ(PopupMainItems().size(), 13u);
    EXPECT_EQ(PopupMainItems()[12].Caption, QStringLiteral("ラベル面中央揃え"));
    EXPECT_EQ(PopupArrangeItems().front().Tag, 13);
    EXPECT_EQ(PopupCenteringItems().back().Tag, 23);
}

}  // namespace
