// The command-line tool renders a saved document holding illustrations of every raster kind
// and both metafile kinds, kept in proportion and stretched, drawn transparently over a
// backdrop and opaquely.

#include "SheetFixtures.h"

#include "ImageFixtures.h"

#include "common/TestUtil.h"
#include "document/objects/DrawIllust.h"
#include "document/objects/DrawIllustPlugins.h"
#include "document/objects/DrawRectangle.h"
#include "document/operations/DrawIllustCreator.h"
#include "document/sheet/CardObject.h"
#include "graphics/Illust.h"

#include <QImage>

#include <gtest/gtest.h>

extern "C" {
#include <uemf.h>
#include <uwmf.h>
}

#ifdef MB_CLI_PATH

namespace {

constexpr QRgb kRed = qRgb(220, 0, 0), kGreen = qRgb(0, 160, 0), kYellow = qRgb(230, 230, 0), kBlue = qRgb(0, 0, 220);
constexpr QRgb kBackdrop = qRgb(120, 200, 255);
constexpr QRgb kWhite = qRgb(255, 255, 255);

// The quadrant picture with exactly four palette entries, red first (the GIF's transparent index).
QImage QuadrantIndexed() {
    QImage img(64, 48, QImage::Format_Indexed8);
    img.setColorTable({kRed, kGreen, kYellow, kBlue});
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) img.setPixel(x, y, (y >= 24 ? 2 : 0) + (x >= 32 ? 1 : 0));
    return img;
}

// A 40 × 30 mm EMF painting only its left half red: the right half is background.
QByteArray HalfRedEmf() {
    TEmfBuilder b(40, 30);
    const double k = b.PxPerMm();
    b.Brush(kRed);
    b.Pen(kRed, 1);
    b.Add(U_EMRRECTANGLE_set(rectl_set(pointl_set(0, 0), pointl_set(static_cast<int32_t>(20 * k), static_cast<int32_t>(30 * k)))));
    return b.Finish();
}

// A placeable WMF of 2 × 1 inches: a red left half and a blue right half.
QByteArray RedBlueWmf() {
    TWmfBuilder b(2000, 1000, 1000);
    b.Add(U_WMRSETWINDOWORG_set(point16_set(0, 0)));
    b.Add(U_WMRSETWINDOWEXT_set(point16_set(2000, 1000)));
    b.Pen(kRed, 0);
    b.Brush(kRed);
    b.Add(U_WMRRECTANGLE_set(U_RECT16_set(point16_set(0, 0), point16_set(1000, 1000))));
    b.Pen(kBlue, 0);
    b.Brush(kBlue);
    b.Add(U_WMRRECTANGLE_set(U_RECT16_set(point16_set(1000, 0), point16_set(2000, 1000))));
    return b.Finish();
}

std::shared_ptr<TIllust> Picture(const QByteArray& bytes) { return std::make_shared<TIllust>(CreateGraphicFromBytes(bytes)); }

std::unique_ptr<TDrawIllust> Placed(std::shared_ptr<TIllust> image, TCoordRect rect, bool transparent) {
    auto o = std::make_unique<TDrawIllust>();
    o->RectProperty().Rect = rect;
    o->IllustProperty().SetImage(std::move(image));
    o->IllustProperty().TransparentBack = transparent;
    return o;
}

class TOneSelector : public IIllustSelector {
public:
    TIllustSelection Answer;
    std::optional<TIllustSelection> SelectIllust() override { return Answer; }
};

// Millimetres (of the card) to hundredths.
TCoordRect Mm(int l, int t, int r, int b) { return TCoordRect(l * 100, t * 100, r * 100, b * 100); }

}  // namespace

// The pictures of the card where the test put them, on a rendering of the page at dpi.
void ExpectIllustCard(const QImage& image, int dpi) {
    // Card millimetres to pixels of the page (the card sits at 4.5, 5 mm).
    const auto at = [&](double x, double y) {
        const auto px = [&](double mm) { return static_cast<int>(std::nearbyint(mm * dpi / static_cast<double>(kMmPerInch))); };
        return image.pixel(px(x + 4.5), px(y + 5)) | 0xFF000000;
    };
    const auto expectNear = [&](double x, double y, QRgb want, const char* what, int tolerance = 40) {
        const QRgb got = at(x, y);
        EXPECT_TRUE(Near(got, want, tolerance)) << what << " at (" << x << ", " << y << "): " << std::hex << got << " not " << want;
    };
    // Row 1: each kind's four quadrants.
    for (const auto& [left, right, name] : {std::tuple{3, 23, "BMP"}, std::tuple{26, 41, "ICO"}, std::tuple{44, 64, "JPEG"},
                                            std::tuple{67, 87, "TIFF"}}) {
        const double qx = (right - left) / 4.0;
        expectNear(left + qx, 6.75, kRed, name);
        expectNear(right - qx, 6.75, kGreen, name);
        expectNear(left + qx, 14.25, kYellow, name);
        expectNear(right - qx, 14.25, kBlue, name);
        expectNear(left - 1, 10, kWhite, name);
    }
    // Row 2: stretched over 30 mm, the halves meet at 18 mm; kept 4 : 3, the picture is 20 mm
    // wide in the middle of the drag (41 to 61 mm) with white on both sides.
    expectNear(4, 24, kRed, "stretched");
    expectNear(17, 24, kRed, "stretched");
    expectNear(19, 24, kGreen, "stretched");
    expectNear(32, 33, kBlue, "stretched");
    expectNear(38, 24, kWhite, "kept: beside the picture");
    expectNear(42, 24, kRed, "kept");
    expectNear(50, 24, kRed, "kept");
    expectNear(52, 24, kGreen, "kept");
    expectNear(60, 33, kBlue, "kept");
    expectNear(64, 24, kWhite, "kept: beside the picture");
    expectNear(74, 28, kRed, "WMF");
    expectNear(84, 28, kBlue, "WMF");
    // Row 3: the transparent colour and the unpainted metafile show the backdrop.
    expectNear(9, 42, kBackdrop, "transparent GIF: red is transparent");
    expectNear(19, 42, kGreen, "transparent GIF");
    expectNear(9, 51, kYellow, "transparent GIF");
    expectNear(30, 46, kRed, "transparent EMF");
    expectNear(44, 46, kBackdrop, "transparent EMF: unpainted");
    expectNear(53, 46, kRed, "opaque EMF");
    expectNear(67, 46, kWhite, "opaque EMF: filled white");
    expectNear(76, 42, kRed, "GIF drawn opaquely");
    expectNear(3, 46, kBackdrop, "backdrop");
}

TEST_F(SheetTest, RenderCommandDrawsIllustrationsOfEveryKind) {
    auto sheet = MakeSheet(SampleCardPaper(QStringLiteral(u"画像見本")), true);  // a free paper is designed label by label
    ASSERT_EQ(sheet->FrontCards().Count(), 1);

    const QImage quadrants = QuadrantImage();
    const QByteArray gif = EncodeGif(QuadrantIndexed(), 0);
    std::vector<std::unique_ptr<TDrawObject>> objects;
    // Row 1: the raster kinds, each 4 : 3 (the icon square).
    objects.push_back(Placed(Picture(EncodeWith(quadrants, "bmp")), Mm(3, 3, 23, 18), false));
    objects.push_back(Placed(Picture(EncodeWith(quadrants.scaled(32, 32), "ico")), Mm(26, 3, 41, 18), false));
    objects.push_back(Placed(Picture(EncodeWith(quadrants, "jpeg", 95)), Mm(44, 3, 64, 18), false));
    objects.push_back(Placed(Picture(EncodeWith(quadrants, "tiff")), Mm(67, 3, 87, 18), false));
    // Row 2: the same GIF dragged 30 × 15 mm by the creator, stretched and kept in proportion,
    // and a WMF.
    TOneSelector selector;
    for (const auto& [left, keep] : {std::pair{3, false}, std::pair{36, true}}) {
        selector.Answer = TIllustSelection{Picture(EncodeGif(QuadrantIndexed(), -1)), keep};
        auto made = IllustCreation::CreateObject({{0, 0}, {left * 100, 2100}}, {{100, 100}, {(left + 30) * 100, 3600}},
                                                 Prompt, &selector);
        ASSERT_TRUE(made);
        objects.push_back(std::move(made));
    }
    objects.push_back(Placed(Picture(RedBlueWmf()), Mm(69, 21, 89, 36), false));
    // Row 3 over a backdrop: the transparent GIF, the half-painted EMF transparent and opaque,
    // and the transparent GIF drawn opaquely.
    const auto transparentGif = Picture(gif);
    objects.push_back(Placed(transparentGif, Mm(4, 39, 24, 54), true));
    objects.push_back(Placed(Picture(HalfRedEmf()), Mm(27, 39, 47, 54), true));
    objects.push_back(Placed(Picture(HalfRedEmf()), Mm(50, 39, 70, 54), false));
    objects.push_back(Placed(transparentGif, Mm(73, 39, 89, 54), false));
    auto backdrop = std::make_unique<TDrawRectangle>();
    backdrop->RectProperty().Rect = Mm(2, 38, 90, 55);
    backdrop->LineProperty().Style = TPenStyle::Clear;
    backdrop->FillProperty().BrushStyle = TBrushStyle::Solid;
    backdrop->FillProperty().Color = RGBColor(qRed(kBackdrop), qGreen(kBackdrop), qBlue(kBackdrop));
    objects.push_back(std::move(backdrop));  // the last of the list is drawn first
    sheet->FrontCards().Items(0).AddObjects(std::move(objects));
    const QString doc = Path(QStringLiteral("illust.vmd"));
    ASSERT_TRUE(sheet->SaveToFile(doc));

    const int dpi = 150;
    const QByteArray keep = qgetenv("MB_RENDER_OUT");
    const QString out = keep.isEmpty() ? Dir.path() : QString::fromLocal8Bit(keep);
    const QString png = out + QStringLiteral("/cli-illust-150dpi.png");
    const QString pdf = out + QStringLiteral("/cli-illust.pdf");
    for (const QString& target : {png, pdf}) {
        const TProgramRun run = RunProgram(QStringLiteral(MB_CLI_PATH),
                                           {QStringLiteral("render"), doc, target, QStringLiteral("--dpi"), QString::number(dpi)});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
    }
    // The PDF through pdftoppm at the same resolution.
    const QString pdfPng = out + QStringLiteral("/cli-illust-pdf");
    const TProgramRun raster = RunProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                                                       QStringLiteral("-singlefile"), pdf, pdfPng});
    ASSERT_EQ(raster.code, 0) << "pdftoppm: " << raster.err.toStdString();
    for (const QString& file : {png, pdfPng + QStringLiteral(".png")}) {
        SCOPED_TRACE(file.toStdString());
        const QImage image(file);
        ASSERT_FALSE(image.isNull());
        ExpectIllustCard(image, dpi);
    }
}

#endif
