// Merge printing set up through the dialogs as a user does it: a 12-label document, a CP932 CSV
// chosen as data ("差込データベース選択"), a sort by kana ("並べ替え設定"), a condition on the
// prefecture, the name wizard with 様 and the postal wizard with 〒 ("差込項目選択"); the saved
// document printed by moribantera-cli gives exactly the records the condition selects, in the
// sort order, one per label.

#include "common/ModalStep.h"
#include "common/PdfLabelText.h"
#include "common/ScriptedPrompt.h"
#include "common/TestPaper.h"
#include "common/TestUtil.h"
#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "document/sheet/SheetManager.h"
#include "edition/TVSheetObject.h"
#include "foundation/Codec.h"
#include "merge/YubinDictionary.h"
#include "merge/objects/DrawPutin.h"
#include "merge/ui/MacroWizardPanels.h"
#include "merge/ui/PutinDBDlg.h"
#include "merge/ui/PutinInfoDlg.h"
#include "merge/ui/PutinSelectDlg.h"
#include "merge/ui/SortEditDlg.h"
#include "paper/PaperDef.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

#ifdef MB_CLI_PATH

namespace {

// Searches the children of parent at any depth by object name. A null parent or an absent child
// records a failure with the name and returns null; EXPECT does not end the test, so the caller
// carries on.
template <class W>
W* Find(QWidget* parent, const char* name) {
    W* w = parent ? parent->findChild<W*>(QString::fromLatin1(name)) : nullptr;
    EXPECT_NE(w, nullptr) << name;
    return w;
}

struct MergeWalkthroughTest : ::testing::Test {
    void SetUp() override {
        InstallEditionClasses();
        InstallMergeObjectKinds();
        // Install returns the registry that was active, which TearDown needs to put it back.
        // SetPostalDictionary below works the same way.
        PreviousRegistry = TDrawObjManager::Install(&Registry);
        RegisterDrawObjKinds(Registry);
        RegisterPaperKinds();
        PreviousDictionary = TPutinInfo::SetPostalDictionary(&Dictionary);
    }
    void TearDown() override {
        // Registry and Dictionary are members and die with the fixture, so the program must stop
        // pointing at them before that.
        TPutinInfo::SetPostalDictionary(PreviousDictionary);
        TDrawObjManager::Install(PreviousRegistry);
    }
    QTemporaryDir Dir;
    TScriptedPrompt Prompt;
    TDrawObjManager Registry;
    TDrawObjManager* PreviousRegistry = nullptr;
    TYubinDictionary Dictionary;
    TYubinDictionary* PreviousDictionary = nullptr;
};

TEST_F(MergeWalkthroughTest, DialogsToPrintedLabels) {
    // Checked before anything is built, so a machine without the tool reports a skip instead of a
    // failure.
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    const QString folder = Dir.filePath(u"住所録"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile csv(QDir(folder).filePath(u"顧客.csv"_s));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // The Tokyo rows are the first, third and fifth, and they are not in kana order. Without the
    // sort 山田 would come before 伊藤; without the condition 阿部 (アベ) would take the first label.
    csv.write(cp932::Encode(u"姓,名,カナ,郵便番号,都道府県,住所\r\n"
                            u"山田,太郎,ヤマダタロウ,100-0013,東京都,千代田区霞が関１丁目２番３号\r\n"
                            u"佐藤,花子,サトウハナコ,530-0001,大阪府,大阪市北区梅田１丁目\r\n"
                            u"伊藤,次郎,イトウジロウ,160-0022,東京都,新宿区新宿３丁目\r\n"
                            u"阿部,一郎,アベイチロウ,060-0001,北海道,札幌市中央区北一条西２丁目\r\n"
                            u"渡辺,美咲,ワタナベミサキ,150-0002,東京都,渋谷区渋谷２丁目\r\n"_s));
    // Closing flushes the rows to disk before the dialogs open the folder as a database.
    csv.close();

    std::unique_ptr<TSheetObject> sheet = SheetManager().NewSheet();
    // The first false selects one design shared by all labels, so the objects added to front card
    // 0 further down print on each label with that label's own record.
    sheet->SetPaper(LabelPaper({.Name = u"12面"_s, .Size = TCoordPoint(21000, 29700), .Margin = TCoordPoint(1860, 2145),
                                .LabelSize = TCoordPoint(8640, 4230), .Rows = 6, .Columns = 2}),
                    false, false, false);
    auto& tv = dynamic_cast<TTVSheetObject&>(*sheet);

    // The data: the database choice, then the table settings with a sort by kana.
    OnModal<TPutinDBDlg>([&](TPutinDBDlg& db) {
        Find<QComboBox>(&db, "KindCombo")->setCurrentIndex(3);  // TEXT
        // The path is the folder, not the CSV file: each file in it counts as a table.
        Find<QLineEdit>(&db, "PathEdit")->setText(folder);
        Find<QPushButton>(&db, "OKBtn")->click();
    });
    // The timer fires only when an event loop runs, which first happens inside
    // ExecuteMergeSettings. The handler for the second dialog is therefore set up while that call
    // is already in progress.
    QTimer::singleShot(0, [&] {
        OnModal<TPutinInfoDlg>([&](TPutinInfoDlg& d) {
            // Set up before SortBtn is clicked, because the click opens the sort dialog modally
            // and does not return until it closes.
            OnModal<TSortEditDlg>([&](TSortEditDlg& s) {
                auto items = Find<QListWidget>(&s, "UnusedList")->findItems(u"カナ"_s, Qt::MatchExactly);
                ASSERT_EQ(items.size(), 1);
                items[0]->setSelected(true);
                Find<QPushButton>(&s, "AscBtn")->click();
                Find<QPushButton>(&s, "OKBtn")->click();
            });
            Find<QPushButton>(&d, "SortBtn")->click();
            Find<QPushButton>(&d, "OKBtn")->click();
        });
    });
    // Blocks until the handlers above have closed both dialogs.
    ASSERT_EQ(ExecuteMergeSettings(*sheet, nullptr), TPutinInfoSettings::rsOk);
    TPutinInfo* info = tv.PutinInfo();
    ASSERT_NE(info, nullptr);
    // All five data rows, since no condition is set yet; the heading row is not counted.
    ASSERT_EQ(info->RecordCount(), 5);

    // The condition: prefecture = 東京都.
    auto* sql = dynamic_cast<TEasySQL*>(info->sql.get());
    ASSERT_NE(sql, nullptr);
    const int prefecture = sql->fields.IndexOf(u"都道府県"_s);
    ASSERT_GE(prefecture, 0);
    // Set directly on the query's field, not through a dialog. Its single alternative matches rows
    // whose 都道府県 equals 東京都.
    auto condition = std::make_unique<TGeneralConst>();
    condition->alternatives.push_back({coEqual, u"東京都"_s, {}});
    sql->fields.Info(prefecture).constraint = std::move(condition);
    // The data is already open with five records; reopening applies the new condition and leaves
    // three.
    info->Close();
    QString message;
    info->Open(message);
    ASSERT_EQ(message, QString());
    ASSERT_EQ(info->RecordCount(), 3);

    // The name wizard with 様 and the postal wizard with 〒.
    OnModal<TPutinSelectDlg>([&](TPutinSelectDlg& d) {
        Find<QRadioButton>(&d, "OptionModeRadio")->setChecked(true);
        Find<QListWidget>(&d, "OptionList")->setCurrentRow(0);
        // The panel index must match the row chosen in OptionList; the postal wizard below uses 2
        // for both.
        TMacroWizardPanel* panel = d.Panel(0);
        Find<QComboBox>(panel, "GivenCombo")->setCurrentText(u"名"_s);
        Find<QComboBox>(panel, "SeparatorCombo")->setCurrentIndex(2);
        Find<QComboBox>(panel, "HonorificCombo")->setCurrentIndex(1);
        Find<QPushButton>(&d, "OKBtn")->click();
    });
    std::unique_ptr<TDrawRectShape> name = ExecuteMergeItemSelection(info, nullptr);
    OnModal<TPutinSelectDlg>([&](TPutinSelectDlg& d) {
        Find<QRadioButton>(&d, "OptionModeRadio")->setChecked(true);
        Find<QListWidget>(&d, "OptionList")->setCurrentRow(2);
        TMacroWizardPanel* panel = d.Panel(2);
        Find<QComboBox>(panel, "ZipCombo")->setCurrentText(u"郵便番号"_s);
        Find<QRadioButton>(panel, "MarkOnRadio")->setChecked(true);
        Find<QPushButton>(&d, "OKBtn")->click();
    });
    std::unique_ptr<TDrawRectShape> zip = ExecuteMergeItemSelection(info, nullptr);
    ASSERT_TRUE(name && zip);
    auto* nameText = dynamic_cast<TDrawPutin*>(name.get());
    auto* zipText = dynamic_cast<TDrawPutin*>(zip.get());
    ASSERT_TRUE(nameText && zipText);
    EXPECT_EQ(nameText->PutinProperty().macro, QStringList{u"FLD(\"姓\") + \"　\" + FLD(\"名\") + \"　様\""_s});
    // The postal code starts at 300 and the name at 2000 from the top of the label, the order in
    // which the text is expected back.
    zipText->RectProperty().Rect = TCoordRect(500, 300, 6000, 1300);
    zipText->CharProperty().FontSize = 12;
    nameText->RectProperty().Rect = TCoordRect(500, 2000, 8000, 3200);
    nameText->CharProperty().FontSize = 14;
    // The card takes ownership here; zipText and nameText were plain views of the same objects.
    sheet->FrontCards().Items(0).AddObject(std::move(zip));
    sheet->FrontCards().Items(0).AddObject(std::move(name));
    const QString doc = Dir.filePath(u"宛名.vmd"_s);
    // The command line program is a separate process and sees only this file, so the data source,
    // sort, condition and macros must all survive saving and reading.
    ASSERT_TRUE(sheet->SaveToFile(doc));

    const QString pdf = Dir.filePath(u"宛名.pdf"_s);
    const TProgramRun run = RunProgram(QStringLiteral(MB_CLI_PATH), {u"print"_s, doc, u"--pdf"_s, pdf}, 120000);
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // Dir is deleted with the fixture, so this keeps the PDF for inspection. QFile::copy does not
    // overwrite a file that already exists.
    if (qEnvironmentVariableIsSet("MB_KEEP_PDF")) QFile::copy(pdf, qEnvironmentVariable("MB_KEEP_PDF"));
    // Tokyo only, by kana: イトウ, ヤマダ, ワタナベ; the other labels stay empty (the text read back
    // loses its blanks, the ideographic ones too).
    EXPECT_EQ(PdfLabelText(pdf, 1, *sheet, 0).remove(u' '), u"〒1600022伊藤次郎様"_s);
    EXPECT_EQ(PdfLabelText(pdf, 1, *sheet, 1).remove(u' '), u"〒1000013山田太郎様"_s);
    EXPECT_EQ(PdfLabelText(pdf, 1, *sheet, 2).remove(u' '), u"〒1500002渡辺美咲様"_s);
    // Three records on twelve labels: labels 3 to 11 must be blank, neither repeating a record nor
    // showing a bare 〒 or 様.
    for (int i = 3; i < 12; ++i) EXPECT_EQ(PdfLabelText(pdf, 1, *sheet, i), QString()) << i;
}

}  // namespace

#endif
