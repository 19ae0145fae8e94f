// Access files (libmdb): never crash, hang or allocate without bound.
#include "FuzzMerge.h"

#include "merge/AccessTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzmerge::Silence();
    if (size > 1024 * 1024) return 0;
    try {
        for (auto& [name, table] : ReadAccessTables(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), QStringLiteral("T.mdb")))
            fuzzmerge::LoadAndQuery(std::move(table));
    } catch (const EDBEngineError&) {
    }
    return 0;
}
