// Guides dragged out of the rulers and their handles, auto-scrolling while dragging past the
// edge, and the middle-button grab: the rules as tables, then the editor driven by QTest.

#include "editor/CardEditor.h"
#include "editor/GuideGridLogic.h"
#include "editor/MouseController.h"
#include "SheetViewKit.h"

#include "common/ScriptedPrompt.h"
#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "document/objects/DrawRectangle.h"
#include "document/sheet/CardObject.h"
#include "document/sheet/SheetManager.h"
#include "document/sheet/SheetObject.h"
#include "paper/PaperDef.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>

namespace {

// Both rules work on pixels of the client area alone, without a window. The first turns a mouse
// position into a direction per axis, the second turns that direction and a tick number into the
// distance to scroll.
TEST(AutoScrollRules, DirectionOutsideTheClientAreaAndAcceleration) {
    const QSize client(400, 300);
    struct Dir {
        QPoint Point, Expected;
    };
    // The range is inclusive at both ends: x = 0 and x = 400 in a client 400 wide do not scroll,
    // -1 and 401 do. The result is a fixed 5 per axis whatever the distance outside, so (-3, -3)
    // gives the same -5 as -1 does.
    for (const Dir& d : {Dir{{200, 150}, {0, 0}}, Dir{{-1, 150}, {-5, 0}}, Dir{{0, 0}, {0, 0}}, Dir{{400, 300}, {0, 0}},
                         Dir{{401, 150}, {5, 0}}, Dir{{200, 301}, {0, 5}}, Dir{{-3, -3}, {-5, -5}}})
        EXPECT_EQ(AutoScrollDirection(d.Point, client), d.Expected) << d.Point.x() << "," << d.Point.y();
    // The expected values fit 5 × (Tick / 5 + 1) with integer division: tick 4 gives 5 × 1 = 5,
    // tick 24 gives 5 × 5 = 25. Passing (5, -5) shows that both axes grow alike and keep their
    // signs.
    struct Step {
        int Tick, Expected;
    };
    // Five pixels for the first five ticks, then 10, 15 …
    for (const Step& s : {Step{0, 5}, Step{4, 5}, Step{5, 10}, Step{9, 10}, Step{10, 15}, Step{24, 25}})
        EXPECT_EQ(AutoScrollStep(QPoint(5, -5), s.Tick), QPoint(s.Expected, -s.Expected)) << "tick " << s.Tick;
}

TEST(GuideRules, RulerPressValueAndHandles) {
    // A label of 90 × 50 mm with a 3 mm inner edge.
    const QPoint origin(300, 300), extent(9000, 5000);
    // A press is described twice: Outer, the pixel on the outer panel, tells which band was hit,
    // and Logical, the position on the plane, tells whether the label lies opposite. A row needs
    // both to start a guide.
    struct Press {
        const char* What;
        QPoint Outer, Logical;
        TRulerPress Expected;
    };
    // The inner edge is inclusive on the near side: logical x 300 equals the origin and starts a
    // guide, 299 does not. On the far side 8800 is refused, being beyond 9000 - 300 = 8700.
    const Press presses[] = {
        {"top band over the label", {200, 10}, {4000, -800}, TRulerPress::VerticalGuide},
        {"left band over the label", {10, 200}, {-800, 2500}, TRulerPress::HorizontalGuide},
        {"the corner square", {10, 10}, {-800, -800}, TRulerPress::None},
        {"top band beyond the label's right edge", {900, 10}, {8800, -800}, TRulerPress::None},
        {"top band at the inner edge", {60, 29}, {300, -10}, TRulerPress::VerticalGuide},
        {"top band in the bleed", {50, 10}, {299, -800}, TRulerPress::None},
        {"the scroll box itself", {200, 200}, {4000, 2500}, TRulerPress::None},
    };
    for (const Press& p : presses) EXPECT_EQ(ClassifyRulerPress(p.Outer, p.Logical, origin, extent), p.Expected) << p.What;

    // trunc(pixel × logical / device + 0.5); a zero-sized plane gives 0.
    EXPECT_EQ(GuideValueAt(100, 9000, 900), 1000);
    // 1 × 9000 / 700 is 12.857; adding 0.5 gives 13.357, which is cut to 13. Without the half the
    // cut would give 12.
    EXPECT_EQ(GuideValueAt(1, 9000, 700), 13);  // 12.857… + 0.5
    EXPECT_EQ(GuideValueAt(50, 9000, 0), 0);
    // A guide may lie from the origin to the extent less the origin, both ends included: 300 to
    // 9000 - 300 = 8700.
    EXPECT_TRUE(GuideInside(300, 300, 9000));
    EXPECT_TRUE(GuideInside(8700, 300, 9000));
    EXPECT_FALSE(GuideInside(8701, 300, 9000));
    EXPECT_FALSE(GuideInside(299, 300, 9000));

    // A handle is 7 pixels square and centred on its guide: 97 to 103 around 100. Across the ruler
    // it covers 23 to 29, so its middle is pixel 26, where the tests below press. The flag only
    // swaps the axes.
    EXPECT_EQ(GuideHandleRect(true, 100), QRect(97, 23, 7, 7));
    EXPECT_EQ(GuideHandleRect(false, 100), QRect(23, 97, 7, 7));
}

// The card editor on a 90 × 50 mm label, shown.
class EditorGuides : public ::testing::Test {
protected:
    // The registry is installed and filled before the sheet and its objects are made. Install
    // returns the manager that was active, which TearDown puts back. ResetPress is a static call,
    // so a press left over from an earlier test cannot leak into this one.
    void SetUp() override {
        m_previousRegistry = TDrawObjManager::Install(&Registry);
        RegisterDrawObjKinds(Registry);
        RegisterPaperKinds();
        TMouseController::ResetPress();
        Sheet = OneLabelSheet(TCoordPoint(9000, 5000));
        Card = &Sheet->FrontCards().Items(0);
        Editor = std::make_unique<TCardEditor>();
        Editor->OuterPanel()->resize(1000, 640);
        Editor->OuterPanel()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Editor->OuterPanel()));
        Editor->SetCard(Card);
        // Pending layout and paint events are handled here, so that the positions the tests work
        // out are those of the finished layout.
        QApplication::processEvents();
        Outer = Editor->OuterPanel();
        ASSERT_EQ(Outer->objectName(), QStringLiteral("OuterPanel"));
    }
    // The editor goes before the sheet because it was given a pointer to a card inside it. The
    // previous registry is put back before the fixture's own Registry member is destroyed.
    void TearDown() override {
        Editor.reset();
        Sheet.reset();
        TDrawObjManager::Install(m_previousRegistry);
    }
    // The outer panel's pixel of a logical point of the plane.
    QPoint OuterAt(int32_t x, int32_t y) const {
        // The result depends on the current magnification and scroll position, so a pixel has to
        // be asked for again after either changes or after a guide has moved.
        return Editor->mapTo(Outer, Editor->CoordSystem().LogicalToDevice(QPoint(x, y)));
    }
    // Every event goes to the outer panel, even when the target lies over the plane, as it does
    // for a widget that holds the mouse after a press. The stop halfway makes the drag a real
    // movement before it reaches its end.
    void DragOnOuter(QPoint from, QPoint to) {
        QTest::mousePress(Outer, Qt::LeftButton, {}, from);
        QTest::mouseMove(Outer, (from + to) / 2);
        QTest::mouseMove(Outer, to);
        QTest::mouseRelease(Outer, Qt::LeftButton, {}, to);
    }
    // The lists are named after the axis their values run along: a vertical line has a horizontal
    // position and is kept in HorizontalGuides, a horizontal line in VerticalGuides. Mixing them
    // up puts a guide on the wrong axis.
    int32_t VerticalGuide(int i) const { return Sheet->HorizontalGuides.Items(i).Value; }

    TDrawObjManager Registry;
    TScriptedPrompt Prompt;
    std::unique_ptr<TSheetObject> Sheet;
    // Points into Sheet and is not owned; it is valid only as long as Sheet is.
    TCardObject* Card = nullptr;
    std::unique_ptr<TCardEditor> Editor;
    QWidget* Outer = nullptr;

private:
    TDrawObjManager* m_previousRegistry = nullptr;
};

TEST_F(EditorGuides, AGuideDraggedOutOfTheRulerIsAddedWhereItIsReleased) {
    // Top ruler → a vertical guide at the release point; the sheet is modified.
    const QPoint top(OuterAt(4000, 0).x(), 12);
    // The drag is sent step by step instead of through DragOnOuter, so that the marker can be
    // checked while the button is still down.
    QTest::mousePress(Outer, Qt::LeftButton, {}, top);
    QTest::mouseMove(Outer, OuterAt(4000, 1000));
    QTest::mouseMove(Outer, OuterAt(4000, 2000));
    EXPECT_EQ(Editor->MarkerFlags(), 1) << "the marker follows the new guide";
    // The picture is saved only when the environment variable is set; no check depends on it.
    if (const char* dir = std::getenv("MB_SCREENSHOT_DIR"))
        Outer->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/card-editor-guide-drag.png"));
    QTest::mouseRelease(Outer, Qt::LeftButton, {}, OuterAt(4000, 2000));
    ASSERT_EQ(Sheet->HorizontalGuides.Count(), 1);
    // Mouse positions are whole pixels, so the value worked back from one can miss the aimed 4000
    // by a fraction of a pixel. The tolerance of 15 units is 0.15 mm.
    EXPECT_NEAR(VerticalGuide(0), 4000, 15);
    EXPECT_TRUE(Sheet->Modified);
    EXPECT_EQ(Editor->GuideManager().Handles().size(), 1u);
    EXPECT_EQ(Editor->MarkerFlags(), 0) << "the marker goes with the drag";

    // Left ruler → a horizontal guide.
    DragOnOuter(QPoint(12, OuterAt(0, 2500).y()), OuterAt(3000, 2500));
    ASSERT_EQ(Sheet->VerticalGuides.Count(), 1);
    EXPECT_NEAR(Sheet->VerticalGuides.Items(0).Value, 2500, 15);

    // Released outside the label (beyond its right edge): nothing is added.
    DragOnOuter(top, OuterAt(9300, 2000));
    // This drag starts at the same x as the existing guide but at y = 12, above the handle's rows
    // 23 to 29. It therefore pulls out a new guide, and the first one stays untouched.
    EXPECT_EQ(Sheet->HorizontalGuides.Count(), 1);
    // The corner square starts nothing.
    DragOnOuter(QPoint(10, 10), OuterAt(4000, 2000));
    // Two is one guide in each list, both from the earlier drags.
    EXPECT_EQ(Sheet->HorizontalGuides.Count() + Sheet->VerticalGuides.Count(), 2);
}

TEST_F(EditorGuides, AHandleMovesItsGuideAndDraggedOffTheLabelDeletesIt) {
    // A guide added straight to the sheet has no handle until RebuildHandles is called, and
    // HandleAt would not find it.
    Sheet->HorizontalGuides.Add(3000);
    Editor->GuideManager().RebuildHandles();
    Sheet->Modified = false;
    const QPoint handle(OuterAt(3000, 0).x(), 26);
    // HandleAt answers with an index into the handles, or -1 when there is none at the pixel.
    ASSERT_EQ(Editor->GuideManager().HandleAt(handle), 0);

    // Hovering shows the marker at the guide.
    QTest::mouseMove(Outer, handle);
    EXPECT_EQ(Editor->MarkerFlags(), 1);
    EXPECT_EQ(Editor->MarkerPos().x(), 3000);

    // The guide is moved in place: the count stays 1 and no second guide appears at the release
    // point.
    DragOnOuter(handle, OuterAt(6000, 2000));
    ASSERT_EQ(Sheet->HorizontalGuides.Count(), 1);
    EXPECT_NEAR(VerticalGuide(0), 6000, 15);
    EXPECT_TRUE(Sheet->Modified);

    // Off the label: the guide is gone, and the removal marks the sheet modified.
    Sheet->Modified = false;
    // The pixel is worked out from the guide's present value, as the drag above left it near 6000
    // and its handle went with it.
    const QPoint moved(OuterAt(VerticalGuide(0), 0).x(), 26);
    DragOnOuter(moved, OuterAt(-300, 2000));
    EXPECT_EQ(Sheet->HorizontalGuides.Count(), 0);
    EXPECT_TRUE(Editor->GuideManager().Handles().empty());
    EXPECT_TRUE(Sheet->Modified);

    // A handle scrolled out of the ruler is not hit (nor painted) in the corner square.
    Sheet->HorizontalGuides.Add(300);
    Editor->GuideManager().RebuildHandles();
    Editor->SetMagnification(300);
    // Scrolling by the guide's x less 10 brings it to about pixel 10, under the corner square. The
    // larger magnification makes the plane wide enough for that.
    Editor->ScrollBox()->SetScrollPosition(QPoint(OuterAt(300, 0).x() - 10, 0));
    QApplication::processEvents();
    const int at = OuterAt(300, 0).x();
    // Guards the set-up: had the scroll box stopped short, the handle would still be in the ruler
    // and the check below would mean nothing.
    ASSERT_LT(at, kRulerBandPixels);
    EXPECT_EQ(Editor->GuideManager().HandleAt(QPoint(at, 26)), -1);
}

TEST_F(EditorGuides, TheGuideLineDialogMovesKeepsOrDeletesTheGuide) {
    struct Case {
        const char* What;
        bool DoubleClick;
        int Result;
        int32_t Typed;
        int Count;
        int32_t Value;
        bool Modified;
    };
    const Case cases[] = {
        {"moved", false, kGuideMoved, 4500, 1, 4500, true},
        {"unchanged", false, kGuideUnchanged, 4500, 1, 2000, false},
        {"deleted", false, kGuideDelete, 0, 0, 0, true},
        {"double click, moved", true, kGuideMoved, 3500, 1, 3500, true},
        {"double click, unchanged", true, kGuideUnchanged, 3500, 1, 2000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Each row starts from exactly one guide at 2000 and an unmodified sheet, whatever the row
        // before left behind.
        Sheet->HorizontalGuides.Clear();
        Sheet->HorizontalGuides.Add(2000);
        Editor->GuideManager().RebuildHandles();
        Sheet->Modified = false;
        int32_t shownValue = -1, shownExtent = -1, shownOrigin = -1;
        // The dialog is replaced by a function that notes what it was shown and answers at once,
        // so no modal loop runs. It refers to locals of this round and is replaced in the next
        // one. The -1 values would give away that it was never called.
        Editor->GuideManager().EditGuideLine = [&](QPoint, TCoordValue& v, int32_t extent, int32_t origin) {
            shownValue = v.Value, shownExtent = extent, shownOrigin = origin;
            v.Value = c.Typed;
            return c.Result;
        };
        // A right click or a left double click on the handle opens the dialog for that guide.
        const QPoint handle(OuterAt(2000, 0).x(), 26);
        if (c.DoubleClick)
            QTest::mouseDClick(Outer, Qt::LeftButton, {}, handle);
        else
            QTest::mouseClick(Outer, Qt::RightButton, {}, handle);
        EXPECT_EQ(shownValue, 2000);
        // A vertical guide is measured along the width, so the dialog must get the horizontal
        // extent and origin, not h and oy.
        int32_t w = 0, h = 0, ox = 0, oy = 0;
        Editor->GetDrawingExtent(w, h);
        Editor->GetRulerOrigin(ox, oy);
        EXPECT_EQ(shownExtent, w);
        EXPECT_EQ(shownOrigin, ox);
        ASSERT_EQ(Sheet->HorizontalGuides.Count(), c.Count);
        // After a deletion the list is empty and there is no item 0 to read.
        if (c.Count) {
            EXPECT_EQ(VerticalGuide(0), c.Value);
        }
        EXPECT_EQ(Sheet->Modified, c.Modified);
        EXPECT_EQ(Editor->GuideManager().Handles().size(), size_t(c.Count));
    }
}

TEST_F(EditorGuides, ScreenshotShowsGuidesHandlesAndThePlaneBorder) {
    Sheet->HorizontalGuides.Add(4500);
    Sheet->VerticalGuides.Add(2500);
    auto r = std::make_unique<TDrawRectangle>();
    r->RectProperty().Rect = TCoordRect(1000, 1000, 3000, 2000);
    // The card takes the rectangle over; r is empty from here on.
    Card->AddObject(std::move(r));
    Editor->GuideManager().RebuildHandles();
    Outer->update();
    QApplication::processEvents();
    const QImage shot = Outer->grab().toImage();
    if (const char* dir = std::getenv("MB_SCREENSHOT_DIR")) shot.save(QString::fromLocal8Bit(dir) + QStringLiteral("/card-editor-guides.png"));
    // The plane's rectangle in the outer panel's pixels, which are also the coordinates of the
    // grabbed picture.
    const QRect plane(Editor->mapTo(Outer, QPoint(0, 0)), Editor->size());
    auto red = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; };
    // The vertical guide's line on the plane and its handle in the top ruler.
    const QPoint guide = OuterAt(4500, 3500);
    EXPECT_TRUE(red(shot.pixel(guide))) << "guide line";
    EXPECT_TRUE(red(shot.pixel(guide.x(), 25))) << "handle";
    EXPECT_TRUE(red(shot.pixel(25, OuterAt(0, 2500).y()))) << "handle of the horizontal guide";
    // The plane's black border just outside the plane.
    const QRgb border = shot.pixel(plane.left() - 1, plane.center().y());
    EXPECT_LT(qGray(border), 40);
    EXPECT_GT(qGray(shot.pixel(plane.left() - 3, plane.center().y())), 150) << "frame colour beyond the border";
}

TEST_F(EditorGuides, DraggingPastTheEdgeScrollsFasterEveryFiveTicks) {
    Editor->SetMagnification(300);
    QApplication::processEvents();
    QScrollBar* bar = Editor->ScrollBox()->horizontalScrollBar();
    // The ticks below scroll 5 × 5 + 5 × 10 + 15 = 90 pixels in all. A shorter range would stop
    // the bar early and falsify the last steps.
    ASSERT_GT(bar->maximum(), 100);
    // A rubber band dragged beyond the right edge of the view.
    Editor->SetDrawMode(-1);
    // The plane is larger than the viewport, so points of the visible part are converted to the
    // editor's own coordinates before they are sent.
    const QPoint start = Editor->mapFrom(Editor->ScrollBox()->viewport(), QPoint(100, 100));
    QTest::mousePress(Editor.get(), Qt::LeftButton, {}, start);
    // Two moves of growing distance turn the press into a drag; only then is there an active
    // operator.
    QTest::mouseMove(Editor.get(), start + QPoint(3, 3));
    QTest::mouseMove(Editor.get(), start + QPoint(10, 10));
    ASSERT_NE(Editor->ActiveOperator(), nullptr);
    const QPoint beyond = Editor->mapFrom(Editor->ScrollBox()->viewport(),
                                          QPoint(Editor->ScrollBox()->viewport()->width() + 20, 100));
    QTest::mouseMove(Editor.get(), beyond);
    TCardEdMouseController& mouse = Editor->MouseController();
    ASSERT_TRUE(mouse.AutoScrolling());
    // The wait before the first tick has its own length; after the ticks below the interval is the
    // regular one.
    EXPECT_EQ(mouse.AutoScrollInterval(), kAutoScrollFirstInterval);
    EXPECT_EQ(mouse.ScrollDir(), QPoint(5, 0));
    std::vector<int> steps;
    for (int i = 0; i < 11; ++i) {
        const int before = bar->value();
        // The ticks are called directly instead of waiting for the timer, and the bar's value
        // before and after gives the distance really scrolled.
        mouse.AutoScrollTick();
        steps.push_back(bar->value() - before);
    }
    EXPECT_EQ(mouse.AutoScrollInterval(), kAutoScrollInterval);
    EXPECT_EQ(steps, (std::vector<int>{5, 5, 5, 5, 5, 10, 10, 10, 10, 10, 15}));
    // Back inside: the timer stops and the count starts again.
    const QPoint back = Editor->mapFrom(Editor->ScrollBox()->viewport(), QPoint(120, 120));
    QTest::mouseMove(Editor.get(), back);
    EXPECT_FALSE(mouse.AutoScrolling());
    EXPECT_EQ(mouse.TickCount(), 0);
    QTest::mouseRelease(Editor.get(), Qt::LeftButton, {}, back);
    EXPECT_EQ(Editor->ActiveOperator(), nullptr);
}

TEST_F(EditorGuides, TheMiddleButtonGrabsTheView) {
    Editor->SetMagnification(300);
    QApplication::processEvents();
    TDrawScrollBox& box = *Editor->ScrollBox();
    // Starting away from zero leaves room to scroll in both directions.
    box.SetScrollPosition(QPoint(200, 100));
    const QPoint at(400, 300);
    QTest::mousePress(Editor.get(), Qt::MiddleButton, {}, at);
    ASSERT_NE(Editor->MouseController().GrabScroller(), nullptr);
    // The plane follows the mouse: moving it 50 px left scrolls 50 px right.
    QTest::mouseMove(Editor.get(), at - QPoint(50, 20));
    // 200 + 50 = 250 and 100 + 20 = 120.
    EXPECT_EQ(box.ScrollPosition(), QPoint(250, 120));
    QTest::mouseRelease(Editor.get(), Qt::MiddleButton, {}, at - QPoint(50, 20) - QPoint(50, 20));
    EXPECT_EQ(Editor->MouseController().GrabScroller(), nullptr);
    EXPECT_EQ(Editor->ActiveOperator(), nullptr);
}

}  // namespace
