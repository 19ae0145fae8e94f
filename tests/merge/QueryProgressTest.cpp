// The querying hook around the queries opened for the user: begun and ended around every
// open (also a failing one), asked while the engine works, and a stop that ends the query
// without the retries in other quoting forms.

#include "Fixtures.h"
#include "PgFixture.h"

#include "merge/PutinDB.h"
#include "merge/QueryProgress.h"
#include "merge/SQLSetting.h"

#include "common/ScriptedPrompt.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

class TRecordingProgress : public IQueryProgress {
public:
    int StopAfter = -1;  // polls before the user "presses" stop; -1: never
    int Begins = 0, Polls = 0, Ends = 0;
    void Begin() override { ++Begins; }
    bool Poll() override { return ++Polls == StopAfter || (StopAfter >= 0 && Polls > StopAfter); }
    void End() override { ++Ends; }
};

class QueryProgress : public ::testing::Test {
protected:
    void SetUp() override {
        // Enough rows that loading them asks the hook several times.
        ASSERT_TRUE(fixture::WriteNumberedCsv(dir.filePath(QStringLiteral("ADDR.CSV")), 20000, QStringLiteral(u"山田")));
        SetQueryProgress(&progress);
    }
    void TearDown() override { SetQueryProgress(nullptr); }
    std::unique_ptr<TPutinDatabase> open() { return OpenDatabase(static_cast<uint8_t>(TDatabaseKind::Text), dir.path()); }
    static TEasySQL likeQuery(TPutinDatabase& db, const QString& table) {
        TEasySQL sql;
        sql.tableName = table;
        sql.ReadFields(db);
        auto c = std::make_unique<TGeneralConst>();
        c->alternatives.push_back({coLike, QStringLiteral(u"山田"), {}});
        sql.fields.Info(sql.fields.IndexOf(QStringLiteral(u"名前"))).constraint = std::move(c);
        return sql;
    }

    QTemporaryDir dir;
    TScriptedPrompt prompt;
    TRecordingProgress progress;
};

TEST_F(QueryProgress, EveryOpenForTheUserIsBracketedAndAsksWhileTheEngineWorks) {
    auto db = open();
    TEasySQL sql = likeQuery(*db, QStringLiteral("ADDR.CSV"));
    auto ds = sql.OpenDataset(*db, false);
    EXPECT_EQ(ds->RecordCount(), 20000);
    EXPECT_EQ(progress.Begins, 1);
    EXPECT_EQ(progress.Ends, 1);
    EXPECT_GE(progress.Polls, 10) << "loading 20,000 rows asks every 1,000 rows";

    // A direct query, and one that fails: each begun and ended once.
    TDirectSQL direct;
    direct.lines = {QStringLiteral("SELECT count(*) FROM [ADDR.CSV]")};
    EXPECT_EQ(direct.OpenDataset(*db, false)->DisplayText(0), QStringLiteral("20000"));
    direct.lines = {QStringLiteral("SELECT * FROM [NONE.CSV]")};
    EXPECT_THROW(direct.OpenDataset(*db, false), EDBEngineError);
    EXPECT_EQ(progress.Begins, 3);
    EXPECT_EQ(progress.Ends, 3);
}

TEST_F(QueryProgress, AStopEndsTheQueryAtOnceAndTheDatabaseWorksOn) {
    auto db = open();
    TEasySQL sql = likeQuery(*db, QStringLiteral("ADDR.CSV"));
    progress.StopAfter = 3;
    try {
        sql.OpenDataset(*db, false);
        ADD_FAILURE() << "not stopped";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral(u"中止しました"));
    }
    // Not tried again with double quotes and without them: one stop, no more polls after it.
    EXPECT_EQ(progress.Polls, 3);
    EXPECT_EQ(progress.Ends, 1);
    EXPECT_FALSE(QueryCancelled());

    progress.StopAfter = -1;
    EXPECT_EQ(sql.OpenDataset(*db, false)->RecordCount(), 20000) << "the next query runs";
}

TEST_F(QueryProgress, AQueryThroughOdbcStopsWhileItsRowsAreFetched) {
    const QString location = QStringLiteral("DRIVER=SQLite3;Database=") + dir.filePath(QStringLiteral("many.sqlite")) + QLatin1Char(';');
    QString error;
    if (!fixture::OdbcExec(location,
                  {QStringLiteral("CREATE TABLE t (n INTEGER, name TEXT)"),
                   QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000) "
                                  "INSERT INTO t SELECT x, 'n' || x FROM c")},
                  &error))
        GTEST_SKIP() << "SQLite ODBC driver: " << error.toStdString();
    auto db = OpenDatabase(static_cast<uint8_t>(TDatabaseKind::OdbcDataSource), location);
    TDirectSQL sql;
    sql.lines = {QStringLiteral("SELECT * FROM t")};
    progress.StopAfter = 2;
    try {
        sql.OpenDataset(*db, false);
        ADD_FAILURE() << "not stopped";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral(u"中止しました"));
    }
    EXPECT_EQ(progress.Polls, 2) << "asked every 200 rows fetched, stopped at the second";
    progress.StopAfter = -1;
    EXPECT_EQ(sql.OpenDataset(*db, false)->RecordCount(), 3000);
}

TEST_F(QueryProgress, AQueryOnAnotherThreadShowsNothing) {
    // A print job may read its records on a thread of its own: the window belongs to the program's.
    qint64 count = -1;
    std::thread worker([&] {
        auto db = open();
        TEasySQL sql = likeQuery(*db, QStringLiteral("ADDR.CSV"));
        count = sql.OpenDataset(*db, false)->RecordCount();
    });
    worker.join();
    EXPECT_EQ(count, 20000);
    EXPECT_EQ(progress.Begins + progress.Polls + progress.Ends, 0);
}

TEST_F(QueryProgress, WithoutAnInstalledProgressNothingIsAskedOrStopped) {
    SetQueryProgress(nullptr);
    auto db = open();
    TEasySQL sql = likeQuery(*db, QStringLiteral("ADDR.CSV"));
    EXPECT_EQ(sql.OpenDataset(*db, false)->RecordCount(), 20000);
    EXPECT_EQ(progress.Begins + progress.Polls + progress.Ends, 0);
}

}  // namespace
