// .xls workbooks (our compound-file and BIFF8 reader): never crash, hang or allocate without
// bound. Older workbooks, which go to freexl in a child process, stop at the reader's "no".
#include "FuzzMerge.h"

#include "merge/SpreadsheetTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzmerge::Silence();
    if (size > 256 * 1024) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        TWorkbook book;
        if (!ReadXlsBytes(bytes, QStringLiteral("T.xls"), book)) return 0;
        for (auto& sheet : book.Sheets) fuzzmerge::LoadAndQuery(std::move(sheet));
    } catch (const EDBEngineError&) {
    }
    return 0;
}
