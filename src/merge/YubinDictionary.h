#pragma once
// The postal-code dictionary: a read-only SQLite file in the program data folder
// (YUBIN/YUBIN.DB), one table YUBIN of Japan Post's entries with the ten lookup indexes.
//
// Lookups name their index and take a key of that index's fields. A key is looked up exactly,
// or as a prefix: the last key field then matches every value that starts with it (the range
// key … key followed by U+FFFF, which no CP932 character reaches). The file stays open for the
// life of the object; a file that is missing or not a dictionary leaves it closed, and every
// lookup of a closed dictionary finds nothing.

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class TYubinDictionary {
public:
    // Index names and key fields as stored in the file.
    enum TIndex {
        iTodoufuken,       // prefecture
        iShikucyouson,     // city
        iZIP5,             // old code
        iZIP7,             // 7-digit code
        ixShikuCYou,       // city, town
        iTodoShiku,        // prefecture, city
        iTodoCyou,         // prefecture, town
        iTodoCyouShiku,    // prefecture, town, city
        iTodoShikuCyou,    // prefecture, city, town
        iTodoShikuCyouID,  // prefecture, city, town, entry number
    };
    enum class TRange { Exact, Prefix };

    struct TEntry {
        int64_t ID = 0;
        QString Todoufuken, Shikucyouson, Cyouiki, ZIP5, ZIP7, Banchi;
    };

    explicit TYubinDictionary(const QString& path = DefaultPath());
    ~TYubinDictionary();
    TYubinDictionary(const TYubinDictionary&) = delete;
    TYubinDictionary& operator=(const TYubinDictionary&) = delete;

    // ProgramDataFolder()/YUBIN/YUBIN.DB.
    static QString DefaultPath();
    bool IsOpen() const { return m_db != nullptr; }

    // The entries with the key, in index order (entry-number order within one town), at most
    // limit of them (0: all).
    std::vector<TEntry> Lookup(TIndex index, const QStringList& key, TRange range, int limit = 0);
    // The number of entries with the key, counted up to limit.
    int Count(TIndex index, const QStringList& key, TRange range, int limit = 2);
    // The different values of one field (Todoufuken or Shikucyouson) among the entries with
    // the key, up to limit of them.
    QStringList Distinct(TIndex index, const QStringList& key, TRange range, const char* field, int limit = 2);

    // The 7-digit codes of the entries with the key (one per entry), up to limit of them.
    QStringList Zip7s(TIndex index, const QStringList& key, TRange range, int limit = 2);

    // Statistics for benchmarks: statements run against the file.
    int64_t QueryCount() const { return m_queries; }

private:
    sqlite3_stmt* statement(uint32_t id, const QString& sql);
    static QString memoKey(char kind, TIndex index, TRange range, int limit, const QStringList& key);
    void bindKey(sqlite3_stmt* st, const QStringList& key, TRange range);
    static QString where(TIndex index, int keyFields, TRange range, bool ordered);

    sqlite3* m_db = nullptr;
    QHash<uint32_t, sqlite3_stmt*> m_statements;
    // Answers of Count and Distinct, kept while there are fewer than kMemoLimit of them: the
    // address search asks the same prefectures, cities and towns again and again.
    QHash<QString, QStringList> m_memo;
    QHash<QString, std::vector<TEntry>> m_entryMemo;
    static constexpr int kMemoLimit = 200000;
    int64_t m_queries = 0;
};
