// The print dialog, the progress window and the preview driven by objectName: the preview's
// zoom steps, both sides in two boxes, one copy of the page shown, the preview equal to the
// PDF printed from the same dialog, and a cancel in the middle of a 50-page print.
// With MB_GRAB_DIR set the windows are grabbed there as PNG files.

#include "common/ScriptedPrompt.h"
#include "common/TestPaper.h"
#include "document/sheet/SheetObject.h"
#include "edition/PrintDocument.h"
#include "edition/ui/PreViewer.h"
#include "edition/ui/PrintDlg.h"
#include "edition/ui/PrintingDlg.h"
#include "foundation/Environ.h"
#include "graphics/Color.h"
#include "paper/PaperDef.h"
#include "printing/PreviewLogic.h"
#include "printing/CupsFixture.h"
#include "printing/PrinterControl.h"
#include "printing/ui/PrinterControlQt.h"
#include "printing/RecordingPrinterDevice.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Goes channel by channel, so alpha is dropped and the byte order of a TColor is left to RGBColor.
TColor Stored(QRgb c) { return RGBColor(qRed(c), qGreen(c), qBlue(c)); }

// Does nothing unless MB_GRAB_DIR names a folder, so the tests can call it freely at any state
// worth looking at.
void Grab(QWidget& w, const QString& name) {
    const QByteArray dir = qgetenv("MB_GRAB_DIR");
    if (dir.isEmpty()) return;
    // Lets pending layout and paint events finish before the picture is taken.
    QApplication::processEvents();
    w.grab().save(QString::fromLocal8Bit(dir) + u'/' + name);
}

// Pages of a PDF at dpi through pdftoppm (empty when it cannot run).
QList<QImage> PdfPages(const QString& pdf, int dpi, const QString& folder) {
    QProcess p;
    // The tool writes one file per page into the folder, named page-, the page number and .png.
    p.start(u"pdftoppm"_s, {u"-r"_s, QString::number(dpi), u"-png"_s, pdf, folder + u"/page"_s});
    // A tool that is not installed fails to start, which also makes waitForFinished return false;
    // the caller then sees an empty list.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return {};
    QList<QImage> pages;
    for (int i = 1;; ++i) {
        QImage img;
        bool found = false;
        // pdftoppm pads the number to the digits of the last page: page-1.png in a document of up
        // to 9 pages, page-01.png in one of 10 to 99. Both forms are tried for each number.
        for (const QString& f : {u"%1/page-%2.png"_s.arg(folder).arg(i), u"%1/page-%2.png"_s.arg(folder).arg(i, 2, 10, QLatin1Char('0'))})
            if (QFile::exists(f)) {
                img.load(f);
                found = true;
                break;
            }
        // The first number without a file ends the list, so the folder must not hold pages of
        // another document.
        if (!found) break;
        // One common format without alpha, so that pixels can be compared with those of the
        // preview.
        pages << img.convertToFormat(QImage::Format_RGB32);
    }
    return pages;
}

// True when no pixel has exactly this colour. Smoothed edge pixels do not count as a match, and an
// image without pixels gives true. Alpha is forced to opaque on both sides, so only red, green and
// blue decide.
bool ColourBoxEmpty(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) | 0xff000000u) == (colour | 0xff000000u)) return false;
    return true;
}

// Reads the count from the output of pdfinfo. The answer is -1 when the tool does not start, does
// not finish in 30 seconds or prints no page line, so a comparison with a real count then fails.
int PdfPageCount(const QString& pdf) {
    QProcess p;
    p.start(u"pdfinfo"_s, {pdf});
    if (!p.waitForFinished(30000)) return -1;
    // From "Pages:   20" the first six characters are cut, the blanks trimmed and 20 is returned.
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(u"Pages:"_s)) return line.mid(6).trimmed().toInt();
    return -1;
}

// A sheet without merge data, whose PrintingInfo is the meeting point of the tests: they set it
// directly or through the dialog's widgets, and documents and previews made from the sheet follow
// it.
struct PrintDialogTest : ::testing::Test {
    static void SetUpTestSuite() { RegisterPaperKinds(); }
    void SetUp() override {
        // A4 with two 90 × 50 mm labels; fronts red and green, backs blue and yellow.
        Sheet.SetPaper(MakeRepeatedPaper({u"試験 2面"_s, TCoordPoint(21000, 29700), TCoordPoint(1000, 1500), TCoordPoint(1000, 0),
                                          TCoordPoint(9000, 5000), 1, 2}),
                       true, false, true);
        // The dialog builds its window title from this name.
        Sheet.FileName = Dir.filePath(u"宛名ラベル.vmd"_s);
        // Four different colours, so that a single pixel tells which label and which side was
        // drawn.
        Sheet.FrontCards().Items(0).BackImage().SetColor(Stored(qRgb(255, 0, 0)));
        Sheet.FrontCards().Items(1).BackImage().SetColor(Stored(qRgb(0, 160, 0)));
        Sheet.BackCards().Items(0).BackImage().SetColor(Stored(qRgb(0, 0, 255)));
        Sheet.BackCards().Items(1).BackImage().SetColor(Stored(qRgb(255, 200, 0)));
    }
    template <class W>
    W* Find(QWidget& parent, const char* name) {
        // The widget stays owned by its parent. A missing one records a failure and gives null
        // without stopping the test.
        W* w = parent.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QTemporaryDir Dir;
    TSheetObject Sheet;
    TScriptedPrompt Prompt;
};

}  // namespace

// Doubling is capped: 1200 would give 2400 and becomes 2000, while 999 still gives 1998. Halving
// is whole-number division with a floor of 1: 3 gives 1, and 1, 0 and -5 all end at 1.
TEST(PreviewZoom, StepsDoubleUpTo2000AndHalveDownTo1) {
    const int in[][2] = {{300, 600}, {600, 1200}, {1200, 2000}, {2000, 2000}, {999, 1998}, {1000, 2000}, {1, 2}};
    for (auto [from, to] : in) EXPECT_EQ(PreviewZoomIn(from), to) << from;
    const int out[][2] = {{2000, 1000}, {3, 1}, {2, 1}, {1, 1}, {0, 1}, {-5, 1}};
    for (auto [from, to] : out) EXPECT_EQ(PreviewZoomOut(from), to) << from;
    int dpi = 96;
    // 96 goes through 48, 24, 12, 6 and 3 to 1 in six steps; the other fourteen must leave it
    // there.
    for (int i = 0; i < 20; ++i) dpi = PreviewZoomOut(dpi);
    EXPECT_EQ(dpi, 1) << "zooming out stops at 1 dpi";
}

TEST_F(PrintDialogTest, ThePreviewZoomsAroundTheClickAndShowsBothSidesInTwoBoxes) {
    // 3 stands for both sides and 2, further down, for the back alone.
    Sheet.PrintingInfo.sides = 3;
    Sheet.PrintingInfo.repeatCount = 3;  // card by card: three pages
    TPrintDocument doc(Sheet, SheetPrintPageCount(Sheet));
    TPreViewer viewer(doc, nullptr);
    viewer.resize(1000, 700);
    viewer.show();
    auto* front = viewer.FrontBox();
    auto* back = viewer.BackBox();
    EXPECT_TRUE(back->isVisible());
    EXPECT_TRUE(Find<QWidget>(viewer, "SideTabset")->isVisible());
    ASSERT_NE(front->Page(), nullptr);
    ASSERT_NE(back->Page(), nullptr);
    EXPECT_NE(front->Page(), back->Page()) << "the back box shows the back";
    // A low resolution keeps the rendered images small; the labels are still many pixels wide.
    viewer.SetDpi(40);
    const QImage f = front->Render(), b = back->Render();
    // The middle of the first label, which starts 10 mm from the left and 15 mm from the top: 10 +
    // 90 / 2 = 55 mm and 15 + 50 / 2 = 40 mm. At 40 dpi that is pixel (86, 62).
    const QPoint label1(int(55 * 40 / 25.4), int(40 * 40 / 25.4));
    EXPECT_EQ(QColor(f.pixel(label1)), QColor(255, 0, 0));
    EXPECT_NE(QColor(b.pixel(label1)), QColor(255, 0, 0)) << "the back box shows backs";
    // The whole image is searched, so the test does not depend on where the blue label lies on the
    // back.
    EXPECT_FALSE(ColourBoxEmpty(b, qRgb(0, 0, 255)));
    EXPECT_TRUE(ColourBoxEmpty(f, qRgb(0, 0, 255)));
    EXPECT_NE(f, b);

    // Navigation: first/previous off on page 1.
    EXPECT_FALSE(Find<QWidget>(viewer, "PriorBtn")->isEnabled());
    EXPECT_TRUE(Find<QWidget>(viewer, "NextBtn")->isEnabled());
    EXPECT_EQ(Find<QLabel>(viewer, "PageCountLabel")->text(), u"/3"_s);
    // The spin box counts pages from 1 and the document from 0, so 3 becomes 2. The viewer moves
    // the document itself, not a page number of its own.
    Find<QSpinBox>(viewer, "PageSelect")->setValue(3);
    EXPECT_EQ(doc.GetCurrentPage(), 2);
    EXPECT_FALSE(Find<QWidget>(viewer, "LastBtn")->isEnabled());

    // A left click zooms in twice and keeps the clicked point under the cursor (middle of the box).
    auto* dpiSpin = Find<QSpinBox>(viewer, "DPI");
    // From 75 one step in gives 150 and one step out comes back, well away from both limits.
    viewer.SetDpi(75);
    Grab(viewer, u"preview-75dpi.png"_s);
    const QPoint click(300, 400);
    QTest::mouseClick(front->Panel(), Qt::LeftButton, {}, click);
    EXPECT_EQ(front->Dpi(), 150);
    EXPECT_EQ(back->Dpi(), 150) << "the other box follows";
    EXPECT_EQ(dpiSpin->value(), 150);
    // At twice the resolution the point clicked at (300, 400) lies at (600, 800) on the panel.
    // Mapped to the viewport, it has to be in the middle, give or take 2 pixels for rounding.
    const QPoint shown = front->Panel()->mapTo(front->viewport(), click * 2);
    EXPECT_NEAR(shown.x(), front->viewport()->width() / 2, 2);
    EXPECT_NEAR(shown.y(), front->viewport()->height() / 2, 2);
    Grab(viewer, u"preview-150dpi.png"_s);
    // The right button halves the resolution, 150 to 75, and the spin box follows.
    QTest::mouseClick(front->Panel(), Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(dpiSpin->value(), 75);
    dpiSpin->setValue(1);
    QTest::mouseClick(front->Panel(), Qt::RightButton, {}, QPoint(0, 0));
    EXPECT_EQ(front->Dpi(), 1) << "zoom-out stops at 1 dpi";
    // A4 at 1 dpi is 210 / 25.4 = 8.27 by 297 / 25.4 = 11.69, rounded to the nearest pixel: 8 by
    // 12.
    EXPECT_EQ(front->Panel()->size(), QSize(8, 12));

    // Only the back.
    Sheet.PrintingInfo.sides = 2;
    // The same document is used again; it refers to the sheet, so the changed side setting reaches
    // the new viewer.
    TPreViewer backs(doc, nullptr);
    // This viewer is never shown, so isVisible would be false for its children in any case;
    // isHidden tells whether the box itself was switched off.
    EXPECT_TRUE(backs.BackBox()->isHidden());
    // A single side is shown in the front box even when it is the back. The pointers are compared:
    // the box shows the document's own page object.
    EXPECT_EQ(backs.FrontBox()->Page(), doc.GetPage(1).get());
}

// Three pages in four copies would make twelve printed pages. The button has to override this for
// one run and leave the settings as they were.
TEST_F(PrintDialogTest, PrintThisPagePrintsOneCopyOfThePageShown) {
    Sheet.PrintingInfo.repeatCount = 3;
    Sheet.PrintingInfo.copies = 4;
    Sheet.PrintingInfo.collate = true;
    TPrintDocument doc(Sheet, SheetPrintPageCount(Sheet));

    // Stands in for the dialog as the preview's runner and prints to a recording device, so the
    // pages can be counted without a printer.
    struct TRunner : IPrintRunner {
        TRecordingPrinterDevice Printer;
        TScriptedPrompt* Prompt;
        int RunPrint(IPrintDocument& d) override {
            // Paper and printable area are equal, so the device has no unprintable border.
            Printer.Paper = Printer.Printable = QSize(210, 297);
            TPrintCommander commander(Printer, *Prompt);
            return commander.Print(d);
        }
    } runner;
    // RunPrint dereferences this pointer, so it is set before the viewer can start a print.
    runner.Prompt = &Prompt;
    TPreViewer viewer(doc, &runner);
    // ShowPage counts from 1; the document's current page is then 1, counted from 0.
    viewer.ShowPage(2);
    Find<QPushButton>(viewer, "PrintPageBtn")->click();
    ASSERT_EQ(runner.Printer.PrintedPages().size(), 1u) << "one copy although four are set";
    EXPECT_EQ(doc.GetCurrentPage(), 1) << "the preview still shows page 2";
    // The single copy belongs to this run only; the sheet keeps its four for the next full print.
    EXPECT_EQ(Sheet.PrintingInfo.copies, 4);
    EXPECT_EQ(runner.Printer.Copies(), 1);
}

// Both ways of drawing start from one document: it is printed to a PDF file, which pdftoppm turns
// back into pixels, and rendered by the preview at the same resolution. The two images are then
// compared pixel by pixel.
TEST_F(PrintDialogTest, ThePreviewEqualsThePdfPrintedFromTheSameDialog) {
    Sheet.PrintingInfo.leftAdjust->Value = 250;  // 2.5 mm right: the adjustment shows in both
    TPrintDlg dialog(Sheet, nullptr, Prompt);
    dialog.Setup();
    const QString pdf = Dir.filePath(u"ラベル.pdf"_s);
    // Set before the run, because the dialog prints to the file named here.
    Find<QLineEdit>(dialog, "FileEdit")->setText(pdf);
    auto doc = dialog.Logic().MakeDocument();
    ASSERT_EQ(dialog.RunPrint(*doc), 1);
    // The dialog serves as the runner, so printing from this preview would use the dialog's own
    // settings.
    TPreViewer viewer(*doc, &dialog);
    viewer.SetDpi(150);
    const QImage preview = viewer.FrontBox()->Render();
    // Without pdftoppm the list is empty, and the size check below stops the test before a page is
    // touched.
    const QList<QImage> pages = PdfPages(pdf, 150, Dir.path());
    ASSERT_EQ(pages.size(), 1);
    // pdftoppm rounds the page up to whole pixels, the preview to the nearest.
    ASSERT_LE(std::abs(pages[0].width() - preview.width()), 1);
    ASSERT_LE(std::abs(pages[0].height() - preview.height()), 1);
    // The sizes may differ by one pixel, so only the area common to both is compared.
    const int w = std::min(pages[0].width(), preview.width()), h = std::min(pages[0].height(), preview.height());
    int64_t differ = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb a = preview.pixel(x, y), b = pages[0].pixel(x, y);
            // The two renderers smooth edges differently. A pixel counts as different only when at
            // least one channel is off by more than 48 of 255.
            if (std::abs(qRed(a) - qRed(b)) > 48 || std::abs(qGreen(a) - qGreen(b)) > 48 || std::abs(qBlue(a) - qBlue(b)) > 48) ++differ;
        }
    const int64_t total = int64_t(w) * h;
    // Keeps both images for comparison by eye, before the check below reports its result.
    if (const QByteArray out = qgetenv("MB_GRAB_DIR"); !out.isEmpty()) {
        preview.save(QString::fromLocal8Bit(out) + u"/preview-150.png"_s);
        pages[0].save(QString::fromLocal8Bit(out) + u"/pdf-150.png"_s);
    }
    // Fewer than one pixel in a thousand may differ. At 150 dpi the page has about 1240 × 1754 =
    // 2,174,960 pixels, so the limit is near 2,170, enough for edges but not for a shifted label.
    EXPECT_LT(differ, total / 1000) << differ << " of " << total << " pixels differ";
    RecordProperty("DifferingPixels", std::to_string(differ));
    // The red label really is there, 2.5 mm to the right of its place (+ 2 mm print margin).
    const int x = int((10 - 2 + 2.5 + 1) * 150 / 25.4), y = int(40 * 150 / 25.4);
    // The colour starts at 10 - 2 + 2.5 = 10.5 mm; 1 mm further in, at 11.5 mm, gives pixel 67,
    // and 40 mm down gives 236. The preview must be pure red there, while the page read back from
    // the PDF gets some tolerance.
    EXPECT_EQ(QColor(preview.pixel(x, y)), QColor(255, 0, 0));
    EXPECT_GT(qRed(pages[0].pixel(x, y)), 200);
    EXPECT_LT(qGreen(pages[0].pixel(x, y)), 60);
}

TEST_F(PrintDialogTest, TheDialogEditsTheSettingsAndCancelPutsThemBack) {
    // Differs from the value entered below, so putting it back can be seen.
    Sheet.PrintingInfo.copies = 2;
    TPrintDlg dialog(Sheet, nullptr, Prompt);
    dialog.Setup();
    // The title takes the file name without its folder and extension.
    EXPECT_EQ(dialog.windowTitle(), u"宛名ラベル   シート印刷"_s);
    EXPECT_FALSE(Find<QWidget>(dialog, "RecordBtn")->isEnabled()) << "no merge information";
    EXPECT_FALSE(Find<QWidget>(dialog, "SetupBtn")->isEnabled()) << "no printer: the PDF file";
    auto* collate = Find<QCheckBox>(dialog, "CollateCheck");
    EXPECT_TRUE(collate->isEnabled());
    // Collating has a meaning only from two copies on, so one copy switches the check box off.
    Find<QSpinBox>(dialog, "CopiesSpin")->setValue(1);
    EXPECT_FALSE(collate->isEnabled());
    auto* both = Find<QRadioButton>(dialog, "BothRadio");
    auto* frontsFirst = Find<QCheckBox>(dialog, "FrontsFirstCheck");
    // The order of fronts and backs can be chosen only when both sides are printed.
    EXPECT_FALSE(frontsFirst->isEnabled());
    // The widgets write to the sheet at once, not at OK; the sheet already holds 3 on the next
    // line.
    both->click();
    EXPECT_EQ(Sheet.PrintingInfo.sides, 3);
    EXPECT_TRUE(frontsFirst->isEnabled());
    Find<QCheckBox>(dialog, "MirrorCheck")->click();
    Find<QSpinBox>(dialog, "RepeatSpin")->setValue(5);
    EXPECT_EQ(Find<QLabel>(dialog, "PageCountLabel")->text(), u"ページ数: 5"_s);
    EXPECT_TRUE(Sheet.PrintingInfo.mirror);
    Grab(dialog, u"print-dialog.png"_s);
    // As the edits are already in the sheet, cancelling has to write back the values from the
    // opening: 2 copies, sides 0, no mirror, repeat 1.
    dialog.Finish(false);
    EXPECT_EQ(Sheet.PrintingInfo.copies, 2);
    EXPECT_EQ(Sheet.PrintingInfo.sides, 0);
    EXPECT_FALSE(Sheet.PrintingInfo.mirror);
    EXPECT_EQ(Sheet.PrintingInfo.repeatCount, 1);
}

// The whole run happens inside the click on the print button, so everything the test does in the
// middle of it hangs on callbacks set beforehand.
TEST_F(PrintDialogTest, CancelInTheMiddleOfA50PagePrintKeepsThePagesDoneAndTheDialogOpen) {
    TPrintDlg dialog(Sheet, nullptr, Prompt);
    dialog.Setup();
    Find<QSpinBox>(dialog, "RepeatSpin")->setValue(50);
    const QString pdf = Dir.filePath(u"50.pdf"_s);
    Find<QLineEdit>(dialog, "FileEdit")->setText(pdf);
    dialog.show();
    bool sawGauge = false;
    // The progress window exists only during the run; this callback is the place to get hold of
    // it.
    dialog.OnRunStarted = [&](TPrintingDlg& progress) {
        progress.OnProgressShown = [&](int64_t done, int64_t total) {
            EXPECT_EQ(total, 50);
            if (done == 0) {
                EXPECT_TRUE(Find<QWidget>(progress, "BitmapGauge")->isHidden()) << "normal printing";
            }
            if (done == 25) {
                // The gauge counts in percent: 25 of 50 pages is 50. This point is reached only if
                // the run goes on past page 20, so the flag must still be false at the end.
                sawGauge = Find<QProgressBar>(progress, "PageGauge")->value() == 50 && progress.isVisible();
                Grab(progress, u"progress-25-of-50.png"_s);
            }
            if (done == 20) Find<QPushButton>(progress, "CancelBtn")->click();  // "印刷を中止しますか?" → はい
            if (done == 25) FAIL() << "the run went on after the cancel";
        };
    };
    // The answer is queued before the run starts, because the question comes up while the click
    // below has not yet returned.
    Prompt.Answer(TPromptAnswer::Yes);
    Find<QPushButton>(dialog, "PrintBtn")->click();
    EXPECT_FALSE(sawGauge);
    EXPECT_TRUE(dialog.isVisible()) << "a cancelled print does not close the dialog";
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // Two entries in this order: the question answered with yes, then the message with the number
    // of pages done.
    ASSERT_EQ(Prompt.Log().size(), 2u);
    EXPECT_EQ(Prompt.Log()[0].Message, u"印刷を中止しますか?"_s);
    EXPECT_EQ(Prompt.Log()[1].Kind, u"information"_s);
    EXPECT_EQ(Prompt.Log()[1].Message, u"20 ページまで印刷して中止しました"_s);
    // The file must be a complete, readable PDF of the 20 pages finished, not a broken remainder.
    EXPECT_EQ(PdfPageCount(pdf), 20);
}

TEST_F(PrintDialogTest, AFullPrintClosesTheDialogAndAFailedOneDoesNot) {
    const QString grab = QString::fromLocal8Bit(qgetenv("MB_GRAB_DIR"));
    {
        // The block ends the life of the first dialog before the second one is made for the same
        // sheet.
        TPrintDlg dialog(Sheet, nullptr, Prompt);
        dialog.Setup();
        Find<QSpinBox>(dialog, "RepeatSpin")->setValue(50);
        Find<QLineEdit>(dialog, "FileEdit")->setText(Dir.filePath(u"full.pdf"_s));
        dialog.show();
        int shown = 0;
        dialog.OnRunStarted = [&](TPrintingDlg& progress) {
            progress.OnProgressShown = [&](int64_t done, int64_t) {
                // Page 25 is reached here because nothing cancels the run; the picture is taken
                // only when a folder for it is set.
                if (done == 25 && !grab.isEmpty()) {
                    ++shown;
                    Grab(progress, u"progress-full-25-of-50.png"_s);
                }
            };
        };
        Find<QPushButton>(dialog, "PrintBtn")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // Unlike the cancelled run, a full one closes the dialog without a call from the test.
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(PdfPageCount(Dir.filePath(u"full.pdf"_s)), 50);
        EXPECT_TRUE(Prompt.Log().empty());
    }
    {
        // A folder in place of the file: the failure is shown and the dialog stays.
        QDir(Dir.path()).mkdir(u"folder.pdf"_s);
        // The log is still empty from the first part, so the single entry expected below comes
        // from this failure.
        TPrintDlg dialog(Sheet, nullptr, Prompt);
        dialog.Setup();
        Find<QLineEdit>(dialog, "FileEdit")->setText(Dir.filePath(u"folder.pdf"_s));
        dialog.show();
        Find<QPushButton>(dialog, "PrintBtn")->click();
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(Prompt.Log().size(), 1u);
        EXPECT_EQ(Prompt.Log()[0].Kind, u"error"_s);
    }
}

TEST_F(PrintDialogTest, PrintingOnAQueueStoresThePrinterAndTheNextOpeningRestoresIt) {
    MB_REQUIRE_CUPS(cups);
    auto system = std::make_shared<TQtPrinterSystem>();
    TPrinterControl control(system, Prompt);
    // The rest of the test relies on this queue being current at the start.
    ASSERT_EQ(control.Device(), u"MB-Test"_s);
    {
        // With a printer control passed in, the dialog prints to the queue: the setup button works
        // and the file name is off, the reverse of a dialog without a printer.
        TPrintDlg dialog(Sheet, &control, Prompt);
        dialog.Setup();
        EXPECT_FALSE(dialog.Logic().ToFile());
        EXPECT_EQ(Find<QLabel>(dialog, "PrinterLabel")->text(), u"MB-Test [file:/dev/null]"_s);
        EXPECT_TRUE(Find<QWidget>(dialog, "SetupBtn")->isEnabled());
        EXPECT_FALSE(Find<QWidget>(dialog, "FileEdit")->isEnabled());
        dialog.show();
        Prompt.Answer(TPromptAnswer::Yes);  // the paper check's last question: start printing
        Find<QPushButton>(dialog, "PrintBtn")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << Prompt.Messages().join(u" / "_s).toStdString();
        // Finish gets the real outcome of the dialog, so the settings are kept only if the print
        // was accepted.
        dialog.Finish(dialog.result() == QDialog::Accepted);
    }
    const TPrintingInfo& info = Sheet.PrintingInfo;
    EXPECT_TRUE(info.printerStored);
    EXPECT_EQ(info.device, u"MB-Test"_s);
    ASSERT_NE(info.DevMode(), nullptr);
    // The paper check may have spoken before, so the number of entries is left open and only the
    // last one is fixed.
    ASSERT_GE(Prompt.Log().size(), 1u);
    EXPECT_EQ(Prompt.Log().back().Message, TPrinterControl::StartQuestion());

    // Another printer is current; the sheet's printer comes back when the dialog opens.
    Prompt.Clear();
    // A copy of the entry, since the list it comes from does not survive the next call of
    // RestorePrinter.
    TPrinterName pdf;
    const TPrinterList& printers = control.EnumPrinters();  // replaced by RestorePrinter: copy the name
    for (int i = 0; i < printers.Count(); ++i)
        if (printers.Items(i).device == u"MB-PDF"_s) pdf = printers.Items(i);
    control.RestorePrinter(pdf.device, pdf.driver, pdf.port, nullptr);
    // Makes sure the switch took place; otherwise finding MB-Test again below would prove nothing.
    ASSERT_EQ(control.Device(), u"MB-PDF"_s);
    TPrintDlg dialog(Sheet, &control, Prompt);
    dialog.Setup();
    // The sheet's printer has to come back silently, with no question or warning.
    EXPECT_TRUE(Prompt.Log().empty()) << Prompt.Messages().join(u" / "_s).toStdString();
    EXPECT_EQ(control.Device(), u"MB-Test"_s);
    dialog.Finish(false);
}

TEST_F(PrintDialogTest, ThePreviewRemembersItsResolutionAndWindowInTheSettingsStore) {
    const QString file = Dir.filePath(u"settings.ini"_s);
    TPrintDocument doc(Sheet, 1);
    {
        // The first store lives only in this block. What the second one finds later must have gone
        // through the file.
        TEnviron env(file);
        // The extension is added before Load, so that Load can fill it.
        env.AddExtension(std::make_unique<TEnvPreviewerExt>());
        env.Load();
        // The viewer finds its settings through the global environment. The earlier one is kept
        // and put back before env goes out of scope, so no pointer to a dead object stays behind.
        TEnviron* previous = SetEnviron(&env);
        TPreViewer viewer(doc, nullptr);
        viewer.show();
        viewer.resize(640, 480);
        Find<QSpinBox>(viewer, "DPI")->setValue(300);
        // The viewer is closed by its own button while env is still installed, so its resolution
        // and placement can reach this store.
        Find<QPushButton>(viewer, "CloseBtn")->click();
        SetEnviron(previous);
    }
    TEnviron env(file);
    env.AddExtension(std::make_unique<TEnvPreviewerExt>());
    env.Load();
    auto* ext = env.FindExtension<TEnvPreviewerExt>();
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->Dpi, 300);
    // The placement is stored as edges, so the width is a difference. The position on the screen
    // is up to the window system and is not checked.
    EXPECT_EQ(ext->Placement.Right - ext->Placement.Left, 640);
    TEnviron* previous = SetEnviron(&env);
    TPreViewer again(doc, nullptr);
    EXPECT_EQ(again.FrontBox()->Dpi(), 300);
    SetEnviron(previous);

    // A value that cannot be a resolution gives the screen's.
    env.Registry().setValue(env.GroupOf(u"Settings"_s) + u"/PreviewDPI"_s, 5000);
    // Loads again into the same extension object, so ext stays valid and must now hold the
    // screen's resolution instead of 5000.
    env.Load();
    EXPECT_EQ(ext->Dpi, TEnvPreviewerExt::ScreenDpi());
}
