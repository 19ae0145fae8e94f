// The program's window opens a document and shows its printed side; a damaged file is
// reported and leaves the window as it was.

#include "app/MainShell.h"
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

#include <QAction>
#include <QFile>
#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QLabel>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the real main window on a small label document that WriteDocument builds and saves to a
// temporary folder. The checks read the rendered page pixel by pixel, try a damaged file over an
// open document, and operate the print dialog from a timer. Paper and drawing object kinds are
// registered once for the suite, before a sheet is built or loaded.
struct MainShellTest : ::testing::Test {
    QTemporaryDir dir;
    static void SetUpTestSuite() {
        RegisterPaperKinds();
        // The manager is shared by the whole process, so the kinds are registered only if nothing
        // has done so yet.
        if (!DrawObjManager().Initialized()) RegisterDrawObjKinds(DrawObjManager());
    }

    // An A4 sheet of 2 × 1 labels of 90 × 50 mm with one red rectangle on the shared card.
    QString WriteDocument() {
        auto paper = std::make_unique<TFixedPaperType>();
        paper->Group = QStringLiteral(u"A4 ラベル");
        paper->Name = QStringLiteral(u"テスト 2面");
        // Lengths are hundredths of a millimetre. Across the page, 10 mm margin, 90 mm label, 10
        // mm gap, 90 mm label and 10 mm rest add up to 210 mm.
        paper->Size = TCoordPoint(21000, 29700);
        paper->Margin = TCoordPoint(1000, 1500);
        paper->Gap = TCoordPoint(1000, 0);
        paper->LabelSize = TCoordPoint(9000, 5000);
        paper->Rows = 1;
        paper->Columns = 2;
        auto sheet = SheetManager().NewSheet();
        sheet->SetPaper(std::move(paper), false, false, false);
        auto rect = TDrawRectangle::Class().Create();
        // The rectangle runs from 10 to 80 mm and from 10 to 40 mm on the card, so its middle lies
        // at 45, 25 mm, the point the pixel test looks at. The cast relies on the property name
        // matching the type.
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

TEST_F(MainShellTest, OpeningADocumentShowsEveryLabelOfItsPrintedSide) {
    // The settings file lies in the temporary folder, which keeps the test away from the user's
    // own settings.
    TLBLEnviron environ(dir.filePath(QStringLiteral("settings.ini")));
    TMainShell shell(environ);
    ASSERT_TRUE(shell.OpenDocument(WriteDocument()));
    EXPECT_TRUE(shell.windowTitle().startsWith(QStringLiteral(u"宛名")));

    auto* view = shell.findChild<QLabel*>(QStringLiteral("SideView"));
    ASSERT_NE(view, nullptr);
    const QImage image = view->pixmap().toImage();
    // The whole A4 page at 96 dpi.
    EXPECT_NEAR(image.width(), 794, 1);
    EXPECT_NEAR(image.height(), 1123, 1);
    // The shared card fills both labels: the rectangle's middle on each, white between them.
    const auto px = [](double mm) { return int(mm * 96 / 25.3999); };
    EXPECT_EQ(image.pixelColor(px(10 + 45), px(15 + 25)), QColor(Qt::red));
    // The second label starts at 110 mm: 10 margin, 90 label and 10 gap. The white point at 105 mm
    // is the middle of that gap.
    EXPECT_EQ(image.pixelColor(px(110 + 45), px(15 + 25)), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(px(105), px(15 + 25)), QColor(Qt::white));
    // Saves a picture of the window for a person to look at, only when the variable names a
    // folder.
    if (const QByteArray out = qgetenv("MB_GRAB_DIR"); !out.isEmpty()) {
        shell.resize(900, 700);
        shell.show();
        shell.grab().save(QString::fromLocal8Bit(out) + QStringLiteral("/main-shell.png"));
    }
}

TEST_F(MainShellTest, ADamagedFileIsReportedAndTheShownDocumentStays) {
    TScriptedPrompt prompt;
    TLBLEnviron environ(dir.filePath(QStringLiteral("settings.ini")));
    TMainShell shell(environ);
    ASSERT_TRUE(shell.OpenDocument(WriteDocument()));
    // Kept to compare addresses: after the failed open the window must still hold this very sheet,
    // not a reloaded copy.
    const TSheetObject* shown = shell.Sheet();

    const QString bad = dir.filePath(QStringLiteral("bad.vmd"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is given because the last of the 8 bytes is a zero, which write would otherwise
    // take as the end of the text.
    f.write("VDR-DT\x65\x00", 8);  // version 101
    f.close();
    EXPECT_FALSE(shell.OpenDocument(bad));
    EXPECT_EQ(shell.Sheet(), shown);
    ASSERT_EQ(prompt.Log().size(), 1u);
    EXPECT_EQ(prompt.Log().front().Message, QStringLiteral(u"データのバージョンが違います"));
}

TEST_F(MainShellTest, FilePrintOpensTheSheetPrintDialogAndCancelLeavesTheSettings) {
    TLBLEnviron environ(dir.filePath(QStringLiteral("settings.ini")));
    TMainShell shell(environ);
    auto* print = shell.findChild<QAction*>(QStringLiteral("PrintAction"));
    auto* preview = shell.findChild<QAction*>(QStringLiteral("PreviewAction"));
    ASSERT_NE(print, nullptr);
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(print->isEnabled()) << "nothing to print yet";
    EXPECT_FALSE(preview->isEnabled());
    ASSERT_TRUE(shell.OpenDocument(WriteDocument()));
    EXPECT_TRUE(print->isEnabled());
    EXPECT_TRUE(preview->isEnabled());

    shell.Sheet()->PrintingInfo.copies = 3;
    QString caption;
    // Queued before the trigger because the dialog blocks in its own event loop until it is
    // closed. The timer fires inside that loop and finds the dialog by name among the visible
    // windows.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("PrintDlg") && w->isVisible()) {
                caption = w->windowTitle();
                // Changes the copies from 3 to 7 before cancelling, so an edit that leaked into
                // the sheet would show in the last check.
                w->findChild<QSpinBox*>(QStringLiteral("CopiesSpin"))->setValue(7);
                w->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
            }
    });
    print->trigger();
    // The caption stays empty if the timer found no dialog, so this also proves that the steps
    // above were carried out.
    EXPECT_EQ(caption, QStringLiteral(u"宛名   シート印刷"));
    EXPECT_EQ(shell.Sheet()->PrintingInfo.copies, 3);
}
