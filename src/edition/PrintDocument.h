#pragma once
// TPrintDocument: the print document of a sheet. It hands the commander any page's front or
// back as a recording of the sheet's PrintSheet, made with the print margin (a 2.00 mm bleed)
// and the item count a print starts with. The last few (page, side) recordings are kept, so
// the back never shows the front's recording and pages asked for again in a row (a preview,
// a page's copies, both sides) are recorded once; a long job holds only those few, and each
// collated copy of it records its pages again.

#include "printing/PrintDocument.h"

#include <QSizeF>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <utility>

class TSheetObject;
class TGraphicsRecorder;

// The print margin: every label's drawing area grows by it on each side while printing.
inline constexpr int32_t kPrintBleed = 200;

// Pages (sheets of paper) per copy and side, in 64 bits: itemCount × repeatCount for one card
// per label, else the labels needed (itemCount × repeatCount) divided by the labels of a
// sheet, rounded up.
int64_t SheetPrintPageCount64(const TSheetObject& sheet);
// The same for a print job; Exception "印刷するページ数が多すぎます" beyond 2,147,483,647.
int SheetPrintPageCount(const TSheetObject& sheet);

class TPrintDocument : public TSimplePrintDocument {
public:
    // The sheet (not owned) with its own print settings; pageCount as the print dialog computed.
    TPrintDocument(TSheetObject& sheet, int pageCount);
    explicit TPrintDocument(TSheetObject& sheet);
    ~TPrintDocument() override;

    std::shared_ptr<IGraphicsPlayback> GetPage(int side) override;

    // Recordings made so far (each (page, side) is recorded once while it stays cached).
    int RecordingsMade() const { return m_recordingsMade; }
    // How many recordings are kept at most; the oldest goes first.
    size_t CacheLimit = 4;

private:
    TSheetObject& m_sheet;
    std::map<std::pair<int, int>, std::shared_ptr<TGraphicsRecorder>> m_cache;
    std::deque<std::pair<int, int>> m_order;
    int m_recordingsMade = 0;
};
