// moribantera-cli new: a document on a catalogue paper, found by product number or by
// group/name, with the orientation and design flags; unknown papers and bad arguments fail.

#include "common/TestUtil.h"
#include "document/sheet/SheetObject.h"
#include "paper/PaperDef.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

#ifdef MB_CLI_PATH

namespace {
TProgramRun cli(const QStringList& args) { return RunProgram(QStringLiteral(MB_CLI_PATH), args, 20000); }
}  // namespace

TEST(NewCli, MakesADocumentOfTheCataloguePaper) {
    // The tool runs as a process of its own, so the paper kinds are registered here for
    // LoadFromFile, which reads the result back in the test.
    RegisterPaperKinds();
    QTemporaryDir dir;
    // Full-width characters and MB2112N both have to lead to the same catalogue name. Without
    // --separate there is one front card; with it there is one per label, so 12 for the 12面 paper
    // and 1 for the 1面 paper.
    struct Case {
        QStringList args;
        QString name;
        bool landscape, separate;
        int cards;
    } cases[] = {
        {{u"--paper"_s, u"ｍｂ－２１１２"_s}, u"MB-2112 A4 12面 86.4×42.3mm 余白付き"_s, false, false, 1},
        {{u"--paper"_s, u"MB2112N"_s, u"--landscape"_s, u"--separate"_s}, u"MB-2112 A4 12面 86.4×42.3mm 余白付き"_s, true, true, 12},
        {{u"--separate"_s, u"--paper"_s, u"A4 ラベル/MB-2001 A4 1面 210×297mm ノーカット"_s}, u"MB-2001 A4 1面 210×297mm ノーカット"_s, false, true, 1},
    };
    // Numbers the output files, so no case can load the document left by the one before it.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const QString out = dir.filePath(u"new%1.vmd"_s.arg(n++));
        const TProgramRun r = cli(QStringList{u"new"_s} + c.args + QStringList{out});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        auto sheet = TSheetObject::LoadFromFile(out);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->PaperType()->Name, c.name);
        EXPECT_EQ(sheet->Landscape, c.landscape);
        EXPECT_EQ(sheet->SeparateFaces, c.separate);
        EXPECT_EQ(sheet->FrontCards().Count(), c.cards);
    }
}

TEST(NewCli, UnknownPapersAndBadArgumentsWriteNothing) {
    QTemporaryDir dir;
    const QString out = dir.filePath(u"x.vmd"_s);
    // The leading space is part of the number looked up, and the message repeats it. An unknown
    // paper gives 1, while a missing --paper or an unknown option gives 2.
    const TProgramRun missing = cli({u"new"_s, u"--paper"_s, u" MB-2112"_s, out});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err, u"品番「 MB-2112」は見つかりませんでした。\n"_s);
    EXPECT_EQ(cli({u"new"_s, out}).code, 2);
    EXPECT_EQ(cli({u"new"_s, u"--paper"_s, u"MB-2112"_s, u"--wide"_s, out}).code, 2);
    // The three runs name the same path, so one check covers them.
    EXPECT_FALSE(QFile::exists(out));
}

#endif
