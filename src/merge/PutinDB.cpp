/*
 * Gives a merge document one database object whichever engine reaches the data. Open takes an
 * IDbConnection from the subclass's Connect and lists its tables; until Close, the quoting and
 * LIKE methods ask that connection, and while closed they answer with defaults of their own.
 * OpenDatabase builds such objects from a kind and a location, trying the engines in order, while
 * ClassLoadFromStream picks the class from a saved engine code and lets it read the rest of its
 * descriptor. Aliases live in the settings store and are resolved when an alias database connects.
 */
#include "merge/PutinDB.h"

#include "merge/OdbcConnection.h"

#include "foundation/Environ.h"
#include "foundation/Stream.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <QSettings>

namespace {

struct TKindRow {
    const char16_t* Name;
    const char* OdbcDriver;
};

// The row number is the kind's value, as the lookups below index straight into the table: kind 1
// gives "PARADOX". Kinds are saved in documents as that number, so rows must keep their places and
// new ones go at the end. An empty driver means that an ODBC descriptor of the kind must bring its
// own.
const TKindRow kKinds[] = {
    {u"ACCESS", "Microsoft Access Driver (*.mdb)"},
    {u"PARADOX", "Microsoft Paradox Driver (*.db )"},
    {u"DBASE", "Microsoft dBase Driver (*.dbf)"},
    {u"TEXT", "Microsoft Text Driver (*.txt; *.csv)"},
    {u"EXCEL", "Microsoft Excel Driver (*.xls)"},
    {u"BDEｴﾘｱｽ", ""},
    {u"ODBCﾃﾞｰﾀｿｰｽ", ""},
    {u"BTRIEVE", ""},
    {u"FOXPRO", ""},
    {u"BDEスキーマ", ""},
};

// Not owned: whoever installs a prompt keeps it alive until another one, or nullptr, takes its
// place.
IPasswordPrompt* g_passwordPrompt = nullptr;

// Brackets hold any name; a "]" inside is written twice.
QString bracket(const QString& name) {
    QString q = name;
    // Doubling comes before the outer brackets are added, otherwise the closing one would be
    // doubled too: a]b becomes [a]]b].
    q.replace(QLatin1Char(']'), QStringLiteral("]]"));
    return QLatin1Char('[') + q + QLatin1Char(']');
}

// Holds no state, so one shared instance serves every caller. It leaves LikeEscapeClause at the
// empty default because its patterns escape with brackets and need no ESCAPE.
class TNativeAccessDialect : public ISqlDialect {
public:
    QString QuoteTable(const QString& t) const override { return bracket(t); }
    QString QuoteField(const QString& t, const QString& f) const override { return bracket(t) + QLatin1Char('.') + bracket(f); }
    QString LikeWildcard() const override { return QStringLiteral("*"); }
    QString ContainsPattern(const QString& text) const override {
        // Access patterns escape a special character by enclosing it in brackets.
        QString out;
        // The text 5*3 becomes *5[*]3*, where the outer stars are wildcards and the bracketed one
        // matches itself. A lone "]" needs no escape, as it is special only after an opening
        // bracket.
        for (QChar c : text) {
            if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('#') || c == QLatin1Char('['))
                out += QLatin1Char('[') + c + QLatin1Char(']');
            else
                out += c;
        }
        return LikeWildcard() + out + LikeWildcard();
    }
};

}  // namespace

const ISqlDialect& NativeAccessDialect() {
    static const TNativeAccessDialect dialect;
    return dialect;
}

// The bound check matters because a kind loaded from a stream can be any byte value.
QString DatabaseKindName(uint8_t kind) {
    return kind < std::size(kKinds) ? QString::fromUtf16(kKinds[kind].Name) : QString();
}

QString DatabaseKindOdbcDriver(uint8_t kind) {
    return kind < std::size(kKinds) ? QString::fromLatin1(kKinds[kind].OdbcDriver) : QString();
}

IPasswordPrompt* PasswordPrompt() { return g_passwordPrompt; }
// Hands back the previous prompt so that a caller can put it back when done.
IPasswordPrompt* SetPasswordPrompt(IPasswordPrompt* prompt) {
    IPasswordPrompt* old = g_passwordPrompt;
    g_passwordPrompt = prompt;
    return old;
}

// ---- TPutinDatabase ----

TPutinDatabase::~TPutinDatabase() = default;

void TPutinDatabase::SetActive(bool active) {
    if (active == GetActive()) return;
    if (active) Open();
    else Close();
}

// Copies the settings but not the connection or the table list, so a clone starts closed and
// without tables until it is opened.
void TPutinDatabase::Assign(const TPutinDatabase& other) {
    kind = other.kind;
    location = other.location;
    userName = other.userName;
    password = other.password;
}

std::unique_ptr<TPutinDatabase> TPutinDatabase::Clone() const {
    // NewOfClass supplies an object of the same class and the virtual Assign then fills it, so a
    // subclass with fields of its own must override both.
    auto copy = NewOfClass();
    copy->Assign(*this);
    return copy;
}

void TPutinDatabase::LoadFromStream(BinaryReader& r) {
    // The engine word that SaveToStream writes first is already consumed by ClassLoadFromStream,
    // which needs it to choose the class; reading therefore starts at the second word.
    CheckVersion(r.ReadWord());  // reserved
    kind = static_cast<uint8_t>(r.ReadWord());
    location = r.ReadString();
    r.ReadInteger();  // reserved
}

void TPutinDatabase::SaveToStream(BinaryWriter& w) const {
    // The order and widths here are the document format and must match LoadFromStream. The user
    // name and password are left out, so a database loaded from a document starts with both empty
    // and may have to ask for them.
    w.WriteWord(EngineCode());
    w.WriteWord(0);
    w.WriteWord(kind);
    w.WriteString(location);
    w.WriteInteger(0);
}

void TPutinDatabase::Open() {
    if (GetActive()) return;
    // The password loop: the user is asked once, and only while no name or password is given.
    for (;;) {
        try {
            m_connection = Connect();
            break;
        } catch (const EDBEngineError& e) {
            // The prompt works on copies, so a cancelled or empty answer leaves the stored name
            // and password as they were.
            QString user = userName, pass = password;
            // An accepted answer has at least one non-empty part. If the second attempt fails too,
            // this test is false and the error goes to the caller, which is what ends the loop.
            if (e.NeedsPassword() && userName.isEmpty() && password.isEmpty() && PasswordPrompt() &&
                PasswordPrompt()->AskPassword(location, user, pass) && !(user.isEmpty() && pass.isEmpty())) {
                userName = user;
                password = pass;
                continue;
            }
            Close();
            throw;
        }
    }
    tables = m_connection->TableNames();
}

// Ends the life of the object that Connection() refers to, so references taken from it must not be
// kept past this call. The table list of the last open stays.
void TPutinDatabase::Close() { m_connection.reset(); }

IDbConnection& TPutinDatabase::Connection() const {
    if (!m_connection) throw EPutinDBException(QStringLiteral(u"Databaseが未接続です"));
    return *m_connection;
}

bool TPutinDatabase::NeedsTemporaryCopy() const { return m_connection && m_connection->NeedsTemporaryCopy(); }

QString TPutinDatabase::QuoteTable(const QString& table) const {
    // The bracket form used while closed lets SQL text be built before a connection exists.
    return m_connection ? m_connection->QuoteTable(table) : bracket(table);
}

QString TPutinDatabase::QuoteField(const QString& table, const QString& field) const {
    return m_connection ? m_connection->QuoteField(table, field) : bracket(table) + QLatin1Char('.') + bracket(field);
}

QString TPutinDatabase::LikeWildcard() const { return m_connection ? m_connection->LikeWildcard() : QStringLiteral("%"); }

QString TPutinDatabase::SqlTableName(const QString& table) const { return m_connection ? m_connection->SqlTableName(table) : table; }

QString TPutinDatabase::ContainsPattern(const QString& text) const {
    // The in-memory engine: "%" and "_" (and the escape character) typed by the user match
    // themselves through ESCAPE '\'.
    QString out;
    // With "%" as the wildcard, the text 50% becomes %50\%%. The backslash is escaped as well, or
    // one typed by the user would swallow the meaning of the character after it.
    for (QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) out += QLatin1Char('\\');
        out += c;
    }
    return LikeWildcard() + out + LikeWildcard();
}

// Must stay paired with ContainsPattern: the clause names the same backslash that the pattern puts
// before special characters. The C++ literal yields a single backslash between the quotes.
QString TPutinDatabase::LikeEscapeClause() const { return QStringLiteral(" ESCAPE '\\'"); }

// ---- engines ----

QString TBDENativeDatabase::EngineName() const {
    // Follows the code stored in the descriptor, not the way the data is reached: a peCom
    // descriptor connects just as a native one does.
    switch (m_storedEngine) {
        case peOdbc:
            return QStringLiteral(u"ODBC経由");
        case peCom:
            return QStringLiteral(u"DAOネイティブ");
        default:
            return QStringLiteral(u"BDEネイティブ");
    }
}

void TBDENativeDatabase::Assign(const TPutinDatabase& other) {
    TPutinDatabase::Assign(other);
    // The source may be of another class, for instance an alias; then the common settings are
    // taken over and this object keeps its own driver and engine code.
    if (const auto* o = dynamic_cast<const TBDENativeDatabase*>(&other)) {
        odbcDriver = o->odbcDriver;
        m_storedEngine = o->m_storedEngine;
    }
}

void TBDENativeDatabase::LoadFromStream(BinaryReader& r) {
    TPutinDatabase::LoadFromStream(r);
    // Engine 1 descriptors alone carry a driver string. Reading one for another code would eat the
    // bytes of whatever follows the descriptor, so the constructor must have set m_storedEngine
    // before loading.
    if (m_storedEngine == peOdbc) odbcDriver = r.ReadString();
}

void TBDENativeDatabase::SaveToStream(BinaryWriter& w) const {
    TPutinDatabase::SaveToStream(w);
    if (m_storedEngine == peOdbc) w.WriteString(odbcDriver);
}

std::unique_ptr<IDbConnection> TBDENativeDatabase::Connect() {
    if (m_storedEngine == peOdbc) {
        // Through ODBC: the driver of the kind with the file or folder as DBQ, without a
        // temporary data source. A driver that is not installed here cannot be set up.
        const QString driver = odbcDriver.isEmpty() ? DatabaseKindOdbcDriver(kind) : odbcDriver;
        if (driver.isEmpty() || !OdbcDrivers().contains(driver, Qt::CaseInsensitive))
            throw EPutinDBException(QStringLiteral(u"データソースを設定できません"));
        QString dbq = location;
        // The path stands between braces in the connection string, where a closing brace has to be
        // doubled to count as text: a}b is sent as {a}}b}.
        dbq.replace(QLatin1Char('}'), QStringLiteral("}}"));
        // The two-argument arg() fills both places in one pass, so a "%2" inside the driver name
        // is not taken for a placeholder.
        return OpenOdbcConnection(static_cast<TDatabaseKind>(kind), QStringLiteral("DRIVER={%1};DBQ={%2}").arg(driver, dbq), userName, password);
    }
    // Lets through the kinds read from files and refuses the others, such as Alias and
    // OdbcDataSource, which have classes of their own. The refusal is an EPutinDBException, which
    // the password loop in Open does not catch.
    switch (static_cast<TDatabaseKind>(kind)) {
        case TDatabaseKind::Access:
        case TDatabaseKind::Paradox:
        case TDatabaseKind::DBase:
        case TDatabaseKind::Text:
        case TDatabaseKind::Excel:
        case TDatabaseKind::FoxPro:
        case TDatabaseKind::SchemaText:
            break;
        default:
            throw EPutinDBException(QStringLiteral(u"サポートされていないDBです"));
    }
    TConnectParams p;
    p.Kind = static_cast<TDatabaseKind>(kind);
    p.Location = location;
    p.UserName = userName;
    p.Password = password;
    return OpenDbConnection(p);
}

std::unique_ptr<IDbConnection> TBDEAliasDatabase::Connect() {
    TDatabaseAlias alias;
    // Here location holds the alias name. The lookup runs at each connect, so a changed alias
    // takes effect at the next open.
    if (!Environ() || !FindDatabaseAlias(*Environ(), location, alias))
        throw EPutinDBException(QStringLiteral(u"エイリアス「%1」は定義されていません").arg(location));
    TConnectParams p;
    p.Kind = static_cast<TDatabaseKind>(alias.Kind);
    p.Location = alias.Location;
    p.UserName = userName;
    p.Password = password;
    // One step is resolved and no more: an alias whose kind is again Alias is refused.
    if (alias.Kind == static_cast<uint8_t>(TDatabaseKind::Alias)) throw EPutinDBException(QStringLiteral(u"サポートされていないDBです"));
    return OpenDbConnection(p);
}

std::unique_ptr<IDbConnection> TBDEDSNDatabase::Connect() {
    // A location holding "=" is a connection string naming its driver; anything else is the
    // name of a user or system data source.
    if (!location.contains(QLatin1Char('='))) {
        const QList<TOdbcDataSource> sources = OdbcDataSources();
        // Checking the list first lets the error name the missing source. A connection string
        // skips the check, as it names no entry of the list.
        if (std::none_of(sources.begin(), sources.end(), [&](const TOdbcDataSource& s) { return s.Name == location; }))
            throw EPutinDBException(QStringLiteral(u"ﾃﾞｰﾀｿｰｽ「") + location + QStringLiteral(u"」は定義されていません"));
    }
    return OpenOdbcConnection(TDatabaseKind::OdbcDataSource, location, userName, password);
}

std::vector<TDatabaseFactory> EnginesOfKind(uint8_t kind) {
    switch (static_cast<TDatabaseKind>(kind)) {
        case TDatabaseKind::Alias:
            return {[] { return std::make_unique<TBDEAliasDatabase>(); }};
        case TDatabaseKind::OdbcDataSource:
            return {[] { return std::make_unique<TBDEDSNDatabase>(); }};
        // Unknown kinds also land here; the native class then refuses them when it connects, so
        // the caller gets a message instead of an empty engine list.
        default:
            return {[] { return std::make_unique<TBDENativeDatabase>(); }};
    }
}

std::unique_ptr<TPutinDatabase> OpenDatabase(uint8_t kind, const QString& location, std::vector<TDatabaseFactory> engines) {
    if (engines.empty()) engines = EnginesOfKind(kind);
    QStringList failures;
    for (const auto& make : engines) {
        // A fresh object per engine, so nothing of a failed attempt carries over to the next.
        std::unique_ptr<TPutinDatabase> db = make();
        db->kind = kind;
        db->location = location;
        try {
            db->Open();
            return db;
        } catch (const Exception& e) {
            failures << e.Message();
        }
    }
    throw EPutinDBException(QStringLiteral(u"データベースをオープンできません\r") + failures.join(QLatin1Char('\r')));
}

std::unique_ptr<TPutinDatabase> ClassLoadFromStream(BinaryReader& r) {
    // Only the low seven bits select the class: 0x83 loads as engine 3. The object does not keep
    // the upper bits, so saving writes plain 3.
    const uint16_t engine = r.ReadWord() & 0x7F;
    std::unique_ptr<TPutinDatabase> db;
    switch (engine) {
        case peNative:
        case peOdbc:
        case peCom:
            db = std::make_unique<TBDENativeDatabase>(engine);
            break;
        case peAlias:
            db = std::make_unique<TBDEAliasDatabase>();
            break;
        case peDataSource:
            db = std::make_unique<TBDEDSNDatabase>();
            break;
        default:
            throw EPutinDBException(QStringLiteral("TPuinDatabase.ClassLoadFromStream"));
    }
    db->LoadFromStream(r);  // a half-made object is freed by the unique_ptr when this throws
    return db;
}

// ---- kinds from paths ----

bool GuessDatabaseKind(const QString& path, uint8_t& kind, QString& location) {
    const QFileInfo info(path);
    if (info.isDir()) {
        location = path;
        const QStringList files = QDir(path).entryList(QDir::Files);
        auto any = [&](const char* ext) {
            return std::any_of(files.begin(), files.end(), [&](const QString& f) { return f.endsWith(QLatin1String(ext), Qt::CaseInsensitive); });
        };
        // ".db" cannot match a .dbf file, because the name must end with it. In a folder holding
        // both, Paradox wins.
        kind = static_cast<uint8_t>(any(".db") ? TDatabaseKind::Paradox : any(".dbf") ? TDatabaseKind::DBase : TDatabaseKind::Text);
        return true;
    }
    // On a false return, here or for an unknown extension below, kind and location are left
    // untouched.
    if (!info.isFile()) return false;
    const QString ext = info.suffix().toLower();
    if (ext == QLatin1String("mdb") || ext == QLatin1String("accdb")) kind = static_cast<uint8_t>(TDatabaseKind::Access);
    else if (ext == QLatin1String("xls") || ext == QLatin1String("xlsx") || ext == QLatin1String("xlsm") || ext == QLatin1String("ods"))
        kind = static_cast<uint8_t>(TDatabaseKind::Excel);
    else if (ext == QLatin1String("db")) kind = static_cast<uint8_t>(TDatabaseKind::Paradox);
    else if (ext == QLatin1String("dbf")) kind = static_cast<uint8_t>(TDatabaseKind::DBase);
    else if (ext == QLatin1String("csv") || ext == QLatin1String("txt") || ext == QLatin1String("tab") || ext == QLatin1String("asc"))
        kind = static_cast<uint8_t>(TDatabaseKind::Text);
    else return false;
    const auto k = static_cast<TDatabaseKind>(kind);
    // Access and Excel files are whole databases and keep their own path. For the other kinds the
    // file is one table and its folder is the database: data/a.csv gives the location data.
    location = k == TDatabaseKind::Access || k == TDatabaseKind::Excel ? info.filePath() : info.path();
    return true;
}

bool DatabaseKindFromWord(const QString& word, uint8_t& kind) {
    // The position is the kind number, so the order must match kKinds. A number has to be written
    // plainly: "5" names the alias kind, "05" matches nothing.
    static const char* const words[] = {"access", "paradox", "dbase", "text", "excel", "alias", "odbc", "btrieve", "foxpro", "schema"};
    for (uint8_t i = 0; i < std::size(words); ++i)
        if (word.compare(QLatin1String(words[i]), Qt::CaseInsensitive) == 0 || word == QString::number(i)) {
            kind = i;
            return true;
        }
    return false;
}

// ---- aliases ----

namespace {
QString aliasGroup(const TEnviron& store) { return store.GroupOf(QStringLiteral("Aliases")); }
}  // namespace

QList<TDatabaseAlias> DatabaseAliases(const TEnviron& store) {
    QSettings& s = store.Registry();
    // The settings object is reached by reference and keeps its current group, so every beginGroup
    // needs its endGroup, or later keys would resolve under the alias group.
    s.beginGroup(aliasGroup(store));
    QList<TDatabaseAlias> out;
    for (const QString& name : s.childGroups()) {
        TDatabaseAlias a;
        a.Name = name;
        // A missing or non-numeric value converts to 0, which is the ACCESS kind.
        a.Kind = static_cast<uint8_t>(s.value(name + QStringLiteral("/Kind")).toUInt());
        a.Location = s.value(name + QStringLiteral("/Location")).toString();
        out << a;
    }
    s.endGroup();
    return out;
}

bool FindDatabaseAlias(const TEnviron& store, const QString& name, TDatabaseAlias& alias) {
    for (const TDatabaseAlias& a : DatabaseAliases(store))
        if (a.Name.compare(name, Qt::CaseInsensitive) == 0) {
            alias = a;
            return true;
        }
    return false;
}

void SetDatabaseAlias(TEnviron& store, const TDatabaseAlias& alias) {
    QSettings& s = store.Registry();
    // The group is the alias itself, so storing under an existing name overwrites its kind and
    // location.
    s.beginGroup(aliasGroup(store) + QLatin1Char('/') + alias.Name);
    s.setValue(QStringLiteral("Kind"), alias.Kind);
    s.setValue(QStringLiteral("Location"), alias.Location);
    s.endGroup();
    store.CommitWrites();
}

void RemoveDatabaseAlias(TEnviron& store, const QString& name) {
    QSettings& s = store.Registry();
    s.beginGroup(aliasGroup(store));
    // Removing the alias's group takes its Kind and Location values with it.
    s.remove(name);
    s.endGroup();
    store.CommitWrites();
}
