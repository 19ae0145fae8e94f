/*
 * Drives a print job from the settings to the printer. Print picks a strategy, then one of two
 * walks calls printPage for each page and side, and confirmSide closes and reopens the printer's
 * job around a question. Cancelling is cooperative: QueryAbort only clears keepPrinting, the next
 * progress call that may stop throws EAbortPrint, and Print turns that into an abort and the
 * answer 0. jobOpen tells whether the printer has a job open, so ending or aborting twice does
 * nothing.
 */
#include "printing/PrintCommander.h"

#include "printing/PrintingStrategy.h"

#include <QCoreApplication>

namespace {

// Restores the printer's copy count to 1 and drops the run's strategy and document, however
// Print leaves.
template <class F>
struct TFinally {
    F f;
    ~TFinally() { f(); }
};
template <class F>
TFinally(F) -> TFinally<F>;

}  // namespace

TPrintCommander::TPrintCommander(IPrinterDevice& printer, IUserPrompt& prompt)
    : JobTitle(QStringLiteral(u"モリバンテラ２")), printer(printer), prompt(prompt) {}

// Defined here because the header only forward-declares TPrintingStrategy, and the unique_ptr
// member needs the full type to delete it.
TPrintCommander::~TPrintCommander() = default;

// Mirror wins over reverse when both are set, and either wins over bitmapMode. The adjustments are
// divided by 100, so a value of 250 becomes 2.5.
std::unique_ptr<TPrintingStrategy> TPrintCommander::CreateStrategy(TPrintCommander& commander, const TPrintingInfo& info) {
    const TFloatPoint adjustment{static_cast<float>(info.leftAdjust->Value / 100.0), static_cast<float>(info.topAdjust->Value / 100.0)};
    if (!info.mirror && !info.reverse && !info.bitmapMode) return std::make_unique<TNormalPrintingStrategy>(commander, adjustment);
    if (info.mirror) return std::make_unique<TMirrorPrintingStrategy>(commander, adjustment);
    if (info.reverse) return std::make_unique<TReversePrintingStrategy>(commander, adjustment);
    return std::make_unique<TBitmapPrintingStrategy>(commander, adjustment);
}

int TPrintCommander::Print(IPrintDocument& doc) {
    document = &doc;
    int result = 0;
    // Stands before the try block so that it also runs after the handlers. After a normal run or
    // an abort the job is already closed and endJob does nothing.
    TFinally cleanup{[this] {
        try {
            endJob();
        } catch (const Exception& e) {
            prompt.Error(e.Message());
        }
        strategy.reset();
        document = nullptr;
        SetCopies(1);
    }};
    try {
        const TPrintingInfo& info = doc.GetPrintingInfo();
        strategy = CreateStrategy(*this, info);
        newJob = true;
        // Pages × copies (× 2 for both sides), in 64 bits: both counts go up to 2,000,000,000.
        totalPages = int64_t(doc.GetPageCount()) * std::max(info.copies, 1) * (info.sides == 3 ? 2 : 1);
        pagesDone = 0;
        printer.SetTitle(JobTitle);
        result = doc.GetPageCount();
        if (info.collate)
            printCollated();
        else
            printUncollated();
    } catch (const EAbortPrint&) {
        // EAbortPrint derives from Exception, so it has to be caught first; otherwise a cancel
        // would be shown as an error.
        abortJob();
        result = 0;
    } catch (const Exception& e) {
        abortJob();
        prompt.Error(e.Message());
        result = 0;
    } catch (const std::exception& e) {
        abortJob();
        prompt.Error(QString::fromUtf8(e.what()));
        result = 0;
    }
    return result;
}

void TPrintCommander::beginJob() {
    if (!jobOpen) printer.BeginDoc();
    jobOpen = true;
    keepPrinting = true;
}

void TPrintCommander::endJob() {
    if (jobOpen) {
        // jobOpen is cleared only after EndDoc returns: if it throws, the handlers in Print still
        // find an open job and abort it.
        printer.EndDoc();
        jobOpen = false;
    }
}

void TPrintCommander::abortJob() {
    if (jobOpen) {
        // Cleared first, so that the cleanup in Print doesn't call EndDoc on an aborted job, even
        // if Abort throws.
        jobOpen = false;
        try {
            printer.Abort();
        } catch (...) {
            // The job is gone either way; the first failure is the one reported.
        }
    }
}

void TPrintCommander::printAllPages(int side) {
    for (int p = 1; p <= document->GetPageCount(); ++p) printPage(p, side);
}

// Walks the copies itself with the printer set to one. For two pages on both sides, frontsFirst
// gives fronts 1 and 2, then backs 1 and 2; otherwise front 1, back 1, front 2, back 2. No
// question comes before the very first front.
void TPrintCommander::printCollated() {
    const TPrintingInfo& info = document->GetPrintingInfo();
    SetCopies(1);
    pageWeight = 1;
    beginJob();
    for (int c = 1; c <= info.copies; ++c) {
        const QString copy = info.copies == 1 ? QString() : QStringLiteral(u"部%1の").arg(c);
        switch (info.sides) {
        case 1: printAllPages(0); break;
        case 2: printAllPages(1); break;
        case 3:
            if (info.frontsFirst) {
                if (c > 1 && info.askBeforeSide) confirmSide(copy + QStringLiteral(u"オモテ面"));
                printAllPages(0);
                if (info.askBeforeSide) confirmSide(copy + QStringLiteral(u"ウラ面"));
                printAllPages(1);
            } else {
                if (c > 1 && info.askBeforeSide) confirmSide(QStringLiteral(u"%1ページ1 オモテ面").arg(copy));
                for (int p = 1; p <= document->GetPageCount(); ++p) {
                    if (p > 1 && info.askBeforeSide) confirmSide(QStringLiteral(u"%1ページ%2 オモテ面").arg(copy).arg(p));
                    printPage(p, 0);
                    if (info.askBeforeSide) confirmSide(QStringLiteral(u"%1ページ%2 ウラ面").arg(copy).arg(p));
                    printPage(p, 1);
                }
            }
            break;
        default: printAllPages(0); break;
        }
    }
    endJob();
}

// With 10 pages, both sides and 3 copies the total is 60, and the 20 calls of printPage add 3
// each.
void TPrintCommander::printUncollated() {
    const TPrintingInfo& info = document->GetPrintingInfo();
    SetCopies(info.copies);
    // The printer makes the copies, so each page sent stands for all of them: with the total
    // counted in copies the gauge reaches its end.
    pageWeight = std::max(info.copies, 1);
    beginJob();
    const int pages = document->GetPageCount();
    if (info.sides == 3 && info.frontsFirst) {
        printAllPages(0);
        if (info.askBeforeSide) confirmSide(QStringLiteral(u"ウラ面"));
        printAllPages(1);
    } else {
        for (int p = 1; p <= pages; ++p) {
            const QString prefix = pages == 1 ? QString() : QStringLiteral(u"ページ%1 ").arg(p);
            switch (info.sides) {
            case 2: printPage(p, 1); break;
            case 3:
                if (p > 1 && info.askBeforeSide) confirmSide(prefix + QStringLiteral(u"オモテ面"));
                printPage(p, 0);
                if (info.askBeforeSide) confirmSide(prefix + QStringLiteral(u"ウラ面"));
                printPage(p, 1);
                break;
            default: printPage(p, 0); break;
            }
        }
    }
    endJob();
}

void TPrintCommander::printPage(int p, int side) {
    // A job starts on its first page, so a page break is sent only between pages of the same job.
    if (!newJob) printer.NewPage();
    newJob = false;
    DoProgress(pagesDone, totalPages);
    document->SetCurrentPage(p - 1);
    const std::shared_ptr<IGraphicsPlayback> page = document->GetPage(side);
    if (page) strategy->PrintShared(page);
    pagesDone += pageWeight;
    DoProgress(pagesDone, totalPages);
}

void TPrintCommander::confirmSide(const QString& text) {
    // The pages printed so far leave the printer as a job of their own.
    endJob();
    // Another answer throws while no job is open, so abortJob has nothing to abort and the job
    // ended above is left alone.
    if (prompt.OkCancel(text + QLatin1Char('\r') + QStringLiteral(u"を印刷します。よろしいですか？"), TPromptAnswer::Ok) !=
        TPromptAnswer::Ok)
        throw EAbortPrint(QStringLiteral("EAbortPrint"));
    beginJob();
    newJob = true;
}

void TPrintCommander::SetCopies(int n) { printer.SetCopies(n); }

void TPrintCommander::DoProgress(int64_t done, int64_t total) {
    if (OnProgress) OnProgress(*this, done, total);
    afterProgress(false);
}

void TPrintCommander::DoBitmapProgress(int percent, int hundred) {
    if (OnBitmapProgress) OnBitmapProgress(*this, percent, hundred);
    afterProgress(true);
}

// Lets the user interface handle what is pending (a Cancel click among it); a stop asked for
// takes effect here.
void TPrintCommander::afterProgress(bool withinPage) {
    if (ProcessEvents)
        ProcessEvents();
    else if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    // With StopWithinPage false a band lets the stop pass, and the DoProgress call at the end of
    // the page throws instead.
    if (!keepPrinting && (!withinPage || StopWithinPage)) throw EAbortPrint(QStringLiteral("EAbortPrint"));
}

bool TPrintCommander::QueryAbort() {
    // With no job open or a stop already asked for, the window may close without another question.
    if (!jobOpen || !keepPrinting) return true;
    if (prompt.YesNo(QStringLiteral(u"印刷を中止しますか?"), TPromptAnswer::No) != TPromptAnswer::Yes) return false;
    keepPrinting = false;
    return true;
}
