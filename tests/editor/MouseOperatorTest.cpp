// The mouse operators and modifiers on a real card, through a recording card-editor host.

#include "editor/MouseOperator.h"

#include "common/ScriptedPrompt.h"
#include "document/objects/DrawCharacter.h"
#include "document/objects/DrawGroup.h"
#include "document/objects/DrawLine.h"
#include "editor/PopupRichEdit.h"
#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "document/objects/DrawRectangle.h"
#include "document/sheet/CardObject.h"
#include "document/sheet/SheetManager.h"
#include "document/sheet/SheetObject.h"
#include "paper/PaperDef.h"

#include <gtest/gtest.h>

#include <QDrag>
#include <QMimeData>
#include <QWidget>

#include <functional>

namespace {

// A 90 × 50 mm card shown at 10 pixels per millimetre.
class THost : public ICardEditorHost {
public:
    // Logical units are hundredths of a millimetre, ten to a pixel, so device 150 is logical 1500.
    // The host keeps only a reference to the card, which therefore has to outlive it.
    explicit THost(TCardObject& card) : m_card(card) {
        System.LogicalWidth = 9000, System.LogicalHeight = 5000;
        System.DeviceWidth = 900, System.DeviceHeight = 500;
    }
    QWidget* Widget() override { return &m_widget; }
    TCardObject* Card() override { return &m_card; }
    const TCoordSystem& CoordSystem() const override { return System; }
    QSize ClientSize() const override { return QSize(900, 500); }
    // Nothing snaps here: the device point passes through unchanged, so the tests can work out
    // expected positions from plain pixel distances.
    void SnapPoint(QPoint device, bool, QPoint& snapped, QPoint& logical) override {
        snapped = device;
        logical = System.DeviceToLogical(device);
    }
    bool SnapsRects() const override { return false; }
    QPoint SnapRect(const TCoordRect&, const TRect&) override { return {}; }
    void ShowRulerMarker(QPoint) override { ++Markers; }
    const TDrawObjList& Selection() const override { return m_selection; }
    // Inserts at the front, so the object selected last is Items(0).
    void AddSelection(TDrawObject* o) override { m_selection.Insert(0, o); }
    void RemoveSelection(TDrawObject* o) override { m_selection.Delete(m_selection.IndexOf(o)); }
    void ClearSelection() override { m_selection.Clear(); }
    // Records the request, and opens the real in-place editor through the base class only when a
    // test has set InPlace.
    void StartTextEdit(TDrawObject& o) override {
        TextEdited = &o;
        if (InPlace) ICardEditorHost::StartTextEdit(o);
    }
    bool InPlace = false;
    void DeleteSelection() override {
        ++Deleted;
        // The card needs the list to know what to delete, so the selection is cleared only
        // afterwards; it would otherwise keep pointers to objects no longer on the card.
        m_card.DeleteObjects(m_selection);
        m_selection.Clear();
    }
    void EndOperation() override { ++Ended; }
    void FeedbackChanged() override { ++Repaints; }
    // Takes the place of the blocking system drag. The data is captured first, then Drop plays
    // everything that happens during the drag, and its return value is the drag's answer. Without
    // a Drop callback the drag counts as ignored.
    Qt::DropAction RunDrag(QDrag& drag, bool& droppedOnSelf) override {
        ++Drags;
        DragData = drag.mimeData()->data(QString::fromLatin1(kObjectsMime));
        droppedOnSelf = false;
        return Drop ? Drop(droppedOnSelf) : Qt::IgnoreAction;
    }

    TCoordSystem System;
    // May call back into the operator while RunDrag is still on the stack, and sets its argument
    // to true to say that the drop landed in the same editor.
    std::function<Qt::DropAction(bool&)> Drop;
    int Markers = 0, Deleted = 0, Ended = 0, Repaints = 0, Drags = 0;
    TDrawObject* TextEdited = nullptr;
    QByteArray DragData;

private:
    TCardObject& m_card;
    QWidget m_widget;
    TDrawObjList m_selection;
};

class Operators : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture's own manager is installed for the length of a test, and the previous one is
        // kept so that TearDown can put it back.
        m_previous = TDrawObjManager::Install(&Manager);
        RegisterDrawObjKinds(Manager);
        RegisterPaperKinds();
        Reset();
    }
    // A new sheet with A and B on its card, nothing selected.
    void Reset() {
        // The host refers to a card owned by the sheet, so it goes first.
        Host.reset();
        Sheet.reset();
        // New operators, so that no state such as Ignore or ClickedObject carries over from an
        // earlier case.
        Move = TMouseMoveOperator();
        Band = TMouseSelectionOperator();
        auto paper = std::make_unique<TFixedPaperType>();
        paper->Name = QStringLiteral("one");
        paper->Size = TCoordPoint(21000, 29700);
        // The same size as the host's logical area, so the card fills the 900 × 500 pixels
        // exactly. One row and one column leave a single card, Items(0).
        paper->LabelSize = TCoordPoint(9000, 5000);
        paper->Rows = paper->Columns = 1;
        Sheet = SheetManager().NewSheet();
        Sheet->SetPaper(std::move(paper), true, false, false);
        Card = &Sheet->FrontCards().Items(0);
        A = Put(TCoordRect(1000, 1000, 2000, 2000));  // device 100..200
        B = Put(TCoordRect(3000, 1000, 4000, 2000));  // device 300..400
        Host = std::make_unique<THost>(*Card);
        // The host has just been built anew, so the operators have to be given the new pointer.
        Move.SetEditor(Host.get());
        Band.SetEditor(Host.get());
    }
    void TearDown() override {
        // Host before sheet, as in Reset, and both before the manager is swapped back, so the
        // objects are destroyed while the manager they were made under is still installed.
        Host.reset();
        Sheet.reset();
        TDrawObjManager::Install(m_previous);
    }
    // The card takes ownership; the returned pointer is only for looking at the object while the
    // card holds it. Clearing the history makes DoneCount count only the steps of the test itself.
    TDrawRectangle* Put(TCoordRect r) {
        auto o = std::make_unique<TDrawRectangle>();
        o->RectProperty().Rect = r;
        TDrawRectangle* raw = o.get();
        Card->AddObject(std::move(o));
        Card->History().Clear();
        return raw;
    }
    TCoordRect Box(TDrawObject* o) {
        TCoordRect r;
        o->GetCoordBox(r);
        return r;
    }

    TDrawObjManager Manager;
    std::unique_ptr<TSheetObject> Sheet;
    TCardObject* Card = nullptr;
    TDrawRectangle *A = nullptr, *B = nullptr;
    std::unique_ptr<THost> Host;
    TMouseMoveOperator Move;
    TMouseSelectionOperator Band;

private:
    TDrawObjManager* m_previous = nullptr;
};

TEST_F(Operators, MovingWithinTheCardIsADragOfCopiesDroppedOnItself) {
    // The press at (150, 150) lies inside A, which covers 100..200, and selects it.
    ASSERT_TRUE(Move.MouseDown(Qt::LeftButton, {}, 150, 150));
    EXPECT_EQ(Host->Selection(), TDrawObjList{A});
    // The card editor's drop target hands the positions to the operator during the drag; the
    // drop arrives as its release. The drag reports a move into our own editor.
    Host->Drop = [&](bool& self) {
        // The release at 190 differs from the last move at 185, so the final box shows which of
        // the two positions counts.
        Move.MouseMove({}, 185, 160);
        EXPECT_FALSE(Move.MouseUp(Qt::LeftButton, {}, 190, 160));
        // This flag is what keeps the MoveAction below from deleting the originals.
        self = true;
        return Qt::MoveAction;
    };
    // Ten pixels from the press are enough to start the drag. The call returns only after Drop has
    // run, so the move is complete on the next line.
    Move.MouseMove({}, 160, 150);
    EXPECT_EQ(Host->Drags, 1);
    // By the last move's delta (35, 10) pixels.
    EXPECT_EQ(Box(A), TCoordRect(1350, 1100, 2350, 2100));
    EXPECT_EQ(Card->Objects().Count(), 2) << "a move into our own editor deletes nothing";
    EXPECT_EQ(Host->Deleted, 0);
    // The whole drag is one undo step, however many moves it took.
    EXPECT_EQ(Card->History().DoneCount(), 1);
    EXPECT_FALSE(Move.DraggingOut);
    // The drag carried the selection's object records.
    EXPECT_EQ(Host->DragData.left(2), QByteArray::fromHex("0100"));
}

// MoveAction means the other side has taken the objects, so the originals are deleted from the
// card; after a copy or an ignored drop both objects stay. In each case the operation ends once
// and the feedback is gone.
TEST_F(Operators, ADragOutEndsWithTheOtherSidesAnswer) {
    struct Case {
        Qt::DropAction result;
        int deleted, objects;
    };
    for (const Case c : {Case{Qt::MoveAction, 1, 1}, Case{Qt::CopyAction, 0, 2}, Case{Qt::IgnoreAction, 0, 2}}) {
        SCOPED_TRACE(int(c.result));
        // The move case deletes A, so each case needs a new sheet.
        Reset();
        Host->Drop = [&](bool&) { return c.result; };
        Move.MouseDown(Qt::LeftButton, {}, 150, 150);
        Move.MouseMove({}, 160, 150);
        EXPECT_EQ(Host->Ended, 1);
        EXPECT_EQ(Host->Deleted, c.deleted);
        EXPECT_EQ(Card->Objects().Count(), c.objects);
        EXPECT_FALSE(Move.FeedbackShown);
    }
}

// A click selects A, Shift adds B, and Ctrl on A takes it out again. That press leaves Ignore set,
// so the move to (250, 250) starts no drag although B is still selected.
TEST_F(Operators, CtrlClickDeselectsAndTheFollowingDragMovesNothing) {
    Move.MouseDown(Qt::LeftButton, {}, 150, 150);
    Move.MouseUp(Qt::LeftButton, {}, 150, 150);
    Move.MouseDown(Qt::LeftButton, Qt::ShiftModifier, 350, 150);
    Move.MouseUp(Qt::LeftButton, {}, 350, 150);
    EXPECT_EQ(Host->Selection().Count(), 2);
    Move.MouseDown(Qt::LeftButton, Qt::ControlModifier, 150, 150);
    EXPECT_EQ(Host->Selection(), TDrawObjList{B});
    EXPECT_TRUE(Move.Ignore);
    Move.MouseMove({}, 250, 250);
    EXPECT_EQ(Host->Drags, 0);
    EXPECT_FALSE(Move.MouseUp(Qt::LeftButton, {}, 250, 250));
    EXPECT_EQ(Card->History().DoneCount(), 0);
    // A press on nothing declines (the rubber band takes over).
    EXPECT_FALSE(Move.MouseDown(Qt::LeftButton, {}, 600, 400));
}

// The pointer goes 150 pixels left of the press, or 1500 units, which would put A's left side at
// 1000 − 1500 = −500. The move is cut short so that it stops at 0, and the vertical position is
// unaffected.
TEST_F(Operators, ASelectionStopsAtTheLeftEdge) {
    Host->Drop = [&](bool& self) {
        Move.MouseMove({}, 0, 150);
        Move.MouseUp(Qt::LeftButton, {}, 0, 150);
        self = true;
        return Qt::MoveAction;
    };
    Move.MouseDown(Qt::LeftButton, {}, 150, 150);
    Move.MouseMove({}, 140, 150);
    EXPECT_EQ(Box(A).Left().Value, 0);
    EXPECT_EQ(Box(A).Top().Value, 1000);
}

// An object has to lie wholly inside the band. With the band at 50..350, A (100..200) is in, while
// B (300..400) sticks out on the right and is left alone.
TEST_F(Operators, TheRubberBandSelectsWhatLiesInsideIt) {
    Band.MouseDown(Qt::LeftButton, {}, 50, 50);
    EXPECT_TRUE(Band.BandShown);
    Band.MouseMove({}, 350, 250);  // only touches B
    EXPECT_FALSE(Band.MouseUp(Qt::LeftButton, {}, 350, 250));
    EXPECT_FALSE(Band.BandShown);
    EXPECT_EQ(Host->Selection(), TDrawObjList{A});
    // With Shift the selection grows; without it starts again.
    Band.MouseDown(Qt::LeftButton, {}, 250, 50);
    // Shift is read at the release, since the press here came without it. The band 250..450 holds
    // only B, so a count of two shows that A was kept.
    Band.MouseUp(Qt::LeftButton, Qt::ShiftModifier, 450, 250);
    EXPECT_EQ(Host->Selection().Count(), 2);
    Band.MouseDown(Qt::LeftButton, {}, 250, 50);
    Band.MouseUp(Qt::LeftButton, {}, 450, 250);
    EXPECT_EQ(Host->Selection(), TDrawObjList{B});
}

TEST_F(Operators, HandlesShowTheirStateAndResizeAsOneStep) {
    auto m = CreateModifier(*A);
    ASSERT_NE(m, nullptr);
    m->SetEditor(Host.get());
    m->UpdateHandles();
    m->ShowHandles(true);
    // An ASSERT, because the lines below index into the handles.
    ASSERT_EQ(m->Handles.size(), 8u);
    EXPECT_EQ(m->Handles[4].Center, QPoint(200, 200));
    EXPECT_EQ(m->Handles[4].State, THandleState::Active);
    // With several objects selected a single one cannot be resized, so its handles turn inactive
    // and PressHandle refuses them.
    m->SetMultiple(true);
    EXPECT_EQ(m->Handles[4].State, THandleState::Inactive);
    EXPECT_FALSE(m->PressHandle(4)) << "inactive handles do nothing";
    m->SetMultiple(false);
    // Drag the bottom-right handle to (250, 230).
    ASSERT_EQ(m->HandleAt(QPoint(202, 198)), 4);
    // A handle has to be pressed before MouseDown, which then starts the drag from it. The hit
    // test just above is tolerant: (202, 198) is two pixels off in both directions.
    ASSERT_TRUE(m->PressHandle(4));
    ASSERT_TRUE(m->MouseDown(Qt::LeftButton, {}, 200, 200));
    m->MouseMove({}, 250, 230);
    EXPECT_FALSE(m->MouseUp(Qt::LeftButton, {}, 250, 230));
    // Fifty pixels right and thirty down add 500 and 300 units to the right and bottom sides; the
    // opposite corner stays put.
    EXPECT_EQ(Box(A), TCoordRect(1000, 1000, 2500, 2300));
    EXPECT_EQ(Card->History().DoneCount(), 1);
    // The handles follow the new size at the release, without an UpdateHandles call from the test.
    EXPECT_EQ(m->Handles[4].Center, QPoint(250, 230));
    Card->History().Undo();
    EXPECT_EQ(Box(A), TCoordRect(1000, 1000, 2000, 2000));
    // Locked: red handles that never drag.
    A->FlagProperty().Locked = true;
    // The lock flag was set directly on the object, so the handles show it only after an update.
    m->UpdateHandles();
    EXPECT_EQ(m->Handles[0].State, THandleState::Locked);
    EXPECT_FALSE(m->PressHandle(0));
}

TEST_F(Operators, AGroupHasFourInactiveCornerHandles) {
    // Grouping replaces A and B by one object on the card.
    Card->GroupObjects(TDrawObjList{A, B});
    ASSERT_EQ(Card->Objects().Count(), 1);
    TDrawObject* group = Card->Objects().Items(0);
    auto m = CreateModifier(*group);
    ASSERT_NE(m, nullptr);
    m->SetEditor(Host.get());
    m->UpdateHandles();
    ASSERT_EQ(m->Handles.size(), 4u);
    // Shown already, although ShowHandles was never called.
    EXPECT_TRUE(m->HandlesShown);
    TRect box;
    // The box comes in device pixels, the same units as the handle centres. Index 0 is the top
    // left corner and index 2 the bottom right.
    group->GetBoundingBox(Host->System, box);
    EXPECT_EQ(m->Handles[0].Center, QPoint(box.Left, box.Top));
    EXPECT_EQ(m->Handles[2].Center, QPoint(box.Right, box.Bottom));
    for (const TGrabHandle& h : m->Handles) EXPECT_EQ(h.State, THandleState::Inactive);
    // The lock takes precedence over the inactive state.
    group->FlagProperty().Locked = true;
    m->UpdateHandles();
    EXPECT_EQ(m->Handles[3].State, THandleState::Locked);
}

// The text covers device 100..400 by 300..400, so the clicks at (200, 350) hit it. Editing needs a
// press on the only selected object and a release without movement.
TEST_F(Operators, AClickOnALoneSelectedTextStartsEditingInPlace) {
    auto text = std::make_unique<TDrawCharacter>();
    text->RectProperty().Rect = TCoordRect(1000, 3000, 4000, 4000);
    text->StrListProperty().Lines = QStringList{QStringLiteral(u"宛名")};
    TDrawCharacter* t = text.get();
    Card->AddObject(std::move(text));
    // The real popup opens this time, over the host's widget, which is therefore sized and shown
    // first.
    Host->InPlace = true;
    Host->Widget()->resize(900, 500);
    Host->Widget()->show();
    // The first click selects; the second, without moving, edits.
    Move.MouseDown(Qt::LeftButton, {}, 200, 350);
    Move.MouseUp(Qt::LeftButton, {}, 200, 350);
    EXPECT_EQ(Host->TextEdited, nullptr);
    Move.MouseDown(Qt::LeftButton, {}, 200, 350);
    // The press only remembers the object; editing starts at the release, because until then the
    // press could still become a drag.
    EXPECT_EQ(Move.ClickedObject, t);
    Move.MouseUp(Qt::LeftButton, {}, 200, 350);
    EXPECT_EQ(Host->TextEdited, t);
    TPopupRichEdit& popup = TPopupRichEdit::Instance();
    EXPECT_TRUE(popup.IsOpen());
    EXPECT_EQ(popup.Lines(), QStringList{QStringLiteral(u"宛名")});
    // The popup is one shared instance, so it must be closed before the host's widget goes away.
    popup.Finish();
    // One of several selected: no editing.
    Host->TextEdited = nullptr;
    // Shift adds A, so the text is no longer alone in the selection and the next click on it must
    // not open the editor.
    Move.MouseDown(Qt::LeftButton, Qt::ShiftModifier, 150, 150);
    Move.MouseUp(Qt::LeftButton, {}, 150, 150);
    Move.MouseDown(Qt::LeftButton, {}, 200, 350);
    Move.MouseUp(Qt::LeftButton, {}, 200, 350);
    EXPECT_EQ(Host->TextEdited, nullptr);
}

TEST_F(Operators, TheRectangleCreatorMakesAnObjectFromADrag) {
    TScriptedPrompt prompt;
    TDrawRectShapeCreator creator(TDrawRectangle::Class());
    creator.SetEditor(Host.get());
    struct Case {
        Qt::KeyboardModifiers shift;
        QPoint end;
        TCoordRect made;
    };
    // The drag is 200 × 100 pixels. With Shift the longer side is cut to the shorter one, giving a
    // 100 × 100 square that ends at 2000 instead of 3000.
    for (const Case& c : {Case{{}, QPoint(300, 400), TCoordRect(1000, 3000, 3000, 4000)},
                          Case{Qt::ShiftModifier, QPoint(300, 400), TCoordRect(1000, 3000, 2000, 4000)}}) {
        const int before = Card->Objects().Count();
        creator.MouseDown(Qt::LeftButton, {}, 100, 300);
        creator.MouseMove(c.shift, c.end.x(), c.end.y());
        EXPECT_TRUE(creator.GhostShown);
        EXPECT_FALSE(creator.MouseUp(Qt::LeftButton, c.shift, c.end.x(), c.end.y()));
        ASSERT_EQ(Card->Objects().Count(), before + 1);
        // The new object becomes the only selection, which is how the test finds it.
        ASSERT_EQ(Host->Selection().Count(), 1);
        EXPECT_EQ(Box(Host->Selection().Items(0)), c.made);
    }
    // Nine pixels are not enough.
    creator.MouseDown(Qt::LeftButton, {}, 100, 300);
    // Nine pixels wide but forty tall: one side that is too short is enough to refuse the shape.
    creator.MouseUp(Qt::LeftButton, {}, 109, 340);
    // A, B and the two made above; the refused drag added nothing and left only the message.
    EXPECT_EQ(Card->Objects().Count(), 4);
    EXPECT_EQ(prompt.Messages(), QStringList{QStringLiteral(u"オブジェクトの範囲が小さすぎます。")});
}

TEST_F(Operators, TheLineCreatorAndModifierWorkOnTheEndPoints) {
    TDrawLineCreator creator;
    creator.SetEditor(Host.get());
    creator.MouseDown(Qt::LeftButton, {}, 100, 300);
    creator.MouseMove(Qt::ShiftModifier, 300, 310);  // almost level: Shift makes it level
    EXPECT_FALSE(creator.MouseUp(Qt::LeftButton, Qt::ShiftModifier, 300, 310));
    ASSERT_EQ(Host->Selection().Count(), 1);
    auto* line = dynamic_cast<TDrawLine*>(Host->Selection().Items(0));
    ASSERT_NE(line, nullptr);
    // Shift moved the end from 310 back to the starting height of 300, logical 3000.
    EXPECT_EQ(line->StEdProperty().Start, TCoordPoint(1000, 3000));
    EXPECT_EQ(line->StEdProperty().End, TCoordPoint(3000, 3000));
    // Its modifier moves the end point as one step.
    auto m = CreateModifier(*line);
    ASSERT_NE(m, nullptr);
    m->SetEditor(Host.get());
    m->UpdateHandles();
    m->ShowHandles(true);
    ASSERT_EQ(m->Handles.size(), 2u);
    EXPECT_EQ(m->Handles[1].Center, QPoint(300, 300));
    // Handle 1 belongs to the end point, so the start stays where it is.
    ASSERT_TRUE(m->PressHandle(1));
    m->MouseDown(Qt::LeftButton, {}, 300, 300);
    m->MouseMove({}, 320, 400);
    m->MouseUp(Qt::LeftButton, {}, 320, 400);
    EXPECT_EQ(line->StEdProperty().End, TCoordPoint(3200, 4000));
    // One step for creating the line and one for moving its end.
    EXPECT_EQ(Card->History().DoneCount(), 2);
    // A drag that ends where it began makes no line.
    const int count = Card->Objects().Count();
    creator.MouseDown(Qt::LeftButton, {}, 100, 300);
    creator.MouseUp(Qt::LeftButton, {}, 100, 300);
    EXPECT_EQ(Card->Objects().Count(), count);
}

}  // namespace
