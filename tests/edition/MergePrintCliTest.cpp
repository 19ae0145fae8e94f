// `moribantera-cli print` of a merge document: one label per record of its own data or, with
// --data, of another file of the same kind and fields; refusals that keep the old output; the
// same pages whatever the number of drawing threads.

#include "TVSheetFixtures.h"

#include "document/sheet/SheetManager.h"
#include "merge/objects/DrawPutin.h"

#include "common/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

#ifdef MB_CLI_PATH

namespace {

TProgramRun cli(const QStringList& args) { return RunProgram(QStringLiteral(MB_CLI_PATH), args, 120000); }

// The final "-" sends the text to standard output, and -raw keeps the order in which the page
// content was drawn, which the name lists below depend on. If the program does not start, the
// result is an empty string.
QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(u"pdftotext"_s, {u"-raw"_s, u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A file that cannot be opened reads as empty. That differs from "old", so the checks for kept
// output also fail when the file has been deleted.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class MergePrintCliTest : public TVSheetTest {
protected:
    void SetUp() override {
        // A skip in SetUp returns at once and the test body does not run, so no test meets a
        // half-built fixture.
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
        InstallMergeObjectKinds();
        TVSheetTest::SetUp();
        // One card for the four labels: the record's 名前 with 様 (a macro) over T.csv.
        std::unique_ptr<TSheetObject> sheet = SheetManager().NewSheet();
        sheet->SetPaper(FourLabels(), false, false, false);
        auto name = std::make_unique<TDrawPutin>();
        // Hundredths of a millimetre: a box 34 mm wide and 12 mm high, 3 mm in from the left and
        // top of the card.
        name->RectProperty().Rect = TCoordRect(300, 300, 3700, 1500);
        name->PutinProperty().useMacro = true;
        // The 様 after each name is also the mark by which printedNames tells one label from the
        // next.
        name->PutinProperty().macro = {uR"(FLD("名前") + "様")"_s};
        sheet->FrontCards().Items(0).AddObject(std::move(name));
        tv(*sheet).SetPutinInfo(MakeCsvInfo(Dir.path()));
        Doc = path(u"宛名.vmd"_s);
        // The command line program is a separate process and sees only what is on disk, so the
        // paper, the objects and the data source must all be set before this save.
        ASSERT_TRUE(sheet->SaveToFile(Doc));
        Out = path(u"out.pdf"_s);
    }
    QString path(const QString& name) const { return QDir(Dir.path()).filePath(name); }
    // Replaces any earlier content. The file is closed when the function returns, so a program
    // started afterwards reads all of it.
    void writeCsv(const QString& name, const QByteArray& text) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The names printed, in label order.
    QStringList printedNames() const {
        QStringList names;
        // "山田太郎様" and "佐藤花子様" on two lines split into the first name, a line break with the second
        // name, and a last piece of white space; simplified() trims the breaks and the empty piece
        // is dropped.
        for (const QString& piece : pdfText(Out).split(u"様"_s))
            if (!piece.simplified().isEmpty()) names << piece.simplified();
        return names;
    }

    // SetUp writes Doc anew for each test. Out is only a path until a run or the test itself
    // writes the file.
    QString Doc, Out;
};

TEST_F(MergePrintCliTest, PrintsARecordPerLabelFromItsOwnDataOrAnotherFile) {
    const TProgramRun own = cli({u"print"_s, Doc, u"--pdf"_s, Out});
    ASSERT_EQ(own.code, 0) << own.err.toStdString();
    EXPECT_EQ(printedNames(), (QStringList{u"山田太郎"_s, u"佐藤花子"_s, u"中山一郎"_s, u"鈴木次郎"_s, u"田中三郎"_s, u"高橋四郎"_s}));
    EXPECT_TRUE(own.err.contains(u"差し込みデータ: 6件"_s)) << own.err.toStdString();
    // Six records at four labels a page take two pages.
    EXPECT_TRUE(own.err.contains(u"印刷 2 / 2"_s)) << "progress on standard error";

    // Ten.csv: the same fields, ten records, three pages.
    const TProgramRun other = cli({u"print"_s, Doc, u"--pdf"_s, Out, u"--data"_s, path(u"Ten.csv"_s)});
    ASSERT_EQ(other.code, 0) << other.err.toStdString();
    const QStringList names = printedNames();
    // Has to stop the test on a wrong count, because first() and last() need a list that is not
    // empty.
    ASSERT_EQ(names.size(), 10);
    EXPECT_EQ(names.first(), u"山田太郎"_s);
    EXPECT_EQ(names.last(), u"小林八重"_s);
    EXPECT_TRUE(other.err.contains(u"印刷 3 / 3"_s));
}

TEST_F(MergePrintCliTest, RefusesDataItCannotPrintAndKeepsTheOldOutput) {
    // The name column is called 氏名 here, so the file opens as a CSV but lacks the 名前 that the
    // macro reads.
    writeCsv(u"NoName.csv"_s, u"番号,氏名\r\n1,x\r\n"_s.toUtf8());
    // A copy that really exists, so it is refused for its kind and not for being absent.
    QFile::copy(Doc, path(u"other.vmd"_s));
    struct Case {
        QStringList extra;
        QString message;
    };
    // The messages are matched as parts of the error output, so the last two leave out the file
    // name that comes before them.
    const std::vector<Case> cases = {
        {{u"--data"_s, path(u"none.csv"_s)}, u"差し込みデータ %1 がありません"_s.arg(path(u"none.csv"_s))},
        {{u"--data"_s, path(u"other.vmd"_s)}, u"は文書のデータと種類が異なります"_s},
        {{u"--data"_s, path(u"NoName.csv"_s)}, u"に項目「名前」がありません"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra.join(u' ').toStdString());
        QFile::remove(Out);
        // Written again for each case, so that a run that spoils the file cannot affect the next
        // case.
        writeCsv(u"out.pdf"_s, "old");
        const TProgramRun run = cli(QStringList{u"print"_s, Doc, u"--pdf"_s, Out} + c.extra);
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        EXPECT_EQ(readFile(Out), QByteArray("old"));
    }
    // The document's own data gone: nothing printed, rather than labels without their records.
    QFile::rename(path(u"T.csv"_s), path(u"U.csv"_s));
    const TProgramRun moved = cli({u"print"_s, Doc, u"--pdf"_s, Out});
    EXPECT_EQ(moved.code, 1);
    EXPECT_TRUE(moved.err.contains(u"差し込みデータを開けません"_s)) << moved.err.toStdString();
    // Out was last written for the final case of the loop, so this holds only if that run kept the
    // file as well.
    EXPECT_EQ(readFile(Out), QByteArray("old"));
}

TEST_F(MergePrintCliTest, AFieldTheObjectsReadMustBeInTheData) {
    // A merge barcode reading a field the data does not have.
    std::unique_ptr<TSheetObject> sheet = TSheetObject::LoadFromFile(Doc);
    ASSERT_TRUE(sheet);
    auto code = std::make_unique<TDrawPutinBarCode>();
    // Starts 1 mm below the name box, which ends at 1500, so the two objects do not overlap.
    code->RectProperty().Rect = TCoordRect(300, 1600, 3700, 2600);
    // Names the field directly, where the text object from SetUp reads its field through a macro.
    code->PutinProperty().fieldName = u"会員番号"_s;
    sheet->FrontCards().Items(0).AddObject(std::move(code));
    ASSERT_TRUE(sheet->SaveToFile(Doc));
    writeCsv(u"out.pdf"_s, "old");
    const TProgramRun run = cli({u"print"_s, Doc, u"--pdf"_s, Out});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(u"差し込み項目「会員番号」がデータにありません"_s)) << run.err.toStdString();
    EXPECT_EQ(readFile(Out), QByteArray("old"));
}

TEST_F(MergePrintCliTest, EveryThreadCountPrintsTheSamePages) {
    if (QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty()) GTEST_SKIP() << "pdftoppm is not installed";
    // Ten records, each on 12 labels: 30 pages, several parts for the drawing threads.
    std::vector<QStringList> images;
    std::vector<QString> texts;
    // The run with one thread is the reference for the run with five. The thread count is part of
    // each output name, so the files of both runs stay side by side.
    for (const QString& threads : {u"1"_s, u"5"_s}) {
        const QString out = path(u"t%1.pdf"_s.arg(threads));
        const TProgramRun run = cli({u"print"_s, Doc, u"--pdf"_s, out, u"--data"_s, path(u"Ten.csv"_s), u"--repeat"_s, u"12"_s,
                                     u"--threads"_s, threads});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        texts.push_back(pdfText(out));
        QProcess p;
        p.start(u"pdftoppm"_s, {u"-r"_s, u"30"_s, u"-gray"_s, out, path(u"p"_s + threads)});
        p.waitForFinished(120000);
        // pdftoppm pads the page numbers to equal width, as in p1-01.pgm, so sorting by name gives
        // page order.
        images.push_back(QDir(Dir.path()).entryList({u"p"_s + threads + u"-*.pgm"_s}, QDir::Files, QDir::Name));
    }
    // Ten records times twelve labels, with one 様 each. The count also rules out two outputs that
    // agree only because both are empty.
    EXPECT_EQ(texts[0].count(u"様"_s), 120);
    EXPECT_EQ(texts[0], texts[1]);
    // Both sizes are settled before the loop, which uses one index for the two lists.
    ASSERT_EQ(images[0].size(), 30u);
    ASSERT_EQ(images[1].size(), 30u);
    // Compares the drawn pixels page by page, so that differences in the PDF bytes that do not
    // show on the page are no failure.
    for (size_t i = 0; i < images[0].size(); ++i)
        EXPECT_EQ(QImage(path(images[0][i])), QImage(path(images[1][i]))) << images[0][i].toStdString();
}

}  // namespace

#endif
