// The printer control against real CUPS queues of a private server: the printers and their
// papers, the paper check with its questions, capturing and restoring a sheet's printer.

#include "CupsFixture.h"

#include "common/ScriptedPrompt.h"
#include "printing/PrinterControl.h"
#include "printing/ui/PrinterControlQt.h"

#include <gtest/gtest.h>

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace {

// These must match the names TestCups gives its queues.
const QString kTest = QStringLiteral("MB-Test");
const QString kPdf = QStringLiteral("MB-PDF");

// A printer control on the real print system, with scripted answers. System and Prompt stand
// before Control because members are made in that order and Control is built from both.
struct TControl {
    std::shared_ptr<TQtPrinterSystem> System = std::make_shared<TQtPrinterSystem>();
    TScriptedPrompt Prompt;
    TPrinterControl Control{System, Prompt};

    // Makes the queue current with its defaults.
    void Select(const QString& queue) {
        // The printer is switched on System directly, so Control has to be told with Refresh.
        // ASSERT_TRUE and FAIL return from Select only; the calling test runs on with the failure
        // recorded.
        for (const TPrinterName& name : System->Printers())
            if (name.device == queue) {
                ASSERT_TRUE(System->SelectPrinter(name));
                Control.Refresh();
                return;
            }
        FAIL() << "no queue " << queue.toStdString();
    }
    // The QPrinter that System holds. Tests set paper and orientation on it directly and expect
    // Control to see them without another Refresh.
    QPrinter& Printer() { return *System->Printer(); }
};

// The result points into papers, so the vector must outlive it; a temporary list must not be
// passed. A key that is not listed gives nullptr.
const TPrinterPaper* FindPaper(const std::vector<TPrinterPaper>& papers, const QString& key) {
    for (const TPrinterPaper& p : papers)
        if (p.Key == key) return &p;
    return nullptr;
}

}  // namespace

TEST(PrinterControlCups, TheTestQueuesAreListedWithTheirPapers) {
    MB_REQUIRE_CUPS(cups);
    TQtPrinterSystem system;
    const std::vector<TPrinterName> printers = system.Printers();
    const auto has = [&](const TPrinterName& n) { return std::find(printers.begin(), printers.end(), n) != printers.end(); };
    // A CUPS queue appears as a Windows-style triple: the queue name as device, the fixed word
    // CUPS as driver and the device URI as port.
    EXPECT_TRUE(has(TPrinterName(kTest, QStringLiteral("CUPS"), QStringLiteral("file:/dev/null"))));
    EXPECT_TRUE(has(TPrinterName(kPdf, QStringLiteral("CUPS"), QStringLiteral("cups-pdf:/"))));

    // The papers of our own PPD: Windows numbers where the size has one, tenths of a mm in
    // portrait order, the driver's names.
    const std::vector<TPrinterPaper> papers = TQtPrinterSystem::PapersOf(QPrinterInfo::printerInfo(kTest));
    ASSERT_EQ(papers.size(), 4u);
    // Sizes have the short side first: the card is named 91x55mm but is expected as 550 × 910
    // tenths.
    struct Expected {
        const char* key;
        int code;
        QPoint size;
    } expected[] = {{"A4", 9, {2100, 2970}}, {"A5", 11, {1480, 2100}}, {"Postcard", 43, {1000, 1480}}, {"MBCard", 259, {550, 910}}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.key);
        const TPrinterPaper* p = FindPaper(papers, QString::fromLatin1(e.key));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->Code, e.code);
        EXPECT_EQ(p->Size, e.size);
    }
    EXPECT_EQ(FindPaper(papers, QStringLiteral("MBCard"))->Name, QStringLiteral("Card 91x55mm"));
    const std::vector<TPrinterPaper> pdfPapers = TQtPrinterSystem::PapersOf(QPrinterInfo::printerInfo(kPdf));
    // This PPD comes with the CUPS-PDF package, so only a lower bound and the A4 size are checked,
    // not an exact list.
    EXPECT_GT(pdfPapers.size(), 10u);
    ASSERT_TRUE(FindPaper(pdfPapers, QStringLiteral("A4")));
    EXPECT_EQ(FindPaper(pdfPapers, QStringLiteral("A4"))->Size, QPoint(2100, 2970));

    // The control starts on the server's default printer and its default paper.
    TScriptedPrompt prompt;
    // No Select or Refresh here: the constructor itself has to find the current printer, which is
    // MB-Test because TestCups made it the default with -d.
    TPrinterControl control(std::make_shared<TQtPrinterSystem>(), prompt);
    EXPECT_EQ(control.Device(), kTest);
    EXPECT_EQ(control.Driver(), QStringLiteral("CUPS"));
    EXPECT_EQ(control.Port(), QStringLiteral("file:/dev/null"));
    ASSERT_EQ(control.PaperCount(), 4);
    const int a4 = control.CurrentPaperIndex();
    // Checked before the index is used: -1, the answer for no known paper, would turn into a huge
    // size_t.
    ASSERT_GE(a4, 0);
    EXPECT_EQ(control.Papers()[static_cast<size_t>(a4)].Key, QStringLiteral("A4"));
    EXPECT_EQ(control.CurrentPaperSize(), QPoint(2100, 2970));
    const TPrinterList& list = control.EnumPrinters();
    EXPECT_EQ(list.Count(), static_cast<int>(printers.size()));
    EXPECT_TRUE(list.Find(TPrinterName(kPdf, QStringLiteral("CUPS"), QStringLiteral("cups-pdf:/"))));
    // Building the control and listing printers must neither ask a question nor show an error.
    EXPECT_TRUE(prompt.Log().empty());
}

TEST(PrinterControlCups, CheckPaperComparesWithinOneMillimetreAndAsksTheRightQuestion) {
    MB_REQUIRE_CUPS(cups);
    using Q = TPrinterControl;
    // One call of CheckPaper. The meaning of an answer depends on the question: for the start
    // question Yes goes on and No stops; when sizes differ No goes on and Cancel stops; when the
    // sheet lies the other way Yes turns the printer and goes on, No goes on without turning, and
    // Cancel stops. The limit of 1 mm is inclusive: against A4's 2100 tenths a product of 211 mm
    // (2110) matches, while 211.1 mm (2111) does not.
    struct Case {
        const char* what;
        const char* paper;       // the printer's paper key, or none for a size it does not list
        bool printerLandscape;
        QSizeF product;          // millimetres, portrait order
        bool sheetLandscape;
        TPromptAnswer answer;
        QString question;
        // What CheckPaper returns, followed by the printer's orientation afterwards; Yes to the
        // turning question is the one answer in these cases that changes it.
        bool goesOn;
        bool landscapeAfter;
    } cases[] = {
        {"A4 on A4", "A4", false, {210, 297}, false, TPromptAnswer::Yes, Q::StartQuestion(), true, false},
        {"A4 on A4, cancelled", "A4", false, {210, 297}, false, TPromptAnswer::No, Q::StartQuestion(), false, false},
        {"1 mm larger both ways", "A4", false, {211, 298}, false, TPromptAnswer::Yes, Q::StartQuestion(), true, false},
        {"1 mm smaller both ways", "A4", false, {209, 296}, false, TPromptAnswer::Yes, Q::StartQuestion(), true, false},
        {"1.1 mm larger", "A4", false, {211.1, 297}, false, TPromptAnswer::No, Q::SizeDiffersQuestion(), true, false},
        {"1.1 mm taller, cancelled", "A4", false, {210, 298.1}, false, TPromptAnswer::Cancel, Q::SizeDiffersQuestion(), false, false},
        {"printer across: Yes turns it", "A4", true, {210, 297}, false, TPromptAnswer::Yes, Q::TurnedQuestion(), true, false},
        {"printer across: No", "A4", true, {210, 297}, false, TPromptAnswer::No, Q::TurnedQuestion(), true, true},
        {"printer across: Cancel", "A4", true, {210, 297}, false, TPromptAnswer::Cancel, Q::TurnedQuestion(), false, true},
        {"sheet across on a printer upright: Yes turns it", "A4", false, {210, 297}, true, TPromptAnswer::Yes, Q::TurnedQuestion(), true, true},
        {"both across", "A4", true, {210, 297}, true, TPromptAnswer::Yes, Q::StartQuestion(), true, true},
        {"postcard", "Postcard", false, {100, 148}, false, TPromptAnswer::Yes, Q::StartQuestion(), true, false},
        {"the card size of our own", "MBCard", false, {55, 91}, false, TPromptAnswer::Yes, Q::StartQuestion(), true, false},
        {"A4 product on A5", "A5", false, {210, 297}, false, TPromptAnswer::No, Q::SizeDiffersQuestion(), true, false},
        {"a paper the printer does not list counts as matching", nullptr, false, {210, 297}, false, TPromptAnswer::Yes,
         Q::StartQuestion(), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new system and control for each case, so paper, orientation and leftover answers do
        // not carry over.
        TControl t;
        t.Select(kTest);
        if (c.paper) {
            const auto papers = TQtPrinterSystem::PapersOf(QPrinterInfo::printerInfo(kTest));
            bool set = false;
            // The size is taken from the queue's own list, so its key is the PPD's. If the key is
            // missing, set stays false and the case stops below instead of testing the wrong
            // paper.
            for (const QPageSize& size : QPrinterInfo::printerInfo(kTest).supportedPageSizes())
                if (size.key() == QString::fromLatin1(c.paper)) set = t.Printer().setPageSize(size);
            ASSERT_TRUE(set);
            ASSERT_GE(t.Control.CurrentPaperIndex(), 0);
            EXPECT_EQ(t.Control.Papers()[static_cast<size_t>(t.Control.CurrentPaperIndex())].Key, QString::fromLatin1(c.paper));
        } else {
            // 80 × 80 mm is in no entry of the PPD, so the control has no index and no size for
            // it. CheckPaper then has nothing to compare and asks only whether to start.
            t.Printer().setPageSize(QPageSize(QSizeF(80, 80), QPageSize::Millimeter, QStringLiteral("80x80")));
            EXPECT_EQ(t.Control.CurrentPaperIndex(), -1);
            EXPECT_EQ(t.Control.CurrentPaperSize(), QPoint(0, 0));
        }
        // Portrait is set explicitly too, so a case does not depend on the queue's default.
        t.Printer().setPageOrientation(c.printerLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        // The answer has to be waiting before the call, since CheckPaper asks while it runs.
        t.Prompt.Answer(c.answer);
        EXPECT_EQ(t.Control.CheckPaper(c.product, c.sheetLandscape), c.goesOn);
        // Exactly one question, so a size or orientation question replaces the start question and
        // does not come on top of it. It is an assertion because the next lines read entry 0.
        ASSERT_EQ(t.Prompt.Log().size(), 1u) << "one question";
        EXPECT_EQ(t.Prompt.Log()[0].Message, c.question);
        // Starting is a plain yes or no; the other two questions need a third answer to stop the
        // job.
        EXPECT_EQ(t.Prompt.Log()[0].Kind, c.question == Q::StartQuestion() ? QStringLiteral("yesno") : QStringLiteral("yesnocancel"));
        EXPECT_EQ(t.System->Landscape(), c.landscapeAfter);
    }
}

TEST(PrinterControlCups, ASheetsPrinterIsCapturedAndRestoredOrLeftAloneWhenItChanged) {
    MB_REQUIRE_CUPS(cups);
    TControl t;
    t.Select(kTest);
    // A5 is not the queue's default paper, which is A4, so finding A5 again after RestorePrinter
    // shows that the stored settings were applied and not just the printer selected.
    for (const QPageSize& size : QPrinterInfo::printerInfo(kTest).supportedPageSizes())
        if (size.key() == QStringLiteral("A5")) t.Printer().setPageSize(size);
    t.Printer().setPageOrientation(QPageLayout::Landscape);
    t.Printer().setColorMode(QPrinter::GrayScale);
    QString device, driver, port;
    // The names come back through the three arguments and the settings as an object the caller
    // owns; a sheet needs both parts to restore its printer.
    std::unique_ptr<TPageSetup> stored = t.Control.CapturePrinter(device, driver, port);
    ASSERT_TRUE(stored);
    EXPECT_EQ(device, kTest);
    EXPECT_EQ(driver, QStringLiteral("CUPS"));
    EXPECT_EQ(port, QStringLiteral("file:/dev/null"));
    EXPECT_EQ(stored->PrinterName, kTest);
    EXPECT_FALSE(stored->DriverSignature.isEmpty());
    // The sheet keeps the settings as bytes of our own; they read back the same.
    const std::optional<TPageSetup> blob = TPageSetup::FromBytes(stored->ToBytes());
    ASSERT_TRUE(blob);
    EXPECT_EQ(blob->Layout.pageSize().key(), QStringLiteral("A5"));
    EXPECT_EQ(blob->Layout.orientation(), QPageLayout::Landscape);
    EXPECT_FALSE(blob->Color);
    EXPECT_EQ(blob->Resolution, stored->Resolution);
    EXPECT_EQ(blob->PrinterName, kTest);
    EXPECT_EQ(blob->DriverSignature, stored->DriverSignature);

    // Another printer is current; restoring brings back the sheet's printer and its settings.
    t.Select(kPdf);
    // MB-PDF's layout straight after Select, kept to compare with once the restores below have
    // been refused.
    const QPageLayout pdfLayout = t.Printer().pageLayout();
    t.Control.RestorePrinter(device, driver, port, &*blob);
    EXPECT_EQ(t.Control.Device(), kTest);
    EXPECT_EQ(t.Control.PaperCount(), 4);
    EXPECT_EQ(t.Printer().printerName(), kTest);
    EXPECT_EQ(t.Printer().pageLayout().pageSize().key(), QStringLiteral("A5"));
    EXPECT_TRUE(t.System->Landscape());
    EXPECT_EQ(t.Printer().colorMode(), QPrinter::GrayScale);

    // A stored printer that is gone, or one whose port moved: nothing changes.
    struct Gone {
        QString device, port;
    } gone[] = {{QStringLiteral("MB-Gone"), port}, {kTest, QStringLiteral("file:/tmp/elsewhere")}};
    for (const Gone& g : gone) {
        // MB-PDF is made current again in each round, so a restore that switched printers before
        // failing would be noticed.
        t.Select(kPdf);
        try {
            t.Control.RestorePrinter(g.device, driver, g.port, &*blob);
            // Reached only when nothing was thrown. ADD_FAILURE does not return, so the checks
            // after the catch still run.
            ADD_FAILURE() << "restored " << g.device.toStdString();
        } catch (const EPrinterControlException& e) {
            // The message names the printer as it was asked for; the first round expects プリンタ
            // MB-Gone CUPS file:/dev/null が見つかりません.
            EXPECT_EQ(e.Message(), QStringLiteral(u"プリンタ %1 CUPS %2 が見つかりません").arg(g.device, g.port));
        }
        EXPECT_EQ(t.Printer().printerName(), kPdf);
        EXPECT_EQ(t.Control.Device(), kPdf);
        // Checks the settings as well as the name, since a stored layout could reach the current
        // printer without a switch.
        EXPECT_TRUE(t.Printer().pageLayout().isEquivalentTo(pdfLayout));
    }

    // The queue's driver was updated (another PPD): the old settings are refused and neither
    // the current printer nor its settings change.
    ASSERT_TRUE(cups->SetPpd(kTest, PrintingFixture("MBTEST-2.ppd"))) << cups->Error.toStdString();
    t.Select(kPdf);
    t.Printer().setPageOrientation(QPageLayout::Landscape);
    try {
        // The same arguments restored the printer earlier in this test; the refusal now comes from
        // the PPD behind the queue.
        t.Control.RestorePrinter(device, driver, port, &*blob);
        ADD_FAILURE() << "restored under another driver";
    } catch (const EPrinterControlException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral(u"MB-Test CUPS file:/dev/null のドライバが以前とは異なります"));
    }
    EXPECT_EQ(t.Printer().printerName(), kPdf);
    EXPECT_TRUE(t.System->Landscape());
    // Settings captured under the new driver restore again.
    t.Select(kTest);
    // Captured again after the change, so this setup carries the new PPD's signature, while blob
    // still has the old one.
    std::unique_ptr<TPageSetup> fresh = t.Control.CapturePrinter(device, driver, port);
    EXPECT_NE(fresh->DriverSignature, blob->DriverSignature);
    t.Select(kPdf);
    t.Control.RestorePrinter(device, driver, port, fresh.get());
    EXPECT_EQ(t.Control.Device(), kTest);
    // Three papers instead of four shows that the control reads the new PPD and not a list kept
    // from before.
    EXPECT_EQ(t.Control.PaperCount(), 3);
    // The server is shared by the whole process, so the first PPD has to come back: other tests
    // count four papers on MB-Test.
    ASSERT_TRUE(cups->SetPpd(kTest, PrintingFixture("MBTEST.ppd"))) << cups->Error.toStdString();
}

namespace {

// A platform without printers.
class TNoPrinters : public IPrinterSystem {
public:
    // Lists are empty and calls that report success answer false, so a control built on this class
    // finds no printer at all. TBrokenPrinter overrides just two of these methods.
    std::vector<TPrinterName> Printers() override { return {}; }
    bool CurrentPrinter(TPrinterName&) override { return false; }
    bool SelectPrinter(const TPrinterName&) override { return false; }
    std::vector<TPrinterPaper> Papers() override { return {}; }
    QString CurrentPaperKey() override { return QString(); }
    TPageSetup CurrentSetup() override { return {}; }
    void ApplySetup(const TPageSetup&) override {}
    QByteArray DriverSignature(const TPrinterName&) override { return {}; }
    bool Landscape() override { return false; }
    void SetLandscape(bool) override {}
    bool SetupDialog() override { return false; }
};

}  // namespace

TEST(PrinterControl, WithoutAPrinterThereIsNoPaperAndTheCheckAsksOnlyToStart) {
    TScriptedPrompt prompt;
    TPrinterControl control(std::make_shared<TNoPrinters>(), prompt);
    EXPECT_EQ(control.PaperCount(), 0);
    EXPECT_EQ(control.CurrentPaperIndex(), -1);
    EXPECT_EQ(control.CurrentPaperSize(), QPoint(0, 0));
    // Index 0 is already past the end of an empty list and has to give an empty name, not an
    // error.
    EXPECT_EQ(control.PaperName(0), QString());
    prompt.Answer(TPromptAnswer::Yes);
    // Without a paper there is nothing to compare, so the product counts as matching, as with an
    // unlisted size on a real printer.
    EXPECT_TRUE(control.CheckPaper({210, 297}, false));
    ASSERT_EQ(prompt.Log().size(), 1u);
    // Written out here, where the cases above compare with StartQuestion(), so this line also pins
    // the wording; \r separates its two lines.
    EXPECT_EQ(prompt.Log()[0].Message, QStringLiteral(u"印刷を開始します\r準備はよろしいですか？"));
    QString d, dr, p;
    // Capturing and restoring have to report the missing printer by throwing, unlike the paper
    // queries above, which answer with empty values.
    EXPECT_THROW(control.CapturePrinter(d, dr, p), EPrinterControlException);
    EXPECT_THROW(control.RestorePrinter(QStringLiteral("X"), QStringLiteral("CUPS"), QString(), nullptr), EPrinterControlException);
}

namespace {

// A printer whose paper list cannot be read.
class TBrokenPrinter : public TNoPrinters {
public:
    // Naming a printer takes the control past the point where TNoPrinters stops it, so it goes on
    // to ask for papers and meets the exception below.
    bool CurrentPrinter(TPrinterName& name) override {
        name = TPrinterName(QStringLiteral("X"), QStringLiteral("CUPS"), QStringLiteral("ipp://x"));
        return true;
    }
    std::vector<TPrinterPaper> Papers() override { throw EPrinterControlException(QStringLiteral(u"用紙情報を読めません")); }
};

}  // namespace

TEST(PrinterControl, AnErrorWhileReadingThePrinterAtStartIsShownAndTheControlStillMade) {
    TScriptedPrompt prompt;
    // The exception from Papers must not leave the constructor: it has to arrive at the prompt as
    // one error, and the control must then answer like one without a printer.
    TPrinterControl control(std::make_shared<TBrokenPrinter>(), prompt);
    ASSERT_EQ(prompt.Log().size(), 1u);
    EXPECT_EQ(prompt.Log()[0].Kind, QStringLiteral("error"));
    EXPECT_EQ(prompt.Log()[0].Message, QStringLiteral(u"用紙情報を読めません"));
    EXPECT_EQ(control.PaperCount(), 0);
    EXPECT_EQ(control.CurrentPaperIndex(), -1);
}

TEST(PrinterControl, StoredSettingsOfAnEarlierFormReadWithoutPrinterAndSignature) {
    TPageSetup s;
    // Four different margins, so two swapped sides would fail the comparison of the whole setup
    // below.
    s.Layout = QPageLayout(QPageSize(QPageSize::B5), QPageLayout::Portrait, QMarginsF(1, 2, 3, 4), QPageLayout::Millimeter);
    s.PrinterName = QStringLiteral("MB-Test");
    // The lengths matter further down: 7 characters in the printer name and 32 bytes here are what
    // the cuts in the byte array count on.
    s.DriverSignature = QByteArray(32, '\x5A');
    const QByteArray bytes = s.ToBytes();
    const auto back = TPageSetup::FromBytes(bytes);
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == s);
    // Version 1 stops after the paper source.
    QByteArray v1 = bytes.left(bytes.size() - (4 + 7) - (4 + 32));
    // The version is the byte at index 4. It has to change along with the cut, since it tells
    // FromBytes not to expect the two fields.
    v1[4] = 1;
    const auto old = TPageSetup::FromBytes(v1);
    ASSERT_TRUE(old);
    // The two missing fields must come back empty while the setup as a whole is still accepted.
    EXPECT_TRUE(old->PrinterName.isEmpty());
    EXPECT_TRUE(old->DriverSignature.isEmpty());
    // A signature longer than the stated cap is refused.
    QByteArray big = bytes.left(bytes.size() - 36) + QByteArray::fromHex("01100000");
    EXPECT_FALSE(TPageSetup::FromBytes(big));
}
