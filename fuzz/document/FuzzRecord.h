#pragma once
// What the object-record and document fuzz targets share: a rectangle-shaped stand-in kind and
// a registry holding it, reading one record from the input, writing a record, and requiring
// that a record that reads writes back and reads again to exactly the same bytes (a difference
// or a refused save aborts, so libFuzzer reports it: undecodable text and damaged pictures are
// kept, so every record that reads can be stored again).

#include "document/objects/DrawGroup.h"
#include "document/objects/DrawObjManager.h"
#include "document/objects/DrawRectShape.h"
#include "document/objects/SharedImageList.h"
#include "foundation/Stream.h"

#include <QByteArray>
#include <QStringList>

#include <cstdlib>
#include <memory>
#include <vector>

// A rectangle-shaped kind with the flag and rectangle properties, at the rectangle's number; it
// draws as the placeholder of an object without content.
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

// Kinds as the program numbers them; only the group and TFuzzShape (as 3) have a class.
inline void InitializeFuzzShapeRegistry() {
    if (DrawObjManager().Initialized()) return;
    std::vector<const TDrawObjectClass*> classes(12, nullptr);
    classes[0] = &TDrawGroup::Class();
    classes[3] = &TFuzzShape::Class();
    QStringList names;
    for (int i = 0; i < 12; ++i) names << QString::number(i);
    DrawObjManager().Initialize(classes, names);
}

// One object record read from the input, or none when the reader refuses it.
inline std::unique_ptr<TDrawObject> ReadFuzzRecord(const QByteArray& input) {
    try {
        BinaryReader r(input);
        TSharedImageList shared;
        return ReadObject(r, shared);
    } catch (const Exception&) {
        return nullptr;
    }
}

inline QByteArray SaveRecord(const TDrawObject& object) {
    QByteArray bytes;
    BinaryWriter w(&bytes);
    TSharedImageList shared;
    object.SaveToStream(w, shared);
    return bytes;
}

// Writes the object (which must succeed), reads the record once more and requires it to be read
// whole and to write the same bytes. Answers the object read back.
inline std::unique_ptr<TDrawObject> RequireStableRecord(const TDrawObject& object, QByteArray* writtenOut = nullptr) {
    const QByteArray written = SaveRecord(object);
    if (writtenOut) *writtenOut = written;
    BinaryReader again(written);
    TSharedImageList shared;
    auto reread = ReadObject(again, shared);
    if (!again.AtEnd() || SaveRecord(*reread) != written) std::abort();
    return reread;
}
