#pragma once
// Query settings of a merge document: TEasySQL, built from a form (a table, conditions per
// field, sort fields), from which the SQL text is generated with named parameters; TDirectSQL,
// SQL typed by the user. Both open a dataset on a TPutinDatabase, check that the database still
// has what they were made for (Validate) and are stored in the document.
//
// Generated SQL never holds a value: every value is a parameter ":ParamN" typed by its field's
// type code. Names are quoted by the executing engine's dialect. A LIKE ("contains") escapes
// the wildcard characters the user typed.

#include "merge/DBEngine.h"
#include "merge/PutinDB.h"

#include <memory>
#include <optional>
#include <vector>

class BinaryReader;
class BinaryWriter;

MB_DECLARE_EXCEPTION(EPutinInfoException, Exception)

// Operators of a general constraint, as stored.
enum TConstOperator : uint16_t {
    coLess = 0,
    coEqual = 1,
    coGreater = 2,
    coLessEqual = 3,
    coNotEqual = 4,
    coGreaterEqual = 5,
    coBetween = 6,
    coLike = 7,
};

// A counter of the parameters of one statement and their values.
struct TSqlParams {
    int Counter = 0;
    TParams Params;
    // A new parameter "ParamN" for a value of a field of that type; the value is converted to
    // the type (EPutinInfoException "NOT YET" for the types that take no conditions).
    QString Add(uint8_t fieldType, const QVariant& value);
};

class TConstraint {
public:
    virtual ~TConstraint() = default;
    virtual void LoadFromStream(BinaryReader& r) = 0;
    // Adds the constraint's lines for the quoted field to lines.
    virtual void BuildSQL(const ISqlDialect& dialect, const QString& table, TSqlParams& params, QStringList& lines,
                          const QString& fieldName, uint8_t fieldType) const = 0;
    virtual void SaveToStream(BinaryWriter& w) const = 0;
    virtual std::unique_ptr<TConstraint> Clone() const = 0;

    // A new constraint of the kind the stream names ("TConstraint.ClassLoadFromStream" for
    // others), filled from the stream.
    static std::unique_ptr<TConstraint> ClassLoadFromStream(BinaryReader& r);
    static void ClassSaveToStream(BinaryWriter& w, const TConstraint& c);
};

class TGeneralConst : public TConstraint {
public:
    struct TAlternative {
        uint16_t Operator = coEqual;
        QString Value;
        QString Value2;  // BETWEEN only
        bool operator==(const TAlternative&) const = default;
    };
    std::vector<TAlternative> alternatives;  // ORed

    void LoadFromStream(BinaryReader& r) override;
    void BuildSQL(const ISqlDialect& dialect, const QString& table, TSqlParams& params, QStringList& lines,
                  const QString& fieldName, uint8_t fieldType) const override;
    void SaveToStream(BinaryWriter& w) const override;
    std::unique_ptr<TConstraint> Clone() const override { return std::make_unique<TGeneralConst>(*this); }
};

class TBooleanConst : public TConstraint {
public:
    bool value = true;

    void LoadFromStream(BinaryReader& r) override;
    void BuildSQL(const ISqlDialect& dialect, const QString& table, TSqlParams& params, QStringList& lines,
                  const QString& fieldName, uint8_t fieldType) const override;
    void SaveToStream(BinaryWriter& w) const override;
    std::unique_ptr<TConstraint> Clone() const override { return std::make_unique<TBooleanConst>(*this); }
};

struct TFieldInfo {
    uint8_t fieldType = ftUnknown;
    std::unique_ptr<TConstraint> constraint;  // none when the field takes no condition
};

// The fields of a table in order, each with its type code and constraint.
class TFieldList {
public:
    TFieldList() = default;
    TFieldList(const TFieldList& other) { *this = other; }
    TFieldList& operator=(const TFieldList& other);
    TFieldList(TFieldList&&) = default;
    TFieldList& operator=(TFieldList&&) = default;

    int Count() const { return static_cast<int>(m_names.size()); }
    const QString& Name(int i) const { return m_names[static_cast<size_t>(i)]; }
    TFieldInfo& Info(int i) { return m_infos[static_cast<size_t>(i)]; }
    const TFieldInfo& Info(int i) const { return m_infos[static_cast<size_t>(i)]; }
    // The index of the field of that name (compared without case), or -1.
    int IndexOf(const QString& name) const;
    void Add(const QString& name, uint8_t type, std::unique_ptr<TConstraint> constraint = {});
    void Clear();

    void LoadFromStream(BinaryReader& r);
    void SaveToStream(BinaryWriter& w) const;

    // The fields of a dataset: names and type codes, no constraints.
    static TFieldList FromDataSet(const IDataSet& ds);

private:
    std::vector<QString> m_names;
    std::vector<TFieldInfo> m_infos;
};

class TSQLSetting {
public:
    virtual ~TSQLSetting() = default;
    virtual void Assign(const TSQLSetting& other) = 0;
    virtual void SaveToStream(BinaryWriter& w) const = 0;
    virtual void LoadFromStream(BinaryReader& r) = 0;
    // Checks the setting against the database; message receives what differs (empty when
    // nothing does). With repair the setting is changed to fit the database.
    virtual void Validate(TPutinDatabase& db, bool repair, QString& message) = 0;
    // Opens the records: for merging (every field) or for a field-list query (the dialogs: the
    // fields that can be shown).
    virtual std::unique_ptr<IDataSet> OpenDataset(TPutinDatabase& db, bool fieldListQuery) = 0;
    virtual const TFieldList& GetFieldList() const = 0;
    virtual std::unique_ptr<TSQLSetting> Clone() const = 0;
};

struct TSortField {
    QString Name;
    bool Descending = false;
    bool operator==(const TSortField&) const = default;
};

class TEasySQL : public TSQLSetting {
public:
    QString tableName;
    TFieldList fields;
    std::vector<TSortField> sortFields;

    void Assign(const TSQLSetting& other) override;
    void SaveToStream(BinaryWriter& w) const override;
    void LoadFromStream(BinaryReader& r) override;
    void Validate(TPutinDatabase& db, bool repair, QString& message) override;
    std::unique_ptr<IDataSet> OpenDataset(TPutinDatabase& db, bool fieldListQuery) override;
    const TFieldList& GetFieldList() const override { return fields; }
    std::unique_ptr<TSQLSetting> Clone() const override;

    // True when the setting has conditions or sort fields (otherwise the table opens as it is).
    bool NeedsQuery() const;
    // The SQL lines and parameters of the setting in a dialect, for table (the name as SQL
    // refers to it).
    void BuildSQL(const ISqlDialect& dialect, const QString& table, bool fieldListQuery, QStringList& lines, TParams& params) const;
    // Reads the fields of the table from the database (no constraints).
    void ReadFields(TPutinDatabase& db);
};

class TDirectSQL : public TSQLSetting {
public:
    QStringList lines;
    std::optional<TFieldList> fields;  // none until the query has been opened once

    void Assign(const TSQLSetting& other) override;
    void SaveToStream(BinaryWriter& w) const override;
    void LoadFromStream(BinaryReader& r) override;
    void Validate(TPutinDatabase& db, bool repair, QString& message) override;
    std::unique_ptr<IDataSet> OpenDataset(TPutinDatabase& db, bool fieldListQuery) override;
    const TFieldList& GetFieldList() const override;
    std::unique_ptr<TSQLSetting> Clone() const override;
};

// Opens the table as a table, or when that fails as "SELECT * FROM" the quoted table.
std::unique_ptr<IDataSet> OpenTableOrQuery(TPutinDatabase& db, const QString& table);

// Opens a query, and when the engine refuses it, again with every bracket turned into a double
// quote, and a last time without them (the last failure passes on).
std::unique_ptr<IDataSet> OpenQueryWithRetry(IDbConnection& connection, const QStringList& lines, const TParams& params);
