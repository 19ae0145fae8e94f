// ODBC sources: the statement check and parameter rewriting, data source names, stored
// drivers, and a real PostgreSQL server: the password loop, writes that never reach it, and
// the command-line query.

#include "PgFixture.h"

#include "merge/OdbcConnection.h"
#include "merge/PutinDB.h"

#include "common/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace fixture;

namespace {

// ODBC markers are positional, so the names come back in order of use and a repeated name is
// listed again: "b = :P1 OR c = :P1" becomes two question marks with the names P1, P1. Callers can
// then bind one value for each marker, left to right.
TEST(OdbcStatement, ParametersOutsideQuotesAndComments) {
    struct TCase {
        const char16_t* Sql;
        const char16_t* Rewritten;
        QStringList Names;
    };
    // The rewriting has to leave quoted text, quoted and bracketed identifiers and both comment
    // styles untouched. The doubled quote in 'it''s :P1' must not end the literal early, and the
    // cast a::text must not be read as a parameter named text.
    const TCase cases[] = {
        {u"SELECT * FROM t WHERE a = :P1 AND b < :P2", u"SELECT * FROM t WHERE a = ? AND b < ?", {QStringLiteral("P1"), QStringLiteral("P2")}},
        {u"SELECT ':P1', \":P2\", [:P3] FROM t WHERE x = :P4", u"SELECT ':P1', \":P2\", [:P3] FROM t WHERE x = ?", {QStringLiteral("P4")}},
        {u"SELECT 'it''s :P1' -- :P2\nFROM t /* :P3 */ WHERE y=:P5", u"SELECT 'it''s :P1' -- :P2\nFROM t /* :P3 */ WHERE y=?", {QStringLiteral("P5")}},
        {u"SELECT a::text FROM t WHERE b = :P1 OR c = :P1", u"SELECT a::text FROM t WHERE b = ? OR c = ?", {QStringLiteral("P1"), QStringLiteral("P1")}},
        {u"SELECT [名前] FROM [会員名簿] WHERE [番号]=:Param12", u"SELECT [名前] FROM [会員名簿] WHERE [番号]=?", {QStringLiteral("Param12")}},
    };
    for (const auto& c : cases) {
        QStringList names;
        EXPECT_EQ(RewriteOdbcParameters(QString::fromUtf16(c.Sql), names), QString::fromUtf16(c.Rewritten));
        EXPECT_EQ(names, c.Names) << QString::fromUtf16(c.Sql).toStdString();
    }
}

// Keywords count only outside literals, quoted or bracketed names and comments, so a column called
// [into] or the text 'DELETE; INSERT' is accepted. One closing semicolon is allowed, with or
// without blanks after it.
TEST(OdbcStatement, OnlyOneReadOnlySelect) {
    const char16_t* accepted[] = {
        u"SELECT * FROM t;",
        u"  -- a comment\n select a FROM t WHERE b = 'DELETE; INSERT' ORDER BY \"UPDATE\"",
        u"WITH x AS (SELECT 1 AS n) SELECT n FROM x;  ",
        u"SELECT [into], \"drop\" FROM t /* ; DROP TABLE t */",
    };
    for (const char16_t* sql : accepted) EXPECT_NO_THROW(CheckOdbcSelect(QString::fromUtf16(sql))) << QString::fromUtf16(sql).toStdString();
    struct TRefused {
        const char16_t* Sql;
        const char16_t* Message;
    };
    // A leading SELECT or WITH is not enough: INTO, FOR UPDATE and a DELETE inside a WITH are
    // refused too, and so is a literal that never closes. Anything but blanks after the semicolon
    // gives the other message, even a bare 'x', and that message wins over the one about SELECT in
    // "SELECT 1; DELETE FROM t".
    const TRefused refused[] = {
        {u"DELETE FROM t", u"SELECT文以外は実行できません"},
        {u"SELECT 1; DELETE FROM t", u"SQL文は一つしか実行できません"},
        {u"SELECT 1;'x'", u"SQL文は一つしか実行できません"},
        {u"SELECT * INTO copy FROM t", u"SELECT文以外は実行できません"},
        {u"SELECT * FROM t FOR UPDATE", u"SELECT文以外は実行できません"},
        {u"WITH d AS (DELETE FROM t RETURNING *) SELECT * FROM d", u"SELECT文以外は実行できません"},
        {u"SELECT 'open", u"SELECT文以外は実行できません"},
        {u"/* SELECT */ UPDATE t SET a = 1", u"SELECT文以外は実行できません"},
    };
    for (const auto& r : refused) {
        try {
            CheckOdbcSelect(QString::fromUtf16(r.Sql));
            // ADD_FAILURE only records the failure, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << QString::fromUtf16(r.Sql).toStdString();
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf16(r.Message)) << QString::fromUtf16(r.Sql).toStdString();
        }
    }
}

// A plain name becomes a DSN entry, in braces when it holds a semicolon, while a text that already
// is a connection string is kept and extended. Empty credentials add nothing. Inside braces a
// closing brace is doubled, so the password p;}x is written as {p;}}x}.
TEST(OdbcStatement, ConnectionStrings) {
    EXPECT_EQ(OdbcConnectionString(QStringLiteral("Meibo"), {}, {}), QStringLiteral("DSN=Meibo"));
    EXPECT_EQ(OdbcConnectionString(QStringLiteral("Mei;bo"), {}, {}), QStringLiteral("DSN={Mei;bo}"));
    EXPECT_EQ(OdbcConnectionString(QStringLiteral("DRIVER=SQLite3;Database=a.db"), QStringLiteral("u"), QStringLiteral("p;}x")),
              QStringLiteral("DRIVER=SQLite3;Database=a.db;UID=u;PWD={p;}}x};"));
}

// A user data source in a private odbc.ini: listed, and opened by its name.
TEST(OdbcDataSource, ListedAndOpenedByName) {
    QTemporaryDir dir;
    QString error;
    const QString file = dir.filePath(QStringLiteral("names.sqlite"));
    // Creates the SQLite file and its table through the writable connection of the fixture. It
    // needs an ODBC driver registered under the name SQLite3.
    ASSERT_TRUE(OdbcExec(QStringLiteral("DRIVER=SQLite3;Database=") + file + QLatin1Char(';'), ConformanceTableSql(false), &error)) << error.toStdString();
    QFile ini(dir.filePath(QStringLiteral("odbc.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The section name is the data source name. Description and Driver hold the same text, so the
    // pair expected below fits whichever of the two the listing reports.
    ini.write("[MeiboSqlite]\nDescription=SQLite3\nDriver=SQLite3\nDatabase=" + file.toUtf8() + "\n");
    ini.close();
    ::setenv("ODBCINI", ini.fileName().toLocal8Bit().constData(), 1);
    // ODBCINI has to point at the finished, closed file before this call, because the driver
    // manager finds the user's data sources through it, both for the listing and for opening by
    // name.
    const auto sources = OdbcDataSources();
    EXPECT_TRUE(sources.contains(TOdbcDataSource{QStringLiteral("MeiboSqlite"), QStringLiteral("SQLite3")}));
    auto db = OpenDatabase(static_cast<uint8_t>(TDatabaseKind::OdbcDataSource), QStringLiteral("MeiboSqlite"));
    EXPECT_EQ(db->Tables(), QStringList{QStringLiteral(u"会員名簿")});
    try {
        OpenDatabase(static_cast<uint8_t>(TDatabaseKind::OdbcDataSource), QStringLiteral("NoSuchSource"));
        ADD_FAILURE() << "opened";
    } catch (const Exception& e) {
        // Only part of the message is compared, since the general line about the failed opening
        // stands before it.
        EXPECT_TRUE(e.Message().contains(QStringLiteral(u"ﾃﾞｰﾀｿｰｽ「NoSuchSource」は定義されていません"))) << e.Message().toStdString();
    }
    ::unsetenv("ODBCINI");
}

// A descriptor stored on Windows for the engine through ODBC names a driver that is not
// installed here.
TEST(OdbcDataSource, StoredWindowsDriverMissing) {
    // The descriptor is filled by hand and opened directly, not through OpenDatabase, so the
    // message arrives without the general first line and can be compared whole. The test relies on
    // the driver named for Access being absent from the machine.
    TBDENativeDatabase db(peOdbc);
    db.kind = static_cast<uint8_t>(TDatabaseKind::Access);
    db.location = QStringLiteral("C:\\data\\meibo.mdb");
    db.odbcDriver = DatabaseKindOdbcDriver(db.kind);
    try {
        db.Open();
        ADD_FAILURE() << "opened";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral(u"データソースを設定できません"));
    }
}

// Answers each password question with fixed credentials and counts the questions. It installs
// itself as the global prompt on construction and puts the previous one back on destruction, so
// instances must end in the reverse order of their creation, as locals do.
class TCountingPrompt : public IPasswordPrompt {
public:
    TCountingPrompt(QString user, QString pass) : m_user(std::move(user)), m_pass(std::move(pass)) { m_old = SetPasswordPrompt(this); }
    ~TCountingPrompt() override { SetPasswordPrompt(m_old); }
    bool AskPassword(const QString& location, QString& userName, QString& password) override {
        ++Asked;
        Location = location;
        userName = m_user;
        password = m_pass;
        return true;
    }
    int Asked = 0;
    QString Location;

private:
    QString m_user, m_pass;
    IPasswordPrompt* m_old;
};

// Base of the tests that need the server. The first one to be constructed starts it, and later
// ones share the same server, its table and its growing log.
class PostgreSql : public ::testing::Test {
protected:
    void SetUp() override {
        // Both conditions are needed: when the server starts but creating the role or table fails,
        // Running() is true and only Failure() tells that the tests cannot run.
        if (!pg.Running() || !pg.Failure().isEmpty()) GTEST_SKIP() << "PostgreSQL server not available: " << pg.Failure().toStdString();
    }
    TPgServer& pg = TPgServer::Instance();
};

// Location() holds no user name, so the first attempt fails and the prompt is asked. The second
// attempt uses its answer, and when that fails too the error is reported without asking again.
TEST_F(PostgreSql, WrongPasswordFailsAfterOneQuestion) {
    TCountingPrompt prompt(TPgServer::ReaderRole(), QStringLiteral("wrong-password"));
    try {
        OpenDatabase(static_cast<uint8_t>(TDatabaseKind::OdbcDataSource), pg.Location());
        ADD_FAILURE() << "opened with a wrong password";
    } catch (const Exception& e) {
        // Only the start is fixed, because what follows comes from the driver. The password that
        // was tried must not appear in that text.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral(u"データベースをオープンできません"))) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains(QStringLiteral("wrong-password")));
    }
    EXPECT_EQ(prompt.Asked, 1);
    EXPECT_EQ(prompt.Location, pg.Location());
}

TEST_F(PostgreSql, RightPasswordOpens) {
    TCountingPrompt prompt(TPgServer::ReaderRole(), TPgServer::ReaderPassword());
    auto db = OpenDatabase(static_cast<uint8_t>(TDatabaseKind::OdbcDataSource), pg.Location());
    EXPECT_EQ(prompt.Asked, 1);
    EXPECT_EQ(db->userName, TPgServer::ReaderRole());
    EXPECT_EQ(db->Tables(), QStringList{QStringLiteral(u"会員名簿")});
    // Asks the server itself who is logged in, which the userName stored in the object would not
    // prove.
    auto ds = db->Connection().OpenQuery({QStringLiteral("SELECT current_user AS u")}, {});
    EXPECT_EQ(ds->DisplayText(0), TPgServer::ReaderRole());
    // The password went only to the server: its log does not hold it.
    EXPECT_FALSE(pg.Log().contains(TPgServer::ReaderPassword()));
}

TEST_F(PostgreSql, WritesNeverReachTheServer) {
    // Connecting as superuser matters: the server would permit these writes, so a refusal can come
    // only from the program's own check.
    auto db = OpenDatabase(static_cast<uint8_t>(TDatabaseKind::OdbcDataSource), pg.SuperuserLocation());
    // Each statement carries its own marker_write text, in a literal, a table name or a comment.
    // As the server logs the full text of what it receives, one search of the log covers all five.
    const char16_t* writes[] = {
        u"DELETE FROM \"会員名簿\" WHERE 'marker_write_1' <> ''",
        u"SELECT 1; DELETE FROM \"会員名簿\" WHERE 'marker_write_2' <> ''",
        u"SELECT * INTO marker_write_3 FROM \"会員名簿\"",
        u"WITH d AS (DELETE FROM \"会員名簿\" RETURNING *) SELECT 'marker_write_4' FROM d",
        u"SELECT * FROM \"会員名簿\" FOR UPDATE -- marker_write_5",
    };
    for (const char16_t* sql : writes)
        EXPECT_THROW(db->Connection().OpenQuery({QString::fromUtf16(sql)}, {}), EDBEngineError) << QString::fromUtf16(sql).toStdString();
    // A query that is sent shows in the log: the log is written, and the writes are not in it.
    auto ds = db->Connection().OpenQuery({QStringLiteral("SELECT count(*) AS marker_read FROM \"会員名簿\"")}, {});
    // The count also shows that the rows are still there after the refused deletes.
    EXPECT_EQ(ds->DisplayText(0), QStringLiteral("4"));
    const QString log = pg.Log();
    EXPECT_TRUE(log.contains(QStringLiteral("marker_read")));
    EXPECT_FALSE(log.contains(QStringLiteral("marker_write"))) << log.toStdString();
    // Catches a delete that was sent in a changed form, without its marker.
    EXPECT_FALSE(log.contains(QStringLiteral("DELETE"), Qt::CaseInsensitive));
}

#ifdef MB_CLI_PATH
TEST_F(PostgreSql, CommandLineQuery) {
    // The value of p contains the character 田, which picks 山田太郎; 阿部①子 lacks it and comes in
    // through the number below -50. The output is a heading line and one line for each row,
    // separated by tabs, and the missing birthday leaves an empty last field.
    const auto run = RunProgram(QStringLiteral(MB_CLI_PATH),
                                {QStringLiteral("query"), QStringLiteral("--param"), QStringLiteral(u"p=%田%"), QStringLiteral("--odbc"), pg.SuperuserLocation(),
                                 QStringLiteral(u"SELECT \"名前\", \"生年月日\" FROM \"会員名簿\" WHERE \"名前\" LIKE :p OR \"番号\" < -50 ORDER BY \"カナ\" DESC")},
                                20000);
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral(u"名前\t生年月日\n山田太郎\t80/04/01\n阿部①子\t\n"));
}
#endif

}  // namespace
