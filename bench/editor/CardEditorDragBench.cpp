// Dragging 20 selected objects (ten frames, ten lines of Japanese text) across a business card in
// the card editor at 100 %, offscreen: each step is one mouse move of the drag loop through the
// move operator plus the repaint it asks for (the goal is one frame, 16 ms).

#include "SheetViewKit.h"

#include "common/ScriptedPrompt.h"
#include "document/objects/DrawCharacter.h"
#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "document/objects/DrawRectangle.h"
#include "document/properties/CharProperty.h"
#include "document/sheet/CardObject.h"
#include "document/sheet/SheetManager.h"
#include "document/transfer/OleTransferManager.h"
#include "editor/CardEditor.h"
#include "editor/MouseController.h"
#include "graphics/FontAlias.h"
#include "paper/PaperDef.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QTest>

namespace {

std::unique_ptr<TSheetObject> BusinessCard() {
    auto sheet = OneLabelSheet(TCoordPoint(9100, 5500), TCoordPoint(9100, 5500));
    TCardObject& card = sheet->FrontCards().Items(0);
    static const QStringList lines{QStringLiteral(u"株式会社モリバンテラ"), QStringLiteral(u"営業部 第一課"), QStringLiteral(u"山田 太郎"),
                                   QStringLiteral(u"〒100-0005 東京都千代田区丸の内１－１－１"), QStringLiteral(u"TEL 03-1234-5678")};
    for (int i = 0; i < 10; ++i) {
        const int32_t top = 300 + i * 480;
        auto frame = std::make_unique<TDrawRectangle>();
        frame->RectProperty().Rect = TCoordRect(300, top, 4300, top + 420);
        card.AddObject(std::move(frame));
        auto text = std::make_unique<TDrawCharacter>();
        text->RectProperty().Rect = TCoordRect(400, top + 20, 4200, top + 400);
        text->StrListProperty().Lines = QStringList{lines[i % lines.size()]};
        text->CharProperty().FontName = QStringLiteral(u"ＭＳ 明朝");
        text->CharProperty().FontSize = 8;
        card.AddObject(std::move(text));
    }
    card.History().Clear();
    return sheet;
}

void DragTwentyObjects(benchmark::State& state) {
    TScriptedPrompt prompt;
    auto sheet = BusinessCard();
    TCardObject& card = sheet->FrontCards().Items(0);
    TCardEditor editor;
    editor.OuterPanel()->resize(1100, 760);
    editor.OuterPanel()->show();
    editor.SetCard(&card);
    QApplication::processEvents();
    editor.SelectAll();
    if (editor.Selection().Count() != 20) qFatal("20 objects expected");
    const TCoordSystem& system = editor.CoordSystem();
    const QPoint from = system.LogicalToDevice(QPoint(2300, 500));
    const QPoint left = system.LogicalToDevice(QPoint(2500, 600)), right = system.LogicalToDevice(QPoint(6500, 800));
    editor.repaint();  // font and glyph caches filled, as for an editor already on the screen
    int64_t moves = 0, moveNs = 0, paintNs = 0;
    QElapsedTimer clock;
    editor.DragRunner = [&](QDrag& drag, bool& droppedOnSelf) {
        QDragEnterEvent enter(from, Qt::CopyAction | Qt::MoveAction, drag.mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(&editor, &enter);
        for (auto _ : state) {
            // Back and forth across the card, a new point every move.
            const int step = static_cast<int>(moves++ % 64);
            const QPoint at = left + (right - left) * (step < 32 ? step : 63 - step) / 31;
            QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, drag.mimeData(), Qt::LeftButton, {});
            clock.start();
            QApplication::sendEvent(&editor, &move);
            moveNs += clock.nsecsElapsed();
            // The repaint the move asked for, as the event loop does it.
            clock.start();
            QApplication::processEvents();
            paintNs += clock.nsecsElapsed();
        }
        QDropEvent drop(QPointF(from), Qt::CopyAction | Qt::MoveAction, drag.mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(&editor, &drop);
        droppedOnSelf = true;
        return Qt::MoveAction;
    };
    TMouseController::ResetPress();
    QTest::mousePress(&editor, Qt::LeftButton, {}, from);
    QTest::mouseMove(&editor, from + QPoint(2, 2));
    QTest::mouseMove(&editor, from + QPoint(5, 5));
    if (moves == 0) state.SkipWithError("the drag did not start");
    state.counters["objects"] = 20;
    // Wall time of the two halves of a step, per move.
    state.counters["move_ms"] = moves ? moveNs / 1e6 / moves : 0;
    state.counters["paint_ms"] = moves ? paintNs / 1e6 / moves : 0;
    state.counters["editor_px"] = editor.width() * editor.height();
    QTest::mouseRelease(&editor, Qt::LeftButton, {}, from);
}
BENCHMARK(DragTwentyObjects)->Unit(benchmark::kMillisecond);

}  // namespace
