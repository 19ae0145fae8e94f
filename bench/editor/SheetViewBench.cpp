// Repainting the whole sheet view of a 65-label sheet, every label holding an address, at 100 %
// offscreen (the goal is one frame, 16 ms). Also the same view in shared design (65 planes of one
// card) and a single label's repaint.

#include "SheetViewKit.h"

#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "editor/SheetEditor.h"
#include "graphics/FontAlias.h"
#include "paper/PaperDef.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

namespace {

struct TView {
    std::unique_ptr<TSheetObject> sheet;
    TTestUnit unit;
    TInterfacedSheetEditor* view = nullptr;
    std::unique_ptr<QWidget> outer;

    explicit TView(bool separate) {
        auto paper = CataloguePaper(QStringLiteral("MB-2065"));
        if (!paper) qFatal("the built catalogue (PAPER0.PPR) is missing");
        sheet = AddressSheet(std::move(paper), separate);
        unit.SetSheet(sheet.get());
        unit.SetCard(&sheet->FrontCards().Items(0));
        view = new TInterfacedSheetEditor(nullptr);
        outer.reset(view->OuterPanel());
        view->SetEditingUnit(&unit);
        outer->resize(1000, 1000);
        outer->show();
        QApplication::processEvents();
    }
    ~TView() { view->SetEditingUnit(nullptr); }
};

void RepaintWholeView(benchmark::State& state) {
    TView v(state.range(0) != 0);
    QImage image(v.outer->size(), QImage::Format_ARGB32_Premultiplied);
    // Once to fill the glyph and font caches, as a view already on the screen has them.
    v.outer->render(&image);
    for (auto _ : state) {
        v.outer->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["planes"] = static_cast<double>(v.view->Planes().size());
}
BENCHMARK(RepaintWholeView)->Arg(1)->Arg(0)->ArgName("separate")->Unit(benchmark::kMillisecond);

void RepaintOneLabel(benchmark::State& state) {
    TView v(true);
    TSheetPlane* plane = v.view->Planes()[10];
    QImage image(plane->size(), QImage::Format_ARGB32_Premultiplied);
    plane->render(&image);
    for (auto _ : state) {
        plane->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(RepaintOneLabel)->Unit(benchmark::kMicrosecond);

}  // namespace
