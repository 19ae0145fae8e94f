// The main program of the editor benchmarks: an offscreen application with the fonts, the paper
// kinds, the object registry and the clipboard transfer manager the program sets up at start.

#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "document/transfer/OleTransferManager.h"
#include "graphics/FontAlias.h"
#include "paper/PaperDef.h"

#include <benchmark/benchmark.h>

#include <QApplication>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetUpFonts();
    RegisterPaperKinds();
    TDrawObjManager manager;
    TDrawObjManager* previous = TDrawObjManager::Install(&manager);
    RegisterDrawObjKinds(manager);
    TOleTransferManager transfer(QStringLiteral("VDR-CF"), QStringLiteral("VDR-CD"), QStringLiteral(u"モリバンテラ２"));
    TOleTransferManager* previousTransfer = TOleTransferManager::Install(&transfer);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TOleTransferManager::Install(previousTransfer);
    TDrawObjManager::Install(previous);
    return 0;
}
