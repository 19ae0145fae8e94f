// The sheet view driven by real mouse events on a sheet of 12 labels.

#include "editor/SheetEditor.h"
#include "SheetViewKit.h"

#include "common/ScriptedPrompt.h"
#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "document/objects/DrawRectangle.h"
#include "document/sheet/SheetManager.h"
#include "document/sheet/SheetObject.h"
#include "paper/PaperDef.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QScrollBar>
#include <QTest>

namespace {


// Owns the sheet, the editing unit and the view for one test. A test calls Show first; until then
// Editor and Outer are null and Plane must not be used.
class SheetView : public ::testing::Test {
protected:
    // Install hands back the manager that was active before, which TearDown needs to put it back
    // for later tests.
    void SetUp() override {
        m_previous = TDrawObjManager::Install(&Manager);
        RegisterDrawObjKinds(Manager);
        RegisterPaperKinds();
    }
    // The order matters: the unit goes first, then the widgets, and only then the sheet whose
    // cards both refer to. The test's own manager is replaced last, after the objects are gone.
    // Without a call to Show the pointers are null and the deletes do nothing.
    void TearDown() override {
        Unit.reset();
        delete Outer;
        Sheet.reset();
        TDrawObjManager::Install(m_previous);
    }
    // A failed ASSERT in here leaves only this helper, not the test that called it.
    void Show(bool separate, QSize size = QSize(600, 800)) {
        Sheet = SheetManager().NewSheet();
        Sheet->SetPaper(TwelveLabelPaper(), separate, false, false);
        Unit = std::make_unique<TTestUnit>();
        Unit->SetSheet(Sheet.get());
        Unit->SetCard(&Sheet->FrontCards().Items(0));
        Editor = new TInterfacedSheetEditor(nullptr);
        Outer = Editor->OuterPanel();
        // Unit and view are linked both ways: this lets changes made through the unit reach the
        // view, and the next line lets clicks in the view reach the unit.
        Unit->SheetView = Editor;
        Editor->SetEditingUnit(Unit.get());
        Outer->resize(size);
        Outer->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Outer));
    }
    // The card takes ownership, so the returned pointer is good only while the card keeps the
    // object. The history is cleared so that tests can count undo steps from zero.
    TDrawRectangle* Put(TCardObject& card, TCoordRect rect) {
        auto r = std::make_unique<TDrawRectangle>();
        r->RectProperty().Rect = rect;
        TDrawRectangle* raw = r.get();
        card.AddObject(std::move(r));
        card.History().Clear();
        return raw;
    }
    // Planes run row by row: on two columns, index 5 is the right label of the third row. An index
    // out of range throws instead of reading past the end.
    TSheetPlane* Plane(int i) const { return Editor->Planes().at(static_cast<size_t>(i)); }

    TDrawObjManager Manager;
    TScriptedPrompt Prompt;
    std::unique_ptr<TSheetObject> Sheet;
    std::unique_ptr<TTestUnit> Unit;
    TInterfacedSheetEditor* Editor = nullptr;
    QWidget* Outer = nullptr;

private:
    TDrawObjManager* m_previous = nullptr;
};

TEST_F(SheetView, OnePlanePerLabelFramedOnTheSheet) {
    Show(true);
    ASSERT_EQ(Editor->Planes().size(), 12u);
    // At 100 % the sheet fits with the margin and no scroll bars.
    EXPECT_FALSE(Editor->Layout().HorizontalBar);
    EXPECT_FALSE(Editor->Layout().VerticalBar);
    const QRect plane = Editor->geometry();
    // One side at the 10-pixel margin is enough, as the sheet's proportions need not match the
    // window's.
    EXPECT_TRUE(plane.top() == 10 || plane.left() == 10);
    // Labels touch: column 2 starts where column 1 ends; rows likewise.
    EXPECT_EQ(Plane(0)->geometry().right() + 1, Plane(1)->geometry().left());
    // QRect's right and bottom are the last pixel inside, hence the + 1 for labels that touch.
    EXPECT_EQ(Plane(0)->geometry().bottom() + 1, Plane(2)->geometry().top());
    // Painted: each label has its black frame; the current one (the first) the yellow marks.
    const QImage image = Outer->grab().toImage();
    // Row 0 of a plane is its frame and rows 1 and 2 carry the mark, so the same column is probed
    // at these depths on label 5 and on label 0.
    const QPoint p5 = Plane(5)->mapTo(Outer, QPoint(0, 0));
    EXPECT_EQ(image.pixel(p5 + QPoint(20, 0)) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(image.pixel(p5 + QPoint(20, 1)) & 0xFFFFFF, 0xFFFFFFu) << "not current";
    const QPoint p0 = Plane(0)->mapTo(Outer, QPoint(0, 0));
    EXPECT_EQ(image.pixel(p0 + QPoint(20, 1)) & 0xFFFFFF, 0xFFFF00u);
    EXPECT_EQ(image.pixel(p0 + QPoint(20, 2)) & 0xFFFFFF, 0xFFFF00u);
}

TEST_F(SheetView, AGridPitchOfZeroOrBelowFromAFileDrawsNoGrid) {
    Show(true);
    Sheet->ShowGrid = true;
    for (int32_t pitch : {0, -500, 500}) {
        SCOPED_TRACE(pitch);
        Sheet->GridPitch.Value = pitch;
        for (bool lines : {false, true}) {
            Sheet->GridLines = lines;
            Editor->Invalidate();
            const QImage image = Plane(4)->grab().toImage();
            // Black dots (or dotted lines) inside the label only with a usable pitch.
            int dark = 0;
            // The 5-pixel border is left out to keep the label's own frame from counting as grid.
            // The label is empty, so dark pixels further in come from the grid.
            for (int y = 5; y < image.height() - 5; ++y)
                for (int x = 5; x < image.width() - 5; ++x) dark += qGray(image.pixel(x, y)) < 128;
            if (pitch > 0)
                EXPECT_GT(dark, 0);
            else
                EXPECT_EQ(dark, 0);
        }
    }
}

// A single click must only select, so Opened is checked to be still null before the double click.
TEST_F(SheetView, ClickingALabelMakesItCurrentAndADoubleClickOpensIt) {
    Show(true);
    TCardObject& card5 = Sheet->FrontCards().Items(5);
    QTest::mouseClick(Plane(5), Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_EQ(Editor->CurrentCard(), &card5);
    EXPECT_EQ(Unit->Card(), &card5) << "the editing unit is told";
    EXPECT_GT(Unit->ChangedCount, 0);
    EXPECT_EQ(Unit->Opened, nullptr);
    QTest::mouseDClick(Plane(7), Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_EQ(Unit->Card(), &Sheet->FrontCards().Items(7));
    EXPECT_EQ(Unit->Opened, &Sheet->FrontCards().Items(7));
    // The unit's own change reaches the view.
    Unit->SetCard(&Sheet->FrontCards().Items(2));
    EXPECT_EQ(Editor->CurrentCard(), &Sheet->FrontCards().Items(2));
}

// Runs a plane drag by sending the drop events a real drag delivers to the widget under the
// given point, with the drag's own data.
struct TDropAt {
    QWidget* target;
    int runs = 0;
    // Takes the place of the drag's own event loop. Runs is counted before the target is asked, so
    // a refused drag still counts as one; a target that rejects the enter event gets neither move
    // nor drop.
    Qt::DropAction operator()(QDrag& drag) {
        ++runs;
        const QPoint pos(15, 15);
        QDragEnterEvent enter(pos, Qt::CopyAction, drag.mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) return Qt::IgnoreAction;
        QDragMoveEvent move(pos, Qt::CopyAction, drag.mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &move);
        QDropEvent drop(QPointF(pos), Qt::CopyAction, drag.mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
};

// The move covers 20 pixels each way, a Manhattan length of 40, well over Qt's default drag start
// distance of 10.
void DragPlane(QWidget* from) {
    QTest::mousePress(from, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(from, QPoint(40, 40));
    QTest::mouseRelease(from, Qt::LeftButton, {}, QPoint(40, 40));
}

TEST_F(SheetView, DraggingALabelOntoAnotherCopiesItsDesignAsOneStep) {
    Show(true);
    TCardObject& source = Sheet->FrontCards().Items(0);
    TCardObject& target = Sheet->FrontCards().Items(3);
    Put(source, TCoordRect(500, 500, 3000, 2000));
    Put(source, TCoordRect(4000, 500, 6000, 2000));
    TDropAt drop{Plane(3)};
    // Passed by reference so that runs is counted in the local object and not in a copy held by
    // the editor. The local must outlive the drags.
    Editor->DragRunner = std::ref(drop);
    DragPlane(Plane(0));
    ASSERT_EQ(drop.runs, 1);
    EXPECT_EQ(target.Objects().Count(), 2);
    EXPECT_EQ(target.History().DoneCount(), 1) << "one undo step";
    EXPECT_EQ(Editor->CurrentCard(), &target);
    EXPECT_FALSE(Plane(3)->DropMarked());
    // A single undo must take away both copied rectangles, while the source keeps its own two.
    target.History().Undo();
    EXPECT_EQ(target.Objects().Count(), 0);
    EXPECT_EQ(source.Objects().Count(), 2);

    // Dropping a label on itself is refused.
    TDropAt self{Plane(0)};
    Editor->DragRunner = std::ref(self);
    DragPlane(Plane(0));
    // The drag does start here; the refusal comes from the target, which leaves the design and its
    // history untouched.
    EXPECT_EQ(self.runs, 1);
    EXPECT_EQ(source.Objects().Count(), 2);
    EXPECT_EQ(source.History().DoneCount(), 0);
}

TEST_F(SheetView, ASharedDesignCannotBeDragged) {
    Show(false);
    ASSERT_EQ(Editor->Planes().size(), 12u);
    EXPECT_EQ(Plane(11)->Card(), &Sheet->FrontCards().Items(0));
    Put(Sheet->FrontCards().Items(0), TCoordRect(500, 500, 3000, 2000));
    TDropAt drop{Plane(3)};
    Editor->DragRunner = std::ref(drop);
    DragPlane(Plane(0));
    // Unlike the drop on itself, this drag is stopped before the runner is called at all.
    EXPECT_EQ(drop.runs, 0);
    // Even a drop that arrives is refused: every label shows the one card.
    Editor->DragDropper().DragDrop(*Plane(3), Plane(0));
    // A copy onto the shared card would double its one rectangle to two.
    EXPECT_EQ(Sheet->FrontCards().Items(0).Objects().Count(), 1);
    EXPECT_EQ(Sheet->FrontCards().Items(0).History().DoneCount(), 0);
}

TEST_F(SheetView, GrabScrollingMovesTheView) {
    Show(true);
    // The enlarged sheet gives both scroll bars room for the offsets used below, which the two
    // assertions confirm.
    Editor->SetMagnification(300);
    QScrollBar* h = Editor->ScrollBox()->horizontalScrollBar();
    QScrollBar* v = Editor->ScrollBox()->verticalScrollBar();
    ASSERT_GT(h->maximum(), 100);
    ASSERT_GT(v->maximum(), 100);
    h->setValue(50);
    v->setValue(50);
    QWidget* plane = Plane(0);
    // Finds the plane's own coordinates for the viewport point (200, 200), since the scrolled
    // plane no longer starts at the viewport's corner.
    const QPoint start = plane->mapFromGlobal(Editor->ScrollBox()->viewport()->mapToGlobal(QPoint(200, 200)));
    QTest::mousePress(plane, Qt::MiddleButton, {}, start);
    ASSERT_NE(Editor->GrabScroller(), nullptr);
    // The plane moves under the mouse: send the moves to it as the mouse grab would.
    QMouseEvent move(QEvent::MouseMove, QPointF(start - QPoint(60, 40)), plane->mapToGlobal(QPointF(start - QPoint(60, 40))),
                     Qt::NoButton, Qt::MiddleButton, {});
    QApplication::sendEvent(plane, &move);
    // Dragging 60 left and 40 up scrolls the other way: 50 + 60 = 110 and 50 + 40 = 90.
    EXPECT_EQ(h->value(), 110);
    EXPECT_EQ(v->value(), 90);
    // Asks for a repaint while the button is still down, so that there is something to defer.
    Plane(0)->update();
    QApplication::processEvents();
    EXPECT_GT(Editor->GrabScroller()->DeferredCount(), 0) << "cards are not painted while grabbing";
    QTest::mouseRelease(plane, Qt::MiddleButton, {}, start - QPoint(60, 40));
    EXPECT_EQ(Editor->GrabScroller(), nullptr);
    EXPECT_EQ(h->value(), 110);
}

TEST_F(SheetView, ZoomKeepsThePointUnderTheCursor) {
    Show(true);
    Editor->SetMagnification(150);
    Editor->ScrollBox()->SetScrollPosition(QPoint(30, 60));
    const QPoint cursor(120, 200);
    // Turns the cursor's viewport position into a point on the paper. With a scroll of 30 and the
    // plane's left at 10, cursor x 120 is pixel 140 of the plane, then scaled by 21000 over its
    // width. Layout and scroll position are read at each call, so the same lambda serves before
    // and after the zoom.
    auto logicalUnder = [&] {
        const QPoint onPlane = cursor + Editor->ScrollBox()->ScrollPosition() - Editor->Layout().Plane.topLeft();
        return QPointF(onPlane.x() * 21000.0 / Editor->Layout().Plane.width(), onPlane.y() * 29700.0 / Editor->Layout().Plane.height());
    };
    const QPointF before = logicalUnder();
    Editor->SetMagnificationAt(250, cursor);
    EXPECT_EQ(Editor->Magnification(), 250);
    // A rejected magnification must throw and leave the 250 in force.
    EXPECT_THROW(Editor->SetMagnification(-3), EDrawingEditorException);
    EXPECT_EQ(Editor->Magnification(), 250);
    // Scroll positions are whole pixels, so the point may shift by rounding.
    const QPointF after = logicalUnder();
    // Within one pixel of the new plane (under 0.1 mm here).
    EXPECT_NEAR(after.x(), before.x(), 21000.0 / Editor->Layout().Plane.width());
    EXPECT_NEAR(after.y(), before.y(), 29700.0 / Editor->Layout().Plane.height());
}

TEST_F(SheetView, ChangePaperShowsTheSheetAgainWithItsFirstCard) {
    Show(true);
    // The right edge at 8600 fits the old label width of 8640 but not the new 5000. The rectangle
    // is 1600 wide, so moving it is enough to fit it in.
    Put(Sheet->FrontCards().Items(0), TCoordRect(7000, 500, 8600, 2000));
    auto smaller = TwelveLabelPaper();
    smaller->Rows = 2;
    smaller->LabelSize = TCoordPoint(5000, 4230);
    Unit->ChangePaper(std::move(smaller), true, false, false);
    // Two rows of the two columns that were kept.
    EXPECT_EQ(Editor->Planes().size(), 4u);
    EXPECT_EQ(Unit->Card(), &Sheet->FrontCards().Items(0));
    EXPECT_EQ(Editor->CurrentCard(), &Sheet->FrontCards().Items(0));
    EXPECT_TRUE(Sheet->Modified);
    TCoordRect box;
    Sheet->FrontCards().Items(0).Objects().Items(0)->GetCoordBox(box);
    EXPECT_LE(box.Right().Value, 5000) << "moved inside the smaller card";
    // The move made to fit the new paper must not be left as a step to undo, which would put the
    // object outside the card again.
    EXPECT_FALSE(Sheet->FrontCards().Items(0).History().CanUndo());
}

}  // namespace
