// Decoding and drawing a 3000 × 2000 JPEG photograph: the decode, a redraw on screen (the
// scaled screen copy kept), a fresh screen drawing (the copy rebuilt) and the full-resolution
// path of a printer page band at 600 dpi. The picture is 120 × 80 mm on the card.

#include "graphics/HyperBitmap.h"
#include "graphics/HyperImage.h"
#include "graphics/Illust.h"
#include "graphics/JpegBitmap.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>

#include <cmath>

namespace {

// The photograph is drawn and encoded once, by whichever benchmark asks first; later calls return
// the same bytes. Callers fetch it ahead of their timing loops, so the encoding is not measured.
const QByteArray& Photo() {
    static const QByteArray bytes = [] {
        QImage img(3000, 2000, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y) {
            auto* p = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                p[x] = qRgb((x * 255 / 3000) ^ (y & 31), (y * 255 / 2000), static_cast<int>(128 + 100 * std::sin(x * 0.01 + y * 0.02)));
        }
        QByteArray b;
        QBuffer buffer(&b);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(85);
        writer.write(img);
        return b;
    }();
    return bytes;
}

// 120 × 80 mm at the given resolution.
TRect Dest(int dpi) {
    // Rounds to the nearest pixel: 96 dpi gives 453.5 by 302.4, so 454 × 302, and 600 dpi gives
    // 2835 × 1890.
    return {0, 0, static_cast<int>(std::lrint(120 / 25.4 * dpi)), static_cast<int>(std::lrint(80 / 25.4 * dpi))};
}

void BM_DecodeJpeg(benchmark::State& state) {
    const QByteArray& bytes = Photo();
    for (auto _ : state) {
        TDecodedImage d = TJpegBitmap::Load(bytes);
        // Using the pixel pointer keeps the compiler from treating the decoded result as unused.
        benchmark::DoNotOptimize(d.Bitmap.constBits());
    }
    state.SetLabel("3000x2000");
}
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond);

void BM_DrawScreenRepaint(benchmark::State& state) {
    TIllust illust(CreateGraphicFromBytes(Photo()));
    const TRect dest = Dest(96);
    QImage out(dest.Width(), dest.Height(), QImage::Format_RGB32);
    QPainter p(&out);
    // This untimed draw pays the first-use costs, so the loop measures repeats at an unchanged
    // size.
    illust.Draw(p, dest, nullptr, false, dest, TCanvasKind::Screen);
    for (auto _ : state) illust.Draw(p, dest, nullptr, false, dest, TCanvasKind::Screen);
    state.SetLabel("96 dpi, screen copy kept");
}
BENCHMARK(BM_DrawScreenRepaint)->Unit(benchmark::kMillisecond);

void BM_DrawScreenNewSize(benchmark::State& state) {
    TIllust illust(CreateGraphicFromBytes(Photo()));
    TRect dest = Dest(96);
    // Two spare pixels each way leave room for the rectangle that the loop widens by one.
    QImage out(dest.Width() + 2, dest.Height() + 2, QImage::Format_RGB32);
    QPainter p(&out);
    int flip = 0;
    for (auto _ : state) {
        TRect d = dest;
        // The toggle runs 1, 0, 1 and so on, giving widths of 455 and 454 in turn. Two draws in a
        // row never share a size, so a copy kept for the previous one does not fit.
        d.Right += (flip ^= 1);  // a new size each time: the screen copy is rebuilt
        illust.Draw(p, d, nullptr, false, d, TCanvasKind::Screen);
    }
    state.SetLabel("96 dpi, screen copy rebuilt");
}
BENCHMARK(BM_DrawScreenNewSize)->Unit(benchmark::kMillisecond);

void BM_DrawPrinter600(benchmark::State& state) {
    TIllust illust(CreateGraphicFromBytes(Photo()));
    const TRect dest = Dest(600);
    QImage out(dest.Width(), dest.Height(), QImage::Format_RGB32);
    QPainter p(&out);
    // As in the screen repaint, the first draw stays outside the timing; the loop then repeats the
    // same full-size drawing.
    illust.Draw(p, dest, nullptr, false, dest, TCanvasKind::Printer);
    for (auto _ : state) illust.Draw(p, dest, nullptr, false, dest, TCanvasKind::Printer);
    state.SetLabel("600 dpi band, 2835x1890");
}
BENCHMARK(BM_DrawPrinter600)->Unit(benchmark::kMillisecond);

void BM_DecodeAndDrawAfterDormancy(benchmark::State& state) {
    auto bitmap = THyperBitmap::LoadFromBytes(Photo());
    const TRect dest = Dest(96);
    QImage out(dest.Width(), dest.Height(), QImage::Format_RGB32);
    QPainter p(&out);
    // Built once and reused, since neither the target nor the canvas kind changes between
    // iterations.
    TImageDrawRequest req{dest, dest, nullptr, TCanvasKind::Screen};
    for (auto _ : state) {
        bitmap->Draw(p, req);
        // Has to stay inside the loop: without it, later iterations would find the pixels still in
        // memory and time only a repaint.
        bitmap->ReleaseCache();  // the view goes: the pixels are freed
    }
    state.SetLabel("decode + scale + draw at 96 dpi");
}
BENCHMARK(BM_DecodeAndDrawAfterDormancy)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Set without looking at the environment, so this program runs offscreen even if another
    // platform was requested. It must precede the application object, which reads it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
