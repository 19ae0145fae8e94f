// The document reader on arbitrary bytes: it must refuse what it cannot read without crashing,
// hanging or allocating without bound, and a document it reads must write back stably (reading
// the written document and writing it again gives the same bytes).

#include "document/objects/DrawGroup.h"
#include "document/objects/DrawObjManager.h"
#include "document/objects/DrawRectShape.h"
#include "document/sheet/SheetObject.h"
#include "foundation/Codec.h"
#include "graphics/GraphicsOpe.h"
#include "paper/PaperDef.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>

#include <cstdlib>

namespace {

// A rectangle-shaped kind with the flag and rectangle properties, at the rectangle's number.
class TFuzzShape : public TDrawRectShape {
public:
    static const TDrawObjectClass& Class() {
        static const TDrawObjectClass cls{"TFuzzShape", &ConstructDrawObject<TFuzzShape>};
        return cls;
    }
    const TDrawObjectClass& GetClass() const override { return Class(); }
    void PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext&) override {
        DrawInvalid(output, offset, QString());
    }
};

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
    std::vector<const TDrawObjectClass*> classes(12, nullptr);
    classes[0] = &TDrawGroup::Class();
    classes[3] = &TFuzzShape::Class();
    QStringList names;
    for (int i = 0; i < 12; ++i) names << QString::number(i);
    DrawObjManager().Initialize(classes, names);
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

    QByteArray once;
    try {
        once = sheet->SaveToBytes();
    } catch (const ECodecException&) {
        // A text read as U+FFFD has no Shift-JIS form: such a document cannot be written back.
        return 0;
    }
    auto reread = Read(once);
    if (reread->SaveToBytes() != once) std::abort();
    return 0;
}
