// Generated SQL (golden lines on the native Access dialect and on ours), the query settings'
// streams, Validate with and without repair, direct SQL rules and the quoting retry.

#include "merge/PutinDB.h"
#include "merge/SQLSetting.h"

#include "foundation/Codec.h"
#include "foundation/Stream.h"

#include "common/ScriptedPrompt.h"
#include "common/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// ASSERT_TRUE returns only from this helper when the file can't be opened. The caller goes on
// without the file, so the first failure reported is the one to read.
void writeCp932(const QDir& dir, const QString& name, const QString& text) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cp932::Encode(text));
}

// Builds a constraint with a single alternative. The second value matters to a two-sided operator
// such as coBetween; the others here leave it empty. The pointer is unique, so each call makes a
// constraint for one field, and ownership passes to the field list.
std::unique_ptr<TGeneralConst> one(uint16_t op, const QString& v, const QString& v2 = {}) {
    auto c = std::make_unique<TGeneralConst>();
    c->alternatives.push_back({op, v, v2});
    return c;
}

// The setting of the example: 名前 contains 山 and 年齢 between 20 and 30 on table T.
TEasySQL example(const QString& table) {
    // The hand-set types drive the generated SQL: ftInteger makes the BETWEEN bounds bind as
    // numbers, and the ftMemo on 備考 gives a field-list query a column it has to leave out.
    TEasySQL s;
    s.tableName = table;
    s.fields.Add(QStringLiteral(u"番号"), ftInteger);
    s.fields.Add(QStringLiteral(u"名前"), ftString, one(coLike, QStringLiteral(u"山")));
    s.fields.Add(QStringLiteral(u"年齢"), ftInteger, one(coBetween, QStringLiteral("20"), QStringLiteral("30")));
    s.fields.Add(QStringLiteral(u"備考"), ftMemo);
    return s;
}

// Gives each test its own directory with one CSV table and a database opened on it, so a test that
// changes its settings can't disturb the next one.
class QueryDB : public ::testing::Test {
protected:
    void SetUp() override {
        // Three names contain 山 and one of those has age 52, so both halves of the example's
        // condition have something to reject. The ages 30 and 20 sit exactly on the BETWEEN
        // bounds. Row 4 also carries brackets in its name, to show that data with brackets passes
        // through unharmed.
        writeCp932(QDir(dir.path()), QStringLiteral("T.csv"),
                   QStringLiteral(u"番号,名前,年齢,備考\r\n1,山田太郎,30,a\r\n2,佐藤花子,25,b\r\n3,中山一郎,52,c\r\n4,山本[次郎],20,d\r\n"));
        db = OpenDatabase(static_cast<uint8_t>(TDatabaseKind::Text), dir.path());
    }
    // Walks the whole dataset from First, so it works wherever the cursor stood, and leaves the
    // cursor at the end. Values come back as display text, which is why numbers are compared as
    // strings.
    QStringList column(IDataSet& ds, const QString& field) {
        QStringList out;
        const int f = ds.FindField(field);
        for (ds.First(); !ds.Eof(); ds.Next()) out << ds.DisplayText(f);
        return out;
    }
    // Members are destroyed in reverse order, so db is released before dir deletes the files it
    // was opened on. Keep dir declared first.
    QTemporaryDir dir;
    TScriptedPrompt prompt;
    std::unique_ptr<TPutinDatabase> db;
};

TEST(GeneratedSql, TheExampleOnTheNativeAccessDialect) {
    QStringList lines;
    TParams params;
    example(QStringLiteral("T")).BuildSQL(NativeAccessDialect(), QStringLiteral("T"), false, lines, params);
    // The builder emits one list entry per piece, so the split into lines is part of what is
    // compared. Each constrained field gets its own parentheses, and parameter numbers run on
    // across fields: LIKE takes Param0, BETWEEN takes Param1 and Param2.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("SELECT * FROM [T]"), QStringLiteral("WHERE"), QStringLiteral("("),
                                  QStringLiteral(u"([T].[名前] LIKE :Param0)"), QStringLiteral(")"), QStringLiteral("AND"), QStringLiteral("("),
                                  QStringLiteral(u"([T].[年齢] BETWEEN :Param1 AND :Param2)"), QStringLiteral(")"), QStringLiteral(";")}));
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params[0].Name, QStringLiteral("Param0"));
    // The setting stores the bare 山. The wildcards are added while the SQL is built, in the form
    // the dialect asks for, here asterisks.
    EXPECT_EQ(params[0].Value.toString(), QStringLiteral(u"*山*"));
    EXPECT_EQ(params[1].Value.toLongLong(), 20);
    EXPECT_EQ(params[1].DataType, ftInteger);
    EXPECT_EQ(params[2].Value.toLongLong(), 30);
}

TEST_F(QueryDB, TheExampleOnOurEngineRunsWithEscapedWildcards) {
    QStringList lines;
    TParams params;
    TEasySQL s = example(QStringLiteral("T.csv"));
    s.BuildSQL(*db, QStringLiteral("T.csv"), false, lines, params);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("SELECT * FROM [T.csv]"), QStringLiteral("WHERE"), QStringLiteral("("),
                                  QStringLiteral(u"([T.csv].[名前] LIKE :Param0 ESCAPE '\\')"), QStringLiteral(")"), QStringLiteral("AND"),
                                  QStringLiteral("("), QStringLiteral(u"([T.csv].[年齢] BETWEEN :Param1 AND :Param2)"), QStringLiteral(")"),
                                  QStringLiteral(";")}));
    EXPECT_EQ(params[0].Value.toString(), QStringLiteral(u"%山%"));
    auto ds = s.OpenDataset(*db, false);
    // 山 leaves rows 1, 3 and 4, then the age condition drops row 3 with 52. Rows 1 and 4 remain
    // with 30 and 20, which shows that both bounds are inclusive.
    EXPECT_EQ(column(*ds, QStringLiteral(u"名前")), (QStringList{QStringLiteral(u"山田太郎"), QStringLiteral(u"山本[次郎]")}));

    // Field-list queries select the fields that can be shown; sorting; DESC.
    s.sortFields = {{QStringLiteral(u"年齢"), true}, {QStringLiteral(u"名前"), false}};
    // The same lines and params are passed in again. BuildSQL has to replace their contents, since
    // the checks below expect the new SELECT at the front.
    s.BuildSQL(*db, QStringLiteral("T.csv"), true, lines, params);
    // 備考 is missing because its type is ftMemo. The remaining fields keep the order in which they
    // were added.
    EXPECT_EQ(lines.first(), QStringLiteral(u"SELECT [T.csv].[番号],[T.csv].[名前],[T.csv].[年齢] FROM [T.csv]"));
    // Each sort field takes a line of its own, and from the second on the line starts with the
    // comma. The semicolon always closes the list, so the last three entries hold the whole sort
    // clause.
    EXPECT_EQ(lines.mid(lines.size() - 3),
              (QStringList{QStringLiteral(u"ORDER BY [T.csv].[年齢] DESC"), QStringLiteral(u", [T.csv].[名前]"), QStringLiteral(";")}));
    ds = s.OpenDataset(*db, true);
    EXPECT_EQ(ds->FieldCount(), 3);
    EXPECT_EQ(column(*ds, QStringLiteral(u"年齢")), (QStringList{QStringLiteral("30"), QStringLiteral("20")}));
}

TEST(GeneratedSql, NamesAndLikeValuesAreEscaped) {
    // A table whose fields are all memo or binary selects "*" for a field-list query too.
    TEasySQL memo;
    memo.tableName = QStringLiteral("M");
    memo.fields.Add(QStringLiteral("A"), ftMemo);
    memo.fields.Add(QStringLiteral("B"), ftGraphic);
    memo.sortFields = {{QStringLiteral("A"), false}};
    QStringList lines;
    TParams params;
    memo.BuildSQL(NativeAccessDialect(), QStringLiteral("M"), true, lines, params);
    EXPECT_EQ(lines.first(), QStringLiteral("SELECT * FROM [M]"));

    // Only the closing bracket ends a bracketed name, so only it is doubled: a]b becomes [a]]b]
    // and c] becomes [c]]].
    EXPECT_EQ(NativeAccessDialect().QuoteField(QStringLiteral("a]b"), QStringLiteral("c]")), QStringLiteral("[a]]b].[c]]]"));
    // On this dialect a special character is made literal by a bracket pair around it. The text
    // 5*[?# turns into 5[*][[][?][#], and the outer asterisks stay bare because they are the real
    // wildcards.
    EXPECT_EQ(NativeAccessDialect().ContainsPattern(QStringLiteral("5*[?#")), QStringLiteral("*5[*][[][?][#]*"));
    // Quoting and pattern building need no open connection, so an object that was never opened is
    // enough.
    TBDENativeDatabase closed;
    EXPECT_EQ(closed.QuoteTable(QStringLiteral("x]")), QStringLiteral("[x]]]"));
    // This dialect puts a backslash before each percent sign, underscore and backslash. The
    // backslash must be covered too, as it is the ESCAPE character of the generated LIKE.
    EXPECT_EQ(closed.ContainsPattern(QStringLiteral("50%_\\")), QStringLiteral("%50\\%\\_\\\\%"));

    // A boolean constraint binds a boolean; a memo takes no condition.
    TSqlParams p;
    TBooleanConst yes;
    // BuildSQL of a constraint appends to the list instead of replacing it, and lines still holds
    // the memo query from above, hence the look at last().
    yes.BuildSQL(NativeAccessDialect(), QStringLiteral("T"), p, lines, QStringLiteral("F"), ftBoolean);
    EXPECT_EQ(lines.last(), QStringLiteral("([T].[F] = :Param0)"));
    EXPECT_EQ(p.Params[0].Value.typeId(), QMetaType::Bool);
    EXPECT_THROW(p.Add(ftMemo, QStringLiteral("x")), EPutinInfoException);
    // The whole text has to be a number; leading digits followed by a letter are refused, not cut
    // to 1.
    EXPECT_THROW(p.Add(ftInteger, QStringLiteral("1x")), EConvertError);
    // The name is Param1, so the two refused values above used up no number. A gap here would part
    // the names in the SQL from the list of bound values.
    EXPECT_EQ(p.Add(ftDate, QStringLiteral("2024/1/5")), QStringLiteral("Param1"));
    EXPECT_EQ(p.Params[1].Value.toDate(), QDate(2024, 1, 5));
}

TEST_F(QueryDB, WithoutConditionsTheTableOpensAsItIs) {
    TEasySQL s;
    s.tableName = QStringLiteral("T.csv");
    s.ReadFields(*db);
    // Fields read from the table carry no constraint and no sort field is set, so there is nothing
    // a SELECT would add.
    EXPECT_FALSE(s.NeedsQuery());
    auto ds = s.OpenDataset(*db, true);
    EXPECT_EQ(ds->FieldCount(), 4) << "the whole table, not a field-list query";
    EXPECT_EQ(ds->RecordCount(), 4);
}

TEST_F(QueryDB, ValidateReportsAndRepairs) {
    TEasySQL s = example(QStringLiteral("T.csv"));
    // Drops the hand-typed list so that the types come from the table itself; the first Validate
    // then has a setting that really matches.
    s.fields = TFieldList();
    s.ReadFields(*db);
    s.fields.Info(s.fields.IndexOf(QStringLiteral(u"名前"))).constraint = one(coEqual, QStringLiteral("x"));
    s.sortFields = {{QStringLiteral(u"年齢"), false}};
    QString message;
    s.Validate(*db, false, message);
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();

    // A sort field whose name changed, and a constraint on a field whose type changed.
    s.sortFields.push_back({QStringLiteral(u"旧名"), true});
    // The CSV column is inferred as integer, so declaring it ftString stands for a table whose
    // column type has changed since the setting was saved.
    s.fields.Info(s.fields.IndexOf(QStringLiteral(u"番号"))) = {ftString, one(coEqual, QStringLiteral("1"))};
    s.Validate(*db, false, message);
    EXPECT_EQ(message, QStringLiteral(u"データベースの構造が以前と異なります\r抽出条件あるいは並べ替え条件が失われました\r再設定してください"));
    EXPECT_EQ(s.sortFields.size(), 2u) << "without repair nothing changes";
    s.Validate(*db, true, message);
    // Repair still fills the message. A caller can use the repaired setting at once and also tell
    // the user that conditions were lost.
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(s.sortFields, (std::vector<TSortField>{{QStringLiteral(u"年齢"), false}}));
    EXPECT_EQ(s.fields.Info(s.fields.IndexOf(QStringLiteral(u"番号"))).fieldType, ftInteger);
    EXPECT_FALSE(s.fields.Info(s.fields.IndexOf(QStringLiteral(u"番号"))).constraint) << "the mismatched constraint is dropped";
    EXPECT_TRUE(s.fields.Info(s.fields.IndexOf(QStringLiteral(u"名前"))).constraint) << "the matching one moves onto the new list";
    // A second run finds nothing left to report, and it also empties the message left over from
    // the run before.
    s.Validate(*db, false, message);
    EXPECT_TRUE(message.isEmpty());

    // The table is gone: with repair the first table is taken.
    s.tableName = QStringLiteral("gone.csv");
    s.Validate(*db, true, message);
    EXPECT_EQ(message, QStringLiteral(u"テーブル「gone.csv」が無くなっています\r再設定してください"));
    EXPECT_EQ(s.tableName, QStringLiteral("T.csv"));
    // Taking another table also rereads its fields, so the list has the four columns of T.csv.
    EXPECT_EQ(s.fields.Count(), 4);
}

TEST_F(QueryDB, DirectSqlRunsOnlyOneReadOnlySelect) {
    TDirectSQL d;
    // The field list exists only after a successful OpenDataset, because direct SQL has no other
    // source for its columns.
    EXPECT_THROW(d.GetFieldList(), EPutinInfoException);
    try {
        d.OpenDataset(*db, false);
        FAIL();
    } catch (const EPutinInfoException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral(u"何も入力されていません"));
    }
    // Lower case on purpose: the check of the first word must not depend on case, and select in
    // lower case is accepted further down.
    d.lines = {QStringLiteral("delete from [T.csv]")};
    try {
        d.OpenDataset(*db, false);
        FAIL();
    } catch (const EPutinInfoException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral(u"最初の語句はSELECTでなければいけません"));
    }
    for (const char* sql : {"SELECT 1; DELETE FROM [T.csv]", "SELECT * FROM [T.csv]; PRAGMA query_only=0", "select * from pragma_table_info('T.csv')"}) {
        d.lines = {QString::fromLatin1(sql)};
        EXPECT_THROW(d.OpenDataset(*db, false), EDBEngineError) << sql;
    }
    // The statement is spread over two entries, which have to be joined with a separator so that
    // the words at the seam stay apart.
    d.lines = {QStringLiteral("select [名前]"), QStringLiteral("from [T.csv] order by [番号] desc")};
    auto ds = d.OpenDataset(*db, false);
    EXPECT_EQ(ds->RecordCount(), 4);
    ASSERT_TRUE(d.fields.has_value());
    EXPECT_EQ(d.GetFieldList().Name(0), QStringLiteral(u"名前"));
}

// A connection that records the SQL it is given and refuses what holds a bracket or a quote.
class TPickyConnection : public IDbConnection {
public:
    QStringList Seen;
    QChar Refuse[2] = {QLatin1Char('['), QLatin1Char('"')};
    TDatabaseKind Kind() const override { return TDatabaseKind::Text; }
    QString Location() const override { return {}; }
    QStringList TableNames() override { return {}; }
    std::unique_ptr<IDataSet> OpenTable(const QString&) override { throw EDBEngineError(QStringLiteral("table")); }
    std::unique_ptr<IDataSet> OpenQuery(const QStringList& sql, const TParams&) override {
        Seen << sql.join(QLatin1Char(' '));
        // Refused text and accepted text both end in an exception, but with different messages, so
        // the caller can tell that the last form got through the bracket and quote test.
        if (Seen.last().contains(Refuse[0]) || Seen.last().contains(Refuse[1])) throw EDBEngineError(QStringLiteral("refused"));
        throw EDBEngineError(QStringLiteral("ran"));  // the last form is passed on with its own failure
    }
    QString QuoteName(const QString& n) const override { return n; }
    QString LikeWildcard() const override { return QStringLiteral("%"); }
};

TEST(GeneratedSql, BracketsThenDoubleQuotesThenNone) {
    TPickyConnection c;
    try {
        OpenQueryWithRetry(c, {QStringLiteral(u"SELECT * FROM [T] WHERE [T].[名前] = :Param0")}, {});
        FAIL();
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("ran"));
    }
    // Seen records each attempt in order. The parameter name keeps its form in all three, since
    // only the quoting around table and field names is rewritten.
    EXPECT_EQ(c.Seen, (QStringList{QStringLiteral(u"SELECT * FROM [T] WHERE [T].[名前] = :Param0"),
                                   QStringLiteral(u"SELECT * FROM \"T\" WHERE \"T\".\"名前\" = :Param0"),
                                   QStringLiteral(u"SELECT * FROM T WHERE T.名前 = :Param0")}));
}

TEST(SqlStreams, EasySqlRoundTripAndGoldenBytes) {
    TEasySQL s;
    s.tableName = QStringLiteral("T");
    s.fields.Add(QStringLiteral("A"), ftInteger, one(coBetween, QStringLiteral("1"), QStringLiteral("2")));
    auto yes = std::make_unique<TBooleanConst>();
    s.fields.Add(QStringLiteral("B"), ftBoolean, std::move(yes));
    s.fields.Add(QStringLiteral("C"), ftString);
    s.sortFields = {{QStringLiteral("C"), true}};
    QByteArray bytes;
    {
        BinaryWriter w(&bytes);
        s.SaveToStream(w);
    }
    // Numbers are little-endian and a string is a four-byte length followed by its bytes, so "T"
    // is 01000000 54. The constraint kind comes before its contents: 0000 for the general one,
    // 0100 for the boolean one.
    EXPECT_EQ(ToHex(bytes), ToHex(HexBytes({"00000000", "01000000 54",     // version, "T"
                                            "0000 0300",                      // field list: version, 3 fields
                                            "0100 01000000 41 0300",          // A, integer, constrained
                                            "0000 0000 0100 0600 01000000 31 01000000 32",  // general: BETWEEN 1 2
                                            "0100 01000000 42 0500 0100 0100",  // B, boolean constraint true
                                            "0000 01000000 43 0100",          // C
                                            "0100 0100 01000000 43"})));      // one sort field, descending
    TEasySQL back;
    BinaryReader r(bytes);
    back.LoadFromStream(r);
    EXPECT_TRUE(r.AtEnd());
    QByteArray again;
    {
        BinaryWriter w(&again);
        back.SaveToStream(w);
    }
    // Comparing the bytes saved again covers every stored value at once, without a comparison of
    // the settings field by field.
    EXPECT_EQ(again, bytes);

    // Damaged streams: another constraint kind, a version, an unknown operator.
    auto load = [](QByteArray b) {
        TEasySQL x;
        BinaryReader rr(b);
        x.LoadFromStream(rr);
    };
    QByteArray kind = bytes;
    // Offset 22 is the constraint kind of field A: 4 bytes version, 5 for "T", 4 for the list
    // header, 2 for the flag, 5 for "A" and 2 for the type. Kinds 0 and 1 are in use, so 2 is
    // unknown.
    kind[22] = 2;
    try {
        load(kind);
        FAIL();
    } catch (const EPutinInfoException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TConstraint.ClassLoadFromStream"));
    }
    QByteArray version = bytes;
    version[0] = 1;
    EXPECT_THROW(load(version), EDataFileException);
    QByteArray op = bytes;
    // Offset 28 is the operator, six bytes after the kind; it holds 6 for BETWEEN. A change to the
    // layout before it moves both offsets.
    op[28] = 9;
    EXPECT_THROW(load(op), EDataFileException);
    // Cutting three bytes removes the sort field's name and half of its length, so the reader runs
    // out in the middle of a number.
    EXPECT_THROW(load(bytes.left(bytes.size() - 3)), Exception);
}

TEST(SqlStreams, DirectSqlNeedsToHaveBeenOpened) {
    TDirectSQL d;
    d.lines = {QStringLiteral("SELECT 1")};
    QByteArray bytes;
    BinaryWriter w(&bytes);
    EXPECT_THROW(d.SaveToStream(w), EPutinInfoException);
    TDirectSQL other;
    EXPECT_THROW(other.Assign(d), EPutinInfoException);
    d.fields = TFieldList();
    d.fields->Add(QStringLiteral("1"), ftInteger);
    // This uses the writer of the failed save, and the load below starts at the first byte. It
    // works only if the refused SaveToStream threw before writing anything.
    d.SaveToStream(w);
    TDirectSQL back;
    BinaryReader r(bytes);
    back.LoadFromStream(r);
    EXPECT_EQ(back.lines, d.lines);
    EXPECT_EQ(back.GetFieldList().Count(), 1);
}

}  // namespace
