/*
 * Loads all user tables of an Access database into memory and then hands them out one by one as
 * row readers. The file's bytes go to libmdb, its catalogue is walked, and for each table the
 * columns are bound to buffers from which every fetched row is converted. The date and boolean
 * formats set on the libmdb handle are the ones AccessValue parses, so the two must change
 * together. The provider does all the reading in its constructor, so a damaged file is reported
 * when the connection is opened, not when a table is.
 */
#include "merge/AccessTable.h"

#include "merge/NativeTypes.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QTime>
#include <QTimeZone>

#include <mdbtools.h>

#include <cstdlib>
#include <set>

QVariant AccessValue(int mdbType, const QByteArray& bound) {
    const uint8_t type = NativeFieldType(TNativeFormat::Access, mdbType);
    // Empty input must stop here: the boolean case below would otherwise read it as true, since an
    // empty text differs from "0".
    if (bound.isEmpty() && FieldCategory(type) != fcText && FieldCategory(type) != fcMemo) return {};
    bool ok = false;
    switch (FieldCategory(type)) {
        case fcText:
        case fcMemo:
            // An empty text also becomes null, so a text column does not tell an empty string from
            // a missing value.
            return bound.isEmpty() ? QVariant() : QVariant(QString::fromUtf8(bound));
        case fcInteger: {
            const qlonglong n = bound.trimmed().toLongLong(&ok);
            return ok ? QVariant(n) : QVariant();
        }
        case fcReal: {
            const double d = bound.trimmed().toDouble(&ok);
            return ok ? QVariant(d) : QVariant();
        }
        case fcBoolean:
            return bound.trimmed() != "0";
        case fcDateTime: {
            QDateTime dt = QDateTime::fromString(QString::fromLatin1(bound.trimmed()), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!dt.isValid()) return {};
            // fromString yields local time. Setting the spec relabels the same clock reading as
            // UTC without shifting it, so 14:30 stays 14:30 in whatever zone the program runs.
            dt.setTimeSpec(Qt::UTC);
            return dt;
        }
        default:
            return bound;
    }
}

namespace {

// Closes the handle on every way out of ReadAccessTables, including the exceptions thrown while a
// table is read.
struct TMdbCloser {
    MdbHandle* mdb;
    ~TMdbCloser() {
        if (mdb) mdb_close(mdb);
    }
};

// Expects the formats to be set on mdb already. The order matters: columns are read before they
// can be counted and bound, and binding comes before the first fetch, which writes through the
// bound pointers.
TTableData readTable(MdbHandle* mdb, MdbCatalogEntry* entry) {
    TTableData data;
    MdbTableDef* table = mdb_read_table(entry);
    if (!table) throw EDBEngineError(QStringLiteral(u"テーブル「%1」を読み込めません").arg(QString::fromUtf8(entry->object_name)));
    struct TTableCloser {
        MdbTableDef* t;
        ~TTableCloser() { mdb_free_tabledef(t); }
    } tableCloser{table};
    mdb_read_columns(table);
    mdb_rewind_table(table);
    const unsigned int n = table->num_cols;
    // libmdb keeps raw pointers into buffers and lengths, so neither vector may be resized once
    // binding has begun. The extra byte leaves room for a terminator.
    std::vector<QByteArray> buffers(n, QByteArray(static_cast<qsizetype>(mdb->bind_size) + 1, '\0'));
    std::vector<int> lengths(n, 0);
    std::vector<MdbColumn*> columns(n);
    for (unsigned int i = 0; i < n; ++i) {
        columns[i] = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        TFieldDef f;
        f.Name = QString::fromUtf8(columns[i]->name);
        f.Type = NativeFieldType(TNativeFormat::Access, columns[i]->col_type);
        if (f.Type == ftUnknown) f.Type = ftString;
        if (f.Type == ftString) f.Size = columns[i]->col_size;
        data.Fields.push_back(f);
        // The buffers start as shared copies of one QByteArray. The non-const data() detaches
        // each, giving every column its own memory, and later reads use constData() so that the
        // bound address stays the same.
        mdb_bind_column(table, static_cast<int>(i + 1), buffers[i].data(), &lengths[i]);
    }
    while (mdb_fetch_row(table)) {
        std::vector<QVariant> row(n);
        for (unsigned int i = 0; i < n; ++i) {
            const int type = columns[i]->col_type;
            if (type == MDB_OLE || type == MDB_BINARY) {
                // Leaves the element as an invalid QVariant, which is how null is represented.
                if (lengths[i] <= 0) continue;
                size_t size = 0;
                // An OLE column binds only a reference to its data, so the content is fetched
                // separately. Plain binary columns, and OLE columns whose fetch returns nothing,
                // take the bound bytes instead.
                void* blob = type == MDB_OLE ? mdb_ole_read_full(mdb, columns[i], &size) : nullptr;
                if (blob) {
                    row[i] = QByteArray(static_cast<const char*>(blob), static_cast<qsizetype>(size));
                    free(blob);
                } else {
                    row[i] = QByteArray(buffers[i].constData(), std::min<qsizetype>(lengths[i], buffers[i].size()));
                }
                continue;
            }
            // Keeps the length inside the buffer: a negative length counts as 0, and the last byte
            // is never taken as content.
            const qsizetype len = std::clamp<qsizetype>(lengths[i], 0, buffers[i].size() - 1);
            row[i] = AccessValue(type, QByteArray(buffers[i].constData(), len));
        }
        data.Rows.push_back(std::move(row));
    }
    return data;
}

}  // namespace

std::vector<std::pair<QString, TTableData>> ReadAccessTables(const QByteArray& bytes, const QString& name) {
    // Access 97 text is in the code page of the machine that wrote it.
    if (qEnvironmentVariableIsEmpty("MDB_JET3_CHARSET")) qputenv("MDB_JET3_CHARSET", "CP932");
    // libmdb wants a writable buffer and reads from it while the handle is open. The copy is
    // declared before closer, so it is destroyed only after the handle has been closed.
    QByteArray copy = bytes;
    MdbHandle* mdb = copy.size() >= 4096 ? mdb_open_buffer(copy.data(), static_cast<size_t>(copy.size()), MDB_NOFLAGS) : nullptr;
    if (!mdb) throw EDBEngineError(QStringLiteral(u"「%1」はAccessのデータベースではないか、壊れています").arg(name));
    TMdbCloser closer{mdb};
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    mdb_set_boolean_fmt_numbers(mdb);
    if (!mdb_read_catalog(mdb, MDB_TABLE)) throw EDBEngineError(QStringLiteral(u"「%1」のテーブル一覧を読み込めません").arg(name));
    std::vector<std::pair<QString, TTableData>> tables;
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry)) continue;
        tables.emplace_back(QString::fromUtf8(entry->object_name), readTable(mdb, entry));
    }
    return tables;
}

namespace {

// Owns the loaded tables until they are opened. OpenTable gives a table's data away by move, so
// callers must not count on opening the same table twice.
class TAccessProvider : public ITableProvider {
public:
    explicit TAccessProvider(const QString& file) {
        const QFileInfo info(file);
        if (!info.exists()) throw EDBEngineError(file + QStringLiteral(u"は存在しません"));
        if (info.isDir()) throw EDBEngineError(file + QStringLiteral(u"はディレクトリです"));
        m_tables = ReadAccessTables(ReadWholeFile(file, info.fileName()), info.fileName());
        for (const auto& t : m_tables) m_names << t.first;
        // Only the names are sorted. m_tables stays in catalogue order, so positions in the two
        // lists do not correspond and lookup goes by name.
        SortTableNames(m_names);
    }
    QStringList TableNames() override { return m_names; }
    std::unique_ptr<IRowReader> OpenTable(const QString& name) override {
        for (auto& t : m_tables)
            if (t.first.compare(name, Qt::CaseInsensitive) == 0) return std::make_unique<TTableDataReader>(std::move(t.second));
        throw EDBEngineError(QStringLiteral(u"テーブル「%1」が見つかりません").arg(name));
    }

private:
    std::vector<std::pair<QString, TTableData>> m_tables;
    QStringList m_names;
};

}  // namespace

std::unique_ptr<ITableProvider> CreateAccessProvider(const QString& file) { return std::make_unique<TAccessProvider>(file); }
