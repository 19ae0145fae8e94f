// `moribantera-cli print` end to end: a two-sided document printed to a PDF file (pages in print
// order, the turn-over questions answered, the old file kept on failure), the bitmap
// strategies on PDF pages, and a real CUPS queue (cups-pdf on a private scheduler).

#include "PrivateCups.h"
#include "common/TestPaper.h"
#include "common/TestUtil.h"
#include "document/objects/DrawCharacter.h"
#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "document/sheet/SheetManager.h"
#include "document/sheet/SheetObject.h"
#include "paper/PaperDef.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

#ifdef MB_CLI_PATH

namespace {

// A4 with 2 × 2 labels of 90 × 50 mm from (10, 15) mm, 10 mm apart.
std::unique_ptr<TFixedPaperType> FourLabels() {
    // Sizes are in hundredths of a millimetre. Labels start 90 + 10 = 100 mm apart across and 50 +
    // 10 = 60 mm apart down, and ExpectLabels has these steps written into its arithmetic, so the
    // two must change together.
    return MakeRepeatedPaper({u"試験 4面"_s, TCoordPoint(21000, 29700), TCoordPoint(1000, 1500), TCoordPoint(1000, 1000),
                              TCoordPoint(9000, 5000), 2, 2});
}

// Replaces the file's content.
void WriteFile(const QString& path, const QByteArray& bytes) {
    // WriteOnly truncates what was there, and the file is flushed and closed when f goes, before
    // the caller starts the tool. A failed ASSERT_TRUE leaves only this helper, not the calling
    // test.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The eight colours differ by far more than the tolerance in ExpectLabels, so a card on the wrong
// label or the wrong side shows up as a mismatch.
const QRgb kFront[4] = {qRgb(255, 200, 200), qRgb(200, 255, 200), qRgb(200, 200, 255), qRgb(255, 255, 170)};
const QRgb kBack[4] = {qRgb(255, 120, 0), qRgb(0, 150, 150), qRgb(150, 0, 150), qRgb(100, 100, 100)};

// QRgb keeps red in the higher byte and TColor keeps it in the lowest, so the channels are taken
// apart and packed again: 255, 200, 200 becomes 0x00C8C8FF.
TColor Stored(QRgb c) { return RGBColor(qRed(c), qGreen(c), qBlue(c)); }

// One card per label, front and back: each with its colour and a line of text at its top.
std::unique_ptr<TSheetObject> TwoSidedSheet(bool backSide = true) {
    RegisterPaperKinds();
    // Several tests in one process build their sheet here, and the guard keeps the kinds from
    // being registered again on the shared manager.
    if (!DrawObjManager().Initialized()) RegisterDrawObjKinds(DrawObjManager());
    auto sheet = SheetManager().NewSheet();
    // The flags ask for separate faces on upright paper. Separate faces are what give the four
    // cards per side that the loop below indexes.
    sheet->SetPaper(FourLabels(), true, false, backSide);
    for (int side = 0; side < (backSide ? 2 : 1); ++side) {
        TCardObjList& cards = side == 0 ? sheet->FrontCards() : sheet->BackCards();
        for (int i = 0; i < 4; ++i) {
            cards.Items(i).BackImage().SetColor(Stored(side == 0 ? kFront[i] : kBack[i]));
            auto text = std::make_unique<TDrawCharacter>();
            // The text box spans 3 to 87 mm across and 3 to 18 mm down the label. ExpectLabels
            // samples 40 mm down, so a taller box could put glyphs under the sampled point.
            text->RectProperty().Rect = TCoordRect(300, 300, 8700, 1800);
            text->StrListProperty().Lines = {(side == 0 ? u"表面 ラベル%1 東京都千代田区"_s : u"裏面 ラベル%1 大阪府大阪市"_s).arg(i + 1)};
            text->CharProperty().FontSize = 14;
            cards.Items(i).AddObject(std::move(text));
        }
    }
    return sheet;
}

TProgramRun cli(const QStringList& args) { return RunProgram(QStringLiteral(MB_CLI_PATH), args, 120000); }

// The pages of a PDF at dpi (pdftoppm), in order.
std::vector<QImage> Pages(const QString& pdf, int dpi, const QString& workDir) {
    // The work folder is shared by successive calls, so images of an earlier PDF are removed
    // first; otherwise they would be counted as pages of this one. Only page*.png is matched,
    // which leaves PDFs and documents in the same folder alone.
    const QString prefix = workDir + u"/page"_s;
    QDir dir(workDir);
    for (const QString& f : dir.entryList({u"page*.png"_s})) dir.remove(f);
    QProcess raster;
    raster.start(u"pdftoppm"_s, {u"-r"_s, QString::number(dpi), u"-png"_s, pdf, prefix});
    // A rasteriser that does not start or finish gives an empty list, which the callers' check of
    // the page count turns into a failure.
    if (!raster.waitForFinished(120000)) return {};
    std::vector<QImage> pages;
    // pdftoppm pads page numbers with zeros to equal length, so the order by name is the order of
    // the pages.
    for (const QString& f : dir.entryList({u"page*.png"_s}, QDir::Files, QDir::Name)) pages.emplace_back(dir.filePath(f));
    return pages;
}

// Text of a single page, counted from 1: -f and -l name the same page and the final dash sends the
// text to standard output. If the program does not run, the result is empty and the caller's
// search fails.
QString PdfText(const QString& pdf, int page) {
    QProcess p;
    p.start(u"pdftotext"_s, {u"-f"_s, QString::number(page), u"-l"_s, QString::number(page), pdf, u"-"_s});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Mirrored swaps the label positions left to right across the sheet, as for a back side; Turned
// rotates them by 180 degrees, which changes both coordinates.
enum class Place { Normal, Mirrored, Turned };

// Checks the colour of every label of a page near its lower right (away from the text):
// colours[i] for card i, the cards lying where a front, a back (mirrored) or a turned page
// puts them.
void ExpectLabels(const QImage& page, const QRgb (&colours)[4], Place place, const char* what) {
    ASSERT_FALSE(page.isNull()) << what;
    // The scale comes from the image's own size, so the check holds at any resolution. At 50 dpi
    // there are about 1.97 pixels per millimetre, and label 0's point at (82, 55) mm falls near
    // pixel (161, 108).
    const double sx = page.width() / 210.0, sy = page.height() / 297.0;
    for (int i = 0; i < 4; ++i) {
        const int row = i / 2, col = i % 2;
        // Label i's top-left on the paper, mm; a point 80 % across and down the label.
        double x = 10 + col * 100 + 72, y = 15 + row * 60 + 40;
        // Label 0 is looked for at 210 - 82 = 128 mm and label 1 at 210 - 182 = 28 mm, so the
        // columns change places while the rows stay.
        if (place == Place::Mirrored) x = 210 - (10 + col * 100 + 72);
        // Here x is still the unmirrored value. Label 0's point moves from (82, 55) to (128, 242)
        // mm.
        if (place == Place::Turned) x = 210 - x, y = 297 - y;
        const QColor c(page.pixel(int(x * sx), int(y * sy)));
        // The small tolerance allows for colour rounding on the way through the PDF and the
        // rasteriser.
        EXPECT_NEAR(c.red(), qRed(colours[i]), 4) << what << " label " << i;
        EXPECT_NEAR(c.green(), qGreen(colours[i]), 4) << what << " label " << i;
        EXPECT_NEAR(c.blue(), qBlue(colours[i]), 4) << what << " label " << i;
    }
}

class PrintCli : public ::testing::Test {
protected:
    // A failed assertion or a skip in SetUp keeps the test body from running, so the tests can
    // rely on the folder and on pdftoppm.
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        if (QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty()) GTEST_SKIP() << "pdftoppm is not installed";
    }
    // Uses EXPECT because ASSERT needs a function returning void; the path is returned even when
    // saving failed, and the tool's run then fails on it.
    QString Save(TSheetObject& sheet, const QString& name) {
        const QString path = Dir.filePath(name);
        EXPECT_TRUE(sheet.SaveAs(path));
        return path;
    }
    // Where pages are kept for a look (MB_PRINT_OUT), else the test folder.
    QString Out(const QString& name) {
        // The folder named by MB_PRINT_OUT is not created here, so it has to exist already. Files
        // put there outlive the test, unlike those in Dir.
        const QByteArray keep = qgetenv("MB_PRINT_OUT");
        return keep.isEmpty() ? Dir.filePath(name) : QString::fromLocal8Bit(keep) + u'/' + name;
    }
    QTemporaryDir Dir;
};

TEST_F(PrintCli, BothSidesToOnePdfInPrintOrder) {
    auto sheet = TwoSidedSheet();
    const QString doc = Save(*sheet, u"両面.vmd"_s);
    const QString pdf = Out(u"both-sides.pdf"_s);
    // An existing file is in the way on purpose: a successful run has to replace it, while the
    // failure tests below expect the old bytes to stay.
    WriteFile(pdf, "old");
    // 2 copies of 2 pages (each item repeated on 2 sheets), fronts first: F F B B F F B B.
    const TProgramRun r = cli({u"print"_s, doc, u"--pdf"_s, pdf, u"--sides"_s, u"both"_s, u"--copies"_s, u"2"_s, u"--repeat"_s, u"2"_s});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The questions before each side were answered, and every page was reported.
    EXPECT_TRUE(r.err.contains(u"部1のウラ面 を印刷します。よろしいですか？ → OK"_s)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(u"部2のオモテ面 を印刷します。よろしいですか？ → OK"_s)) << r.err.toStdString();
    // The total counts pages over the whole run: 2 sides × 2 copies × 2 repeats = 8.
    EXPECT_TRUE(r.err.contains(u"印刷 8 / 8"_s)) << r.err.toStdString();

    const std::vector<QImage> pages = Pages(pdf, 50, Dir.path());
    ASSERT_EQ(pages.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        // Pages come in pairs: i = 0, 1 gives 0 and i = 2, 3 gives 1, so pages 3, 4, 7 and 8 are
        // backs.
        const bool back = (i / 2) % 2 == 1;
        ExpectLabels(pages[i], back ? kBack : kFront, back ? Place::Mirrored : Place::Normal, back ? "back" : "front");
    }
    // Finding the words shows that the page carries real text and not just a picture of it. Page
    // numbers count from 1 here, so page 3 is the first back and page 8 the last.
    EXPECT_TRUE(PdfText(pdf, 1).contains(u"表面 ラベル1 東京都千代田区"_s));
    EXPECT_TRUE(PdfText(pdf, 3).contains(u"裏面 ラベル4 大阪府大阪市"_s));
    EXPECT_TRUE(PdfText(pdf, 8).contains(u"裏面 ラベル1"_s));
}

TEST_F(PrintCli, BitmapStrategiesOnPdfPages) {
    auto sheet = TwoSidedSheet(false);
    const QString doc = Save(*sheet, u"片面.vmd"_s);
    struct Case {
        const char* option;
        Place place;
    };
    // Each option must put the same four fronts in a different place: unchanged, mirrored across
    // the sheet, or turned by 180 degrees.
    for (const Case& c : {Case{"--bitmap", Place::Normal}, Case{"--mirror", Place::Mirrored}, Case{"--reverse", Place::Turned}}) {
        const QString pdf = Out(QStringLiteral("strategy%1.pdf").arg(QLatin1String(c.option)));
        const TProgramRun r = cli({u"print"_s, doc, u"--pdf"_s, pdf, QLatin1String(c.option), u"--dpi"_s, u"150"_s});
        ASSERT_EQ(r.code, 0) << c.option << r.err.toStdString();
        const std::vector<QImage> pages = Pages(pdf, 50, Dir.path());
        // Holds for the second and third strategy only because Pages clears the images of the one
        // before.
        ASSERT_EQ(pages.size(), 1u) << c.option;
        ExpectLabels(pages[0], kFront, c.place, c.option);
    }
}

TEST_F(PrintCli, AFailureExitsWithTheMessageAndKeepsTheOldFile) {
    auto sheet = TwoSidedSheet(false);
    const QString doc = Save(*sheet, u"片面.vmd"_s);
    const QString pdf = Dir.filePath(u"keep.pdf"_s);
    WriteFile(pdf, "old contents");
    // The document was made without a back side, so asking for both sides must fail, and it must
    // do so without touching the file already at the output path.
    TProgramRun r = cli({u"print"_s, doc, u"--pdf"_s, pdf, u"--sides"_s, u"both"_s});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(u"この文書には裏面がありません"_s)) << r.err.toStdString();
    QFile kept(pdf);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old contents"));

    // An output that cannot be opened and a queue that does not exist are failures of the run and
    // give 1, as the missing back side did.
    r = cli({u"print"_s, doc, u"--pdf"_s, Dir.filePath(u"no/such/folder/out.pdf"_s)});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(u"を書き込めません"_s)) << r.err.toStdString();

    r = cli({u"print"_s, doc, u"--printer"_s, u"no-such-queue-here"_s});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(u"プリンタ「no-such-queue-here」が見つかりません"_s)) << r.err.toStdString();

    // A lone 1 is not accepted for --adjust. That is a usage error, told apart from failed runs by
    // exit code 2.
    r = cli({u"print"_s, doc, u"--pdf"_s, pdf, u"--adjust"_s, u"1"_s});
    EXPECT_EQ(r.code, 2) << "usage";
}

TEST_F(PrintCli, AnInterruptStopsTheRunAndKeepsTheOldFile) {
    auto sheet = TwoSidedSheet(false);
    const QString doc = Save(*sheet, u"長い.vmd"_s);
    const QString pdf = Dir.filePath(u"long.pdf"_s);
    WriteFile(pdf, "old contents");
    QProcess p;
    // 2000 repeats drawn as bitmaps keep the tool busy long enough for the signal to arrive in the
    // middle of the run.
    p.start(QStringLiteral(MB_CLI_PATH), {u"print"_s, doc, u"--pdf"_s, pdf, u"--repeat"_s, u"2000"_s, u"--bitmap"_s, u"--dpi"_s, u"150"_s});
    ASSERT_TRUE(p.waitForStarted());
    // waitForReadyRead watches only the current read channel, and the progress lines go to
    // standard error. Left on standard output, the loop below would not wake for them.
    p.setReadChannel(QProcess::StandardError);
    QString err;
    // Interrupted once the first page is out (a line per page when standard error is no terminal).
    while (!err.contains(u"印刷 1 / 2000"_s) && p.waitForReadyRead(60000)) err += QString::fromUtf8(p.readAllStandardError());
    // The loop also ends on a timeout or when the tool exits. Stopping here then keeps the signal
    // from being sent to a run that never got going.
    ASSERT_TRUE(err.contains(u"印刷 1 / 2000"_s)) << err.toStdString();
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(60000));
    // The answer to the question and the closing message are written after the signal, so the rest
    // of the output is collected once the process has ended.
    err += QString::fromUtf8(p.readAllStandardError());
    // A process killed by SIGINT would be reported as CrashExit. NormalExit with code 1 shows that
    // the tool caught the signal and shut down by itself.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(err.contains(u"印刷を中止しますか? → はい"_s)) << err.toStdString();
    EXPECT_TRUE(err.contains(u"印刷を中止しました"_s)) << err.toStdString();
    EXPECT_FALSE(err.contains(u"印刷 2000 / 2000"_s));
    QFile kept(pdf);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // At least one page had been printed by then, so partial output must not have gone into the
    // target file.
    EXPECT_EQ(kept.readAll(), QByteArray("old contents"));
}

// cups-pdf names its files after the job title, in the home folder of the job's user.
QStringList CupsPdfFiles(const QString& prefix) {
    const passwd* pw = getpwuid(geteuid());
    QDir dir(QString::fromLocal8Bit(pw ? pw->pw_dir : "/root") + u"/PDF"_s);
    // In job order: the names end in "job_<id>".
    std::vector<std::pair<int, QString>> jobs;
    // A name without the pattern gives an empty capture, which converts to 0 and sorts first.
    static const QRegularExpression id(u"job_(\\d+)\\.pdf$"_s);
    for (const QFileInfo& f : dir.entryInfoList({prefix + u"*.pdf"_s}, QDir::Files))
        jobs.emplace_back(id.match(f.fileName()).captured(1).toInt(), f.absoluteFilePath());
    // Sorting on the number puts job_9 before job_10, which an order by name would reverse.
    std::sort(jobs.begin(), jobs.end());
    QStringList out;
    for (const auto& [job, path] : jobs) out << path;
    return out;
}

TEST_F(PrintCli, BothSidesOnACupsQueueAreTwoJobsAndAnInterruptedJobNeverReachesIt) {
    TPrivateCups cups;
    const QString queue = u"MB-TEST-PDF"_s;
    if (!cups.Start(queue)) GTEST_SKIP() << "SKIPPED: no private CUPS scheduler: " << cups.Reason().toStdString();
    auto sheet = TwoSidedSheet();
    // The PDFs land in the user's real home folder, outside the temporary one, so the process id
    // and the time make the prefix unique and keep files of earlier runs from matching.
    const QString prefix = QStringLiteral("mbprint_%1_%2").arg(getpid()).arg(QDateTime::currentMSecsSinceEpoch());
    const QString doc = Save(*sheet, prefix + u".vmd"_s);

    QProcess p;
    // Without this environment the tool would look for the queue on the system's own scheduler.
    p.setProcessEnvironment(cups.Environment());
    p.start(QStringLiteral(MB_CLI_PATH), {u"print"_s, doc, u"--printer"_s, queue, u"--sides"_s, u"both"_s});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    ASSERT_EQ(p.exitCode(), 0) << err.toStdString();
    // The tool can exit as soon as the jobs are handed over, while the filters still have to write
    // the PDFs.
    ASSERT_TRUE(cups.WaitIdle(60000)) << cups.ErrorLog().toStdString();

    QStringList files;
    // Polls for up to 100 × 100 ms = 10 s. The listing is assigned inside the condition, so files
    // holds the latest result whichever way the loop ends.
    for (int i = 0; i < 100 && (files = CupsPdfFiles(prefix)).size() < 2; ++i) QThread::msleep(100);
    ASSERT_EQ(files.size(), 2) << "one job per side: " << files.join(u' ').toStdString() << cups.ErrorLog().toStdString();
    // The list is in job order and fronts are sent first, so the first file must be the front side
    // and the second the back.
    const std::vector<QImage> front = Pages(files[0], 50, Dir.path());
    ASSERT_EQ(front.size(), 1u);
    ExpectLabels(front[0], kFront, Place::Normal, "front job");
    const std::vector<QImage> back = Pages(files[1], 50, Dir.path());
    ASSERT_EQ(back.size(), 1u);
    ExpectLabels(back[0], kBack, Place::Mirrored, "back job");
    // These files are not in the temporary folder, so the test has to remove them itself unless
    // the output is to be kept.
    if (qEnvironmentVariableIsEmpty("MB_PRINT_OUT"))
        for (const QString& f : files) QFile::remove(f);

    // Interrupted in the middle of a long job: the job is dropped, nothing reaches the queue.
    const QString longPrefix = prefix + u"_long"_s;
    // The long prefix extends the first one, so a search for it cannot pick up the two PDFs of the
    // first job pair.
    const QString longDoc = Save(*sheet, longPrefix + u".vmd"_s);
    QProcess run;
    run.setProcessEnvironment(cups.Environment());
    run.setReadChannel(QProcess::StandardError);
    run.start(QStringLiteral(MB_CLI_PATH), {u"print"_s, longDoc, u"--printer"_s, queue, u"--repeat"_s, u"2000"_s});
    ASSERT_TRUE(run.waitForStarted());
    QString runErr;
    while (!runErr.contains(u"印刷 2 / 2000"_s) && run.waitForReadyRead(60000)) runErr += QString::fromUtf8(run.readAllStandardError());
    ::kill(static_cast<pid_t>(run.processId()), SIGINT);
    ASSERT_TRUE(run.waitForFinished(60000));
    runErr += QString::fromUtf8(run.readAllStandardError());
    EXPECT_EQ(run.exitCode(), 1) << runErr.toStdString();
    EXPECT_TRUE(runErr.contains(u"印刷を中止しました"_s)) << runErr.toStdString();
    // An empty queue counts as idle at once, which is the expected case when the job was dropped.
    ASSERT_TRUE(cups.WaitIdle(60000));
    // Proving that nothing arrives needs a short grace period, since a late PDF would otherwise be
    // missed.
    QThread::msleep(500);
    EXPECT_TRUE(CupsPdfFiles(longPrefix).isEmpty()) << CupsPdfFiles(longPrefix).join(u' ').toStdString();
}

}  // namespace

#endif
