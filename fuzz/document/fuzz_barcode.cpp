// Barcode data of every symbology on arbitrary bytes, encoded and drawn into boxes of any size
// (zero included) and rotation, on the screen and as printed: nothing may crash, hang or
// overflow, and an EAN/UPC symbol never has more modules than its layout.

#include "document/barcode/BarcodeEncoder.h"
#include "document/barcode/BarcodeGraphicsElement.h"
#include "graphics/FontAlias.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_barcode";
        static char* argv[] = {name, nullptr};
        auto* a = new QGuiApplication(argc, argv);
        SetUpFonts();
        return a;
    }();
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    const int symbology = data[0] % kSymbologyCount;
    const int flags = data[1];
    const float width = data[2] * 0.5f, height = data[3] * 0.25f;  // up to 127.5 × 63.75 mm
    const QChar start = QChar(data[4]), stop = QChar(data[5]);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 6), static_cast<qsizetype>(size - 6));
    if (text.size() > 2000) return 0;

    TBarcodeRequest r;
    r.Symbology = symbology;
    r.Data = text;
    r.CheckDigit = flags & 1;
    r.StartChar = start;
    r.StopChar = stop;
    r.QrLevel = (flags >> 4) & 3;
    r.QrUtf8 = flags & 64;
    const TBarcodeSymbol s = EncodeBarcode(r);
    if (!s.Refused && s.Family == TBarcodeFamily::EanUpc && s.Modules.size() > 113) std::abort();

    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        TCanvas canvas(painter);
        const TRect whole{0, 0, 160, 120};
        const TRect box{20, 20, 140, 100};
        TCanvasWrapper output(canvas, box, TDeviceScale{48, 48}, &whole);
        TBarcodeGraphicsElement element({0, 0, width, height}, (flags >> 1) & 7, stop, start, flags & 1, flags & 128,
                                        text, (flags & 8) ? 0x00FFFF : clNone, (flags >> 2) & 3, symbology, flags & 32);
        element.QrLevel = r.QrLevel;
        element.QrUtf8 = r.QrUtf8;
        element.QrQuietZone = flags & 15;
        element.drawOn(output.Context());
    }
    return 0;
}
