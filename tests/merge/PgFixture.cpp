/*
 * Starts a private PostgreSQL server for the ODBC tests and fills PostgreSQL or SQLite with the
 * same table. The constructor prepares a folder, a cluster and its access rules, starts the server
 * on a free port, then creates a role and the table over a writable ODBC connection. A step that
 * fails leaves its reason in m_failure instead of throwing, so the tests can be skipped. The
 * destructor stops the server before it deletes the folder.
 */
#include "PgFixture.h"

#include "Fixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sql.h>
#include <sqlext.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>

namespace fixture {

namespace {

const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin/");

// Binds to port 0 so that the kernel picks an unused port, then reads the number back. Returns 0
// on failure. The port is released before returning, so another process may take it before the
// server does, which is why the caller makes several attempts.
int freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

// Goes through su because PostgreSQL refuses to run as root. Error output is merged into *output
// so that a failure message can quote it. A timeout after 60 seconds, a crash and a non-zero exit
// code all give false.
bool asPostgres(const QString& command, QString* output) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("su"), {QStringLiteral("postgres"), QStringLiteral("-c"), command});
    const bool finished = p.waitForFinished(60000);
    *output = QString::fromLocal8Bit(p.readAll());
    return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Makes an SQL literal by doubling single quotes: it's becomes 'it''s'.
QString sqlText(const QString& s) {
    QString q = s;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// Makes a quoted identifier, which keeps the exact spelling of the name; an inner double quote is
// doubled.
QString quoted(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

}  // namespace

// A failed start is kept like a successful one: the constructor runs once, so later tests see the
// same reason and do not try again.
TPgServer& TPgServer::Instance() {
    static TPgServer server;
    return server;
}

TPgServer::TPgServer() {
    QString out;
    if (::geteuid() != 0) {
        m_failure = QStringLiteral("the tests do not run as root, so no server can be started as the postgres user");
        return;
    }
    if (!QFile::exists(kBin + QStringLiteral("initdb"))) {
        m_failure = QStringLiteral("PostgreSQL 15 is not installed (") + kBin + QStringLiteral("initdb)");
        return;
    }
    // mkdtemp replaces the X characters in place, so the buffer must be writable and afterwards
    // holds the real path.
    QByteArray tmpl = QDir::tempPath().toLocal8Bit() + "/mb-pg-XXXXXX";
    if (!::mkdtemp(tmpl.data())) {
        m_failure = QStringLiteral("no private folder");
        return;
    }
    // Set only once the folder exists, as the destructor deletes whatever m_dir names.
    m_dir = QString::fromLocal8Bit(tmpl);
    // mkdtemp gives access to the owner alone, here root. Without these rights the postgres user
    // could not reach the subfolder made next.
    QFile::setPermissions(m_dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ExeOther | QFileDevice::ReadOther);
    // initdb runs as postgres and has to write here, so the subfolder belongs to that user.
    QProcess::execute(QStringLiteral("install"), {QStringLiteral("-d"), QStringLiteral("-o"), QStringLiteral("postgres"), m_dir + QStringLiteral("/pg")});
    const QString dir = m_dir + QStringLiteral("/pg");
    if (!asPostgres(kBin + QStringLiteral("initdb -D %1/data -E UTF8 --locale=C.UTF-8 -A trust -U postgres").arg(dir), &out)) {
        m_failure = QStringLiteral("initdb failed: ") + out;
        return;
    }
    // The reader role logs in with its password only; everyone else is trusted from here.
    QFile hba(dir + QStringLiteral("/data/pg_hba.conf"));
    if (!hba.open(QIODevice::ReadOnly)) {
        m_failure = QStringLiteral("pg_hba.conf unreadable");
        return;
    }
    // PostgreSQL uses the first line of pg_hba.conf that matches, so the reader's rule must stand
    // before the trust rules from initdb. Rewriting the file in place keeps postgres as its owner.
    const QByteArray rest = hba.readAll();
    hba.close();
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        hba.write("host all " + ReaderRole().toUtf8() + " 127.0.0.1/32 scram-sha-256\n" + rest) < 0) {
        m_failure = QStringLiteral("pg_hba.conf unwritable");
        return;
    }
    hba.close();
    // Picks a new port for each of up to five attempts. With -w, pg_ctl returns only once the
    // server has started or failed, so m_port becomes non-zero only for a server that accepts
    // connections.
    for (int attempt = 0; attempt < 5 && !m_port; ++attempt) {
        const int port = freePort();
        if (asPostgres(kBin + QStringLiteral("pg_ctl -D %1/data -l %1/log -o \"-c listen_addresses=127.0.0.1 -p %2 -k %1 -c log_statement=all\" -w start").arg(dir).arg(port),
                       &out))
            m_port = port;
    }
    if (!m_port) {
        m_failure = QStringLiteral("pg_ctl start failed: ") + out;
        return;
    }
    // SET lasts for the session, so switching the logging off and on works only because OdbcExec
    // runs the whole list, in order, over one connection.
    QString error;
    // The role's password is set without logging, so that the log shows only what the
    // program under test sends.
    QStringList setup = {QStringLiteral("SET log_statement = 'none'"),
                         QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2").arg(ReaderRole(), sqlText(ReaderPassword())),
                         QStringLiteral("SET log_statement = 'all'")};
    setup << ConformanceTableSql(true) << QStringLiteral("GRANT SELECT ON %1 TO %2").arg(quoted(QStringLiteral(u"会員名簿")), ReaderRole());
    // m_port stays set when this fails, so the destructor still stops the running server.
    if (!OdbcExec(SuperuserLocation(), setup, &error)) m_failure = QStringLiteral("setting up the server failed: ") + error;
}

TPgServer::~TPgServer() {
    QString out;
    // Fast mode drops open connections instead of waiting for them, and -w makes sure the server
    // has ended before its folder is removed.
    if (m_port) asPostgres(kBin + QStringLiteral("pg_ctl -D %1/pg/data -m fast -w stop").arg(m_dir), &out);
    if (!m_dir.isEmpty()) QDir(m_dir).removeRecursively();
}

QString TPgServer::Location() const {
    // Truth values as SQL_BIT, not as the driver's default text.
    return QStringLiteral("DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=%1;Database=postgres;BoolsAsChar=0;").arg(m_port);
}

// A log that cannot be opened reads as empty, so a test for absent text should also look for
// something known to be there.
QString TPgServer::Log() const {
    QFile f(m_dir + QStringLiteral("/pg/log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Runs the statements in order and stops at the first failure. ODBC commits each statement by
// itself unless told otherwise, so those before the failure stay in effect. *error is written only
// on failure.
bool OdbcExec(const QString& connection, const QStringList& statements, QString* error) {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    // The ODBC version must be set before a connection handle can be allocated from the
    // environment.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    // Reads the first diagnostic record only. The buffer starts as zeros, so the text is
    // terminated and its length is not needed.
    auto diag = [&](SQLSMALLINT type, SQLHANDLE h) {
        std::array<SQLWCHAR, 1024> text{};
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        SQLGetDiagRecW(type, h, 1, state, &native, text.data(), static_cast<SQLSMALLINT>(text.size()), &len);
        *error = QString::fromUtf16(reinterpret_cast<const char16_t*>(text.data()));
    };
    bool ok = SQL_SUCCEEDED(SQLDriverConnectW(dbc, nullptr, reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(reinterpret_cast<const char16_t*>(connection.utf16()))),
                                              SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
    if (!ok) diag(SQL_HANDLE_DBC, dbc);
    for (const QString& sql : statements) {
        if (!ok) break;
        SQLHSTMT st = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
        const SQLRETURN rc = SQLExecDirectW(st, reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(reinterpret_cast<const char16_t*>(sql.utf16()))), SQL_NTS);
        // A statement that succeeds but touches no rows, such as a DELETE without a match, may
        // return SQL_NO_DATA, which is not an error.
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
            // The record belongs to the statement handle, so it must be read before the handle is
            // freed.
            diag(SQL_HANDLE_STMT, st);
            *error += QStringLiteral(" in ") + sql;
            ok = false;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, st);
    }
    // Handles are released from the inside out: statements in the loop, then the connection, then
    // the environment. After a failed connect the disconnect does nothing.
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return ok;
}

QStringList ConformanceTableSql(bool postgres) {
    // Matched to Columns() by position, so a column added or moved there needs the same change
    // here. Only the type for binary data differs between the two databases.
    const QStringList types = {QStringLiteral("integer"),   QStringLiteral("varchar(40)"), QStringLiteral("varchar(40)"),
                               QStringLiteral("text"),      QStringLiteral("double precision"), QStringLiteral("numeric(12,2)"),
                               QStringLiteral("date"),      QStringLiteral("time"),        QStringLiteral("timestamp"),
                               QStringLiteral("boolean"),   postgres ? QStringLiteral("bytea") : QStringLiteral("blob"),
                               QStringLiteral("varchar(40)"), QStringLiteral("varchar(40)")};
    QStringList defs, names;
    for (size_t c = 0; c < Columns().size(); ++c) {
        defs << quoted(Columns()[c].Name) + QLatin1Char(' ') + types[static_cast<qsizetype>(c)];
        names << quoted(Columns()[c].Name);
    }
    const QString table = quoted(QStringLiteral(u"会員名簿"));
    QStringList out = {QStringLiteral("CREATE TABLE %1 (%2)").arg(table, defs.join(QStringLiteral(", ")))};
    for (const auto& row : Rows()) {
        QStringList values;
        for (size_t c = 0; c < Columns().size(); ++c) {
            const QVariant& v = row[c];
            // An invalid QVariant stands for NULL, whatever the kind of the column.
            if (!v.isValid()) {
                values << QStringLiteral("NULL");
                continue;
            }
            switch (Columns()[c].Kind) {
                case lInteger: values << QString::number(v.toLongLong()); break;
                case lFloat:
                // Seventeen significant digits bring a double back unchanged: 0.1 is written as
                // 0.10000000000000001, and a numeric(12,2) column in PostgreSQL rounds that to
                // 0.10.
                case lCurrency: values << QString::number(v.toDouble(), 'g', 17); break;
                case lDate: values << sqlText(v.toDate().toString(QStringLiteral("yyyy-MM-dd"))); break;
                case lTime: values << sqlText(v.toTime().toString(QStringLiteral("HH:mm:ss"))); break;
                case lDateTime: values << sqlText(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))); break;
                case lBoolean: values << (postgres ? (v.toBool() ? QStringLiteral("true") : QStringLiteral("false")) : QString::number(v.toBool() ? 1 : 0)); break;
                case lBlob: {
                    // The bytes 00 FF become '\x00ff'::bytea for PostgreSQL and X'00ff' for
                    // SQLite.
                    const QString hex = QString::fromLatin1(v.toByteArray().toHex());
                    values << (postgres ? QStringLiteral("'\\x%1'::bytea").arg(hex) : QStringLiteral("X'%1'").arg(hex));
                    break;
                }
                default: values << sqlText(v.toString()); break;
            }
        }
        out << QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    }
    return out;
}

}  // namespace fixture
