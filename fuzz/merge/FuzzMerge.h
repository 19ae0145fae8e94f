#pragma once
// What every merge-file fuzz target does with a table it read: load it into the in-memory
// engine, sort it and ask every value for its display text, memo lines and bytes.

#include "merge/MemoryDB.h"

#include "foundation/UserPrompt.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace fuzzmerge {

class TSilentPrompt : public TConsolePrompt {
public:
    void Warning(const QString&) override {}
};

inline void Silence() {
    static TSilentPrompt prompt;
    SetUserPrompt(&prompt);
}

class TOneTable : public ITableProvider {
public:
    explicit TOneTable(TTableData t) : m_table(std::move(t)) {}
    QStringList TableNames() override { return {QStringLiteral("T")}; }
    std::unique_ptr<IRowReader> OpenTable(const QString&) override { return std::make_unique<TTableDataReader>(std::move(m_table)); }

private:
    TTableData m_table;
};

inline void LoadAndQuery(TTableData table) {
    if (table.Fields.empty() || table.Fields.size() > 256) return;
    try {
        TMemoryDatabase db(TDatabaseKind::Paradox, QString(), std::make_unique<TOneTable>(std::move(table)));
        auto ds = db.OpenQuery({QStringLiteral("SELECT * FROM [T] ORDER BY 1 DESC")}, {});
        for (ds->First(); !ds->Eof(); ds->Next())
            for (int f = 0; f < ds->FieldCount(); ++f) {
                (void)ds->DisplayText(f);
                (void)ds->MemoLines(f);
                (void)ds->Blob(f);
            }
    } catch (const EDBEngineError&) {
    }
}

// A file of this process holding the bytes (for the libraries that read only from files).
inline QString WriteTemp(const char* suffix, const uint8_t* data, size_t size) {
    static const QString dir = [] {
        const QString d = QStringLiteral("/dev/shm/mb-fuzz-%1").arg(getpid());
        QDir().mkpath(d);
        return d;
    }();
    const QString path = dir + QStringLiteral("/input") + QLatin1String(suffix);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    return path;
}

}  // namespace fuzzmerge
