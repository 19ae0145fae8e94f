// The program's window opens a document and shows its sheet view; a damaged file is
// reported and leaves the window as it was.

#include "app/LPMain.h"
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

#include <gtest/gtest.h>

namespace {

struct LPMainTest : ::testing::Test {
    QTemporaryDir dir;
    static void SetUpTestSuite() {
        RegisterPaperKinds();
        if (!DrawObjManager().Initialized()) RegisterDrawObjKinds(DrawObjManager());
    }

    // An A4 sheet of 2 × 1 labels of 90 × 50 mm with one red rectangle on the shared card.
    QString WriteDocument() {
        auto paper = std::make_unique<TFixedPaperType>();
        paper->Group = QStringLiteral(u"A4 ラベル");
        paper->Name = QStringLiteral(u"テスト 2面");
        paper->Size = TCoordPoint(21000, 29700);
        paper->Margin = TCoordPoint(1000, 1500);
        paper->Gap = TCoordPoint(1000, 0);
        paper->LabelSize = TCoordPoint(9000, 5000);
        paper->Rows = 1;
        paper->Columns = 2;
        auto sheet = SheetManager().NewSheet();
        sheet->SetPaper(std::move(paper), false, false, false);
        auto rect = TDrawRectangle::Class().Create();
        static_cast<TRectProperty*>(FindProperty(*rect, QStringLiteral("TRectProperty")))->Rect = TCoordRect(1000, 1000, 8000, 4000);
        auto* fill = static_cast<TFillProperty*>(FindProperty(*rect, QStringLiteral("TFillProperty")));
        fill->Kind = TFillKind::Brush;
        fill->BrushStyle = TBrushStyle::Solid;
        fill->Color = 0x0000FF;  // red, as 0x00BBGGRR
        sheet->FrontCards().Items(0).AddObject(std::move(rect));
        const QString path = dir.filePath(QStringLiteral(u"宛名.vmd"));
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
    shell.Command(QStringLiteral("SheetBtn"))->trigger();
    auto* views = qobject_cast<QStackedWidget*>(shell.centralWidget());
    ASSERT_NE(views, nullptr);
    TSheetPlane* plane = shell.SheetView()->Planes().at(0);
    QTest::mouseDClick(plane, Qt::LeftButton, {}, plane->rect().center());
    ASSERT_EQ(views->currentWidget(), shell.CardEditor()->OuterPanel());
    EXPECT_EQ(shell.CardEditor()->Card(), plane->Card());
    QApplication::processEvents();
    // The red rectangle of the card fills the middle of the enlarged card.
    const QImage image = shell.CardEditor()->grab().toImage();
    EXPECT_EQ(image.pixelColor(image.rect().center()), QColor(Qt::red));
    if (const char* keep = std::getenv("MB_SHELL_SCREENSHOT")) shell.grab().save(QString::fromLocal8Bit(keep));
    QAction* sheetView = shell.Command(QStringLiteral("SheetBtn"));
    ASSERT_NE(sheetView, nullptr);
    EXPECT_TRUE(shell.Command(QStringLiteral("DesignBtn"))->isChecked());
    sheetView->trigger();
    EXPECT_EQ(views->currentWidget(), shell.SheetView()->OuterPanel());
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
    EXPECT_EQ(shell.Control().GetEditorState(), 2);

    TInterfacedSheetEditor* view = shell.SheetView();
    ASSERT_NE(view, nullptr);
    auto* views = qobject_cast<QStackedWidget*>(shell.centralWidget());
    ASSERT_NE(views, nullptr);
    EXPECT_EQ(views->currentWidget(), view->OuterPanel());
    // The shared card shows on both labels: the rectangle's middle is red on each, white between.
    ASSERT_EQ(view->Planes().size(), 2u);
    const QImage image = view->grab().toImage();
    for (TSheetPlane* plane : view->Planes()) {
        const QPoint centre = plane->geometry().center();
        EXPECT_EQ(image.pixelColor(centre), QColor(Qt::red));
    }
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
    TScriptedPrompt prompt;
    TLBLEnviron environ(dir.filePath(QStringLiteral("settings.ini")));
    TLPMainForm shell(environ);
    ASSERT_TRUE(shell.OpenDocument(WriteDocument()));
    const TSheetObject* shown = shell.Sheet();

    const QString bad = dir.filePath(QStringLiteral("bad.vmd"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("VDR-DT\x65\x00", 8);  // version 101
    f.close();
    EXPECT_FALSE(shell.OpenDocument(bad));
    EXPECT_EQ(shell.Sheet(), shown);
    ASSERT_EQ(prompt.Log().size(), 1u);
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

    shell.Sheet()->PrintingInfo.copies = 3;
    QString caption;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("PrintDlg") && w->isVisible()) {
                caption = w->windowTitle();
                w->findChild<QSpinBox*>(QStringLiteral("CopiesSpin"))->setValue(7);
                w->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
            }
    });
    print->trigger();
    EXPECT_EQ(caption, QStringLiteral(u"宛名   シート印刷"));
    EXPECT_EQ(shell.Sheet()->PrintingInfo.copies, 3);
}

// 新規作成 opens the paper selection; a typed product number finds the paper and OK shows a new
// document of that paper. With MB_GRAB_DIR set, the dialog is saved there as a picture.
TEST_F(LPMainTest, NewDocumentFromTheProductNumber) {
    TScriptedPrompt prompt;
    TLBLEnviron environ(dir.filePath(QStringLiteral("s.ini")));
    environ.AddExtension(std::make_unique<TEnvPaperExt>());
    TEnviron* previous = SetEnviron(&environ);
    TLPMainForm window(environ);
    window.show();
    QAction* action = window.findChild<QAction*>(QStringLiteral("NewItem"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral(u"新規作成(&N)"));
    bool shown = false;
    QTimer::singleShot(0, [&] {
        QWidget* dlg = QApplication::activeModalWidget();
        ASSERT_NE(dlg, nullptr);
        shown = true;
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral(u"用紙設定"));
        auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("FindEdit"));
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("MB-2112"));
        dlg->findChild<QPushButton*>(QStringLiteral("FindBtn"))->click();
        QTest::qWait(50);
        const QString grabDir = qEnvironmentVariable("MB_GRAB_DIR");
        if (!grabDir.isEmpty()) {
            QImage shot = dlg->screen()->grabWindow(dlg->winId()).toImage();
            if (shot.isNull() || shot.width() < 10) shot = dlg->grab().toImage();
            shot.save(grabDir + QStringLiteral("/paper-dialog.png"));
        }
        dlg->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    action->trigger();
    SetEnviron(previous);
    EXPECT_TRUE(shown);
    ASSERT_NE(window.Sheet(), nullptr);
    EXPECT_TRUE(window.Sheet()->PaperType()->Name.startsWith(QStringLiteral("MB-2112 ")));
    EXPECT_EQ(window.Sheet()->PaperType()->LabelCount(), 12);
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
    EXPECT_TRUE(shell.Sheet()->ShowGrid);
    EXPECT_TRUE(shell.Sheet()->Modified);
}
