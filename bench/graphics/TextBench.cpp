// Laying out and drawing the text of 1,000 address labels (postal code, two address lines,
// name with 様), horizontal and vertical, on images at screen and printer resolution and into
// a PDF, through a graphics recorder as printing does.

#include <benchmark/benchmark.h>

#include "graphics/DrawChar.h"
#include "graphics/FontAlias.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <memory>

namespace {

// Shared by the address list, the per-label counter and the PDF page loop, so changing it alters
// the work in every benchmark here.
constexpr int kLabels = 1000;
constexpr float kPoint = float(kMmPerPoint);

struct TAddress {
    QString postal, line1, line2, name;
};

// Builds the same list on every call, so runs can be compared. The parts cycle at different
// lengths: names repeat after 30 entries, while the first address lines are all different, because
// 5, 9, 23 and 41 only come round together after 42435.
std::vector<TAddress> Addresses() {
    static const QString prefectures[] = {QStringLiteral(u"東京都千代田区丸の内"), QStringLiteral(u"大阪府大阪市北区梅田"),
                                          QStringLiteral(u"北海道札幌市中央区北一条西"), QStringLiteral(u"福岡県福岡市博多区博多駅前"),
                                          QStringLiteral(u"愛知県名古屋市中村区名駅")};
    static const QString families[] = {QStringLiteral(u"山田"), QStringLiteral(u"佐藤"), QStringLiteral(u"鈴木"),
                                       QStringLiteral(u"高橋"), QStringLiteral(u"渡辺"), QStringLiteral(u"伊藤")};
    static const QString givens[] = {QStringLiteral(u"太郎"), QStringLiteral(u"花子"), QStringLiteral(u"一郎"),
                                     QStringLiteral(u"美咲"), QStringLiteral(u"健太")};
    std::vector<TAddress> list;
    for (int i = 0; i < kLabels; ++i) {
        TAddress a;
        // Padding keeps the postal code at three and four digits. For i = 13 the parts are 113 and
        // 91, giving 113-0091.
        a.postal = QStringLiteral(u"〒%1-%2").arg(100 + i % 900, 3, 10, QLatin1Char('0')).arg(i * 7 % 10000, 4, 10, QLatin1Char('0'));
        a.line1 = prefectures[i % 5] + QStringLiteral(u"%1丁目%2番%3号").arg(1 + i % 9).arg(1 + i % 23).arg(1 + i % 41);
        a.line2 = QStringLiteral(u"モリバンテラビル%1階").arg(1 + i % 30);
        a.name = families[i % 6] + QStringLiteral(u"　") + givens[i % 5] + QStringLiteral(u"　様");
        list.push_back(a);
    }
    return list;
}

std::unique_ptr<TCharDrawing> Text(const QString& font, float points, QStringList lines) {
    auto d = std::make_unique<TCharDrawing>();
    d->FontName = font;
    // Callers pass a positive size in points; the drawing stores it converted and negated.
    d->CharHeight = -points * kPoint;
    d->Lines = std::move(lines);
    return d;
}

void Add(IGraphicsOutput& out, TFloatRect box, std::unique_ptr<TCharDrawing> d) {
    // The text area lies 1 mm inside the box on each side, so the 86 × 22 box of an address leaves
    // 84 × 20 for text.
    const TFloatRect area{box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1};
    out.addElement(std::make_unique<TDrawCharElement>(box, area, std::move(d)));
}

// A horizontal label of 86 × 42 mm at (x, y).
void RecordLabel(IGraphicsOutput& out, const TAddress& a, float x, float y) {
    auto address = Text(QStringLiteral(u"ＭＳ ゴシック"), 10, {a.postal, a.line1, a.line2});
    address->LineInterval = 1.5f;
    address->WrapMode = true;
    Add(out, {x, y, x + 86, y + 22}, std::move(address));
    // The name box starts 2 mm below the address box, which ends at 22, and reaches down to 38.
    auto name = Text(QStringLiteral(u"ＭＳ 明朝"), 18, {a.name});
    name->CharShift = csCenter;
    Add(out, {x, y + 24, x + 86, y + 38}, std::move(name));
}

// A vertical postcard address of 100 × 148 mm at (x, y).
void RecordPostcard(IGraphicsOutput& out, const TAddress& a, float x, float y) {
    // The three boxes do not overlap: the postal code ends at 18, above the address at 24, and the
    // name ends at 56, left of the address at 66.
    auto postal = Text(QStringLiteral(u"ＭＳ ゴシック"), 16, {a.postal});
    postal->CharShift = csInterval;
    Add(out, {x + 44, y + 10, x + 94, y + 18}, std::move(postal));
    auto address = Text(QStringLiteral(u"ＭＳ 明朝"), 14, {a.line1, a.line2});
    // Both address lines share one upright box, 28 mm wide and 116 mm high.
    address->Vertical = true;
    address->LineInterval = 3;
    Add(out, {x + 66, y + 24, x + 94, y + 140}, std::move(address));
    auto name = Text(QStringLiteral(u"ＭＳ 明朝"), 28, {a.name});
    name->Vertical = true;
    name->CharShift = csInterval;
    Add(out, {x + 36, y + 30, x + 56, y + 130}, std::move(name));
}

// Times the layout alone: no canvas is involved, and the results are only counted.
void BM_LayoutLabels(benchmark::State& state) {
    const std::vector<TAddress> addresses = Addresses();
    const float dpi = 600;
    int64_t runs = 0;
    for (auto _ : state) {
        for (const TAddress& a : addresses) {
            auto d = Text(QStringLiteral(u"ＭＳ ゴシック"), 10, {a.postal, a.line1, a.line2});
            d->WrapMode = true;
            TTextFrame f;
            f.TextArea = {1, 1, 85, 21};
            // The text area above in 600 dpi pixels: 1 mm is 23.6, so 24; 85 mm is 2008 and 21 mm
            // is 496. Change the two together, and with them the dpi. The name is laid out in this
            // same frame.
            f.Area = {24, 24, 2008, 496};
            f.Clip = f.Area;
            f.Scale = {dpi, dpi};
            const TTextLayout l = LayoutCharDrawing(*d, f, FontTextMeasurer());
            auto n = Text(QStringLiteral(u"ＭＳ 明朝"), 18, {a.name});
            n->CharShift = csCenter;
            const TTextLayout ln = LayoutCharDrawing(*n, f, FontTextMeasurer());
            runs += int64_t(l.Runs.size() + ln.Runs.size());
        }
    }
    // The runs add up over all iterations, so they are divided by the iteration count as well as
    // by the number of labels.
    state.counters["chars/label"] = double(runs) / double(state.iterations()) / kLabels;
}
BENCHMARK(BM_LayoutLabels)->Unit(benchmark::kMillisecond);

// Records every label once (as a printed sheet is recorded), then plays each back onto one
// label-sized image: the text of every label is laid out and drawn on each pass.
void DrawOnImage(benchmark::State& state, bool vertical) {
    const std::vector<TAddress> addresses = Addresses();
    const int dpi = int(state.range(0));
    std::vector<std::unique_ptr<TGraphicsRecorder>> labels;
    for (const TAddress& a : addresses) {
        labels.push_back(std::make_unique<TGraphicsRecorder>());
        if (vertical)
            RecordPostcard(*labels.back(), a, 0, 0);
        else
            RecordLabel(*labels.back(), a, 0, 0);
    }
    // The 40 mm height covers the label's lowest box, which ends at 38 mm.
    const float w = vertical ? 100 : 86, h = vertical ? 148 : 40;
    // Fractions are cut off, so a horizontal label at 96 dpi becomes 325 × 151 pixels.
    QImage image(int(w * dpi / 25.3999f), int(h * dpi / 25.3999f), QImage::Format_RGB32);
    // Cleared once, ahead of the timing; each later label and pass draws over the same pixels.
    image.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&image);
        TCanvas canvas(painter);
        canvas.SetResolution(dpi, dpi);
        for (const auto& label : labels) label->playBack(canvas, {float(dpi), float(dpi)}, nullptr, {});
    }
}

void BM_DrawLabels(benchmark::State& state) { DrawOnImage(state, false); }
// The arguments are the resolutions that DrawOnImage reads through state.range(0).
BENCHMARK(BM_DrawLabels)->Arg(96)->Arg(600)->Unit(benchmark::kMillisecond);

void BM_DrawPostcardsVertical(benchmark::State& state) { DrawOnImage(state, true); }
BENCHMARK(BM_DrawPostcardsVertical)->Arg(96)->Arg(600)->Unit(benchmark::kMillisecond);

// All labels into a PDF at 600 dpi, twelve to an A4 page.
void BM_PdfLabels(benchmark::State& state) {
    const std::vector<TAddress> addresses = Addresses();
    for (auto _ : state) {
        // A new buffer for each iteration, so the size reported below is that of one document, not
        // a running total.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            // The inner scope ends the painter and then the writer before the buffer is measured,
            // so the size includes what is written when the PDF is finished.
            QPdfWriter pdf(&buffer);
            pdf.setResolution(600);
            QPainter painter(&pdf);
            TCanvas canvas(painter);
            canvas.SetResolution(600, 600);
            // 1000 labels at twelve a page make 84 pages; the last holds the remaining four.
            for (int page = 0; page * 12 < kLabels; ++page) {
                // The writer already has its first page when painting begins, so a new one is
                // needed only from the second on.
                if (page > 0) pdf.newPage();
                // One recorder per page, so playback draws this page's labels and no earlier ones.
                TGraphicsRecorder recorder;
                // Labels fill two columns 96 mm apart and six rows 46 mm apart. For j = 11 that is
                // column 1, row 5, so the corner is at (106, 240). The second condition stops the
                // short last page at the end of the list.
                for (int j = 0; j < 12 && page * 12 + j < kLabels; ++j)
                    RecordLabel(recorder, addresses[size_t(page * 12 + j)], 10 + (j % 2) * 96, 10 + (j / 2) * 46);
                recorder.playBack(canvas, {600, 600}, nullptr, {});
            }
        }
        state.counters["PDF KiB"] = double(buffer.size()) / 1024;
    }
}
BENCHMARK(BM_PdfLabels)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Comes after the application object, which Qt's font database needs, and before any benchmark
    // asks for a font by name.
    SetUpFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
