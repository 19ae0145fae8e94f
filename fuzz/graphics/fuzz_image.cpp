// Picture data from files, documents and database fields: detection, every decoder, the
// stored form and drawing must never crash, hang or allocate without bound.

#include "foundation/Stream.h"
#include "graphics/HyperGraphic.h"
#include "graphics/Illust.h"

#include <QGuiApplication>
#include <QPainter>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_image";
        static char* argv[] = {name, nullptr};
        SetImagePixelLimit(4'000'000);
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        auto graphic = CreateGraphicFromBytes(bytes);
        QImage out(64, 48, QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter p(&out);
        TImageDrawRequest req{{0, 0, 64, 48}, {0, 0, 64, 48}, nullptr, TCanvasKind::Screen};
        graphic->SetTransparent(graphic->CanTransparent());
        graphic->Draw(p, req);
        p.end();
        (void)graphic->SaveData();
    } catch (const Exception&) {
    }
    // The same bytes as the stored form of an illustration: a record whose length is intact
    // reads, and a picture that does not decode is kept, drawn as a red cross and written back
    // exactly as it was read.
    try {
        BinaryReader r(bytes);
        auto illust = TIllust::FromStream(r);
        if (illust->IsDamaged()) {
            QByteArray written;
            BinaryWriter w(&written);
            illust->SaveToStream(w);
            if (written != bytes.left(r.Pos())) std::abort();
            QImage out(16, 12, QImage::Format_RGB32);
            QPainter p(&out);
            illust->Draw(p, {0, 0, 16, 12}, nullptr, false, {0, 0, 16, 12}, TCanvasKind::Printer);
        }
    } catch (const Exception&) {
    }
    return 0;
}

// Fontconfig keeps its caches until the process ends; those are not leaks of the readers.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
