// The card editor driven as a user would: the tools, typing Japanese text, selection, grouping,
// arrow keys with undo and redo, the clipboard, a dropped picture, saving and reopening.

#include "editor/CardEditor.h"
#include "editor/ClipboardTransfer.h"
#include "editor/MouseController.h"
#include "SheetViewKit.h"
#include "editor/PopupRichEdit.h"

#include "common/ScriptedPrompt.h"
#include "document/objects/DrawCharacter.h"
#include "document/objects/DrawEllipse.h"
#include "document/objects/DrawGroup.h"
#include "document/objects/DrawIllust.h"
#include "document/objects/DrawLine.h"
#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "document/objects/DrawRectangle.h"
#include "document/sheet/CardObject.h"
#include "document/sheet/SheetManager.h"
#include "document/sheet/SheetObject.h"
#include "document/transfer/OleTransferManager.h"
#include "paper/PaperDef.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// The double-click timer, fired by the test.
class TManualClock : public IClickClock {
public:
    // The time asked for is ignored: the callback waits until Expire is called, so no test depends
    // on how fast it runs.
    void Start(int, std::function<void()> fire) override { Fire = std::move(fire); }
    void Stop() override { Fire = nullptr; }
    int DoubleClickTime() const override { return 400; }
    // The callback is moved into a local before it runs, so that one calling Start or Stop does
    // not destroy the function being executed. With nothing waiting, the call has no effect.
    void Expire() {
        if (auto f = std::move(Fire)) f();
    }
    std::function<void()> Fire;
};

TCoordRect BoxOf(const TDrawObject* o) {
    TCoordRect r;
    o->GetCoordBox(r);
    return r;
}

class CardEditorSession : public ::testing::Test {
protected:
    // Everything the program shares between editors is replaced first: object registry, transfer
    // manager, click clock and press state. The sheet and the editor are made only then. The two
    // Install calls return what was active before, for TearDown.
    void SetUp() override {
        m_previousRegistry = TDrawObjManager::Install(&Registry);
        RegisterDrawObjKinds(Registry);
        RegisterPaperKinds();
        Manager.RegisterProgramFlavors(&TDrawIllust::Class(), TDrawCharacter::Class());
        m_previousManager = TOleTransferManager::Install(&Manager);
        TMouseController::InstallClock(&Clock);
        TMouseController::ResetPress();
        // The clipboard belongs to the whole application, so contents left by another test would
        // change what can be pasted.
        QGuiApplication::clipboard()->clear();
        Sheet = OneLabelSheet(TCoordPoint(9000, 5000));
        Card = &Sheet->FrontCards().Items(0);
        Editor = std::make_unique<TCardEditor>();
        Editor->OuterPanel()->resize(1100, 760);
        Editor->OuterPanel()->show();
        Editor->SetCard(Card);
        Editor->SetMagnification(100);
        QApplication::processEvents();
    }
    void TearDown() override {
        // The in-place editor is a single shared instance. An edit still open is finished while
        // the editor and the sheet it belongs to exist.
        if (TPopupRichEdit::Instance().IsOpen()) TPopupRichEdit::Instance().Finish();
        Editor.reset();
        Sheet.reset();
        QGuiApplication::clipboard()->clear();
        // Clock and Manager are members of this fixture; their addresses must be taken out of the
        // shared places before they are destroyed.
        TMouseController::InstallClock(nullptr);
        TOleTransferManager::Install(m_previousManager);
        TDrawObjManager::Install(m_previousRegistry);
    }
    // The pixel on the plane for a logical point, at the present magnification.
    QPoint Device(int32_t x, int32_t y) const { return Editor->CoordSystem().LogicalToDevice(QPoint(x, y)); }
    // The single pixel move comes first, then half the way, then the end, so that an operator sees
    // a beginning, a middle and an end, as with a real mouse.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers shift = {}) {
        QTest::mousePress(Editor.get(), Qt::LeftButton, shift, from);
        QTest::mouseMove(Editor.get(), from + QPoint(1, 1));
        QTest::mouseMove(Editor.get(), (from + to) / 2);
        QTest::mouseMove(Editor.get(), to);
        QTest::mouseRelease(Editor.get(), Qt::LeftButton, shift, to);
    }
    // Expire lets the double-click time run out at once. Without it the next click could be taken
    // for the second half of a double click.
    void Click(QPoint at, Qt::KeyboardModifiers shift = {}) {
        QTest::mousePress(Editor.get(), Qt::LeftButton, shift, at);
        QTest::mouseRelease(Editor.get(), Qt::LeftButton, shift, at);
        Clock.Expire();
    }
    int Count() const { return Card->Objects().Count(); }
    // The events a real drag delivers: enter, move, drop; the answer the source hears.
    Qt::DropAction DropAt(const QMimeData& data, QPoint pos, Qt::DropAction action) {
        QDragEnterEvent enter(pos, action, &data, Qt::LeftButton, {});
        QApplication::sendEvent(Editor.get(), &enter);
        // As in a real drag, a refused enter is the end of it: neither a move nor a drop follows.
        if (!enter.isAccepted()) return Qt::IgnoreAction;
        QDragMoveEvent move(pos, action, &data, Qt::LeftButton, {});
        QApplication::sendEvent(Editor.get(), &move);
        QDropEvent drop(QPointF(pos), action, &data, Qt::LeftButton, {});
        QApplication::sendEvent(Editor.get(), &drop);
        // The event can carry an action even when nobody accepted it, so a drop that was not
        // accepted is reported as IgnoreAction.
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
    template <class T>
    T* Find(int nth = 0) const {
        // Objects are searched in the card's order, and nth counts down only on those of type T,
        // because the cast is tested first. Find<T>(1) is therefore the second T; with too few the
        // answer is null.
        for (TDrawObject* o : Card->Objects())
            if (auto* t = dynamic_cast<T*>(o); t && nth-- == 0) return t;
        return nullptr;
    }

    TDrawObjManager Registry;
    // The first two names come back in lower case in the private MIME types that the drag test
    // looks for.
    TOleTransferManager Manager{QStringLiteral("VDR-CF"), QStringLiteral("VDR-CD"), QStringLiteral(u"モリバンテラ２")};
    TManualClock Clock;
    TScriptedPrompt Prompt;
    std::unique_ptr<TSheetObject> Sheet;
    TCardObject* Card = nullptr;
    std::unique_ptr<TCardEditor> Editor;

private:
    TDrawObjManager* m_previousRegistry = nullptr;
    TOleTransferManager* m_previousManager = nullptr;
};

TEST_F(CardEditorSession, CreateGroupNudgeUndoPasteDropSaveAndReopen) {
    ASSERT_GT(Editor->width(), 400);
    // The plane itself takes no input method; only the text editor opened over it does, as checked
    // further down.
    EXPECT_FALSE(Editor->testAttribute(Qt::WA_InputMethodEnabled));

    // A rectangle and a line from the tools; each tool makes one object.
    Editor->SetDrawMode(2);
    Drag(Device(1000, 1000), Device(3000, 2500));
    ASSERT_EQ(Count(), 1);
    auto* rect = Find<TDrawRectangle>();
    ASSERT_NE(rect, nullptr);
    // A tool serves for one object, then the editor returns to the selection mode, -1. Each
    // further object needs its tool chosen again.
    EXPECT_EQ(Editor->DrawMode(), -1);
    Editor->SetDrawMode(1);
    Drag(Device(4000, 1000), Device(7000, 1000));
    ASSERT_EQ(Count(), 2);
    ASSERT_NE(Find<TDrawLine>(), nullptr);

    // A text object: Japanese text committed by the input method into the in-place editor.
    Editor->SetDrawMode(0);
    Drag(Device(1000, 3000), Device(5000, 4500));
    TPopupRichEdit& popup = TPopupRichEdit::Instance();
    ASSERT_TRUE(popup.IsOpen());
    EXPECT_TRUE(popup.RichEdit().testAttribute(Qt::WA_InputMethodEnabled));
    // Japanese text arrives as a commit from the input method and not as key presses. The event is
    // sent straight to the text widget, so the result does not depend on which window has the
    // focus.
    QInputMethodEvent commit(QString(), {});
    commit.setCommitString(QStringLiteral(u"山田太郎"));
    QApplication::sendEvent(&popup.RichEdit(), &commit);
    // Finish ends the edit, and the typed text is then on the card as the third object.
    popup.Finish();
    ASSERT_EQ(Count(), 3);
    auto* text = Find<TDrawCharacter>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Editor->Selection(), TDrawObjList{text});

    // Select the rectangle and the line, group them through the popup.
    Click(Device(2000, 1750));
    // (2000, 1750) is the middle of the rectangle drawn from (1000, 1000) to (3000, 2500), and a
    // plain click leaves it as the only selected object.
    EXPECT_EQ(Editor->Selection(), TDrawObjList{rect});
    // With Shift the line, drawn from x 4000 to 7000 at y 1000, joins the selection instead of
    // replacing it.
    Click(Device(5500, 1000), Qt::ShiftModifier);
    ASSERT_EQ(Editor->Selection().Count(), 2);
    // The menu is built without a parent, so the pointer here owns it.
    std::unique_ptr<QMenu> menu(Editor->BuildPopupMenu(nullptr));
    QAction* group = nullptr;
    // The entry is found by the tag stored in its data, 5 for grouping, so the check does not hang
    // on the caption.
    for (QAction* a : menu->actions())
        if (a->data().toInt() == 5) group = a;
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->isEnabled());
    group->trigger();
    // Rectangle and line are replaced by one group: with the text that makes two objects.
    ASSERT_EQ(Count(), 2);
    ASSERT_EQ(Editor->Selection().Count(), 1);
    TDrawObject* grouped = Editor->Selection().Items(0);
    EXPECT_NE(dynamic_cast<TDrawGroup*>(grouped), nullptr);
    const TCoordRect before = BoxOf(grouped);

    // Three left presses: to the previous millimetre, then one millimetre each; one undo step.
    Editor->setFocus();
    for (int i = 0; i < 3; ++i) QTest::keyClick(Editor.get(), Qt::Key_Left);
    // The first press goes to the next lower multiple of 100, or a full 100 when already on one;
    // the other two take 100 each. From 1234 that is 1234 - 34 - 200 = 1000, from 1200 it is 1200
    // - 100 - 200 = 900.
    const int32_t expectedLeft = before.Left().Value - (before.Left().Value % 100 ? before.Left().Value % 100 : 100) - 200;
    EXPECT_EQ(BoxOf(grouped).Left().Value, expectedLeft);
    // A single Ctrl+Z must bring back the position from before all three presses, not just the
    // last one.
    QTest::keyClick(Editor.get(), Qt::Key_Z, Qt::ControlModifier);
    // The group is looked up again after the undo instead of going on with the earlier pointer.
    TDrawObject* group2 = Find<TDrawGroup>();
    ASSERT_NE(group2, nullptr);
    EXPECT_EQ(BoxOf(group2).Left().Value, before.Left().Value);
    QTest::keyClick(Editor.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(BoxOf(group2).Left().Value, expectedLeft);

    // Copy and paste: the copy lands on the card and becomes the selection.
    Click(Device(2000, 1750));
    ASSERT_EQ(Editor->Selection(), TDrawObjList{group2});
    QTest::keyClick(Editor.get(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(Editor.get(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(Count(), 3);
    // Group, text and copy make three, and the selection has passed from the original to the copy.
    EXPECT_NE(Editor->Selection().Items(0), group2);

    // A PNG file dropped on the card becomes an illustration.
    QTemporaryDir dir;
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString png = dir.filePath(QStringLiteral("写真.png"));
    ASSERT_TRUE(picture.save(png));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(png)});
    const QPointF at = Device(6000, 3500);
    // This enter only shows that the file is accepted. DropAt sends its own enter afterwards, so
    // the plane gets two in a row without a leave between them.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(Editor.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(DropAt(data, at.toPoint(), Qt::CopyAction), Qt::CopyAction);
    // The picture was read without any message to the user.
    EXPECT_EQ(Prompt.Messages(), QStringList());
    // Text, group, pasted group and illustration.
    ASSERT_EQ(Count(), 4);
    EXPECT_NE(Find<TDrawIllust>(), nullptr);
    // Index 1 asks for the second group, the pasted copy, which must still be there after the
    // drop.
    EXPECT_NE(Find<TDrawGroup>(1), nullptr);

    // Saved and reopened, the card holds the same objects.
    const QString file = dir.filePath(QStringLiteral("session.vmd"));
    ASSERT_TRUE(Sheet->SaveToFile(file));
    std::unique_ptr<TSheetObject> reopened = TSheetObject::LoadFromFile(file);
    ASSERT_TRUE(reopened);
    const TCardObject& card = reopened->FrontCards().Items(0);
    // The loop below reads items 0 to 3 of both cards, so both counts are made certain first.
    ASSERT_EQ(card.Objects().Count(), 4);
    for (int i = 0; i < 4; ++i) {
        // Comparing by position checks the stacking order as well as the kinds and boxes.
        EXPECT_EQ(card.Objects().Items(i)->GetClass().ClassName, Card->Objects().Items(i)->GetClass().ClassName);
        EXPECT_EQ(BoxOf(card.Objects().Items(i)), BoxOf(Card->Objects().Items(i))) << i;
    }
    // On request the saved file and a picture are kept outside the temporary folder. An existing
    // file is removed first, because QFile::copy does not overwrite.
    if (const char* keep = std::getenv("MB_CARD_EDITOR_SESSION")) {
        QFile::remove(QString::fromLocal8Bit(keep));
        QFile::copy(file, QString::fromLocal8Bit(keep));
        Editor->OuterPanel()->grab().save(QString::fromLocal8Bit(keep) + QStringLiteral(".png"));
    }
}

TEST_F(CardEditorSession, ADropThatMakesNothingAnswersNoAction) {
    // A file offered as a picture that does not read: the source moving it must keep it.
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("壊れた.png"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    // The file is closed before the drop so that its contents are on disk when the editor reads
    // it.
    f.close();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(bad)});
    // MoveAction is offered because it is the dangerous answer: a source that hears it deletes its
    // own file. IgnoreAction tells it that nothing was taken over.
    EXPECT_EQ(DropAt(data, Device(4000, 2000), Qt::MoveAction), Qt::IgnoreAction);
    EXPECT_EQ(Count(), 0);
}

TEST_F(CardEditorSession, DeleteAndCommandsThatNeedASelection) {
    Editor->SetDrawMode(3);
    Drag(Device(1000, 1000), Device(3000, 2500));
    ASSERT_EQ(Count(), 1);
    // No click is needed before Delete, since the ellipse just drawn is still selected.
    QTest::keyClick(Editor.get(), Qt::Key_Delete);
    EXPECT_EQ(Count(), 0);
    QTest::keyClick(Editor.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Count(), 1);
    // The undo brought the object back but did not select it. With one object on the card and none
    // selected, the commands throw instead of quietly doing nothing.
    EXPECT_THROW(Editor->Clear(), ECardEditorException);
    EXPECT_THROW(Editor->Grouping(), ECardEditorException);
    EXPECT_THROW(Editor->Centering(3), ECardEditorException);
    Editor->SelectAll();
    Editor->Centering(3);
    // Left plus right is twice the middle, so a sum of 9000 puts the middle at 4500 without having
    // to know the width.
    const TCoordRect box = BoxOf(Card->Objects().Items(0));
    // Centred to the unit (div truncates an odd remainder).
    EXPECT_NEAR(box.Left().Value + box.Right().Value, 9000, 1);
    EXPECT_NEAR(box.Top().Value + box.Bottom().Value, 5000, 1);
}

}  // namespace

namespace {

TEST_F(CardEditorSession, ObjectsDraggedWithinTheEditorMoveAndDraggedOutOfferTheSendData) {
    Editor->SetDrawMode(2);
    Drag(Device(1000, 1000), Device(3000, 2000));
    ASSERT_EQ(Count(), 1);
    TDrawObject* rect = Card->Objects().Items(0);
    // Drawing the rectangle was a step too. With the history emptied, the undo below can only take
    // back the drag.
    Card->History().Clear();

    // The drag loop over the editor: the move operator follows, the drop moves the original.
    QStringList offered;
    const QPoint from = Device(2000, 1500), to = Device(4000, 2500);
    // Takes the place of the system's drag loop and plays its part: it sends enter, moves and drop
    // to the editor and returns the action. It runs inside one of the mouse moves sent below, so
    // the drop is finished when that move returns.
    Editor->DragRunner = [&](QDrag& drag, bool& droppedOnSelf) {
        offered = drag.mimeData()->formats();
        QDragEnterEvent enter(from, Qt::CopyAction | Qt::MoveAction, drag.mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(Editor.get(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        // Four equal steps; the last one, i = 4, lands exactly on the target.
        for (int i = 1; i <= 4; ++i) {
            const QPoint at = from + (to - from) * i / 4;
            QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, drag.mimeData(), Qt::LeftButton, {});
            QApplication::sendEvent(Editor.get(), &move);
            EXPECT_TRUE(move.isAccepted());
            EXPECT_EQ(move.dropAction(), Qt::MoveAction);
        }
        QDropEvent drop(QPointF(to), Qt::CopyAction | Qt::MoveAction, drag.mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(Editor.get(), &drop);
        // Reports that the drop came back to the editor the drag started from, which is what makes
        // it a move of the original.
        droppedOnSelf = true;
        return drop.dropAction();
    };
    QTest::mousePress(Editor.get(), Qt::LeftButton, {}, from);
    // The press only marks a possible drag. Moving 2 and then 6 pixels away makes it one and
    // starts DragRunner.
    QTest::mouseMove(Editor.get(), from + QPoint(2, 2));
    QTest::mouseMove(Editor.get(), from + QPoint(6, 6));
    ASSERT_EQ(Count(), 1) << "moved, not copied";
    EXPECT_EQ(Card->Objects().Items(0), rect);
    // The mouse went from x 2000 to 4000 and from y 1500 to 2500, so the corner (1000, 1000) goes
    // to (3000, 2000). The tolerance takes up the rounding to whole pixels.
    EXPECT_NEAR(BoxOf(rect).Left().Value, 3000, 20);
    EXPECT_NEAR(BoxOf(rect).Top().Value, 2000, 20);
    EXPECT_EQ(Editor->ActiveOperator(), nullptr);
    // What another program gets: our private formats, text-free shapes as pictures.
    EXPECT_TRUE(offered.contains(QStringLiteral("application/x-vdr-cf"))) << offered.join(u' ').toStdString();
    EXPECT_TRUE(offered.contains(QStringLiteral("application/x-vdr-cd")));
    EXPECT_TRUE(offered.contains(QStringLiteral("image/png")));
    Card->History().Undo();
    EXPECT_NEAR(BoxOf(rect).Left().Value, 1000, 20) << "one undo step";

    // A later click still works (the drag loop took the release).
    QTest::mouseRelease(Editor.get(), Qt::LeftButton, {}, to);
    Editor->ClearSelection();
    // The undo returned the rectangle to its first place, so its old middle is the point to click.
    Click(Device(2000, 1500));
    EXPECT_EQ(Editor->Selection().Count(), 1);
}

TEST_F(CardEditorSession, ColourGridDefaultsAndFeedbackOfADragFromOutside) {
    Editor->SetDrawMode(2);
    Drag(Device(1000, 1000), Device(3000, 2000));
    Editor->SetDrawMode(2);
    Drag(Device(4000, 1000), Device(6000, 2000));
    ASSERT_EQ(Count(), 2);
    auto* a = dynamic_cast<TDrawRectangle*>(Card->Objects().Items(0));
    auto* b = dynamic_cast<TDrawRectangle*>(Card->Objects().Items(1));
    // Both are locked, then b leaves the selection, so Unlock reaches only a. Selecting all again
    // gives a mixed selection for the colour commands.
    Editor->SelectAll();
    Editor->Lock();
    Editor->RemoveSelection(b);
    Editor->Unlock();  // a unlocked, b locked
    Editor->SelectAll();
    const TColor oldB = b->FillProperty().Color;
    // The second argument chooses what is coloured: 0 the fill, 1 the line.
    Editor->SetColor(0x0000FF, 0);
    EXPECT_EQ(a->FillProperty().Color, 0x0000FFu);
    EXPECT_EQ(b->FillProperty().Color, oldB) << "a locked object keeps its colour";
    Editor->SetColor(0x00FF00, 1);
    EXPECT_EQ(a->LineProperty().Color, 0x00FF00u);
    // One undo takes back the line colour alone; the fill set before it stays.
    Editor->Undo();
    EXPECT_NE(a->LineProperty().Color, 0x00FF00u);
    EXPECT_EQ(a->FillProperty().Color, 0x0000FFu) << "each colour change is its own step";

    // 既定値に設定 from the popup: new rectangles take the selected one's style.
    Editor->ClearSelection();
    Editor->AddSelection(a);
    ASSERT_TRUE(IsPopupItemEnabled(1, Editor->Facts()));
    Editor->ExecutePopupItem(1);
    Editor->SetDrawMode(2);
    Drag(Device(1000, 3000), Device(3000, 4500));
    ASSERT_EQ(Count(), 3);
    // The new rectangle is recognised as the object that is neither a nor b.
    TDrawRectangle* made = nullptr;
    for (TDrawObject* o : Card->Objects())
        if (o != a && o != b) made = dynamic_cast<TDrawRectangle*>(o);
    ASSERT_NE(made, nullptr);
    // The fill comes from a, the object that was selected when the defaults were set.
    EXPECT_EQ(made->FillProperty().Color, 0x0000FFu);

    // Text dragged in from outside shows the drop feedback while over the plane.
    QMimeData text;
    text.setText(QStringLiteral(u"山田太郎"));
    QDragEnterEvent enter(Device(5000, 3000), Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(Editor.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(Editor->DropFeedbackShown());
    if (const char* dir = std::getenv("MB_SCREENSHOT_DIR"))
        Editor->OuterPanel()->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/card-editor-drop.png"));
    // Leaving without a drop must take the feedback away and end the operator that followed the
    // text.
    QDragLeaveEvent leave;
    QApplication::sendEvent(Editor.get(), &leave);
    EXPECT_FALSE(Editor->DropFeedbackShown());
    EXPECT_EQ(Editor->ActiveOperator(), nullptr);
}

}  // namespace

namespace {

// Modules that record what the editor asks of them.
struct TRecordingPainter : TCardEdPainter {
    // The painter writes into variables of the test through plain pointers, so these must outlive
    // it. The editor owns the painter and still calls SetEditor when it lets it go.
    int* Paints;
    std::vector<TCardEditor*>* Editors;
    TRecordingPainter(int* paints, std::vector<TCardEditor*>* editors) : Paints(paints), Editors(editors) {}
    // The call is recorded and then passed on, since the base class needs its editor to paint.
    void SetEditor(TCardEditor* e) override {
        Editors->push_back(e);
        TCardEdPainter::SetEditor(e);
    }
    void Paint(QPainter& painter, const QRect& update, const TDrawingContext& context) override {
        ++*Paints;
        TCardEdPainter::Paint(painter, update, context);
    }
};

// A tool table with a single entry, the ellipse. It is a static local because the caller gets a
// reference, which must stay valid after the call.
struct TOneToolModes : TCardEdDrawModes {
    const std::vector<TDrawModeDef>& Modes() const override {
        static const std::vector<TDrawModeDef> modes{DefaultDrawModes()[3]};  // ellipses only
        return modes;
    }
};

struct TRecordingPopup : TCardEdPopupMenu {
    std::vector<int>* Executed;
    explicit TRecordingPopup(std::vector<int>* executed) : Executed(executed) {}
    // The base class is not called, so the tag is recorded and the command itself is not carried
    // out.
    void ExecuteItem(int tag) override { Executed->push_back(tag); }
};

TEST_F(CardEditorSession, ModulesAreReplaceableAndHearTheirEditor) {
    int paints = 0, otherPaints = 0;
    std::vector<TCardEditor*> editors, otherEditors;
    Editor->SetPainter(std::make_unique<TRecordingPainter>(&paints, &editors));
    // Unlike update, repaint paints before it returns, so the counter can be read on the next
    // line.
    Editor->repaint();
    EXPECT_GT(paints, 0);
    Editor->SetPainter(std::make_unique<TRecordingPainter>(&otherPaints, &otherEditors));
    // The first painter was told its editor, then that it had none before it went.
    EXPECT_EQ(editors, (std::vector<TCardEditor*>{Editor.get(), nullptr}));
    // From here the first counter must stand still: the replaced painter may no longer be asked to
    // paint, while the second one is.
    const int before = paints;
    Editor->repaint();
    EXPECT_EQ(paints, before);
    EXPECT_GT(otherPaints, 0);

    // Another tool table: mode 0 is now the ellipse.
    Editor->SetDrawModes(std::make_unique<TOneToolModes>());
    Editor->SetDrawMode(0);
    Drag(Device(1000, 1000), Device(3000, 2500));
    ASSERT_EQ(Count(), 1);
    EXPECT_NE(dynamic_cast<TDrawEllipse*>(Card->Objects().Items(0)), nullptr);
    // The table has one entry, so 1 is already outside it.
    Editor->SetDrawMode(1);
    EXPECT_EQ(Editor->DrawMode(), -1) << "outside the table is the selection mode";

    // The popup's items run through the installed module.
    std::vector<int> executed;
    Editor->SetPopupMenu(std::make_unique<TRecordingPopup>(&executed));
    // Entry 3 needs a selection; triggering a disabled action would do nothing and leave the list
    // empty.
    Editor->SelectAll();
    std::unique_ptr<QMenu> menu(Editor->BuildPopupMenu(nullptr));
    for (QAction* a : menu->actions())
        if (a->data().toInt() == 3) a->trigger();
    EXPECT_EQ(executed, std::vector<int>{3});
    // The recording modules go before what they record into.
    Editor->SetPainter(std::make_unique<TCardEdPainter>());
    // The fixture destroys the editor after the locals of this test are gone, so the recording
    // modules must be replaced while their targets still exist.
    Editor->SetPopupMenu(std::make_unique<TCardEdPopupMenu>());
}

TEST_F(CardEditorSession, TheNumberingToolAsksTheProgramsNumberingDialog) {
    std::vector<QWidget*> parents;
    bool answer = false;
    // The dialog is set for the class and not for one editor, and this one refers to locals of the
    // test. It is therefore taken out again at the end.
    TCardEditor::SetNumberingDialog([&](TNumberingProperty&, QWidget* parent) {
        parents.push_back(parent);
        return answer;
    });
    const int numbering = 5;
    // The index is checked against the entry's hint, so a reordered table fails here and not in a
    // puzzling way further down.
    ASSERT_EQ(DefaultDrawModes()[numbering].Hint, QStringLiteral(u"ﾅﾝﾊﾞﾘﾝｸﾞ"));
    Editor->SetDrawMode(numbering);
    Drag(Device(1000, 1000), Device(4000, 2000));
    EXPECT_EQ(Count(), 0) << "cancelled in the dialog";
    answer = true;
    // The tool is chosen anew for the second attempt, which differs from the first only in the
    // dialog's answer.
    Editor->SetDrawMode(numbering);
    Drag(Device(1000, 1000), Device(4000, 2000));
    EXPECT_EQ(Count(), 1);
    // One question per drag, the cancelled one included, each with the editor as the dialog's
    // parent.
    EXPECT_EQ(parents, (std::vector<QWidget*>{Editor.get(), Editor.get()}));
    TCardEditor::SetNumberingDialog({});
}

}  // namespace

namespace {

// Keys reaching a card editor with a text object selected: the in-place editor gets every key
// from the one that opened it on, and Alt/Meta combinations belong to the window's menus.
class CardEditorKeys : public CardEditorSession {
protected:
    // A text object holding "山田", selected, the editor closed again.
    TDrawCharacter* SelectedText() {
        // Draws a text frame, commits the text and finishes the edit. Any step that fails gives
        // null, which the callers assert on, because a fatal assertion cannot be used in a
        // function that returns a value.
        Editor->SetDrawMode(0);
        Drag(Device(1000, 1000), Device(5000, 3000));
        TPopupRichEdit& popup = TPopupRichEdit::Instance();
        if (!popup.IsOpen()) return nullptr;
        Commit(QStringLiteral(u"山田"));
        popup.Finish();
        auto* text = Find<TDrawCharacter>();
        if (!text || Editor->Selection() != TDrawObjList{text}) return nullptr;
        return text;
    }
    void Commit(const QString& s) {
        QInputMethodEvent commit(QString(), {});
        commit.setCommitString(s);
        QApplication::sendEvent(&TPopupRichEdit::Instance().RichEdit(), &commit);
    }
    // What the platform delivers for a double click: press, release, press, double click, release.
    void DoubleClick(QPoint at) {
        // Clock.Expire is left out on purpose: a double click happens before the time runs out.
        QTest::mousePress(Editor.get(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(Editor.get(), Qt::LeftButton, {}, at);
        QTest::mousePress(Editor.get(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(Editor.get(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(Editor.get(), Qt::LeftButton, {}, at);
    }
};

TEST_F(CardEditorKeys, TheEditorKeepsTheKeyThatOpenedItAndThoseRightAfter) {
    TDrawCharacter* text = SelectedText();
    ASSERT_NE(text, nullptr);
    TPopupRichEdit& popup = TPopupRichEdit::Instance();
    // The window manager activates the editor's window later: until then keys still land on the
    // card editor.
    QTest::keyClick(Editor.get(), Qt::Key_A);
    ASSERT_TRUE(popup.IsOpen());
    // The first key opened the text editor; this one still arrives at the card editor and has to
    // be passed on, without being taken as a command and without closing the edit.
    QTest::keyClick(Editor.get(), Qt::Key_B);
    Commit(QStringLiteral(u"山"));
    ASSERT_TRUE(popup.IsOpen());
    popup.Finish();
    // The order proves that nothing was lost or doubled: the old text, the key that opened the
    // editor, the next key, then the committed character.
    EXPECT_EQ(text->Lines(), QStringList{QStringLiteral(u"山田ab山")});
}

TEST_F(CardEditorKeys, ADoubleClickOpensAnEditorThatStaysOpenForTheFirstKeys) {
    TDrawCharacter* text = SelectedText();
    ASSERT_NE(text, nullptr);
    TPopupRichEdit& popup = TPopupRichEdit::Instance();
    // (3000, 2000) is the middle of the frame drawn by SelectedText.
    DoubleClick(Device(3000, 2000));
    ASSERT_TRUE(popup.IsOpen());
    Commit(QStringLiteral(u"山"));
    // The commit went to the text widget and this key goes to the card editor; both must end up in
    // the same text.
    QTest::keyClick(Editor.get(), Qt::Key_X);
    ASSERT_TRUE(popup.IsOpen());
    // A press elsewhere in the window still closes it.
    QTest::mousePress(Editor.get(), Qt::LeftButton, {}, Device(8000, 4500));
    QTest::mouseRelease(Editor.get(), Qt::LeftButton, {}, Device(8000, 4500));
    // Ends the click that closed the edit, so no timer callback is left waiting.
    Clock.Expire();
    EXPECT_FALSE(popup.IsOpen());
    // Closing by a click elsewhere keeps what was typed, as Finish does.
    EXPECT_EQ(text->Lines(), QStringList{QStringLiteral(u"山田山x")});
}

TEST_F(CardEditorKeys, AltAndMetaCombinationsGoToTheWindowAndItsMenus) {
    TDrawCharacter* text = SelectedText();
    ASSERT_NE(text, nullptr);
    // Kept to show later that none of the combinations moved the object.
    const TCoordRect box = BoxOf(text);
    QMainWindow window;
    QMenu* objectMenu = window.menuBar()->addMenu(QStringLiteral(u"オブジェクト(&O)"));
    objectMenu->addAction(QStringLiteral(u"選択(&S)"));
    // The window takes over the panel as its child and would delete it together with itself.
    window.setCentralWidget(Editor->OuterPanel());
    // The window goes first; the editor takes its panel back so that it is deleted once.
    struct TGiveBack {
        // Declared after the window, this object is destroyed before it and has detached the panel
        // by then.
        QWidget* Panel;
        ~TGiveBack() { Panel->setParent(nullptr); }
    } giveBack{Editor->OuterPanel()};
    window.resize(1100, 800);
    window.show();
    window.activateWindow();
    // Mnemonics work only in the active window, so there is no point in going on without it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    Editor->setFocus();
    // Keys the card editor passes on go to its parent and on up to the window.
    struct TKeySeen : QObject {
        // Notes the last key pressed and returns false, so that the event goes on its way
        // undisturbed.
        int Last = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress) Last = static_cast<QKeyEvent*>(e)->key();
            return false;
        }
    } seen;
    // A key event the card editor ignores is offered to its parent next. Seeing it there proves
    // that the editor did not keep it.
    Editor->parentWidget()->installEventFilter(&seen);

    // The menu's mnemonic opens it.
    QSignalSpy shown(objectMenu, &QMenu::aboutToShow);
    QTest::keyClick(Editor.get(), Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(shown.count(), 1);
    objectMenu->hide();
    // Takes the menu bar out of keyboard mode; otherwise it could keep the keys that follow from
    // the editor.
    window.menuBar()->setActiveAction(nullptr);
    Editor->setFocus();

    struct TCase {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
    };
    // The keys are ones that mean something without the modifier: the letters would start an edit
    // and Left would nudge the object.
    const TCase cases[] = {
        {Qt::Key_Z, Qt::AltModifier},
        {Qt::Key_O, Qt::MetaModifier},
        {Qt::Key_A, Qt::AltModifier | Qt::ShiftModifier},
        {Qt::Key_Left, Qt::AltModifier},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(QKeySequence(c.Key | c.Modifiers).toString().toStdString());
        // Cleared for each row, so that a key seen earlier cannot pass for this one.
        seen.Last = 0;
        QTest::keyClick(Editor.get(), c.Key, c.Modifiers);
        EXPECT_FALSE(TPopupRichEdit::Instance().IsOpen());
        EXPECT_EQ(seen.Last, c.Key);
        EXPECT_EQ(BoxOf(text), box);
        EXPECT_EQ(Editor->Selection(), TDrawObjList{text});
    }
    // Without them, typing still starts editing.
    QTest::keyClick(Editor.get(), Qt::Key_Z);
    EXPECT_TRUE(TPopupRichEdit::Instance().IsOpen());
    // Once it is open, keys still arriving here are the text editor's: no menu takes them.
    QTest::keyClick(Editor.get(), Qt::Key_O, Qt::AltModifier);
    // The count is still the 1 from the first Alt+O: with the text editor open the mnemonic no
    // longer reaches the menu.
    EXPECT_EQ(shown.count(), 1);
    EXPECT_TRUE(TPopupRichEdit::Instance().IsOpen());
    TPopupRichEdit::Instance().Finish();
    // Only the plain z was added; the Alt combination left no character behind.
    EXPECT_EQ(text->Lines(), QStringList{QStringLiteral(u"山田z")});
}

}  // namespace
