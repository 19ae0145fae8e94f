// The rules of the grid, guide bar and guide-line dialogs, without widgets.

#include "common/LabelSheet.h"
#include "editor/GuideGridLogic.h"

#include <gtest/gtest.h>

#include <clocale>
#include <vector>

namespace {

// Copies the positions out in list order, so a single comparison checks count, order and
// duplicates together.
std::vector<int32_t> Values(const TGuideLineList& list) {
    std::vector<int32_t> v;
    for (int i = 0; i < list.Count(); ++i) v.push_back(list.Items(i).Value);
    return v;
}

// ---- grid

TEST(GridSetLogic, UntouchedOkChangesNothingAndAnyChangeMarksTheSheet) {
    // Load followed by Apply with nothing touched must return false and leave Modified clear, so
    // that pressing OK in an unchanged dialog does not make the sheet count as edited.
    auto sheet = NewLabelSheet();
    sheet->GridPitch.Value = 250;
    TGridSetLogic grid;
    grid.Load(*sheet);
    EXPECT_FALSE(grid.Apply(*sheet));
    EXPECT_FALSE(sheet->Modified);
    EXPECT_EQ(sheet->GridPitch.Value, 250);

    // A radio group changed and changed back still counts as a change.
    grid.ShowGrid = true;
    grid.SettingChange(TGridSetLogic::TSender::Display);
    grid.ShowGrid = false;
    grid.SettingChange(TGridSetLogic::TSender::Display);
    // These two fields are written without a SettingChange call, and Apply must still carry them
    // to the sheet.
    grid.SnapToGrid = true;
    grid.GridLines = true;
    EXPECT_TRUE(grid.Apply(*sheet));
    EXPECT_TRUE(sheet->Modified);
    EXPECT_TRUE(sheet->SnapToGrid);
    EXPECT_TRUE(sheet->GridLines);
    EXPECT_FALSE(sheet->ShowGrid);
}

// The pitch is held in hundredths of a millimetre, so "0.5" reads as 50. SettingChange raises that
// to the floor of 100 and returns true to report the correction; 150 is above the floor, so it
// stays and the call returns false.
TEST(GridSetLogic, PitchBelowOneMillimetreIsRaised) {
    auto sheet = NewLabelSheet();
    TGridSetLogic grid;
    grid.Load(*sheet);
    grid.Pitch.SetTextValue(QStringLiteral("0.5"));
    EXPECT_TRUE(grid.SettingChange(TGridSetLogic::TSender::Pitch));
    EXPECT_EQ(grid.Pitch.Value, 100);
    grid.Pitch.Value = 150;
    EXPECT_FALSE(grid.SettingChange(TGridSetLogic::TSender::Pitch));
    EXPECT_EQ(grid.Pitch.Value, 150);
    grid.Apply(*sheet);
    EXPECT_EQ(sheet->GridPitch.Value, 150);
}

// The four cases cover each combination of the two switches. The pitch is editable when the grid
// is shown or snapped to, the style only when it is shown: snapping to a hidden grid gives pitch
// on, style off.
TEST(GridSetLogic, EnableRules) {
    struct Case {
        bool show, snap, pitch, style;
    };
    for (const Case& c : {Case{true, true, true, true}, Case{true, false, true, true}, Case{false, true, true, false},
                          Case{false, false, false, false}}) {
        TGridSetLogic grid;
        grid.ShowGrid = c.show;
        grid.SnapToGrid = c.snap;
        // The streamed switches name the failing case, for example "01" for hidden with snapping.
        EXPECT_EQ(grid.PitchEnabled(), c.pitch) << c.show << c.snap;
        EXPECT_EQ(grid.StyleEnabled(), c.style) << c.show << c.snap;
    }
}

// ---- guide list, with a bleed of 3 mm (O = 300) on a 96 × 56 mm drawing area

class GuideSetLogicTest : public ::testing::Test {
protected:
    // Plane coordinates in hundredths of a millimetre. The ruler's zero lies at Origin, so a plane
    // position of 1300 is listed as 1300 − 300 = 1000, or "10.00".
    const TCoordPoint Extent{9600, 5600};
    const TCoordPoint Origin{300, 300};
    std::unique_ptr<TSheetObject> Sheet = NewLabelSheet();
    TGuideSetLogic Guides;
};

// The guides go in as 1300 and 425 and come out ascending, with the origin taken off: 125 and
// 1000. The first entry is selected at once, and Value holds its plane position, not the ruler
// position that the text shows.
TEST_F(GuideSetLogicTest, PositionsAreListedRelativeToTheInnerCorner) {
    Sheet->HorizontalGuides.Add(1300);
    Sheet->HorizontalGuides.Add(425);
    Sheet->VerticalGuides.Add(300);
    Guides.Load(*Sheet, Extent, Origin);
    EXPECT_EQ(Guides.Items(0), (QStringList{"1.25", "10.00"}));
    EXPECT_EQ(Guides.Items(1), (QStringList{"0.00"}));
    EXPECT_EQ(Guides.Selected(), 0);
    EXPECT_EQ(Guides.Value.Value, 425);
    EXPECT_EQ(Guides.Offset(), 300);
    // PlaneValue goes the other way, from "10.00" back to 1000 + 300.
    EXPECT_EQ(Guides.PlaneValue(1), 1300);
    EXPECT_FALSE(Guides.Changed);
}

TEST_F(GuideSetLogicTest, TextsDoNotFollowTheLocale) {
    // A decimal comma locale must neither change the listed texts nor how they are read back.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    Sheet->HorizontalGuides.Add(1550);
    Guides.Load(*Sheet, Extent, Origin);
    EXPECT_EQ(Guides.Items(0), (QStringList{"12.50"}));
    EXPECT_EQ(Guides.PlaneValue(0), 1550);
    // The numeric locale belongs to the whole process, so it must not stay changed for the tests
    // that follow. The checks above are EXPECTs, so this line is reached even when one of them
    // fails.
    std::setlocale(LC_NUMERIC, "C");
}

TEST_F(GuideSetLogicTest, AddedEntriesAreSortedChangesAndReachTheSheetInListOrder) {
    Guides.Load(*Sheet, Extent, Origin);
    // With no guides on the page there is no selection, hence nothing to edit or delete.
    EXPECT_FALSE(Guides.EditorEnabled());
    EXPECT_FALSE(Guides.DeleteEnabled());
    // Unsorted input with a duplicate: sorting has to be by number, since as text "12.50" and
    // "20.00" would come before "5.00".
    for (const char* mm : {"20", "5", "12.5", "5"}) {
        Guides.Add();
        EXPECT_TRUE(Guides.Changed);
        EXPECT_EQ(Guides.Value.Value, 300);  // 0.00 on the ruler
        Guides.Value.SetTextValue(QString::fromLatin1(mm));
        // The typed text counts from the ruler's zero while ValueChanged works in plane
        // coordinates, so the offset has to be added first: "12.5" gives 1250 + 300 = 1550.
        Guides.Value.Value += Guides.Offset();
        EXPECT_FALSE(Guides.ValueChanged());
        // The selection must follow the entry to its sorted place. "12.5" ends up between "5.00"
        // and "20.00", and Selected has to point there.
        EXPECT_EQ(Guides.Items()[Guides.Selected()], TGuideSetLogic::PositionText(Guides.Value.Value - 300));
    }
    EXPECT_EQ(Guides.Items(), (QStringList{"5.00", "5.00", "12.50", "20.00"}));
    EXPECT_TRUE(Guides.Apply(*Sheet));
    EXPECT_TRUE(Sheet->Modified);
    EXPECT_EQ(Values(Sheet->HorizontalGuides), (std::vector<int32_t>{800, 800, 1550, 2300}));
    EXPECT_EQ(Sheet->VerticalGuides.Count(), 0);
}

// Add alone counts as a change. The entry keeps its starting position, 0.00 on the ruler, and is
// stored as 300 without any ValueChanged call.
TEST_F(GuideSetLogicTest, AnAddedEntryAloneStillReachesTheSheet) {
    Guides.Load(*Sheet, Extent, Origin);
    Guides.ShowPage(1);
    Guides.Add();
    ASSERT_TRUE(Guides.Apply(*Sheet));
    EXPECT_EQ(Values(Sheet->VerticalGuides), (std::vector<int32_t>{300}));
}

TEST_F(GuideSetLogicTest, PositionsAreClampedToTheLabel) {
    struct Case {
        int32_t typedRelative;
        int32_t stored;
        bool clamped;
    };
    // Page 0: O..E − O = 300..9300; page 1: 300..5300.
    for (int page : {0, 1}) {
        const int32_t high = page == 0 ? 9300 : 5300;
        // ValueChanged returns true when it had to clamp. On page 0, 99999 + 300 is cut to 9300;
        // on both pages −500 + 300 = −200 is raised to 300.
        for (const Case& c : {Case{1000, 1300, false}, Case{99999, high, true}, Case{-500, 300, true}}) {
            // Loading from the untouched sheet drops the entry the previous case added.
            Guides.Load(*Sheet, Extent, Origin);
            Guides.ShowPage(page);
            Guides.Add();
            Guides.Value.Value = c.typedRelative + 300;
            EXPECT_EQ(Guides.ValueChanged(), c.clamped) << page << " " << c.typedRelative;
            EXPECT_EQ(Guides.Value.Value, c.stored);
            EXPECT_EQ(Guides.PlaneValue(Guides.Selected()), c.stored);
        }
    }
}

// Deleting 2.00 moves 3.00 into index 1, which stays selected. Deleting that last entry falls back
// to index 0, and deleting the only one left gives −1.
TEST_F(GuideSetLogicTest, DeleteSelectsTheNextOrTheLastEntry) {
    for (int32_t v : {400, 500, 600}) Sheet->HorizontalGuides.Add(v);
    Guides.Load(*Sheet, Extent, Origin);
    Guides.Select(1);
    Guides.Delete();
    EXPECT_EQ(Guides.Items(), (QStringList{"1.00", "3.00"}));
    EXPECT_EQ(Guides.Selected(), 1);
    EXPECT_EQ(Guides.Value.Value, 600);
    Guides.Delete();
    EXPECT_EQ(Guides.Selected(), 0);
    EXPECT_EQ(Guides.Value.Value, 400);
    Guides.Delete();
    EXPECT_EQ(Guides.Selected(), -1);
    EXPECT_FALSE(Guides.EditorEnabled());
    EXPECT_FALSE(Guides.DeleteEnabled());
    // An emptied list is still a change: Apply has to remove the guides from the sheet.
    EXPECT_TRUE(Guides.Apply(*Sheet));
    EXPECT_EQ(Sheet->HorizontalGuides.Count(), 0);
    EXPECT_TRUE(Sheet->Modified);
}

TEST_F(GuideSetLogicTest, DeleteAllEmptiesBothPages) {
    Sheet->HorizontalGuides.Add(400);
    Sheet->VerticalGuides.Add(400);
    Guides.Load(*Sheet, Extent, Origin);
    Guides.DeleteAll();
    EXPECT_TRUE(Guides.Apply(*Sheet));
    // Counts cannot be negative, so a sum of zero proves both lists empty, including the vertical
    // one whose page was not shown.
    EXPECT_EQ(Sheet->HorizontalGuides.Count() + Sheet->VerticalGuides.Count(), 0);
}

// MoveSelection returns whether it moved. At either end it returns false and keeps the index, and
// walking through the list must not count as an edit.
TEST_F(GuideSetLogicTest, UpAndDownStopAtTheEnds) {
    for (int32_t v : {400, 500, 600}) Sheet->VerticalGuides.Add(v);
    Guides.Load(*Sheet, Extent, Origin);
    Guides.ShowPage(1);
    EXPECT_FALSE(Guides.MoveSelection(-1));
    EXPECT_EQ(Guides.Selected(), 0);
    EXPECT_TRUE(Guides.MoveSelection(1));
    EXPECT_TRUE(Guides.MoveSelection(1));
    EXPECT_EQ(Guides.Value.Value, 600);
    EXPECT_FALSE(Guides.MoveSelection(1));
    EXPECT_EQ(Guides.Selected(), 2);
    EXPECT_FALSE(Guides.Changed);
}

TEST_F(GuideSetLogicTest, SnapAloneChangesOnlyTheSnapSetting) {
    Sheet->HorizontalGuides.Add(777);
    Guides.Load(*Sheet, Extent, Origin);
    EXPECT_FALSE(Guides.Apply(*Sheet));
    EXPECT_FALSE(Sheet->Modified);
    // The switch is set directly, with no notification, so Apply itself has to notice the
    // difference.
    Guides.SnapToGuides = true;
    EXPECT_TRUE(Guides.Apply(*Sheet));
    EXPECT_TRUE(Sheet->SnapToGuides);
    EXPECT_TRUE(Sheet->Modified);
    EXPECT_EQ(Values(Sheet->HorizontalGuides), (std::vector<int32_t>{777}));
}

// ---- one guide line

TEST(GuideLineLogic, ResultCodes) {
    using C = TGuideLineLogic::TClose;
    TGuideLineLogic untouched(1300, 9600, 300);
    EXPECT_EQ(untouched.Result(C::OK), kGuideUnchanged);
    EXPECT_EQ(untouched.Result(C::Delete), kGuideDelete);

    TGuideLineLogic typed(1300, 9600, 300);
    typed.Value.Value = 2000;
    // PositionChanged reports clamping, not movement: 2000 lies within 300..9300, so it returns
    // false, yet OK still yields kGuideMoved because the value differs from the initial 1300.
    EXPECT_FALSE(typed.PositionChanged());
    EXPECT_EQ(typed.Result(C::OK), kGuideMoved);
    EXPECT_EQ(typed.Result(C::Cancel), kGuideUnchanged);

    // The upper limit is the extent less the origin, 9600 − 300 = 9300.
    TGuideLineLogic beyond(1300, 9600, 300);
    beyond.Value.Value = 9999;
    EXPECT_TRUE(beyond.PositionChanged());
    EXPECT_EQ(beyond.Value.Value, 9300);
}

TEST(GuideLineLogic, TheHandleRemovesExactlyItsOwnGuideAndMarksTheSheet) {
    auto sheet = NewLabelSheet();
    // Two guides share position 500, so only the index can tell them apart: moving index 2 must
    // leave index 0 alone.
    for (int32_t v : {500, 900, 500}) sheet->HorizontalGuides.Add(v);
    EXPECT_FALSE(ApplyGuideLineResult(*sheet, sheet->HorizontalGuides, 2, kGuideUnchanged, 1234));
    EXPECT_FALSE(sheet->Modified);
    EXPECT_TRUE(ApplyGuideLineResult(*sheet, sheet->HorizontalGuides, 2, kGuideMoved, 1234));
    EXPECT_EQ(Values(sheet->HorizontalGuides), (std::vector<int32_t>{500, 900, 1234}));
    EXPECT_TRUE(sheet->Modified);
    // Cleared so that the check after the deletion proves that deleting marks the sheet too.
    sheet->Modified = false;
    EXPECT_TRUE(ApplyGuideLineResult(*sheet, sheet->HorizontalGuides, 0, kGuideDelete, 0));
    EXPECT_EQ(Values(sheet->HorizontalGuides), (std::vector<int32_t>{900, 1234}));
    EXPECT_TRUE(sheet->Modified);
    // Index 5 is past the end of the two remaining guides, so the call changes nothing and returns
    // false.
    EXPECT_FALSE(ApplyGuideLineResult(*sheet, sheet->HorizontalGuides, 5, kGuideDelete, 0));
}

}  // namespace
