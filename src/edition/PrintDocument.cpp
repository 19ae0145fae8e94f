/*
 * Works out how many pages a sheet prints and records a page side when it is asked for. The page
 * count goes to the base print document; GetPage then looks up the current page and side in a
 * small cache and records the sheet on a miss. Recording temporarily changes the shared sheet's
 * bleed and the merge data's printing flag, and both are put back even when it throws.
 */
#include "edition/PrintDocument.h"

#include "document/sheet/PrintedSide.h"
#include "document/sheet/SheetObject.h"
#include "foundation/UserPrompt.h"
#include "graphics/GraphicsOpe.h"
#include "merge/PutinInfo.h"

#include <algorithm>

int64_t SheetPrintPageCount64(const TSheetObject& sheet) {
    const TPrintingInfo& info = sheet.PrintingInfo;
    const int64_t labels = int64_t(std::max(PrintedItemCount(sheet), 0)) * std::max(info.repeatCount, 0);
    int64_t pages = labels;
    if (!sheet.SeparateFaces) {
        // A missing paper type, or one with no labels, counts as one label, so the division cannot
        // be by zero. With 10 items, repeatCount 3 and 8 labels per sheet, 30 labels give (30 + 7)
        // / 8 = 4 pages.
        const int64_t perSheet = std::max(sheet.PaperType() ? sheet.PaperType()->LabelCount() : 1, 1);
        pages = (labels + perSheet - 1) / perSheet;
    }
    return pages;
}

int SheetPrintPageCount(const TSheetObject& sheet) {
    const int64_t pages = SheetPrintPageCount64(sheet);
    if (pages > INT32_MAX) throw Exception(QStringLiteral(u"印刷するページ数が多すぎます"));
    return static_cast<int>(pages);
}

TPrintDocument::TPrintDocument(TSheetObject& sheet, int pageCount)
    : TSimplePrintDocument(sheet.PrintingInfo, PrintedPaperSize(sheet), pageCount), m_sheet(sheet) {}

TPrintDocument::TPrintDocument(TSheetObject& sheet) : TPrintDocument(sheet, SheetPrintPageCount(sheet)) {}

TPrintDocument::~TPrintDocument() = default;

std::shared_ptr<IGraphicsPlayback> TPrintDocument::GetPage(int side) {
    const std::pair<int, int> key{currentPage, side == 1 ? 1 : 0};
    if (auto it = m_cache.find(key); it != m_cache.end()) return it->second;

    TBusyScope busy;
    // While a page is recorded the merge data counts the positions of its print selection (the
    // records chosen in the print dialog), when one is set.
    TSheetPutinExt* merge = m_sheet.FindExtension<TSheetPutinExt>();
    TPutinInfo* putin = merge ? merge->Info() : nullptr;
    const bool wasPrinting = putin && putin->printing;
    if (putin) putin->printing = true;
    struct TRestore {
        TPutinInfo* info;
        bool was;
        ~TRestore() {
            if (info) info->printing = was;
        }
    } restorePrinting{putin, wasPrinting};
    const int32_t bleed = m_sheet.Bleed();
    m_sheet.SetBleed(kPrintBleed);
    std::shared_ptr<TGraphicsRecorder> recording;
    try {
        recording = RecordPrintedSide(m_sheet, key.second == 1, currentPage, info->printFrames);
    } catch (...) {
        m_sheet.SetBleed(bleed);
        throw;
    }
    m_sheet.SetBleed(bleed);
    ++m_recordingsMade;

    m_cache.emplace(key, recording);
    // Holds the keys of m_cache in the order they were recorded. A cache hit does not move its
    // key, so eviction goes by age of recording, not by last use.
    m_order.push_back(key);
    while (m_order.size() > std::max<size_t>(CacheLimit, 1)) {
        m_cache.erase(m_order.front());
        m_order.pop_front();
    }
    return recording;
}
