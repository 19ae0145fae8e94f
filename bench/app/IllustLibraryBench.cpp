// The picture chooser: one thumbnail made (the longest the window waits in one event-loop turn)
// for a supplied 160 × 160 BMP and for a 3000 × 2000 JPEG photograph, and a whole page of eight;
// a scan of 80 × 100 mm in colour from SANE's test backend at 150 and 300 dpi.

#include "app/IllustDlgCtrl.h"
#include "app/Scanner.h"
#include "foundation/DataPaths.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>

namespace {

struct TNoView : IIllustDlgView {
    // Gives no name to any request, so the control can run without a window or a user to answer.
    std::optional<QString> InputName(const QString&, const QString&, const QString&) override { return std::nullopt; }
};

// Both statics are filled on the first call, so the two photo benchmarks share one set of eight
// files and the encoding is paid once. The folder has to outlive every control that reads from it;
// it is removed at program exit.
QString PhotoFolder() {
    static QTemporaryDir dir;
    static bool made = [] {
        QImage img(3000, 2000, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y) {
            auto* p = reinterpret_cast<QRgb*>(img.scanLine(y));
            // Every channel stays within 0 to 255 without clamping: blue, for example, swings
            // between 28 and 228.
            for (int x = 0; x < img.width(); ++x)
                p[x] = qRgb((x * 255 / 3000) ^ (y & 31), y * 255 / 2000, int(128 + 100 * std::sin(x * 0.01 + y * 0.02)));
        }
        for (int i = 0; i < 8; ++i) {
            QImageWriter writer(dir.filePath(QStringLiteral("photo%1.jpg").arg(i)), "jpeg");
            writer.setQuality(85);
            writer.write(img);
        }
        return true;
    }();
    (void)made;
    return dir.path();
}

void Thumbnails(benchmark::State& state, const QString& folder, bool wholePage) {
    TNoView view;
    TIllustDlgControl control(view);
    control.SetThumbnailSizer([](int w, int h) { return ThumbnailSize(w, h, 117, 117, 16, true); });
    // Runs before the loop, so the timings cover showing the page and loading thumbnails but not
    // the setup.
    control.Configure(folder, 8, QString(), idDelete);
    for (auto _ : state) {
        control.ShowPage(0);
        if (wholePage) {
            // The load call does the work and returns false when there is nothing left to load,
            // which ends the page.
            while (control.LoadNextThumbnail()) {
            }
        } else {
            control.LoadNextThumbnail();
        }
    }
}

void BM_SuppliedThumbnail(benchmark::State& s) { Thumbnails(s, ProgramDataFolder() + QStringLiteral("/Illust"), false); }
void BM_SuppliedPage(benchmark::State& s) { Thumbnails(s, ProgramDataFolder() + QStringLiteral("/Illust"), true); }
void BM_PhotoThumbnail(benchmark::State& s) { Thumbnails(s, PhotoFolder(), false); }
void BM_PhotoPage(benchmark::State& s) { Thumbnails(s, PhotoFolder(), true); }

void BM_Scan(benchmark::State& state) {
    // The folder is static because the environment variable set below keeps naming it after this
    // function returns, and the function is entered again for each resolution.
    static QTemporaryDir config;
    QFile f(config.filePath(QStringLiteral("dll.conf")));
    if (f.open(QIODevice::WriteOnly)) f.write("test\n");
    // Closing flushes the line to disk before SANE reads the file.
    f.close();
    ::setenv("SANE_CONFIG_DIR", config.path().toUtf8().constData(), 1);
    for (auto _ : state) {
        // A new session per iteration puts opening the device and setting its options into the
        // measured time, along with the scan.
        TScannerSession session;
        session.Open(QStringLiteral("test:0"));
        session.SetOption(QStringLiteral("test-picture"), QStringLiteral("Color pattern"));
        TScanOptions o;
        o.Resolution = int(state.range(0));
        o.Mode = QStringLiteral("Color");
        session.Apply(o);
        const TAcquisition a = session.Acquire();
        benchmark::DoNotOptimize(a.Image.width());
    }
}

}  // namespace

BENCHMARK(BM_SuppliedThumbnail)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SuppliedPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoThumbnail)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform plugin when constructed. A value
    // already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
