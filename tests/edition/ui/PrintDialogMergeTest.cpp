// The print dialog of a sheet with merge data: the record selection dialog made only when
// "ﾚｺｰﾄﾞ選択" is pressed, its marks changing the item and page counts, the selection cleared
// when the dialog closes, and a sheet whose data did not open printing like one without data.

#include "common/ScriptedPrompt.h"
#include "common/TestPaper.h"
#include "document/sheet/SheetObject.h"
#include "edition/ui/PrintDlg.h"
#include "foundation/Codec.h"
#include "merge/PutinInfo.h"
#include "merge/ui/PutinRecSelectDlg.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A sheet that prints records while its merge data is open, as the program's sheet class does.
class TMergeSheet : public TSheetObject {
public:
    bool HasMergeData() const override {
        auto* ext = FindExtension<TSheetPutinExt>();
        return ext && ext->Info() && ext->Info()->IsOpen();
    }
};

struct PrintDialogMergeTest : ::testing::Test {
    static void SetUpTestSuite() { RegisterPaperKinds(); }
    void SetUp() override {
        // A4 with two 90 × 50 mm labels.
        Sheet.SetPaper(MakeRepeatedPaper({u"試験 2面"_s, TCoordPoint(21000, 29700), TCoordPoint(1000, 1500), TCoordPoint(1000, 0),
                                          TCoordPoint(9000, 5000), 1, 2}),
                       false, false, false);
        Sheet.FileName = Dir.filePath(u"宛名.vmd"_s);
        Folder = Dir.filePath(u"data"_s);
        ASSERT_TRUE(QDir().mkpath(Folder));
        QFile f(QDir(Folder).filePath(u"名簿.csv"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cp932::Encode(u"名前\r\n一\r\n二\r\n三\r\n四\r\n五\r\n"_s));
        f.close();
        auto info = std::make_unique<TPutinInfo>();
        info->database = OpenDatabase(static_cast<uint8_t>(TDatabaseKind::Text), Folder);
        auto sql = std::make_unique<TEasySQL>();
        sql->tableName = u"名簿.csv"_s;
        sql->ReadFields(*info->database);
        info->database->SetActive(false);
        info->sql = std::move(sql);
        auto ext = std::make_unique<TSheetPutinExt>();
        ext->SetInfo(std::move(info));
        Merge = ext.get();
        Sheet.AddExtension(std::move(ext));
    }
    template <class W>
    W* Find(QWidget& parent, const char* name) {
        W* w = parent.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QTemporaryDir Dir;
    QString Folder;
    TMergeSheet Sheet;
    TSheetPutinExt* Merge = nullptr;
    TScriptedPrompt Prompt;
};

TEST_F(PrintDialogMergeTest, RecordSelectionChangesTheItemAndPageCounts) {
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

    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TPutinRecSelectDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        seen = true;
        QTableView& grid = d->Grid();
        EXPECT_EQ(grid.model()->rowCount(), 5);
        Find<QPushButton>(*d, "ClearAllBtn")->click();
        const auto click = [&](int row, Qt::KeyboardModifiers mods) {
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, mods, grid.visualRect(grid.model()->index(row, 0)).center());
        };
        click(1, {});
        click(3, Qt::ControlModifier);
        EXPECT_EQ(Find<QLabel>(*d, "CountLabel")->text(), u"選択数: 2"_s);
        Find<QPushButton>(*d, "OKBtn")->click();
        if (d->isVisible()) d->reject();
    });
    records->click();
    ASSERT_TRUE(seen);
    EXPECT_EQ(Sheet.PrintingInfo.itemCount, 2);
    EXPECT_EQ(pages->text(), u"ページ数: 1"_s);
    ASSERT_NE(Merge->Info()->PrintSelection(), nullptr);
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
    dialog.Finish(false);
    EXPECT_EQ(Merge->Info()->PrintSelection(), nullptr);
    EXPECT_TRUE(Prompt.Log().empty());
}

TEST_F(PrintDialogMergeTest, ASheetWhoseDataDidNotOpenStillPrintsAndPreviews) {
    ASSERT_TRUE(QDir().rename(Folder, Folder + u"-moved"_s));
    Merge->SetActive(true);  // fails quietly: the data stays closed
    ASSERT_FALSE(Merge->Info()->IsOpen());
    TPrintDlg dialog(Sheet, nullptr, Prompt);
    dialog.Setup();
    dialog.show();
    EXPECT_FALSE(Find<QPushButton>(dialog, "RecordBtn")->isEnabled());
    EXPECT_EQ(Find<QLabel>(dialog, "PageCountLabel")->text(), u"ページ数: 1"_s);
    EXPECT_TRUE(Find<QPushButton>(dialog, "PreviewBtn")->isEnabled());
    const QString pdf = Dir.filePath(u"placeholders.pdf"_s);
    Find<QLineEdit>(dialog, "FileEdit")->setText(pdf);
    Find<QPushButton>(dialog, "PrintBtn")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(Prompt.Log().empty());
}

}  // namespace
