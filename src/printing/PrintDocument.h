#pragma once
// The print document: what the commander prints. It knows the print settings, the paper, how
// many pages a job has, and delivers any page's front or back as a recording to play back.
// It knows nothing of the printer; the sheet's own print document is in the edition library.

#include "graphics/GraphicsOpe.h"
#include "printing/PrintingInfo.h"

#include <QSizeF>

#include <memory>

class IPrintDocument {
public:
    virtual ~IPrintDocument() = default;
    // The settings of the job (not owned by the document).
    virtual TPrintingInfo& GetPrintingInfo() = 0;
    // The printed face in millimetres (already turned for a landscape sheet).
    virtual QSizeF GetPaperSize() const = 0;
    // Pages (sheets of paper) per copy and side.
    virtual int GetPageCount() const = 0;
    virtual int GetCurrentPage() const = 0;
    virtual void SetCurrentPage(int index) = 0;
    // The selected page's drawing of side 0 (front) or 1 (back).
    virtual std::shared_ptr<IGraphicsPlayback> GetPage(int side) = 0;
};

// The plain fields behind IPrintDocument; GetPage is left to the subclass.
class TSimplePrintDocument : public IPrintDocument {
public:
    TSimplePrintDocument(TPrintingInfo& info, QSizeF paperSize, int pageCount)
        : info(&info), paperSize(paperSize), pageCount(pageCount) {}

    TPrintingInfo& GetPrintingInfo() override { return *info; }
    QSizeF GetPaperSize() const override { return paperSize; }
    int GetPageCount() const override { return pageCount; }
    int GetCurrentPage() const override { return currentPage; }
    void SetCurrentPage(int index) override { currentPage = index; }

protected:
    TPrintingInfo* info;
    QSizeF paperSize;
    int pageCount;
    int currentPage = 0;
};
