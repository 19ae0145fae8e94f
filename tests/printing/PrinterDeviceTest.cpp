// The PDF devices under the commander: a run split by the turn-over question goes on in the
// same file (pages in print order, the first job's pages kept), and an aborted run leaves the
// old file as it was. The device drawing on worker threads writes the same pages as the one
// drawing on the calling thread, whatever its thread count, and holds a bounded window of
// pages; the joining of its parts.

#include "printing/ParallelPdfPrinterDevice.h"
#include "printing/PdfChunkMerger.h"
#include "printing/PdfPrinterDevice.h"
#include "printing/PrintCommander.h"
#include "printing/PrintTestKit.h"
#include "printing/device/QtPrinterDevice.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The colour at (30, 30) mm of every page (pdftoppm at 25 dpi).
std::vector<QRgb> PageColours(const QString& pdf, const QString& work) {
    QProcess p;
    p.start(u"pdftoppm"_s, {u"-r"_s, u"25"_s, u"-png"_s, pdf, work + u"/pg"_s});
    p.waitForFinished(60000);
    std::vector<QRgb> out;
    QDir dir(work);
    for (const QString& f : dir.entryList({u"pg*.png"_s}, QDir::Files, QDir::Name)) {
        const QImage page(dir.filePath(f));
        // The paper is 100 × 80 mm (wider than high: the QPrinter lies it in landscape).
        EXPECT_NEAR(page.width(), 100 / 25.4 * 25, 1.5);
        EXPECT_NEAR(page.height(), 80 / 25.4 * 25, 1.5);
        out.push_back(page.pixel(int(30 / 25.4 * 25), int(30 / 25.4 * 25)) | 0xff000000u);
        dir.remove(f);
    }
    return out;
}

enum class TPdfDeviceKind { Writer, QPrinter, Threads };

class PdfDeviceTest : public ::testing::TestWithParam<TPdfDeviceKind> {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        if (QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty()) GTEST_SKIP() << "pdftoppm is not installed";
        Target = Dir.filePath(u"out.pdf"_s);
        Write(Target, "old");
        // Both sides of two pages, fronts first, one question: two jobs.
        Info.collate = true;
        Info.sides = 3;
        Info.frontsFirst = true;
        Info.copies = 1;
    }
    // Runs the job on the QPdfWriter device (false) or Qt's printer writing a PDF (true);
    // answers the commander's result and whether the device wrote the file.
    std::pair<int, bool> Run(TPdfDeviceKind kind, const std::function<void(TPrintCommander&, int64_t)>& progress = {}) {
        TLogDocument doc(Info, 2, Log);
        doc.Front = BoxesPage({{TFloatRect{10, 10, 60, 60}, Qt::red}});
        doc.Back = BoxesPage({{TFloatRect{10, 10, 60, 60}, Qt::blue}});
        std::unique_ptr<TPdfPrinterDevice> pdf;
        std::unique_ptr<TQtPrinterDevice> qt;
        std::unique_ptr<TParallelPdfPrinterDevice> threads;
        IPrinterDevice* device;
        if (kind == TPdfDeviceKind::QPrinter) {
            qt = TQtPrinterDevice::ForPdfFile(Target, QSizeF(100, 80));
            device = qt.get();
        } else if (kind == TPdfDeviceKind::Threads) {
            threads = std::make_unique<TParallelPdfPrinterDevice>(Target, QSizeF(100, 80), 300, 3);
            device = threads.get();
        } else {
            pdf = std::make_unique<TPdfPrinterDevice>(Target, QSizeF(100, 80), 300);
            device = pdf.get();
        }
        TPrintCommander commander(*device, Prompt);
        if (progress) commander.OnProgress = [&](TPrintCommander& c, int64_t done, int64_t) { progress(c, done); };
        const int result = commander.Print(doc);
        EXPECT_EQ(device->Copies(), 1);
        const bool written = qt ? qt->Finish() : threads ? threads->Finish() : pdf->Finish();
        return {result, written};
    }

    QTemporaryDir Dir;
    QString Target;
    TPrintingInfo Info;
    QStringList Log;
    TLogPrompt Prompt{Log};
};

TEST_P(PdfDeviceTest, ASplitJobGoesOnInTheSameFile) {
    const auto [result, written] = Run(GetParam());
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(written);
    EXPECT_TRUE(Log.contains(u"?ウラ面|を印刷します。よろしいですか？"_s)) << Log.join(u' ').toStdString();
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    EXPECT_EQ(PageColours(Target, Dir.path()), (std::vector<QRgb>{red, red, blue, blue}));
    // Nothing left beside the file.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"out.pdf"_s});
}

TEST_P(PdfDeviceTest, AnAbortedRunLeavesTheOldFile) {
    // Cancelled in the second job (the backs), after the fronts were closed as a job.
    Prompt.Answers = {TPromptAnswer::Ok, TPromptAnswer::Yes};
    const auto [result, written] = Run(GetParam(), [](TPrintCommander& c, int64_t done) {
        if (done == 3) c.QueryAbort();
    });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(written);
    EXPECT_EQ(Read(Target), QByteArray("old"));
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"out.pdf"_s});
}

INSTANTIATE_TEST_SUITE_P(Devices, PdfDeviceTest, ::testing::Values(TPdfDeviceKind::Writer, TPdfDeviceKind::QPrinter, TPdfDeviceKind::Threads),
                         [](const auto& info) {
                             switch (info.param) {
                             case TPdfDeviceKind::QPrinter: return std::string("QPrinter");
                             case TPdfDeviceKind::Threads: return std::string("Threads");
                             default: return std::string("QPdfWriter");
                             }
                         });

// Pages whose box moves with the page number and changes colour every third page; each page a
// fresh recording, counted while alive.
class TMovingBoxDocument : public TSimplePrintDocument {
public:
    TMovingBoxDocument(TPrintingInfo& info, int pages) : TSimplePrintDocument(info, QSizeF(100, 80), pages) {}
    std::shared_ptr<IGraphicsPlayback> GetPage(int) override {
        static const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
        const float x = 2 + 2 * float(currentPage % 40);
        auto page = BoxesPage({{TFloatRect{x, 10, x + 8, 60}, colours[currentPage % 3]}});
        MostAlive = std::max(MostAlive, ++Alive);
        // Counts the recording's end through a deleter that wraps it.
        return std::shared_ptr<IGraphicsPlayback>(page.get(), [this, page](IGraphicsPlayback*) mutable {
            page.reset();
            --Alive;
        });
    }
    // Recordings end on the writer threads: the count is shared with them.
    std::atomic<int> Alive = 0;
    int MostAlive = 0;
};

// Renders every page with pdftoppm at 25 dpi.
std::vector<QImage> PageImages(const QString& pdf, const QString& work, const QString& prefix) {
    QProcess p;
    p.start(u"pdftoppm"_s, {u"-r"_s, u"25"_s, u"-png"_s, pdf, work + u"/"_s + prefix});
    p.waitForFinished(120000);
    std::vector<QImage> out;
    QDir dir(work);
    for (const QString& f : dir.entryList({prefix + u"*.png"_s}, QDir::Files, QDir::Name)) out.emplace_back(dir.filePath(f));
    return out;
}

TEST(ParallelPdfDeviceTest, EveryThreadCountWritesThePagesOfTheCallingThreadInOrder) {
    if (QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty()) GTEST_SKIP() << "pdftoppm is not installed";
    QTemporaryDir dir;
    TPrintingInfo info;
    info.collate = true;
    info.sides = 1;
    QStringList log;
    TLogPrompt prompt{log};
    // 61 pages: seven full parts and a short one.
    const int pages = 7 * TParallelPdfPrinterDevice::kPagesPerPart + 5;
    std::vector<std::vector<QImage>> results;
    for (int threads : {0, 1, 4}) {
        const QString target = dir.filePath(u"t%1.pdf"_s.arg(threads));
        TMovingBoxDocument doc(info, pages);
        std::unique_ptr<IPrinterDevice> device;
        if (threads == 0)
            device = std::make_unique<TPdfPrinterDevice>(target, QSizeF(100, 80), 300);
        else
            device = std::make_unique<TParallelPdfPrinterDevice>(target, QSizeF(100, 80), 300, threads);
        TPrintCommander commander(*device, prompt);
        ASSERT_EQ(commander.Print(doc), pages);
        if (auto* parallel = dynamic_cast<TParallelPdfPrinterDevice*>(device.get())) {
            ASSERT_TRUE(parallel->Finish());
            EXPECT_EQ(parallel->PageCount(), pages);
            // Streaming: the parts held, each with its pages' recordings, stay within the window.
            EXPECT_LE(parallel->MostPartsHeld(), parallel->Window());
            // (Plus the page the commander is handing over.)
            EXPECT_LE(doc.MostAlive, (parallel->Window() + 1) * TParallelPdfPrinterDevice::kPagesPerPart + 1);
        } else {
            ASSERT_TRUE(static_cast<TPdfPrinterDevice&>(*device).Finish());
        }
        EXPECT_EQ(doc.Alive, 0);
        results.push_back(PageImages(target, dir.path(), u"t%1-"_s.arg(threads)));
        ASSERT_EQ(results.back().size(), size_t(pages)) << threads << " threads";
    }
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int p = 0; p < pages; ++p) {
        // The box of page p, where page p put it.
        const QRect box = ColourBox(results[0][size_t(p)], colours[p % 3]);
        EXPECT_NEAR(box.left(), (2 + 2 * (p % 40)) / 25.4 * 25, 1.5) << "page " << p;
        for (size_t r = 1; r < results.size(); ++r) EXPECT_EQ(DifferentPixels(results[0][size_t(p)], results[r][size_t(p)]), 0) << "page " << p;
    }
}

TEST(PdfChunkMergerTest, RefusesWhatQtDidNotWriteAndReportsAFailedOutput) {
    QByteArray out;
    TPdfChunkMerger merger([&](const QByteArray& b) { return out += b, true; });
    for (const QByteArray& bad : {QByteArray("not a pdf"), QByteArray("%PDF-1.4\n1 0 obj\n<<>>\nendobj\nstartxref\n999999\n%%EOF\n"),
                                  QByteArray("%PDF-1.4\n1 0 obj\n<<>>\nendobj\nxref\n0 2\nstartxref\n24\n%%EOF\n")}) {
        try {
            merger.AddPart(bad);
            ADD_FAILURE() << "accepted " << bad.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), u"TPdfChunkMerger.AddPart"_s);
        }
    }
    EXPECT_FALSE(merger.Finish()) << "nothing was added";

    // A real part through an output that fails.
    QByteArray part;
    {
        QBuffer buffer(&part);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.fillRect(QRect(0, 0, 100, 100), Qt::red);
    }
    TPdfChunkMerger failing([](const QByteArray&) { return false; });
    EXPECT_FALSE(failing.AddPart(part));
}

}  // namespace
