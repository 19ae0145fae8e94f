#pragma once
// The database of a merge document (TPutinDatabase): its kind, its location and the engine that
// reaches it, opened by trying every engine of the kind in turn, saved as a descriptor inside
// the document, with the SQL dialect of the engine that runs the queries.
//
// Engines here: the in-memory engine (MemoryDB) reads every file kind (Access, Paradox, dBase,
// FoxPro, text and CSV, spreadsheets) and answers as the native engine (code 0); an alias
// (code 2) names a kind and a location in the settings store. Descriptors of the other engine
// codes (1 through ODBC, 3 ODBC data source, 4 COM engine) load and save back unchanged; their
// file kinds reopen with the in-memory engine.

#include "merge/DBEngine.h"

#include <functional>
#include <memory>

class BinaryReader;
class BinaryWriter;
class TEnviron;

MB_DECLARE_EXCEPTION(EPutinDBException, Exception)

// The engine type codes of the descriptor stream.
enum TPutinEngine : uint16_t {
    peNative = 0,
    peOdbc = 1,
    peAlias = 2,
    peDataSource = 3,
    peCom = 4,
};

// The names of the kinds as the user sees them ("ACCESS", "PARADOX" …); empty past the table.
QString DatabaseKindName(uint8_t kind);
// The ODBC driver of a kind reached through ODBC; empty for kinds without one.
QString DatabaseKindOdbcDriver(uint8_t kind);

// Asks the user for a user name and password (the password dialog); false when cancelled.
class IPasswordPrompt {
public:
    virtual ~IPasswordPrompt() = default;
    virtual bool AskPassword(const QString& location, QString& userName, QString& password) = 0;
};
// The program-wide prompt (the application installs the dialog); nullptr: never asked.
IPasswordPrompt* PasswordPrompt();
IPasswordPrompt* SetPasswordPrompt(IPasswordPrompt* prompt);

// How SQL names tables, fields and "any characters" for an engine.
class ISqlDialect {
public:
    virtual ~ISqlDialect() = default;
    virtual QString QuoteTable(const QString& table) const = 0;
    virtual QString QuoteField(const QString& table, const QString& field) const = 0;
    virtual QString LikeWildcard() const = 0;
    virtual QString SqlTableName(const QString& table) const { return table; }
    // The LIKE pattern for "contains text": the wildcard, the text with the wildcard
    // characters the user typed escaped so that they match themselves, the wildcard.
    virtual QString ContainsPattern(const QString& text) const = 0;
    // What follows the parameter of a LIKE ("ESCAPE '\\'" when the pattern escapes with a
    // character); empty when none.
    virtual QString LikeEscapeClause() const { return {}; }
};
// The dialect of the original engine's native Access driver ([name], "*"), where the SQL was
// written for that engine; "]" in a name is doubled.
const ISqlDialect& NativeAccessDialect();

class TPutinDatabase : public ISqlDialect {
public:
    TPutinDatabase() = default;
    ~TPutinDatabase() override;
    TPutinDatabase(const TPutinDatabase&) = delete;
    TPutinDatabase& operator=(const TPutinDatabase&) = delete;

    // Opens (true) or closes (false); nothing when already so.
    void SetActive(bool active);
    bool GetActive() const { return m_connection != nullptr; }
    virtual QString EngineName() const { return {}; }
    virtual uint16_t EngineCode() const = 0;

    virtual void Assign(const TPutinDatabase& other);
    virtual void LoadFromStream(BinaryReader& r);
    virtual void SaveToStream(BinaryWriter& w) const;
    std::unique_ptr<TPutinDatabase> Clone() const;
    // Opens the connection (the password loop around Connect), then lists the tables.
    void Open();
    void Close();
    // The tables found at the last open, sorted as the engine lists them.
    const QStringList& Tables() const { return tables; }

    // The open connection; raises EPutinDBException when closed.
    IDbConnection& Connection() const;

    bool NeedsTemporaryCopy() const;
    QString QuoteTable(const QString& table) const override;
    QString QuoteField(const QString& table, const QString& field) const override;
    QString LikeWildcard() const override;
    QString SqlTableName(const QString& table) const override;
    QString ContainsPattern(const QString& text) const override;
    QString LikeEscapeClause() const override;

    QStringList tables;
    uint8_t kind = 0;
    QString location;
    QString userName;
    QString password;

protected:
    // Connects with the current user name and password; raises EDBEngineError (one that
    // NeedsPassword() makes the loop ask) or EPutinDBException.
    virtual std::unique_ptr<IDbConnection> Connect() = 0;
    virtual std::unique_ptr<TPutinDatabase> NewOfClass() const = 0;

private:
    std::unique_ptr<IDbConnection> m_connection;
};

// The in-memory engine over the file kinds (engine code 0, "BDEネイティブ"). A descriptor of
// engine 1 or 4 loads as this class and keeps its code and driver for saving.
class TBDENativeDatabase : public TPutinDatabase {
public:
    explicit TBDENativeDatabase(uint16_t storedEngine = peNative) : m_storedEngine(storedEngine) {}
    QString EngineName() const override;
    uint16_t EngineCode() const override { return m_storedEngine; }
    void Assign(const TPutinDatabase& other) override;
    void LoadFromStream(BinaryReader& r) override;
    void SaveToStream(BinaryWriter& w) const override;
    QString odbcDriver;

protected:
    std::unique_ptr<IDbConnection> Connect() override;
    std::unique_ptr<TPutinDatabase> NewOfClass() const override { return std::make_unique<TBDENativeDatabase>(m_storedEngine); }

private:
    uint16_t m_storedEngine;
};

// An alias of the settings store: a name for a kind and a location (engine code 2).
class TBDEAliasDatabase : public TPutinDatabase {
public:
    uint16_t EngineCode() const override { return peAlias; }

protected:
    std::unique_ptr<IDbConnection> Connect() override;
    std::unique_ptr<TPutinDatabase> NewOfClass() const override { return std::make_unique<TBDEAliasDatabase>(); }
};

// An ODBC data source (engine code 3): no ODBC here, opening it reports so.
class TBDEDSNDatabase : public TPutinDatabase {
public:
    uint16_t EngineCode() const override { return peDataSource; }

protected:
    std::unique_ptr<IDbConnection> Connect() override;
    std::unique_ptr<TPutinDatabase> NewOfClass() const override { return std::make_unique<TBDEDSNDatabase>(); }
};

// The engines tried for a kind, in order: each makes a new, closed database of its class.
using TDatabaseFactory = std::function<std::unique_ptr<TPutinDatabase>()>;
std::vector<TDatabaseFactory> EnginesOfKind(uint8_t kind);

// Opens the database of that kind at that location with the first engine that connects;
// raises EPutinDBException "データベースをオープンできません\r" + every engine's message, one
// per line, when none does. engines: the engines to try (EnginesOfKind(kind) when empty).
std::unique_ptr<TPutinDatabase> OpenDatabase(uint8_t kind, const QString& location, std::vector<TDatabaseFactory> engines = {});

// The kind and location of a database given as a path: a file names its kind by its
// extension (.mdb/.accdb, .xls/.xlsx/.ods, or a table file .db, .dbf, .csv/.txt/.tab/.asc,
// whose folder is then the location); a folder holding .DB files is Paradox, one holding .DBF
// files dBase, any other folder text. False when the path names neither.
bool GuessDatabaseKind(const QString& path, uint8_t& kind, QString& location);
// The kind named by a word ("access", "paradox", "dbase", "foxpro", "text", "excel",
// "schema", or its number); false for others.
bool DatabaseKindFromWord(const QString& word, uint8_t& kind);

// A new, closed database of the class the descriptor names. Raises EPutinDBException
// "TPuinDatabase.ClassLoadFromStream" for an engine code outside 0 to 4.
std::unique_ptr<TPutinDatabase> ClassLoadFromStream(BinaryReader& r);

// The alias table of the settings store: an alias names a kind and a location.
struct TDatabaseAlias {
    QString Name;
    uint8_t Kind = 0;
    QString Location;
};
QList<TDatabaseAlias> DatabaseAliases(const TEnviron& store);
bool FindDatabaseAlias(const TEnviron& store, const QString& name, TDatabaseAlias& alias);
void SetDatabaseAlias(TEnviron& store, const TDatabaseAlias& alias);
void RemoveDatabaseAlias(TEnviron& store, const QString& name);
