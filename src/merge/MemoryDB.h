#pragma once
// The shared engine of every file source: the rows of each table, read once by the source's row
// reader, are held in an in-memory SQLite database, and the SQL that merge printing generates
// runs there unchanged ([t].[f] quoting, :ParamN parameters).
//
// Only one read-only SELECT statement ever runs: a second statement, any other kind of
// statement, pragmas, attaching files and recursive queries are refused before anything runs.
// Values are always bound. Text columns sort and compare in the CP932 byte order that the
// data had on Windows (the collation "CP932").
//
// A table is loaded the first time a query or OpenTable names it.

#include "merge/DBEngine.h"

#include <functional>
#include <map>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// One value of a row as a reader hands it to the engine without building a QVariant: a null,
// a text viewed in the reader's own buffer, a whole number, a double, or any other value.
struct TRowValue {
    enum TKind : uint8_t { kNull, kText, kInteger, kReal, kOther };
    TKind Kind = kNull;
    QStringView Text;
    qint64 Integer = 0;
    double Real = 0;
    QVariant Value;  // Other
    void SetNull() { Kind = kNull; }
    void SetText(QStringView t) { Kind = kText, Text = t; }
    void SetInteger(qint64 n) { Kind = kInteger, Integer = n; }
    void SetReal(double d) { Kind = kReal, Real = d; }
    void SetOther(QVariant v) { Kind = kOther, Value = std::move(v); }
    // The value as the row readers' QVariant form (text as QString, whole numbers as qlonglong).
    QVariant ToVariant() const;
};

// The rows of one table, read in stored order.
class IRowReader {
public:
    virtual ~IRowReader() = default;
    virtual const std::vector<TFieldDef>& Fields() const = 0;
    // One value per field (typed as DBEngine.h says); false after the last row.
    virtual bool ReadRow(std::vector<QVariant>& row) = 0;
    // The same row as values that stay valid until the next call (the engine reads this way, so a
    // reader holding its text can hand out views into it). The default wraps ReadRow.
    virtual bool ReadValues(std::vector<TRowValue>& row);
    // Problems met while reading that did not stop it, for the user. A value that does not fit
    // its field's type is handed over as text, kept as such, and reported here.
    virtual QStringList Warnings() const { return {}; }

private:
    std::vector<QVariant> m_variantRow;  // ReadValues' row as read
};

// A file source: its table names and a row reader for each.
class ITableProvider {
public:
    virtual ~ITableProvider() = default;
    // Sorted, as the user sees them (file tables with their extension).
    virtual QStringList TableNames() = 0;
    // Raises EDBEngineError when the table cannot be read.
    virtual std::unique_ptr<IRowReader> OpenTable(const QString& name) = 0;
};

// A whole table read by a file reader: fields, rows (one value per field, typed as
// DBEngine.h says) and what went wrong without stopping the reader.
struct TTableData {
    std::vector<TFieldDef> Fields;
    std::vector<std::vector<QVariant>> Rows;
    QStringList Warnings;
};

// Hands the rows of a table read whole to the engine.
class TTableDataReader : public IRowReader {
public:
    explicit TTableDataReader(TTableData table) : m_table(std::move(table)) {}
    const std::vector<TFieldDef>& Fields() const override { return m_table.Fields; }
    bool ReadRow(std::vector<QVariant>& row) override;
    QStringList Warnings() const override { return m_table.Warnings; }

private:
    TTableData m_table;
    size_t m_next = 0;
};

// A folder whose files with the given extensions (compared without case: "DB", "dbf") are
// its tables; read(path, name) reads one whole. Raises EDBEngineError when the folder does
// not exist or is a file.
class TFolderTableProvider : public ITableProvider {
public:
    using TReadTable = std::function<TTableData(const QString& path, const QString& name)>;
    TFolderTableProvider(QString folder, QStringList extensions, TReadTable read);
    QStringList TableNames() override;
    std::unique_ptr<IRowReader> OpenTable(const QString& name) override;

private:
    QString m_folder;
    QStringList m_extensions;
    TReadTable m_read;
};

// The file of that name in the folder, whatever the case of its letters; empty when none.
QString FindFileNoCase(const QString& folder, const QString& name);
// The whole file; raises EDBEngineError naming the file when it cannot be read or is larger
// than maxSize.
QByteArray ReadWholeFile(const QString& path, const QString& name, qint64 maxSize = qint64{1} << 30);
// A parameter value in the form it is bound in: null, qlonglong (whole numbers and truth
// values 1/0), double, QString (text; dates "yyyy-MM-dd", times "HH:mm:ss", date and time
// "yyyy-MM-dd HH:mm:ss") or QByteArray. False when it does not convert to the type.
bool ParamStorageValue(const QVariant& value, uint8_t type, QVariant& out);
// A dataset over rows held in memory (the cursor every engine hands out).
std::unique_ptr<IDataSet> CreateMemoryDataSet(std::vector<TFieldDef> fields, std::vector<std::vector<QVariant>> rows);
// Sorts table names without case (then by case, so the order is total).
void SortTableNames(QStringList& names);

class TMemoryDatabase : public IDbConnection {
public:
    // An engine over the tables of provider.
    TMemoryDatabase(TDatabaseKind kind, QString location, std::unique_ptr<ITableProvider> provider);
    ~TMemoryDatabase() override;
    TMemoryDatabase(const TMemoryDatabase&) = delete;
    TMemoryDatabase& operator=(const TMemoryDatabase&) = delete;

    TDatabaseKind Kind() const override { return m_kind; }
    QString Location() const override { return m_location; }
    QStringList TableNames() override { return m_tables; }
    std::unique_ptr<IDataSet> OpenTable(const QString& name) override;
    std::unique_ptr<IDataSet> OpenQuery(const QStringList& sql, const TParams& params) override;

    // [name], or "name" with its double quotes doubled when the name holds a "]" (SQLite's
    // brackets cannot hold one).
    QString QuoteName(const QString& name) const override;
    QString LikeWildcard() const override { return QStringLiteral("%"); }
    // Queries already run on the engine's own copy of the rows.
    bool NeedsTemporaryCopy() const override { return false; }
    QStringList Warnings() const override { return m_warnings; }

    // Called now and then while a query runs or a table loads; returning true stops it with
    // EDBEngineError "中止しました".
    void SetCancelCheck(std::function<bool()> cancelled) override { m_cancelled = std::move(cancelled); }

    // A database holding one table, tableName, with the rows of source from its first record
    // (the temporary copy a query can run on). The source's cursor ends at Eof.
    static std::unique_ptr<TMemoryDatabase> CreateCopy(IDataSet& source, const QString& tableName);

private:
    friend int mbAuthorize(void*, int, const char*, const char*, const char*, const char*);
    friend int mbProgress(void*);

    // The listed name that matches name (compared without case), or an empty string.
    QString listedName(const QString& name) const;
    void ensureLoaded(const QString& listed);
    void loadTable(const QString& listed, IRowReader& reader);
    sqlite3_stmt* prepareQuery(const QString& sql);
    std::unique_ptr<IDataSet> runQuery(sqlite3_stmt* stmt);
    void exec(const char* sql);
    [[noreturn]] void fail(const QString& prefix, int code);
    void warn(const QStringList& messages);

    TDatabaseKind m_kind;
    QString m_location;
    std::unique_ptr<ITableProvider> m_provider;
    QStringList m_tables;
    std::map<QString, bool> m_loaded;  // upper-cased listed name → loaded
    QStringList m_warnings;
    std::function<bool()> m_cancelled;
    sqlite3* m_db = nullptr;
    bool m_authorizing = false;
    bool m_denied = false;
    bool m_stopped = false;
};

// Compares two texts in the order of their CP932 bytes; characters without a CP932 form come
// after all others, by code point. Returns <0, 0 or >0.
int Cp932Compare(QStringView a, QStringView b);

// The length of a text in CP932 bytes (characters without a CP932 form count as two).
int Cp932ByteLength(QStringView s);
