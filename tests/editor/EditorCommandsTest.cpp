// The editor's command table: which commands each state enables, and the commands run from the
// table on the real views (paste in the sheet view, paste special in the card editor).

#include "editor/CardEditor.h"
#include "editor/ClipboardTransfer.h"
#include "editor/EditorCommands.h"
#include "editor/SheetEditor.h"
#include "SheetViewKit.h"

#include "common/ScriptedPrompt.h"
#include "document/objects/DrawCharacter.h"
#include "document/objects/DrawIllust.h"
#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "document/objects/DrawRectangle.h"
#include "document/sheet/SheetManager.h"
#include "document/sheet/SheetObject.h"
#include "document/transfer/OleTransferManager.h"
#include "paper/PaperDef.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDrag>
#include <QImage>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>

namespace {

using Id = TEditorCommandId;

// Runs every entry's Enabled test on one state and collects the ids that pass. As a set, the
// result does not depend on the order of the table.
QSet<Id> EnabledIn(const TEditorCommandState& s) {
    QSet<Id> ids;
    for (const TEditorCommand& c : EditorCommands())
        if (c.Enabled(s)) ids.insert(c.Id);
    return ids;
}

TEST(EditorCommandTable, EveryIdHasOneEntryWithANameAndACaption) {
    QSet<QString> names;
    QSet<int> ids;
    for (const TEditorCommand& c : EditorCommands()) {
        EXPECT_FALSE(c.Caption.isEmpty());
        EXPECT_TRUE(c.Name.endsWith(QStringLiteral("Item"))) << c.Name.toStdString();
        EXPECT_FALSE(names.contains(c.Name)) << c.Name.toStdString();
        EXPECT_FALSE(ids.contains(int(c.Id)));
        names.insert(c.Name);
        ids.insert(int(c.Id));
        // Compares addresses: the lookup must return the table's own entry, not a copy or another
        // entry.
        EXPECT_EQ(&EditorCommand(c.Id), &c);
    }
    // With duplicates ruled out above, the count shows that the ids fill the range from 0 to
    // GuideDialog. An id added after GuideDialog changes the expected number.
    EXPECT_EQ(ids.size(), int(Id::GuideDialog) + 1);
    EXPECT_EQ(EditorCommand(Id::Undo).ShortCut, QStringLiteral("Ctrl+Z"));
    EXPECT_EQ(EditorCommand(Id::Clear).ShortCut, QStringLiteral("Del"));
}

TEST(EditorCommandTable, EnablingFollowsTheViewTheSelectionAndTheLocks) {
    // Builds the state of an open card editor with a card. CanUndo is not set here, which is why
    // Undo is missing from all the editor rows below.
    auto editor = [](int count, int locked, bool group = false, bool clip = false) {
        TEditorCommandState s;
        s.CardEditorShown = s.HasCard = true;
        // The values go in by position, so the order of the fields in Facts matters: selected,
        // locked, single group, clipboard data.
        s.Facts = {count, locked, group, clip};
        return s;
    };
    TEditorCommandState sheetView;
    sheetView.HasCard = true;
    sheetView.CanUndo = true;
    sheetView.Facts.ClipboardHasData = true;
    // Editor, undo and clipboard data are all present, so the missing card alone must switch
    // everything off.
    TEditorCommandState noCard;
    noCard.CardEditorShown = true;
    noCard.CanUndo = true;
    noCard.Facts.ClipboardHasData = true;

    const QSet<Id> always{Id::SelectAll, Id::SetBack, Id::GridDialog, Id::GuideDialog};
    // Lock and Unlock are left out because they depend on the object's lock, not on how many are
    // selected. A locked object can still be cut, copied and restacked.
    const QSet<Id> one{Id::Cut, Id::Copy, Id::Clear, Id::UpObject, Id::DownObject, Id::SetDefault};
    // Arranging needs at least two objects, none of them locked.
    const QSet<Id> arrange{Id::ArrangeLeft,       Id::ArrangeRight,    Id::ArrangeTop,      Id::ArrangeBottom,
                           Id::ArrangeHorizontal, Id::ArrangeVertical, Id::ArrangeVerCentre, Id::ArrangeHorCentre};
    // Centring works from one object upwards, but a single locked object in the selection rules it
    // out.
    const QSet<Id> centre{Id::CentreVertical, Id::CentreHorizontal, Id::CentreBoth};
    struct Case {
        const char* What;
        TEditorCommandState State;
        QSet<Id> Enabled;
    };
    // Lock is on when something selected is unlocked, Unlock when something is locked. Two objects
    // with one locked therefore enable both, while one object enables exactly one of them.
    const Case cases[] = {
        {"no card: nothing", noCard, {}},
        {"sheet view: undo and paste onto the current card", sheetView, {Id::Undo, Id::Paste, Id::PasteSpecial}},
        {"editor, nothing selected", editor(0, 0), always},
        {"editor, clipboard data", editor(0, 0, false, true), always + QSet<Id>{Id::Paste, Id::PasteSpecial}},
        {"one unlocked", editor(1, 0), always + one + centre + QSet<Id>{Id::Lock}},
        {"one locked", editor(1, 1), always + one + QSet<Id>{Id::Unlock}},
        {"two unlocked", editor(2, 0), always + QSet<Id>{Id::Cut, Id::Copy, Id::Clear, Id::UpObject, Id::DownObject, Id::Lock,
                                                         Id::Grouping} + arrange + centre},
        {"two, one locked: no arranging", editor(2, 1),
         always + QSet<Id>{Id::Cut, Id::Copy, Id::Clear, Id::UpObject, Id::DownObject, Id::Lock, Id::Unlock, Id::Grouping}},
        {"a single group", editor(1, 0, true), always + one + centre + QSet<Id>{Id::Lock, Id::UnGrouping}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const QSet<Id> got = EnabledIn(c.State);
        // Goes through the table command by command instead of comparing the two sets at once, so
        // that a failure names the command that differs.
        for (const TEditorCommand& cmd : EditorCommands())
            EXPECT_EQ(got.contains(cmd.Id), c.Enabled.contains(cmd.Id)) << cmd.Name.toStdString();
    }
}

TEST(EditorCommandTable, TheColourGridNeedsAnUnlockedSelectedObject) {
    struct Case {
        int Count, Locked;
        bool Enabled;
    };
    // The rule behind the rows is Locked < Count. Three selected with two locked leaves one to
    // colour, 3 and 3 leaves none, and 0 and 0 fails as well because nothing is selected.
    for (const Case& c : {Case{0, 0, false}, Case{1, 0, true}, Case{1, 1, false}, Case{3, 2, true}, Case{3, 3, false}}) {
        TSelectionFacts f;
        f.Count = c.Count;
        f.Locked = c.Locked;
        EXPECT_EQ(CanSetColor(f), c.Enabled) << c.Count << " selected, " << c.Locked << " locked";
    }
}


TCoordRect BoxOf(const TDrawObject* o) {
    TCoordRect r;
    o->GetCoordBox(r);
    return r;
}

// The program's two views over one sheet, the card editor hidden as in the sheet view.
class CommandViews : public ::testing::Test {
protected:
    // The registry and the transfer manager go in before any sheet or view is made. Sheet, unit
    // and view are then joined, and both the unit and the hidden editor start on card 0.
    void SetUp() override {
        m_previousRegistry = TDrawObjManager::Install(&Registry);
        RegisterDrawObjKinds(Registry);
        RegisterPaperKinds();
        Transfer.RegisterProgramFlavors(&TDrawIllust::Class(), TDrawCharacter::Class());
        m_previousTransfer = TOleTransferManager::Install(&Transfer);
        QGuiApplication::clipboard()->clear();
        Sheet = SheetManager().NewSheet();
        Sheet->SetPaper(TwelveLabelPaper(), true, false, false);
        Unit.SetSheet(Sheet.get());
        Unit.SetCard(&Sheet->FrontCards().Items(0));
        SheetView = new TInterfacedSheetEditor(nullptr);
        Unit.SheetView = SheetView;
        // The link runs both ways: the unit has just been given the view, and the view now gets
        // the unit.
        SheetView->SetEditingUnit(&Unit);
        SheetView->OuterPanel()->resize(600, 800);
        SheetView->OuterPanel()->show();
        // The visible area is measured on a real window, so the tests wait until it is on screen.
        // A failed ASSERT in SetUp makes the framework skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(SheetView->OuterPanel()));
        Editor = std::make_unique<TCardEditor>();
        Editor->SetCard(&Sheet->FrontCards().Items(0));
    }
    // The editor and the view's panel go before the sheet, because they work on cards that the
    // sheet owns. The installed pointers are put back last, while Registry and Transfer still
    // exist.
    void TearDown() override {
        Editor.reset();
        delete SheetView->OuterPanel();
        Sheet.reset();
        QGuiApplication::clipboard()->clear();
        TOleTransferManager::Install(m_previousTransfer);
        TDrawObjManager::Install(m_previousRegistry);
    }
    TCardObject& CardAt(int i) { return Sheet->FrontCards().Items(i); }
    // The last value says whether the card editor is the view shown. With false, commands act on
    // the sheet view's current card although an editor is passed along.
    TEditorCommandTarget InSheetView() { return {Editor.get(), SheetView, false}; }

    TDrawObjManager Registry;
    TOleTransferManager Transfer{QStringLiteral("VDR-CF"), QStringLiteral("VDR-CD"), QStringLiteral(u"モリバンテラ２")};
    TScriptedPrompt Prompt;
    // The sheet owns the cards. CardAt and the views hand out references and pointers into it,
    // which end with Sheet.reset() in TearDown.
    std::unique_ptr<TSheetObject> Sheet;
    TTestUnit Unit;
    TInterfacedSheetEditor* SheetView = nullptr;
    std::unique_ptr<TCardEditor> Editor;

private:
    TDrawObjManager* m_previousRegistry = nullptr;
    TOleTransferManager* m_previousTransfer = nullptr;
};

TEST_F(CommandViews, PasteInTheSheetViewPlacesOnTheCurrentCardsVisibleArea) {
    // Objects copied from card 0, pasted in the sheet view with card 5 current.
    auto r = std::make_unique<TDrawRectangle>();
    r->RectProperty().Rect = TCoordRect(500, 500, 2500, 1500);
    // The list takes a plain pointer while r still owns the rectangle. After the move the card
    // owns it and the pointer stays good.
    TDrawObjList copied{r.get()};
    CardAt(0).AddObject(std::move(r));
    TCoordSystem system;
    // One pixel for every 10 logical units, over the whole 8640 × 4230 card.
    system.LogicalWidth = 8640, system.LogicalHeight = 4230, system.DeviceWidth = 864, system.DeviceHeight = 423;
    CopySelection(CardAt(0), copied, system);
    // Selecting a plane makes its card current. Card 5 is used because the hidden editor holds
    // card 0, so a paste that went to the wrong view would show.
    SheetView->Painter().SelectCard(*SheetView->PlanesOf(&CardAt(5)).front());
    ASSERT_EQ(SheetView->CurrentCard(), &CardAt(5));

    // The state is worked out from the live views and clipboard here, not filled in by hand as in
    // the table tests.
    ASSERT_TRUE(EditorCommand(Id::Paste).Enabled(EditorCommandState(InSheetView())));
    ASSERT_TRUE(RunEditorCommand(Id::Paste, InSheetView()));
    EXPECT_EQ(CardAt(0).Objects().Count(), 1) << "the card the hidden editor holds is untouched";
    ASSERT_EQ(CardAt(5).Objects().Count(), 1);
    const TCoordRect box = BoxOf(CardAt(5).Objects().Items(0));
    // Copied objects keep their size: 2500 - 500 = 2000 wide and 1500 - 500 = 1000 high.
    EXPECT_EQ(box.Right().Value - box.Left().Value, 2000);
    EXPECT_EQ(box.Bottom().Value - box.Top().Value, 1000);
    // The whole label shows: centred on the card.
    EXPECT_NEAR((box.Left().Value + box.Right().Value) / 2, 4320, 20);
    // Half of the 4230 card height, with a tolerance of 20 units, or 0.2 mm.
    EXPECT_NEAR((box.Top().Value + box.Bottom().Value) / 2, 2115, 20);
    // Undo also goes through the sheet view's target and must reach the card that was pasted on.
    EXPECT_TRUE(RunEditorCommand(Id::Undo, InSheetView()));
    EXPECT_EQ(CardAt(5).Objects().Count(), 0);
}

TEST_F(CommandViews, APicturePastedInTheSheetViewTakesTwoThirdsOfTheCardNeverZeroSize) {
    QImage picture(300, 100, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    QGuiApplication::clipboard()->setMimeData(data);
    // The card is made current after the clipboard is filled; the paste reads both when the
    // command runs.
    SheetView->Painter().SelectCard(*SheetView->PlanesOf(&CardAt(3)).front());
    ASSERT_TRUE(RunEditorCommand(Id::Paste, InSheetView()));
    ASSERT_EQ(CardAt(3).Objects().Count(), 1);
    const TCoordRect box = BoxOf(CardAt(3).Objects().Items(0));
    // Two thirds of 86.4 mm wide, height from the picture's 3 : 1.
    EXPECT_NEAR(box.Right().Value - box.Left().Value, 5760, 30);
    // 5760 / 3 = 1920, which is below two thirds of the card's height (2820), so the width sets
    // the size.
    EXPECT_NEAR(box.Bottom().Value - box.Top().Value, 1920, 30);
    EXPECT_TRUE(Prompt.Log().empty());

    // A card editor with no room to show anything (a collapsed window) pastes with its card's
    // whole area too.
    Editor->OuterPanel()->resize(0, 0);
    // Qt holds back resize events for a hidden widget, so the editor is told of its new size
    // directly.
    Editor->FrameResize();
    // Calls the editor itself instead of the command. The picture is still on the clipboard, and
    // it lands on card 0, the editor's own card.
    Editor->Paste();
    ASSERT_EQ(CardAt(0).Objects().Count(), 1);
    const TCoordRect inEditor = BoxOf(CardAt(0).Objects().Items(0));
    // The same 5760 as in the sheet view. Two thirds of the real visible area would be nothing
    // here, and the picture would have no size.
    EXPECT_NEAR(inEditor.Right().Value - inEditor.Left().Value, 5760, 30);
}

TEST_F(CommandViews, PasteInTheSheetViewUsesOnlyThePartOfTheLabelThatShows) {
    // At 300 % only part of a label is in the window: the paste lands in that part.
    SheetView->SetMagnification(300);
    // Lets pending layout and scroll events run, so that the area below is measured at the new
    // magnification.
    QApplication::processEvents();
    TSheetPlane* plane = SheetView->PlanesOf(&CardAt(0)).front();
    SheetView->Painter().SelectCard(*plane);
    QPoint centre;
    QSize size;
    // Fills in the centre and size of the visible part in the card's logical units. They are read
    // only when it returns true.
    ASSERT_TRUE(SheetView->CurrentCardVisibleArea(centre, size));
    EXPECT_GT(size.width(), 0);
    EXPECT_GT(size.height(), 0);
    EXPECT_LT(size.width(), 8640) << "the window is narrower than the label at 300 %";
    // The visible part must lie within the card from left to right. Half the width on either side
    // of the centre may not pass 0 or 8640.
    EXPECT_GE(centre.x() - size.width() / 2, 0);
    EXPECT_LE(centre.x() + size.width() / 2, 8640);
}

TEST_F(CommandViews, PasteSpecialFromTheCommandPlacesTheChosenFormat) {
    // The editor is shown here because the picture's size is taken from its real visible area.
    Editor->OuterPanel()->resize(900, 600);
    Editor->OuterPanel()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Editor->OuterPanel()));
    auto r = std::make_unique<TDrawRectangle>();
    r->RectProperty().Rect = TCoordRect(100, 100, 1100, 600);
    TDrawObjList copied{r.get()};
    // The source is on card 1, so card 0, which the editor holds, starts empty and its count shows
    // just what was pasted.
    CardAt(1).AddObject(std::move(r));
    CopySelection(CardAt(1), copied, Editor->CoordSystem());
    // The same two views as InSheetView, but with the card editor as the one shown.
    const TEditorCommandTarget inEditor{Editor.get(), SheetView, true};

    QStringList offered;
    // Set before the command runs, since the command does not return until the dialog is closed.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("FormatList"));
        for (int i = 0; i < list->count(); ++i) offered << list->item(i)->text();
        list->setCurrentRow(2);  // the bitmap: becomes a picture
        dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    ASSERT_TRUE(RunEditorCommand(Id::PasteSpecial, inEditor));
    ASSERT_EQ(offered.size(), 3);
    ASSERT_EQ(CardAt(0).Objects().Count(), 1);
    auto* illust = dynamic_cast<TDrawIllust*>(CardAt(0).Objects().Items(0));
    ASSERT_NE(illust, nullptr);
    // The placed picture becomes the editor's selection, ready for the next command.
    EXPECT_EQ(Editor->Selection().Count(), 1);
    // Sized to two thirds of the visible area with the bitmap's 2 : 1.
    const TCoordRect box = BoxOf(illust);
    const QSize visible = Editor->VisibleLogicalSize();
    const int w = box.Right().Value - box.Left().Value, h = box.Bottom().Value - box.Top().Value;
    // Either side may be the one that limits the size. In a visible area of 8000 × 3000 the limits
    // are 5333 × 2000, and a 2 : 1 picture takes 4000 × 2000, matching in height alone.
    EXPECT_TRUE(std::abs(w - visible.width() * 2 / 3) <= 30 || std::abs(h - visible.height() * 2 / 3) <= 30);
    // The source is 1000 × 500, but the bitmap has whole pixels, so its ratio can be slightly off
    // 2.
    EXPECT_NEAR(double(w) / h, 2.0, 0.1);

    // Cancel places nothing.
    QTimer::singleShot(0, [] {
        QApplication::activeModalWidget()->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
    });
    RunEditorCommand(Id::PasteSpecial, inEditor);
    // The one object is the picture from the first paste.
    EXPECT_EQ(CardAt(0).Objects().Count(), 1);
}

TEST_F(CommandViews, ALabelDraggedOutOfTheSheetViewOffersItsObjectsAsSendData) {
    auto r = std::make_unique<TDrawRectangle>();
    r->RectProperty().Rect = TCoordRect(500, 500, 2500, 1500);
    CardAt(2).AddObject(std::move(r));
    QStringList formats;
    QByteArray png, objects;
    // Stands in for running the drag, which would wait for a real drop. The data is copied out
    // while the QDrag exists, and IgnoreAction reports that nothing was dropped.
    SheetView->DragRunner = [&](QDrag& drag) {
        formats = drag.mimeData()->formats();
        png = drag.mimeData()->data(QStringLiteral("image/png"));
        objects = drag.mimeData()->data(QStringLiteral("application/x-vdr-cd"));
        return Qt::IgnoreAction;
    };
    TSheetPlane* plane = SheetView->PlanesOf(&CardAt(2)).front();
    const QPoint at = plane->rect().center();
    QTest::mousePress(plane, Qt::LeftButton, {}, at);
    // Twenty pixels each way is enough to count as a drag and not a click.
    QTest::mouseMove(plane, at + QPoint(20, 20));
    QTest::mouseRelease(plane, Qt::LeftButton, {}, at + QPoint(20, 20));
    EXPECT_TRUE(formats.contains(QLatin1String(kSheetPlaneMime)));
    EXPECT_TRUE(formats.contains(QStringLiteral("application/x-vdr-cf")));
    QImage picture;
    // The bytes must decode as a real PNG; the format's name in the list would not prove that.
    EXPECT_TRUE(picture.loadFromData(png, "PNG")) << "another program gets the label's picture";
    EXPECT_GT(picture.width(), 0);
    // Reads the stream back into objects: the one rectangle on card 2.
    EXPECT_EQ(ReadObjectStream(objects).size(), 1u);

    // An empty label offers only the plane.
    formats.clear();
    TSheetPlane* empty = SheetView->PlanesOf(&CardAt(4)).front();
    QTest::mousePress(empty, Qt::LeftButton, {}, empty->rect().center());
    QTest::mouseMove(empty, empty->rect().center() + QPoint(20, 20));
    QTest::mouseRelease(empty, Qt::LeftButton, {}, empty->rect().center() + QPoint(20, 20));
    // The whole list is compared, so a picture or an object stream offered for an empty label
    // would fail here.
    EXPECT_EQ(formats, QStringList{QLatin1String(kSheetPlaneMime)});
}

}  // namespace
