#include "merge/OdbcConnection.h"

#include "merge/MemoryDB.h"
#include "merge/NativeTypes.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <array>
#include <cstring>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the wide ODBC calls must take UTF-16");

namespace {

const QString kRefuseOther = QStringLiteral(u"SELECT文以外は実行できません");
const QString kRefuseSecond = QStringLiteral(u"SQL文は一つしか実行できません");

SQLWCHAR* wide(const QString& s) { return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(reinterpret_cast<const char16_t*>(s.utf16()))); }
QString fromWide(const SQLWCHAR* s, qsizetype n) { return QString::fromUtf16(reinterpret_cast<const char16_t*>(s), n); }
QString fromWide(const SQLWCHAR* s) {
    qsizetype n = 0;
    while (s[n]) ++n;
    return fromWide(s, n);
}

bool ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// The diagnostics of a handle as sub-errors; SQLSTATE 28xxx (authorisation) and a driver
// that says it has no password become the password-required code.
std::vector<TDBSubError> diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::vector<TDBSubError> out;
    for (SQLSMALLINT i = 1; i <= 20; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        std::array<SQLWCHAR, 1024> text{};
        SQLSMALLINT len = 0;
        if (!ok(SQLGetDiagRecW(type, handle, i, state, &native, text.data(), static_cast<SQLSMALLINT>(text.size()), &len))) break;
        const QString st = fromWide(state, 5);
        const QString message = fromWide(text.data());
        // Servers that report every failed login as 08001 (PostgreSQL) say why in the text: a
        // password that is missing or wrong, or a user name that it does not know.
        const bool password = st.startsWith(QLatin1String("28")) || message.contains(QLatin1String("password"), Qt::CaseInsensitive) ||
                              (message.contains(QLatin1String("role \"")) && message.contains(QLatin1String("does not exist")));
        out.push_back({password ? kPasswordRequiredCode : native, st + QLatin1Char(' ') + message});
    }
    return out;
}

[[noreturn]] void fail(const QString& what, SQLSMALLINT type, SQLHANDLE handle) {
    auto errors = diagnostics(type, handle);
    QString message = what;
    for (const auto& e : errors) message += QLatin1Char('\n') + e.Message;
    throw EDBEngineError(message, std::move(errors));
}

struct THandle {
    SQLSMALLINT Type;
    SQLHANDLE Handle = SQL_NULL_HANDLE;
    THandle(SQLSMALLINT type, SQLHANDLE parent) : Type(type) {
        if (!ok(SQLAllocHandle(type, parent, &Handle))) Handle = SQL_NULL_HANDLE;
    }
    ~THandle() {
        if (Handle) SQLFreeHandle(Type, Handle);
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
};

std::unique_ptr<THandle> environment() {
    auto env = std::make_unique<THandle>(SQL_HANDLE_ENV, static_cast<SQLHANDLE>(nullptr));
    if (!env->Handle || !ok(SQLSetEnvAttr(env->Handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)))
        throw EDBEngineError(QStringLiteral(u"ODBC環境が取得できません"));
    return env;
}

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Walks sql, calling code(i) for each character outside quoted text, quoted names and
// comments; returns false when a quote or comment is left open.
template <typename F>
bool walkCode(const QString& sql, F code) {
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            ++i;
            for (;;) {
                if (i >= n) return false;
                if (sql[i] == close) {
                    if (i + 1 < n && sql[i + 1] == close) {  // doubled: one quote character
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            code(-1);  // a quoted item stands for a word
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end + 1;
            code(-2);
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0) return false;
            i = end + 2;
            code(-2);
        } else {
            i = code(i);
        }
    }
    return true;
}

}  // namespace

QString RewriteOdbcParameters(const QString& sql, QStringList& names) {
    names.clear();
    QString out;
    qsizetype copied = 0;
    walkCode(sql, [&](qsizetype i) -> qsizetype {
        if (i < 0) return 0;
        // ":name" not preceded by ":" (a PostgreSQL cast "::type") and not inside a word.
        if (sql[i] == QLatin1Char(':') && i + 1 < sql.size() && isNameChar(sql[i + 1]) &&
            !(i > 0 && (sql[i - 1] == QLatin1Char(':') || isNameChar(sql[i - 1])))) {
            qsizetype e = i + 1;
            while (e < sql.size() && isNameChar(sql[e])) ++e;
            out += sql.mid(copied, i - copied) + QLatin1Char('?');
            names << sql.mid(i + 1, e - i - 1);
            copied = e;
            return e;
        }
        return i + 1;
    });
    return out + sql.mid(copied);
}

void CheckOdbcSelect(const QString& sql) {
    // The words of the statement outside quoted text and comments, and whether a ";" is
    // followed by anything.
    QStringList words;
    bool afterSemicolon = false, second = false;
    const bool closed = walkCode(sql, [&](qsizetype i) -> qsizetype {
        if (i == -2) return 0;
        if (i == -1) {
            second = second || afterSemicolon;
            words << QString();
            return 0;
        }
        const QChar c = sql[i];
        if (c == QLatin1Char(';')) {
            afterSemicolon = true;
            return i + 1;
        }
        if (c.isSpace()) return i + 1;
        second = second || afterSemicolon;
        if (isNameChar(c)) {
            qsizetype e = i;
            while (e < sql.size() && isNameChar(sql[e])) ++e;
            words << sql.mid(i, e - i).toUpper();
            return e;
        }
        words << QString(c);
        return i + 1;
    });
    if (!closed || words.isEmpty() || (words.first() != QLatin1String("SELECT") && words.first() != QLatin1String("WITH")))
        throw EDBEngineError(kRefuseOther);
    if (second) throw EDBEngineError(kRefuseSecond);
    // Words that make a SELECT write or lock, and statements that a WITH may carry.
    static const QStringList writing = {QStringLiteral("INTO"),   QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                        QStringLiteral("DELETE"), QStringLiteral("MERGE"),  QStringLiteral("CREATE"),
                                        QStringLiteral("DROP"),   QStringLiteral("ALTER"),  QStringLiteral("TRUNCATE"),
                                        QStringLiteral("GRANT"),  QStringLiteral("LOCK"),   QStringLiteral("COPY"),
                                        QStringLiteral("SHARE"),  QStringLiteral("EXEC"),   QStringLiteral("EXECUTE"),
                                        QStringLiteral("CALL")};
    for (const QString& w : words)
        if (writing.contains(w)) throw EDBEngineError(kRefuseOther);
    // SELECT … FOR UPDATE / FOR SHARE are caught by UPDATE and SHARE above.
}

QString OdbcConnectionString(const QString& location, const QString& userName, const QString& password) {
    // Braces only where the value needs them (";", braces, blanks at an end): not every
    // driver takes them off a plain value.
    auto braced = [](const QString& v) {
        if (!v.contains(QLatin1Char(';')) && !v.contains(QLatin1Char('{')) && !v.contains(QLatin1Char('}')) && v.trimmed() == v) return v;
        QString q = v;
        q.replace(QLatin1Char('}'), QStringLiteral("}}"));
        return QLatin1Char('{') + q + QLatin1Char('}');
    };
    QString s = location.contains(QLatin1Char('=')) ? location : QStringLiteral("DSN=") + braced(location);
    if (!userName.isEmpty() || !password.isEmpty()) {
        if (!s.endsWith(QLatin1Char(';'))) s += QLatin1Char(';');
        if (!userName.isEmpty()) s += QStringLiteral("UID=") + braced(userName) + QLatin1Char(';');
        if (!password.isEmpty()) s += QStringLiteral("PWD=") + braced(password) + QLatin1Char(';');
    }
    return s;
}

uint8_t OdbcFieldType(int sqlType) { return NativeFieldType(TNativeFormat::Odbc, sqlType); }

QList<TOdbcDataSource> OdbcDataSources() {
    auto env = environment();
    QList<TOdbcDataSource> out;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        std::array<SQLWCHAR, 1024> name{}, description{};
        SQLSMALLINT nameLen = 0, descriptionLen = 0;
        const SQLRETURN rc = SQLDataSourcesW(env->Handle, direction, name.data(), static_cast<SQLSMALLINT>(name.size()), &nameLen,
                                             description.data(), static_cast<SQLSMALLINT>(description.size()), &descriptionLen);
        if (!ok(rc)) break;
        out.push_back({fromWide(name.data()), fromWide(description.data())});
        direction = SQL_FETCH_NEXT;
    }
    return out;
}

QStringList OdbcDrivers() {
    auto env = environment();
    QStringList out;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        std::array<SQLWCHAR, 1024> name{}, attributes{};
        SQLSMALLINT nameLen = 0, attributesLen = 0;
        if (!ok(SQLDriversW(env->Handle, direction, name.data(), static_cast<SQLSMALLINT>(name.size()), &nameLen, attributes.data(),
                            static_cast<SQLSMALLINT>(attributes.size()), &attributesLen)))
            break;
        out << fromWide(name.data());
        direction = SQL_FETCH_NEXT;
    }
    return out;
}

namespace {

// What the driver leaves at once, before a chunked value is read on.
constexpr SQLLEN kChunk = 16384;

class TOdbcConnection : public IDbConnection {
public:
    TOdbcConnection(TDatabaseKind kind, QString location, std::unique_ptr<THandle> env, std::unique_ptr<THandle> dbc)
        : m_kind(kind), m_location(std::move(location)), m_env(std::move(env)), m_dbc(std::move(dbc)) {}
    ~TOdbcConnection() override { SQLDisconnect(m_dbc->Handle); }

    TDatabaseKind Kind() const override { return m_kind; }
    QString Location() const override { return m_location; }

    QStringList TableNames() override {
        THandle st(SQL_HANDLE_STMT, m_dbc->Handle);
        if (!st.Handle) fail(QStringLiteral(u"テーブル一覧を取得できません"), SQL_HANDLE_DBC, m_dbc->Handle);
        QString types = QStringLiteral("TABLE,VIEW");
        if (!ok(SQLTablesW(st.Handle, nullptr, 0, nullptr, 0, nullptr, 0, wide(types), SQL_NTS)))
            fail(QStringLiteral(u"テーブル一覧を取得できません"), SQL_HANDLE_STMT, st.Handle);
        QStringList names;
        while (ok(SQLFetch(st.Handle))) {
            const QVariant schema = readText(st.Handle, 2), name = readText(st.Handle, 3);
            const QString s = schema.toString();
            // Tables of the server's own catalogues are not the user's.
            if (s == QLatin1String("pg_catalog") || s == QLatin1String("information_schema")) continue;
            names << name.toString();
        }
        names.removeDuplicates();
        SortTableNames(names);
        return names;
    }

    std::unique_ptr<IDataSet> OpenTable(const QString& name) override {
        return run(QStringLiteral("SELECT * FROM ") + QuoteName(name), {}, {});
    }

    std::unique_ptr<IDataSet> OpenQuery(const QStringList& sql, const TParams& params) override {
        const QString text = sql.join(QLatin1Char('\n'));
        CheckOdbcSelect(text);
        QStringList names;
        const QString rewritten = RewriteOdbcParameters(text, names);
        return run(rewritten, names, params);
    }

    QString QuoteName(const QString& name) const override {
        QString q = name;
        q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + q + QLatin1Char('"');
    }
    QString LikeWildcard() const override { return QStringLiteral("%"); }
    // Asked while the rows are fetched (the driver runs the statement itself without asking).
    void SetCancelCheck(std::function<bool()> cancelled) override { m_cancelled = std::move(cancelled); }

private:
    // A value of a column read in chunks as UTF-16 text.
    static QVariant readText(SQLHSTMT st, SQLUSMALLINT column) {
        QString out;
        std::vector<SQLWCHAR> buffer(kChunk / sizeof(SQLWCHAR));
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN rc = SQLGetData(st, column, SQL_C_WCHAR, buffer.data(), static_cast<SQLLEN>(buffer.size() * sizeof(SQLWCHAR)), &indicator);
            if (rc == SQL_NO_DATA) break;
            if (!ok(rc)) fail(QStringLiteral(u"値を読み込めません"), SQL_HANDLE_STMT, st);
            if (indicator == SQL_NULL_DATA) return {};
            const qsizetype room = static_cast<qsizetype>(buffer.size()) - 1;
            const qsizetype got = indicator == SQL_NO_TOTAL || indicator / static_cast<SQLLEN>(sizeof(SQLWCHAR)) > room
                                      ? room
                                      : static_cast<qsizetype>(indicator / static_cast<SQLLEN>(sizeof(SQLWCHAR)));
            out += fromWide(buffer.data(), got);
            if (rc == SQL_SUCCESS) break;
        }
        return out;
    }

    static QVariant readBinary(SQLHSTMT st, SQLUSMALLINT column) {
        QByteArray out;
        std::vector<char> buffer(kChunk);
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN rc = SQLGetData(st, column, SQL_C_BINARY, buffer.data(), static_cast<SQLLEN>(buffer.size()), &indicator);
            if (rc == SQL_NO_DATA) break;
            if (!ok(rc)) fail(QStringLiteral(u"値を読み込めません"), SQL_HANDLE_STMT, st);
            if (indicator == SQL_NULL_DATA) return {};
            const SQLLEN got = indicator == SQL_NO_TOTAL || indicator > static_cast<SQLLEN>(buffer.size()) ? static_cast<SQLLEN>(buffer.size()) : indicator;
            out.append(buffer.data(), static_cast<qsizetype>(got));
            if (rc == SQL_SUCCESS) break;
        }
        return out;
    }

    template <typename T>
    static bool readFixed(SQLHSTMT st, SQLUSMALLINT column, SQLSMALLINT cType, T& value) {
        SQLLEN indicator = 0;
        if (!ok(SQLGetData(st, column, cType, &value, sizeof value, &indicator))) fail(QStringLiteral(u"値を読み込めません"), SQL_HANDLE_STMT, st);
        return indicator != SQL_NULL_DATA;
    }

    static QVariant readValue(SQLHSTMT st, SQLUSMALLINT column, uint8_t type) {
        if (type == ftBytes || type == ftVarBytes) return readBinary(st, column);
        switch (FieldCategory(type)) {
            case fcInteger: {
                SQLBIGINT v = 0;
                return readFixed(st, column, SQL_C_SBIGINT, v) ? QVariant(qlonglong{v}) : QVariant();
            }
            case fcReal: {
                double v = 0;
                return readFixed(st, column, SQL_C_DOUBLE, v) ? QVariant(v) : QVariant();
            }
            case fcBoolean: {
                unsigned char v = 0;
                return readFixed(st, column, SQL_C_BIT, v) ? QVariant(v != 0) : QVariant();
            }
            case fcDateTime:
                if (type == ftDate) {
                    SQL_DATE_STRUCT d{};
                    return readFixed(st, column, SQL_C_TYPE_DATE, d) ? QVariant(QDate(d.year, d.month, d.day)) : QVariant();
                } else if (type == ftTime) {
                    SQL_TIME_STRUCT t{};
                    return readFixed(st, column, SQL_C_TYPE_TIME, t) ? QVariant(QTime(t.hour, t.minute, t.second)) : QVariant();
                } else {
                    SQL_TIMESTAMP_STRUCT t{};
                    if (!readFixed(st, column, SQL_C_TYPE_TIMESTAMP, t)) return {};
                    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second, static_cast<int>(t.fraction / 1000000)),
                                     Qt::UTC);
                }
            case fcBinary:
                return readBinary(st, column);
            default:
                return readText(st, column);
        }
    }

    // A bound parameter's storage, alive until the statement ran.
    struct TBound {
        QVariant Value;
        QString Text;
        SQLBIGINT Integer = 0;
        double Real = 0;
        unsigned char Bit = 0;
        SQLLEN Indicator = 0;
    };

    void bind(SQLHSTMT st, SQLUSMALLINT index, const TParam& p, TBound& b) {
        if (!ParamStorageValue(p.Value, p.DataType, b.Value))
            throw EDBEngineError(QStringLiteral(u"パラメータ「%1」の値が型に合いません").arg(p.Name));
        SQLRETURN rc = SQL_SUCCESS;
        const TFieldCategory category = FieldCategory(p.DataType);
        if (!b.Value.isValid()) {
            b.Indicator = SQL_NULL_DATA;
            rc = SQLBindParameter(st, index, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0, nullptr, 0, &b.Indicator);
        } else if (category == fcBoolean) {
            b.Bit = b.Value.toLongLong() != 0 ? 1 : 0;
            rc = SQLBindParameter(st, index, SQL_PARAM_INPUT, SQL_C_BIT, SQL_BIT, 1, 0, &b.Bit, 0, nullptr);
        } else if (b.Value.typeId() == QMetaType::LongLong) {
            b.Integer = b.Value.toLongLong();
            rc = SQLBindParameter(st, index, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &b.Integer, 0, nullptr);
        } else if (b.Value.typeId() == QMetaType::Double) {
            b.Real = b.Value.toDouble();
            rc = SQLBindParameter(st, index, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &b.Real, 0, nullptr);
        } else if (b.Value.typeId() == QMetaType::QByteArray) {
            const QByteArray& bytes = *static_cast<const QByteArray*>(b.Value.constData());
            b.Indicator = bytes.size();
            rc = SQLBindParameter(st, index, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY, static_cast<SQLULEN>(std::max<qsizetype>(bytes.size(), 1)), 0,
                                  const_cast<char*>(bytes.constData()), b.Indicator, &b.Indicator);
        } else {
            // Text, and dates and times in their text forms, which the driver converts.
            b.Text = b.Value.toString();
            b.Indicator = static_cast<SQLLEN>(b.Text.size() * sizeof(SQLWCHAR));
            SQLSMALLINT sqlType = SQL_WVARCHAR;
            SQLULEN size = static_cast<SQLULEN>(std::max<qsizetype>(b.Text.size(), 1));
            SQLSMALLINT digits = 0;
            if (p.DataType == ftDate) {
                sqlType = SQL_TYPE_DATE;
                size = 10;
            } else if (p.DataType == ftTime) {
                sqlType = SQL_TYPE_TIME;
                size = 8;
            } else if (p.DataType == ftDateTime) {
                sqlType = SQL_TYPE_TIMESTAMP;
                size = 19;
            }
            rc = SQLBindParameter(st, index, SQL_PARAM_INPUT, SQL_C_WCHAR, sqlType, size, digits, wide(b.Text), b.Indicator, &b.Indicator);
        }
        if (!ok(rc)) fail(QStringLiteral(u"パラメータ「%1」を設定できません").arg(p.Name), SQL_HANDLE_STMT, st);
    }

    std::unique_ptr<IDataSet> run(const QString& sql, const QStringList& names, const TParams& params) {
        THandle st(SQL_HANDLE_STMT, m_dbc->Handle);
        if (!st.Handle) fail(QStringLiteral(u"SQLを実行できません"), SQL_HANDLE_DBC, m_dbc->Handle);
        std::vector<TBound> bound(static_cast<size_t>(names.size()));
        for (qsizetype i = 0; i < names.size(); ++i) {
            const auto p = std::find_if(params.begin(), params.end(), [&](const TParam& q) { return q.Name.compare(names[i], Qt::CaseInsensitive) == 0; });
            if (p == params.end()) throw EDBEngineError(QStringLiteral(u"パラメータ「%1」の値がありません").arg(names[i]));
            bind(st.Handle, static_cast<SQLUSMALLINT>(i + 1), *p, bound[static_cast<size_t>(i)]);
        }
        const SQLRETURN rc = SQLExecDirectW(st.Handle, wide(sql), SQL_NTS);
        if (!ok(rc) && rc != SQL_NO_DATA) fail(QStringLiteral(u"SQLを実行できません"), SQL_HANDLE_STMT, st.Handle);
        SQLSMALLINT columns = 0;
        if (!ok(SQLNumResultCols(st.Handle, &columns))) fail(QStringLiteral(u"SQLを実行できません"), SQL_HANDLE_STMT, st.Handle);
        TTableData data;
        for (SQLUSMALLINT c = 1; c <= columns; ++c) {
            std::array<SQLWCHAR, 512> name{};
            SQLSMALLINT nameLen = 0, sqlType = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            if (!ok(SQLDescribeColW(st.Handle, c, name.data(), static_cast<SQLSMALLINT>(name.size()), &nameLen, &sqlType, &size, &digits, &nullable)))
                fail(QStringLiteral(u"SQLを実行できません"), SQL_HANDLE_STMT, st.Handle);
            TFieldDef f;
            f.Name = fromWide(name.data());  // up to the zero: some drivers count the length in bytes
            f.Type = OdbcFieldType(sqlType);
            if (f.Type == ftUnknown) f.Type = ftString;  // shown as the driver's text for it
            data.Fields.push_back(f);
        }
        for (qint64 fetched = 0;; ++fetched) {
            if (fetched % 200 == 0 && m_cancelled && m_cancelled()) {
                SQLCancel(st.Handle);
                throw EDBEngineError(QStringLiteral(u"中止しました"));
            }
            const SQLRETURN f = SQLFetch(st.Handle);
            if (f == SQL_NO_DATA) break;
            if (!ok(f)) fail(QStringLiteral(u"SQLを実行できません"), SQL_HANDLE_STMT, st.Handle);
            std::vector<QVariant> row;
            row.reserve(data.Fields.size());
            for (SQLUSMALLINT c = 1; c <= columns; ++c) row.push_back(readValue(st.Handle, c, data.Fields[c - 1].Type));
            data.Rows.push_back(std::move(row));
        }
        // Text sizes: the longest value in CP932 bytes, as the file sources give them.
        for (size_t c = 0; c < data.Fields.size(); ++c) {
            if (FieldCategory(data.Fields[c].Type) != fcText) continue;
            int longest = 0;
            for (const auto& row : data.Rows) longest = std::max(longest, Cp932ByteLength(row[c].toString()));
            data.Fields[c].Size = longest;
        }
        return CreateMemoryDataSet(std::move(data.Fields), std::move(data.Rows));
    }

    TDatabaseKind m_kind;
    QString m_location;
    std::unique_ptr<THandle> m_env;
    std::unique_ptr<THandle> m_dbc;
    std::function<bool()> m_cancelled;
};

}  // namespace

std::unique_ptr<IDbConnection> OpenOdbcConnection(TDatabaseKind kind, const QString& location, const QString& userName, const QString& password) {
    auto env = environment();
    auto dbc = std::make_unique<THandle>(SQL_HANDLE_DBC, env->Handle);
    if (!dbc->Handle) throw EDBEngineError(QStringLiteral(u"ODBC環境が取得できません"));
    SQLSetConnectAttr(dbc->Handle, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
    // Read-only before connecting: drivers that take it only then (SQLite) still get it.
    SQLSetConnectAttr(dbc->Handle, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    const QString connection = OdbcConnectionString(location, userName, password);
    std::array<SQLWCHAR, 2048> out{};
    SQLSMALLINT outLen = 0;
    const SQLRETURN rc = SQLDriverConnectW(dbc->Handle, nullptr, wide(connection), SQL_NTS, out.data(), static_cast<SQLSMALLINT>(out.size()), &outLen,
                                           SQL_DRIVER_NOPROMPT);
    if (!ok(rc)) fail(QStringLiteral(u"データベースに接続できません"), SQL_HANDLE_DBC, dbc->Handle);
    SQLSetConnectAttr(dbc->Handle, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    return std::make_unique<TOdbcConnection>(kind, location, std::move(env), std::move(dbc));
}
