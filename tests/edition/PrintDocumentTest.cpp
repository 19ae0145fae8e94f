// The sheet's print document: every (page, side) recorded once for all copies, the back side
// printing its own cards, the print margin only while recording, and the page count.

#include "common/ScriptedPrompt.h"
#include "common/TestPaper.h"
#include "document/sheet/SheetObject.h"
#include "edition/PrintDocument.h"
#include "paper/PaperDef.h"
#include "printing/PrintCommander.h"
#include "printing/RecordingPrinterDevice.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// 100 × 50 mm with two 40 × 30 mm labels side by side from (5, 10) mm, 10 mm apart.
std::unique_ptr<TFixedPaperType> TwoLabels(int columns = 2) {
    return MakeRepeatedPaper({u"試験 2面"_s, TCoordPoint(10000, 5000), TCoordPoint(500, 1000), TCoordPoint(1000, 0),
                              TCoordPoint(4000, 3000), 1, columns});
}

// Counts its recordings, can fail, and can claim merge data.
class TCountingSheet : public TSheetObject {
public:
    void PrintSheet(IGraphicsOutput& output, bool printFrames, int k, bool backSide) override {
        ++Calls;
        BleedSeen = Bleed();
        if (Fail) throw Exception(u"描画できません"_s);
        TSheetObject::PrintSheet(output, printFrames, k, backSide);
    }
    bool HasMergeData() const override { return Merge; }
    int Calls = 0;
    int32_t BleedSeen = -1;
    bool Fail = false;
    bool Merge = false;
};

const QRgb kRed = qRgb(255, 0, 0), kGreen = qRgb(0, 160, 0), kBlue = qRgb(0, 0, 255), kYellow = qRgb(255, 200, 0);

TColor Stored(QRgb c) { return RGBColor(qRed(c), qGreen(c), qBlue(c)); }

class PrintDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterPaperKinds();
        Sheet.SetPaper(TwoLabels(), true, false, true);
        Sheet.FrontCards().Items(0).BackImage().SetColor(Stored(kRed));
        Sheet.FrontCards().Items(1).BackImage().SetColor(Stored(kGreen));
        Sheet.BackCards().Items(0).BackImage().SetColor(Stored(kBlue));
        Sheet.BackCards().Items(1).BackImage().SetColor(Stored(kYellow));
        // 100 dpi, the whole paper printable.
        Printer.DotsPerInch = QSize(100, 100);
        Printer.PaperTenths = QSize(1000, 500);
        Printer.Paper = Printer.Printable = QSize(394, 197);
    }
    // The colours at the centres of the two label places (25, 25) and (75, 25) mm.
    static std::pair<QRgb, QRgb> Labels(const QImage& page) {
        return {page.pixel(98, 98) | 0xff000000u, page.pixel(295, 98) | 0xff000000u};
    }

    TCountingSheet Sheet;
    TScriptedPrompt Prompt;
    TRecordingPrinterDevice Printer;
};

TEST_F(PrintDocumentTest, EachPageAndSideIsRecordedOnceForAllCopies) {
    TPrintingInfo& info = Sheet.PrintingInfo;
    info.repeatCount = 2;  // two pages
    info.copies = 3;
    info.collate = true;
    info.sides = 3;
    info.frontsFirst = false;
    TPrintDocument document(Sheet);
    ASSERT_EQ(document.GetPageCount(), 2);
    TPrintCommander commander(Printer, Prompt);
    EXPECT_EQ(commander.Print(document), 2);
    EXPECT_EQ(document.RecordingsMade(), 4);
    EXPECT_EQ(Sheet.Calls, 4);
    const std::vector<QImage> pages = Printer.PrintedPages();
    ASSERT_EQ(pages.size(), 12u);
    for (size_t i = 0; i < pages.size(); ++i) {
        // Fronts and backs alternate; the back is mirrored, so card 0 of the back lies under
        // label 1 of the front.
        const auto expected = i % 2 == 0 ? std::pair{kRed, kGreen} : std::pair{kYellow, kBlue};
        EXPECT_EQ(Labels(pages[i]), expected) << "page " << i;
    }
}

TEST_F(PrintDocumentTest, ThePrintMarginIsSetOnlyWhileRecording) {
    TPrintDocument document(Sheet);
    document.SetCurrentPage(0);
    ASSERT_TRUE(document.GetPage(0));
    EXPECT_EQ(Sheet.BleedSeen, kPrintBleed);
    EXPECT_EQ(Sheet.Bleed(), 0);
    // The same page and side again: the recording kept.
    document.GetPage(0);
    EXPECT_EQ(Sheet.Calls, 1);
    Sheet.Fail = true;
    try {
        document.GetPage(1);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"描画できません"_s);
    }
    EXPECT_EQ(Sheet.Bleed(), 0);
    EXPECT_EQ(BusyCount(), 0);
}

TEST_F(PrintDocumentTest, AnOldRecordingIsDroppedBeyondTheCacheLimit) {
    Sheet.PrintingInfo.repeatCount = 3;
    TPrintDocument document(Sheet);
    document.CacheLimit = 2;
    for (int page : {0, 1, 2, 0}) {
        document.SetCurrentPage(page);
        document.GetPage(0);
    }
    EXPECT_EQ(document.RecordingsMade(), 4);
    document.SetCurrentPage(2);
    document.GetPage(0);
    EXPECT_EQ(document.RecordingsMade(), 4);
}

TEST_F(PrintDocumentTest, ALongJobKeepsOnlyAFewRecordingsAndRecordsEachCopyAgain) {
    TPrintingInfo& info = Sheet.PrintingInfo;
    info.repeatCount = 20;  // twenty pages
    info.copies = 2;
    info.collate = true;
    info.sides = 1;
    TPrintDocument document(Sheet);
    std::vector<std::weak_ptr<IGraphicsPlayback>> handedOut;
    size_t mostAlive = 0;
    // Only the commander's own reference and the document's cache keep a page alive.
    for (int copy = 0; copy < info.copies; ++copy)
        for (int page = 0; page < document.GetPageCount(); ++page) {
            document.SetCurrentPage(page);
            handedOut.push_back(document.GetPage(0));
            mostAlive = std::max<size_t>(mostAlive, std::count_if(handedOut.begin(), handedOut.end(), [](const auto& w) { return !w.expired(); }));
        }
    EXPECT_LE(mostAlive, document.CacheLimit);
    EXPECT_EQ(document.RecordingsMade(), 40) << "the second copy is recorded again";
}

TEST(SheetPrintPageCountTest, PagesFromItemsRepetitionsAndLabels) {
    RegisterPaperKinds();
    struct Case {
        bool separate, merge;
        int32_t items, repeat;
        int expected;
    };
    for (const Case& c : {
             // One card for all labels, no merge data: the labels of a sheet, repeated.
             Case{false, false, 1, 1, 1}, Case{false, false, 1, 3, 3},
             // With merge data the records count: 5 records × 3 labels on 4-label sheets.
             Case{false, true, 5, 3, 4}, Case{false, true, 8, 1, 2},
             // One card per label: items × repetitions.
             Case{true, false, 1, 5, 5}, Case{true, true, 7, 2, 14},
             // The largest counts: 2,000,000,000 repetitions of one page.
             Case{true, false, 1, 2000000000, 2000000000}}) {
        TCountingSheet sheet;
        sheet.SetPaper(TwoLabels(4), c.separate, false, false);
        sheet.Merge = c.merge;
        sheet.PrintingInfo.itemCount = c.items;
        sheet.PrintingInfo.repeatCount = c.repeat;
        EXPECT_EQ(SheetPrintPageCount(sheet), c.expected) << c.separate << c.merge << " " << c.items << "×" << c.repeat;
    }
    TCountingSheet sheet;
    sheet.SetPaper(TwoLabels(), true, false, false);
    sheet.PrintingInfo.itemCount = 2000000000;
    sheet.PrintingInfo.repeatCount = 2;
    try {
        SheetPrintPageCount(sheet);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"印刷するページ数が多すぎます"_s);
    }
}

}  // namespace
