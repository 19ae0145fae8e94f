// The print dialog of a sheet with merge data: the record selection dialog made only when
// "ﾚｺｰﾄﾞ選択" is pressed, its marks changing the item and page counts and the records printed,
// the selection cleared when the dialog closes, and a sheet whose data did not open printing
// like one without data.

#include "common/PdfLabelText.h"
#include "common/ScriptedPrompt.h"
#include "common/TestPaper.h"
#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "document/sheet/SheetObject.h"
#include "edition/TVSheetObject.h"
#include "edition/ui/PrintDlg.h"
#include "foundation/Codec.h"
#include "merge/PutinInfo.h"
#include "merge/objects/DrawPutin.h"
#include "merge/ui/PutinRecSelectDlg.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// With MB_GRAB_DIR set the window is saved there as a PNG file.
void Grab(QWidget& w, const QString& name) {
    // An unset variable and an empty one both end here, so an ordinary run writes no files.
    const QByteArray dir = qgetenv("MB_GRAB_DIR");
    if (dir.isEmpty()) return;
    // Pending layout and paint events are handled first, so that the picture shows the final state
    // of the window.
    QApplication::processEvents();
    w.grab().save(QString::fromLocal8Bit(dir) + u'/' + name);
}

// The sheet, its merge data and the installed object registry are built anew for each test. The
// data is left closed, so a test decides itself when, and whether, it opens.
struct PrintDialogMergeTest : ::testing::Test {
    static void SetUpTestSuite() { RegisterPaperKinds(); }
    void SetUp() override {
        InstallMergeObjectKinds();
        // Install hands back the registry that was active before. It has to be kept, because
        // Registry is a member and dies with the test.
        PreviousRegistry = TDrawObjManager::Install(&Registry);
        RegisterDrawObjKinds(Registry);
        // A4 with two 90 × 50 mm labels.
        Sheet.SetPaper(MakeRepeatedPaper({u"試験 2面"_s, TCoordPoint(21000, 29700), TCoordPoint(1000, 1500), TCoordPoint(1000, 0),
                                          TCoordPoint(9000, 5000), 1, 2}),
                       false, false, false);
        Sheet.FileName = Dir.filePath(u"宛名.vmd"_s);
        Folder = Dir.filePath(u"data"_s);
        ASSERT_TRUE(QDir().mkpath(Folder));
        QFile f(QDir(Folder).filePath(u"名簿.csv"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is written in CP932: a header line and five records. Record numbers count from
        // 0 without the header, so 二 is record 1 and 四 is record 3.
        f.write(cp932::Encode(u"名前\r\n一\r\n二\r\n三\r\n四\r\n五\r\n"_s));
        // Closing flushes the text to disk before the database below reads the same file.
        f.close();
        auto info = std::make_unique<TPutinInfo>();
        info->database = OpenDatabase(static_cast<uint8_t>(TDatabaseKind::Text), Folder);
        auto sql = std::make_unique<TEasySQL>();
        sql->tableName = u"名簿.csv"_s;
        sql->ReadFields(*info->database);
        // The fields are known now, so the database is closed again. The second test relies on
        // this: it moves the folder away before the first real opening.
        info->database->SetActive(false);
        info->sql = std::move(sql);
        Sheet.SetPutinInfo(std::move(info));
        // Points into Sheet, so it is valid only as long as Sheet lives.
        Merge = &Sheet.PutinExt();
        // Every label shows the record's 名前.
        auto name = std::make_unique<TDrawPutin>();
        name->RectProperty().Rect = TCoordRect(1000, 1000, 8000, 4000);
        name->PutinProperty().fieldName = u"名前"_s;
        name->CharProperty().FontSize = 20;
        Sheet.FrontCards().Items(0).AddObject(std::move(name));
    }
    // Runs before the members are destroyed, so the manager never keeps pointing at a dead
    // Registry.
    void TearDown() override { TDrawObjManager::Install(PreviousRegistry); }
    template <class W>
    W* Find(QWidget& parent, const char* name) {
        // The search goes by objectName through all levels of children. A missing widget is
        // recorded as a failure but does not stop the test, and the caller then gets null.
        W* w = parent.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QTemporaryDir Dir;
    QString Folder;
    TDrawObjManager Registry;
    TDrawObjManager* PreviousRegistry = nullptr;
    // Declared after Registry and therefore destroyed before it.
    TTVSheetObject Sheet;
    TSheetPutinExt* Merge = nullptr;
    TScriptedPrompt Prompt;
};

TEST_F(PrintDialogMergeTest, RecordSelectionChangesTheItemAndPageCounts) {
    // Opens the CSV file that SetUp left closed; the dialog takes its item count from the open
    // data.
    Merge->SetActive(true);
    ASSERT_EQ(Merge->Info()->RecordCount(), 5);
    TPrintDlg dialog(Sheet, nullptr, Prompt);
    EXPECT_EQ(dialog.findChild<TPutinRecSelectDlg*>(), nullptr);
    dialog.Setup();
    dialog.show();
    auto* pages = Find<QLabel>(dialog, "PageCountLabel");
    EXPECT_EQ(pages->text(), u"ページ数: 3"_s);  // five records on two labels
    EXPECT_EQ(Sheet.PrintingInfo.itemCount, 5);
    auto* records = Find<QPushButton>(dialog, "RecordBtn");
    ASSERT_TRUE(records->isEnabled());

    // An ASSERT inside the lambda leaves only the lambda, so this flag tells the test body that
    // the modal part really ran.
    bool seen = false;
    // The click further down blocks until the record dialog closes. The timer is therefore set
    // first and fires inside the nested event loop of that dialog.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TPutinRecSelectDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        seen = true;
        QTableView& grid = d->Grid();
        EXPECT_EQ(grid.model()->rowCount(), 5);
        // Starts from an empty selection, so that only the two clicks below count.
        Find<QPushButton>(*d, "ClearAllBtn")->click();
        // visualRect answers in viewport coordinates, which is why the click goes to the viewport
        // and not to the table itself.
        const auto click = [&](int row, Qt::KeyboardModifiers mods) {
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, mods, grid.visualRect(grid.model()->index(row, 0)).center());
        };
        click(1, {});
        // Control adds the row to the selection; a plain click would replace row 1.
        click(3, Qt::ControlModifier);
        EXPECT_EQ(Find<QLabel>(*d, "CountLabel")->text(), u"選択数: 2"_s);
        Grab(*d, u"print-record-selection.png"_s);
        Find<QPushButton>(*d, "OKBtn")->click();
        // If OK did not close the dialog, this ends its event loop, and the test fails instead of
        // hanging.
        if (d->isVisible()) d->reject();
    });
    records->click();
    ASSERT_TRUE(seen);
    // Two marked records fill the two labels of one sheet, so the three pages become one.
    EXPECT_EQ(Sheet.PrintingInfo.itemCount, 2);
    EXPECT_EQ(pages->text(), u"ページ数: 1"_s);
    Grab(dialog, u"print-dialog-two-records.png"_s);
    ASSERT_NE(Merge->Info()->PrintSelection(), nullptr);
    // The selection holds record numbers from 0 in ascending order: 1 and 3 are the rows clicked.
    EXPECT_EQ(Merge->Info()->PrintSelection()->Item(0), 1);
    EXPECT_EQ(Merge->Info()->PrintSelection()->Item(1), 3);

    // Cancel in the record dialog keeps what was chosen before.
    QTimer::singleShot(0, [&] {
        auto* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        Find<QPushButton>(*d, "CancelBtn")->click();
    });
    records->click();
    EXPECT_EQ(pages->text(), u"ページ数: 1"_s);

    // The records marked are the ones printed, in their order.
    const QString pdf = Dir.filePath(u"選択.pdf"_s);
    Find<QLineEdit>(dialog, "FileEdit")->setText(pdf);
    Find<QPushButton>(dialog, "PrintBtn")->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // The texts are compared only where pdftotext is installed; the other checks do not depend on
    // it.
    if (!QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()) {
        EXPECT_EQ(PdfLabelText(pdf, 1, Sheet, 0), u"二"_s);
        EXPECT_EQ(PdfLabelText(pdf, 1, Sheet, 1), u"四"_s);
    }
    EXPECT_FALSE(Merge->Info()->printing);
    // The dialog was opened with show, so the test makes the closing call itself. Finish drops the
    // selection, and the count returns from 2 to all 5 records.
    dialog.Finish(true);
    EXPECT_EQ(Merge->Info()->PrintSelection(), nullptr);
    EXPECT_EQ(Merge->RecordCount(), 5);
    EXPECT_TRUE(Prompt.Log().empty());
}

TEST_F(PrintDialogMergeTest, ASheetWhoseDataDidNotOpenStillPrintsAndPreviews) {
    // The database still names the old path, so the opening on the next line finds no folder.
    ASSERT_TRUE(QDir().rename(Folder, Folder + u"-moved"_s));
    Merge->SetActive(true);  // fails quietly: the data stays closed
    ASSERT_FALSE(Merge->Info()->IsOpen());
    TPrintDlg dialog(Sheet, nullptr, Prompt);
    dialog.Setup();
    dialog.show();
    EXPECT_FALSE(Find<QPushButton>(dialog, "RecordBtn")->isEnabled());
    // With no records to count, the sheet is a single page like one without merge data.
    EXPECT_EQ(Find<QLabel>(dialog, "PageCountLabel")->text(), u"ページ数: 1"_s);
    EXPECT_TRUE(Find<QPushButton>(dialog, "PreviewBtn")->isEnabled());
    const QString pdf = Dir.filePath(u"placeholders.pdf"_s);
    Find<QLineEdit>(dialog, "FileEdit")->setText(pdf);
    Find<QPushButton>(dialog, "PrintBtn")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(QFile::exists(pdf));
    // Neither the failed opening nor the print may have raised a message.
    EXPECT_TRUE(Prompt.Log().empty());
}

}  // namespace
