// The built tool's render and info commands on documents written by the tests: the rendered
// paper shows every card where the paper's geometry puts it.

#include "common/TestUtil.h"
#include "document/sheet/SheetManager.h"
#include "document/sheet/SheetObject.h"
#include "graphics/Illust.h"
#include "paper/PaperDef.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

#ifdef MB_CLI_PATH

namespace {

TProgramRun cli(const QStringList& args) { return RunProgram(QStringLiteral(MB_CLI_PATH), args, 60000); }

// A4 with 2 rows × 3 columns of 60 × 80 mm labels from (10, 20) mm, 5 mm apart.
std::unique_ptr<TFixedPaperType> Paper() {
    // In hundredths of a millimetre. Columns start 60 + 5 = 65 mm apart, at 10, 75 and 140 mm, and
    // rows 85 mm apart, at 20 and 105 mm; the fixed positions in the tests below rest on these
    // numbers.
    auto p = std::make_unique<TFixedPaperType>();
    p->Group = u"A4 ラベル"_s;
    p->Name = u"試験 6面"_s;
    p->Size = TCoordPoint(21000, 29700);
    p->Margin = TCoordPoint(1000, 2000);
    p->Gap = TCoordPoint(500, 500);
    p->LabelSize = TCoordPoint(6000, 8000);
    p->Rows = 2;
    p->Columns = 3;
    return p;
}

// Stored colours (0x00BBGGRR) of the six cards.
constexpr TColor kColors[6] = {RGBColor(255, 0, 0), RGBColor(0, 160, 0), RGBColor(0, 0, 255),
                               RGBColor(255, 200, 0), RGBColor(0, 200, 200), RGBColor(160, 0, 160)};

// Converts to Qt's byte order, so a stored colour can be compared directly with QImage::pixel.
QRgb Rgb(TColor c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

class RenderCli : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterPaperKinds();
        ASSERT_TRUE(Dir.isValid());
    }
    QString Save(TSheetObject& sheet, const QString& name) {
        const QString path = Dir.filePath(name);
        EXPECT_TRUE(sheet.SaveAs(path));
        return path;
    }
    // A sheet of separate faces, each card with its own colour.
    std::unique_ptr<TSheetObject> ColouredSheet(bool landscape, bool backSide) {
        // With a back side the colours go to the back cards and the fronts keep no background. The
        // mirror and info tests depend on the fronts being empty.
        auto sheet = SheetManager().NewSheet();
        sheet->SetPaper(Paper(), true, landscape, backSide);
        TCardObjList& cards = backSide ? sheet->BackCards() : sheet->FrontCards();
        for (int i = 0; i < 6; ++i) cards.Items(i).BackImage().SetColor(kColors[i]);
        return sheet;
    }
    QImage Render(const QString& doc, QStringList options) {
        const QString out = Dir.filePath(u"out.png"_s);
        // The same out.png serves each call, so the old one is deleted first; otherwise a failed
        // run would hand back the previous picture.
        QFile::remove(out);
        const TProgramRun r = cli(QStringList{u"render"_s, doc, out} + options);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        // The image is read into memory, so it stays valid when a later call replaces the file. A
        // missing file gives a null image.
        return QImage(out);
    }

    QTemporaryDir Dir;
};

// Millimetres to the nearest whole pixel: 210 mm at 150 dpi is 1240 pixels, and 10 mm is 59.
int px(double mm, int dpi) { return static_cast<int>(std::nearbyint(mm * dpi / 25.3999)); }

// Checks that label i of the paper (as the sheet orients it) shows colour on the image: inside
// near each edge and in the middle, with white just outside.
void ExpectLabel(const QImage& image, const TPaperType& paper, int i, bool landscape, bool mirror, QRgb colour, int dpi) {
    // The expected place comes from the paper's own geometry, so the same check serves upright,
    // turned and mirrored sheets. The paper's numbers are in hundredths of a millimetre and are
    // brought to millimetres before px rounds them.
    TLabelGeometry g;
    paper.GetLabelGeometry(i, landscape ? kPaperTurned : kPaperUpright, g, 0, mirror);
    const double left = g.X / 100.0, top = g.Y / 100.0, right = (g.X + g.Width) / 100.0, bottom = (g.Y + g.Height) / 100.0;
    const int cy = px((top + bottom) / 2, dpi), cx = px((left + right) / 2, dpi);
    SCOPED_TRACE(QStringLiteral("label %1").arg(i).toStdString());
    EXPECT_EQ(image.pixel(cx, cy), colour);
    // The offsets leave a pixel of slack for rounding at the edges. On an upright sheet at 150 dpi
    // label 0 runs from 10 to 70 mm, pixels 59 to 413, so columns 60 and 411 must have the colour.
    EXPECT_EQ(image.pixel(px(left, dpi) + 1, cy), colour);
    EXPECT_EQ(image.pixel(px(right, dpi) - 2, cy), colour);
    EXPECT_EQ(image.pixel(cx, px(top, dpi) + 1), colour);
    EXPECT_EQ(image.pixel(cx, px(bottom, dpi) - 2), colour);
    // Outside is tested at the left and the top only. Two pixels lie well within the 5 mm gap,
    // which is about 14 pixels even at 72 dpi, so a neighbouring label cannot be hit.
    EXPECT_EQ(image.pixel(px(left, dpi) - 2, cy), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(cx, px(top, dpi) - 2), qRgb(255, 255, 255));
}

}  // namespace

TEST_F(RenderCli, SeparateCardsLieWhereThePaperPutsThem) {
    auto sheet = ColouredSheet(false, false);
    const QString doc = Save(*sheet, u"six.vmd"_s);
    const QImage image = Render(doc, {});
    ASSERT_FALSE(image.isNull());
    // No --dpi is given, so this also fixes the tool's default resolution.
    EXPECT_EQ(image.width(), px(210, 150)) << "the whole paper at 150 dpi";
    EXPECT_EQ(image.height(), px(297, 150));
    // Six different colours make a card on the wrong label fail, and not only a missing one.
    for (int i = 0; i < 6; ++i) ExpectLabel(image, *sheet->PaperType(), i, false, false, Rgb(kColors[i]), 150);

    // With frames, at another resolution: the outline is black on the label's edge.
    const QImage framed = Render(doc, {u"--dpi"_s, u"100"_s, u"--frames"_s});
    EXPECT_EQ(framed.width(), px(210, 100));
    // Label 0 reaches from 20 to 100 mm down, so 60 mm is its middle, away from the horizontal
    // parts of the outline.
    const int y = px(60, 100);
    EXPECT_EQ(framed.pixel(px(10, 100), y), qRgb(0, 0, 0));
    // Two pixels in from the edge the outline has ended and the card's own colour must show.
    EXPECT_EQ(framed.pixel(px(10, 100) + 2, y), Rgb(kColors[0]));
    // 10 mm margin + 60 mm label + 5 mm gap = 75 mm.
    EXPECT_EQ(framed.pixel(px(75, 100), y), qRgb(0, 0, 0)) << "the second column's left edge";
}

TEST_F(RenderCli, AnImageBackgroundIsStretchedOverItsLabel) {
    auto sheet = ColouredSheet(false, false);
    // One pixel of each colour, so once stretched the label is green in its left half and orange
    // in its right half.
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(0, 128, 0));
    picture.setPixel(1, 0, qRgb(255, 128, 0));
    sheet->FrontCards().Items(4).BackImage().SetImage(TIllust::FromImage(picture));
    const QImage image = Render(Save(*sheet, u"image.vmd"_s), {u"--dpi"_s, u"100"_s});
    TLabelGeometry g;
    sheet->PaperType()->GetLabelGeometry(4, kPaperUpright, g, 0, false);
    const int y = px((g.Y + g.Height / 2) / 100.0, 100);
    // A quarter and three quarters of the width are the middles of the two halves, farthest from
    // the seam and the edges, where blending could change the exact colour.
    EXPECT_EQ(image.pixel(px((g.X + g.Width / 4) / 100.0, 100), y), qRgb(0, 128, 0));
    EXPECT_EQ(image.pixel(px((g.X + g.Width * 3 / 4) / 100.0, 100), y), qRgb(255, 128, 0));
    EXPECT_EQ(image.pixel(px(g.X / 100.0, 100) - 2, y), qRgb(255, 255, 255)) << "nothing spills into the gap";
}

TEST_F(RenderCli, ASharedCardFillsEveryLabelOfTheTurnedPaper) {
    auto sheet = SheetManager().NewSheet();
    // The arguments ask for a shared card on turned paper without a back side, so there is only
    // Items(0) to colour.
    sheet->SetPaper(Paper(), false, true, false);
    sheet->FrontCards().Items(0).BackImage().SetColor(kColors[2]);
    // The render below must still fill the six labels, so the picture does not follow the count
    // stored in the sheet.
    EXPECT_EQ(sheet->PrintingInfo.itemCount, 1) << "the sheet's own setting prints one label";
    const QString doc = Save(*sheet, u"shared.vmd"_s);
    const QImage image = Render(doc, {u"--dpi"_s, u"72"_s});
    // Width and height change places against the upright sheet.
    EXPECT_EQ(image.width(), px(297, 72)) << "turned";
    EXPECT_EQ(image.height(), px(210, 72));
    for (int i = 0; i < 6; ++i) ExpectLabel(image, *sheet->PaperType(), i, true, false, Rgb(kColors[2]), 72);

    // The second page has no items left.
    const QImage second = Render(doc, {u"--dpi"_s, u"72"_s, u"--page"_s, u"2"_s});
    EXPECT_EQ(second.pixel(second.width() / 2, second.height() / 2), qRgb(255, 255, 255));
}

TEST_F(RenderCli, TheBackSideIsMirrored) {
    auto sheet = ColouredSheet(false, true);
    const QString doc = Save(*sheet, u"back.vmd"_s);
    const QImage front = Render(doc, {u"--dpi"_s, u"72"_s});
    // (40, 60) mm is the centre of label 0: 10 + 60 / 2 across and 20 + 80 / 2 down. White there
    // shows that the default side is the front and that back colours do not leak into it.
    EXPECT_EQ(front.pixel(px(40, 72), px(60, 72)), qRgb(255, 255, 255)) << "the fronts are empty";
    const QImage back = Render(doc, {u"--dpi"_s, u"72"_s, u"--side"_s, u"back"_s});
    // The mirror argument makes the paper report the back positions, which are then compared with
    // the picture.
    for (int i = 0; i < 6; ++i) ExpectLabel(back, *sheet->PaperType(), i, false, true, Rgb(kColors[i]), 72);
    // Card 1 of the back (the top-left label of the front) prints at the top right.
    EXPECT_EQ(back.pixel(px(210 - 40, 72), px(60, 72)), Rgb(kColors[0]));
}

TEST_F(RenderCli, APdfPageHasThePapersSize) {
    if (QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty()) GTEST_SKIP() << "pdftoppm is not installed";
    auto sheet = ColouredSheet(false, false);
    const QString doc = Save(*sheet, u"pdf.vmd"_s);
    const QString pdf = Dir.filePath(u"out.pdf"_s);
    const TProgramRun r = cli({u"render"_s, doc, pdf, u"--frames"_s});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QProcess raster;
    // With -singlefile pdftoppm adds no page number to the name, so the result is page.png, as
    // read below.
    raster.start(u"pdftoppm"_s, {u"-r"_s, u"50"_s, u"-png"_s, u"-singlefile"_s, pdf, Dir.filePath(u"page"_s)});
    ASSERT_TRUE(raster.waitForFinished(60000));
    const QImage page(Dir.filePath(u"page.png"_s));
    ASSERT_FALSE(page.isNull());
    // 210 × 297 mm at 50 dpi, as pdftoppm rounds the page in points.
    EXPECT_NEAR(page.width(), 210 / 25.4 * 50, 1.0);
    // 297 mm come to about 584.6 pixels, so one pixel of tolerance takes in rounding either way.
    EXPECT_NEAR(page.height(), 297 / 25.4 * 50, 1.0);
    for (int i = 0; i < 6; ++i) {
        TLabelGeometry g;
        sheet->PaperType()->GetLabelGeometry(i, kPaperUpright, g, 0, false);
        // Hundredths of a millimetre divided by 2540 are inches, and times 50 they are pixels.
        // Label 0's centre at 4000 across and 6000 down falls on pixel (78, 118).
        const QColor c(page.pixel(int((g.X + g.Width / 2) / 2540.0 * 50), int((g.Y + g.Height / 2) / 2540.0 * 50)));
        EXPECT_NEAR(c.red(), GetRValue(kColors[i]), 3) << i;
        EXPECT_NEAR(c.green(), GetGValue(kColors[i]), 3) << i;
        EXPECT_NEAR(c.blue(), GetBValue(kColors[i]), 3) << i;
    }
}

TEST_F(RenderCli, InfoListsPaperFlagsAndCards) {
    auto sheet = ColouredSheet(true, true);
    // Only the grid display is switched on, so the flags line must show 1 for it and 0 for the
    // snap settings and grid-lines.
    sheet->ShowGrid = true;
    sheet->GridPitch.Value = 250;
    sheet->HorizontalGuides.Add(1200);
    sheet->HorizontalGuides.Add(3400);
    // Items counts from 0 and the listing from 1, so this is the card shown as back 2.
    sheet->BackCards().Items(1).BackImage().PrintBackground = false;
    const QString doc = Save(*sheet, u"名刺.vmd"_s);
    const TProgramRun r = cli({u"info"_s, doc});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    // Six lines about the sheet, then one for each of the 6 front and 6 back cards. Fronts
    // therefore start at index 6 and backs at 6 + 6 = 12, which the indexes below rely on.
    ASSERT_EQ(lines.size(), 6 + 12);
    // The title is the file name without its suffix.
    EXPECT_EQ(lines[0], u"title: 名刺"_s);
    EXPECT_EQ(lines[1], u"paper: A4 ラベル / 試験 6面 (repeated, 21000x29700, 6 labels)"_s);
    EXPECT_EQ(lines[2], u"flags: landscape=1 separate-faces=1 back-side=1 show-grid=1 snap-to-grid=0 snap-to-guides=0 grid-lines=0"_s);
    EXPECT_EQ(lines[3], u"grid-pitch: 250"_s);
    // Guides are joined by commas in the order they were added, and a direction without guides
    // prints a dash.
    EXPECT_EQ(lines[4], u"guides: horizontal=1200,3400 vertical=-"_s);
    EXPECT_EQ(lines[5], u"cards: 6 front, 6 back"_s);
    EXPECT_EQ(lines[6], u"front 1: background none, objects 0"_s);
    // Printed as red, green, blue, the reverse of the stored byte order, so a plain hex dump of
    // the stored value would read 0000ff.
    EXPECT_EQ(lines[12], u"back 1: background color #ff0000, objects 0"_s);
    EXPECT_EQ(lines[13], u"back 2: background color #00a000 not-printed, objects 0"_s);
}

TEST_F(RenderCli, FailuresAreReported) {
    const QString missing = Dir.filePath(u"missing.vmd"_s);
    // The input cannot be read, so the run must end before an output file is made, which the last
    // check of this group confirms.
    TProgramRun r = cli({u"render"_s, missing, Dir.filePath(u"x.png"_s)});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(missing + u"を読み出せません"_s)) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(Dir.filePath(u"x.png"_s)));

    auto sheet = ColouredSheet(false, false);
    const QString doc = Save(*sheet, u"front.vmd"_s);
    // The sheet has fronts only, so the command line is valid and the failure comes from the
    // document, hence 1 and not 2.
    r = cli({u"render"_s, doc, Dir.filePath(u"x.png"_s), u"--side"_s, u"back"_s});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(u"裏面がありません"_s)) << r.err.toStdString();
    // These three are usage errors with code 2: an output type that is not accepted, a page number
    // below 1, and info without a document.
    EXPECT_EQ(cli({u"render"_s, doc, Dir.filePath(u"x.jpg"_s)}).code, 2);
    EXPECT_EQ(cli({u"render"_s, doc, Dir.filePath(u"x.png"_s), u"--page"_s, u"0"_s}).code, 2);
    EXPECT_EQ(cli({u"info"_s}).code, 2);
}

#endif
