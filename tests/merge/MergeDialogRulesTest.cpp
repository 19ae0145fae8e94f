// The rules behind the merge dialogs: the sort-order editor, the record marks of the print
// selection, the database choice and the merge table settings flow (a moved data file, 再指定,
// OK keeping the count and link fields, Cancel putting the sheet's data back).

#include "merge/PutinInfo.h"
#include "merge/wizard/PutinDBChoice.h"
#include "merge/wizard/PutinInfoSettings.h"
#include "merge/wizard/RecordMarks.h"
#include "merge/wizard/SortEdit.h"

#include "foundation/Codec.h"

#include "common/ScriptedPrompt.h"
#include "common/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// fromUtf16 without a length reads up to the terminating zero, so the argument has to be a
// zero-terminated u"" literal.
QString u(const char16_t* s) { return QString::fromUtf16(s); }

// The steps share one editor, so each expected pair of lists builds on the steps before it and the
// order of the table matters. メモ, 写真 and 添付 (memo, graphic, blob) never turn up on the left: they
// are not offered as sort keys.
TEST(SortEdit, KeysMoveAndTheLeftListStaysInFieldOrder) {
    TEasySQL sql;
    sql.fields.Add(u(u"番号"), ftInteger);
    sql.fields.Add(u(u"名前"), ftString);
    sql.fields.Add(u(u"メモ"), ftMemo);
    sql.fields.Add(u(u"写真"), ftGraphic);
    sql.fields.Add(u(u"日付"), ftDate);
    sql.fields.Add(u(u"会員"), ftBoolean);
    sql.fields.Add(u(u"金額"), ftCurrency);
    sql.fields.Add(u(u"添付"), ftBlob);
    sql.sortFields = {{u(u"名前"), true}};
    TSortEditLogic edit(sql);
    // left and right are what Unused() and Keys() must return after act; what names the step when
    // a check fails.
    struct TStep {
        const char* what;
        std::function<void()> act;
        QStringList left, right;
    };
    // Indexes refer to the list as it stands at that step. {2, 0} on 番号, 日付, 会員, 金額 picks 会員 and
    // 番号, yet the keys are appended as 番号, 会員: list order wins over the order of the indexes. {0,
    // 2} on the four keys then takes out 名前 and 会員.
    const std::vector<TStep> steps{
        {"opening", [] {}, {u(u"番号"), u(u"日付"), u(u"会員"), u(u"金額")}, {u(u"降順:名前")}},
        {"昇順 > with two chosen, in left order", [&] { edit.AddKeys({2, 0}, false); },
         {u(u"日付"), u(u"金額")}, {u(u"降順:名前"), u(u"昇順:番号"), u(u"昇順:会員")}},
        {"降順 >", [&] { edit.AddKeys({1}, true); }, {u(u"日付")}, {u(u"降順:名前"), u(u"昇順:番号"), u(u"昇順:会員"), u(u"降順:金額")}},
        {"< puts 名前 back at its field position", [&] { edit.RemoveKeys({0, 2}); },
         {u(u"名前"), u(u"日付"), u(u"会員")}, {u(u"昇順:番号"), u(u"降順:金額")}},
        {"an index outside the list changes nothing", [&] { edit.AddKeys({7, -1}, false); },
         {u(u"名前"), u(u"日付"), u(u"会員")}, {u(u"昇順:番号"), u(u"降順:金額")}},
        {"<<", [&] { edit.RemoveAll(); }, {u(u"番号"), u(u"名前"), u(u"日付"), u(u"会員"), u(u"金額")}, {}},
        {"keys again", [&] { edit.AddKeys({4, 1}, true); }, {u(u"番号"), u(u"日付"), u(u"会員")}, {u(u"降順:名前"), u(u"降順:金額")}},
    };
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(edit.Unused(), s.left);
        EXPECT_EQ(edit.Keys(), s.right);
    }
    // Nothing reaches the query before OK.
    EXPECT_EQ(sql.sortFields, (std::vector<TSortField>{{u(u"名前"), true}}));
    // Apply replaces the sort fields of the query with the keys in their order; true stands for
    // 降順, so both keys of the last step arrive as true.
    edit.Apply();
    EXPECT_EQ(sql.sortFields, (std::vector<TSortField>{{u(u"名前"), true}, {u(u"金額"), true}}));
}

// Draws the marks as one digit per row, row 0 leftmost, so that a whole state can be compared as
// one string.
QString marks(const TRecordMarks& m) {
    QString s;
    for (int64_t r = 0; r < m.RowCount(); ++r) s += m.IsMarked(r) ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

// All steps work on the same eight rows. A Shift click depends on the row clicked before it, so a
// step can't be moved or dropped without changing the later expectations.
TEST(RecordMarks, ClicksCtrlShiftAllAndNone) {
    TRecordMarks m(8);
    struct TStep {
        const char* what;
        std::function<void()> act;
        const char* expected;
    };
    // Shift replaces the marks with the run from the last clicked row, and each click moves that
    // row. From 5, Shift on 2 marks 2 to 5; the next Shift on 4 starts at 2 and marks 2 to 4. The
    // two Ctrl clicks on 3 leave 3 as the start, so Shift on 7 marks 3 to 7.
    const std::vector<TStep> steps{
        {"all marked at first", [] {}, "11111111"},
        {"a click on a marked row keeps the marks", [&] { m.Click(3, TRecordMarks::ckPlain); }, "11111111"},
        {"全マーク解除", [&] { m.ClearAll(); }, "00000000"},
        {"click on an unmarked row marks only it", [&] { m.Click(3, TRecordMarks::ckPlain); }, "00010000"},
        {"Ctrl adds", [&] { m.Click(6, TRecordMarks::ckCtrl); }, "00010010"},
        {"Ctrl toggles off", [&] { m.Click(3, TRecordMarks::ckCtrl); }, "00000010"},
        {"click on another unmarked row", [&] { m.Click(5, TRecordMarks::ckPlain); }, "00000100"},
        {"Shift from row 5 to row 2", [&] { m.Click(2, TRecordMarks::ckShift); }, "00111100"},
        {"Shift from the last clicked row (2) to 4, nothing else", [&] { m.Click(4, TRecordMarks::ckShift); }, "00111000"},
        {"Ctrl in the middle of a run", [&] { m.Click(3, TRecordMarks::ckCtrl); }, "00101000"},
        {"Ctrl fills the gap again", [&] { m.Click(3, TRecordMarks::ckCtrl); }, "00111000"},
        {"Shift to the last row", [&] { m.Click(7, TRecordMarks::ckShift); }, "00011111"},
        {"a row outside is ignored", [&] { m.Click(8, TRecordMarks::ckCtrl); }, "00011111"},
        {"全マーク設定", [&] { m.MarkAll(); }, "11111111"},
    };
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(marks(m), QString::fromLatin1(s.expected));
        // The number expected is the count of '1' in the same string, so MarkedCount can't drift
        // from IsMarked unnoticed.
        EXPECT_EQ(m.MarkedCount(), QString::fromLatin1(s.expected).count(QLatin1Char('1')));
    }
    EXPECT_EQ(m.CountText(), u(u"選択数: 8"));
}

TEST(RecordMarks, SelectionKeepsOnePositionPerMarkedRow) {
    // Records 0 (used twice), 2 (once) and 3 (three times): rows r0 r0 r2 r3 r3 r3.
    TPutinRecordSelection full;
    // Add takes a record number and how many rows it fills. Record 1 is left out, so row numbers
    // and record numbers differ and mixing them up would show.
    full.Add(0, 2);
    full.Add(2, 1);
    full.Add(3, 3);
    // The marks count rows, not records: 2 + 1 + 3 = 6.
    TRecordMarks m(full.Count());
    EXPECT_EQ(m.BuildSelection(full), nullptr);  // all marked: no print selection
    m.Click(2, TRecordMarks::ckCtrl);  // r2 off
    m.Click(3, TRecordMarks::ckCtrl);  // first r3 off
    // Rows 2 and 3 are off, so rows 0, 1, 4 and 5 remain, which are records 0, 0, 3, 3. A record
    // used several times can thus keep only some of its rows.
    auto selection = m.BuildSelection(full);
    ASSERT_NE(selection, nullptr);
    ASSERT_EQ(selection->Count(), 4);
    std::vector<int32_t> items;
    for (int64_t i = 0; i < selection->Count(); ++i) items.push_back(selection->Item(i));
    EXPECT_EQ(items, (std::vector<int32_t>{0, 0, 3, 3}));

    // Thousands of millions of rows cost a few ranges.
    TPutinRecordSelection huge;
    // Together 4,000,000,000 rows, more than a signed 32-bit integer holds, so row counts and
    // positions have to be 64-bit throughout.
    huge.Add(7, 2000000000);
    huge.Add(9, 2000000000);
    TRecordMarks h(huge.Count());
    // Record 7 fills rows 0 to 1999999999, so this unmarks its last row. Position 1999999998 is
    // then the last one of record 7, and 1999999999 already belongs to record 9.
    h.Click(1999999999, TRecordMarks::ckCtrl);
    EXPECT_EQ(h.MarkedCount(), 3999999999);
    auto hs = h.BuildSelection(huge);
    ASSERT_NE(hs, nullptr);
    EXPECT_EQ(hs->Count(), 3999999999);
    EXPECT_EQ(hs->Item(1999999998), 7);
    EXPECT_EQ(hs->Item(1999999999), 9);
}

// No database is opened here: the opener handed to the choice notes its arguments and throws,
// which exercises the failure path of Ok.
TEST(PutinDBChoice, KindsFiltersLabelsAndOpening) {
    // Label and pattern pairs split by | become Qt filters joined by ;;. An upper-case pattern
    // gets a lower-case twin for case-sensitive file systems, and *.* becomes *, which also
    // matches names without a dot.
    EXPECT_EQ(QtFileFilter(u(u"MDBﾌｧｲﾙ (*.MDB)|*.MDB|すべてのﾌｧｲﾙ (*.*)|*.*")), u(u"MDBﾌｧｲﾙ (*.MDB *.mdb);;すべてのﾌｧｲﾙ (*)"));
    // Several patterns of one label are split at the semicolon; *.dbf is lower case already and is
    // not doubled.
    EXPECT_EQ(QtFileFilter(QStringLiteral("Tables|*.DB;*.dbf")), QStringLiteral("Tables (*.DB *.db *.dbf)"));
    TScriptedPrompt prompt;
    QString opened;
    TPutinDBChoice choice(prompt, [&](uint8_t kind, const QString& path) -> std::unique_ptr<TPutinDatabase> {
        // Noted before the throw, so an empty string later proves that the opener was not reached.
        opened = QString::number(kind) + QLatin1Char(':') + path;
        throw EPutinDBException(u(u"データベースをオープンできません\rだめです"));
    });
    // The position in this list is the kind number given to the opener: EXCEL at index 4 gives
    // "4:" below.
    EXPECT_EQ(choice.KindNames(), (QStringList{QStringLiteral("ACCESS"), QStringLiteral("PARADOX"), QStringLiteral("DBASE"),
                                               QStringLiteral("TEXT"), QStringLiteral("EXCEL")}));
    EXPECT_EQ(choice.PathLabel(), u(u"データベースファイル"));
    EXPECT_EQ(choice.Definition().engineDriver, QStringLiteral("MSACCESS"));
    choice.SetKindIndex(1);
    // PARADOX is a folder of tables rather than one file, so the label and the title speak of a
    // directory.
    EXPECT_FALSE(choice.NamesFile());
    EXPECT_EQ(choice.PathLabel(), u(u"データベースディレクトリ"));
    EXPECT_EQ(choice.FolderTitle(), u(u"PARADOXﾃﾞｨﾚｸﾄﾘ"));
    EXPECT_EQ(choice.Definition().engineDriver, QStringLiteral("STANDARD"));
    choice.SetKindIndex(4);
    EXPECT_EQ(choice.FileFilter(), u(u"XLSﾌｧｲﾙ (*.XLS *.xls);;すべてのﾌｧｲﾙ (*)"));
    EXPECT_FALSE(choice.OkEnabled());
    // Without a path Ok returns false before it calls the opener, which is why opened is still
    // empty.
    EXPECT_FALSE(choice.Ok());
    EXPECT_TRUE(opened.isEmpty());
    choice.path = QStringLiteral("/x/a.xls");
    EXPECT_TRUE(choice.OkEnabled());
    // OkEnabled is already true here, but the opening fails: Ok catches the exception, shows its
    // text as the message and returns false, and there is no database to take.
    EXPECT_FALSE(choice.Ok());
    EXPECT_EQ(opened, QStringLiteral("4:/x/a.xls"));
    EXPECT_EQ(prompt.Messages(), QStringList{u(u"データベースをオープンできません\rだめです")});
    EXPECT_EQ(choice.TakeDatabase(), nullptr);
}

// ASSERT_TRUE needs a function returning void, and a failure ends only this helper, not its
// caller. The file is closed when f goes out of scope, so it can be read as soon as the call
// returns.
void writeCp932(const QString& path, const QString& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cp932::Encode(text));
}

// A sheet's merge information on a folder of CSV tables: T.csv with a count and a link field,
// U.csv without them.
class PutinInfoSettingsTest : public ::testing::Test {
protected:
    // Leaves info open and sorted by カナ, the state of a sheet before its settings are opened. For
    // the Text kind the folder is the database and each CSV file in it a table.
    void SetUp() override {
        folder = QDir(dir.path()).filePath(QStringLiteral("data"));
        ASSERT_TRUE(QDir().mkpath(folder));
        writeCp932(QDir(folder).filePath(QStringLiteral("T.csv")),
                   u(u"番号,名前,枚数,カナ\r\n1,山田太郎,2,ヤマダ\r\n2,佐藤花子,1,サトウ\r\n3,阿部一郎,0,アベ\r\n"));
        writeCp932(QDir(folder).filePath(QStringLiteral("U.csv")), u(u"名前\r\n甲\r\n"));
        info = std::make_unique<TPutinInfo>();
        info->database = OpenDatabase(static_cast<uint8_t>(TDatabaseKind::Text), folder);
        auto sql = std::make_unique<TEasySQL>();
        sql->tableName = QStringLiteral("T.csv");
        sql->ReadFields(*info->database);
        sql->sortFields = {{u(u"カナ"), false}};
        info->sql = std::move(sql);
        info->countField = u(u"枚数");
        info->linkField = u(u"番号");
        // ReadFields has used the database; it is set inactive so that Open starts from a closed
        // one. An empty message means that Open succeeded.
        info->database->SetActive(false);
        QString message;
        info->Open(message);
        ASSERT_EQ(message, QString());
        // The count field decides the rows: 2 for 山田, 1 for 佐藤 and 0 for 阿部 make 3, which is by
        // chance also the number of records in the file.
        ASSERT_EQ(info->RecordCount(), 3);
    }
    // Stands in for the database choice: it logs the kind and location it is offered, then returns
    // nullptr for an empty path, as a cancelled choice does, or opens the folder at path. The
    // returned function holds this and must not outlive the fixture.
    TPutinInfoSettings::TChooser chooser(const QString& path) {
        return [this, path](uint8_t kind, const QString& location) -> std::unique_ptr<TPutinDatabase> {
            chooserCalls << QString::number(kind) + QLatin1Char(':') + location;
            if (path.isEmpty()) return nullptr;
            return OpenDatabase(static_cast<uint8_t>(TDatabaseKind::Text), path);
        };
    }
    // Declared before info so that it is destroyed after it: the database is released before the
    // folder is deleted.
    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<TPutinInfo> info;
    TScriptedPrompt prompt;
    QStringList chooserCalls;
};

TEST_F(PutinInfoSettingsTest, MovedDataFileIsChosenAgainAndOkKeepsCountAndLinkFields) {
    const QString moved = QDir(dir.path()).filePath(QStringLiteral("moved"));
    // Renamed after SetUp opened the data, so info still holds a location that no longer exists.
    ASSERT_TRUE(QDir().rename(folder, moved));
    TPutinInfoSettings s(info.get(), prompt, chooser(moved));
    int redraws = 0;
    s.OnRedraw = [&] { ++redraws; };
    // Begin succeeds although the database can't be reached. It closes the sheet's data, asks for
    // one redraw and keeps the error for ShowPendingMessage.
    ASSERT_TRUE(s.Begin());
    EXPECT_EQ(redraws, 1);
    EXPECT_FALSE(info->IsOpen());
    // Nothing is shown before the dialog is on screen.
    EXPECT_TRUE(prompt.Log().empty());
    s.ShowPendingMessage();
    ASSERT_EQ(prompt.Messages().size(), 1);
    EXPECT_TRUE(prompt.Messages()[0].startsWith(u(u"データベースに接続できません\r再設定してください\r(")));
    EXPECT_TRUE(prompt.Messages()[0].endsWith(QLatin1Char(')')));
    s.ShowPendingMessage();
    EXPECT_EQ(prompt.Messages().size(), 1);  // once
    EXPECT_FALSE(s.Active());
    EXPECT_TRUE(s.Tables().isEmpty());
    EXPECT_FALSE(s.CanOk());
    EXPECT_FALSE(s.CanSort());
    EXPECT_FALSE(s.Ok());

    // The chooser is offered the old kind and the old folder as its starting point, even though
    // that folder is gone.
    s.Respecify();
    EXPECT_EQ(chooserCalls, QStringList{QStringLiteral("3:") + folder});
    EXPECT_TRUE(s.Active());
    EXPECT_EQ(s.Location(), moved);
    EXPECT_EQ(s.Tables(), (QStringList{QStringLiteral("T.csv"), QStringLiteral("U.csv")}));
    EXPECT_EQ(s.TableIndex(), 0);
    EXPECT_TRUE(s.SortBold());  // the query fits the moved data: its sort order stays
    // Still the one message from the start: neither the refused Ok above nor the choice added
    // another.
    EXPECT_EQ(prompt.Messages().size(), 1);
    ASSERT_TRUE(s.Ok());
    auto result = s.TakeResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->countField, u(u"枚数"));
    EXPECT_EQ(result->linkField, u(u"番号"));
    EXPECT_EQ(result->database->location, moved);
    ASSERT_TRUE(result->IsOpen());
    // Sorted by カナ with the counts: 佐藤 once, 山田 twice, 阿部 never.
    EXPECT_EQ(result->RecordCount(), 3);
    QStringList names;
    for (int64_t i = 0; i < result->RecordCount(); ++i) {
        // GetFieldText reads the row set here, so the index has to be set first.
        result->SetDataIndex(i);
        QStringList lines;
        result->GetFieldText(u(u"名前"), lines);
        names << lines;
    }
    EXPECT_EQ(names, (QStringList{u(u"佐藤花子"), u(u"山田太郎"), u(u"山田太郎")}));
}

TEST_F(PutinInfoSettingsTest, AnotherTableDropsFieldsItLacks) {
    // An empty path makes the chooser act as a cancelled dialog; it is not needed here, as the
    // data opens at its old place.
    TPutinInfoSettings s(info.get(), prompt, chooser({}));
    ASSERT_TRUE(s.Begin());
    s.ShowPendingMessage();
    EXPECT_TRUE(prompt.Log().empty());
    EXPECT_TRUE(s.Active());
    EXPECT_TRUE(s.SortBold());
    // Index 1 is U.csv. It has no カナ column, and the sort order is gone after the switch.
    s.ChooseTable(1);
    EXPECT_FALSE(s.SortBold());
    EXPECT_EQ(s.TableIndex(), 1);
    ASSERT_TRUE(s.Ok());
    auto result = s.TakeResult();
    // U.csv has neither field: keeping 枚数 would have left every record out.
    EXPECT_TRUE(result->countField.isEmpty());
    EXPECT_TRUE(result->linkField.isEmpty());
    EXPECT_EQ(result->RecordCount(), 1);
}

TEST_F(PutinInfoSettingsTest, DeletedSortFieldIsReportedOnceAndRepaired) {
    // Written over after SetUp, so the query still sorts by カナ while the file no longer has that
    // column.
    writeCp932(QDir(folder).filePath(QStringLiteral("T.csv")), u(u"番号,名前,枚数\r\n1,山田太郎,2\r\n"));
    TPutinInfoSettings s(info.get(), prompt, chooser({}));
    ASSERT_TRUE(s.Begin());
    s.ShowPendingMessage();
    EXPECT_EQ(prompt.Messages(), QStringList{u(u"データベースの構造が以前と異なります\r抽出条件あるいは並べ替え条件が失われました\r再設定してください")});
    EXPECT_FALSE(s.SortBold());
    ASSERT_NE(s.EasySQL(), nullptr);
    EXPECT_TRUE(s.EasySQL()->sortFields.empty());
    // The lost sort order is dropped, not blocking: the user may press OK at once.
    EXPECT_TRUE(s.CanOk());
}

TEST_F(PutinInfoSettingsTest, CancelAndRemoveLeaveTheSheetsDataOpen) {
    {
        TPutinInfoSettings s(info.get(), prompt, chooser({}));
        ASSERT_TRUE(s.Begin());
        EXPECT_FALSE(info->IsOpen());
        // A cancelled 再指定 takes the old database back.
        s.Respecify();
        EXPECT_TRUE(s.Active());
        // Set on the database that Cancel hands back, so the name is found in info afterwards:
        // Cancel restores the data but does not undo this change.
        s.Database()->userName = QStringLiteral("reader");
        s.Cancel();
    }
    EXPECT_TRUE(info->IsOpen());
    EXPECT_EQ(info->RecordCount(), 3);
    EXPECT_EQ(info->database->userName, QStringLiteral("reader"));
    TPutinInfoSettings s(info.get(), prompt, chooser({}));
    ASSERT_TRUE(s.Begin());
    EXPECT_TRUE(s.CanRemove());
    // The answer has to be in place before the call, as ConfirmRemove asks and returns within it.
    prompt.Answer(TPromptAnswer::Cancel);
    EXPECT_FALSE(s.ConfirmRemove());
    prompt.Answer(TPromptAnswer::Ok);
    EXPECT_TRUE(s.ConfirmRemove());
    EXPECT_EQ(prompt.Messages().last(), u(u"差込テーブル設定を解除します\rよろしいですか？"));
}

TEST_F(PutinInfoSettingsTest, NewSettingStartsWithTheChoiceAndItsFirstTable) {
    {
        // Without existing information Begin has to ask for a database first, and a cancelled
        // choice makes it return false.
        TPutinInfoSettings cancelled(nullptr, prompt, chooser({}));
        EXPECT_FALSE(cancelled.Begin());
    }
    TPutinInfoSettings s(nullptr, prompt, chooser(folder));
    ASSERT_TRUE(s.Begin());
    EXPECT_FALSE(s.CanRemove());
    EXPECT_EQ(s.TableIndex(), 0);
    EXPECT_EQ(s.KindName(), QStringLiteral("TEXT"));
    auto preview = s.Preview();
    ASSERT_NE(preview, nullptr);
    // A new setting has no count field, so each record gives one row and 阿部, whose 枚数 is 0, is
    // included.
    EXPECT_EQ(preview->RecordCount(), 3);
    ASSERT_TRUE(s.Ok());
    auto result = s.TakeResult();
    EXPECT_TRUE(result->countField.isEmpty());
    EXPECT_EQ(result->RecordCount(), 3);
}

TEST_F(PutinInfoSettingsTest, OkProvesTheQueryFirst) {
    auto direct = std::make_unique<TDirectSQL>();
    // A WHERE with no condition after it: the text can be stored but the query can't run.
    direct->lines = QStringList{QStringLiteral("SELECT [名前] FROM [T.csv] WHERE")};
    direct->fields = TFieldList();
    info->Close();
    info->sql = std::move(direct);
    TPutinInfoSettings s(info.get(), prompt, chooser({}));
    ASSERT_TRUE(s.Begin());
    // Drops whatever Begin may have reported, so that the count below covers Ok alone.
    prompt.Clear();
    // CanOk does not try the query, Ok does. After the failure there is no result, but the
    // database stays active so that the user can go on editing.
    EXPECT_TRUE(s.CanOk());
    EXPECT_FALSE(s.Ok());
    EXPECT_EQ(prompt.Messages().size(), 1);
    EXPECT_EQ(s.TakeResult(), nullptr);
    EXPECT_TRUE(s.Active());
}

}  // namespace
