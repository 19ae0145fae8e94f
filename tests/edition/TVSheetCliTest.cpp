// A document with merge data from a CP932 CSV, saved and opened again by moribantera-cli: `info`
// names the data and its records, `render` prints every label with its own record (a merge text
// of the 名前 field, read back per label from the PDF; a numbering field in the PNG).

#include "TVSheetFixtures.h"

#include "document/objects/DrawNumbering.h"
#include "document/sheet/SheetManager.h"
#include "merge/objects/DrawPutin.h"

#include "common/TestPaper.h"
#include "common/TestUtil.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

#ifdef MB_CLI_PATH

namespace {

TProgramRun cli(const QStringList& args) { return RunProgram(QStringLiteral(MB_CLI_PATH), args, 60000); }

// 2 × 4 labels of 40 × 30 mm on a 100 × 150 mm paper.
std::unique_ptr<TFixedPaperType> eightLabels() {
    return MakeRepeatedPaper({u"試験8面"_s, TCoordPoint(10000, 15000), TCoordPoint(500, 1000), TCoordPoint(1000, 500),
                              TCoordPoint(4000, 3000), 4, 2});
}

// Dark pixels inside label i of a render of the paper at 100 dpi.
int inkInLabel(const QImage& image, const TSheetObject& sheet, int i) {
    TLabelGeometry g;
    sheet.PaperType()->GetLabelGeometry(i, sheet.Orientation(), g, 0, false);
    const auto px = [](int32_t hundredths) { return static_cast<int>(hundredths * 100 / 2540); };
    int ink = 0;
    for (int y = px(g.Y) + 2; y < px(g.Y + g.Height) - 2; ++y)
        for (int x = px(g.X) + 2; x < px(g.X + g.Width) - 2; ++x)
            if (qGray(image.pixel(x, y)) < 128) ++ink;
    return ink;
}

// The text of a PDF page inside label i (pdftotext cropped to the label at 254 dpi: 10 px/mm),
// without blanks.
QString labelText(const QString& pdf, const TSheetObject& sheet, int i) {
    TLabelGeometry g;
    sheet.PaperType()->GetLabelGeometry(i, sheet.Orientation(), g, 0, false);
    QStringList crop;
    for (const auto& [option, hundredths] : {std::pair{"-x", g.X}, {"-y", g.Y}, {"-W", g.Width}, {"-H", g.Height}})
        crop << QString::fromLatin1(option) << QString::number(hundredths / 10);
    QProcess p;
    p.start(u"pdftotext"_s, QStringList{u"-r"_s, u"254"_s} + crop + QStringList{pdf, u"-"_s});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified().remove(QLatin1Char(' '));
}

TEST_F(TVSheetTest, CliOpensMergeDocumentsAndRendersEachLabelsRecord) {
    // One shared card with the merge text of 名前 and a numbering field (the label's record + 1)
    // over six records: labels 1–6 print their records, labels 7 and 8 have none.
    std::unique_ptr<TSheetObject> sheet = SheetManager().NewSheet();
    sheet->SetPaper(eightLabels(), false, false, false);
    auto numbering = std::make_unique<TDrawNumbering>();
    numbering->RectProperty().Rect = TCoordRect(500, 500, 3500, 1200);
    numbering->NumberingProperty().Format = u"0"_s;
    sheet->FrontCards().Items(0).AddObject(std::move(numbering));
    auto name = std::make_unique<TDrawPutin>();
    name->RectProperty().Rect = TCoordRect(500, 1500, 3500, 2500);
    name->PutinProperty().fieldName = u"名前"_s;
    name->CharProperty().FontSize = 14;
    sheet->FrontCards().Items(0).AddObject(std::move(name));
    tv(*sheet).SetPutinInfo(MakeCsvInfo(Dir.path()));
    const QString doc = QDir(Dir.path()).filePath(u"宛名.vmd"_s);
    ASSERT_TRUE(sheet->SaveToFile(doc));

    const TProgramRun info = cli({u"info"_s, doc});
    ASSERT_EQ(info.code, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains(u"merge: TEXT \"%1\" table \"T.csv\", records 6, link-mode=0\n"_s.arg(Dir.path())))
        << info.out.toStdString();

    const QString png = QDir(Dir.path()).filePath(u"page.png"_s);
    const TProgramRun render = cli({u"render"_s, doc, png, u"--dpi"_s, u"100"_s});
    ASSERT_EQ(render.code, 0) << render.err.toStdString();
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        if (i < 6) EXPECT_GT(inkInLabel(image, *sheet, i), 5);
        else EXPECT_EQ(inkInLabel(image, *sheet, i), 0);
    }

    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    const QString pdf = QDir(Dir.path()).filePath(u"page.pdf"_s);
    ASSERT_EQ(cli({u"render"_s, doc, pdf}).code, 0);
    const QStringList expected = {u"1山田太郎"_s, u"2佐藤花子"_s, u"3中山一郎"_s, u"4鈴木次郎"_s, u"5田中三郎"_s, u"6高橋四郎"_s, u""_s, u""_s};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(labelText(pdf, *sheet, i), expected.at(i)) << i;

    // A moved table: the document still opens, the problem is said, nothing is printed.
    QFile::rename(QDir(Dir.path()).filePath(u"T.csv"_s), QDir(Dir.path()).filePath(u"U.csv"_s));
    const TProgramRun moved = cli({u"info"_s, doc});
    EXPECT_EQ(moved.code, 0);
    EXPECT_TRUE(moved.err.contains(u"差し込みデータを開けません"_s)) << moved.err.toStdString();
    EXPECT_TRUE(moved.out.contains(u"not open"_s));
}

}  // namespace

#endif
