// .xlsx workbooks (liborcus through our import factory) and .ods workbooks (our content.xml
// reader): never crash, hang or allocate without bound. The first byte chooses the format.
#include "FuzzMerge.h"

#include "merge/SpreadsheetTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzmerge::Silence();
    if (size < 1 || size > 256 * 1024) return 0;
    const TSpreadsheetFormat format = data[0] & 1 ? TSpreadsheetFormat::Ods : TSpreadsheetFormat::Xlsx;
    try {
        TWorkbook book = ReadOrcusWorkbook(QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)), format, QStringLiteral("T"));
        for (auto& sheet : book.Sheets) fuzzmerge::LoadAndQuery(std::move(sheet));
    } catch (const EDBEngineError&) {
    }
    return 0;
}
