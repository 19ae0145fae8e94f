// Text tables and CSV files: the schema readers, the table reader and the load into the
// in-memory engine (rows handed over as views into the decoded text) must never crash, hang
// or allocate without bound.
//
// Input: the first byte chooses the layout (no schema, a schema.ini section, a BDE schema);
// with a schema, the bytes up to the first 0x00 are the schema file and the rest the table.

#include "merge/MemoryDB.h"
#include "merge/TextTable.h"

#include "foundation/UserPrompt.h"

#include <cstddef>
#include <cstdint>

namespace {

class TSilentPrompt : public TConsolePrompt {
public:
    void Warning(const QString&) override {}
};

// The table as the engine reads it: rows handed over one at a time as views into the text.
class TBytesProvider : public ITableProvider {
public:
    explicit TBytesProvider(std::unique_ptr<IRowReader> reader) : m_reader(std::move(reader)) {}
    QStringList TableNames() override { return {QStringLiteral("T.CSV")}; }
    std::unique_ptr<IRowReader> OpenTable(const QString&) override { return std::move(m_reader); }

private:
    std::unique_ptr<IRowReader> m_reader;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TSilentPrompt prompt;
    SetUserPrompt(&prompt);
    if (size < 1 || size > 64 * 1024) return 0;
    const uint8_t mode = data[0] % 3;
    QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    TTextSchema schema;
    if (mode != 0) {
        const qsizetype zero = rest.indexOf('\0');
        const QByteArray schemaBytes = zero < 0 ? rest : rest.left(zero);
        rest = zero < 0 ? QByteArray() : rest.mid(zero + 1);
        if (mode == 1)
            ReadSchemaIni(schemaBytes, QStringLiteral("T.CSV"), schema);
        else
            ReadBdeSchema(schemaBytes, schema);
        // Keep fixed widths within the input so that a run stays small.
        for (auto& c : schema.Columns) {
            c.Width = std::min(c.Width, 4096);
            c.Offset = std::min(c.Offset, 4096);
        }
        if (schema.Columns.size() > 64) schema.Columns.resize(64);
    }
    // Read whole (the rows as QVariants) and as the engine loads it (views into the text).
    (void)ParseTextTable(rest, schema, QStringLiteral("T.CSV"));
    std::unique_ptr<IRowReader> reader = OpenTextTable(rest, schema, QStringLiteral("T.CSV"));
    if (reader->Fields().empty() || reader->Fields().size() > 200) return 0;
    try {
        TMemoryDatabase db(TDatabaseKind::Text, QString(), std::make_unique<TBytesProvider>(std::move(reader)));
        auto ds = db.OpenQuery({QStringLiteral("SELECT * FROM [T.CSV] ORDER BY 1")}, {});
        for (ds->First(); !ds->Eof(); ds->Next())
            for (int f = 0; f < ds->FieldCount(); ++f) {
                (void)ds->DisplayText(f);
                (void)ds->MemoLines(f);
            }
    } catch (const EDBEngineError&) {
    }
    return 0;
}
