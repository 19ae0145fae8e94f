#pragma once
// A throwaway PostgreSQL server for the tests of ODBC sources: a private folder, a free port
// on 127.0.0.1, every statement logged (log_statement=all), stopped when the test program
// ends. A password-protected role (scram-sha-256) can read the fixture table.
//
// Also a writable ODBC connection of the tests' own, which writes the conformance table into
// PostgreSQL and SQLite (the product's connections are read-only).

#include <QString>
#include <QStringList>

namespace fixture {

class TPgServer {
public:
    // The one server of this test program, started on first use.
    static TPgServer& Instance();
    ~TPgServer();

    bool Running() const { return m_port != 0; }
    // Why the server could not start (for the skip line).
    const QString& Failure() const { return m_failure; }
    // A connection string without user name and password.
    QString Location() const;
    // As the server's superuser (trusted from 127.0.0.1).
    QString SuperuserLocation() const { return Location() + QStringLiteral("Uid=postgres;"); }
    // The password role and its password.
    static QString ReaderRole() { return QStringLiteral("merge_reader"); }
    static QString ReaderPassword() { return QStringLiteral(u"正しい-pass;1"); }
    // What the server logged so far.
    QString Log() const;

private:
    TPgServer();
    QString m_dir;
    int m_port = 0;
    QString m_failure;
};

// Runs each statement on a writable connection; false with the driver's message on failure.
bool OdbcExec(const QString& connection, const QStringList& statements, QString* error);
// CREATE TABLE and INSERT statements of the conformance table (named 会員名簿) for PostgreSQL
// or SQLite, the values written as literals.
QStringList ConformanceTableSql(bool postgres);

}  // namespace fixture
