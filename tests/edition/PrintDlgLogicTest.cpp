// The print dialog's rules without widgets: item and page counts, Cancel putting the settings
// back (the stored printer's settings too), OK storing the printer, a stored printer that is
// gone; and the alignment test print's marks.

#include "common/ScriptedPrompt.h"
#include "common/TestPaper.h"
#include "document/sheet/PrintedSide.h"
#include "document/sheet/SheetObject.h"
#include "edition/AlignmentPrint.h"
#include "edition/PrintDlgLogic.h"
#include "foundation/Environ.h"
#include "paper/PaperDef.h"
#include "printing/PrinterControl.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

class TMergeSheet : public TSheetObject {
public:
    // Zero records still count as merge data; only a negative count means there is none. The page
    // count test relies on the difference: -1 gives every label of one sheet, 0 gives no pages at
    // all.
    bool HasMergeData() const override { return Records >= 0; }
    int32_t Records = -1;
};

// Two printers; settings carry the printer's name and a signature of its driver.
class TFakePrinters : public IPrinterSystem {
public:
    std::vector<TPrinterName> Installed{{u"事務所"_s, u"CUPS"_s, u"ipp://a"_s}, {u"倉庫"_s, u"CUPS"_s, u"ipp://b"_s}};
    // Index into Installed. A negative value makes CurrentPrinter report that there is no current
    // printer.
    int Current = 0;
    // One layout shared by both printers: SelectPrinter leaves it alone, so an orientation set
    // under one printer is still there after switching to the other, until ApplySetup or
    // SetLandscape changes it.
    QPageLayout Layout{QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()};

    std::vector<TPrinterName> Printers() override { return Installed; }
    bool CurrentPrinter(TPrinterName& name) override {
        if (Current < 0) return false;
        name = Installed[Current];
        return true;
    }
    // The whole name has to match. A miss leaves Current untouched, so after a failed search for a
    // stored printer the previous one is still selected.
    bool SelectPrinter(const TPrinterName& name) override {
        for (size_t i = 0; i < Installed.size(); ++i)
            if (Installed[i] == name) {
                Current = int(i);
                return true;
            }
        return false;
    }
    // The size is in tenths of a millimetre: 2100 × 2970 is the 210 × 297 mm of A4.
    std::vector<TPrinterPaper> Papers() override { return {{9, u"A4"_s, QPoint(2100, 2970), u"A4"_s}}; }
    QString CurrentPaperKey() override { return u"A4"_s; }
    // Puts the shared layout together with the selected printer's name and signature, so setups
    // taken from the two printers differ even when the layout is the same.
    TPageSetup CurrentSetup() override {
        TPageSetup s;
        s.Layout = Layout;
        s.PrinterName = Installed[Current].device;
        s.DriverSignature = DriverSignature(Installed[Current]);
        return s;
    }
    // Takes over the layout only; the printer name and signature in the setup do not select a
    // printer here.
    void ApplySetup(const TPageSetup& setup) override { Layout = setup.Layout; }
    QByteArray DriverSignature(const TPrinterName& name) override { return "sig " + name.device.toUtf8(); }
    bool Landscape() override { return Layout.orientation() == QPageLayout::Landscape; }
    void SetLandscape(bool l) override { Layout.setOrientation(l ? QPageLayout::Landscape : QPageLayout::Portrait); }
    bool SetupDialog() override { return false; }
};

struct PrintDlgLogicTest : ::testing::Test {
    static void SetUpTestSuite() { RegisterPaperKinds(); }
    // A4 with columns × rows labels of 40 × 20 mm.
    void MakeSheet(int columns, int rows, bool separateFaces) {
        // Measures are in hundredths of a millimetre: A4, first label at (10, 10) mm, gaps of 5
        // mm, so the second column starts at 10 + 40 + 5 = 55 mm. The paper takes rows before
        // columns, the reverse of this method's parameters.
        Sheet.SetPaper(MakeRepeatedPaper({u"試験"_s, TCoordPoint(21000, 29700), TCoordPoint(1000, 1000), TCoordPoint(500, 500),
                                          TCoordPoint(4000, 2000), rows, columns}),
                       separateFaces, false, false);
    }
    TMergeSheet Sheet;
    TScriptedPrompt Prompt;
    // Shared, because a TPrinterControl gets it too while the test goes on changing Current and
    // Layout behind the control.
    std::shared_ptr<TFakePrinters> System = std::make_shared<TFakePrinters>();
};

}  // namespace

// With a shared card the pages are items × repetitions divided by the labels of a sheet, rounded
// up: records 4 to 9 of 10 are 6 items, × 3 = 18 on 12 labels, so 2 pages. Card by card each item
// takes its own page, so 7 × 2 = 14. Without a stored printer the first record and the repetitions
// start afresh at 0 and 1.
TEST_F(PrintDlgLogicTest, PageCountsFromRecordsRepetitionsAndLabels) {
    struct Case {
        const char* what;
        int columns, rows;
        bool separateFaces;
        int32_t records;  // −1: no merge data
        int32_t firstRecord, repeat;
        bool stored;
        int32_t items;
        int64_t pages;
    } cases[] = {
        {"no merge data: every label of one sheet", 4, 3, false, -1, 0, 1, true, 12, 1},
        {"no merge data, three repetitions", 4, 3, false, -1, 0, 3, true, 12, 3},
        {"10 records × 3 on 12 labels", 4, 3, false, 10, 0, 3, true, 10, 3},
        {"first record counts once a printer is stored", 4, 3, false, 10, 4, 3, true, 6, 2},
        {"first record beyond the records", 4, 3, false, 10, 12, 3, true, 0, 0},
        {"no stored printer: all records, one repetition", 4, 3, false, 10, 4, 3, false, 10, 1},
        {"card by card without merge data", 2, 1, true, -1, 0, 5, true, 1, 5},
        {"card by card, 7 records × 2", 2, 1, true, 7, 0, 2, true, 7, 14},
        {"zero records", 4, 3, false, 0, 0, 1, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeSheet(c.columns, c.rows, c.separateFaces);
        Sheet.Records = c.records;
        // A reference into the sheet, which all cases share. Setup may rewrite these values, so
        // every case has to set each of them again.
        TPrintingInfo& info = Sheet.PrintingInfo;
        info.firstRecord = c.firstRecord;
        info.repeatCount = c.repeat;
        info.printerStored = c.stored;
        info.device.clear();
        TPrintDlgLogic logic(Sheet, nullptr, Prompt);
        // The lambda reads Sheet.Records when it is called, not when it is assigned. Cases without
        // merge data leave the callback unset.
        if (c.records >= 0) logic.CountRecords = [&] { return Sheet.Records; };
        logic.Setup();
        EXPECT_EQ(info.itemCount, c.items);
        EXPECT_EQ(logic.PageCount(), c.pages);
        EXPECT_EQ(logic.CanPrint(), c.pages > 0) << "印刷 and ﾌﾟﾚﾋﾞｭｰ follow the page count";
        // Depends on the records alone, not on the pages: with 10 records and first record 12
        // nothing can be printed, yet the selection stays available to choose another start.
        EXPECT_EQ(logic.CanSelectRecords(), c.records > 0);
        EXPECT_TRUE(logic.PageCountMessage().isEmpty());
    }
    EXPECT_TRUE(Prompt.Log().empty()) << "a stored printer without a printer control is not looked for";
}

TEST_F(PrintDlgLogicTest, PageCountsBeyondTheBoundAreCountedIn64BitsAndRefusedWithAMessage) {
    // One label, card by card: the page count is exactly records × repetitions, with no rounding
    // to hide an overflow.
    MakeSheet(1, 1, true);
    // Just fits an int32_t, whose largest value is 2,147,483,647. The product with the
    // repetitions, 4 × 10^18, needs 64 bits and still lies below their limit of about 9.2 × 10^18.
    Sheet.Records = 2000000000;
    Sheet.PrintingInfo.printerStored = true;
    TPrintDlgLogic logic(Sheet, nullptr, Prompt);
    logic.CountRecords = [&] { return Sheet.Records; };
    logic.Setup();
    logic.SetRepeatCount(2000000000);
    EXPECT_EQ(logic.PageCount(), int64_t(2000000000) * 2000000000);
    EXPECT_FALSE(logic.CanPrint());
    EXPECT_EQ(logic.PageCountMessage(), TPrintDlgLogic::TooManyPagesMessage(int64_t(2000000000) * 2000000000));
    EXPECT_TRUE(logic.PageCountMessage().contains(u"4000000000000000000 ページ"_s)) << logic.PageCountMessage().toStdString();
    logic.SetRepeatCount(1);
    Sheet.Records = int32_t(TPrintDlgLogic::kMaxPages);
    // Changing Sheet.Records alone goes unnoticed; this call makes the logic count again through
    // CountRecords.
    logic.RecordsSelected();
    EXPECT_TRUE(logic.CanPrint()) << "exactly the bound still prints";
    // Twice the bound, after exactly the bound was accepted.
    logic.SetRepeatCount(2);
    EXPECT_FALSE(logic.CanPrint());
}

TEST_F(PrintDlgLogicTest, CancelPutsEverySettingBackAndOkStoresThePrinterWithItsSettings) {
    MakeSheet(4, 3, false);
    TPrinterControl control(System, Prompt);
    TPrintingInfo& info = Sheet.PrintingInfo;
    info.copies = 2;
    info.topAdjust->Value = 150;
    {
        // First opening, ended with OK: its values become the state that the second opening must
        // bring back.
        TPrintDlgLogic logic(Sheet, &control, Prompt);
        logic.Setup();
        logic.SetCopies(9);
        logic.SetRepeatCount(4);
        logic.SetMirror(true);
        logic.SetSides(2);  // no back side: fronts
        EXPECT_EQ(info.sides, 1);
        info.topAdjust->Value = -300;
        logic.Finish(true);
    }
    EXPECT_TRUE(info.printerStored);
    EXPECT_EQ(info.device, u"事務所"_s);
    // Fatal, because the following lines dereference the pointer.
    ASSERT_NE(info.DevMode(), nullptr);
    EXPECT_EQ(info.DevMode()->DriverSignature, QByteArray("sig 事務所"));
    EXPECT_EQ(info.copies, 9);
    EXPECT_EQ(info.repeatCount, 4) << "kept between openings once a printer is stored";
    // A copy of the bytes, since the second opening replaces the DevMode object itself.
    const QByteArray storedBlob = info.DevMode()->ToBytes();

    {
        TPrintDlgLogic logic(Sheet, &control, Prompt);
        logic.Setup();
        EXPECT_EQ(info.repeatCount, 4);
        logic.SetCopies(1);
        logic.SetRepeatCount(1);
        logic.SetMirror(false);
        // The value sits behind a pointer, so Cancel has to bring back the number itself. Keeping
        // only the pointer would leave 0 here instead of -300.
        info.topAdjust->Value = 0;
        logic.Choose(1);  // the other printer, with other settings
        // Turned before the capture, so the new settings differ from the stored blob in both
        // orientation and signature. Otherwise the comparison of the blobs after Cancel could pass
        // without anything being put back.
        System->Layout.setOrientation(QPageLayout::Landscape);
        info.SetDevMode(control.CapturePrinter(info.device, info.driver, info.port));
        logic.Finish(false);
    }
    EXPECT_EQ(info.copies, 9);
    EXPECT_EQ(info.repeatCount, 4);
    EXPECT_TRUE(info.mirror);
    EXPECT_EQ(info.topAdjust->Value, -300);
    EXPECT_EQ(info.device, u"事務所"_s);
    ASSERT_NE(info.DevMode(), nullptr);
    EXPECT_EQ(info.DevMode()->ToBytes(), storedBlob) << "the printer settings blob as it was";
    EXPECT_TRUE(Prompt.Log().empty());
}

TEST_F(PrintDlgLogicTest, AStoredPrinterThatIsGoneIsReportedAndTheDialogGoesOnWithTheCurrentOne) {
    MakeSheet(4, 3, false);
    // The second printer is the current one, so the expected printer line cannot come from simply
    // taking the first in the list.
    System->Current = 1;
    TPrinterControl control(System, Prompt);
    TPrintingInfo& info = Sheet.PrintingInfo;
    info.printerStored = true;
    info.device = u"撤去済み"_s;
    info.driver = u"CUPS"_s;
    info.port = u"ipp://gone"_s;
    info.repeatCount = 2;
    TPrintDlgLogic logic(Sheet, &control, Prompt);
    logic.Setup();
    // Fatal, because front() on an empty log is undefined.
    ASSERT_EQ(Prompt.Log().size(), 1u);
    EXPECT_EQ(Prompt.Log().front().Kind, u"error"_s);
    EXPECT_EQ(Prompt.Log().front().Message, u"プリンタ 撤去済み CUPS ipp://gone が見つかりません"_s);
    EXPECT_EQ(logic.PrinterLine(), u"倉庫 [ipp://b]"_s);
    EXPECT_EQ(logic.PaperLine(), u"A4"_s);
    EXPECT_EQ(logic.SizeLine(), u"210.00 mm × 297.00 mm (縦)"_s);
    // The stored repetitions survive the missing printer: 12 labels × 2 on sheets of 12 make 2
    // pages, where a reset to one repetition would give 1.
    EXPECT_EQ(logic.PageCount(), 2);
    EXPECT_FALSE(logic.ToFile());
    // The installed printers in their order, then the file as the last choice; with two printers
    // the file is index 2.
    EXPECT_EQ(logic.PrinterChoices(), (QStringList{u"事務所"_s, u"倉庫"_s, TPrintDlgLogic::FileChoiceName()}));
    EXPECT_EQ(logic.CurrentChoice(), 1);
    logic.Choose(2);
    EXPECT_TRUE(logic.ToFile());
    EXPECT_TRUE(logic.CheckPaper()) << "a file takes the product's paper without a question";
    // Still only the message from Setup: neither choosing the file nor checking the paper asked
    // anything.
    EXPECT_EQ(Prompt.Log().size(), 1u);
}

TEST_F(PrintDlgLogicTest, TheAlignmentPrintDrawsEveryLabelsOutlineCornerCrossesAndScales) {
    MakeSheet(2, 1, false);  // labels at (10, 10)–(50, 30) and (55, 10)–(95, 30) mm
    // Neither value is 1, so the checks below show that the alignment document uses its own copies
    // and sides, not the sheet's.
    Sheet.PrintingInfo.copies = 4;
    Sheet.PrintingInfo.sides = 3;
    TAlignmentPrintDocument doc(Sheet);
    EXPECT_EQ(doc.GetPageCount(), 1);
    EXPECT_EQ(doc.GetPrintingInfo().copies, 1);
    EXPECT_EQ(doc.GetPrintingInfo().sides, 1);
    const QImage page = RenderPrintedSide(*doc.GetPage(0), doc.GetPaperSize(), 254);  // 10 px per mm
    // With MB_GRAB_DIR set, the page is also saved there for looking at; the checks do not depend
    // on it.
    if (const QByteArray out = qgetenv("MB_GRAB_DIR"); !out.isEmpty()) page.save(QString::fromLocal8Bit(out) + u"/alignment.png"_s);
    // Takes millimetres and truncates to a pixel: 7.5 mm is pixel 75. Darker than mid grey counts
    // as ink.
    const auto dark = [&](double xmm, double ymm) { return qGray(page.pixel(int(xmm * 10), int(ymm * 10))) < 128; };
    EXPECT_TRUE(dark(30, 10)) << "top edge of the first label";
    EXPECT_TRUE(dark(95, 20)) << "right edge of the second label";
    // The corner is at (10, 10) mm, so this point and the next lie outside the label, where its
    // outline cannot supply the ink.
    EXPECT_TRUE(dark(8, 10)) << "cross arm left of the first label's corner";
    EXPECT_TRUE(dark(10, 7.5)) << "cross arm above the corner";
    EXPECT_FALSE(dark(30, 20)) << "inside a label";
    // Above the labels, which start at 10 mm, so only the scale can be dark here. The tick at 100
    // mm reaches 4 mm down; the one at 101 mm covers 1.5 mm but not 4 mm.
    EXPECT_TRUE(dark(100, 4)) << "10 mm tick of the top scale";
    EXPECT_FALSE(dark(101, 4)) << "a 1 mm tick is short";
    EXPECT_TRUE(dark(101, 1.5));
    EXPECT_TRUE(dark(3, 150)) << "left scale";
    EXPECT_FALSE(TAlignmentPrintDocument::Explanation().isEmpty());
}

TEST_F(PrintDlgLogicTest, ThePdfChoiceAndItsFileAreRememberedBetweenOpenings) {
    MakeSheet(4, 3, false);
    TPrinterControl control(System, Prompt);
    QTemporaryDir dir;
    const QString settings = dir.filePath(u"settings.ini"_s);
    const QString pdf = dir.filePath(u"宛名.pdf"_s);
    // One opening of the dialog under a new TEnviron on the same settings file. The environment is
    // installed before the logic is built and stays until Finish has run; the previous one is put
    // back before env goes out of scope, so no pointer to a dead object stays installed.
    const auto open = [&](const std::function<void(TPrintDlgLogic&)>& step, bool ok) {
        TEnviron env(settings);
        TEnviron* previous = SetEnviron(&env);
        TPrintDlgLogic logic(Sheet, &control, Prompt);
        logic.Setup();
        step(logic);
        logic.Finish(ok);
        SetEnviron(previous);
    };
    open([](TPrintDlgLogic& logic) { EXPECT_FALSE(logic.ToFile()); }, false);
    open([&](TPrintDlgLogic& logic) {
        // The file is the last choice, here index 3 - 1 = 2, which the next opening expects as its
        // current choice.
        logic.Choose(static_cast<int>(logic.PrinterChoices().size()) - 1);
        logic.FileName = pdf;
    }, true);
    open([&](TPrintDlgLogic& logic) {
        EXPECT_TRUE(logic.ToFile());
        EXPECT_EQ(logic.FileName, pdf);
        EXPECT_EQ(logic.CurrentChoice(), 2);
        logic.Choose(1);  // a printer, then Cancel: nothing remembered
    }, false);
    // The file is still chosen, so the printer picked before Cancel was not kept. The same choice
    // is now confirmed with OK.
    open([&](TPrintDlgLogic& logic) {
        EXPECT_TRUE(logic.ToFile());
        logic.Choose(1);
    }, true);
    open([&](TPrintDlgLogic& logic) {
        EXPECT_FALSE(logic.ToFile());
        EXPECT_EQ(logic.CurrentChoice(), 1);
        EXPECT_EQ(logic.FileName, pdf) << "the file name stays for the next time the file is chosen";
    }, false);
    EXPECT_TRUE(Prompt.Log().empty());
}
