// .xls workbooks (freexl): never crash, hang or allocate without bound.
#include "FuzzMerge.h"

#include "merge/SpreadsheetTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzmerge::Silence();
    if (size > 256 * 1024) return 0;
    const QString path = fuzzmerge::WriteTemp(".xls", data, size);
    try {
        TWorkbook book = ReadXlsWorkbook(path, QStringLiteral("T.xls"));
        for (auto& sheet : book.Sheets) fuzzmerge::LoadAndQuery(std::move(sheet));
    } catch (const EDBEngineError&) {
    }
    return 0;
}
