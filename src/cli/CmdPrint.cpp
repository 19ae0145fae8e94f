// moribantera-cli print DOC.vmd (--pdf OUT.pdf | --printer QUEUE) [--data FILE] [--copies N] [--repeat N]
// [--sides front|back|both] [--mirror] [--reverse] [--bitmap] [--first-record N]
// [--adjust X,Y] [--collate] [--frames] [--dpi N]: prints a document through the same
// commander, strategies and print document as the program, with a prompt that answers the
// question before the paper is turned over itself. Progress goes to standard error (a bar on a
// terminal, else a line per page); a failure exits 1 with the system's message, and a PDF file
// that was there before is left as it was.
//
// Ctrl-C (SIGINT) or SIGTERM stops the run as the Cancel button of the progress window does:
// after the page (or band) being printed, the printer job is dropped and a PDF file that was
// there before stays as it was.
//
// A document with merge data prints a label per record from its own data, or with --data from
// another file of the same kind and fields (a CSV of the same columns). The data must open and
// hold every field the merge objects read, else nothing is printed (exit 1).
//
// A PDF file cannot make copies itself, so copies to a PDF are always printed copy by copy.
// With the normal strategy the pages of a PDF are drawn on --threads workers (by default one
// per core, at most 8; the pages are the same for every count), with --bitmap, --mirror or
// --reverse on this thread.

#include "cli/CliCommand.h"
#include "cli/CliDocument.h"
#include "cli/CliMergeData.h"
#include "document/sheet/PrintedSide.h"
#include "document/sheet/SheetObject.h"
#include "edition/TVSheetObject.h"
#include "edition/PrintDocument.h"
#include "foundation/FileUtils.h"
#include "foundation/FixedFormat.h"
#include "printing/ParallelPdfPrinterDevice.h"
#include "printing/PdfPrinterDevice.h"
#include "printing/PrintCommander.h"
#include "printing/device/QtPrinterDevice.h"

#include <QCoreApplication>

#include <signal.h>
#include <unistd.h>

#include <atomic>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kMaxCount = 2000000000;
constexpr double kMaxAdjustMm = 1000;

// "X,Y" in millimetres → hundredths.
std::pair<int32_t, int32_t> adjustment(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() == 2) {
        try {
            const double x = ParseFixedFloat(parts.at(0)), y = ParseFixedFloat(parts.at(1));
            if (std::fabs(x) <= kMaxAdjustMm && std::fabs(y) <= kMaxAdjustMm)
                return {static_cast<int32_t>(std::lrint(x * 100)), static_cast<int32_t>(std::lrint(y * 100))};
        } catch (const EConvertError&) {
        }
    }
    throw TCliUsageError{QStringLiteral("--adjust needs X,Y in millimetres (from -1000 to 1000), e.g. 0.5,-1")};
}

std::atomic<bool> g_interrupted{false};

extern "C" void onInterrupt(int) { g_interrupted = true; }

// Catches SIGINT and SIGTERM for its lifetime.
class TInterruptScope {
public:
    TInterruptScope() {
        struct sigaction sa {};
        sa.sa_handler = onInterrupt;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, &m_int);
        sigaction(SIGTERM, &sa, &m_term);
    }
    ~TInterruptScope() {
        sigaction(SIGINT, &m_int, nullptr);
        sigaction(SIGTERM, &m_term, nullptr);
    }

private:
    struct sigaction m_int {}, m_term {};
};

// Answers the turn-over questions itself (the paper is assumed to be loaded), and the question
// whether to stop with Yes once the user interrupted; everything else goes to standard error.
class TCliPrintPrompt : public TConsolePrompt {
public:
    bool Interrupted = false;
    TPromptAnswer YesNo(const QString& message, TPromptAnswer defaultAnswer) override {
        const TPromptAnswer a = Interrupted ? TPromptAnswer::Yes : defaultAnswer;
        CliErr(message + (a == TPromptAnswer::Yes ? QStringLiteral(u" → はい\n") : QStringLiteral(u" → いいえ\n")));
        return a;
    }
    TPromptAnswer OkCancel(const QString& message, TPromptAnswer) override {
        QString m = message;
        m.replace(QLatin1Char('\r'), QLatin1Char(' '));
        CliErr(m + QStringLiteral(" → OK\n"));
        return TPromptAnswer::Ok;
    }
};

class TProgressLine {
public:
    TProgressLine() : m_terminal(isatty(STDERR_FILENO) == 1) {}
    ~TProgressLine() {
        if (m_terminal && m_shown) CliErr(QStringLiteral("\n"));
    }
    void Show(int64_t done, int64_t total) {
        if (done == m_last) return;
        m_last = done;
        m_shown = true;
        if (!m_terminal) {
            CliErr(QStringLiteral(u"印刷 %1 / %2\n").arg(done).arg(total));
            return;
        }
        constexpr int kWidth = 40;
        const int filled = total > 0 ? static_cast<int>(std::min<int64_t>(kWidth, done * kWidth / total)) : kWidth;
        CliErr(QStringLiteral("\r[%1%2] %3 / %4").arg(QString(filled, QLatin1Char('#')), QString(kWidth - filled, QLatin1Char(' '))).arg(done).arg(total));
    }

private:
    bool m_terminal;
    bool m_shown = false;
    int64_t m_last = -1;
};

int runPrint(const QStringList& args) {
    QStringList plain;
    QString pdf, queue, data;
    bool havePdf = false, haveQueue = false;
    TPrintingInfo wanted;
    int dpi = 600;
    int threads = 0;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const auto value = [&]() -> QString {
            if (i + 1 >= args.size()) throw TCliUsageError{QStringLiteral("%1 needs a value").arg(a)};
            return args.at(++i);
        };
        if (a == QLatin1String("--pdf")) {
            pdf = value();
            havePdf = true;
        } else if (a == QLatin1String("--data")) {
            data = value();
            if (data.isEmpty()) throw TCliUsageError{QStringLiteral("--data needs a file name")};
        } else if (a == QLatin1String("--printer")) {
            queue = value();
            haveQueue = true;
        } else if (a == QLatin1String("--copies")) {
            wanted.copies = CliWholeNumber(args, i, a, 1, kMaxCount);
        } else if (a == QLatin1String("--repeat")) {
            wanted.repeatCount = CliWholeNumber(args, i, a, 1, kMaxCount);
        } else if (a == QLatin1String("--first-record")) {
            wanted.firstRecord = CliWholeNumber(args, i, a, 0, kMaxCount);
        } else if (a == QLatin1String("--threads")) {
            threads = CliWholeNumber(args, i, a, 1, 256);
        } else if (a == QLatin1String("--dpi")) {
            dpi = CliWholeNumber(args, i, a, 72, 2400);
        } else if (a == QLatin1String("--sides")) {
            const QString s = value();
            if (s == QLatin1String("front")) wanted.sides = 1;
            else if (s == QLatin1String("back")) wanted.sides = 2;
            else if (s == QLatin1String("both")) wanted.sides = 3;
            else throw TCliUsageError{QStringLiteral("--sides is front, back or both")};
        } else if (a == QLatin1String("--adjust")) {
            const auto [x, y] = adjustment(value());
            wanted.leftAdjust->Value = x;
            wanted.topAdjust->Value = y;
        } else if (a == QLatin1String("--mirror")) {
            wanted.mirror = true;
        } else if (a == QLatin1String("--reverse")) {
            wanted.SetReverse(1);
        } else if (a == QLatin1String("--bitmap")) {
            wanted.bitmapMode = true;
        } else if (a == QLatin1String("--collate")) {
            wanted.collate = true;
        } else if (a == QLatin1String("--frames")) {
            wanted.printFrames = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            throw TCliUsageError{QStringLiteral("unknown option: %1").arg(a)};
        } else {
            plain.append(a);
        }
    }
    if (plain.size() != 1 || havePdf == haveQueue) throw TCliUsageError{QStringLiteral("give the document and one of --pdf or --printer")};
    if (havePdf && pdf.isEmpty()) throw TCliUsageError{QStringLiteral("--pdf needs a file name")};
    if (havePdf) wanted.collate = true;

    // The output is checked before any time goes into the pages.
    if (havePdf) RequireWriteTarget(pdf);
    std::unique_ptr<TSheetObject> sheet = LoadCliDocument(plain.at(0), false);
    if (!sheet) return 1;
    auto* merged = dynamic_cast<TTVSheetObject*>(sheet.get());
    if (!data.isEmpty()) {
        if (!merged) throw Exception(QStringLiteral(u"この文書には差し込みデータがありません"));
        UseOtherMergeData(*merged, data);
    }
    if (merged && merged->HasMergeData()) {
        OpenMergeDataForPrinting(*merged);
        CliErr(QStringLiteral(u"差し込みデータ: %1件\n").arg(merged->MergeRecordCount()));
    }
    if (wanted.sides == 0) wanted.sides = 1;
    if (wanted.sides != 1 && !sheet->BackSide) throw Exception(QStringLiteral(u"この文書には裏面がありません"));

    // A loaded sheet's print settings are the defaults (they are never stored in the file); a
    // merge document prints its records from the first one asked for.
    if (const auto* tv = dynamic_cast<const TTVSheetObject*>(sheet.get()); tv && tv->HasMergeData())
        wanted.itemCount = tv->MergeItemCount(wanted.firstRecord);
    sheet->PrintingInfo.Assign(wanted);

    TPrintDocument document(*sheet);
    const QSizeF paperMm = PrintedPaperSize(*sheet);
    std::unique_ptr<TPdfPrinterDevice> pdfDevice;
    std::unique_ptr<TParallelPdfPrinterDevice> parallelDevice;
    std::unique_ptr<TQtPrinterDevice> queueDevice;
    IPrinterDevice* device;
    const bool bands = wanted.mirror || wanted.reverse || wanted.bitmapMode;
    if (havePdf && !bands) {
        parallelDevice = std::make_unique<TParallelPdfPrinterDevice>(pdf, paperMm, dpi, threads);
        device = parallelDevice.get();
    } else if (havePdf) {
        pdfDevice = std::make_unique<TPdfPrinterDevice>(pdf, paperMm, dpi);
        device = pdfDevice.get();
    } else {
        queueDevice = TQtPrinterDevice::ForQueue(queue, paperMm);
        device = queueDevice.get();
    }

    TCliPrintPrompt prompt;
    TPrintCommander commander(*device, prompt);
    commander.JobTitle = sheet->GetTitle();
    int result;
    {
        TProgressLine progress;
        commander.OnProgress = [&progress](TPrintCommander&, int64_t done, int64_t total) { progress.Show(done, total); };
        TInterruptScope interrupts;
        commander.ProcessEvents = [&commander, &prompt] {
            QCoreApplication::processEvents();
            if (g_interrupted.exchange(false)) {
                prompt.Interrupted = true;
                commander.QueryAbort();
            }
        };
        result = commander.Print(document);
    }
    if (result == 0) {
        if (prompt.Interrupted) CliErr(QStringLiteral(u"印刷を中止しました\n"));
        return 1;
    }
    if (pdfDevice && !pdfDevice->Finish()) return 1;
    if (parallelDevice && !parallelDevice->Finish()) return 1;
    return 0;
}

}  // namespace

MB_CLI_COMMAND("print",
               "DOC.vmd (--pdf OUT.pdf | --printer QUEUE) [--copies N] [--repeat N] [--sides front|back|both] [--mirror] "
               "[--reverse] [--bitmap] [--first-record N] [--adjust X,Y] [--collate] [--frames] [--dpi N (PDF)] [--threads N (PDF)]",
               runPrint);
