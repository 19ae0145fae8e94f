// The merge dialogs driven by objectName: the table settings with a moved data file (message,
// 再指定 through the database choice, OK), merge item selection (a field, the customer barcode
// wizard making a barcode), record selection for printing, the sort-order dialog and the data
// preview, the condition editor. With MB_GRAB_DIR set every dialog is grabbed there as a PNG file.

#include "merge/PutinInfo.h"
#include "merge/YubinDictionary.h"
#include "merge/ui/ConditionEditDlg.h"
#include "merge/ui/DBEditDlg.h"
#include "merge/ui/DataSetModel.h"
#include "merge/ui/MacroWizardPanels.h"
#include "merge/ui/PutinDBDlg.h"
#include "merge/ui/PutinInfoDlg.h"
#include "merge/ui/PutinRecSelectDlg.h"
#include "merge/ui/PutinSelectDlg.h"
#include "merge/ui/SortEditDlg.h"

#include "document/objects/DrawRectShape.h"
#include "merge/objects/PutinProperty.h"
#include "foundation/Codec.h"

#include "common/LabelSheet.h"
#include "common/ModalStep.h"
#include "common/ScriptedPrompt.h"
#include "common/TestUtil.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Copies a zero-terminated UTF-16 literal into a QString; the unnamed namespace keeps it private
// to these tests.
QString u(const char16_t* s) { return QString::fromUtf16(s); }

// Does nothing unless MB_GRAB_DIR is set, so normal runs skip the drawing. The directory has to
// exist already, as save() does not create it.
void grab(QWidget& w, const QString& name) {
    const QByteArray dir = qgetenv("MB_GRAB_DIR");
    if (dir.isEmpty()) return;
    if (!w.isVisible()) w.show();
    // Lets pending layout and paint events run first, so that the picture shows the widget in its
    // final state.
    QApplication::processEvents();
    w.grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name);
}

// Looks a widget up by objectName at any depth below parent. A missing one is reported by name and
// returned as nullptr. EXPECT is used because the ASSERT macros can't be used in a function that
// returns a value.
template <class W>
W* find(QWidget* parent, const char* name) {
    W* w = parent ? parent->findChild<W*>(QString::fromLatin1(name)) : nullptr;
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Stores the text in code page 932. A failed open ends only this helper, since ASSERT_TRUE returns
// from the function it stands in.
void writeCp932(const QString& path, const QString& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cp932::Encode(text));
}

// The tests use columns by position: 名前 is 1, 住所1 is 5 and 住所2 is 6, ten in all, so a column added
// or moved here changes their indexes. With 枚数 as the count field the three records give 2 + 1 + 1
// = 4 rows, without it 3.
const QString kAddresses = QString::fromUtf16(
    u"番号,名前,姓,名,郵便番号,住所1,住所2,都道府県,カナ,枚数\r\n"
    u"1,山田太郎,山田,太郎,100-0013,東京都千代田区霞が関１丁目,２番３号,東京都,ヤマダタロウ,2\r\n"
    u"2,佐藤花子,佐藤,花子,530-0001,大阪府大阪市北区梅田１丁目,,大阪府,サトウハナコ,1\r\n"
    u"3,阿部一郎,阿部,一郎,060-0001,北海道札幌市中央区北一条西２丁目,,北海道,アベイチロウ,1\r\n");

// Gives each test a folder with one CSV table, a scripted prompt and its own postal dictionary.
// Both the dictionary and the browse hook are static settings that outlast a test, which is why
// TearDown puts them back.
class MergeDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = QDir(dir.path()).filePath(QStringLiteral("data"));
        ASSERT_TRUE(QDir().mkpath(folder));
        writeCp932(QDir(folder).filePath(QStringLiteral(u"住所録.csv")), kAddresses);
        // The call returns the dictionary set before. It has to be restored, because dict is a
        // member and dies with the fixture while the static pointer lives on.
        previousDict = TPutinInfo::SetPostalDictionary(&dict);
    }
    void TearDown() override {
        TPutinInfo::SetPostalDictionary(previousDict);
        // The hook set by a test refers to that test's local variables and must not be called
        // after it ends.
        TPutinDBDlg::BrowseHook = {};
    }
    // Returns open merge information on the address table. The fields are read while the database
    // is in use, then it is set inactive so that Open starts from a closed one. An empty
    // countField gives each record one row.
    std::unique_ptr<TPutinInfo> makeInfo(const QString& countField = {}) {
        auto info = std::make_unique<TPutinInfo>();
        info->database = OpenDatabase(static_cast<uint8_t>(TDatabaseKind::Text), folder);
        auto sql = std::make_unique<TEasySQL>();
        sql->tableName = u(u"住所録.csv");
        sql->ReadFields(*info->database);
        info->sql = std::move(sql);
        info->countField = countField;
        info->database->SetActive(false);
        QString message;
        info->Open(message);
        EXPECT_EQ(message, QString());
        return info;
    }
    QTemporaryDir dir;
    QString folder;
    TScriptedPrompt prompt;
    TYubinDictionary dict;
    TYubinDictionary* previousDict = nullptr;
};

// Each OnModal step is set up before the call that opens its dialog, since that call returns only
// when the dialog has closed. The step for the database choice is therefore set up inside the step
// for the settings.
TEST_F(MergeDialogsTest, SettingsOfAMovedDataFileAreMendedThroughRespecify) {
    auto sheet = NewLabelSheet();
    auto ext = std::make_unique<TSheetPutinExt>();
    ext->SetInfo(makeInfo(u(u"枚数")));
    // Taken before the extension is moved into the sheet; the sheet owns it from then on, and the
    // pointer is good as long as the sheet keeps it.
    TSheetPutinExt* merge = ext.get();
    sheet->AddExtension(std::move(ext));
    const QString moved = QDir(dir.path()).filePath(QStringLiteral(u"移動先"));
    // Closed before the folder is renamed, so that no open table stands in the way.
    merge->Info()->Close();
    ASSERT_TRUE(QDir().rename(folder, moved));

    int redraws = 0;
    // The steps set these flags. Without them a dialog that never opened would skip its checks and
    // the test would still pass.
    bool dbDialogSeen = false, settingsSeen = false;
    OnModal<TPutinInfoDlg>([&](TPutinInfoDlg& d) {
        settingsSeen = true;
        // The message comes once the dialog is on screen.
        for (int i = 0; i < 50 && prompt.Messages().isEmpty(); ++i) QTest::qWait(10);
        ASSERT_EQ(prompt.Messages().size(), 1);
        EXPECT_TRUE(prompt.Messages()[0].startsWith(u(u"データベースに接続できません\r再設定してください\r(")));
        EXPECT_EQ(d.windowTitle(), u(u"差込データベース設定"));
        EXPECT_EQ(find<QLabel>(&d, "KindLabel")->text(), QStringLiteral("TEXT"));
        // Without a connection OK, preview, sorting and the table list are all disabled; only
        // choosing the database again or removing the setting leads on.
        EXPECT_FALSE(find<QPushButton>(&d, "OKBtn")->isEnabled());
        EXPECT_FALSE(find<QPushButton>(&d, "PreviewBtn")->isEnabled());
        EXPECT_FALSE(find<QPushButton>(&d, "SortBtn")->isEnabled());
        EXPECT_FALSE(find<QListWidget>(&d, "TableList")->isEnabled());
        EXPECT_TRUE(find<QPushButton>(&d, "RemoveBtn")->isVisible());
        grab(d, QStringLiteral("merge-settings-moved.png"));
        OnModal<TPutinDBDlg>([&](TPutinDBDlg& db) {
            dbDialogSeen = true;
            EXPECT_EQ(db.windowTitle(), u(u"差込データベース選択"));
            auto* kind = find<QComboBox>(&db, "KindCombo");
            EXPECT_EQ(kind->currentText(), QStringLiteral("TEXT"));  // starts on the old kind and place
            EXPECT_EQ(find<QLineEdit>(&db, "PathEdit")->text(), folder);
            EXPECT_EQ(find<QLabel>(&db, "PathLabel")->text(), u(u"データベースディレクトリ"));
            // Index 0 is a kind kept in one file, so the label changes from directory to file;
            // index 3 is TEXT again.
            kind->setCurrentIndex(0);
            EXPECT_EQ(find<QLabel>(&db, "PathLabel")->text(), u(u"データベースファイル"));
            kind->setCurrentIndex(3);
            // An empty path disables OK, and it also makes sure that the path used below comes
            // from the browse button.
            find<QLineEdit>(&db, "PathEdit")->clear();
            EXPECT_FALSE(find<QPushButton>(&db, "OKBtn")->isEnabled());
            // Takes the place of the system's folder dialog, which a test can't operate: the
            // button uses the returned path as if it had been picked.
            TPutinDBDlg::BrowseHook = [&](TPutinDBDlg&) { return moved; };
            find<QPushButton>(&db, "BrowseBtn")->click();
            grab(db, QStringLiteral("merge-database-choice.png"));
            find<QPushButton>(&db, "OKBtn")->click();
        });
        // click() returns only after the database choice has closed, so its results can be checked
        // right below.
        find<QPushButton>(&d, "RespecifyBtn")->click();
        EXPECT_TRUE(dbDialogSeen);
        EXPECT_EQ(find<QLabel>(&d, "LocationLabel")->text(), moved);
        auto* tables = find<QListWidget>(&d, "TableList");
        EXPECT_TRUE(tables->isEnabled());
        // The folder holds a single CSV file, and it is selected without a click because the query
        // already names it.
        ASSERT_EQ(tables->count(), 1);
        EXPECT_EQ(tables->currentRow(), 0);
        EXPECT_TRUE(find<QPushButton>(&d, "OKBtn")->isEnabled());
        grab(d, QStringLiteral("merge-settings-respecified.png"));
        find<QPushButton>(&d, "OKBtn")->click();
    });
    EXPECT_EQ(ExecuteMergeSettings(*sheet, nullptr, [&] { ++redraws; }), TPutinInfoSettings::rsOk);
    EXPECT_TRUE(settingsSeen);
    // One redraw comes when the settings close the sheet's data; at least one more must follow for
    // the new data.
    EXPECT_GE(redraws, 2);
    EXPECT_TRUE(sheet->Modified);
    // Asked for again after OK, since the sheet may now hold another object than the one closed
    // above.
    TPutinInfo* info = merge->Info();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->database->location, moved);
    EXPECT_EQ(info->countField, u(u"枚数"));  // kept: 山田 twice
    EXPECT_TRUE(info->IsOpen());
    // The count field survived the move: 2 + 1 + 1 rows instead of 3.
    EXPECT_EQ(info->RecordCount(), 4);
    EXPECT_EQ(prompt.Messages().size(), 1);
}

// Runs three dialogs from the settings one after another: sorting, preview and the removal
// question. The sort order is not yet on the sheet, so the preview has to show the query as it is
// being edited.
TEST_F(MergeDialogsTest, SettingsSortPreviewAndRemove) {
    auto sheet = NewLabelSheet();
    auto ext = std::make_unique<TSheetPutinExt>();
    ext->SetInfo(makeInfo());
    TSheetPutinExt* merge = ext.get();
    sheet->AddExtension(std::move(ext));
    bool sorted = false, previewed = false;
    OnModal<TPutinInfoDlg>([&](TPutinInfoDlg& d) {
        auto* sort = find<QPushButton>(&d, "SortBtn");
        // Bold type on the button tells the user that a sort order is set.
        EXPECT_FALSE(sort->font().bold());
        OnModal<TSortEditDlg>([&](TSortEditDlg& s) {
            sorted = true;
            EXPECT_EQ(s.windowTitle(), u(u"並べ替え設定"));
            auto* unused = find<QListWidget>(&s, "UnusedList");
            // Searched by text, so the test does not depend on where カナ stands in the list.
            const auto items = unused->findItems(u(u"カナ"), Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1);
            items[0]->setSelected(true);
            find<QPushButton>(&s, "DescBtn")->click();
            EXPECT_EQ(find<QListWidget>(&s, "KeyList")->item(0)->text(), u(u"降順:カナ"));
            grab(s, QStringLiteral("merge-sort.png"));
            find<QPushButton>(&s, "OKBtn")->click();
        });
        sort->click();
        EXPECT_TRUE(sorted);
        EXPECT_TRUE(sort->font().bold());
        // Set up only now that the sort dialog is closed, so that each step meets the dialog it is
        // meant for.
        OnModal<TDBEditDlg>([&](TDBEditDlg& p) {
            previewed = true;
            EXPECT_EQ(p.windowTitle(), u(u"プレビュー"));
            TDataSetModel& m = p.Model();
            ASSERT_EQ(m.rowCount(), 3);
            EXPECT_EQ(m.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), u(u"名前"));
            // Sorted by kana, descending: ヤマダ, サトウ, アベ; read from the last row back.
            EXPECT_EQ(m.index(2, 1).data().toString(), u(u"阿部一郎"));
            EXPECT_EQ(m.index(0, 1).data().toString(), u(u"山田太郎"));
            EXPECT_EQ(m.index(1, 5).data().toString(), u(u"大阪府大阪市北区梅田１丁目"));
            // The preview is read-only: its cells must not carry the editable flag.
            EXPECT_FALSE(m.flags(m.index(0, 0)) & Qt::ItemIsEditable);
            find<QPushButton>(&p, "LastBtn")->click();
            // Last goes to row 2 and Prior back to row 1. The label counts from 1, hence "2 / 3".
            EXPECT_EQ(p.Grid().currentIndex().row(), 2);
            find<QPushButton>(&p, "PriorBtn")->click();
            EXPECT_EQ(find<QLabel>(&p, "PositionLabel")->text(), QStringLiteral("2 / 3"));
            grab(p, QStringLiteral("merge-preview.png"));
            find<QPushButton>(&p, "CloseBtn")->click();
        });
        find<QPushButton>(&d, "PreviewBtn")->click();
        EXPECT_TRUE(previewed);
        // Given before the click, because the removal question is asked and answered while the
        // click is handled.
        prompt.Answer(TPromptAnswer::Ok);
        find<QPushButton>(&d, "RemoveBtn")->click();
    });
    // The removal ends the settings with its own result, and the sheet's extension stays but holds
    // no information any more.
    EXPECT_EQ(ExecuteMergeSettings(*sheet, nullptr), TPutinInfoSettings::rsRemove);
    EXPECT_EQ(merge->Info(), nullptr);
    EXPECT_EQ(prompt.Messages(), QStringList{u(u"差込テーブル設定を解除します\rよろしいですか？")});
}

// Follows a condition from the editor through the settings into the sheet, where only matching
// records may be left.
TEST_F(MergeDialogsTest, ConditionSetInTheSettingsSelectsOnlyTokyo) {
    auto sheet = NewLabelSheet();
    auto ext = std::make_unique<TSheetPutinExt>();
    ext->SetInfo(makeInfo());
    TSheetPutinExt* merge = ext.get();
    sheet->AddExtension(std::move(ext));
    bool edited = false;
    OnModal<TPutinInfoDlg>([&](TPutinInfoDlg& d) {
        auto* conditions = find<QPushButton>(&d, "ConditionBtn");
        EXPECT_FALSE(conditions->font().bold());
        OnModal<TConditionEditDlg>([&](TConditionEditDlg& c) {
            edited = true;
            EXPECT_EQ(c.windowTitle(), u(u"抽出条件設定"));
            auto* field = find<QComboBox>(&c, "FieldCombo");
            auto* op = find<QComboBox>(&c, "OperatorCombo");
            auto* value = find<QLineEdit>(&c, "ValueEdit");
            auto* value2 = find<QLineEdit>(&c, "Value2Edit");
            auto* list = find<QListWidget>(&c, "ConditionList");
            // A range asks for its second value; a number that is none is refused.
            field->setCurrentText(u(u"番号"));
            // 範囲 needs two bounds, so the second edit appears; choosing = hides it again further
            // down.
            op->setCurrentText(u(u"範囲"));
            EXPECT_TRUE(value2->isVisibleTo(&c));
            // 番号 is handled as an integer field, so "x" is refused with a message, nothing joins
            // the list and the dialog stays open.
            value->setText(QStringLiteral("x"));
            value2->setText(QStringLiteral("3"));
            grab(c, QStringLiteral("merge-conditions-range.png"));
            find<QPushButton>(&c, "AddBtn")->click();
            EXPECT_EQ(list->count(), 0);
            EXPECT_EQ(prompt.Messages(), QStringList{u(u"'x' は正しい整数値ではありません")});
            field->setCurrentText(u(u"都道府県"));
            op->setCurrentText(QStringLiteral("="));
            // isVisibleTo asks whether the edit would show when the dialog does, so the answer is
            // about the edit itself and not its parent.
            EXPECT_FALSE(value2->isVisibleTo(&c));
            value->setText(u(u"東京都"));
            find<QPushButton>(&c, "AddBtn")->click();
            ASSERT_EQ(list->count(), 1);
            EXPECT_EQ(list->item(0)->text(), u(u"都道府県 = 東京都"));
            // An accepted condition empties the edit, ready for the next value.
            EXPECT_EQ(value->text(), QString());
            grab(c, QStringLiteral("merge-conditions.png"));
            find<QPushButton>(&c, "OKBtn")->click();
        });
        conditions->click();
        EXPECT_TRUE(edited);
        EXPECT_TRUE(conditions->font().bold());
        grab(d, QStringLiteral("merge-settings-conditions.png"));
        find<QPushButton>(&d, "OKBtn")->click();
    });
    EXPECT_EQ(ExecuteMergeSettings(*sheet, nullptr), TPutinInfoSettings::rsOk);
    TPutinInfo* info = merge->Info();
    ASSERT_NE(info, nullptr);
    // One of the three addresses has 東京都 in 都道府県, and without a count field it makes one row.
    ASSERT_EQ(info->RecordCount(), 1);
    info->SetDataIndex(0);
    QStringList name;
    ASSERT_TRUE(info->GetFieldText(u(u"名前"), name));
    EXPECT_EQ(name, QStringList{u(u"山田太郎")});
}

// Uses a query built by hand and no database, because the CSV table has no truth value field. The
// dialog is shown without exec, so the test goes on directly.
TEST_F(MergeDialogsTest, ConditionOnATruthValueFieldIsChosenNotTyped) {
    TEasySQL sql;
    sql.tableName = QStringLiteral("T");
    sql.fields.Add(u(u"名前"), ftString);
    sql.fields.Add(u(u"会員"), ftBoolean);
    TConditionEditDlg c(sql, prompt);
    c.show();
    find<QComboBox>(&c, "FieldCombo")->setCurrentText(u(u"会員"));
    // For a truth value both the operator and the typed value give way to a list of the two
    // answers.
    EXPECT_FALSE(find<QComboBox>(&c, "OperatorCombo")->isVisibleTo(&c));
    EXPECT_FALSE(find<QLineEdit>(&c, "ValueEdit")->isVisibleTo(&c));
    auto* truth = find<QComboBox>(&c, "BooleanCombo");
    ASSERT_TRUE(truth->isVisibleTo(&c));
    truth->setCurrentText(u(u"いいえ"));
    grab(c, QStringLiteral("merge-conditions-boolean.png"));
    find<QPushButton>(&c, "AddBtn")->click();
    auto* list = find<QListWidget>(&c, "ConditionList");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), u(u"会員 = いいえ"));
    // Remove works on the current row, so the row is selected first.
    list->setCurrentRow(0);
    find<QPushButton>(&c, "RemoveBtn")->click();
    EXPECT_EQ(list->count(), 0);
    // Added once more so that Cancel has something to discard; with an empty list the check below
    // would prove nothing.
    find<QPushButton>(&c, "AddBtn")->click();
    find<QPushButton>(&c, "CancelBtn")->click();
    EXPECT_EQ(sql.fields.Info(1).constraint, nullptr) << "cancelled: the query keeps its conditions";
}

// Records which kind of merge object was asked for.
class TRecordingFactory : public IPutinObjectFactory {
public:
    QStringList calls;
    // Notes the macro lines or the field name, depending on useMacro. Returning nullptr means that
    // no object is made, so the test needs no sheet to put one on.
    std::unique_ptr<TDrawRectShape> MakePutinText(const TPutinItemChoice& c) override {
        calls << QStringLiteral("text:") + (c.useMacro ? c.macro.join(QLatin1Char('\n')) : c.fieldName);
        return nullptr;
    }
    std::unique_ptr<TDrawRectShape> MakePutinBarCode(const TPutinItemChoice& c) override {
        // arg() fills in the kind before the macro is appended, so a percent sign in the macro
        // text could not be taken for a place marker.
        calls << QStringLiteral("barcode %1:").arg(c.barcodeKind) + c.macro.join(QLatin1Char('\n'));
        return nullptr;
    }
};

// Opens the dialog twice, first for a plain field, then for the customer barcode, and compares
// what the factory was asked for.
TEST_F(MergeDialogsTest, ItemSelectionMakesAFieldTextOrAWizardsBarcode) {
    auto info = makeInfo();
    TRecordingFactory factory;
    // The factory is a local object registered through a global pointer, so the previous one is
    // put back at the end, before it goes out of scope.
    IPutinObjectFactory* before = SetPutinObjectFactory(&factory);
    OnModal<TPutinSelectDlg>([&](TPutinSelectDlg& d) {
        EXPECT_EQ(d.windowTitle(), u(u"差込項目選択"));
        EXPECT_TRUE(find<QRadioButton>(&d, "FieldModeRadio")->isChecked());
        auto* fields = find<QListWidget>(&d, "FieldList");
        EXPECT_EQ(fields->count(), 10);
        fields->setCurrentRow(1);
        grab(d, QStringLiteral("merge-item-field.png"));
        find<QPushButton>(&d, "OKBtn")->click();
    });
    ExecuteMergeItemSelection(info.get(), nullptr);
    OnModal<TPutinSelectDlg>([&](TPutinSelectDlg& d) {
        find<QRadioButton>(&d, "OptionModeRadio")->setChecked(true);
        auto* options = find<QListWidget>(&d, "OptionList");
        // Five options, the barcode being the last, while the options of an existing object offer
        // only four.
        ASSERT_EQ(options->count(), 5);
        EXPECT_EQ(options->item(4)->text(), u(u"郵便局カスタマバーコード"));
        // Nothing joined yet: OK refuses.
        options->setCurrentRow(4);
        EXPECT_TRUE(find<QLabel>(&d, "DescriptionLabel")->text().startsWith(u(u"　郵便番号と住所をもとに")));
        // The refused OK leaves the dialog open, so the same step can go on and fill in the
        // wizard.
        find<QPushButton>(&d, "OKBtn")->click();
        EXPECT_EQ(prompt.Messages(), QStringList{u(u"指定されていません")});
        TMacroWizardPanel* panel = d.Panel(4);
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->isVisible());
        auto* available = find<QListWidget>(panel, "AvailableList");
        auto* add = find<QPushButton>(panel, "AddBtn");
        // A field that is joined leaves the available list. Once 住所1 is taken from row 5, 住所2
        // moves up from row 6, so the same index picks it next.
        available->setCurrentRow(5);  // 住所1
        add->click();
        available->setCurrentRow(5);  // 住所2
        add->click();
        find<QComboBox>(panel, "ZipCombo")->setCurrentText(u(u"郵便番号"));
        EXPECT_EQ(find<QListWidget>(panel, "JoinedList")->count(), 2);
        // The joined fields are linked by + and the postal code follows in JPC after the |, so the
        // macro changes with each choice in the panel.
        EXPECT_EQ(find<QPlainTextEdit>(&d, "MacroView")->toPlainText(),
                  u(u"FLD(\"住所1\") +\nFLD(\"住所2\") |\nJPC(FLD(\"郵便番号\"))"));
        // Worked out from the first record: 100-0013 loses its hyphen and gives 1000013, and １丁目
        // with ２番３号 gives 1-2-3. The two are written together without a separator.
        EXPECT_EQ(find<QLabel>(&d, "ResultLabel")->text(), u(u"結果: 10000131-2-3"));
        grab(d, QStringLiteral("merge-item-customer.png"));
        find<QPushButton>(&d, "OKBtn")->click();
    });
    ExecuteMergeItemSelection(info.get(), nullptr);
    EXPECT_EQ(factory.calls, (QStringList{u(u"text:名前"), u(u"barcode 8:FLD(\"住所1\") +\nFLD(\"住所2\") |\nJPC(FLD(\"郵便番号\"))")}));
    SetPutinObjectFactory(before);
}

// The options of an object already on the sheet: no choice between field and option, and a macro
// that is passed in and replaced on OK.
TEST_F(MergeDialogsTest, OptionsOfAnObjectOfferFourWizards) {
    auto info = makeInfo();
    QStringList macro{QStringLiteral("FLD(\"x\")")};
    OnModal<TPutinSelectDlg>([&](TPutinSelectDlg& d) {
        // findChild is called directly because the button must be missing; find would report that
        // as a failure.
        EXPECT_EQ(d.findChild<QRadioButton*>(QStringLiteral("FieldModeRadio")), nullptr);
        auto* options = find<QListWidget>(&d, "OptionList");
        ASSERT_EQ(options->count(), 4);
        options->setCurrentRow(0);
        TMacroWizardPanel* panel = d.Panel(0);
        find<QComboBox>(panel, "FamilyCombo")->setCurrentText(u(u"姓"));
        find<QComboBox>(panel, "GivenCombo")->setCurrentText(u(u"名"));
        find<QComboBox>(panel, "SeparatorCombo")->setCurrentIndex(2);
        find<QComboBox>(panel, "HonorificCombo")->setCurrentIndex(1);
        // 山田 and 太郎 are joined by the full-width space of separator 2, and honorific 1 adds
        // another space and 様.
        EXPECT_EQ(find<QLabel>(&d, "ResultLabel")->text(), u(u"結果: 山田　太郎　様"));
        grab(d, QStringLiteral("merge-options-name.png"));
        for (int i : {1, 3}) {
            options->setCurrentRow(i);
            grab(d, QStringLiteral("merge-options-%1.png").arg(i));
        }
        // Choosing an option starts its wizard afresh.
        options->setCurrentRow(2);
        panel = d.Panel(2);
        find<QComboBox>(panel, "ZipCombo")->setCurrentText(u(u"郵便番号"));
        find<QRadioButton>(panel, "MarkOnRadio")->setChecked(true);
        // Format 3 can't carry the mark: choosing it turns the mark off and locks the button.
        find<QRadioButton>(panel, "FormatRadio3")->click();
        EXPECT_FALSE(find<QRadioButton>(panel, "MarkOnRadio")->isEnabled());
        EXPECT_TRUE(find<QRadioButton>(panel, "MarkOffRadio")->isChecked());
        // Back to format 0. The mark was turned off by format 3, so it is switched on again
        // explicitly.
        find<QRadioButton>(panel, "FormatRadio0")->click();
        find<QRadioButton>(panel, "MarkOnRadio")->setChecked(true);
        // The postal code 100-0013 is shown without its hyphen, which XLD("-") takes out, and with
        // 〒 in front.
        EXPECT_EQ(find<QLabel>(&d, "ResultLabel")->text(), u(u"結果: 〒1000013"));
        grab(d, QStringLiteral("merge-options-zip.png"));
        find<QPushButton>(&d, "OKBtn")->click();
    });
    EXPECT_TRUE(ExecuteMergeOptions(info.get(), macro, nullptr));
    // Nothing of the old FLD("x") is left: OK replaces the macro as a whole.
    EXPECT_EQ(macro, QStringList{u(u"\"〒\" + FLD(\"郵便番号\") | XLD(\"-\")")});
}

// The dialog is shown without exec and driven by real mouse clicks on the grid. Rows repeat by 枚数,
// so row numbers 0 to 3 stand for records 0, 0, 1, 2.
TEST_F(MergeDialogsTest, RecordSelectionMarksRowsAndSetsThePrintSelection) {
    auto info = makeInfo(u(u"枚数"));
    ASSERT_EQ(info->RecordCount(), 4);  // 山田 twice, 佐藤, 阿部
    TPutinRecSelectDlg d(*info);
    d.show();
    EXPECT_EQ(d.windowTitle(), u(u"差込データ選択"));
    QTableView& grid = d.Grid();
    EXPECT_EQ(grid.model()->rowCount(), 4);
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), u(u"番号"));
    EXPECT_EQ(grid.model()->index(1, 1).data().toString(), u(u"山田太郎"));
    EXPECT_EQ(grid.model()->index(3, 1).data().toString(), u(u"阿部一郎"));
    auto* count = find<QLabel>(&d, "CountLabel");
    auto* ok = find<QPushButton>(&d, "OKBtn");
    EXPECT_EQ(count->text(), u(u"選択数: 4"));
    // visualRect gives a usable position only for a grid that is laid out, so the dialog has to be
    // shown before the first click. The click goes to the viewport, as that is the widget that
    // receives mouse events in an item view.
    const auto click = [&](int row, Qt::KeyboardModifiers mods = {}) {
        const QRect r = grid.visualRect(grid.model()->index(row, 1));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, mods, r.center());
    };
    find<QPushButton>(&d, "ClearAllBtn")->click();
    EXPECT_EQ(count->text(), u(u"選択数: 0"));
    // Nothing marked means nothing to print, so OK is disabled.
    EXPECT_FALSE(ok->isEnabled());
    // After clearing, this marks row 3 alone. Shift on row 0 extends it to rows 0 to 3, and Ctrl
    // on row 2 takes 佐藤 out, which leaves 3 rows.
    click(3);
    click(0, Qt::ShiftModifier);  // rows 0 to 3
    click(2, Qt::ControlModifier);  // 佐藤 off
    EXPECT_EQ(count->text(), u(u"選択数: 3"));
    // A mark shows only in the background brush that the model returns: the base colour for an
    // unmarked row, the highlight colour for a marked one.
    EXPECT_EQ(grid.model()->index(2, 0).data(Qt::BackgroundRole).value<QBrush>(), QApplication::palette().brush(QPalette::Base));
    EXPECT_EQ(grid.model()->index(1, 0).data(Qt::BackgroundRole).value<QBrush>(), QApplication::palette().brush(QPalette::Highlight));
    grab(d, QStringLiteral("merge-record-selection.png"));
    ok->click();
    ASSERT_NE(info->PrintSelection(), nullptr);
    ASSERT_EQ(info->PrintSelection()->Count(), 3);
    // Both rows of 山田 (record 0) and 阿部 (record 2).
    EXPECT_EQ(info->PrintSelection()->Item(0), 0);
    EXPECT_EQ(info->PrintSelection()->Item(1), 0);
    EXPECT_EQ(info->PrintSelection()->Item(2), 2);

    // Everything marked: no print selection, so records added later print too.
    TPutinRecSelectDlg all(*info);
    // A new dialog starts with all rows marked even though a print selection of three is set, so
    // OK without a click removes that selection.
    find<QPushButton>(&all, "OKBtn")->click();
    EXPECT_EQ(info->PrintSelection(), nullptr);

    info->Close();
    // The dialog needs open data and refuses closed information in its constructor, before
    // anything is shown.
    EXPECT_THROW(TPutinRecSelectDlg closed(*info), EPutinInfoException);
}

// Checks the two ways in for the rest of the program: editing the options of a merge object
// through the plugin registry, and making merge information for a sheet that has none.
TEST_F(MergeDialogsTest, EasyClickServiceAndMainWindowHooks) {
    // Registers the dialogs in TDrawPutinPlugins, whose single instance outlasts the test; the
    // last line of the test takes the service out again.
    InstallMergeDialogs();
    TDrawPutinPlugins& plugins = TDrawPutinPlugins::Instance();
    ASSERT_TRUE(plugins.HasEasyClick());
    auto info = makeInfo();
    TPutinProperty property;
    property.fieldName = u(u"名前");
    OnModal<TPutinSelectDlg>([&](TPutinSelectDlg& d) { find<QPushButton>(&d, "CancelBtn")->click(); });
    // Cancel returns false and leaves the property as it was, still on its plain field.
    EXPECT_FALSE(plugins.EasyClick().EditPutinOptions(property, info.get()));
    EXPECT_FALSE(property.useMacro);
    OnModal<TPutinSelectDlg>([&](TPutinSelectDlg& d) {
        find<QListWidget>(&d, "OptionList")->setCurrentRow(3);
        TMacroWizardPanel* panel = d.Panel(3);
        find<QComboBox>(panel, "FieldCombo")->setCurrentText(u(u"名前"));
        // The text after the field is fixed in the macro, so the honorific is joined with + to the
        // field value.
        find<QComboBox>(panel, "AfterCombo")->setCurrentIndex(1);
        find<QPushButton>(&d, "OKBtn")->click();
    });
    ASSERT_TRUE(plugins.EasyClick().EditPutinOptions(property, info.get()));
    EXPECT_TRUE(property.useMacro);
    EXPECT_EQ(property.macro, QStringList{u(u"FLD(\"名前\")+\"　様\"")});

    // The merge tool on a sheet without merge data: the settings give the information, the
    // sheet itself is left to the caller.
    auto sheet = NewLabelSheet();
    // With no merge data on the sheet the database choice comes first and the settings follow, so
    // its step is set up first.
    OnModal<TPutinDBDlg>([&](TPutinDBDlg& db) {
        find<QComboBox>(&db, "KindCombo")->setCurrentIndex(3);
        find<QLineEdit>(&db, "PathEdit")->setText(folder);
        find<QPushButton>(&db, "OKBtn")->click();
    });
    // A zero timer fires only once an event loop runs, that is, inside the call below. The step
    // for the settings is thus set up after the one for the database choice.
    QTimer::singleShot(0, [&] {
        OnModal<TPutinInfoDlg>([&](TPutinInfoDlg& d) {
            // Nothing has been set on this sheet yet, so there is no setting to remove.
            EXPECT_FALSE(find<QPushButton>(&d, "RemoveBtn")->isVisible());
            find<QPushButton>(&d, "OKBtn")->click();
        });
    });
    std::unique_ptr<TPutinInfo> made = ExecuteNewMergeSettings(*sheet, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsOpen());
    // No count field is chosen for new information, so the three records give three rows.
    EXPECT_EQ(made->RecordCount(), 3);
    EXPECT_EQ(sheet->FindExtension<TSheetPutinExt>(), nullptr);
    // Must come last: the registry is shared by the whole process, and a service left in it would
    // be seen by later tests.
    plugins.SetEasyClick(nullptr);
}

}  // namespace
