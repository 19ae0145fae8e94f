// The commander's walks over copies, pages and sides as one sequence of what the printer was
// told, what was asked and which pages were fetched; cancels, errors and the copy count.

#include "printing/PrintCommander.h"
#include "printing/PrintTestKit.h"
#include "printing/RecordingPrinterDevice.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kAsk = u"|を印刷します。よろしいですか？"_s;

class PrintCommanderTest : public ::testing::Test {
protected:
    TPrintingInfo Info;
    QStringList Log;
    TRecordingPrinterDevice Printer{&Log};
    TLogPrompt Prompt{Log};

    // Runs the job; the log without the title line.
    int Run(TLogDocument& doc, TPrintCommander& commander) {
        const int result = commander.Print(doc);
        EXPECT_EQ(Log.value(0), u"title モリバンテラ２"_s);
        Log.removeFirst();
        return result;
    }
    int Run(int pages) {
        TLogDocument doc(Info, pages, Log);
        TPrintCommander commander(Printer, Prompt);
        return Run(doc, commander);
    }
    static QString Q(const QString& text) { return u"?"_s + text + kAsk; }
};

TEST_F(PrintCommanderTest, CollatedBothSidesPageByPageAsksBeforeEverySideButTheFirst) {
    // 3 pages, 2 copies, collated, both sides, front and back of each page in turn.
    Info.copies = 2;
    Info.collate = true;
    Info.sides = 3;
    Info.frontsFirst = false;
    Info.askBeforeSide = true;
    EXPECT_EQ(Run(3), 3);
    const QStringList expected{
        u"copies 1"_s, u"begin"_s, u"F1"_s, u"end"_s,
        Q(u"部1のページ1 ウラ面"_s), u"begin"_s, u"B1"_s, u"end"_s,
        Q(u"部1のページ2 オモテ面"_s), u"begin"_s, u"F2"_s, u"end"_s,
        Q(u"部1のページ2 ウラ面"_s), u"begin"_s, u"B2"_s, u"end"_s,
        Q(u"部1のページ3 オモテ面"_s), u"begin"_s, u"F3"_s, u"end"_s,
        Q(u"部1のページ3 ウラ面"_s), u"begin"_s, u"B3"_s, u"end"_s,
        Q(u"部2のページ1 オモテ面"_s), u"begin"_s, u"F1"_s, u"end"_s,
        Q(u"部2のページ1 ウラ面"_s), u"begin"_s, u"B1"_s, u"end"_s,
        Q(u"部2のページ2 オモテ面"_s), u"begin"_s, u"F2"_s, u"end"_s,
        Q(u"部2のページ2 ウラ面"_s), u"begin"_s, u"B2"_s, u"end"_s,
        Q(u"部2のページ3 オモテ面"_s), u"begin"_s, u"F3"_s, u"end"_s,
        Q(u"部2のページ3 ウラ面"_s), u"begin"_s, u"B3"_s, u"end"_s,
        u"copies 1"_s};
    EXPECT_EQ(Log, expected);
    EXPECT_EQ(Printer.PrintedPages().size(), 12u);
    EXPECT_EQ(Printer.Copies(), 1);
}

// Other walks, written compactly: the log joined with spaces.
struct TWalkCase {
    const char* name;
    int pages, copies;
    bool collate;
    uint8_t sides;
    bool frontsFirst, ask;
    QString expected;
};

class PrintWalkTest : public PrintCommanderTest, public ::testing::WithParamInterface<TWalkCase> {};

TEST_P(PrintWalkTest, SendsPagesAndQuestionsInOrder) {
    const TWalkCase& c = GetParam();
    Info.copies = c.copies;
    Info.collate = c.collate;
    Info.sides = c.sides;
    Info.frontsFirst = c.frontsFirst;
    Info.askBeforeSide = c.ask;
    EXPECT_EQ(Run(c.pages), c.pages);
    EXPECT_EQ(Log.join(u' ').replace(kAsk, QString()), c.expected);
    EXPECT_EQ(Printer.Copies(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Walks, PrintWalkTest,
    ::testing::Values(
        // One copy: no copy prefix.
        TWalkCase{"OneCopyPageByPage", 2, 1, true, 3, false, true,
                  u"copies 1 begin F1 end ?ページ1 ウラ面 begin B1 end ?ページ2 オモテ面 begin F2 end ?ページ2 ウラ面 begin B2 end copies 1"_s},
        // Fronts first, collated: one question per side after the very first.
        TWalkCase{"FrontsFirstCollated", 2, 2, true, 3, true, true,
                  u"copies 1 begin F1 page F2 end ?部1のウラ面 begin B1 page B2 end ?部2のオモテ面 begin F1 page F2 end "
                  u"?部2のウラ面 begin B1 page B2 end copies 1"_s},
        // Not collated: the printer makes the copies; a one-page job asks without a page prefix.
        TWalkCase{"UncollatedOnePage", 1, 2, false, 3, false, true, u"copies 2 begin F1 end ?ウラ面 begin B1 end copies 1"_s},
        TWalkCase{"UncollatedTwoPages", 2, 3, false, 3, false, true,
                  u"copies 3 begin F1 end ?ページ1 ウラ面 begin B1 end ?ページ2 オモテ面 begin F2 end ?ページ2 ウラ面 begin B2 end copies 1"_s},
        TWalkCase{"UncollatedFrontsFirst", 2, 2, false, 3, true, true,
                  u"copies 2 begin F1 page F2 end ?ウラ面 begin B1 page B2 end copies 1"_s},
        // Without the question both sides are one job.
        TWalkCase{"NoQuestions", 2, 1, true, 3, false, false, u"copies 1 begin F1 page B1 page F2 page B2 end copies 1"_s},
        // Sides 0 (and any other value) prints fronts only and asks nothing.
        TWalkCase{"SidesZero", 2, 2, true, 0, false, true, u"copies 1 begin F1 page F2 page F1 page F2 end copies 1"_s},
        TWalkCase{"SidesSeven", 1, 1, false, 7, false, true, u"copies 1 begin F1 end copies 1"_s},
        TWalkCase{"BacksOnly", 2, 1, false, 2, false, true, u"copies 1 begin B1 page B2 end copies 1"_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintCommanderTest, CancelAtASideQuestionKeepsTheJobsAlreadyClosed) {
    Info.collate = true;
    Info.sides = 3;
    Info.frontsFirst = false;
    Prompt.Answers = {TPromptAnswer::Ok, TPromptAnswer::Cancel};
    EXPECT_EQ(Run(3), 0);
    EXPECT_EQ(Log.join(u' ').replace(kAsk, QString()),
              u"copies 1 begin F1 end ?ページ1 ウラ面 begin B1 end ?ページ2 オモテ面 copies 1"_s);
    // Both jobs were closed (not aborted), so their pages were printed; nothing was shown.
    EXPECT_EQ(Printer.PrintedPages().size(), 2u);
    EXPECT_TRUE(Prompt.Errors.isEmpty());
    EXPECT_EQ(Printer.Copies(), 1);
}

TEST_F(PrintCommanderTest, QueryAbortStopsAfterThePageAndAbortsTheOpenJob) {
    Info.copies = 4;
    Info.collate = false;
    Info.sides = 1;
    TLogDocument doc(Info, 3, Log);
    TPrintCommander commander(Printer, Prompt);
    // No job open yet: nothing to ask.
    EXPECT_TRUE(commander.QueryAbort());
    EXPECT_TRUE(Log.isEmpty());
    int calls = 0;
    commander.OnProgress = [&](TPrintCommander& c, int64_t done, int64_t) {
        // After page 1 the user presses Cancel and answers No; after page 2 Yes.
        if (done == 0) return;
        ++calls;
        if (calls == 1) {
            Prompt.Answers = {TPromptAnswer::No};
            EXPECT_FALSE(c.QueryAbort());
        } else if (calls == 3) {
            Prompt.Answers = {TPromptAnswer::Yes};
            EXPECT_TRUE(c.QueryAbort());
            // A stop already asked for: the window may close without a second question.
            EXPECT_TRUE(c.QueryAbort());
        }
    };
    EXPECT_EQ(Run(doc, commander), 0);
    EXPECT_EQ(Log.join(u' '), u"copies 4 begin F1 ?印刷を中止しますか? page F2 ?印刷を中止しますか? abort copies 1"_s);
    EXPECT_TRUE(Printer.PrintedPages().empty());
    EXPECT_TRUE(Prompt.Errors.isEmpty());
    EXPECT_EQ(Printer.Copies(), 1);
}

TEST_F(PrintCommanderTest, AnErrorAbortsTheJobShowsItsMessageAndAnswersZero) {
    Info.copies = 2;
    Info.collate = false;
    TLogDocument doc(Info, 3, Log);
    doc.FailAt = 2;
    doc.FailMessage = u"描画できません"_s;
    TPrintCommander commander(Printer, Prompt);
    EXPECT_EQ(Run(doc, commander), 0);
    EXPECT_EQ(Log.join(u' '), u"copies 2 begin F1 page F2 abort error 描画できません copies 1"_s);
    EXPECT_EQ(Printer.Copies(), 1);
}

TEST_F(PrintCommanderTest, APrinterFailureAtTheEndOfTheJobIsShownAndAnswersZero) {
    Printer.FailOn = u"end"_s;
    Printer.FailMessage = u"プリンタに送れませんでした"_s;
    EXPECT_EQ(Run(1), 0);
    EXPECT_EQ(Log.join(u' '), u"copies 1 begin F1 abort error プリンタに送れませんでした copies 1"_s);
    EXPECT_EQ(Printer.Copies(), 1);
}

TEST_F(PrintCommanderTest, ProgressReachesItsTotalInEveryWalk) {
    struct Case {
        bool collate;
        uint8_t sides;
        int pages, copies;
        int64_t total;
    };
    // Copies up to 2,000,000,000: the totals pass 32 bits (each page is sent once when the
    // printer makes the copies).
    for (const Case& c : {Case{true, 3, 3, 2, 12}, Case{false, 3, 3, 2, 12}, Case{false, 1, 2, 5, 10},
                          Case{false, 3, 2, 2000000000, 8000000000}}) {
        Info.collate = c.collate;
        Info.sides = c.sides;
        Info.copies = c.copies;
        Info.askBeforeSide = false;
        TLogDocument doc(Info, c.pages, Log);
        TPrintCommander commander(Printer, Prompt);
        std::vector<std::pair<int64_t, int64_t>> seen;
        commander.OnProgress = [&](TPrintCommander&, int64_t done, int64_t total) { seen.emplace_back(done, total); };
        EXPECT_EQ(commander.Print(doc), c.pages);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), std::make_pair(int64_t(0), c.total));
        EXPECT_EQ(seen.back(), std::make_pair(c.total, c.total)) << "collate " << c.collate << " copies " << c.copies;
    }
}

}  // namespace

TEST_F(PrintCommanderTest, AStopDuringABitmapPageWaitsForThePageWhenAskedTo) {
    // 100 dpi, 2000 × 2000 pixels: bands of 667 rows, three to a page.
    Printer.DotsPerInch = QSize(100, 100);
    Printer.PaperTenths = QSize(5080, 5080);
    Printer.Paper = Printer.Printable = QSize(2000, 2000);
    Printer.LogBands = true;
    Info.bitmapMode = true;
    Info.sides = 1;
    for (bool withinPage : {true, false}) {
        SCOPED_TRACE(withinPage);
        Log.clear();
        TLogDocument doc(Info, 2, Log);
        doc.Front = BoxesPage({{TFloatRect{0, 0, 10, 10}, Qt::red}});
        TPrintCommander commander(Printer, Prompt);
        commander.StopWithinPage = withinPage;
        commander.OnBitmapProgress = [&](TPrintCommander& c, int percent, int) {
            if (percent < 50) {
                Prompt.Answers = {TPromptAnswer::Yes};
                EXPECT_TRUE(c.QueryAbort());
            }
        };
        EXPECT_EQ(Run(doc, commander), 0);
        EXPECT_EQ(Log.filter(u"band"_s).size(), withinPage ? 1 : 3) << Log.join(u' ').toStdString();
        EXPECT_FALSE(Log.contains(u"F2"_s)) << "the next page is never fetched";
    }
}
