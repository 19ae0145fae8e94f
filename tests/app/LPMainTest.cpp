// The program's window opens a document and shows its sheet view; a damaged file is
// reported and leaves the window as it was.

#include "app/BottomColorGrid.h"
#include "app/Help.h"
#include "app/LPMain.h"
#include "document/objects/DrawIllust.h"
#include "document/sheet/CardObject.h"
#include "editor/ClipboardTransfer.h"
#include "merge/PutinInfo.h"
#include "editor/CardEditor.h"
#include "editor/SheetEditor.h"
#include "common/ScriptedPrompt.h"
#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "document/objects/DrawRectangle.h"
#include "document/properties/FillProperty.h"
#include "document/properties/RectProperty.h"
#include "document/sheet/SheetManager.h"
#include "document/sheet/SheetObject.h"
#include "foundation/LBLEnviron.h"
#include "paper/PaperDef.h"
#include "paper/PaperSelect.h"

#include <QStackedWidget>
#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QFile>
#include <QApplication>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QLabel>
#include <QPixmap>
#include <QTemporaryDir>
#include <QDir>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

struct LPMainTest : ::testing::Test {
    QTemporaryDir dir;
    // Runs once before the tests of this suite. The object manager is shared by the whole process,
    // so the check keeps the kinds from being registered again when something else has already
    // done it.
    static void SetUpTestSuite() {
        RegisterPaperKinds();
        if (!DrawObjManager().Initialized()) RegisterDrawObjKinds(DrawObjManager());
    }

    // An A4 sheet of 2 × 1 labels of 90 × 50 mm with one red rectangle on the shared card.
    QString WriteDocument() {
        auto paper = std::make_unique<TFixedPaperType>();
        paper->Group = QStringLiteral(u"A4 ラベル");
        paper->Name = QStringLiteral(u"テスト 2面");
        // Lengths are hundredths of a millimetre: 21000 × 29700 is 210 × 297 mm. The labels start
        // at 1000 and at 1000 + 9000 + 1000 = 11000 from the left, which leaves a white strip of
        // 10 mm between them.
        paper->Size = TCoordPoint(21000, 29700);
        paper->Margin = TCoordPoint(1000, 1500);
        paper->Gap = TCoordPoint(1000, 0);
        paper->LabelSize = TCoordPoint(9000, 5000);
        paper->Rows = 1;
        paper->Columns = 2;
        auto sheet = SheetManager().NewSheet();
        // The paper is moved into the sheet, so the local pointer is empty afterwards; set all its
        // fields before this call.
        sheet->SetPaper(std::move(paper), false, false, false);
        auto rect = TDrawRectangle::Class().Create();
        // The static_cast checks nothing at run time, so the property name and the cast type have
        // to agree. The rectangle is 7000 × 3000 with its middle at (4500, 2500), the middle of
        // the 9000 × 5000 label; tests that look for red at a label's centre depend on this.
        static_cast<TRectProperty*>(FindProperty(*rect, QStringLiteral("TRectProperty")))->Rect = TCoordRect(1000, 1000, 8000, 4000);
        auto* fill = static_cast<TFillProperty*>(FindProperty(*rect, QStringLiteral("TFillProperty")));
        fill->Kind = TFillKind::Brush;
        fill->BrushStyle = TBrushStyle::Solid;
        fill->Color = 0x0000FF;  // red, as 0x00BBGGRR
        // The card takes over the rectangle. Both labels show this one card, so a single object is
        // enough to colour both.
        sheet->FrontCards().Items(0).AddObject(std::move(rect));
        const QString path = dir.filePath(QStringLiteral(u"宛名.vmd"));
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(sheet->SaveToFile(path));
        return path;
    }
};

}  // namespace

TEST_F(LPMainTest, DoubleClickingALabelOpensTheCardEditorAndTheViewMenuGoesBack) {
    TLBLEnviron environ(dir.filePath(QStringLiteral("settings.ini")));
    TLPMainForm shell(environ);
    shell.resize(900, 800);
    shell.show();
    ASSERT_TRUE(shell.OpenDocument(WriteDocument()));
    // A document opens on its card, so the sheet view has to be chosen before there is a label to
    // double-click.
    shell.Command(QStringLiteral("SheetBtn"))->trigger();
    auto* views = qobject_cast<QStackedWidget*>(shell.centralWidget());
    ASSERT_NE(views, nullptr);
    TSheetPlane* plane = shell.SheetView()->Planes().at(0);
    QTest::mouseDClick(plane, Qt::LeftButton, {}, plane->rect().center());
    ASSERT_EQ(views->currentWidget(), shell.CardEditor()->OuterPanel());
    // Compares pointers: the card editor works on the very card the label shows, not on a copy.
    EXPECT_EQ(shell.CardEditor()->Card(), plane->Card());
    // Lets the pending events of the switched view be handled before its picture is taken.
    QApplication::processEvents();
    // The red rectangle of the card fills the middle of the enlarged card.
    const QImage image = shell.CardEditor()->grab().toImage();
    EXPECT_EQ(image.pixelColor(image.rect().center()), QColor(Qt::red));
    // An optional picture for looking at by hand; nothing is checked on it.
    if (const char* keep = std::getenv("MB_SHELL_SCREENSHOT")) shell.grab().save(QString::fromLocal8Bit(keep));
    QAction* sheetView = shell.Command(QStringLiteral("SheetBtn"));
    ASSERT_NE(sheetView, nullptr);
    // Nobody triggered this command: the double click must also move the check mark to the card
    // view.
    EXPECT_TRUE(shell.Command(QStringLiteral("DesignBtn"))->isChecked());
    sheetView->trigger();
    EXPECT_EQ(views->currentWidget(), shell.SheetView()->OuterPanel());
    // Going back to the sheet view releases the card, so code that uses Card() has to expect null
    // while the sheet is shown.
    EXPECT_EQ(shell.CardEditor()->Card(), nullptr);
}

TEST_F(LPMainTest, OpeningADocumentShowsTheSheetViewWithEveryLabel) {
    TLBLEnviron environ(dir.filePath(QStringLiteral("settings.ini")));
    TLPMainForm shell(environ);
    shell.resize(900, 800);
    shell.show();
    ASSERT_TRUE(shell.OpenDocument(WriteDocument()));
    EXPECT_TRUE(shell.windowTitle().startsWith(QStringLiteral(u"モリバンテラ２ - 宛名"))) << shell.windowTitle().toStdString();
    // A document opens on its first card; シート全体表示 shows the whole sheet.
    EXPECT_EQ(shell.Control().GetEditorState(), 1);
    shell.Command(QStringLiteral("SheetBtn"))->trigger();
    // The editor state is 1 while the card editor is shown and 2 in the sheet view.
    EXPECT_EQ(shell.Control().GetEditorState(), 2);

    TInterfacedSheetEditor* view = shell.SheetView();
    ASSERT_NE(view, nullptr);
    auto* views = qobject_cast<QStackedWidget*>(shell.centralWidget());
    ASSERT_NE(views, nullptr);
    EXPECT_EQ(views->currentWidget(), view->OuterPanel());
    // The shared card shows on both labels: the rectangle's middle is red on each, white between.
    ASSERT_EQ(view->Planes().size(), 2u);
    // One picture of the whole view serves all the checks below. The geometry of a plane is used
    // directly as a position in it, which holds as long as the planes are placed in the view's own
    // coordinates.
    const QImage image = view->grab().toImage();
    for (TSheetPlane* plane : view->Planes()) {
        const QPoint centre = plane->geometry().center();
        EXPECT_EQ(image.pixelColor(centre), QColor(Qt::red));
    }
    // Halfway between the right edge of the first label and the left edge of the second is the
    // middle of the gap.
    const QRect a = view->Planes()[0]->geometry(), b = view->Planes()[1]->geometry();
    EXPECT_EQ(image.pixelColor((a.right() + b.left()) / 2, a.center().y()), QColor(Qt::white));
    // The zoom menu reaches the view.
    QAction* zoom = shell.Command(QStringLiteral("Mag150Item"));
    ASSERT_NE(zoom, nullptr);
    zoom->trigger();
    EXPECT_EQ(view->Magnification(), 150);
    EXPECT_TRUE(zoom->isChecked());
    if (const QByteArray out = qgetenv("MB_GRAB_DIR"); !out.isEmpty())
        shell.grab().save(QString::fromLocal8Bit(out) + QStringLiteral("/main-shell.png"));
}

TEST_F(LPMainTest, ADamagedFileIsReportedAndTheShownDocumentStays) {
    // Not handed to the shell: while it exists, the program's messages go to its log, where the
    // test can read them.
    TScriptedPrompt prompt;
    TLBLEnviron environ(dir.filePath(QStringLiteral("settings.ini")));
    TLPMainForm shell(environ);
    ASSERT_TRUE(shell.OpenDocument(WriteDocument()));
    // Kept as a pointer, so the later comparison shows that the document object itself stayed and
    // was not replaced by an equal one.
    const TSheetObject* shown = shell.Sheet();

    const QString bad = dir.filePath(QStringLiteral("bad.vmd"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length has to be given: the data ends in a zero byte, and without a length writing would
    // stop before it after 7 bytes. The last two bytes, 65 00 in hexadecimal, are 101 with the low
    // byte first.
    f.write("VDR-DT\x65\x00", 8);  // version 101
    f.close();
    EXPECT_FALSE(shell.OpenDocument(bad));
    EXPECT_EQ(shell.Sheet(), shown);
    ASSERT_EQ(prompt.Log().size(), 1u);
    // The wording matters, because it shows that the file was turned down for its version and not
    // merely for being too short.
    EXPECT_EQ(prompt.Log().front().Message, QStringLiteral(u"データのバージョンが違います"));
}

TEST_F(LPMainTest, FilePrintOpensTheSheetPrintDialogAndCancelLeavesTheSettings) {
    TLBLEnviron environ(dir.filePath(QStringLiteral("settings.ini")));
    TLPMainForm shell(environ);
    auto* print = shell.findChild<QAction*>(QStringLiteral("PrintItem"));
    auto* preview = shell.findChild<QAction*>(QStringLiteral("PreviewItem"));
    ASSERT_NE(print, nullptr);
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(print->isEnabled()) << "nothing to print yet";
    EXPECT_FALSE(preview->isEnabled());
    ASSERT_TRUE(shell.OpenDocument(WriteDocument()));
    EXPECT_TRUE(print->isEnabled());
    EXPECT_TRUE(preview->isEnabled());

    // Set to 3 beforehand so that the 7 typed into the dialog can be told apart: if Cancel stored
    // it, the last check would find 7.
    shell.Sheet()->PrintingInfo.copies = 3;
    QString caption;
    // Has to be set up before the command is triggered, because the trigger does not return until
    // the modal dialog closes. The callback runs inside the dialog's event loop. The locals it
    // captures by reference are still alive then.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("PrintDlg") && w->isVisible()) {
                caption = w->windowTitle();
                w->findChild<QSpinBox*>(QStringLiteral("CopiesSpin"))->setValue(7);
                w->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
            }
    });
    print->trigger();
    // The caption is filled only when the dialog was found, so this also proves that it opened. It
    // starts with the document's name.
    EXPECT_EQ(caption, QStringLiteral(u"宛名   シート印刷"));
    EXPECT_EQ(shell.Sheet()->PrintingInfo.copies, 3);
}

// 新規作成 opens the paper selection; a typed product number finds the paper and OK shows a new
// document of that paper. With MB_GRAB_DIR set, the dialog is saved there as a picture.
TEST_F(LPMainTest, NewDocumentFromTheProductNumber) {
    TScriptedPrompt prompt;
    TLBLEnviron environ(dir.filePath(QStringLiteral("s.ini")));
    environ.AddExtension(std::make_unique<TEnvPaperExt>());
    // Makes the test's environment, with its paper extension, the program-wide one while the
    // dialog runs. The earlier one is kept and put back after the dialog closes, since environ is
    // a local and ends with the test.
    TEnviron* previous = SetEnviron(&environ);
    TLPMainForm window(environ);
    window.show();
    QAction* action = window.findChild<QAction*>(QStringLiteral("NewItem"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral(u"新規作成(&N)"));
    bool shown = false;
    // Answers the modal dialog from within its own event loop, so it must be scheduled before the
    // command is triggered. An ASSERT in the callback leaves only the callback, not the test.
    QTimer::singleShot(0, [&] {
        QWidget* dlg = QApplication::activeModalWidget();
        ASSERT_NE(dlg, nullptr);
        shown = true;
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral(u"用紙設定"));
        auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("FindEdit"));
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("MB-2112"));
        dlg->findChild<QPushButton*>(QStringLiteral("FindBtn"))->click();
        // Gives the dialog 50 ms of event handling to show the result of the search before the
        // picture is taken and OK is pressed.
        QTest::qWait(50);
        const QString grabDir = qEnvironmentVariable("MB_GRAB_DIR");
        if (!grabDir.isEmpty()) {
            QImage shot = dlg->screen()->grabWindow(dlg->winId()).toImage();
            // Where the platform cannot capture the screen, the result is empty or tiny; the
            // dialog is then drawn into an image instead.
            if (shot.isNull() || shot.width() < 10) shot = dlg->grab().toImage();
            shot.save(grabDir + QStringLiteral("/paper-dialog.png"));
        }
        // Closing the dialog is what lets the trigger below return.
        dlg->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    action->trigger();
    SetEnviron(previous);
    // The checks inside the callback prove nothing if it never ran, so that it did run is checked
    // on its own.
    EXPECT_TRUE(shown);
    ASSERT_NE(window.Sheet(), nullptr);
    // The space after the number belongs to the check: without it a longer number starting with
    // the same digits would match too.
    EXPECT_TRUE(window.Sheet()->PaperType()->Name.startsWith(QStringLiteral("MB-2112 ")));
    EXPECT_EQ(window.Sheet()->PaperType()->LabelCount(), 12);
    // A new document has no file yet, so the title shows 無題 in place of a file name.
    EXPECT_EQ(window.windowTitle(), QStringLiteral(u"モリバンテラ２ - 無題"));
    EXPECT_TRUE(prompt.Log().empty());
}

TEST_F(LPMainTest, TheDisplayMenuSetsTheGridOfTheOpenDocumentInTheCardEditor) {
    TLBLEnviron environ(dir.filePath(QStringLiteral("settings.ini")));
    TLPMainForm shell(environ);
    auto* grid = shell.findChild<QAction*>(QStringLiteral("GridItem"));
    auto* back = shell.findChild<QAction*>(QStringLiteral("SetBackItem"));
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(grid->isEnabled()) << "no document yet";
    ASSERT_TRUE(shell.OpenDocument(WriteDocument()));
    shell.Command(QStringLiteral("SheetBtn"))->trigger();
    EXPECT_FALSE(grid->isEnabled()) << "the sheet view has no grid";
    shell.Command(QStringLiteral("DesignBtn"))->trigger();
    EXPECT_TRUE(grid->isEnabled());
    EXPECT_TRUE(back->isEnabled());

    bool answered = false;
    // The dialog is modal, so its clicks are scheduled first and happen while the trigger further
    // down is still waiting.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral(u"グリッドの設定"));
        QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("DispGridSelectItem0")), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("OKBtn")), Qt::LeftButton);
        answered = true;
    });
    grid->trigger();
    EXPECT_TRUE(answered);
    // Both flags are read from the sheet: the grid setting belongs to the document, so changing it
    // counts as a modification.
    EXPECT_TRUE(shell.Sheet()->ShowGrid);
    EXPECT_TRUE(shell.Sheet()->Modified);
}

namespace {

// The card must hold at least one object. A wrong count is recorded as a failure but does not stop
// the function, because a function returning a reference cannot use ASSERT.
TDrawObject& OnlyObject(TCardObject& card) {
    EXPECT_EQ(card.Objects().Count(), 1);
    return *card.Objects().Items(0);
}

// The box is asked of a list, so the object is put into a temporary list of its own. The result is
// in the card's hundredths of a millimetre.
TCoordRect BoxOf(TDrawObject& o) {
    TDrawObjList one;
    one.Add(&o);
    TCoordRect box;
    one.GetCoordBox(box);
    return box;
}

}  // namespace

// The selection drives the commands, the selection panel and the colour grid; a colour from
// the grid is one undoable change; a locked object takes the colours and the centring away.
TEST_F(LPMainTest, TheSelectionDrivesTheCommandsAndTheColourGrid) {
    TScriptedPrompt prompt;
    TLBLEnviron environ(dir.filePath(QStringLiteral("settings.ini")));
    TLPMainForm shell(environ);
    shell.resize(1000, 800);
    shell.show();
    ASSERT_TRUE(shell.OpenDocument(WriteDocument()));
    ASSERT_EQ(shell.Control().GetEditorState(), 1);
    auto* grid = shell.findChild<TBottomColorGrid*>(QStringLiteral("ColorGrid"));
    auto* selection = shell.findChild<QLabel*>(QStringLiteral("SelectionPanel"));
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(selection, nullptr);
    // Asks whether the grid would show when the shell does, so it tells a hidden grid from one
    // that is merely disabled, as this one is until something is selected.
    EXPECT_TRUE(grid->isVisibleTo(&shell));
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_FALSE(shell.Command(QStringLiteral("CutItem"))->isEnabled());

    shell.Command(QStringLiteral("SelectAllItem"))->trigger();
    // The references to the card and its object are used through the rest of the card view checks,
    // so the card must stay open in the editor until the switch to the sheet view.
    TCardObject& card = *shell.CardEditor()->Card();
    TDrawObject& rect = OnlyObject(card);
    EXPECT_EQ(selection->text(), DrawObjManager().NameOf(rect.GetClass()) + QStringLiteral(u"オブジェクト選択中"));
    EXPECT_TRUE(shell.Command(QStringLiteral("CutItem"))->isEnabled());
    EXPECT_TRUE(shell.Command(QStringLiteral("VerCenterItem"))->isEnabled());
    EXPECT_FALSE(shell.Command(QStringLiteral("ShiftLeftItem"))->isEnabled()) << "arranging needs two objects";
    EXPECT_TRUE(grid->isEnabled());

    // Palette entry 0 is black: a left click fills with it, Undo brings the red back.
    auto* fill = static_cast<TFillProperty*>(FindProperty(rect, QStringLiteral("TFillProperty")));
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(0).center());
    EXPECT_EQ(fill->Color, 0x000000u);
    EXPECT_TRUE(shell.Command(QStringLiteral("UndoBtn"))->isEnabled());
    shell.Command(QStringLiteral("UndoItem"))->trigger();
    // Read through the same pointer as before the click, so both the colour change and Undo have
    // to alter the object in place and not replace it by another.
    EXPECT_EQ(fill->Color, 0x0000FFu);

    // The selection is made again after Undo, so that Lock has an object to work on.
    shell.Command(QStringLiteral("SelectAllItem"))->trigger();
    shell.CardEditor()->Lock();
    // Lock is called on the editor directly and not through a command, so the commands have to be
    // brought up to date by hand before they are checked.
    shell.RefreshCommands();
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_FALSE(shell.Command(QStringLiteral("VerCenterItem"))->isEnabled());
    // Copying does not change the object, so a lock leaves it available.
    EXPECT_TRUE(shell.Command(QStringLiteral("CopyItem"))->isEnabled());

    // The sheet view hides the colours and the object tools.
    shell.Command(QStringLiteral("SheetBtn"))->trigger();
    EXPECT_FALSE(grid->isVisibleTo(&shell));
    EXPECT_FALSE(shell.Command(QStringLiteral("RectangleBtn"))->isEnabled());
    EXPECT_EQ(selection->text(), QString());
    EXPECT_TRUE(prompt.Log().empty());
}

// Paste in the sheet view puts the objects onto the current card, centred on it and sized
// against the card, not against the hidden card editor's plane.
TEST_F(LPMainTest, PasteInTheSheetViewGoesOntoTheCurrentCard) {
    InitializeClipboardTransfer(QStringLiteral(u"モリバンテラ２"));
    TScriptedPrompt prompt;
    TLBLEnviron environ(dir.filePath(QStringLiteral("settings.ini")));
    TLPMainForm shell(environ);
    shell.resize(1000, 800);
    shell.show();
    ASSERT_TRUE(shell.OpenDocument(WriteDocument()));
    shell.Command(QStringLiteral("SelectAllItem"))->trigger();
    // The copy has to be made before the switch, because the sheet view has no object selection
    // and its copy command is disabled.
    shell.Command(QStringLiteral("CopyItem"))->trigger();
    shell.Command(QStringLiteral("SheetBtn"))->trigger();
    QAction* paste = shell.Command(QStringLiteral("PasteItem"));
    shell.RefreshCommands();
    ASSERT_TRUE(paste->isEnabled());
    EXPECT_FALSE(shell.Command(QStringLiteral("CopyItem"))->isEnabled());
    paste->trigger();
    TCardObject& card = shell.Sheet()->FrontCards().Items(0);
    ASSERT_EQ(card.Objects().Count(), 2);
    // Item 0 is the rectangle from the file; the pasted object is added behind it.
    const TCoordRect box = BoxOf(*card.Objects().Items(1));
    // The 70 × 30 mm copy is centred on the 90 × 50 mm card.
    EXPECT_EQ((box.Left().Value + box.Right().Value) / 2, 4500);
    EXPECT_EQ((box.Top().Value + box.Bottom().Value) / 2, 2500);
    // 8000 - 1000 = 7000, the width of the original: the copy was not scaled to fit.
    EXPECT_EQ(box.Right().Value - box.Left().Value, 7000);
    EXPECT_TRUE(shell.Sheet()->IsModified());

    // In link mode the sheet view does not paste.
    shell.Sheet()->AddExtension(std::make_unique<TSheetPutinExt>());
    // The extension now belongs to the sheet, so it is looked up there to be changed. Setting the
    // flag directly tells the shell nothing, which is why the commands are refreshed next.
    shell.Sheet()->FindExtension<TSheetPutinExt>()->linkMode = true;
    shell.RefreshCommands();
    EXPECT_FALSE(paste->isEnabled());
    EXPECT_TRUE(prompt.Log().empty());
}

// The merge-field tool without merge information runs the merge setting first: cancelled, the
// tool falls back to selection and nothing changes; new information marks the sheet modified.
TEST_F(LPMainTest, ChoosingTheMergeToolWithNewMergeInformationMarksTheSheetModified) {
    TLBLEnviron environ(dir.filePath(QStringLiteral("settings.ini")));
    TLPMainForm shell(environ);
    shell.show();
    ASSERT_TRUE(shell.OpenDocument(WriteDocument()));
    // The starting point for the later checks: opening a document alone must not mark it modified.
    ASSERT_FALSE(shell.Sheet()->IsModified());
    int asked = 0;
    bool give = false;
    // A dialog that gives the sheet merge information without marking it modified.
    shell.MergeSetting = [&](TSheetObject& sheet, QWidget*) {
        ++asked;
        // Returning false plays the cancelled dialog, and it does so before the sheet is touched.
        if (!give) return false;
        sheet.AddExtension(std::make_unique<TSheetPutinExt>());
        sheet.FindExtension<TSheetPutinExt>()->SetInfo(std::make_unique<TPutinInfo>());
        return true;
    };
    QAction* putin = shell.Command(QStringLiteral("PutinBtn"));
    ASSERT_TRUE(putin->isEnabled());
    putin->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(putin->isChecked());
    EXPECT_TRUE(shell.Command(QStringLiteral("EditBtn"))->isChecked());
    EXPECT_FALSE(shell.Sheet()->IsModified());
    const TSheetPutinExt* ext = shell.Sheet()->FindExtension<TSheetPutinExt>();
    // Cancelling may leave no extension at all or one without information; both count as
    // unchanged.
    EXPECT_TRUE(!ext || !ext->Info());

    give = true;
    // This time the menu item is triggered and not the button, yet the button's check mark is
    // looked at below: both must lead to the same tool.
    shell.Command(QStringLiteral("PutinItem"))->trigger();
    EXPECT_EQ(asked, 2);
    // Looked up again, because the extension may have been added only by the second call and the
    // earlier pointer may be null.
    ext = shell.Sheet()->FindExtension<TSheetPutinExt>();
    ASSERT_NE(ext, nullptr);
    EXPECT_NE(ext->Info(), nullptr);
    EXPECT_TRUE(shell.Sheet()->IsModified());
    EXPECT_TRUE(shell.findChild<QWidget*>(QStringLiteral("RecNumEdit"))->isEnabled()) << "the record box follows the merge information";
    EXPECT_TRUE(putin->isChecked()) << "the merge-field tool is chosen";
    // The drawing mode is 7 for this tool and 8 for the one behind PutinIllustBtn, chosen next.
    EXPECT_EQ(shell.CardEditor()->DrawMode(), 7);
    // With information the setting is not asked again.
    shell.Command(QStringLiteral("PutinIllustBtn"))->trigger();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(shell.CardEditor()->DrawMode(), 8);
}

// A picture dropped onto the shown card becomes an illustration centred on the drop point; a
// file that is no picture is named in the error.
TEST_F(LPMainTest, AForeignFileDroppedOnTheCardBecomesAnIllustration) {
    TScriptedPrompt prompt;
    TLBLEnviron environ(dir.filePath(QStringLiteral("settings.ini")));
    TLPMainForm shell(environ);
    shell.resize(1000, 800);
    shell.show();
    ASSERT_TRUE(shell.OpenDocument(WriteDocument()));
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(QColor(20, 160, 40));
    const QString bmp = dir.filePath(QStringLiteral(u"葉.bmp"));
    ASSERT_TRUE(picture.save(bmp, "BMP"));
    const QString text = dir.filePath(QStringLiteral("note.txt"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    // Closed here so that the text is on disk before the file is dropped.
    f.close();

    TCardEditor* editor = shell.CardEditor();
    // The drop point: 20 mm right and 25 mm down on the card.
    const QPoint device = editor->CoordSystem().LogicalToDevice(QPoint(2000, 2500));
    // The drop position is given in the window's pixels, so the point goes from card units to
    // editor pixels and from there to the shell.
    const QPoint at = editor->mapTo(&shell, device);
    shell.Control().DropFiles({bmp}, at, true);
    TCardObject& card = *editor->Card();
    ASSERT_EQ(card.Objects().Count(), 2);
    TDrawIllust* illust = nullptr;
    // Finds the illustration by its type, so the check does not depend on where in the list it was
    // added.
    for (TDrawObject* o : card.Objects())
        if (auto* i = dynamic_cast<TDrawIllust*>(o)) illust = i;
    ASSERT_NE(illust, nullptr);
    const TCoordRect box = BoxOf(*illust);
    // The drop point was rounded to whole pixels on the way, so the middle may be off by up to 30
    // units, which is 0.3 mm.
    EXPECT_NEAR((box.Left().Value + box.Right().Value) / 2, 2000, 30);
    EXPECT_NEAR((box.Top().Value + box.Bottom().Value) / 2, 2500, 30);
    // The selection holds one object after the drop, although the card now has two.
    EXPECT_EQ(editor->Selection().Count(), 1);
    EXPECT_TRUE(prompt.Log().empty());

    shell.Control().DropFiles({text}, at, true);
    // The refused file adds nothing: the count is still the rectangle and the first picture. The
    // message gives the file name without its folder.
    EXPECT_EQ(card.Objects().Count(), 2);
    ASSERT_EQ(prompt.Log().size(), 1u);
    EXPECT_EQ(prompt.Log().front().Message, QStringLiteral(u"note.txtはイラストではありません"));
}

// The mouse position panel follows the card editor's ruler marker and the mouse over the sheet.
TEST_F(LPMainTest, TheMousePositionPanelFollowsBothEditors) {
    TLBLEnviron environ(dir.filePath(QStringLiteral("settings.ini")));
    TLPMainForm shell(environ);
    shell.resize(1000, 800);
    shell.show();
    ASSERT_TRUE(shell.OpenDocument(WriteDocument()));
    // Given in card units and without a mouse, so no pixel rounding comes in: 1234 is shown as
    // 12.34 and 500 as 5.00, with two decimals.
    shell.CardEditor()->ShowRulerMarker(QPoint(1234, 500));
    EXPECT_EQ(shell.MousePositionPanelText(), QStringLiteral("12.34, 5.00 mm"));

    shell.Command(QStringLiteral("SheetBtn"))->trigger();
    // The last card position must not stay on display after the switch; the panel is empty until
    // the mouse moves over the sheet.
    EXPECT_EQ(shell.MousePositionPanelText(), QString());
    TInterfacedSheetEditor* view = shell.SheetView();
    // The middle of the A4 sheet.
    const QPoint middle(view->width() / 2, view->height() / 2);
    // Built by hand and sent directly, so it is handled before sendEvent returns and the real
    // mouse pointer has no part in it.
    QMouseEvent move(QEvent::MouseMove, middle, view->mapToGlobal(middle), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    const QStringList parts = shell.MousePositionPanelText().remove(QStringLiteral(" mm")).split(QStringLiteral(", "));
    ASSERT_EQ(parts.size(), 2) << shell.MousePositionPanelText().toStdString();
    // Half of 210 mm is 105 and half of 297 mm is 148.5. The half millimetre allowed covers the
    // rounding to whole pixels. The sheet has to lie centred in the view for this to hold.
    EXPECT_NEAR(parts[0].toDouble(), 105.0, 0.5);
    EXPECT_NEAR(parts[1].toDouble(), 148.5, 0.5);
}

// Help: both help commands open pages of the installed guide.
TEST_F(LPMainTest, TheHelpCommandsOpenTheGuide) {
    TScriptedPrompt prompt;
    TLBLEnviron environ(dir.filePath(QStringLiteral("settings.ini")));
    TLPMainForm shell(environ);
    QList<QUrl> opened;
    // Replaces the opening of pages, so no browser starts during the test; true reports success.
    shell.OpenUrl = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    shell.Command(QStringLiteral("HelpIndexItem"))->trigger();
    shell.Command(QStringLiteral("HelpTopicItem"))->trigger();
    // ASSERT, because the entries are read by index right after.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[0].toLocalFile().endsWith(QStringLiteral("/help/index.html")));
    EXPECT_TRUE(opened[1].toLocalFile().endsWith(QStringLiteral("/help/topics.html")));
    for (const QUrl& url : opened) EXPECT_TRUE(QFileInfo(url.toLocalFile()).isFile()) << url.toString().toStdString();
    // Every page the contents page links to is there.
    QFile index(opened[0].toLocalFile());
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(index.readAll());
    // Takes links to pages in the guide's own folder: a slash or a colon in the address does not
    // match. The closing quote is left out of the pattern, so a link to a place within a page is
    // found too and captured without that part.
    QRegularExpression link(QStringLiteral("href=\"([a-z0-9-]+\\.html)"));
    int pages = 0;
    for (auto it = link.globalMatch(html); it.hasNext(); ++pages) {
        const QString page = it.next().captured(1);
        EXPECT_TRUE(QFileInfo(QFileInfo(index).dir().filePath(page)).isFile()) << page.toStdString();
    }
    // Without a lower limit the loop would pass when the pattern found no links at all.
    EXPECT_GE(pages, 6);
    // A page outside the guide's folder is never opened.
    EXPECT_TRUE(HelpPageUrl(QStringLiteral("../moribantera.ini")).isEmpty());
    // An empty address is the answer for a page that cannot be shown, whether it lies outside the
    // folder or does not exist.
    EXPECT_TRUE(HelpPageUrl(QStringLiteral("missing.html")).isEmpty());
    // The home page: a failure is reported in the program's words.
    shell.OpenUrl = [](const QUrl&) { return false; };
    // The opener now answers false, as if the page could not be shown. The log was empty until
    // here, so the single entry comes from this click.
    shell.findChild<QToolButton*>(QStringLiteral("HomePageBtn"))->click();
    ASSERT_EQ(prompt.Log().size(), 1u);
    EXPECT_EQ(prompt.Log().front().Message, QStringLiteral(u"表示に失敗しました！"));
}
