// The document reader on arbitrary bytes: it must refuse what it cannot read without crashing,
// hanging or allocating without bound, and a document it reads must write back stably (reading
// the written document and writing it again gives the same bytes). The program's sheet and card
// classes read it, as in the program: merge information and linked cards included.

#include "FuzzRecord.h"
#include "document/sheet/SheetObject.h"
#include "edition/TVSheetObject.h"
#include "graphics/Canvas.h"
#include "graphics/GraphicsOpe.h"
#include "paper/PaperDef.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>

namespace {

void Initialize() {
    static bool done = false;
    if (done) return;
    done = true;
    // Image backgrounds decode through Qt's image readers.
    static int argc = 1;
    static char name[] = "fuzz_document";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
    RegisterPaperKinds();
    InitializeFuzzShapeRegistry();
    InstallEditionClasses();
}

std::unique_ptr<TSheetObject> Read(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return TSheetObject::ReadDocument(buffer, QStringLiteral("fuzz.vmd"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Initialize();
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::unique_ptr<TSheetObject> sheet;
    try {
        sheet = Read(input);
    } catch (const Exception&) {
        return 0;
    }

    // Whatever was read keeps the card invariants and can be laid out and printed.
    const int labels = sheet->PaperType()->LabelCount();
    const int cards = sheet->SeparateFaces ? labels : 1;
    if (sheet->FrontCards().Count() != cards || sheet->BackCards().Count() != (sheet->BackSide ? cards : 0)) std::abort();
    TLabelGeometry g;
    sheet->GetCardGeometry(sheet->FrontCards().Items(0), g);
    TGraphicsRecorder recording;
    sheet->PrintingInfo.itemCount = labels;
    sheet->PrintSheet(recording, true, 0, false);
    // Played back small, as on a printer: pictures (damaged ones as a red cross) are drawn too.
    {
        QImage image(48, 64, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        TCanvas canvas(painter, true);
        const TRect whole{0, 0, image.width(), image.height()};
        recording.playBack(canvas, TDeviceScale{6, 6}, &whole, TFloatPoint{0, 0});
    }

    // Undecodable text and damaged pictures are kept: every document that reads writes back,
    // and reads again with the same notes.
    const QByteArray once = sheet->SaveToBytes();
    auto reread = Read(once);
    if (reread->SaveToBytes() != once || reread->ReadNotes().Notes() != sheet->ReadNotes().Notes()) std::abort();
    return 0;
}
