#pragma once
// What merge printing needs of a database engine: connections opened by kind and location,
// their table lists, table and query datasets with typed named parameters, fields with their
// type codes, a cursor, display texts, memo lines, BLOBs, and the SQL dialect of the engine
// (name quoting, the LIKE wildcard, table names in SQL, whether queries need a copy).
//
// File sources (text tables and CSV here; Access, Paradox, dBase and spreadsheets later) are
// row readers behind one shared engine that holds the rows in an in-memory SQLite database
// (MemoryDB.h); an ODBC connection runs the SQL itself.
//
// Field values are QVariant:
//   null                                   invalid QVariant
//   ftString, ftMemo, ftFmtMemo            QString
//   ftSmallint, ftInteger, ftWord, ftAutoInc  qlonglong
//   ftFloat, ftCurrency, ftBCD             double
//   ftBoolean                              bool
//   ftDate / ftTime / ftDateTime           QDate / QTime / QDateTime (a clock reading held as UTC)
//   binary kinds (ftBlob, ftGraphic …)     QByteArray

#include "foundation/Exceptions.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <functional>
#include <vector>

// Database kinds as stored in documents.
enum class TDatabaseKind : uint8_t {
    Access = 0,
    Paradox = 1,
    DBase = 2,
    Text = 3,
    Excel = 4,
    Alias = 5,
    OdbcDataSource = 6,
    Btrieve = 7,
    FoxPro = 8,
    SchemaText = 9,
};

// Field type codes (stored in documents with the field lists of queries).
enum TFieldType : uint8_t {
    ftUnknown = 0,
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftWord = 4,
    ftBoolean = 5,
    ftFloat = 6,
    ftCurrency = 7,
    ftBCD = 8,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftBytes = 12,
    ftVarBytes = 13,
    ftAutoInc = 14,
    ftBlob = 15,
    ftMemo = 16,
    ftGraphic = 17,
    ftFmtMemo = 18,
    ftParadoxOle = 19,
    ftDBaseOle = 20,
    ftTypedBinary = 21,
    ftCursor = 22,
};

// The categories that decide what a field may be used for.
enum TFieldCategory : int {
    fcOther = 0,
    fcText = 1,
    fcInteger = 2,
    fcReal = 3,
    fcDateTime = 4,
    fcBoolean = 5,
    fcMemo = 6,
    fcBinary = 7,
};
TFieldCategory FieldCategory(uint8_t type);

struct TFieldDef {
    QString Name;
    uint8_t Type = ftUnknown;
    int Size = 0;  // text: the longest value in CP932 bytes; 0 for the other kinds
    bool operator==(const TFieldDef&) const = default;
};

// A named query parameter: the name without its ":" prefix, the field type code it is bound as
// and its value (typed as in the table above, or text that converts to that type).
struct TParam {
    QString Name;
    uint8_t DataType = ftString;
    QVariant Value;
};
using TParams = std::vector<TParam>;

// One failure reported by an engine.
struct TDBSubError {
    int Code = 0;
    QString Message;
};

// The sub-error code by which an engine says that the source needs a user name and password.
inline constexpr int kPasswordRequiredCode = 10015;

// An error of an engine: its message and the list of sub-errors behind it.
class EDBEngineError : public Exception {
public:
    explicit EDBEngineError(QString message, std::vector<TDBSubError> errors = {});
    const std::vector<TDBSubError>& Errors() const { return m_errors; }
    // True when a sub-error has the code 10015 or a message that mentions the password.
    bool NeedsPassword() const;

private:
    std::vector<TDBSubError> m_errors;
};

// The display text of a value of a field of that type (the fixed formats: dates "yy/MM/dd",
// times "h:mm:ss", decimal point ".", currency "¥1,234").
QString FieldDisplayText(const QVariant& value, uint8_t type);

// An open dataset: the records of a table or of a query, with a cursor. A new dataset stands on
// its first record. Next on the last record sets Eof and stays there; Prior on the first sets
// Bof. An empty dataset is at Eof and Bof at once and every value is null.
class IDataSet {
public:
    virtual ~IDataSet() = default;

    virtual int FieldCount() const = 0;
    virtual const TFieldDef& Field(int index) const = 0;
    // The index of the first field of that name (compared without case), or -1.
    int FindField(const QString& name) const;

    virtual int RecordCount() const = 0;
    // The position of the cursor counted from 0, or -1 when there are no records.
    virtual int RecNo() const = 0;
    virtual bool Eof() const = 0;
    virtual bool Bof() const = 0;
    virtual void First() = 0;
    virtual void Last() = 0;
    virtual void Next() = 0;
    virtual void Prior() = 0;
    // Moves by distance records (negative: backwards) as far as there are records; returns the
    // distance actually moved.
    virtual int MoveBy(int distance) = 0;

    // The value of a field of the current record (null at an empty dataset).
    virtual QVariant Value(int field) const = 0;
    bool IsNull(int field) const { return !Value(field).isValid(); }
    virtual QString DisplayText(int field) const;
    // A memo as its lines (CR LF, LF or CR end a line); an empty or null memo is one empty line.
    virtual QStringList MemoLines(int field) const;
    // The bytes of a binary field; empty for null and for fields of other kinds.
    virtual QByteArray Blob(int field) const;
};

struct TConnectParams {
    TDatabaseKind Kind = TDatabaseKind::Text;
    QString Location;    // file or folder, alias or data-source name
    QString UserName;    // empty until the user gives them
    QString Password;
    QString OdbcDriver;  // through ODBC: the driver's name
};

// An open connection to one database.
class IDbConnection {
public:
    virtual ~IDbConnection() = default;

    virtual TDatabaseKind Kind() const = 0;
    virtual QString Location() const = 0;

    // The tables as the user sees them: sorted, without system tables; file tables with their
    // extension.
    virtual QStringList TableNames() = 0;
    // The whole table in stored order. Raises EDBEngineError.
    virtual std::unique_ptr<IDataSet> OpenTable(const QString& name) = 0;
    // Runs one read-only SELECT statement (the lines joined by line breaks) with its named
    // parameters bound, never pasted into the text. Raises EDBEngineError.
    virtual std::unique_ptr<IDataSet> OpenQuery(const QStringList& sql, const TParams& params) = 0;

    // A table or field name quoted for this engine's SQL, its quote characters doubled.
    virtual QString QuoteName(const QString& name) const = 0;
    QString QuoteTable(const QString& table) const { return QuoteName(table); }
    QString QuoteField(const QString& table, const QString& field) const {
        return QuoteTable(table) + QLatin1Char('.') + QuoteName(field);
    }
    // The wildcard of LIKE for "any characters".
    virtual QString LikeWildcard() const = 0;
    // The name by which SQL refers to a listed table.
    virtual QString SqlTableName(const QString& table) const { return table; }
    // True when queries must run on a temporary copy of the table.
    virtual bool NeedsTemporaryCopy() const { return false; }

    // What went wrong but did not stop reading (bytes that are not characters, values that do
    // not fit their field), one message each, in the order met.
    virtual QStringList Warnings() const { return {}; }

    // Engines that can stop a running query call cancelled now and then (while a query runs
    // or a table loads) and stop with EDBEngineError "中止しました" when it answers true; an
    // empty function removes the check. Engines that cannot stop ignore it.
    virtual void SetCancelCheck(std::function<bool()> cancelled) { (void)cancelled; }
};

// Opens the database of that kind at that location with the engine that reads it.
// Raises EDBEngineError ("サポートされていないDBです" for kinds without an engine here).
std::unique_ptr<IDbConnection> OpenDbConnection(const TConnectParams& params);
