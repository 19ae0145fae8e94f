#pragma once
// Databases reached through the ODBC driver manager (unixODBC): a data source by name or a
// connection string naming the driver ("DRIVER={PostgreSQL Unicode};Server=…;Database=…").
//
// The connection is opened read-only (SQL_ATTR_ACCESS_MODE) and, before anything is sent,
// a statement must be one SELECT: a second statement, any other kind, SELECT … INTO and
// locking clauses are refused here, so the server never sees them. ":ParamN" parameters are
// rewritten to "?" (quoted text, quoted names and comments are skipped) and bound with their
// types. Results are read whole into the in-memory cursor that the file sources use; text
// goes through the wide (UTF-16) calls, long values are read in chunks.
//
// A password is put only into the connection string handed to the driver: never logged,
// never part of a message.

#include "merge/DBEngine.h"

#include <QStringList>

#include <memory>

struct TOdbcDataSource {
    QString Name;
    QString Driver;  // the description: the driver's name
    bool operator==(const TOdbcDataSource&) const = default;
};

// The user and system data sources (SQLDataSources, first then next).
// Raises EDBEngineError "ODBC環境が取得できません" when no environment can be allocated.
QList<TOdbcDataSource> OdbcDataSources();
// The installed drivers' names (SQLDrivers).
QStringList OdbcDrivers();

// The statement with each ":Name" outside quoted text and comments replaced by "?"; names
// receives the parameter names in order of appearance (a name may repeat).
QString RewriteOdbcParameters(const QString& sql, QStringList& names);
// Raises EDBEngineError unless sql is one read-only SELECT statement.
void CheckOdbcSelect(const QString& sql);

// A connection string: "DSN=name" for a plain name, the string itself when it holds "=";
// then UID and PWD when given (braced, so ";" inside them stays theirs).
QString OdbcConnectionString(const QString& location, const QString& userName, const QString& password);

// Opens the connection. SQLSTATE 28000 and 28P01 (and a driver saying that a password is
// missing) give an EDBEngineError with the sub-error kPasswordRequiredCode.
std::unique_ptr<IDbConnection> OpenOdbcConnection(TDatabaseKind kind, const QString& location, const QString& userName,
                                                  const QString& password);

// The type code of an ODBC SQL data type (SQL_INTEGER, SQL_WVARCHAR …); ftUnknown when unknown.
uint8_t OdbcFieldType(int sqlType);
