// Recording and playing back a sheet of 10,000 elements: on a 96 dpi image (screen preview),
// on a 600 dpi PDF page (printer), and on a 600 dpi band where most elements are culled.

#include <benchmark/benchmark.h>

#include "graphics/Canvas.h"
#include "graphics/GraphicsOpe.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <memory>

namespace {

constexpr int kElements = 10000;

// An outlined, filled rectangle, as the rectangle objects hand over.
class TBoxElement : public TRectGraphicsElement {
public:
    TBoxElement(const TFloatRect& box, TColor fill) : TRectGraphicsElement(box), fill(fill) {}
    void drawOn(IGraphicsContext& context) override {
        TCanvas& c = context.getCanvas();
        c.Pen = {RGBColor(0, 0, 0), std::max(1, context.toDeviceWidth(0.1f)), TPenStyle::Solid};
        c.Brush = {fill, TBrushStyle::Solid};
        c.Rectangle(context.toDeviceRect(box));
    }
    TColor fill;
};

// 100 × 100 boxes of 1.6 mm over an A4 page.
void Record(TGraphicsRecorder& rec) {
    rec.pushClipArea({0, 0, 210, 297});
    for (int i = 0; i < kElements; ++i) {
        const float x = 5 + (i % 100) * 2.0f, y = 5 + (i / 100) * 2.8f;
        rec.addElement(std::make_unique<TBoxElement>(TFloatRect{x, y, x + 1.6f, y + 1.6f}, RGBColor(i % 256, 128, 200)));
    }
    rec.popClipArea();
}

void BM_Record(benchmark::State& state) {
    for (auto _ : state) {
        TGraphicsRecorder rec;
        Record(rec);
        benchmark::DoNotOptimize(rec.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_Record)->Unit(benchmark::kMillisecond);

void BM_PlayBackImage96(benchmark::State& state) {
    TGraphicsRecorder rec;
    Record(rec);
    QImage image(794, 1123, QImage::Format_RGB32);  // A4 at 96 dpi
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        TCanvas canvas(p);
        const TRect clip{0, 0, image.width(), image.height()};
        rec.playBack(canvas, {96, 96}, &clip, {});
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_PlayBackImage96)->Unit(benchmark::kMillisecond);

void BM_PlayBackPdf600(benchmark::State& state) {
    TGraphicsRecorder rec;
    Record(rec);
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setResolution(600);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&pdf);
        TCanvas canvas(p);
        const TRect clip{0, 0, pdf.width(), pdf.height()};
        rec.playBack(canvas, {600, 600}, &clip, {});
        p.end();
        state.counters["pdf_bytes"] = static_cast<double>(buffer.size());
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_PlayBackPdf600)->Unit(benchmark::kMillisecond);

// One band of a banded print: a 600 dpi bitmap 1/20 of the page high; the other bands' elements are culled.
void BM_PlayBackBand600(benchmark::State& state) {
    TGraphicsRecorder rec;
    Record(rec);
    const int width = 4960, height = 7015 / 20;
    QImage band(width, height, QImage::Format_RGB32);
    for (auto _ : state) {
        band.fill(Qt::white);
        QPainter p(&band);
        TCanvas canvas(p, true);
        const TRect clip{0, 0, width, height};
        rec.playBack(canvas, {600, 600}, &clip, {0, -297.0f * 10 / 20});  // the 11th band
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_PlayBackBand600)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
