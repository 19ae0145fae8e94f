// The PDF devices under the commander: a run split by the turn-over question goes on in the
// same file (pages in print order, the first job's pages kept), and an aborted run leaves the
// old file as it was.

#include "printing/PdfPrinterDevice.h"
#include "printing/PrintCommander.h"
#include "printing/PrintTestKit.h"
#include "printing/device/QtPrinterDevice.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

class PdfDeviceTest : public ::testing::TestWithParam<bool> {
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
    std::pair<int, bool> Run(bool qprinter, const std::function<void(TPrintCommander&, int64_t)>& progress = {}) {
        TLogDocument doc(Info, 2, Log);
        doc.Front = BoxesPage({{TFloatRect{10, 10, 60, 60}, Qt::red}});
        doc.Back = BoxesPage({{TFloatRect{10, 10, 60, 60}, Qt::blue}});
        std::unique_ptr<TPdfPrinterDevice> pdf;
        std::unique_ptr<TQtPrinterDevice> qt;
        IPrinterDevice* device;
        if (qprinter) {
            qt = TQtPrinterDevice::ForPdfFile(Target, QSizeF(100, 80));
            device = qt.get();
        } else {
            pdf = std::make_unique<TPdfPrinterDevice>(Target, QSizeF(100, 80), 300);
            device = pdf.get();
        }
        TPrintCommander commander(*device, Prompt);
        if (progress) commander.OnProgress = [&](TPrintCommander& c, int64_t done, int64_t) { progress(c, done); };
        const int result = commander.Print(doc);
        EXPECT_EQ(device->Copies(), 1);
        const bool written = qprinter ? qt->Finish() : pdf->Finish();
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

INSTANTIATE_TEST_SUITE_P(Devices, PdfDeviceTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("QPrinter") : std::string("QPdfWriter"); });

}  // namespace
