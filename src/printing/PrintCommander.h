#pragma once
// TPrintCommander runs one print job: opens and closes the printer's job, walks copies, pages
// and sides (collated or not), asks before the paper is turned over (a question that splits
// the job in two), reports progress, stops at a cancel, and hands every page to a printing
// strategy. Print answers the page count when the job ran to its end, 0 otherwise; the
// printer's copy count is 1 afterwards, whatever happened.

#include "foundation/Exceptions.h"
#include "foundation/UserPrompt.h"
#include "printing/PrintDocument.h"
#include "printing/PrinterDevice.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// Stops a job the user cancelled; never shown.
MB_DECLARE_EXCEPTION(EAbortPrint, Exception)

class TPrintingStrategy;

class TPrintCommander {
public:
    TPrintCommander(IPrinterDevice& printer, IUserPrompt& prompt);
    virtual ~TPrintCommander();
    TPrintCommander(const TPrintCommander&) = delete;
    TPrintCommander& operator=(const TPrintCommander&) = delete;

    int Print(IPrintDocument& document);
    // Called when the user asks to stop: true means the progress window may close.
    bool QueryAbort();

    // Called before and after every page (pages done, pages expected).
    std::function<void(TPrintCommander&, int64_t done, int64_t total)> OnProgress;
    // Called after every band of a bitmap strategy (percent of the page, 100).
    std::function<void(TPrintCommander&, int percent, int hundred)> OnBitmapProgress;
    // Lets the user interface handle pending events inside progress calls (by default
    // QCoreApplication::processEvents when an application exists).
    std::function<void()> ProcessEvents;
    // The print job's title.
    QString JobTitle;
    // False: a stop asked for during a page takes effect only when the page is done (a PDF file
    // that keeps the pages printed before a cancel never ends on half a page). True: also after
    // a band of a bitmap strategy.
    bool StopWithinPage = true;

    IPrinterDevice& Printer() const { return printer; }
    bool KeepPrinting() const { return keepPrinting; }
    bool JobOpen() const { return jobOpen; }
    int64_t TotalPages() const { return totalPages; }
    int64_t PagesDone() const { return pagesDone; }

    virtual void SetCopies(int n);
    virtual void DoProgress(int64_t done, int64_t total);
    virtual void DoBitmapProgress(int percent, int hundred);

    // The strategy the settings ask for: normal playback, or bitmap bands (mirrored, turned).
    static std::unique_ptr<TPrintingStrategy> CreateStrategy(TPrintCommander& commander, const TPrintingInfo& info);

private:
    void printCollated();
    void printUncollated();
    void printAllPages(int side);
    void printPage(int p, int side);
    void confirmSide(const QString& text);
    void afterProgress(bool withinPage);
    void beginJob();
    void endJob();
    void abortJob();

    IPrinterDevice& printer;
    IUserPrompt& prompt;
    IPrintDocument* document = nullptr;
    std::unique_ptr<TPrintingStrategy> strategy;
    bool newJob = false;
    int64_t totalPages = 0;
    int64_t pagesDone = 0;
    int64_t pageWeight = 1;
    bool jobOpen = false;
    bool keepPrinting = true;
};
