/*
 * Answers postal-code lookups from one SQLite table through prepared statements, each pinned to a
 * named index. The constructor keeps the database handle only after a test query has returned a
 * row, so the lookups need no check beyond a null handle. A lookup first asks its memo, then takes
 * the cached statement for its shape or builds it, binds the key and the limit, reads the rows and
 * stores the answer. Count and Zip7s are thin forms of Distinct and share its memo, while Lookup
 * keeps whole entries in a memo of its own.
 */
#include "merge/YubinDictionary.h"

#include "foundation/DataPaths.h"

#include <QUrl>

#include <sqlite3.h>

#include <cstring>

namespace {

struct TIndexDef {
    const char* name;
    std::vector<const char*> fields;
};

// The table is read by position, so its rows must stand in the order of TIndex. The field order
// within a row matters too: a key of n parts is matched against the first n fields.
const TIndexDef& indexDef(TYubinDictionary::TIndex index) {
    static const TIndexDef defs[] = {
        {"iTodoufuken", {"Todoufuken"}},
        {"iShikucyouson", {"Shikucyouson"}},
        {"iZIP5", {"ZIP5"}},
        {"iZIP7", {"ZIP7"}},
        {"ixShikuCYou", {"Shikucyouson", "Cyouiki"}},
        {"iTodoShiku", {"Todoufuken", "Shikucyouson"}},
        {"iTodoCyou", {"Todoufuken", "Cyouiki"}},
        {"iTodoCyouShiku", {"Todoufuken", "Cyouiki", "Shikucyouson"}},
        {"iTodoShikuCyou", {"Todoufuken", "Shikucyouson", "Cyouiki"}},
        {"iTodoShikuCyouID", {"Todoufuken", "Shikucyouson", "Cyouiki", "ID"}},
    };
    return defs[index];
}

// Copies the column, because SQLite's buffer is only good until the next step or reset. A NULL
// column gives a null pointer and length 0, which becomes a null QString.
QString text(sqlite3_stmt* st, int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, column)),
                             sqlite3_column_bytes(st, column));
}

// Resets the statement when the lookup is done, however it ends.
struct TReset {
    sqlite3_stmt* st;
    ~TReset() {
        // SQLite refuses to bind to a statement that has been stepped and not reset, so without
        // this the next lookup using the cached statement could not set its key.
        if (st) sqlite3_reset(st);
    }
};

}  // namespace

TYubinDictionary::TYubinDictionary(const QString& path) {
    // Read-only and immutable: the installed file never changes while the program runs, so
    // SQLite needs no locks.
    const QByteArray uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toUtf8() + "?immutable=1";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it must be closed;
        // closing a null handle does nothing.
        sqlite3_close(db);
        return;
    }
    sqlite3_stmt* check = nullptr;
    // Opening reads next to nothing of the file, so a file that is no database shows only here.
    // Naming the columns also rejects a different table layout, and asking for a row rejects an
    // empty table.
    const bool ok = sqlite3_prepare_v2(db, "SELECT ID, Todoufuken, Shikucyouson, Cyouiki, ZIP5, ZIP7, Banchi FROM YUBIN LIMIT 1",
                                       -1, &check, nullptr) == SQLITE_OK &&
                    sqlite3_step(check) == SQLITE_ROW;
    // Must come before the close below: sqlite3_close refuses while a statement of the connection
    // is still alive.
    sqlite3_finalize(check);
    if (!ok) {
        sqlite3_close(db);
        return;
    }
    m_db = db;
}

TYubinDictionary::~TYubinDictionary() {
    for (sqlite3_stmt* st : std::as_const(m_statements)) sqlite3_finalize(st);
    if (m_db) sqlite3_close(m_db);
}

QString TYubinDictionary::DefaultPath() { return ProgramDataFolder() + QStringLiteral("/YUBIN/YUBIN.DB"); }

QString TYubinDictionary::where(TIndex index, int keyFields, TRange range, bool ordered) {
    const TIndexDef& def = indexDef(index);
    QString sql = QStringLiteral(" FROM YUBIN INDEXED BY %1 WHERE ").arg(QLatin1String(def.name));
    for (int i = 0; i < keyFields; ++i) {
        const QLatin1String f(def.fields[i]);
        if (i) sql += QStringLiteral(" AND ");
        if (i + 1 == keyFields && range == TRange::Prefix)
            sql += QStringLiteral("%1 >= ?%2 AND %1 < ?%3").arg(f).arg(i + 1).arg(i + 2);
        else
            sql += QStringLiteral("%1 = ?%2").arg(f).arg(i + 1);
    }
    if (!ordered) return sql;
    QString order;
    for (const char* f : def.fields) order += (order.isEmpty() ? QString() : QStringLiteral(", ")) + QLatin1String(f);
    return sql + QStringLiteral(" ORDER BY ") + order;
}

// Only successful statements are cached, so one that fails to prepare is tried again at the next
// call. The cache owns them until the destructor.
sqlite3_stmt* TYubinDictionary::statement(uint32_t id, const QString& sql) {
    if (sqlite3_stmt* st = m_statements.value(id)) return st;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(m_db, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return nullptr;
    }
    m_statements.insert(id, st);
    return st;
}

// Fills the placeholders in the order where() numbered them. The key must not be empty, since a
// prefix reads its last part; Lookup and Distinct reject an empty key beforehand.
void TYubinDictionary::bindKey(sqlite3_stmt* st, const QStringList& key, TRange range) {
    int n = 1;
    for (const QString& k : key) {
        const QByteArray b = k.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, as b is gone at the end of this pass.
        sqlite3_bind_text(st, n++, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    if (range == TRange::Prefix) {
        const QByteArray end = (key.constLast() + QChar(0xFFFF)).toUtf8();
        sqlite3_bind_text(st, n, end.constData(), int(end.size()), SQLITE_TRANSIENT);
    }
}

// A statement's cache number: what it selects, its index, key length and range.
static uint32_t statementId(int what, TYubinDictionary::TIndex index, qsizetype keyFields, TYubinDictionary::TRange range) {
    // Each part has its own bits: what = 1, iTodoShikuCyou (8), three key fields and Prefix give
    // 65536 + 2048 + 6 + 1 = 67591. The limit is left out because it is bound as a parameter, so
    // one statement serves every limit.
    return uint32_t(what) << 16 | uint32_t(index) << 8 | uint32_t(keyFields) << 1 | uint32_t(range == TYubinDictionary::TRange::Prefix);
}

// The limit belongs to the key because an answer cut at 2 must not serve a call that wants all.
// U+001F before each part keeps ("ab", "c") apart from ("a", "bc").
QString TYubinDictionary::memoKey(char kind, TIndex index, TRange range, int limit, const QStringList& key) {
    QString k;
    k.reserve(32);
    k += QChar(kind);
    k += QChar(u'0' + int(index));
    k += QChar(range == TRange::Prefix ? u'p' : u'e');
    k += QString::number(limit);
    for (const QString& part : key) {
        k += QChar(0x1f);
        k += part;
    }
    return k;
}

std::vector<TYubinDictionary::TEntry> TYubinDictionary::Lookup(TIndex index, const QStringList& key, TRange range, int limit) {
    std::vector<TEntry> out;
    if (!m_db || key.isEmpty() || key.size() > int(indexDef(index).fields.size())) return out;
    const QString memo = memoKey('L', index, range, limit, key);
    if (auto it = m_entryMemo.constFind(memo); it != m_entryMemo.cend()) return *it;
    const uint32_t id = statementId(0, index, key.size(), range);
    sqlite3_stmt* st = m_statements.value(id);
    if (!st)
        st = statement(id, QStringLiteral("SELECT ID, Todoufuken, Shikucyouson, Cyouiki, ZIP5, ZIP7, Banchi") +
                               where(index, int(key.size()), range, true) + QStringLiteral(" LIMIT ?20"));
    if (!st) return out;
    TReset reset{st};
    bindKey(st, key, range);
    // A negative LIMIT means no limit in SQLite. Number 20 lies clear of the key placeholders,
    // which reach ?5 at most: four fields and a prefix end.
    sqlite3_bind_int(st, 20, limit > 0 ? limit : -1);
    ++m_queries;
    while (sqlite3_step(st) == SQLITE_ROW) {
        TEntry e;
        e.ID = sqlite3_column_int64(st, 0);
        e.Todoufuken = text(st, 1);
        e.Shikucyouson = text(st, 2);
        e.Cyouiki = text(st, 3);
        e.ZIP5 = text(st, 4);
        e.ZIP7 = text(st, 5);
        e.Banchi = text(st, 6);
        out.push_back(std::move(e));
    }
    // The memo is emptied as a whole when it reaches 20000 answers, a tenth of the other memo's
    // bound, as whole entries take more room.
    if (m_entryMemo.size() >= kMemoLimit / 10) m_entryMemo.clear();
    m_entryMemo.insert(memo, out);
    return out;
}

// Counts distinct entry numbers. With the default limit of 2 the answer tells only none, one or
// several apart.
int TYubinDictionary::Count(TIndex index, const QStringList& key, TRange range, int limit) {
    return int(Distinct(index, key, range, "ID", limit).size());
}

QStringList TYubinDictionary::Zip7s(TIndex index, const QStringList& key, TRange range, int limit) {
    // Distinct over code and entry number gives one value per entry.
    QStringList codes = Distinct(index, key, range, "ZIP7 || ID", limit);
    // Cuts the entry number off again: code 1000013 of entry 42 arrives as "100001342" and leaves
    // as "1000013". Two entries with the same code therefore give it twice.
    for (QString& c : codes) c.truncate(7);
    return codes;
}

QStringList TYubinDictionary::Distinct(TIndex index, const QStringList& key, TRange range, const char* field, int limit) {
    if (!m_db || key.isEmpty() || key.size() > int(indexDef(index).fields.size())) return {};
    // The fields asked for, by number (for the memo and the statement cache).
    static const char* const kFields[] = {"ID", "Todoufuken", "Shikucyouson", "ZIP7 || ID"};
    // The field goes into the SQL as text, so only these four exact spellings are accepted; others
    // give an empty list. A new field needs a place in the table and in the bound of 4.
    int what = 0;
    while (what < 4 && std::strcmp(kFields[what], field) != 0) ++what;
    if (what == 4) return {};
    const QString memo = memoKey(char('a' + what), index, range, limit, key);
    if (auto it = m_memo.constFind(memo); it != m_memo.cend()) return *it;
    // Starts at 1 because 0 is Lookup's number in the same statement cache.
    const uint32_t id = statementId(1 + what, index, key.size(), range);
    sqlite3_stmt* st = m_statements.value(id);
    if (!st)
        st = statement(id, QStringLiteral("SELECT DISTINCT %1").arg(QLatin1String(field)) + where(index, int(key.size()), range, false) +
                               QStringLiteral(" LIMIT ?20"));
    QStringList values;
    if (st) {
        TReset reset{st};
        bindKey(st, key, range);
        sqlite3_bind_int(st, 20, limit > 0 ? limit : -1);
        ++m_queries;
        while (sqlite3_step(st) == SQLITE_ROW) values.append(text(st, 0));
    }
    if (m_memo.size() >= kMemoLimit) m_memo.clear();
    m_memo.insert(memo, values);
    return values;
}
