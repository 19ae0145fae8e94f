// A recording played back on a 96 dpi image and on a 600 dpi PDF gives the same picture.

#include <gtest/gtest.h>

#include "GraphicsTestUtil.h"
#include "graphics/GradPaint.h"
#include "graphics/GraphicsOpe.h"

#include <QDir>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

class TGradientElement : public TRectGraphicsElement {
public:
    TGradientElement(TFloatRect box, int shape, int pattern, bool printing)
        : TRectGraphicsElement(box), shape(shape), pattern(pattern), printing(printing) {}
    void drawOn(IGraphicsContext& ctx) override {
        TCanvas& c = ctx.getCanvas();
        c.Pen = {RGBColor(0, 0, 0), std::max(1, ctx.toDeviceWidth(0.3f)), TPenStyle::Solid};
        c.Brush = {clWhite, TBrushStyle::Solid};
        PaintGradientShape(shape, pattern, c, ctx.toDeviceRect(box), ctx.toDeviceWidth(4), ctx.toDeviceHeight(4),
                           RGBColor(255, 220, 0), RGBColor(0, 80, 200), printing, ctx.getClipRgn());
    }
    int shape, pattern;
    bool printing;
};

class TEllipseElement : public TRectGraphicsElement {
public:
    using TRectGraphicsElement::TRectGraphicsElement;
    void drawOn(IGraphicsContext& ctx) override {
        TCanvas& c = ctx.getCanvas();
        c.Pen = {RGBColor(200, 0, 0), std::max(1, ctx.toDeviceWidth(0.5f)), TPenStyle::Solid};
        c.Brush = {RGBColor(0, 160, 0), TBrushStyle::DiagCross};
        c.Ellipse(ctx.toDeviceRect(box));
    }
};

class TTextElement : public TRectGraphicsElement {
public:
    TTextElement(TFloatRect box, QString text) : TRectGraphicsElement(box), text(std::move(text)) {}
    void drawOn(IGraphicsContext& ctx) override {
        TCanvas& c = ctx.getCanvas();
        const TRect d = ctx.toDeviceRect(box);
        c.Font.Font = QFont(QStringLiteral("IPAMincho"));
        // A point size scales exactly with the device (pixel sizes are whole pixels).
        c.Font.Font.setPointSizeF((box.Bottom - box.Top) / static_cast<float>(kMmPerPoint));
        c.Font.Font.setHintingPreference(QFont::PreferNoHinting);
        c.Font.Color = RGBColor(20, 20, 90);
        c.Brush.Style = TBrushStyle::Clear;
        c.TextRect(d, d.Left, d.Top, text);
    }
    QString text;
};

// A business card: background, frame, gradients, an ellipse, text, hairlines and a clip area.
void Record(TGraphicsRecorder& rec) {
    rec.addElement(std::make_unique<TTestBoxElement>(TFloatRect{0, 0, 91, 55}, RGBColor(250, 250, 240)));
    rec.pushClipArea({2, 2, 89, 53});
    rec.addElement(std::make_unique<TGradientElement>(TFloatRect{5, 5, 40, 25}, gsRoundRect, gpVertical, true));
    rec.addElement(std::make_unique<TGradientElement>(TFloatRect{45, 5, 86, 25}, gsEllipse, gpConcentric, true));
    rec.addElement(std::make_unique<TGradientElement>(TFloatRect{5, 30, 30, 50}, gsRectangle, gpRightDiagonal, true));
    rec.addElement(std::make_unique<TEllipseElement>(TFloatRect{70, 35, 100, 60}));  // cut by the clip area
    rec.addElement(std::make_unique<TTextElement>(TFloatRect{33, 30, 88, 38}, QStringLiteral(u"山田 太郎")));
    rec.addElement(std::make_unique<TTextElement>(TFloatRect{33, 40, 88, 44}, QStringLiteral(u"株式会社 見本")));
    rec.addElement(std::make_unique<TTestLineElement>(TFloatRect{33, 46, 68, 46}, RGBColor(0, 0, 0)));
    rec.addElement(std::make_unique<TTestLineElement>(TFloatRect{31, 30, 31, 50}, RGBColor(0, 0, 0)));
    rec.popClipArea();
    rec.addElement(std::make_unique<TTestBoxElement>(TFloatRect{0.5f, 0.5f, 90.5f, 54.5f}, clNone, RGBColor(0, 0, 0)));
}

// Plays the recording on a 600 dpi PDF page and rasterises it at 96 dpi with pdftoppm.
QImage PlayOnPdf(TGraphicsRecorder& rec, const QString& folder, const QString& name, TFloatPoint offset) {
    const QString pdfPath = folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
    {
        QPdfWriter pdf(pdfPath);
        pdf.setResolution(600);
        pdf.setPageSize(QPageSize(QSizeF(91, 55), QPageSize::Millimeter));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&pdf);
        TCanvas canvas(p);
        EXPECT_TRUE(canvas.IsPrinter());
        const TRect page{0, 0, pdf.width(), pdf.height()};
        rec.playBack(canvas, {600, 600}, &page, offset);
        EXPECT_FALSE(canvas.ClipRegion());
    }
    QProcess proc;
    proc.start(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")),
               {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdfPath,
                folder + QLatin1Char('/') + name});
    if (!proc.waitForFinished(60000) || proc.exitCode() != 0) return QImage();
    return QImage(folder + QLatin1Char('/') + name + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The gradient boxes of the card (millimetres): their bands are 10 device pixels, so the
// 96 dpi picture has coarser bands than the 600 dpi one; they are compared by mean colour.
const TFloatRect kGradientBoxes[] = {{5, 5, 40, 25}, {45, 5, 86, 25}, {5, 30, 30, 50}};

QRect PixelsAt96(const TFloatRect& r) {
    auto px = [](float mm) { return static_cast<int>(std::nearbyint(mm * 96 / kMmPerInch)); };
    return QRect(QPoint(px(r.Left), px(r.Top)), QPoint(px(r.Right) - 1, px(r.Bottom) - 1));
}

// Mean and largest colour difference of 4 × 4 pixel blocks outside the gradient boxes
// (antialiasing and glyph rendering average out, misplaced figures don't), and the largest
// difference of the gradient boxes' mean colours.
struct TPictureDiff {
    double mean = 0, max = 0, gradient = 0;
};
TPictureDiff Compare(const QImage& a, const QImage& b) {
    constexpr int B = 4;
    TPictureDiff r;
    int n = 0;
    const int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
    auto inGradient = [](const QRect& block) {
        for (const TFloatRect& g : kGradientBoxes)
            if (PixelsAt96(g).adjusted(-2, -2, 2, 2).intersects(block)) return true;
        return false;
    };
    auto meanDiff = [&](const QRect& area) {
        double sa[3] = {0, 0, 0}, sb[3] = {0, 0, 0};
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                sa[0] += qRed(p), sa[1] += qGreen(p), sa[2] += qBlue(p);
                sb[0] += qRed(q), sb[1] += qGreen(q), sb[2] += qBlue(q);
            }
        double m = 0;
        for (int i = 0; i < 3; ++i) m = std::max(m, std::abs(sa[i] - sb[i]) / (area.width() * area.height()));
        return m;
    };
    for (int by = 0; by + B <= h; by += B)
        for (int bx = 0; bx + B <= w; bx += B) {
            const QRect block(bx, by, B, B);
            if (inGradient(block)) continue;
            const double m = meanDiff(block);
            r.mean += m;
            r.max = std::max(r.max, m);
            ++n;
        }
    if (n) r.mean /= n;
    for (const TFloatRect& g : kGradientBoxes) r.gradient = std::max(r.gradient, meanDiff(PixelsAt96(g).adjusted(2, 2, -2, -2)));
    return r;
}

}  // namespace

TEST(PlaybackPdf, ImageAt96AndPdfAt600GiveTheSamePicture) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";

    TGraphicsRecorder rec;
    Record(rec);

    const int w = static_cast<int>(std::nearbyint(91 * 96 / 25.4)), h = static_cast<int>(std::nearbyint(55 * 96 / 25.4));
    TImageCanvas screen(w, h, 96);
    const TRect band{0, 0, w, h};
    rec.playBack(*screen.canvas, {96, 96}, &band, {});
    const QImage& onScreen = screen.Done();

    // MB_RENDER_DIR keeps the renderings for a look.
    QTemporaryDir dir;
    const QString keep = qEnvironmentVariable("MB_RENDER_DIR");
    const QString out = keep.isEmpty() ? dir.path() : keep;
    QDir().mkpath(out);
    onScreen.save(out + QStringLiteral("/card96.png"));
    const QImage fromPdf = PlayOnPdf(rec, out, QStringLiteral("card600"), {});
    ASSERT_FALSE(fromPdf.isNull());
    ASSERT_LE(std::abs(fromPdf.width() - w), 1);
    ASSERT_LE(std::abs(fromPdf.height() - h), 1);

    const TPictureDiff same = Compare(onScreen, fromPdf);
    std::printf("96 dpi image against 600 dpi PDF: block mean %.2f, block max %.2f, gradient mean colour %.2f\n", same.mean,
                same.max, same.gradient);
    EXPECT_LT(same.mean, 5.0);
    EXPECT_LT(same.max, 90.0);
    // Each band has the colour of its start, so the 96 dpi picture's coarser bands are darker
    // or lighter on average by half a band.
    EXPECT_LT(same.gradient, 20.0);
    // The measure notices a picture that is off by half a millimetre.
    const TPictureDiff shifted = Compare(onScreen, PlayOnPdf(rec, out, QStringLiteral("shifted"), {0.5f, 0}));
    std::printf("against the PDF shifted by 0.5 mm: block mean %.2f, block max %.2f\n", shifted.mean, shifted.max);
    EXPECT_GT(shifted.mean, same.mean * 2);

    // Spot checks: the clipped ellipse stops at the clip area on both.
    for (const QImage* img : {&onScreen, &fromPdf})
        EXPECT_EQ(img->pixel(w - 6, h - 12) & 0xFFFFFF, qRgb(250, 250, 240) & 0xFFFFFFu);
}
