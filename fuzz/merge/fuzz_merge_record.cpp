// Object records of the merge kinds (merge text, barcode and image) on arbitrary bytes: they come
// with received documents, so the reader must refuse what it cannot read without crashing or
// allocating without bound; what it reads must write back stably and draw both on the screen
// (placeholders) and on paper without merge data.

#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "document/objects/DrawingContext.h"
#include "document/objects/SharedImageList.h"
#include "foundation/Stream.h"
#include "graphics/GraphicsOpe.h"
#include "merge/PutinInfo.h"
#include "merge/objects/DrawPutin.h"

#include <QByteArray>
#include <QGuiApplication>

#include <cstdlib>

namespace {

QByteArray save(const TDrawObject& object) {
    QByteArray bytes;
    BinaryWriter w(&bytes);
    TSharedImageList shared;
    object.SaveToStream(w, shared);
    return bytes;
}

// Keeps nothing: only the objects' own work counts.
class TNullOutput : public IGraphicsOutput {
public:
    explicit TNullOutput(bool printing) : m_printing(printing) {}
    bool isPrinting() const override { return m_printing; }
    void addElement(std::unique_ptr<TGraphicsElement>) override {}
    void pushClipArea(const TFloatRect&) override {}
    void popClipArea() override {}

private:
    bool m_printing;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_merge_record";
        static char* argv[] = {name, nullptr};
        auto* a = new QGuiApplication(argc, argv);
        InstallMergeObjectKinds();
        RegisterDrawObjKinds(DrawObjManager());
        return a;
    }();
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::unique_ptr<TDrawObject> object;
    try {
        BinaryReader r(input);
        TSharedImageList shared;
        object = ReadObject(r, shared);
    } catch (const Exception&) {
        return 0;
    }
    const QByteArray written = save(*object);
    BinaryReader again(written);
    TSharedImageList shared;
    const auto reread = ReadObject(again, shared);
    if (!again.AtEnd() || save(*reread) != written) std::abort();

    // Without merge data, and with a merge context whose information is missing.
    TDrawingContext plain;
    TDrawingContext merge;
    merge.AddExtension(std::make_unique<TPutinContext>(nullptr));
    for (const TDrawingContext* context : {&plain, &merge})
        for (bool printing : {false, true}) {
            TNullOutput output(printing);
            object->PrintOn(output, TFloatPoint{0, 0}, *context);
        }
    return 0;
}
