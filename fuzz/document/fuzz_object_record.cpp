// The object record reader on arbitrary bytes: it must refuse what it cannot read without
// crashing, hanging or allocating without bound, and what it reads must write back stably
// (reading the written record and writing it again gives the same bytes).

#include "FuzzRecord.h"

#include <QByteArray>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InitializeFuzzShapeRegistry();
    const auto object = ReadFuzzRecord(QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!object) return 0;

    // Whatever was read has a box: no empty group gets through.
    TCoordRect box;
    object->GetCoordBox(box);
    TCoordSystem screen;
    screen.LogicalWidth = 9100;
    screen.LogicalHeight = 5500;
    screen.DeviceWidth = 344;
    screen.DeviceHeight = 208;
    TRect device;
    object->GetBoundingBox(screen, device);
    (void)object->HitTest(screen, QPoint(10, 10));

    QByteArray once;
    auto reread = RequireStableRecord(*object, &once);
    auto copy = CloneObject(*reread);
    if (SaveRecord(*copy) != once) std::abort();
    return 0;
}
