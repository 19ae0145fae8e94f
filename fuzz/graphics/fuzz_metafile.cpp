// The metafile player over arbitrary records: a placeable WMF or EMF header is put in front
// of the input, so that the fuzzer spends its time in the record walk and the drawing.

#include "graphics/ImageBytes.h"
#include "graphics/MetafilePlayer.h"

#include <QGuiApplication>
#include <QPainter>

#include <cstdint>
#include <cstring>

namespace {
using imagebytes::PutU16;
using imagebytes::PutU32;

QByteArray WmfHeader() {
    QByteArray b;
    PutU32(b, 0x9AC6CDD7u);
    PutU16(b, 0);
    PutU16(b, 0);
    PutU16(b, 0);
    PutU16(b, 1000);
    PutU16(b, 1000);
    PutU16(b, 1000);
    PutU32(b, 0);
    uint16_t sum = 0;
    for (int i = 0; i < 10; ++i) sum ^= static_cast<uint16_t>(static_cast<uint8_t>(b[2 * i]) | (static_cast<uint8_t>(b[2 * i + 1]) << 8));
    PutU16(b, sum);
    PutU16(b, 1);
    PutU16(b, 9);
    PutU16(b, 0x0300);
    PutU32(b, 0);
    PutU16(b, 16);
    PutU32(b, 0);
    PutU16(b, 0);
    return b;
}

QByteArray EmfHeader() {
    QByteArray b;
    PutU32(b, 1);
    PutU32(b, 108);
    for (int v : {0, 0, 100, 100, 0, 0, 2646, 2646}) PutU32(b, static_cast<uint32_t>(v));
    PutU32(b, 0x464D4520u);
    PutU32(b, 0x10000);
    PutU32(b, 0);
    PutU32(b, 0);
    PutU16(b, 16);
    PutU16(b, 0);
    PutU32(b, 0);
    PutU32(b, 0);
    PutU32(b, 0);
    for (int v : {1024, 768, 320, 240, 0, 0, 0, 320000, 240000}) PutU32(b, static_cast<uint32_t>(v));
    return b;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_metafile";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    if (size < 1) return 0;
    QByteArray bytes = (data[0] & 1) ? EmfHeader() : WmfHeader();
    bytes.append(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    QImage out(96, 96, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    TMetafilePlayer::CheckRecords(bytes);
    TMetafilePlayer::Play(p, bytes, QRectF(0, 0, 96, 96));
    p.end();
    return 0;
}

// Fontconfig keeps its caches until the process ends; those are not leaks of the readers.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
