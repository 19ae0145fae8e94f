// Windows metafiles made with libuemf's record constructors, played and sampled.

#include "ImageFixtures.h"

#include "graphics/HyperMetafile.h"
#include "graphics/Illust.h"
#include "graphics/MetafilePlayer.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cstring>

extern "C" {
#include <uemf.h>
#include <uemf_utf.h>
#include <uwmf.h>
}

namespace {

QImage Play(const QByteArray& metafile, int w, int h, bool transparent, QRgb background = qRgb(255, 255, 255)) {
    TIllust illust(CreateGraphicFromBytes(metafile));
    QImage out(w, h, QImage::Format_RGB32);
    out.fill(background);
    QPainter p(&out);
    illust.Draw(p, {0, 0, w, h}, nullptr, transparent, {0, 0, w, h}, TCanvasKind::Screen);
    p.end();
    return out;
}

U_RECTL RectPx(double l, double t, double r, double b) {
    return rectl_set(pointl_set(static_cast<int32_t>(l), static_cast<int32_t>(t)),
                     pointl_set(static_cast<int32_t>(r), static_cast<int32_t>(b)));
}

// 100 × 50 mm at 96 dpi: the reference device has 3.78 pixels per millimetre, so a record in
// pixels p lands at p / 3.78 mm, that is p / 378 of the frame width × 400 px in the 400 × 200
// test image: about 1.058 test pixels per reference pixel.
QByteArray SampleEmf() {
    TEmfBuilder b(100, 50);
    const double k = b.PxPerMm();  // reference pixels per mm
    // Left third: a red rectangle with a black border.
    b.Brush(qRgb(255, 0, 0));
    b.Pen(qRgb(0, 0, 0), 1);
    b.Add(U_EMRRECTANGLE_set(RectPx(0, 0, 30 * k, 50 * k)));
    // Middle: a green ellipse.
    b.Brush(qRgb(0, 200, 0));
    b.Add(U_EMRELLIPSE_set(RectPx(35 * k, 5 * k, 65 * k, 45 * k)));
    // An unknown record, skipped.
    QByteArray unknown(16, '\0');
    unknown[0] = static_cast<char>(0xEE);
    unknown[4] = 16;
    b.AddRaw(unknown);
    // Right: a blue rectangle clipped to its upper half, inside SaveDC/RestoreDC.
    b.Add(U_EMRSAVEDC_set());
    b.Add(U_EMRINTERSECTCLIPRECT_set(RectPx(70 * k, 0, 100 * k, 25 * k)));
    b.Brush(qRgb(0, 0, 255));
    b.Add(U_EMRRECTANGLE_set(RectPx(70 * k, 0, 100 * k, 50 * k)));
    b.Add(U_EMRRESTOREDC_set(-1));
    // A yellow square moved by the world transform to (80, 35) mm.
    b.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, static_cast<float>(80 * k), static_cast<float>(35 * k))));
    b.Brush(qRgb(255, 255, 0));
    b.Add(U_EMRRECTANGLE_set(RectPx(0, 0, 10 * k, 10 * k)));
    b.Add(U_EMRSETWORLDTRANSFORM_set(xform_set(1, 0, 0, 1, 0, 0)));
    // A 2 × 1 DIB (magenta, cyan) stretched over (40..60, 46..50) mm.
    U_BITMAPINFOHEADER bih = bitmapinfoheader_set(2, 1, 1, 24, U_BI_RGB, 8, 2835, 2835, 0, 0);
    PU_BITMAPINFO bmi = bitmapinfo_set(bih, nullptr);
    char px[8] = {'\xFF', 0, '\xFF', 0, '\xFF', 0, 0, 0};  // BGR magenta, BGR cyan, padding
    px[3] = '\xFF';
    px[4] = '\xFF';
    px[5] = 0;
    b.Add(U_EMRSTRETCHDIBITS_set(RectPx(40 * k, 46 * k, 60 * k, 50 * k), pointl_set(static_cast<int32_t>(40 * k), static_cast<int32_t>(46 * k)),
                                 pointl_set(static_cast<int32_t>(20 * k), static_cast<int32_t>(4 * k)), pointl_set(0, 0), pointl_set(2, 1),
                                 U_DIB_RGB_COLORS, U_SRCCOPY, bmi, 8, px));
    std::free(bmi);
    // A path: a triangle filled dark grey at (50, 2..12) mm.
    b.Brush(qRgb(60, 60, 60));
    b.Add(U_EMRBEGINPATH_set());
    b.Add(U_EMRMOVETOEX_set(pointl_set(static_cast<int32_t>(45 * k), static_cast<int32_t>(12 * k))));
    b.Add(U_EMRLINETO_set(pointl_set(static_cast<int32_t>(55 * k), static_cast<int32_t>(12 * k))));
    b.Add(U_EMRLINETO_set(pointl_set(static_cast<int32_t>(50 * k), static_cast<int32_t>(2 * k))));
    b.Add(U_EMRENDPATH_set());
    b.Add(U_EMRFILLPATH_set(RectPx(45 * k, 2 * k, 55 * k, 12 * k)));
    return b.Finish();
}

TEST(MetafileTest, EmfRecordsAreDrawnWhereTheyBelong) {
    const QByteArray emf = SampleEmf();
    TMetafileHeader h;
    ASSERT_TRUE(TMetafilePlayer::ReadHeader(emf, h));
    EXPECT_EQ(h.Kind, TImageType::Emf);
    TIllust illust(CreateGraphicFromBytes(emf));
    EXPECT_EQ(illust.ImageType(), TImageType::Emf);
    EXPECT_NEAR(illust.Width(), 378, 2);  // 100 mm at 96 dpi
    EXPECT_NEAR(illust.Height(), 189, 2);

    // 4 test pixels per millimetre.
    QImage out = Play(emf, 400, 200, false);
    auto at = [&](double xmm, double ymm) { return out.pixel(static_cast<int>(xmm * 4), static_cast<int>(ymm * 4)); };
    EXPECT_EQ(at(15, 25), qRgb(255, 0, 0));
    EXPECT_TRUE(Near(at(50, 25), qRgb(0, 200, 0), 4));
    EXPECT_TRUE(Near(at(36, 6), qRgb(255, 255, 255), 4));      // outside the ellipse
    EXPECT_EQ(at(85, 10), qRgb(0, 0, 255));                    // clipped rectangle, upper half
    EXPECT_EQ(at(75, 40), qRgb(255, 255, 255));                // its lower half was clipped away
    EXPECT_EQ(at(85, 40), qRgb(255, 255, 0));                  // moved by the world transform
    EXPECT_EQ(at(45, 48), qRgb(255, 0, 255));                  // the DIB, left pixel
    EXPECT_EQ(at(55, 48), qRgb(0, 255, 255));                  // right pixel
    EXPECT_TRUE(Near(at(50, 9), qRgb(60, 60, 60), 4));         // the filled path
    int darkest = 255;  // the black border of the red rectangle at 30 mm
    for (int x = 116; x <= 124; ++x) darkest = std::min(darkest, qRed(out.pixel(x, 100)));
    EXPECT_LT(darkest, 80);
}

TEST(MetafileTest, TransparentDrawingLeavesTheUnpaintedBackground) {
    const QByteArray emf = SampleEmf();
    QImage opaque = Play(emf, 400, 200, false, qRgb(30, 30, 30));
    QImage transparent = Play(emf, 400, 200, true, qRgb(30, 30, 30));
    EXPECT_EQ(opaque.pixel(75 * 4, 40 * 4), qRgb(255, 255, 255));
    EXPECT_EQ(transparent.pixel(75 * 4, 40 * 4), qRgb(30, 30, 30));
    EXPECT_EQ(transparent.pixel(15 * 4, 25 * 4), qRgb(255, 0, 0));
}

TEST(MetafileTest, EmfTextIsDrawnAtItsReferencePoint) {
    TEmfBuilder b(100, 50);
    const double k = b.PxPerMm();
    // A 20 mm high font, "田" written at (10, 10) mm with TA_TOP | TA_LEFT.
    uint16_t face[U_LF_FACESIZE] = {0};
    size_t n = 0;
    uint16_t* faceName = U_Utf8ToUtf16le("IPAGothic", 0, &n);
    std::memcpy(face, faceName, std::min<size_t>(n, U_LF_FACESIZE - 1) * 2);
    std::free(faceName);
    U_LOGFONT lf = logfont_set(static_cast<int32_t>(-20 * k), 0, 0, 0, U_FW_NORMAL, 0, 0, 0, U_SHIFTJIS_CHARSET, U_OUT_DEFAULT_PRECIS,
                               U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY, U_DEFAULT_PITCH, face);
    QByteArray rec;
    auto put32 = [&](uint32_t v) { rec.append(reinterpret_cast<const char*>(&v), 4); };
    put32(U_EMR_EXTCREATEFONTINDIRECTW);
    put32(12 + sizeof(U_LOGFONT));
    put32(1);
    rec.append(reinterpret_cast<const char*>(&lf), sizeof(U_LOGFONT));
    b.AddRaw(rec);
    b.Add(U_EMRSELECTOBJECT_set(1));
    b.Add(U_EMRSETTEXTCOLOR_set(colorref3_set(0, 0, 128)));
    b.Add(U_EMRSETBKMODE_set(U_TRANSPARENT));
    // EXTTEXTOUTW by hand: bounds, graphics mode, scales, then the text record with its
    // reference point, one character, no options, a rectangle, the string and one advance.
    QByteArray t;
    auto tput = [&](uint32_t v) { t.append(reinterpret_cast<const char*>(&v), 4); };
    tput(U_EMR_EXTTEXTOUTW);
    tput(84);
    for (int i = 0; i < 4; ++i) tput(0);
    tput(U_GM_COMPATIBLE);
    float one = 1;
    t.append(reinterpret_cast<const char*>(&one), 4);
    t.append(reinterpret_cast<const char*>(&one), 4);
    tput(static_cast<uint32_t>(10 * k));
    tput(static_cast<uint32_t>(10 * k));
    tput(1);   // nChars
    tput(76);  // offString
    tput(0);   // options
    for (int i = 0; i < 4; ++i) tput(0);
    tput(80);  // offDx
    tput(0x7530);  // 田 and padding
    tput(static_cast<uint32_t>(20 * k));
    ASSERT_EQ(t.size(), 84);
    b.AddRaw(t);
    QImage out = Play(b.Finish(), 400, 200, false);
    // The glyph's strokes lie inside (10..30, 10..30) mm; nothing is drawn left of or above it.
    int inside = 0, outside = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x) {
            if (qBlue(out.pixel(x, y)) > 100 && qRed(out.pixel(x, y)) < 60) {
                const bool in = x >= 36 && x < 124 && y >= 36 && y < 124;
                (in ? inside : outside)++;
            }
        }
    EXPECT_GT(inside, 400);
    EXPECT_EQ(outside, 0);
}

QByteArray SampleWmf() {
    // 2000 × 1000 logical units, 1000 per inch: 2 × 1 inches.
    TWmfBuilder b(2000, 1000, 1000);
    b.Add(U_WMRSETWINDOWORG_set(point16_set(0, 0)));
    b.Add(U_WMRSETWINDOWEXT_set(point16_set(2000, 1000)));
    b.Brush(qRgb(255, 0, 0));
    b.Pen(qRgb(0, 0, 0), 0);
    b.Add(U_WMRRECTANGLE_set(U_RECT16_set(point16_set(0, 0), point16_set(1000, 1000))));
    b.Brush(qRgb(0, 0, 255));
    U_POINT16 tri[] = {point16_set(1100, 900), point16_set(1900, 900), point16_set(1500, 100)};
    b.Add(U_WMRPOLYGON_set(3, tri));
    // An unknown function, skipped.
    b.AddRaw(QByteArray("\x03\x00\x00\x00\x77\x00", 6));
    b.Brush(qRgb(0, 200, 0));
    b.Add(U_WMRELLIPSE_set(U_RECT16_set(point16_set(200, 200), point16_set(800, 800))));
    return b.Finish();
}

TEST(MetafileTest, PlaceableWmfFillsItsBoxWithItsWindow) {
    const QByteArray wmf = SampleWmf();
    TIllust illust(CreateGraphicFromBytes(wmf));
    EXPECT_EQ(illust.ImageType(), TImageType::PlaceableWmf);
    EXPECT_EQ(illust.Width(), 192);
    EXPECT_EQ(illust.Height(), 96);
    QImage out = Play(wmf, 400, 200, false);
    EXPECT_EQ(out.pixel(20, 100), qRgb(255, 0, 0));
    EXPECT_TRUE(Near(out.pixel(100, 100), qRgb(0, 200, 0), 4));
    EXPECT_EQ(out.pixel(300, 150), qRgb(0, 0, 255));
    EXPECT_EQ(out.pixel(230, 30), qRgb(255, 255, 255));  // beside the triangle
    // Stored as it came.
    EXPECT_EQ(illust.Data(), wmf);
}

TEST(MetafileTest, BrokenMetafilesAreRefused) {
    const QByteArray emf = SampleEmf();
    const QByteArray wmf = SampleWmf();
    QByteArray zeroSize = emf;
    // The second record claims size 0: the walk must stop, not loop.
    const uint32_t headerSize = *reinterpret_cast<const uint32_t*>(emf.constData() + 4);
    std::memset(zeroSize.data() + headerSize + 4, 0, 4);
    QByteArray wmfZero = wmf;
    std::memset(wmfZero.data() + 40, 0, 4);
    for (const QByteArray& bad : {emf.left(emf.size() - 8), emf.left(100), zeroSize, wmf.left(wmf.size() - 10), wmf.left(30), wmfZero}) {
        try {
            CreateGraphicFromBytes(bad);
            ADD_FAILURE() << "accepted a broken metafile of " << bad.size() << " bytes";
        } catch (const EHyperGraphicException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral(u"サポートしていない画像形式です"));
        }
    }
}

}  // namespace
