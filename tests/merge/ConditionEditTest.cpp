// The condition editor's rules: which fields and operators it offers, the listed texts, adding,
// removing and clearing, refused values, and the query it leaves selecting the right records of
// a CP932 CSV (every operator, a range, contains, alternatives ORed and fields ANDed, a field
// name holding quotes and a bracket).

#include "merge/PutinDB.h"
#include "merge/wizard/ConditionEdit.h"

#include "foundation/Codec.h"
#include "foundation/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString u(const char16_t* s) { return QString::fromUtf16(s); }

// Seven fields, of which the memo, graphic and BLOB ones are not offered by the editor. They sit
// between the others on purpose, so an editor index differs from a query index: editor fields 0,
// 1, 2 and 3 are query fields 0, 2, 4 and 5.
TEasySQL mixedFields() {
    TEasySQL sql;
    sql.tableName = QStringLiteral("T");
    sql.fields.Add(u(u"都道府県"), ftString);
    sql.fields.Add(u(u"備考"), ftMemo);
    sql.fields.Add(u(u"年齢"), ftInteger);
    sql.fields.Add(u(u"写真"), ftGraphic);
    sql.fields.Add(u(u"会員"), ftBoolean);
    sql.fields.Add(u(u"登録日"), ftDate);
    sql.fields.Add(u(u"資料"), ftBlob);
    return sql;
}

TEST(ConditionEdit, FieldsAndOperatorsOffered) {
    TEasySQL sql = mixedFields();
    TConditionEditLogic logic(sql);
    ASSERT_EQ(logic.Fields(), (QStringList{u(u"都道府県"), u(u"年齢"), u(u"会員"), u(u"登録日")}));
    const std::vector<uint16_t> comparisons{coEqual, coNotEqual, coLess, coLessEqual, coGreater, coGreaterEqual, coBetween};
    std::vector<uint16_t> text = comparisons;
    text.push_back(coLike);
    EXPECT_EQ(logic.Operators(0), text);
    EXPECT_EQ(logic.Operators(1), comparisons);
    // A truth value has no operators to choose from; its condition is set through SetBoolean
    // instead of AddAlternative.
    EXPECT_EQ(logic.Operators(2), std::vector<uint16_t>{});
    EXPECT_EQ(logic.Operators(3), comparisons);
    EXPECT_FALSE(logic.IsBoolean(0));
    EXPECT_TRUE(logic.IsBoolean(2));
}

TEST(ConditionEdit, ListedTextsRemoveClearAndApply) {
    TEasySQL sql = mixedFields();
    TConditionEditLogic logic(sql);
    EXPECT_FALSE(logic.HasConditions());
    // The date, last in field order, is added first, so a list kept in order of adding would fail
    // the comparison of the texts below.
    logic.AddAlternative(3, coGreaterEqual, QStringLiteral("2020/04/01"));
    logic.AddAlternative(0, coEqual, u(u"東京都"));
    logic.AddAlternative(0, coEqual, u(u"大阪府"));
    logic.AddAlternative(1, coBetween, QStringLiteral("20"), QStringLiteral("30"));
    logic.SetBoolean(2, true);
    logic.SetBoolean(2, false);  // replaces the truth value
    logic.AddAlternative(0, coLike, u(u"京"));
    // In field order, whatever order they were added in.
    EXPECT_EQ(logic.Texts(), (QStringList{u(u"都道府県 = 東京都"), u(u"または 都道府県 = 大阪府"), u(u"または 都道府県 含む 京"),
                                          u(u"年齢 範囲 20～30"), u(u"会員 = いいえ"), u(u"登録日 >= 2020/04/01")}));
    EXPECT_FALSE(TConditionEditLogic::HasConditions(sql.fields)) << "nothing is written before Apply";

    // Remove takes a position in the listed texts, not a field index, and the later entries move
    // up after each call. Once the first prefecture is gone, the list is 大阪府, 京, 20～30, いいえ and
    // the date, so position 3 is the truth value.
    logic.Remove(0);
    logic.Remove(3);  // the truth value
    logic.Remove(42);  // nothing there
    // 大阪府 is now the first alternative of its field and loses the または prefix, which marks second
    // and later alternatives.
    EXPECT_EQ(logic.Texts(), (QStringList{u(u"都道府県 = 大阪府"), u(u"または 都道府県 含む 京"), u(u"年齢 範囲 20～30"),
                                          u(u"登録日 >= 2020/04/01")}));
    logic.Remove(2);  // the field's only alternative: it has no condition left
    logic.Apply();
    ASSERT_TRUE(TConditionEditLogic::HasConditions(sql.fields));
    // From here on the indexes are those of the query, where the fields that are not offered count
    // too.
    const auto* prefecture = dynamic_cast<const TGeneralConst*>(sql.fields.Info(0).constraint.get());
    ASSERT_NE(prefecture, nullptr);
    EXPECT_EQ(prefecture->alternatives, (std::vector<TGeneralConst::TAlternative>{{coEqual, u(u"大阪府"), {}}, {coLike, u(u"京"), {}}}));
    // A field left without a condition has a null constraint, not one with an empty list of
    // alternatives. Query fields 2, 4 and 5 are the age, the truth value and the date.
    EXPECT_EQ(sql.fields.Info(2).constraint, nullptr);
    EXPECT_EQ(sql.fields.Info(4).constraint, nullptr);
    EXPECT_NE(sql.fields.Info(5).constraint, nullptr);

    // A new editor starts from what the query holds; cleared and applied, nothing is left.
    TConditionEditLogic again(sql);
    // Two alternatives for the prefecture and one for the date.
    EXPECT_EQ(again.Texts().size(), 3);
    again.Clear();
    EXPECT_FALSE(again.HasConditions());
    again.Apply();
    EXPECT_FALSE(TConditionEditLogic::HasConditions(sql.fields));
    QStringList lines;
    TParams params;
    sql.BuildSQL(NativeAccessDialect(), QStringLiteral("T"), false, lines, params);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("SELECT * FROM [T]"), QStringLiteral(";")}));
}

TEST(ConditionEdit, TruthValueBecomesABooleanParameter) {
    TEasySQL sql = mixedFields();
    TConditionEditLogic logic(sql);
    logic.SetBoolean(2, true);
    logic.Apply();
    QStringList lines;
    TParams params;
    sql.BuildSQL(NativeAccessDialect(), QStringLiteral("T"), false, lines, params);
    // The SQL text holds just a placeholder; the value travels in params as a real boolean, not as
    // text.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("SELECT * FROM [T]"), QStringLiteral("WHERE"), u(u"([T].[会員] = :Param0)"),
                                  QStringLiteral(";")}));
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0].Value, QVariant(true));
}

TEST(ConditionEdit, RefusedConditionsLeaveTheListAsItWas) {
    struct TCase {
        int field;
        uint16_t op;
        QString value, value2;
        QString message;
    };
    // The field numbers are editor indexes. With a range, the message names the end that does not
    // parse, here 'x', and an empty second end has a message of its own. An operator the field
    // does not offer is refused even when the value itself would parse.
    const TCase cases[] = {
        {1, coEqual, QStringLiteral("abc"), {}, u(u"'abc' は正しい整数値ではありません")},
        {1, coBetween, QStringLiteral("1"), QStringLiteral("x"), u(u"'x' は正しい整数値ではありません")},
        {0, coBetween, u(u"あ"), {}, u(u"範囲の両端を入力してください")},
        {3, coLess, QStringLiteral("2020/13/45"), {}, u(u"'2020/13/45' は正しい日付ではありません")},
        {1, coLike, QStringLiteral("1"), {}, u(u"この項目にはその条件を指定できません")},
        {2, coEqual, QStringLiteral("1"), {}, u(u"この項目にはその条件を指定できません")},
    };
    TEasySQL sql = mixedFields();
    // One editor serves all the cases, so anything a refused call left behind would still show in
    // the HasConditions check at the end.
    TConditionEditLogic logic(sql);
    for (const TCase& c : cases) {
        try {
            logic.AddAlternative(c.field, c.op, c.value, c.value2);
            ADD_FAILURE() << c.value.toStdString() << " was taken";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    EXPECT_THROW(logic.SetBoolean(0, true), EPutinInfoException);
    EXPECT_FALSE(logic.HasConditions());
}

// Four addresses; the last column's name holds a single quote, a double quote and a bracket.
class ConditionQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        QFile f(QDir(dir.path()).filePath(QStringLiteral("名簿.csv")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The last header is quoted in the CSV, with its double quote doubled, and reads back as
        // 区分'"].
        f.write(cp932::Encode(u(u"番号,名前,都道府県,年齢,\"区分'\"\"]\"\r\n"
                                u"1,山田太郎,東京都,30,A\r\n"
                                u"2,佐藤花子,大阪府,45,B\r\n"
                                u"3,阿部一郎,北海道,22,A\r\n"
                                u"4,中山美咲,東京都,58,C\r\n")));
        // Closing flushes the text to disk before the database reads it.
        f.close();
        // For a text database the location is the directory, and each CSV file in it is a table
        // named by its file name.
        db = OpenDatabase(static_cast<uint8_t>(TDatabaseKind::Text), dir.path());
        sql.tableName = u(u"名簿.csv");
        sql.ReadFields(*db);
        ASSERT_EQ(sql.fields.Count(), 5);
        ASSERT_EQ(sql.fields.Name(4), u(u"区分'\"]"));
    }
    // Runs the query as sql now stands and returns the 番号 of each record it selects, in the order
    // they come.
    QStringList numbers() {
        auto ds = sql.OpenDataset(*db, false);
        QStringList out;
        const int f = ds->FindField(u(u"番号"));
        for (ds->First(); !ds->Eof(); ds->Next()) out << ds->DisplayText(f);
        return out;
    }
    // Declared before db so that it is destroyed after it: the database goes first, then the
    // directory holding its file.
    QTemporaryDir dir;
    std::unique_ptr<TPutinDatabase> db;
    TEasySQL sql;
};

TEST_F(ConditionQueryTest, GeneratedQuerySelectsTheRightRecords) {
    struct TAlt {
        int field;
        uint16_t op;
        QString value;
        QString value2 = {};
    };
    struct TCase {
        std::vector<TAlt> alternatives;
        QStringList expected;
    };
    const QString tokyo = u(u"東京都");
    // Every column is offered here, so editor and query indexes agree: 2 is the prefecture, 3 the
    // age. In the last case the two prefectures select records 2 and 3, aged 45 and 22, and the
    // age above 25 leaves record 2.
    const TCase cases[] = {
        {{{2, coEqual, tokyo}}, {"1", "4"}},
        {{{2, coNotEqual, tokyo}}, {"2", "3"}},
        {{{3, coLess, "30"}}, {"3"}},
        {{{3, coLessEqual, "30"}}, {"1", "3"}},
        {{{3, coGreater, "45"}}, {"4"}},
        {{{3, coGreaterEqual, "45"}}, {"2", "4"}},
        {{{3, coBetween, "25", "50"}}, {"1", "2"}},
        {{{1, coLike, u(u"山")}}, {"1", "4"}},
        {{{1, coLike, "%"}}, {}},  // the wildcard the user typed is a plain character
        {{{4, coEqual, "A"}}, {"1", "3"}},
        // Alternatives of one field ORed, fields ANDed.
        {{{2, coEqual, u(u"大阪府")}, {2, coEqual, u(u"北海道")}, {3, coGreater, "25"}}, {"2"}},
    };
    for (const TCase& c : cases) {
        TConditionEditLogic logic(sql);
        // All cases share sql, and a new editor starts with the conditions the previous case
        // applied, so they must be cleared before this case adds its own.
        logic.Clear();
        for (const TAlt& a : c.alternatives) logic.AddAlternative(a.field, a.op, a.value, a.value2);
        logic.Apply();
        EXPECT_EQ(numbers(), c.expected) << logic.Texts().join(QStringLiteral(" / ")).toStdString();
    }
}

}  // namespace
