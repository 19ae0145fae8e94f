// One logical table read through every backend: the same tables, fields, type codes, display
// texts, memo lines, BLOB bytes, cursor moves and query results, whichever file holds it.

#include "Fixtures.h"
#include "PgFixture.h"

#include "merge/PutinDB.h"
#include "merge/SQLSetting.h"

#include "common/ScriptedPrompt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <iostream>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace fixture;

namespace {

struct TBackend {
    const char* Name;
    TDatabaseKind Kind;
    // Writes the table into dir; returns the location to open and the table's name.
    std::function<std::pair<QString, QString>(const QDir& dir)> Write;
    // Expected type codes of the columns it holds, in order (a column it cannot hold is left out).
    std::vector<int> Types;
    bool HasBlob = false;
    // Columns whose display texts differ because the format has no such type: column → texts.
    std::map<QString, QStringList> Display = {};
    // A database server sorts text by its own collation, not in CP932 order: the names
    // ordered by 名前 ascending there (empty: CP932 order).
    QStringList NameOrder = {};
};

// The names in the code-point (UTF-8 byte) order of the servers' "C" collations.
const QStringList kCodePointOrder = {QStringLiteral(u"佐藤花子"), QStringLiteral(u"山田太郎"), QStringLiteral(u"阿部①子"), QStringLiteral(u"髙橋一郎")};

void PrintTo(const TBackend& b, std::ostream* os) { *os << b.Name; }

bool writeBytes(const QString& path, const QByteArray& b) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(b) == b.size();
}

uint8_t canonicalType(TLogical k) {
    switch (k) {
        case lInteger: return ftInteger;
        case lString: return ftString;
        case lMemo: return ftMemo;
        case lFloat: return ftFloat;
        case lCurrency: return ftCurrency;
        case lDate: return ftDate;
        case lTime: return ftTime;
        case lDateTime: return ftDateTime;
        case lBoolean: return ftBoolean;
        case lBlob: return ftBlob;
    }
    return ftUnknown;
}

const std::vector<TBackend>& Backends() {
    static const std::vector<TBackend> backends = {
        {"CsvCp932", TDatabaseKind::Text,
         [](const QDir& d) {
             EXPECT_TRUE(WriteCsv(d.path(), QStringLiteral(u"会員名簿.csv"), false));
             return std::pair{d.path(), QStringLiteral(u"会員名簿.csv")};
         },
         {3, 1, 1, 16, 6, 7, 11, 1, 11, 5, 1, 1}},
        {"CsvUtf8NoMark", TDatabaseKind::Text,
         [](const QDir& d) {
             EXPECT_TRUE(WriteCsv(d.path(), QStringLiteral(u"会員名簿.csv"), true));
             return std::pair{d.path(), QStringLiteral(u"会員名簿.csv")};
         },
         {3, 1, 1, 16, 6, 7, 11, 1, 11, 5, 1, 1}},
        {"Paradox", TDatabaseKind::Paradox,
         [](const QDir& d) {
             QString error;
             EXPECT_TRUE(WriteParadox(d.filePath(QStringLiteral(u"会員名簿.DB")), d.filePath(QStringLiteral(u"会員名簿.mb")), &error)) << error.toStdString();
             return std::pair{d.path(), QStringLiteral(u"会員名簿.DB")};
         },
         {3, 1, 1, 16, 6, 7, 9, 10, 11, 5, 15, 1, 1}, true},
        {"DBase", TDatabaseKind::DBase,
         [](const QDir& d) {
             QString error;
             EXPECT_TRUE(WriteDBase(d.filePath(QStringLiteral(u"会員名簿.dbf")), d.filePath(QStringLiteral(u"会員名簿.DBT")), &error)) << error.toStdString();
             return std::pair{d.path(), QStringLiteral(u"会員名簿.dbf")};
         },
         {3, 1, 1, 16, 6, 7, 9, 1, 11, 5, 15, 1, 1}, true},
        {"Xlsx", TDatabaseKind::Excel,
         [](const QDir& d) {
             EXPECT_TRUE(writeBytes(d.filePath(QStringLiteral(u"会員名簿.xlsx")), XlsxBytes()));
             return std::pair{d.filePath(QStringLiteral(u"会員名簿.xlsx")), QStringLiteral(u"名簿$")};
         },
         {3, 1, 1, 16, 6, 7, 9, 10, 11, 5, 1, 1}},
        {"Ods", TDatabaseKind::Excel,
         [](const QDir& d) {
             EXPECT_TRUE(writeBytes(d.filePath(QStringLiteral(u"会員名簿.ods")), OdsBytes()));
             return std::pair{d.filePath(QStringLiteral(u"会員名簿.ods")), QStringLiteral(u"名簿$")};
         },
         {3, 1, 1, 16, 6, 7, 9, 10, 11, 5, 1, 1}, false,
         // A cell holds paragraphs: the lines come back, joined by LF.
         {{QStringLiteral(u"備考"), {QStringLiteral(u"一行目\n二行目"), QStringLiteral(u"改行\nLF"), QString(), QString()}}}},
        // Made once from the .xlsx above by LibreOffice (MS Excel 97 filter): truth values as
        // BOOLERR cells, currency as a custom "\¥#,##0" format, and a custom "General" format
        // with its own id; the conversion kept LF only.
        {"Xls", TDatabaseKind::Excel,
         [](const QDir& d) {
             const QString path = d.filePath(QStringLiteral(u"会員名簿.xls"));
             EXPECT_TRUE(QFile::copy(QStringLiteral(MB_TEST_SOURCE_DIR "/fixtures/conformance.xls"), path));
             return std::pair{path, QStringLiteral(u"名簿$")};
         },
         {3, 1, 1, 16, 6, 7, 9, 10, 11, 5, 1, 1}, false,
         {{QStringLiteral(u"備考"), {QStringLiteral(u"一行目\n二行目"), QStringLiteral(u"改行\nLF"), QString(), QString()}}}},
        // Through ODBC: the tables are written by the tests' own writable connection; an empty
        // location means that the source is not available (the reason in the table's place).
        {"PostgreSqlOdbc", TDatabaseKind::OdbcDataSource,
         [](const QDir&) {
             const TPgServer& pg = TPgServer::Instance();
             if (!pg.Running() || !pg.Failure().isEmpty()) return std::pair{QString(), QStringLiteral("PostgreSQL: ") + pg.Failure()};
             return std::pair{pg.SuperuserLocation(), QStringLiteral(u"会員名簿")};
         },
         // numeric(12,2) has no currency format: its values show as numbers.
         {3, 1, 1, 16, 6, 8, 9, 10, 11, 5, 15, 1, 1}, true,
         {{QStringLiteral(u"会費"), {QStringLiteral("1500"), QStringLiteral("-300"), QStringLiteral("0"), QStringLiteral("1234567")}}},
         kCodePointOrder},
        {"SqliteOdbc", TDatabaseKind::OdbcDataSource,
         [](const QDir& d) {
             const QString location = QStringLiteral("DRIVER=SQLite3;Database=") + d.filePath(QStringLiteral("names.sqlite")) + QLatin1Char(';');
             QString error;
             if (!OdbcExec(location, ConformanceTableSql(false), &error)) return std::pair{QString(), QStringLiteral("SQLite ODBC driver: ") + error};
             return std::pair{location, QStringLiteral(u"会員名簿")};
         },
         // The driver gives numeric as a floating-point number and a blob as SQL_BINARY.
         {3, 1, 1, 16, 6, 6, 9, 10, 11, 5, 12, 1, 1}, true,
         {{QStringLiteral(u"会費"), {QStringLiteral("1500"), QStringLiteral("-300"), QStringLiteral("0"), QStringLiteral("1234567")}}},
         kCodePointOrder},
    };
    return backends;
}

class Conformance : public ::testing::TestWithParam<TBackend> {
protected:
    void SetUp() override {
        const auto [location, table] = GetParam().Write(QDir(dir.path()));
        if (location.isEmpty()) GTEST_SKIP() << "source not available: " << table.toStdString();
        tableName = table;
        db = OpenDatabase(static_cast<uint8_t>(GetParam().Kind), location);
    }
    std::vector<TColumn> heldColumns() const {
        std::vector<TColumn> out;
        for (const auto& c : Columns())
            if (c.Kind != lBlob || GetParam().HasBlob) out.push_back(c);
        return out;
    }
    QStringList names(IDataSet& ds) {
        QStringList out;
        const int f = ds.FindField(QStringLiteral(u"名前"));
        for (ds.First(); !ds.Eof(); ds.Next()) out << ds.DisplayText(f);
        return out;
    }
    QStringList query(const QString& field, std::unique_ptr<TConstraint> c, std::vector<TSortField> sort = {}) {
        TEasySQL sql;
        sql.tableName = tableName;
        sql.ReadFields(*db);
        if (c) {
            const int i = sql.fields.IndexOf(field);
            EXPECT_GE(i, 0) << field.toStdString();
            if (i >= 0) sql.fields.Info(i).constraint = std::move(c);
        }
        sql.sortFields = std::move(sort);
        auto ds = sql.OpenDataset(*db, false);
        return names(*ds);
    }
    static std::unique_ptr<TConstraint> general(uint16_t op, const QString& v, const QString& v2 = {}) {
        auto c = std::make_unique<TGeneralConst>();
        c->alternatives.push_back({op, v, v2});
        return c;
    }

    QTemporaryDir dir;
    TScriptedPrompt prompt;
    QString tableName;
    std::unique_ptr<TPutinDatabase> db;
};

TEST_P(Conformance, TablesFieldsTypesAndValues) {
    ASSERT_TRUE(db->GetActive());
    EXPECT_TRUE(db->Tables().contains(tableName)) << db->Tables().join(QLatin1Char(',')).toStdString();
    auto ds = db->Connection().OpenTable(tableName);
    const auto cols = heldColumns();
    ASSERT_EQ(ds->FieldCount(), static_cast<int>(cols.size()));
    std::vector<int> types;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        EXPECT_EQ(ds->Field(i).Name, cols[static_cast<size_t>(i)].Name);
        types.push_back(ds->Field(i).Type);
    }
    EXPECT_EQ(types, GetParam().Types);
    ASSERT_EQ(ds->RecordCount(), 4);

    // Every display text, against the texts of the logical values.
    int r = 0;
    for (ds->First(); !ds->Eof(); ds->Next(), ++r) {
        const auto& row = Rows()[static_cast<size_t>(r)];
        int f = 0;
        for (size_t c = 0; c < Columns().size(); ++c) {
            if (Columns()[c].Kind == lBlob && !GetParam().HasBlob) continue;
            const auto special = GetParam().Display.find(Columns()[c].Name);
            const QString expected = special != GetParam().Display.end() ? special->second[r] : FieldDisplayText(row[c], canonicalType(Columns()[c].Kind));
            EXPECT_EQ(ds->DisplayText(f).toStdString(), expected.toStdString()) << "row " << r << " " << Columns()[c].Name.toStdString();
            ++f;
        }
    }
    // Memo lines: CR LF and LF end a line; an empty memo is one empty line.
    const int memo = ds->FindField(QStringLiteral(u"備考"));
    ds->First();
    EXPECT_EQ(ds->MemoLines(memo), (QStringList{QStringLiteral(u"一行目"), QStringLiteral(u"二行目")}));
    ds->Next();
    EXPECT_EQ(ds->MemoLines(memo), (QStringList{QStringLiteral(u"改行"), QStringLiteral("LF")}));
    ds->Next();
    EXPECT_EQ(ds->MemoLines(memo), QStringList{QString()});
    EXPECT_TRUE(ds->IsNull(ds->FindField(QStringLiteral(u"身長"))));
    if (GetParam().HasBlob) {
        const int blob = ds->FindField(QStringLiteral(u"写真"));
        ds->First();
        EXPECT_EQ(ds->Blob(blob), Picture());
        ds->Next();
        EXPECT_TRUE(ds->Blob(blob).isEmpty());
    }
}

TEST_P(Conformance, MovesPastBothEnds) {
    auto ds = db->Connection().OpenTable(tableName);
    ds->First();
    ds->Prior();
    EXPECT_TRUE(ds->Bof());
    EXPECT_FALSE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 0);
    ds->Last();
    ds->Next();
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 3);
    EXPECT_EQ(ds->MoveBy(-10), -3);
    EXPECT_EQ(ds->DisplayText(ds->FindField(QStringLiteral(u"名前"))), QStringLiteral(u"山田太郎"));
}

TEST_P(Conformance, GeneratedQueries) {
    const QString yamada = QStringLiteral(u"山田太郎"), sato = QStringLiteral(u"佐藤花子"), takahashi = QStringLiteral(u"髙橋一郎"),
                  abe = QStringLiteral(u"阿部①子");
    const QString number = QStringLiteral(u"番号");
    // Every operator on a whole number.
    EXPECT_EQ(query(number, general(coLess, QStringLiteral("0"))), (QStringList{yamada, abe}));
    EXPECT_EQ(query(number, general(coEqual, QStringLiteral("0"))), (QStringList{takahashi}));
    EXPECT_EQ(query(number, general(coGreater, QStringLiteral("0"))), (QStringList{sato}));
    EXPECT_EQ(query(number, general(coLessEqual, QStringLiteral("0"))), (QStringList{yamada, takahashi, abe}));
    EXPECT_EQ(query(number, general(coNotEqual, QStringLiteral("0"))), (QStringList{yamada, sato, abe}));
    EXPECT_EQ(query(number, general(coGreaterEqual, QStringLiteral("0"))), (QStringList{sato, takahashi}));
    // Two alternatives are ORed.
    auto either = general(coEqual, QStringLiteral("12"));
    static_cast<TGeneralConst&>(*either).alternatives.push_back({coEqual, QStringLiteral("-100"), {}});
    EXPECT_EQ(query(number, std::move(either)), (QStringList{sato, abe}));
    // LIKE contains; the wildcard the user typed matches only itself.
    EXPECT_EQ(query(QStringLiteral(u"名前"), general(coLike, QStringLiteral(u"田"))), (QStringList{yamada}));
    EXPECT_EQ(query(QStringLiteral(u"記号]"), general(coLike, QStringLiteral("%"))), (QStringList{takahashi}));
    EXPECT_EQ(query(QStringLiteral(u"記号]"), general(coLike, QStringLiteral("_"))), (QStringList{takahashi}));
    // BETWEEN on dates.
    EXPECT_EQ(query(QStringLiteral(u"生年月日"), general(coBetween, QStringLiteral("1975/1/1"), QStringLiteral("1980/12/31"))), (QStringList{yamada, sato}));
    // A truth value (bound as one), where the format gives them.
    if (!GetParam().Display.count(QStringLiteral(u"会員"))) {
        auto member = std::make_unique<TBooleanConst>();
        member->value = true;
        EXPECT_EQ(query(QStringLiteral(u"会員"), std::move(member)), (QStringList{yamada, takahashi}));
    }
    // Sorting: kana and kanji in CP932 order (阿 before 佐 before 山 before 髙), descending.
    EXPECT_EQ(query({}, nullptr, {{QStringLiteral(u"カナ"), false}}), (QStringList{abe, sato, takahashi, yamada}));
    EXPECT_EQ(query({}, nullptr, {{QStringLiteral(u"名前"), false}}),
              GetParam().NameOrder.isEmpty() ? (QStringList{abe, sato, yamada, takahashi}) : GetParam().NameOrder);
    EXPECT_EQ(query({}, nullptr, {{number, true}}), (QStringList{sato, takahashi, yamada, abe}));
    // A field name with a space and one with "]" in a sort.
    EXPECT_EQ(query({}, nullptr, {{QStringLiteral(u"記号]"), true}, {QStringLiteral(u"住 所"), false}}).size(), 4);
}

// SQL written with brackets, as documents made on Windows hold it, runs on every source (a
// server that does not take brackets gets them as double quotes on the retry).
TEST_P(Conformance, BracketQuotedStatement) {
    const QString table = db->SqlTableName(tableName);
    QString t = table;
    t.replace(QLatin1Char(']'), QStringLiteral("]]"));
    auto ds = OpenQueryWithRetry(db->Connection(),
                                 {QStringLiteral(u"SELECT [名前] FROM [") + t + QStringLiteral(u"]"), QStringLiteral(u"WHERE [番号] > :P1 ORDER BY [番号]")},
                                 {{QStringLiteral("P1"), ftInteger, QStringLiteral("-10")}});
    EXPECT_EQ(names(*ds), (QStringList{QStringLiteral(u"山田太郎"), QStringLiteral(u"髙橋一郎"), QStringLiteral(u"佐藤花子")}));
}

INSTANTIATE_TEST_SUITE_P(Backends, Conformance, ::testing::ValuesIn(Backends()),
                         [](const ::testing::TestParamInfo<TBackend>& i) { return std::string(i.param.Name); });

}  // namespace
