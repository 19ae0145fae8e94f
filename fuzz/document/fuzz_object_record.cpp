// The object record reader on arbitrary bytes: it must refuse what it cannot read without
// crashing, hanging or allocating without bound, and what it reads must write back stably
// (reading the written record and writing it again gives the same bytes).

#include "FuzzRecord.h"
#include "document/objects/DrawGroup.h"
#include "document/objects/DrawObjManager.h"
#include "document/objects/DrawRectShape.h"
#include "document/objects/SharedImageList.h"
#include "foundation/Stream.h"

#include <QByteArray>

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
};

void InitializeRegistry() {
    static bool done = false;
    if (done) return;
    done = true;
    // Kinds as the program numbers them; only the group and one rectangle-shaped kind have a class.
    std::vector<const TDrawObjectClass*> classes(12, nullptr);
    classes[0] = &TDrawGroup::Class();
    classes[3] = &TFuzzShape::Class();
    QStringList names;
    for (int i = 0; i < 12; ++i) names << QString::number(i);
    DrawObjManager().Initialize(classes, names);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InitializeRegistry();
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::unique_ptr<TDrawObject> object;
    try {
        BinaryReader r(input);
        TSharedImageList shared;
        object = ReadObject(r, shared);
    } catch (const Exception&) {
        return 0;
    }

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
    if (!reread) return 0;
    auto copy = CloneObject(*reread);
    if (SaveRecord(*copy) != once) std::abort();
    return 0;
}
