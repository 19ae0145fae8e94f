// dBase and FoxPro tables (shapelib and our own memo reader): never crash, hang or allocate
// without bound. Input: the first byte chooses .DBT or .FPT memos; the .DBF bytes, then after
// the first "MEMO" the memo file.
#include "FuzzMerge.h"

#include "merge/DBaseTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzmerge::Silence();
    if (size < 1 || size > 256 * 1024) return 0;
    const bool fpt = data[0] & 1;
    const QByteArray all(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const qsizetype cut = all.indexOf("MEMO");
    const QByteArray dbf = cut < 0 ? all : all.left(cut);
    const QString path = fuzzmerge::WriteTemp(".dbf", reinterpret_cast<const uint8_t*>(dbf.constData()), static_cast<size_t>(dbf.size()));
    try {
        fuzzmerge::LoadAndQuery(ReadDBaseTable(path, cut < 0 ? QByteArray() : all.mid(cut + 4), fpt, QStringLiteral("T.DBF")));
    } catch (const EDBEngineError&) {
    }
    return 0;
}
