// Object records of rectangles, ellipses and lines on arbitrary bytes, with the program's kinds:
// the reader must refuse what it cannot read (styles out of range included) without crashing,
// and what it reads must write back stably and answer its boxes and hit tests without
// overflowing.

#include "FuzzRecord.h"
#include "document/objects/DrawLine.h"
#include "document/objects/DrawObjKinds.h"

#include <QByteArray>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (RegisterDrawObjKinds(DrawObjManager()), true);
    (void)registered;
    const auto object = ReadFuzzRecord(QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!object) return 0;

    TCoordSystem screen;
    screen.LogicalWidth = 9100;
    screen.LogicalHeight = 5500;
    screen.DeviceWidth = 344;
    screen.DeviceHeight = 208;
    TRect device;
    object->GetBoundingBox(screen, device);
    (void)object->HitTest(screen, QPoint(10, 10));
    (void)object->IsInsideRect(screen, TRect{0, 0, 100, 100});
    if (auto* line = dynamic_cast<TDrawLine*>(object.get())) {
        TLineElement element({1, 1}, line->LineProperty(), line->ArrowProperty(), line->StEdProperty());
        TFloatRect box;
        element.getDrawingBox(box);
    }

    RequireStableRecord(*object);
    return 0;
}
