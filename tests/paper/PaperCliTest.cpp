// The built command-line tool on a catalogue written by hand in the old text form.

#include "PaperTestUtil.h"
#include "common/TestUtil.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

#ifdef MB_CLI_PATH

namespace {

TProgramRun cli(const QStringList& args) { return RunProgram(QStringLiteral(MB_CLI_PATH), args, 30000); }

const QString kHandmade = QStringLiteral(MB_TEST_SOURCE_DIR "/fixtures/handmade.ppr");

}  // namespace

TEST(PaperCli, ListsConvertsAndMeasuresAHandWrittenCatalogue) {
    // Group, name, kind, size in 0.01 mm and label count, separated by tabs. The count comes from
    // the labels themselves, so the CD paper shows 3 although its name says 2面.
    const QString listing =
        u"A4 ラベル\tKL-12 A4 12面\trepeated\t21000x29700\t12\n"
        u"CD・DVD\tKL-CD CD・DVD 2面\tfree\t21000x29700\t3\n"_s;
    TProgramRun r = cli({u"papers"_s, kHandmade});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, listing);

    QTemporaryDir dir;
    const QString bin = dir.path() + u"/PAPER0.PPR"_s;
    r = cli({u"convert-papers"_s, kHandmade, bin});
    // The rest reads the converted file, so there is no point in going on without it.
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QFile f(bin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The length is given because the literal contains a zero byte. 64 00 is version 100, low byte
    // first.
    EXPECT_EQ(f.read(8), QByteArray("VDR-PP\x64\x00", 8));
    r = cli({u"papers"_s, bin});
    EXPECT_EQ(r.out, listing) << "the binary file lists the same papers";

    // Geometry in 0.01 mm, from the text file and from the binary one alike.
    for (const QString& file : {kHandmade, bin}) {
        r = cli({u"geometry"_s, file, u"A4 ラベル"_s, u"KL-12 A4 12面"_s, u"--bleed"_s, u"200"_s});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 12);
        // Gap across 2.4 mm < 2 × 2 mm: trims of 2 - 1.2 = 0.8 mm; no gap down: 2 mm.
        EXPECT_EQ(lines[0], u"0 1660 1950 9040 4630 200 200 0 0 80 200"_s);
        // Labels run across first, two to a row, so label 3 is the right one in the second row.
        // The bleed widens 8640 to 9040. Without it the steps are 8640 + 240 across and 4230 down:
        // 1660 + 8880 = 10540 and 1950 + 4230 = 6180. The last four numbers are the trims left,
        // top, right and bottom; the right one is 0 because no label follows.
        EXPECT_EQ(lines[3], u"3 10540 6180 9040 4630 200 200 80 200 0 200"_s);
        // Sixth row: 1950 + 5 × 4230 = 23100. Nothing lies below it, so the bottom trim is 0 too.
        EXPECT_EQ(lines[11], u"11 10540 23100 9040 4630 200 200 80 200 0 0"_s);
    }
    r = cli({u"geometry"_s, kHandmade, u"CD・DVD"_s, u"KL-CD CD・DVD 2面"_s, u"--landscape"_s, u"--mirror"_s});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // The CD (46.5, 21.5, 117 × 117) turned and mirrored: x = 297 - 117 - 21.5, y = 210 - 117 - 46.5.
    EXPECT_EQ(r.out.split(u'\n').first(), u"0 15850 4650 11700 11700 0 0 0 0 0 0"_s);
}

TEST(PaperCli, ErrorsAreJapaneseMessagesWithExitCodeOne) {
    QTemporaryDir dir;
    const QString broken = dir.path() + u"/broken.ppr"_s;
    {
        // The inner block closes the file, so its content is on disk before the tool reads it.
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[LABELP]\r\nName=A\r\nGroup=G\r\n");
    }
    // Files without our signature that hold no paper: a CSV and an empty file.
    const QString csv = dir.path() + u"/papers.csv"_s, empty = dir.path() + u"/empty.ppr"_s;
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("name,width,height\r\nA4,210,297\r\n");
        QFile e(empty);
        // Opening for writing creates the file; nothing is put into it.
        ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    }
    const QString out = dir.path() + u"/PAPER0.PPR"_s;
    {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Stands for a good earlier result at the output path, checked at the end of the test.
        f.write("previous catalogue");
    }
    const QString noPaper = u"用紙の定義が1件も見つかりません\n用紙情報ファイルが読めません"_s;
    // The handmade 12-label paper is 210 × 297 mm: its bleed is at most 105 mm.
    const QStringList a4 = {u"geometry"_s, kHandmade, u"A4 ラベル"_s, u"KL-12 A4 12面"_s, u"--bleed"_s};
    // Code 1 is for files and papers that cannot be read or found, code 2 for arguments that are
    // missing or out of range. An empty err means that only the code is checked.
    struct Case {
        QStringList args;
        int code;
        QString err;
    } cases[] = {
        {{u"geometry"_s, kHandmade, u"ハガキ"_s, u"x"_s}, 1, u"用紙グループ「ハガキ」がありません"_s},
        {{u"geometry"_s, kHandmade, u"A4 ラベル"_s, u"KL-99"_s}, 1, u"用紙「KL-99」は用紙グループ「A4 ラベル」にありません"_s},
        {{u"papers"_s, u"/nonexistent/PAPER0.PPR"_s}, 1, u"用紙情報ファイルがありません"_s},
        {{u"papers"_s, broken}, 1, u"LABELP.PPR異常\n用紙情報ファイルが読めません"_s},
        {{u"geometry"_s, kHandmade, u"A4 ラベル"_s}, 2, {}},
        {{u"geometry"_s, kHandmade, u"A4 ラベル"_s, u"KL-12 A4 12面"_s, u"--bleed"_s, u"1.5"_s}, 2, {}},
        {{u"papers"_s, csv}, 1, noPaper},
        {{u"papers"_s, empty}, 1, u"用紙情報ファイルが読めません"_s},
        {{u"convert-papers"_s, csv, out}, 1, noPaper},
        {{u"convert-papers"_s, empty, out}, 1, u"用紙情報ファイルが読めません"_s},
        {{u"geometry"_s, csv, u"A4"_s, u"A4"_s}, 1, noPaper},
        {a4 + QStringList{u"-1"_s}, 2, u"--bleed is from 0 to 10500 for this paper (half its shorter side)"_s},
        {a4 + QStringList{u"10501"_s}, 2, u"--bleed is from 0 to 10500 for this paper (half its shorter side)"_s},
        {a4 + QStringList{u"2147483647"_s}, 2, {}},
    };
    for (const Case& c : cases) {
        const TProgramRun r = cli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(u' ').toStdString();
        if (!c.err.isEmpty()) {
            // With the newline included, the message has to end where the table says it does.
            EXPECT_TRUE(r.err.contains(c.err + u'\n')) << r.err.toStdString();
        }
        EXPECT_TRUE(r.out.isEmpty());
    }
    // Half of 21000, the limit itself; 10501 is refused above.
    EXPECT_EQ(cli(a4 + QStringList{u"10500"_s}).code, 0) << "the largest bleed";
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Both failing conversions in the table name this file as their output.
    EXPECT_EQ(f.readAll(), QByteArray("previous catalogue")) << "a failed conversion leaves its output untouched";
}

#endif
