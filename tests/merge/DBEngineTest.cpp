/*
 * Runs a read-only SQL engine over delimited text files and checks what comes back. The tests
 * write files as raw bytes into a temporary folder, open that folder as a database and read the
 * results through a dataset cursor: field types, display text, record counts and row order. Files
 * have to be written before the connection is opened, since a folder that holds no table is
 * refused. Several Japanese messages are compared exactly or by fragment, so changing their
 * wording in the engine breaks tests here.
 */
#include "merge/DBEngine.h"
#include "merge/MemoryDB.h"
#include "merge/TextTable.h"

#include "foundation/Codec.h"

#include "common/ScriptedPrompt.h"
#include "common/TestUtil.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Takes UTF-16 literals so that expected Japanese text can be compared with a whole cursor column
// in one expression.
QStringList L(std::initializer_list<const char16_t*> items) {
    QStringList out;
    for (const char16_t* i : items) out << QString::fromUtf16(i);
    return out;
}

// GoogleTest builds a new fixture object for each test, so a test starts with its own empty folder
// and sees no files of another one.
class TextDBTest : public ::testing::Test {
protected:
    // Bytes go out unchanged, without line-end translation, which lets a test fix the encoding and
    // the line ends itself. A failed ASSERT here leaves only this helper: the calling test is
    // marked as failed but continues.
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void writeCp932(const QString& name, const QString& text) { write(name, cp932::Encode(text)); }
    // Throws EDBEngineError when the folder holds no table for the given kind, so it is called
    // after the files are written.
    std::unique_ptr<IDbConnection> open(TDatabaseKind kind = TDatabaseKind::Text) {
        TConnectParams p;
        p.Kind = kind;
        p.Location = dir.path();
        return OpenDbConnection(p);
    }
    // Walks the cursor from the first record to the end and leaves it there. A test that then
    // wants one particular record has to position the cursor again, as the first test does with
    // First() and Next().
    static QStringList column(IDataSet& ds, int field) {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next()) out << ds.DisplayText(field);
        return out;
    }
    // Copies the definitions into a vector so that two whole field lists, names, types and sizes
    // together, can be compared with one ==.
    static std::vector<TFieldDef> fields(const IDataSet& ds) {
        std::vector<TFieldDef> out;
        for (int i = 0; i < ds.FieldCount(); ++i) out.push_back(ds.Field(i));
        return out;
    }

    QTemporaryDir dir;
    // The tests don't hand this object to the connection, yet they expect warnings that are shown
    // to the user to appear in its log.
    TScriptedPrompt prompt;
};

// Four records on five physical lines after the header, because the quoted note of record 2 holds
// a line break. The columns are chosen for type detection: the postal code of record 1 starts with
// a zero, heights mix whole and decimal numbers with an empty cell, and the last note holds an NEC
// special character.
const QString kAddress = QStringLiteral(
    u"会員番号,名前,カナ,年齢,郵便番号,身長,備考\r\n"
    u"1,山田太郎,ヤマダタロウ,30,0600001,170.5,\r\n"
    u"2,佐藤花子,サトウハナコ,25,1000001,158,\"二行の\r\n備考\"\r\n"
    u"3,中山一郎,ナカヤマイチロウ,52,5300001,,\r\n"
    u"4,高橋ゆき,タカハシユキ,19,9800001,160.25,㈱テスト\r\n");

// The same content in CP932 and in UTF-8 with a byte order mark must give identical fields and
// values. The .doc file must not be listed as a table.
TEST_F(TextDBTest, Cp932AndUtf8FilesListTheirTablesAndFieldsWithTypeCodes) {
    writeCp932(QStringLiteral("ADDR.CSV"), kAddress);
    write(QStringLiteral("addr_utf8.txt"), "\xEF\xBB\xBF" + kAddress.toUtf8());
    write(QStringLiteral("notes.doc"), "not a table");
    auto db = open();
    EXPECT_EQ(db->TableNames(), (QStringList{QStringLiteral("ADDR.CSV"), QStringLiteral("addr_utf8.txt")}));

    // Text sizes are the longest value counted in CP932 bytes, even for the UTF-8 file: ナカヤマイチロウ
    // has 8 characters of 2 bytes, which gives 16, and the four-character names give 8.
    const std::vector<TFieldDef> expected = {
        {QStringLiteral(u"会員番号"), ftInteger, 0}, {QStringLiteral(u"名前"), ftString, 8},
        {QStringLiteral(u"カナ"), ftString, 16},     {QStringLiteral(u"年齢"), ftInteger, 0},
        {QStringLiteral(u"郵便番号"), ftString, 7},  // leading zero: stays text
        {QStringLiteral(u"身長"), ftFloat, 0},        {QStringLiteral(u"備考"), ftMemo, 0},  // a line break: memo
    };
    for (const QString& table : db->TableNames()) {
        auto ds = db->OpenTable(table);
        EXPECT_EQ(fields(*ds), expected) << table.toStdString();
        ASSERT_EQ(ds->RecordCount(), 4);
        EXPECT_EQ(column(*ds, 1), L({u"山田太郎", u"佐藤花子", u"中山一郎", u"高橋ゆき"}));
        EXPECT_EQ(column(*ds, 4), L({u"0600001", u"1000001", u"5300001", u"9800001"}));
        // An empty number cell shows as empty text, not as 0, and the whole number 158 shows
        // without decimals although the column is a float.
        EXPECT_EQ(column(*ds, 5), L({u"170.5", u"158", u"", u"160.25"}));
        ds->First();
        ds->Next();
        // The cursor is on record 2 here. Its memo has a CRLF inside the quotes, and MemoLines
        // returns the two lines without it.
        EXPECT_EQ(ds->MemoLines(6), L({u"二行の", u"備考"}));
        EXPECT_EQ(ds->Value(3), QVariant(qlonglong{25}));
        ds->Last();
        EXPECT_EQ(ds->DisplayText(6), QStringLiteral(u"㈱テスト")) << "an NEC special character";
    }
    EXPECT_TRUE(db->Warnings().isEmpty());
    EXPECT_TRUE(prompt.Log().empty());
}

// Joins the SQL lines as a query generator would supply them and checks that quoting, named
// parameters and kana ordering work together.
TEST_F(TextDBTest, GeneratedQueryWithLikeBetweenAndOrderByRunsUnchanged) {
    writeCp932(QStringLiteral("ADDR.CSV"), kAddress);
    auto db = open();
    const QString t = QStringLiteral("ADDR.CSV");
    // The form the record queries generate: quoted names, one condition per line, ":ParamN".
    const QStringList sql = {
        QStringLiteral("SELECT * FROM ") + db->QuoteTable(t),
        QStringLiteral("WHERE"),
        QStringLiteral("("),
        QStringLiteral("(%1 LIKE :Param0)").arg(db->QuoteField(t, QStringLiteral(u"名前"))),
        QStringLiteral(")"),
        QStringLiteral("AND"),
        QStringLiteral("("),
        QStringLiteral("(%1 BETWEEN :Param1 AND :Param2)").arg(db->QuoteField(t, QStringLiteral(u"年齢"))),
        QStringLiteral(")"),
        QStringLiteral("ORDER BY ") + db->QuoteField(t, QStringLiteral(u"カナ")),
        QStringLiteral(";"),
    };
    EXPECT_EQ(sql[3], QStringLiteral(u"([ADDR.CSV].[名前] LIKE :Param0)"));
    const QString wild = db->LikeWildcard();
    // Two names contain 山, and their ages 30 and 52 both lie within 20 to 60, so both rows remain
    // and only the ORDER BY decides their sequence.
    TParams params = {{QStringLiteral("Param0"), ftString, wild + QStringLiteral(u"山") + wild},
                      {QStringLiteral("Param1"), ftInteger, qlonglong{20}},
                      {QStringLiteral("Param2"), ftInteger, QStringLiteral("60")}};  // text converts as the field's type
    auto ds = db->OpenQuery(sql, params);
    EXPECT_EQ(column(*ds, 1), L({u"中山一郎", u"山田太郎"})) << "ナカヤマ before ヤマダ";

    // BETWEEN compares integers as numbers: 9 < 19 < 25 although "19" < "9" as text.
    params = {{QStringLiteral("Param0"), ftString, QStringLiteral("%")},
              {QStringLiteral("Param1"), ftInteger, qlonglong{9}},
              {QStringLiteral("Param2"), ftInteger, qlonglong{25}}};
    ds = db->OpenQuery(sql, params);
    // Both bounds are inclusive: ages 19 and 25 stay, 30 and 52 drop out. サトウ sorts before タカハシ,
    // so 佐藤花子 comes first.
    EXPECT_EQ(column(*ds, 1), L({u"佐藤花子", u"高橋ゆき"}));

    // A value is bound, never pasted: quotes and SQL in it are only text.
    params[0].Value = QStringLiteral("%' OR 1=1 --");
    // The whole value acts as one LIKE pattern. No name matches it, hence no rows.
    EXPECT_EQ(db->OpenQuery(sql, params)->RecordCount(), 0);
}

// Checks that ORDER BY and the > operator follow the same collation, using words from different
// CP932 ranges.
TEST_F(TextDBTest, JapaneseTextSortsInCp932Order) {
    // Kanji in JIS order (亜 唖 阿 愛, not Unicode's 亜 唖 愛 阿), full-width letters before kana,
    // half-width katakana after the double-byte kana.
    const QStringList words = L({u"愛", u"阿", u"唖", u"亜", u"あい", u"あ", u"ア", u"ｱ", u"Ａ", u"A", u"a", u"１",
                               u"1", u"漢字", u"ー", u"ｰ", u"熙", u"髙", u"高"});
    QString csv = QStringLiteral(u"語\r\n");
    for (const QString& w : words) csv += w + QStringLiteral("\r\n");
    writeCp932(QStringLiteral("WORDS.CSV"), csv);

    QStringList expected = words;
    // The expected order is derived from the encoded bytes, not listed by hand. For instance あ is
    // 0x82A0, 亜 is 0x889F and half-width ｱ is the single byte 0xB1, so they sort in that sequence.
    std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) { return cp932::Encode(a) < cp932::Encode(b); });
    QStringList unicode = words;
    std::sort(unicode.begin(), unicode.end());
    ASSERT_NE(expected, unicode) << "the fixture must tell the two orders apart";

    auto db = open();
    auto ds = db->OpenQuery({QStringLiteral(u"SELECT [語] FROM [WORDS.CSV] ORDER BY [語]")}, {});
    EXPECT_EQ(column(*ds, 0), expected);
    ds = db->OpenQuery({QStringLiteral(u"SELECT [語] FROM [WORDS.CSV] WHERE [語] > :Param0 ORDER BY [語] DESC")},
                       {{QStringLiteral("Param0"), ftString, QStringLiteral(u"亜")}});
    // Prepending while walking the ascending list yields the descending one. The strict comparison
    // leaves 亜 itself out, as the query's > does.
    QStringList after;
    for (const QString& w : expected)
        if (cp932::Encode(w) > cp932::Encode(QStringLiteral(u"亜"))) after.prepend(w);
    EXPECT_EQ(column(*ds, 0), after) << "comparisons use the same order";
}

// Covers prefixes (AB after A), the empty string (first), two characters written as the same byte
// (equal) and characters without a CP932 form. The latter sort behind those that have one, and 😀
// before 😁 shows that two of them still have a fixed order between themselves.
TEST(Cp932Compare, OrdersByTheBytesAndPutsCharactersWithoutACp932FormLast) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int sign;
    } cases[] = {
        {u"A", u"B", -1},          {u"AB", u"A", 1},         {u"", u"A", -1},          {u"亜", u"阿", -1},
        {u"阿", u"愛", -1},        {u"ｱ", u"あ", 1},         {u"Ａ", u"あ", -1},        {u"\\", u"¥", 0},  // ¥ is written as 0x5C
        {u"∵", u"∵", 0},           {u"😀", u"龠", 1},        {u"😀", u"😁", -1},       {u"Ω", u"α", -1},
        {u"\u00e9", u"熙", 1},    // é has no CP932 form
    };
    for (const auto& c : cases) {
        // Only the sign of the result is checked, so it is reduced to -1, 0 or 1 before the
        // comparison.
        const int r = Cp932Compare(QStringView(c.a), QStringView(c.b));
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << QString::fromUtf16(c.a).toStdString() << " vs " << QString::fromUtf16(c.b).toStdString();
    }
    // NEC and IBM duplicates decode to one character, so the same text from either code is equal.
    EXPECT_EQ(Cp932Compare(cp932::Decode(HexBytes("ED40")), cp932::Decode(HexBytes("FA5C"))), 0);
}

// A statement is refused for one of two reasons, each with its own message: a second statement
// follows, or it is not a plain SELECT. A SELECT followed by a DELETE counts as the first kind.
// Trailing semicolons and comments are no second statement, and SELECTED shows that the keyword
// has to match as a whole word. WITH is refused even inside a subquery.
TEST_F(TextDBTest, OnlyOneReadOnlySelectRuns) {
    writeCp932(QStringLiteral("ADDR.CSV"), kAddress);
    auto db = open();
    const QString second = QStringLiteral(u"SQL文は一つしか実行できません");
    const QString other = QStringLiteral(u"SELECT文以外は実行できません");
    struct Case {
        const char16_t* sql;
        const QString* refusal;  // nullptr: runs
    } cases[] = {
        {u"SELECT * FROM [ADDR.CSV]; DELETE FROM [ADDR.CSV]", &second},
        {u"SELECT 1; SELECT 2", &second},
        {u"SELECT 1 ; ; -- done\n/* nothing more */ ", nullptr},
        {u"  /* note */ select count(*) from [ADDR.CSV]", nullptr},
        {u"DELETE FROM [ADDR.CSV]", &other},
        {u"UPDATE [ADDR.CSV] SET [年齢] = 0", &other},
        {u"INSERT INTO [ADDR.CSV] ([名前]) VALUES ('x')", &other},
        {u"DROP TABLE [ADDR.CSV]", &other},
        {u"CREATE TABLE x (a)", &other},
        {u"PRAGMA table_info([ADDR.CSV])", &other},
        {u"ATTACH DATABASE '/tmp/x.db' AS x", &other},
        {u"VACUUM", &other},
        {u"BEGIN", &other},
        {u"EXPLAIN SELECT 1", &other},
        {u"WITH c(x) AS (SELECT 1) SELECT * FROM c", &other},
        {u"SELECT * FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c)", &other},
        {u"SELECTED", &other},
    };
    for (const auto& c : cases) {
        const QString sql = QString::fromUtf16(c.sql);
        try {
            auto ds = db->OpenQuery({sql}, {});
            EXPECT_EQ(c.refusal, nullptr) << "ran: " << sql.toStdString();
        } catch (const EDBEngineError& e) {
            // Reached when the engine refused the text. A null refusal means the statement had to
            // run, so the assertion prints the engine's message to show why it did not.
            ASSERT_NE(c.refusal, nullptr) << sql.toStdString() << ": " << e.Message().toStdString();
            EXPECT_EQ(e.Message(), *c.refusal) << sql.toStdString();
        }
    }
    EXPECT_EQ(db->OpenTable(QStringLiteral("ADDR.CSV"))->RecordCount(), 4) << "nothing was changed";
    // Beginning with SELECT is not enough: this function call has to fail too.
    EXPECT_THROW(db->OpenQuery({QStringLiteral("SELECT load_extension('libx')")}, {}), EDBEngineError);
}

TEST_F(TextDBTest, ParametersAreCheckedAndNamesWithQuoteCharactersWork) {
    // The header names hold a closing bracket and a double quote, the two characters that clash
    // with the engine's quoting styles.
    write(QStringLiteral("we]ird\"name.csv"), "a]b,c\"d\r\n1,x\r\n2,y\r\n");
    auto db = open();
    const QString t = QStringLiteral("we]ird\"name.csv");
    // A name with a closing bracket cannot stand between brackets, so it is put in double quotes
    // and its own double quote is doubled. The next check shows that plain names get brackets.
    EXPECT_EQ(db->QuoteTable(t), QStringLiteral("\"we]ird\"\"name.csv\""));
    EXPECT_EQ(db->QuoteField(QStringLiteral("T"), QStringLiteral("f")), QStringLiteral("[T].[f]"));
    auto ds = db->OpenQuery({QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :v")
                                 .arg(db->QuoteField(t, QStringLiteral("c\"d")), db->QuoteTable(t), db->QuoteName(QStringLiteral("a]b")))},
                            {{QStringLiteral("v"), ftInteger, qlonglong{2}}});
    // The condition a]b = 2 selects the second record, whose other column is y.
    EXPECT_EQ(column(*ds, 0), QStringList{QStringLiteral("y")});

    const QStringList sql = {QStringLiteral("SELECT * FROM %1 WHERE %2 = :Param0").arg(db->QuoteTable(t), db->QuoteName(QStringLiteral("a]b")))};
    EXPECT_THROW(db->OpenQuery(sql, {}), EDBEngineError) << "a parameter without a value";
    // Text that does not convert to the declared integer type raises an error and is not bound as
    // text.
    EXPECT_THROW(db->OpenQuery(sql, {{QStringLiteral("Param0"), ftInteger, QStringLiteral("zwei")}}), EDBEngineError);
    EXPECT_THROW(db->OpenQuery({QStringLiteral("SELECT * FROM %1 WHERE 1 = ?").arg(db->QuoteTable(t))}, {}), EDBEngineError);
    EXPECT_EQ(db->OpenQuery(sql, {{QStringLiteral("param0"), ftInteger, qlonglong{1}}})->RecordCount(), 1) << "names without case";
}

// Record numbers start at 0, so the four records are 0 to 3. MoveBy returns the distance actually
// moved, with its sign.
TEST_F(TextDBTest, CursorMovesLikeADataset) {
    writeCp932(QStringLiteral("ADDR.CSV"), kAddress);
    auto db = open();
    auto ds = db->OpenTable(QStringLiteral("addr.csv"));  // listed names are found without case
    EXPECT_TRUE(ds->Bof());
    EXPECT_FALSE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 0);
    EXPECT_EQ(ds->MoveBy(2), 2);
    EXPECT_EQ(ds->RecNo(), 2);
    // From record 2 only one step is left. Trying to go further sets Eof, while the cursor stays
    // on the last record, 3.
    EXPECT_EQ(ds->MoveBy(5), 1) << "only as far as there are records";
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 3);
    EXPECT_EQ(ds->MoveBy(-10), -3);
    EXPECT_TRUE(ds->Bof());
    ds->Last();
    // Last() sets Eof at once, without a further Next(). Stepping back with Prior() clears it
    // again.
    EXPECT_TRUE(ds->Eof());
    ds->Prior();
    EXPECT_FALSE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 2);

    // WHERE 0 keeps no row, but the columns remain known. An empty result is at its beginning and
    // its end at the same time, has record number -1, and reads its fields as null.
    auto empty = db->OpenQuery({QStringLiteral("SELECT * FROM [ADDR.CSV] WHERE 0")}, {});
    EXPECT_EQ(empty->FieldCount(), 7);
    EXPECT_TRUE(empty->Eof());
    EXPECT_TRUE(empty->Bof());
    EXPECT_EQ(empty->RecNo(), -1);
    EXPECT_EQ(empty->MoveBy(1), 0);
    EXPECT_TRUE(empty->IsNull(0));
    EXPECT_EQ(empty->FindField(QStringLiteral(u"年齢")), 3);
    EXPECT_EQ(empty->FindField(QStringLiteral("none")), -1);
    EXPECT_THROW(db->OpenTable(QStringLiteral("MISSING.CSV")), EDBEngineError);
}

// Computed columns have no source field to copy a type from. The text size 12 is the longest name,
// 8 bytes, plus さん with 4 bytes.
TEST_F(TextDBTest, ComputedColumnsTakeTheirTypeFromTheirValues) {
    writeCp932(QStringLiteral("ADDR.CSV"), kAddress);
    auto db = open();
    auto ds = db->OpenQuery({QStringLiteral(u"SELECT count(*) AS n, avg([身長]) AS h, [名前] || 'さん' AS s, "
                                            u"max([年齢]) AS m FROM [ADDR.CSV]")},
                            {});
    EXPECT_EQ(fields(*ds), (std::vector<TFieldDef>{{QStringLiteral("n"), ftInteger, 0},
                                                   {QStringLiteral("h"), ftFloat, 0},
                                                   {QStringLiteral("s"), ftString, 12},
                                                   {QStringLiteral("m"), ftInteger, 0}}));
    EXPECT_EQ(ds->DisplayText(0), QStringLiteral("4"));
    EXPECT_EQ(ds->DisplayText(3), QStringLiteral("52")) << "max of a column keeps the column's type";
}

// The reader must continue after bytes it cannot decode and tell where they were.
TEST_F(TextDBTest, BytesThatAreNotCharactersAreReportedWithTheirLine) {
    QByteArray bytes = cp932::Encode(QStringLiteral(u"名前,年齢\r\n山田,30\r\n"));
    bytes += "\x82\x20\x82\xA0,40\r\n";  // 0x82 0x20 is no character
    write(QStringLiteral("BAD.CSV"), bytes);
    auto db = open();
    auto ds = db->OpenTable(QStringLiteral("BAD.CSV"));
    ds->Last();
    // The lone lead byte becomes U+FFFD, the 0x20 after it survives as a space, and reading
    // resumes with 0x82 0xA0, which is あ.
    EXPECT_EQ(ds->DisplayText(0), QStringLiteral(u"\uFFFD あ"));
    ASSERT_EQ(db->Warnings().size(), 1);
    EXPECT_TRUE(db->Warnings()[0].contains(QStringLiteral(u"「BAD.CSV」の 3 行目"))) << db->Warnings()[0].toStdString();
    ASSERT_EQ(prompt.Log().size(), 1u) << "shown to the user";
    EXPECT_EQ(prompt.Log()[0].Kind, QStringLiteral("warning"));
}

// Each unusable location has its own message. ADD_FAILURE is reached only when no exception was
// thrown.
TEST_F(TextDBTest, LocationsThatHoldNoTablesAreRefused) {
    TConnectParams p;
    p.Kind = TDatabaseKind::Text;
    p.Location = dir.filePath(QStringLiteral("nowhere"));
    try {
        OpenDbConnection(p);
        ADD_FAILURE();
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.Message(), p.Location + QStringLiteral(u"は存在しません"));
    }
    write(QStringLiteral("x.doc"), "x");
    p.Location = dir.filePath(QStringLiteral("x.doc"));
    try {
        OpenDbConnection(p);
        ADD_FAILURE();
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.Message(), p.Location + QStringLiteral(u"はディレクトリではありません"));
    }
    // The folder exists now but holds only x.doc, which does not count as a table.
    try {
        open();
        ADD_FAILURE();
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral(u"データベース内にテーブルが一つもありません"));
    }
    write(QStringLiteral("ONLY.CSV"), "a\r\n1\r\n");
    EXPECT_THROW(open(TDatabaseKind::SchemaText), EDBEngineError) << "the schema text kind reads *.txt only";
    p.Kind = TDatabaseKind::Access;
    p.Location = dir.path();
    EXPECT_THROW(OpenDbConnection(p), EDBEngineError);
}

// The copy must keep the source's field types and sizes, not work them out again differently. The
// filter leaves the ages 30, 25 and 52, which come back as 52, 30, 25.
TEST_F(TextDBTest, ATemporaryCopyHoldsTheRowsOfAnyDataset) {
    writeCp932(QStringLiteral("ADDR.CSV"), kAddress);
    auto db = open();
    auto source = db->OpenQuery({QStringLiteral(u"SELECT [名前], [年齢], [身長] FROM [ADDR.CSV] WHERE [年齢] > 20")}, {});
    auto copy = TMemoryDatabase::CreateCopy(*source, QStringLiteral("DBTEMP.DB"));
    EXPECT_EQ(copy->TableNames(), QStringList{QStringLiteral("DBTEMP.DB")});
    auto ds = copy->OpenQuery({QStringLiteral("SELECT * FROM [DBTEMP.DB] ORDER BY [DBTEMP.DB].[年齢] DESC")}, {});
    EXPECT_EQ(fields(*ds), fields(*source));
    EXPECT_EQ(column(*ds, 0), L({u"中山一郎", u"山田太郎", u"佐藤花子"}));
}

TEST_F(TextDBTest, QuotedValuesPutTogetherSurviveTheNextRecord) {
    // The engine takes each row's values as views: a value rebuilt from doubled quotes or from
    // text after its closing quote must still hold its own characters when the next record
    // reuses the reader's buffers, at every position of the record and across the 8-character
    // steps of the value search.
    writeCp932(QStringLiteral("Q.CSV"),
               QStringLiteral(u"a,b,c,d\r\n"
                              u"\"言う\"\"はい\"\"\",\"前\"後ろ,\"カンマ,入り\",\"\"\r\n"
                              u"\"x\"\"\",\"\"後だけ,\"とても長い値の途中に\"\"引用符\"\"がある\",ふつうの値十文字以上ある\r\n"
                              u"3,4,5,\"閉じていない最後の値"));
    auto db = open();
    auto ds = db->OpenTable(QStringLiteral("Q.CSV"));
    ASSERT_EQ(ds->RecordCount(), 3);
    EXPECT_EQ(column(*ds, 0), L({u"言う\"はい\"", u"x\"", u"3"}));
    // Text after a closing quote is appended to the value: "前"後ろ gives 前後ろ, and an empty quoted
    // part followed by 後だけ gives just 後だけ.
    EXPECT_EQ(column(*ds, 1), L({u"前後ろ", u"後だけ", u"4"}));
    EXPECT_EQ(column(*ds, 2), L({u"カンマ,入り", u"とても長い値の途中に\"引用符\"がある", u"5"}));
    // The last value has an opening quote but neither a closing one nor a line end. It runs to the
    // end of the file and is still returned.
    EXPECT_EQ(column(*ds, 3), L({u"", u"ふつうの値十文字以上ある", u"閉じていない最後の値"}));
    ASSERT_EQ(db->Warnings().size(), 1) << "the open quote is reported once, not once per walk";
    EXPECT_TRUE(db->Warnings()[0].contains(QStringLiteral(u"4 行目から始まる引用符"))) << db->Warnings()[0].toStdString();
}

// Cancelling must end the running query with its own message and leave the connection usable.
TEST_F(TextDBTest, ACancelledQueryStops) {
    writeCp932(QStringLiteral("ADDR.CSV"), kAddress);
    // Built directly with its table provider, so that the test holds the concrete database on
    // which it sets the cancel check.
    TMemoryDatabase db(TDatabaseKind::Text, dir.path(), std::make_unique<TTextTableProvider>(TDatabaseKind::Text, dir.path()));
    int asked = 0;
    // Says yes from the third call on, so the query is stopped after it has started to run and not
    // at the first question.
    db.SetCancelCheck([&] { return ++asked >= 3; });
    // Joining the 4 records with themselves eight times gives 4 to the power of 8, or 65536, rows:
    // enough work for the check to be asked repeatedly.
    const QStringList sql = {QStringLiteral("SELECT count(*) FROM [ADDR.CSV] a, [ADDR.CSV] b, [ADDR.CSV] c, [ADDR.CSV] d, "
                                            "[ADDR.CSV] e, [ADDR.CSV] f, [ADDR.CSV] g, [ADDR.CSV] h")};
    try {
        db.OpenQuery(sql, {});
        ADD_FAILURE() << "not stopped";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral(u"中止しました"));
    }
    // The check has to be removed before the second run. The counter is already at 3 or more, so
    // it would stop the query again.
    db.SetCancelCheck(nullptr);
    auto ds = db.OpenQuery(sql, {});
    EXPECT_EQ(ds->DisplayText(0), QStringLiteral("65536")) << "the engine works on after a stop";
}

}  // namespace
