// Printing a 24-label A4 sheet of Japanese address labels (postal code, two address lines,
// name with 様; each label its own card) to a PDF file: 100 pages through the sheet's print
// document, the commander and the PDF device at 600 dpi, with the normal strategy (playback on
// the PDF canvas) and the bitmap strategy (24-bit bands). peak_rss_MB is the process's peak:
// run one benchmark per process (--benchmark_filter) to read it for that strategy.
//
// --save-document FILE writes the sheet as a document for timed `moribantera-cli print` runs.

#include <benchmark/benchmark.h>

#include "document/objects/DrawCharacter.h"
#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "document/sheet/PrintedSide.h"
#include "document/sheet/SheetManager.h"
#include "document/sheet/SheetObject.h"
#include "edition/PrintDocument.h"
#include "graphics/FontAlias.h"
#include "paper/PaperDef.h"
#include "../common/AddressPaper.h"
#include "printing/PdfPrinterDevice.h"
#include "printing/PrintCommander.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstring>

namespace {

constexpr int kPages = 100;

void AddText(TCardObject& card, TCoordRect rect, const QString& line, int points, const QString& font = QStringLiteral(u"ＭＳ ゴシック")) {
    auto text = std::make_unique<TDrawCharacter>();
    text->RectProperty().Rect = rect;
    text->StrListProperty().Lines = {line};
    text->CharProperty().FontSize = points;
    text->CharProperty().FontName = font;
    card.AddObject(std::move(text));
}

std::unique_ptr<TSheetObject> AddressSheet() {
    static const QString cities[] = {QStringLiteral(u"東京都千代田区丸の内"), QStringLiteral(u"大阪府大阪市北区梅田"),
                                     QStringLiteral(u"北海道札幌市中央区北一条西"), QStringLiteral(u"福岡県福岡市博多区博多駅前"),
                                     QStringLiteral(u"愛知県名古屋市中村区名駅")};
    static const QString names[] = {QStringLiteral(u"山田　太郎　様"), QStringLiteral(u"佐藤　花子　様"), QStringLiteral(u"鈴木　一郎　様"),
                                    QStringLiteral(u"高橋　美咲　様"), QStringLiteral(u"渡辺　健太　様"), QStringLiteral(u"伊藤　由美　様")};
    RegisterPaperKinds();
    auto sheet = SheetManager().NewSheet();
    sheet->SetPaper(Paper24(), true, false, false);
    for (int i = 0; i < 24; ++i) {
        TCardObject& card = sheet->FrontCards().Items(i);
        AddText(card, TCoordRect(400, 300, 6600, 800), QStringLiteral(u"〒%1-%2").arg(100 + i * 37 % 900).arg(i * 1237 % 10000, 4, 10, QLatin1Char('0')), 9);
        AddText(card, TCoordRect(400, 900, 6600, 1400), cities[i % 5] + QStringLiteral(u"%1丁目%2番%3号").arg(1 + i % 9).arg(1 + i % 23).arg(1 + i % 41), 9);
        AddText(card, TCoordRect(400, 1450, 6600, 1950), QStringLiteral(u"モリバンテラビル%1階").arg(1 + i % 30), 9);
        AddText(card, TCoordRect(400, 2200, 6600, 3300), names[i % 6], 16, QStringLiteral(u"ＭＳ 明朝"));
    }
    sheet->PrintingInfo.repeatCount = kPages;  // one card per label: 100 pages
    return sheet;
}

double PeakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

void PrintToPdf(benchmark::State& state, bool bitmap) {
    auto sheet = AddressSheet();
    sheet->PrintingInfo.bitmapMode = bitmap;
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("labels.pdf"));
    TConsolePrompt prompt;
    for (auto _ : state) {
        TPrintDocument document(*sheet);
        TPdfPrinterDevice pdf(out, PrintedPaperSize(*sheet), 600);
        TPrintCommander commander(pdf, prompt);
        if (commander.Print(document) != kPages || !pdf.Finish()) state.SkipWithError("printing failed");
    }
    state.counters["pages"] = kPages;
    state.counters["pdf_MB"] = QFileInfo(out).size() / 1048576.0;
    state.counters["peak_rss_MB"] = PeakRssMb();
}

void BM_PrintNormal(benchmark::State& state) { PrintToPdf(state, false); }
void BM_PrintBitmap(benchmark::State& state) { PrintToPdf(state, true); }

BENCHMARK(BM_PrintNormal)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PrintBitmap)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    SetUpFonts();
    if (!DrawObjManager().Initialized()) RegisterDrawObjKinds(DrawObjManager());
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--save-document") == 0) return AddressSheet()->SaveToFile(QString::fromLocal8Bit(argv[i + 1])) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
