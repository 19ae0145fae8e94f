// Text object records on arbitrary bytes (the input is the record after its kind word): the
// reader must refuse what it cannot read without crashing or allocating without bound; what it
// reads must write back stably and draw on a small image, whatever sizes, spacing, rotation and
// lines the record holds.

#include "FuzzRecord.h"
#include "document/objects/DrawCharacter.h"
#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawingContext.h"
#include "graphics/Canvas.h"
#include "graphics/FontAlias.h"
#include "graphics/GraphicsOpe.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <iterator>

namespace {

// The names a record's font is drawn under: the faces installed here, with and without
// internal leading, the vertical "@" spelling and a name no font has.
const QString kFonts[] = {QStringLiteral(u"ＭＳ ゴシック"), QStringLiteral(u"ＭＳ 明朝"), QStringLiteral("DejaVu Sans"),
                          QStringLiteral("OCR-B"), QStringLiteral(u"@ＭＳ ゴシック"), QStringLiteral("No Such Font")};

}  // namespace

// Qt hands the derived drawing faces to fontconfig, which keeps patterns nothing frees; that
// one-time memory of the font set-up is not the reader's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// The application, the registry and the font caches are made before the first input (they live
// for the program), so that the leak check sees only what one record leaves behind.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_text_record";
        static char* argv[] = {name, nullptr};
        auto* a = new QGuiApplication(argc, argv);
        SetUpFonts();
        RegisterDrawObjKinds(DrawObjManager());
        for (const QString& name : kFonts) {
            TDrawCharacter warm;
            warm.RectProperty().Rect = TCoordRect(0, 0, 1000, 1000);
            warm.StrListProperty().Lines = {QStringLiteral(u"あA1")};
            warm.CharProperty().FontName = name;
            for (bool vertical : {false, true}) {
                warm.CharProperty().Vertical = vertical;
                QImage image(40, 40, QImage::Format_RGB32);
                QPainter painter(&image);
                TCanvas canvas(painter);
                const TRect whole{0, 0, 40, 40};
                TCanvasWrapper output(canvas, whole, TDeviceScale{96, 96}, &whole);
                TDrawingContext context;
                warm.PrintOn(output, TFloatPoint{0, 0}, context);
            }
        }
        return a;
    }();
    (void)app;
    // The application object is never destroyed, so the font caches made above would be torn
    // down after Qt's own; the run ends before they are.
    std::atexit([] { std::_Exit(0); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray input("\x02\x00", 2);
    input.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto object = ReadFuzzRecord(input);
    if (!object) return 0;
    auto* text = dynamic_cast<TDrawCharacter*>(object.get());
    if (!text) std::abort();
    RequireStableRecord(*object);

    // Drawn at 96 dpi on a card-sized image, under one of the known font names.
    TCharProperty& c = text->CharProperty();
    c.FontName = kFonts[qHash(c.FontName) % std::size(kFonts)];
    QImage image(344, 208, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        TCanvas canvas(painter);
        canvas.SetResolution(96, 96);
        const TRect whole{0, 0, image.width(), image.height()};
        TCanvasWrapper output(canvas, whole, TDeviceScale{96, 96}, &whole);
        TDrawingContext context;
        text->PrintOn(output, TFloatPoint{0, 0}, context);
    }
    return 0;
}
