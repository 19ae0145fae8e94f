// A postcard of the catalogue with a picture background and a 3 mm bleed, printed to PDF by
// `moribantera-cli print`: the picture covers the paper up to its edges.

#include "common/TestUtil.h"
#include "document/sheet/CardObject.h"
#include "document/sheet/SheetManager.h"
#include "document/sheet/SheetObject.h"
#include "graphics/Illust.h"
#include "paper/PaperDef.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

#ifdef MB_CLI_PATH

namespace {

TEST(BackgroundPrint, APicturePostcardWithBleedReachesThePaperEdge) {
    if (QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty()) GTEST_SKIP() << "pdftoppm is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RegisterPaperKinds();
    TPaperList catalogue;
    TPaperHeader header = TPaperHeader::Standard();
    catalogue.LoadFromFile(PaperCatalogPath(0), header, false);
    TPaperGroup* group = catalogue.ExistingGroup(u"ハガキ"_s);
    ASSERT_NE(group, nullptr);
    TPaperType* postcard = group->Find(u"MH-1001 ハガキ 1面 100×148mm"_s);
    ASSERT_NE(postcard, nullptr);

    // A picture of the drawing area's proportions (106 × 154 mm) in four coloured quarters
    // with a black frame 2 mm wide: the frame lies wholly in the 3 mm bleed that is cut off,
    // so the paper's edges show the quarters.
    QImage picture(1060, 1540, QImage::Format_RGB32);
    const QRgb quarters[4] = {qRgb(230, 40, 40), qRgb(40, 160, 60), qRgb(40, 70, 220), qRgb(240, 200, 30)};
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const bool frame = x < 20 || y < 20 || x >= picture.width() - 20 || y >= picture.height() - 20;
            picture.setPixel(x, y, frame ? qRgb(0, 0, 0) : quarters[(y >= 770) * 2 + (x >= 530)]);
        }
    const QString jpeg = dir.filePath(u"背景.bmp"_s);
    ASSERT_TRUE(picture.save(jpeg, "BMP"));

    auto sheet = SheetManager().NewSheet();
    sheet->SetPaper(postcard->Clone(), false, false, false);
    sheet->SetBleed(300);
    sheet->FrontCards().Items(0).BackImage().SetImage(TIllust::FromFile(jpeg));
    const QString doc = dir.filePath(u"はがき.vmd"_s);
    ASSERT_TRUE(sheet->SaveAs(doc));

    const QString pdf = dir.filePath(u"out.pdf"_s);
    const TProgramRun run = RunProgram(QStringLiteral(MB_CLI_PATH), {u"print"_s, doc, u"--pdf"_s, pdf}, 120000);
    ASSERT_EQ(run.code, 0) << run.out.toStdString() << run.err.toStdString();
    QProcess raster;
    raster.start(u"pdftoppm"_s, {u"-r"_s, u"100"_s, u"-png"_s, u"-singlefile"_s, pdf, dir.filePath(u"page"_s)});
    ASSERT_TRUE(raster.waitForFinished(120000));
    const QImage page(dir.filePath(u"page.png"_s));
    ASSERT_FALSE(page.isNull());
    if (const QByteArray out = qgetenv("MB_GRAB_DIR"); !out.isEmpty()) {
        page.save(QString::fromLocal8Bit(out) + u"/postcard-background.png"_s);
        QFile::copy(pdf, QString::fromLocal8Bit(out) + u"/postcard-background.pdf"_s);
    }
    // 100 × 148 mm at 100 dpi.
    EXPECT_NEAR(page.width(), 394, 2);
    EXPECT_NEAR(page.height(), 583, 2);
    // The PDF page is 284 × 419 pt: Qt rounds the page to whole points, so it is 0.19 mm
    // wider than the postcard and its last column lies partly beyond the paper; the right
    // edge is probed half a millimetre inside.
    const int w = page.width() - 3, h = page.height() - 1;
    struct Probe {
        int x, y, quarter;
    };
    // The outermost pixels of each corner and the middle of each edge, inside its quarter
    // (the rasteriser blends the outermost pixels a little: white paper or the black frame
    // would be far outside the tolerance).
    for (const Probe& p : {Probe{0, 0, 0}, Probe{w, 0, 1}, Probe{0, h, 2}, Probe{w, h, 3}, Probe{w / 4, 0, 0},
                           Probe{w, h / 4, 1}, Probe{w / 4, h, 2}, Probe{0, h * 3 / 4, 2}}) {
        const QColor c(page.pixel(p.x, p.y));
        const QColor want(quarters[p.quarter]);
        EXPECT_NEAR(c.red(), want.red(), 24) << p.x << "," << p.y;
        EXPECT_NEAR(c.green(), want.green(), 24) << p.x << "," << p.y;
        EXPECT_NEAR(c.blue(), want.blue(), 24) << p.x << "," << p.y;
    }
}

}  // namespace

#endif

