// The merge information of a sheet: its stream, opening (and reporting) the data, the selection
// of records with their counts, field text, the postal caches, the record-number box rules and
// the record each label of a printed sheet shows.

#include "merge/PutinInfo.h"
#include "merge/PutinRecNo.h"
#include "merge/YubinDictionary.h"
#include "merge/ui/PutinRecNoEditor.h"

#include "document/objects/DrawRectShape.h"
#include "foundation/Codec.h"
#include "foundation/Stream.h"
#include "graphics/GraphicsOpe.h"

#include "common/LabelSheet.h"
#include "common/ScriptedPrompt.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Encodes to CP932 because the literals in this test are UTF-16 while the data files are not. The
// ASSERT leaves only this helper, so a test goes on after a failed write. The file is closed when
// f goes out of scope, before a database reads it.
void writeCp932(const QString& path, const QString& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cp932::Encode(text));
}

// 枚数: 2, 0, 1, -5, 3 (a 3 that the last record never gets: its count is text).
const QString kAddressCsv = QStringLiteral(
    u"番号,名前,枚数,住所,備考\r\n"
    u"1,山田太郎,2,東京都千代田区霞が関１丁目２番３号,\"一行目\r\n二行目\"\r\n"
    u"2,佐藤花子,0,大阪府大阪市北区梅田１丁目,\r\n"
    u"3,中山一郎,1,北海道札幌市中央区北一条西２丁目,\"\"\r\n"
    u"4,鈴木次郎,-5,京都府京都市中京区,\r\n"
    u"5,田中三郎,x,愛知県名古屋市中区,\r\n");

// Builds merge information as it stands after loading a document: the field list is known, but no
// records are open. The table must exist at this point because ReadFields looks at it, so tests
// that need a missing table or folder take it away afterwards.
std::unique_ptr<TPutinInfo> makeInfo(const QString& folder, const QString& table, const QString& countField = {}) {
    auto info = std::make_unique<TPutinInfo>();
    info->database = OpenDatabase(static_cast<uint8_t>(TDatabaseKind::Text), folder);
    auto sql = std::make_unique<TEasySQL>();
    sql->tableName = table;
    sql->ReadFields(*info->database);
    // The database has to be inactive again here: Open throws on a database that is active without
    // its records, as the stray case in OpenReportsInsteadOfRaising shows.
    info->database->SetActive(false);
    info->sql = std::move(sql);
    info->countField = countField;
    return info;
}

// GoogleTest builds a new fixture for each test, so each gets its own temporary folder with fresh
// files and may rename them without disturbing the others.
class PutinInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeCp932(QDir(dir.path()).filePath(QStringLiteral("T.csv")), kAddressCsv);
        // Two counts of 2,000,000,000 make a total beyond the signed 32-bit range, while each
        // count alone still fits.
        writeCp932(QDir(dir.path()).filePath(QStringLiteral("Huge.csv")),
                   QStringLiteral(u"名前,枚数\r\nA,2000000000\r\nB,2000000000\r\nC,3\r\n"));
    }
    // Uses EXPECT rather than ASSERT because a function that returns a value cannot contain a
    // fatal assertion. A non-empty message therefore marks the test as failed but still hands back
    // the info.
    std::unique_ptr<TPutinInfo> open(const QString& table, const QString& countField = {}) {
        auto info = makeInfo(dir.path(), table, countField);
        QString message;
        info->Open(message);
        EXPECT_EQ(message, QString());
        return info;
    }
    // Drops the found flag of GetFieldText, so a missing field and an empty one look the same
    // here: one empty line.
    QStringList text(TPutinInfo& info, const QString& field) {
        QStringList lines;
        info.GetFieldText(field, lines);
        return lines;
    }
    QTemporaryDir dir;
    TScriptedPrompt prompt;
};

TEST(PutinInfoStream, GoldenBytesAndRoundTrip) {
    TPutinInfo info;
    auto db = std::make_unique<TBDENativeDatabase>();
    db->kind = static_cast<uint8_t>(TDatabaseKind::Text);
    db->location = QStringLiteral("D");
    info.database = std::move(db);
    auto sql = std::make_unique<TDirectSQL>();
    sql->lines = {QStringLiteral("SELECT * FROM T")};
    // The field list of a direct query is optional and has to be created before a field can be
    // added.
    sql->fields.emplace();
    sql->fields->Add(QStringLiteral(u"名前"), ftString);
    info.sql = std::move(sql);
    info.countField = QStringLiteral(u"枚数");
    info.linkField = QStringLiteral("K");

    // Numbers are little-endian, and a string is a four-byte length followed by its CP932 bytes.
    // The length counts bytes, not characters: 名前 is two characters but has length 4, and the SQL
    // line has length 0x0f = 15.
    const QByteArray golden = QByteArray::fromHex(
        "0100" "0300"                                   // direct SQL; count and link field follow
        "0000" "0000" "0300" "01000000" "44" "00000000"  // native engine, reserved, text kind, "D", reserved
        "0000" "0100" "0f000000" "53454c454354202a2046524f4d2054"  // version, one line "SELECT * FROM T"
        "0000" "0100" "0000" "04000000" "96bc914f" "0100"          // fields: 名前 (string, no condition)
        "04000000" "96879094"                                      // 枚数
        "01000000" "4b");                                          // K
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    BinaryWriter w(&buffer);
    info.SaveToStream(w);
    // Compared as hex first so that a failure prints readable text. The ASSERT on the raw bytes
    // then stops the test, since what follows relies on the golden stream being right.
    EXPECT_EQ(buffer.data().toHex(), golden.toHex());
    ASSERT_EQ(buffer.data(), golden);

    // Read back, written again: the same bytes; without the flags no names are read.
    QBuffer in;
    in.setData(golden);
    in.open(QIODevice::ReadOnly);
    BinaryReader r(&in);
    TPutinInfo back;
    back.LoadFromStream(r);
    // Reaching the end shows that loading consumed exactly what saving wrote; a leftover byte
    // would shift whatever follows in a document.
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(back.countField, QStringLiteral(u"枚数"));
    EXPECT_EQ(back.linkField, QStringLiteral("K"));
    ASSERT_NE(dynamic_cast<TDirectSQL*>(back.sql.get()), nullptr);
    QBuffer again;
    again.open(QIODevice::WriteOnly);
    BinaryWriter w2(&again);
    back.SaveToStream(w2);
    EXPECT_EQ(again.data(), golden);

    // The two names at the end take 13 bytes: 4 + 4 for 枚数 and 4 + 1 for K. Byte 2 is the low byte
    // of the flags, just after the two-byte SQL kind, so clearing it announces neither name.
    QByteArray noNames = golden.left(golden.size() - 13);
    noNames[2] = 0;
    QBuffer in2;
    in2.setData(noNames);
    in2.open(QIODevice::ReadOnly);
    BinaryReader r2(&in2);
    // Loads into the object that still holds both names from the first load, so the check below
    // also proves that old names are cleared and not merely left unread.
    back.LoadFromStream(r2);
    EXPECT_TRUE(in2.atEnd());
    EXPECT_TRUE(back.countField.isEmpty() && back.linkField.isEmpty());

    // Unknown SQL kind, a cut stream, and saving without database: errors, settings untouched.
    for (const QByteArray& bad : {QByteArray::fromHex("0200") + golden.mid(2), golden.left(30)}) {
        // The first stream has kind 2 instead of 1. The second ends at byte 30, three bytes into
        // the SQL text, so the database part has already been read in full when the error comes.
        // The database loaded earlier must still be there after both.
        QBuffer b;
        b.setData(bad);
        b.open(QIODevice::ReadOnly);
        BinaryReader rb(&b);
        EXPECT_THROW(back.LoadFromStream(rb), Exception);
        EXPECT_NE(back.database, nullptr);
    }
    TPutinInfo empty;
    try {
        empty.SaveToStream(w2);
        ADD_FAILURE();
    } catch (const EPutinInfoException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TPutinInfo.SaveToStream"));
    }
}

TEST(PutinRecordSelection, PositionsThroughRunningTotals) {
    // Each entry covers a run of positions as long as its uses. The running totals here are 2, 3,
    // 2000000003, 4000000003 and 4000000004, and a position belongs to the first entry whose total
    // is greater than it.
    TPutinRecordSelection s;
    struct {
        int32_t record;
        int64_t uses;
    } adds[] = {{0, 2}, {1, 0}, {2, 1}, {3, -7}, {4, 2000000000}, {5, 2000000000}, {6, 1}};
    for (const auto& a : adds) s.Add(a.record, a.uses);
    EXPECT_EQ(s.EntryCount(), 5);  // zero and negative uses add nothing
    EXPECT_EQ(s.Count(), 4000000004LL);
    // Probes both ends of the long runs. Position 2000000002 is the last below the total
    // 2000000003, so it is record 4; position 2000000003 is no longer below it and goes to record
    // 5.
    const std::pair<int64_t, int32_t> items[] = {{0, 0}, {1, 0}, {2, 2}, {3, 4}, {2000000002LL, 4},
                                                 {2000000003LL, 5}, {4000000002LL, 5}, {4000000003LL, 6}};
    for (const auto& [position, record] : items) EXPECT_EQ(s.Item(position), record) << position;
    // Valid positions run from 0 to Count() - 1; the count itself is the first one refused.
    EXPECT_THROW(s.Item(-1), EListError);
    EXPECT_THROW(s.Item(s.Count()), EListError);
}

TEST_F(PutinInfoTest, CountFieldSelectsAndMovesThroughRecords) {
    auto info = open(QStringLiteral("T.csv"), QStringLiteral(u"枚数"));
    // 2, 0, 1, -5, not a number: record 0 twice, record 2 once.
    ASSERT_EQ(info->RecordCount(), 3);
    // Indexed by position in the selection, not by row of the file: positions 0 and 1 are both row
    // 0, and position 2 is row 2.
    const char16_t* names[] = {u"山田太郎", u"山田太郎", u"中山一郎"};
    // Forwards, backwards and jumping: the cursor follows the selection.
    for (int64_t i : {0, 1, 2, 1, 0, 2, 0}) {
        info->SetDataIndex(i);
        EXPECT_EQ(text(*info, QStringLiteral(u"名前")), QStringList{QString::fromUtf16(names[i])}) << i;
    }
    EXPECT_EQ(info->DataIndex(), 0);
    // Opening again while open reads the records afresh from the first.
    QString message;
    // Leaves the first record on purpose; otherwise the return to it after the second Open would
    // not show.
    info->SetDataIndex(2);
    info->Open(message);
    EXPECT_EQ(message, QString());
    EXPECT_EQ(info->RecordCount(), 3);
    EXPECT_EQ(text(*info, QStringLiteral(u"名前")), QStringList{QStringLiteral(u"山田太郎")});
    EXPECT_THROW(info->SetDataIndex(3), EPutinInfoException);
    EXPECT_THROW(info->SetDataIndex(-1), EPutinInfoException);

    // Without a count field every record is used once.
    auto all = open(QStringLiteral("T.csv"));
    EXPECT_EQ(all->RecordCount(), 5);
    // The last row has the text x as its count, which drops it when 枚数 is the count field. Without
    // a count field that text plays no part and the row is reachable.
    all->SetDataIndex(4);
    EXPECT_EQ(text(*all, QStringLiteral(u"名前")), QStringList{QStringLiteral(u"田中三郎")});

    // A missing count field: no record is used.
    EXPECT_EQ(open(QStringLiteral("T.csv"), QStringLiteral(u"無い"))->RecordCount(), 0);

    // Two thousand million uses twice: 64-bit totals, and the last positions reach record 2.
    auto huge = open(QStringLiteral("Huge.csv"), QStringLiteral(u"枚数"));
    EXPECT_EQ(huge->RecordCount(), 4000000003LL);
    // The running totals are 2000000000, 4000000000 and 4000000003. Position 4000000000 is thus
    // the first use of C, and the one before it the last use of B.
    huge->SetDataIndex(4000000000LL);
    EXPECT_EQ(text(*huge, QStringLiteral(u"名前")), QStringList{QStringLiteral("C")});
    huge->SetDataIndex(3999999999LL);
    EXPECT_EQ(text(*huge, QStringLiteral(u"名前")), QStringList{QStringLiteral("B")});
}

TEST_F(PutinInfoTest, PrintSelectionCountsOnlyWhilePrinting) {
    auto info = open(QStringLiteral("T.csv"));
    auto chosen = std::make_unique<TPutinRecordSelection>();
    // Added out of file order to show that the selection keeps the order of adding: position 0 is
    // row 3, positions 1 and 2 are row 1. Row 1 is printed although its 枚数 is 0, because this info
    // was opened without a count field.
    chosen->Add(3, 1);
    chosen->Add(1, 2);
    info->SetPrintSelection(std::move(chosen));
    // The selection is already set, but the count stays at all five rows until printing is
    // switched on.
    EXPECT_EQ(info->RecordCount(), 5);
    info->printing = true;
    EXPECT_EQ(info->RecordCount(), 3);
    info->SetDataIndex(0);
    EXPECT_EQ(text(*info, QStringLiteral(u"名前")), QStringList{QStringLiteral(u"鈴木次郎")});
    info->SetDataIndex(2);
    EXPECT_EQ(text(*info, QStringLiteral(u"名前")), QStringList{QStringLiteral(u"佐藤花子")});
    info->printing = false;
    EXPECT_EQ(info->RecordCount(), 5);
    // A null selection removes the earlier one, so printing goes back to every record.
    info->SetPrintSelection(nullptr);
    info->printing = true;
    EXPECT_EQ(info->RecordCount(), 5);
}

TEST_F(PutinInfoTest, FieldTextMemoLinesAndBlobs) {
    auto info = open(QStringLiteral("T.csv"));
    struct {
        int64_t index;
        const char16_t* field;
        bool found;
        QStringList lines;
    } cases[] = {
        {0, u"備考", true, {QStringLiteral(u"一行目"), QStringLiteral(u"二行目")}},
        {2, u"備考", true, {QString()}},  // an empty memo is one empty line
        {1, u"番号", true, {QStringLiteral("2")}},
        {1, u"無い", false, {QString()}},
    };
    for (const auto& c : cases) {
        info->SetDataIndex(c.index);
        // Starts with a stale line to prove that the result replaces the list, also when the field
        // is not found.
        QStringList lines{QStringLiteral("old")};
        EXPECT_EQ(info->GetFieldText(QString::fromUtf16(c.field), lines), c.found);
        EXPECT_EQ(lines, c.lines);
    }
    EXPECT_TRUE(info->GetFieldBlob(QStringLiteral(u"無い")).isEmpty());
    // No link field has been named yet, which is an error rather than an empty value.
    EXPECT_THROW(info->GetLinkValue(), EPutinInfoException);
    info->linkField = QStringLiteral(u"番号");
    // Relies on the last case of the loop, which left the cursor at index 1, the row numbered 2.
    EXPECT_EQ(info->GetLinkValue(), QStringLiteral("2"));

    // Closed: no current record.
    info->Close();
    QStringList lines;
    EXPECT_FALSE(info->GetFieldText(QStringLiteral(u"名前"), lines));
    EXPECT_EQ(lines, QStringList{QString()});
    EXPECT_EQ(info->RecordCount(), 0);
}

TEST_F(PutinInfoTest, OpenReportsInsteadOfRaising) {
    // The data file moved away after the document was saved.
    auto info = makeInfo(dir.path(), QStringLiteral("T.csv"));
    ASSERT_TRUE(QFile::rename(QDir(dir.path()).filePath(QStringLiteral("T.csv")), QDir(dir.path()).filePath(QStringLiteral("U.csv"))));
    QString message;
    EXPECT_NO_THROW(info->Open(message));
    EXPECT_EQ(message, QStringLiteral(u"テーブル「T.csv」が無くなっています\r再設定してください"));
    EXPECT_FALSE(info->IsOpen());
    // The failed Open has to close the database it activated; left active, it would make the next
    // Open throw instead of report.
    EXPECT_FALSE(info->database->GetActive());
    EXPECT_EQ(info->RecordCount(), 0);

    // The folder itself is gone: the database's own message.
    auto gone = makeInfo(dir.path(), QStringLiteral("U.csv"));
    // The location is changed only after the info is built, because reading the fields needs the
    // real folder.
    gone->database->location = dir.path() + QStringLiteral(u"/無い");
    EXPECT_NO_THROW(gone->Open(message));
    EXPECT_TRUE(message.contains(QStringLiteral(u"無いは存在しません"))) << message.toStdString();
    EXPECT_FALSE(gone->IsOpen());

    // Activation never raises, even without a database; a sheet without information has the
    // large record count.
    TSheetPutinExt ext;
    // This large count applies only while no info is set. An info that is set but closed counts 0,
    // as the end of this test shows.
    EXPECT_EQ(ext.RecordCount(), TSheetPutinExt::kNoMergeRecordCount);
    ext.SetInfo(std::make_unique<TPutinInfo>());
    EXPECT_NO_THROW(ext.SetActive(true));
    TPutinInfo none;
    try {
        // The same empty info that activation tolerated above: called directly, Open throws for a
        // missing database instead of filling the message.
        none.Open(message);
        ADD_FAILURE();
    } catch (const EPutinInfoException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TPutinInfo.Open"));
    }
    // A database opened by someone else without the records: a programming error, raised by
    // Open, kept inside activation.
    auto stray = makeInfo(dir.path(), QStringLiteral("U.csv"));
    stray->database->SetActive(true);
    EXPECT_THROW(stray->Open(message), EPutinInfoException);
    ext.SetInfo(std::move(stray));
    EXPECT_NO_THROW(ext.SetActive(true));
    ext.SetInfo(makeInfo(dir.path(), QStringLiteral("U.csv")));
    ext.SetActive(true);
    EXPECT_EQ(ext.RecordCount(), 5);
    ext.SetActive(false);
    // Deactivating keeps the info in place and closes both its records and its database.
    EXPECT_EQ(ext.RecordCount(), 0);
    EXPECT_FALSE(ext.Info()->database->GetActive());
}

TEST(YubinCache, KeepsTheHundredMostRecentlyUsed) {
    TYubinCache cache;
    int computed = 0;
    // Counts its calls, so a hit can be told from a miss: a hit returns the stored value and
    // leaves computed unchanged.
    auto compute = [&](const QString& a, const QString& b) {
        ++computed;
        return a + b;
    };
    // Fills all hundred slots, which leaves key 0 as the least recently used and the next to be
    // dropped.
    for (int i = 0; i < 100; ++i) cache.Lookup(QString::number(i), QStringLiteral("z"), compute);
    EXPECT_EQ(computed, 100);
    // A hit computes nothing and moves the slot to the front; keys must both match.
    EXPECT_EQ(cache.Lookup(QStringLiteral("0"), QStringLiteral("z"), compute), QStringLiteral("0z"));
    EXPECT_EQ(computed, 100);
    EXPECT_EQ(cache.Slot(0).Key1, QStringLiteral("0"));
    cache.Lookup(QStringLiteral("0"), QStringLiteral("y"), compute);
    EXPECT_EQ(computed, 101);
    // That 101st distinct lookup dropped the least recently used: key 1, not the refreshed 0.
    EXPECT_EQ(cache.Count(), 100);
    // The two hits must come before the lookup of key 1. That one is a miss, which stores a new
    // slot and drops another, so checking the survivors afterwards could blame the wrong lookup.
    cache.Lookup(QStringLiteral("0"), QStringLiteral("z"), compute);
    cache.Lookup(QStringLiteral("2"), QStringLiteral("z"), compute);
    EXPECT_EQ(computed, 101);
    cache.Lookup(QStringLiteral("1"), QStringLiteral("z"), compute);
    EXPECT_EQ(computed, 102);
}

TEST_F(PutinInfoTest, MacroOnCp932DataWithCachedPostalLookups) {
    TYubinDictionary dict;
    ASSERT_TRUE(dict.IsOpen());
    // The dictionary is shared by all merge infos, and this one is a local of the test. The
    // previous pointer is kept so that it can be put back before dict is destroyed.
    TYubinDictionary* before = TPutinInfo::SetPostalDictionary(&dict);
    auto info = open(QStringLiteral("T.csv"));
    info->SetDataIndex(0);
    QStringList result;
    TStrFilter::Evaluate(info.get(), {QStringLiteral(u"FLD(\"名前\") + \" 様\"")}, result);
    EXPECT_EQ(result, QStringList{QStringLiteral(u"山田太郎 様")});
    TStrFilter::Evaluate(info.get(), {QStringLiteral(u"FLD(\"住所\") | ZIP7(\"\")")}, result);
    EXPECT_EQ(result, QStringList{QStringLiteral("1000013")});
    // The code is the seven-digit postal code followed by the block numbers of the address:
    // 1000013, then １丁目２番３号 as 1-2-3 in half-width digits.
    TStrFilter::Evaluate(info.get(), {QStringLiteral(u"FLD(\"住所\") | JPC(\"\")")}, result);
    EXPECT_EQ(result, QStringList{QStringLiteral("10000131-2-3")});
    // Looks up the same address a second time; the slot count must stay at 1. The customer code
    // has a cache of its own.
    TStrFilter::Evaluate(info.get(), {QStringLiteral(u"FLD(\"住所\") | ZIP7(\"\")")}, result);
    EXPECT_EQ(info->Zip7Cache().Count(), 1);
    EXPECT_EQ(info->CustomerCodeCache().Count(), 1);
    EXPECT_EQ(info->Zip7Cache().Slot(0).Value, QStringLiteral("1000013"));
    // The memo field's two lines.
    TStrFilter::Evaluate(info.get(), {QStringLiteral(u"FLD(\"備考\")")}, result);
    EXPECT_EQ(result, (QStringList{QStringLiteral(u"一行目"), QStringLiteral(u"二行目")}));
    TPutinInfo::SetPostalDictionary(before);
}

TEST(PutinRecNo, BoxRules) {
    using namespace putinrecno;
    // The box shows nothing when disabled, 0 when there are no records, and otherwise the index
    // plus one: index 4 is shown as 5.
    EXPECT_EQ(DisplayText(false, 0, 0), QString());
    EXPECT_EQ(DisplayText(true, 0, 0), QStringLiteral("0"));
    EXPECT_EQ(DisplayText(true, 10, 4), QStringLiteral("5"));
    struct {
        // The current index is 3 of 10 records. Typed numbers are one-based and clamped, so 7
        // gives 6, 0 gives 0 and 99 gives 9; empty or non-numeric text keeps 3.
        const char* text;
        int64_t expected;
    } typed[] = {{"7", 6}, {"0", 0}, {"99", 9}, {"", 3}, {"1a", 3}};
    for (const auto& t : typed) EXPECT_EQ(ApplyText(QString::fromLatin1(t.text), 3, 10), t.expected) << t.text;
    // 25 records, 6 labels per sheet.
    struct {
        int64_t from;
        bool byPages;
        int64_t up, down;
    } steps[] = {{0, false, 1, 0}, {24, false, 24, 23}, {3, true, 6, 0}, {8, true, 12, 0},
                 {13, true, 18, 6}, {20, true, 24, 12}, {24, true, 24, 18}};
    // By pages, a step goes to the first record of the next or previous sheet. From 13, on the
    // sheet 12 to 17, up gives 18 and down gives 6. From 24 up would be 30 and stays at the last
    // record, 24; from 3 down stops at 0.
    for (const auto& s : steps) {
        EXPECT_EQ(StepUp(s.from, 25, s.byPages, 6), s.up) << s.from;
        EXPECT_EQ(StepDown(s.from, s.byPages, 6), s.down) << s.from;
    }
}

TEST(PutinRecNo, WidgetAppliesAndSteps) {
    TPutinRecNoEditor box;
    box.SetState(false, 0, 0);
    auto* edit = box.findChild<QLineEdit*>(QStringLiteral("RecNoEdit"));
    auto* up = box.findChild<QToolButton*>(QStringLiteral("UpBtn"));
    auto* down = box.findChild<QToolButton*>(QStringLiteral("DownBtn"));
    // Checked fatally because the pointers are used right below; the children are found by object
    // name, so renaming one in the widget ends the test here.
    ASSERT_TRUE(edit && up && down);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(edit->text(), QString());
    box.SetState(true, 25, 0, true, 6);
    EXPECT_TRUE(edit->isEnabled());
    // Attached after SetState, so the spy holds only what the clicks and keys cause.
    QSignalSpy spy(&box, &TPutinRecNoEditor::RecordChanged);
    // Steps by whole sheets of six: index 0 goes to 6, shown as 7.
    up->click();
    EXPECT_EQ(edit->text(), QStringLiteral("7"));
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("1x2"));  // letters are refused
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    // Typing alone changes only the text; Return applies it, and 12 becomes index 11.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(box.Index(), 11);
    down->click();
    // Three signals: up, Return and down. The last carries 0 because index 11 lies on the second
    // sheet, whose predecessor starts at 0. Fatal, since at(2) needs the third entry.
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(2).at(0).toLongLong(), 0);
}

// ---- a sheet with merge data: label k shows record k ----

// Prints a box carrying the name of the record its context stands on.
class TNameElement : public TRectGraphicsElement {
public:
    TNameElement(const TFloatRect& box, int32_t record, QString name) : TRectGraphicsElement(box), record(record), name(std::move(name)) {}
    int32_t record;
    QString name;
};

class TNameProbe : public TDrawRectShape {
public:
    static const TDrawObjectClass& Class() {
        static const TDrawObjectClass cls{"TNameProbe", &ConstructDrawObject<TNameProbe>};
        return cls;
    }
    const TDrawObjectClass& GetClass() const override { return Class(); }
    // Moves the box by the offset of the label being printed, so one object on the card yields an
    // element for each label.
    void PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext& context) override {
        TFloatRect box = RectProperty().Rect.GetMillimeterRect();
        OffsetFloatRect(box, offset.X, offset.Y);
        // The question mark remains only when the context gives no info. A missing field would
        // give an empty line instead, so the two failures can be told apart.
        QStringList lines{QStringLiteral("?")};
        if (TPutinInfo* info = TPutinContext::InfoForRecord(context)) info->GetFieldText(QStringLiteral(u"名前"), lines);
        output.addElement(std::make_unique<TNameElement>(box, context.RecordNumber, lines.join(QLatin1Char('/'))));
    }
};

class TNameOutput : public IGraphicsOutput {
public:
    bool isPrinting() const override { return true; }
    void addElement(std::unique_ptr<TGraphicsElement> element) override {
        // Other elements, such as frames, are ignored. Record and name are copied because the
        // element is destroyed when this method returns.
        if (auto* e = dynamic_cast<TNameElement*>(element.get())) Labels.emplace_back(e->record, e->name);
    }
    void pushClipArea(const TFloatRect&) override {}
    void popClipArea() override {}
    std::vector<std::pair<int32_t, QString>> Labels;
};

// A sheet whose drawing contexts carry its merge information, as the program's sheet class does.
class TMergeSheet : public TSheetObject {
public:
    void PrintSheet(IGraphicsOutput& output, bool printFrames, int k, bool backSide) override {
        TDrawingContext context;
        // The extension is used without a null check, so a TSheetPutinExt must have been added to
        // the sheet before it is printed.
        context.AddExtension(std::make_unique<TPutinContext>(FindExtension<TSheetPutinExt>()->Info()));
        PrintFaces(output, printFrames, k, backSide, context);
    }
};

TEST_F(PutinInfoTest, EachLabelShowsItsRecord) {
    TMergeSheet sheet;
    sheet.SetPaper(LabelPaper({.Name = QStringLiteral(u"テスト用紙"), .Size = TCoordPoint(21000, 29700),
                               .Margin = TCoordPoint(1000, 1500), .LabelSize = TCoordPoint(9000, 5000), .Rows = 2, .Columns = 2}),
                   false, false, false);
    auto probe = std::make_unique<TNameProbe>();
    probe->RectProperty().Rect = TCoordRect(0, 0, 100, 100);
    // Only the first card gets the probe; the different names come from the record number in each
    // label's context.
    sheet.FrontCards().Items(0).Objects().Add(std::move(probe));
    auto ext = std::make_unique<TSheetPutinExt>();
    ext->SetInfo(makeInfo(dir.path(), QStringLiteral("T.csv"), QStringLiteral(u"枚数")));
    // The pointer is taken before ownership moves to the sheet and stays usable as long as the
    // sheet keeps the extension.
    TSheetPutinExt* merge = ext.get();
    sheet.AddExtension(std::move(ext));
    merge->SetActive(true);
    ASSERT_EQ(merge->RecordCount(), 3);
    // The paper has 2 × 2 labels, but only three items are to be printed, so the fourth label must
    // add nothing to the output.
    sheet.PrintingInfo.itemCount = 3;

    TNameOutput output;
    sheet.PrintSheet(output, false, 0, false);
    // The numbers are positions in the selection, not rows of the file: 山田太郎 has the count 2 and
    // fills labels 0 and 1, the row with count 0 is skipped, and label 2 shows 中山一郎.
    const std::vector<std::pair<int32_t, QString>> expected = {
        {0, QStringLiteral(u"山田太郎")}, {1, QStringLiteral(u"山田太郎")}, {2, QStringLiteral(u"中山一郎")}};
    EXPECT_EQ(output.Labels, expected);
}

}  // namespace
