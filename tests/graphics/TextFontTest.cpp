// Text with the real fonts: the alias table, vertical forms, resolution-independent line
// breaks, rendering and text in PDF output.

#include <gtest/gtest.h>

#include "GraphicsTestUtil.h"
#include "graphics/DrawChar.h"
#include "graphics/FontAlias.h"
#include "graphics/TextFont.h"
#include "graphics/VerticalText.h"

#include <QFontInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QRawFont>
#include <QTemporaryDir>

#include <cmath>
#include <map>

namespace {

const QString kGothic = QStringLiteral(u"ＭＳ ゴシック");
const QString kPGothic = QStringLiteral(u"ＭＳ Ｐゴシック");
const QString kMincho = QStringLiteral(u"ＭＳ 明朝");

std::unique_ptr<TCharDrawing> Drawing(const QString& font, float height, QStringList lines) {
    auto d = std::make_unique<TCharDrawing>();
    d->FontName = font;
    d->CharHeight = height;
    d->Lines = std::move(lines);
    return d;
}

TRect DeviceRect(const TFloatRect& r, float dpi) {
    auto dev = [dpi](float v) { return int(std::nearbyint(v * dpi / double(kMmPerInch))); };
    return {dev(r.Left), dev(r.Top), dev(r.Right), dev(r.Bottom)};
}

TTextLayout LayoutAt(const TCharDrawing& d, const TFloatRect& area, float dpi) {
    TTextFrame f;
    f.TextArea = area;
    f.Area = DeviceRect(area, dpi);
    f.Clip = f.Area;
    f.Scale = {dpi, dpi};
    return LayoutCharDrawing(d, f, FontTextMeasurer());
}

// The lines of a layout of rotation 0 (told apart by y) or 1 (by x).
QStringList LinesOf(const TTextLayout& l) {
    QStringList lines;
    int across = std::numeric_limits<int>::min();
    for (const TTextRun& r : l.Runs) {
        const int a = l.Rotation == 1 ? r.Origin.x() : r.Origin.y();
        if (a != across) {
            lines << QString();
            across = a;
        }
        for (int i = 0; i < r.Count; ++i) lines.last() += QChar(r.Chars[i]);
    }
    return lines;
}

// The bounding box of the non-white pixels of img inside r (device pixels).
QRect InkBox(const QImage& img, const QRect& r) {
    int l = INT_MAX, t = INT_MAX, ri = INT_MIN, b = INT_MIN;
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                l = std::min(l, x), t = std::min(t, y), ri = std::max(ri, x), b = std::max(b, y);
            }
    return l == INT_MAX ? QRect() : QRect(QPoint(l, t), QPoint(ri, b));
}

// Draws one element on a white image of w × h millimetres at dpi through a canvas wrapper.
QImage Render(std::unique_ptr<TGraphicsElement> element, float wMm, float hMm, int dpi) {
    TImageCanvas ic(int(wMm * dpi / 25.3999 + 0.5), int(hMm * dpi / 25.3999 + 0.5), dpi);
    const TRect whole{0, 0, ic.image.width(), ic.image.height()};
    TCanvasWrapper out(*ic.canvas, whole, {float(dpi), float(dpi)}, nullptr);
    out.addElement(std::move(element));
    return ic.Done();
}

QString WithoutSpace(QString s) {
    s.removeIf([](QChar c) { return c.isSpace(); });
    return s;
}

}  // namespace

TEST(FontAlias, NamesResolveToTheIpaFonts) {
    SetUpFonts();
    struct Case {
        QString name, family;
    } cases[] = {
        {kGothic, QStringLiteral("IPAGothic")},
        {kPGothic, QStringLiteral("IPAPGothic")},
        {kMincho, QStringLiteral("IPAMincho")},
        {QStringLiteral(u"ＭＳ Ｐ明朝"), QStringLiteral("IPAPMincho")},
        {QStringLiteral(u"@ＭＳ 明朝"), QStringLiteral("IPAMincho")},
        {QStringLiteral("OCR-B"), QStringLiteral("OCR B")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResolveFontFamily(c.name), c.family) << c.name.toStdString();
        QString name = c.name;
        if (name.startsWith(QLatin1Char('@'))) name.remove(0, 1);
        EXPECT_EQ(TextFontSet(name).Primary().Family(), c.family) << c.name.toStdString();
        // Qt's own font matching knows the names too (widgets, previews).
        EXPECT_EQ(QFontInfo(QFont(name)).family(), c.family) << c.name.toStdString();
    }
    // A missing Japanese font is drawn with IPAGothic, not with a face without Japanese.
    EXPECT_EQ(TextFontSet(QStringLiteral(u"ＨＧ丸ｺﾞｼｯｸM-PRO")).Primary().Family(), QStringLiteral("IPAGothic"));
    // A Latin face keeps its own characters and borrows the Japanese ones.
    const TTextFontSet& ocr = TextFontSet(QStringLiteral("OCR-B"));
    EXPECT_EQ(ocr.Resolve(u'7', false).Face->Family(), QStringLiteral("OCR B"));
    EXPECT_EQ(ocr.Resolve(u'あ', false).Face->Family(), QStringLiteral("IPAGothic"));
    EXPECT_TRUE(HasVerticalVariant(kGothic));
    EXPECT_TRUE(HasVerticalVariant(QStringLiteral(u"@ＭＳ 明朝")));
    EXPECT_FALSE(HasVerticalVariant(QStringLiteral("OCR-B")));
}

TEST(VerticalForms, FromTheFontsVertFeature) {
    const TTextFontSet& set = TextFontSet(kMincho);
    for (char16_t c : {u'ー', u'「', u'」', u'（', u'、', u'。', u'っ', u'～', u'\u2010'}) {
        const TCharGlyph& g = set.Resolve(c, true);
        EXPECT_TRUE(g.Upright) << std::hex << int(c);
        EXPECT_NE(g.Glyph, g.Face->Glyph(c)) << std::hex << int(c);
        EXPECT_NEAR(g.Advance, 1.0, 1e-9) << std::hex << int(c);
    }
    const TCharGlyph& kanji = set.Resolve(u'漢', true);
    EXPECT_TRUE(kanji.Upright);
    EXPECT_EQ(kanji.Glyph, kanji.Face->Glyph(U'漢'));
    EXPECT_FALSE(set.Resolve(u'A', true).Upright);
    EXPECT_NEAR(set.Resolve(u'A', true).Advance, 0.5, 1e-9);
    EXPECT_FALSE(set.Resolve(u'ー', false).Upright);
}

TEST(VerticalForms, PresentationFormsStandInForFontsWithoutVert) {
    // IPAGothic without its layout tables, mapping 「 and its presentation form ﹁ to the glyph
    // of the vertical bracket: a font with presentation forms and no "vert".
    const TTextFontSet& ipa = TextFontSet(kGothic);
    const uint32_t vertical = ipa.Resolve(u'「', true).Glyph;
    std::map<uint32_t, uint32_t> cmap;
    for (char32_t c : {U'あ', U'日', U'漢', U'「', U'ー'}) cmap[c] = ipa.Primary().Glyph(c);
    cmap[0xFE41] = vertical;
    QFont f(QStringLiteral("IPAGothic"));
    f.setPixelSize(100);
    const QByteArray data = FontDataWithCmap(QRawFont::fromFont(f), cmap, QStringLiteral("MB Test"), QStringLiteral("MBTest"),
                                             {QByteArray("GSUB")});
    const QRawFont raw(data, 100);
    ASSERT_TRUE(raw.isValid());
    std::unique_ptr<TTextFace> face = TTextFace::Load(raw);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->VerticalGlyph(u'「'), vertical);
    EXPECT_EQ(face->VerticalGlyph(u'ー'), 0u);
    TTextFontSet set(face.get(), face.get());
    EXPECT_TRUE(set.Resolve(u'「', true).Upright);
    EXPECT_EQ(set.Resolve(u'「', true).Glyph, vertical);
    // No vertical form and no presentation form: the long-vowel mark is turned on its side.
    EXPECT_FALSE(set.Resolve(u'ー', true).Upright);
    EXPECT_TRUE(set.Resolve(u'漢', true).Upright);
}

TEST(TextFonts, SameLineBreaksAtEveryResolution) {
    const QString text = QStringLiteral(
        u"〒100-0005 東京都千代田区丸の内一丁目2番3号、モリバンテラビル12階。株式会社モリバンテラ御中、"
        u"ご担当者様。Phone 03-1234-5678, Fax 03-8765-4321.");
    for (bool vertical : {false, true}) {
        for (const QString& font : {kPGothic, kMincho}) {
            auto d = Drawing(font, -3.5278f, {text});
            d->WrapMode = true;
            d->Vertical = vertical;
            const TFloatRect area{10.3f, 20.7f, 57.9f, 81.1f};
            const TTextLayout at96 = LayoutAt(*d, area, 96);
            const QStringList lines = LinesOf(at96);
            EXPECT_GE(lines.size(), 3) << font.toStdString();
            for (float dpi : {300.0f, 600.0f}) {
                const TTextLayout l = LayoutAt(*d, area, dpi);
                EXPECT_EQ(LinesOf(l), lines) << font.toStdString() << " vertical " << vertical << " at " << dpi;
                ASSERT_EQ(l.Runs.size(), at96.Runs.size());
                // Every character in the same place, within a pixel at 96 dpi.
                for (size_t i = 0; i < l.Runs.size(); ++i) {
                    const QPointF a = QPointF(at96.Runs[i].Origin) * (25.3999 / 96), b = QPointF(l.Runs[i].Origin) * (25.3999 / dpi);
                    EXPECT_LT((a - b).manhattanLength(), 2 * 25.3999 / 96) << i;
                }
            }
        }
    }
}

TEST(TextFonts, CharacterWidthLeavesTheHeight) {
    // "田" 10 mm high at 300 dpi: a character width makes it wider or narrower, never lower;
    // the cell height of the aliased fonts is their em, so a positive height draws the same.
    auto inkOf = [](float height, float width) {
        auto d = Drawing(kGothic, height, {QStringLiteral(u"田")});
        d->CharWidth = width;
        const TFloatRect box{2, 2, 38, 18};
        return InkBox(Render(std::make_unique<TDrawCharElement>(box, box, std::move(d)), 40, 20, 300), QRect(0, 0, 480, 240));
    };
    const QRect normal = inkOf(-10, 0), wide = inkOf(-10, 7.5f), narrow = inkOf(-10, 2.5f), cell = inkOf(10, 0);
    ASSERT_FALSE(normal.isEmpty());
    EXPECT_NEAR(wide.height(), normal.height(), 1);
    EXPECT_NEAR(narrow.height(), normal.height(), 1);
    EXPECT_NEAR(cell.height(), normal.height(), 1);
    EXPECT_NEAR(double(wide.width()) / normal.width(), 1.5, 0.03);
    EXPECT_NEAR(double(narrow.width()) / normal.width(), 0.5, 0.03);
}

TEST(TextFonts, TextIsClippedToTheFrameNotToTheMargins) {
    // At 254 dpi (10 pixels a millimetre): frame 10..50 mm, text area 15..45 mm; the line is
    // longer than the area.
    auto d = Drawing(kGothic, -8, {QStringLiteral(u"あいうえおかきくけこ")});
    const QImage img = Render(std::make_unique<TDrawCharElement>(TFloatRect{10, 10, 50, 30}, TFloatRect{15, 15, 45, 25}, std::move(d)),
                              60, 40, 254);
    const QRect ink = InkBox(img, img.rect());
    EXPECT_GE(ink.left(), 150);
    EXPECT_LE(ink.left(), 160);
    EXPECT_GE(ink.top(), 150);
    EXPECT_GT(ink.right(), 450);   // into the right margin
    EXPECT_LE(ink.right(), 499);   // but not past the frame
}

TEST(TextFonts, TurnedAndVerticalTextLandsWhereItRuns) {
    // Rotation 2: the line at the bottom of the area, running from its right end leftwards.
    {
        auto d = Drawing(kGothic, -5, {QStringLiteral(u"あいう")});
        d->Rotation = 2;
        const TFloatRect box{0, 0, 40, 40};
        const QImage img = Render(std::make_unique<TDrawCharElement>(box, box, std::move(d)), 40, 40, 254);
        const QRect ink = InkBox(img, img.rect());
        EXPECT_GE(ink.top(), 340);
        EXPECT_GE(ink.left(), 240);
        EXPECT_GE(ink.right(), 390);
    }
    // Vertical writing: one column at the right edge, the long-vowel mark standing as a
    // vertical stroke, the same mark across in horizontal text.
    {
        auto d = Drawing(kGothic, -10, {QStringLiteral(u"ー")});
        d->Vertical = true;
        const TFloatRect box{0, 0, 40, 40};
        const QImage img = Render(std::make_unique<TDrawCharElement>(box, box, std::move(d)), 40, 40, 254);
        const QRect ink = InkBox(img, img.rect());
        EXPECT_GE(ink.left(), 300);
        EXPECT_LT(ink.bottom(), 100);
        EXPECT_GT(ink.height(), 3 * ink.width());
        auto h = Drawing(kGothic, -10, {QStringLiteral(u"ー")});
        const QImage himg = Render(std::make_unique<TDrawCharElement>(box, box, std::move(h)), 40, 40, 254);
        const QRect hink = InkBox(himg, himg.rect());
        EXPECT_GT(hink.width(), 3 * hink.height());
    }
    // An upright digit pair fills its column: both digits side by side.
    {
        auto d = Drawing(kGothic, -10, {QStringLiteral(u"12")});
        d->Vertical = true;
        const TFloatRect box{0, 0, 40, 40};
        const QImage img = Render(std::make_unique<TDrawCharElement>(box, box, std::move(d)), 40, 40, 254);
        const QRect ink = InkBox(img, img.rect());
        EXPECT_GE(ink.left(), 300);
        EXPECT_GT(ink.width(), ink.height() / 2);  // two upright digits, not one lying digit
        EXPECT_LT(ink.bottom(), 100);
    }
}

TEST(TextFonts, PdfTextCopiesOutAsDrawn) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("text.pdf"));

    TGraphicsRecorder recorder;
    auto horizontal = Drawing(kGothic, -4, {QStringLiteral(u"〒123-4567 東京都千代田区丸の内1丁目2番3号"),
                                            QStringLiteral(u"田中様 1～3 ￥500 ―")});
    recorder.addElement(std::make_unique<TDrawCharElement>(TFloatRect{10, 10, 190, 30}, TFloatRect{10, 10, 190, 30}, std::move(horizontal)));
    auto bold = Drawing(kMincho, -6, {QStringLiteral(u"太字の氏名")});
    bold->Bold = true;
    recorder.addElement(std::make_unique<TDrawCharElement>(TFloatRect{10, 40, 190, 50}, TFloatRect{10, 40, 190, 50}, std::move(bold)));
    auto vertical = Drawing(kMincho, -5, {QStringLiteral(u"「受付」ビル１－２")});
    vertical->Vertical = true;
    recorder.addElement(std::make_unique<TDrawCharElement>(TFloatRect{100, 60, 110, 160}, TFloatRect{100, 60, 110, 160}, std::move(vertical)));
    {
        QPdfWriter pdf(path);
        pdf.setResolution(600);
        QPainter painter(&pdf);
        TCanvas canvas(painter);
        canvas.SetResolution(600, 600);
        recorder.playBack(canvas, {600, 600}, nullptr, {});
    }
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000)) << "pdftotext (poppler-utils) must be installed";
    ASSERT_EQ(p.exitCode(), 0);
    const QString text = WithoutSpace(QString::fromUtf8(p.readAllStandardOutput()));
    EXPECT_TRUE(text.contains(QStringLiteral(u"〒123-4567東京都千代田区丸の内1丁目2番3号"))) << text.toStdString();
    // Characters that share a glyph with others copy out as the document's own.
    EXPECT_TRUE(text.contains(QStringLiteral(u"田中様1～3￥500―"))) << text.toStdString();
    // Synthetic bold is drawn once as text.
    EXPECT_EQ(text.count(QStringLiteral(u"太字の氏名")), 1) << text.toStdString();
    // Vertical forms copy out as the characters, "－" included (drawn as the hyphen's form).
    EXPECT_TRUE(text.contains(QStringLiteral(u"「受付」ビル１－２"))) << text.toStdString();
}

TEST(TextFonts, ImageAndPdfAgree) {
    // The same recording on an image and in a PDF rendered by poppler, both at 300 dpi: the
    // ink of each frame lies in the same place (large glyphs on images come from the glyph
    // image cache, in the PDF they are text).
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TGraphicsRecorder recorder;
    const TFloatRect frames[] = {{10, 10, 100, 30}, {110, 10, 130, 100}, {10, 40, 100, 80}};
    {
        auto d = Drawing(kMincho, -8, {QStringLiteral(u"山田　太郎　様")});
        d->CharShift = csInterval;
        d->Bold = true;
        recorder.addElement(std::make_unique<TDrawCharElement>(frames[0], frames[0], std::move(d)));
        auto v = Drawing(kGothic, -6, {QStringLiteral(u"東京都「受付」ビル12階")});
        v->Vertical = true;
        recorder.addElement(std::make_unique<TDrawCharElement>(frames[1], frames[1], std::move(v)));
        auto r = Drawing(kGothic, -5, {QStringLiteral(u"回転 ABCあいう")});
        r->Rotation = 2;
        r->Italic = true;
        recorder.addElement(std::make_unique<TDrawCharElement>(frames[2], frames[2], std::move(r)));
    }
    const int dpi = 300;
    TImageCanvas ic(int(210 * dpi / 25.4), int(297 * dpi / 25.4), dpi);
    recorder.playBack(*ic.canvas, {float(dpi), float(dpi)}, nullptr, {});
    const QImage image = ic.Done();

    const QString pdfPath = dir.filePath(QStringLiteral("a.pdf"));
    {
        QPdfWriter pdf(pdfPath);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setResolution(dpi);
        QPainter painter(&pdf);
        TCanvas canvas(painter);
        canvas.SetResolution(dpi, dpi);
        recorder.playBack(canvas, {float(dpi), float(dpi)}, nullptr, {});
    }
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                         pdfPath, dir.filePath(QStringLiteral("a"))});
    ASSERT_TRUE(p.waitForFinished(30000)) << "pdftoppm (poppler-utils) must be installed";
    const QImage rendered(dir.filePath(QStringLiteral("a.png")));
    ASSERT_FALSE(rendered.isNull());
    for (const TFloatRect& f : frames) {
        const QRect r = DeviceRect(f, float(dpi)).ToQRect().adjusted(-20, -20, 20, 20);
        const QRect a = InkBox(image, r), b = InkBox(rendered, r);
        ASSERT_FALSE(a.isEmpty());
        EXPECT_LE(std::abs(a.left() - b.left()), 2) << f.Left;
        EXPECT_LE(std::abs(a.top() - b.top()), 2) << f.Left;
        EXPECT_LE(std::abs(a.right() - b.right()), 2) << f.Left;
        EXPECT_LE(std::abs(a.bottom() - b.bottom()), 2) << f.Left;
    }
}

TEST(TextFonts, AGlyphFarLargerThanWhatShowsIsFilledWhereItShows) {
    // A black square two metres high: the 20 mm the image shows lie inside it. Drawn from the
    // part of its outline inside the clip, plain and bold alike.
    for (bool bold : {false, true}) {
        auto d = Drawing(kGothic, -2000, {QStringLiteral(u"■")});
        d->Bold = bold;
        const TFloatRect box{-1000, -1000, 3000, 3000};
        const QImage img = Render(std::make_unique<TDrawCharElement>(box, box, std::move(d)), 20, 20, 96);
        int black = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) black += qGray(img.pixel(x, y)) < 64;
        EXPECT_EQ(black, img.width() * img.height()) << (bold ? "bold" : "plain");
    }
}
