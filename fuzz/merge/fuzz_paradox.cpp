// Paradox tables (pxlib and our own .MB block reader): never crash, hang or allocate without
// bound. Input: the .DB bytes, then after the first "MB--" the .MB bytes.
#include "FuzzMerge.h"

#include "merge/ParadoxTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzmerge::Silence();
    if (size > 256 * 1024) return 0;
    const QByteArray all(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype cut = all.indexOf("MB--");
    try {
        fuzzmerge::LoadAndQuery(ReadParadoxTable(cut < 0 ? all : all.left(cut), cut < 0 ? QByteArray() : all.mid(cut + 4), QStringLiteral("T.DB")));
    } catch (const EDBEngineError&) {
    }
    return 0;
}
