#pragma once
// What the object-record fuzz targets share: writing a record, and requiring that a written
// record reads back to exactly the same bytes (a difference aborts, so libFuzzer reports it).

#include "document/objects/DrawObjManager.h"
#include "document/objects/SharedImageList.h"
#include "foundation/Stream.h"

#include <QByteArray>

#include <cstdlib>
#include <memory>

inline QByteArray SaveRecord(const TDrawObject& object) {
    QByteArray bytes;
    BinaryWriter w(&bytes);
    TSharedImageList shared;
    object.SaveToStream(w, shared);
    return bytes;
}

// Writes the object, reads the record once more and requires it to be read whole and to write
// the same bytes. Answers the object read back, or none when the object cannot be stored (text
// read from bytes that were not Shift-JIS holds U+FFFD, which the save refuses with its message).
inline std::unique_ptr<TDrawObject> RequireStableRecord(const TDrawObject& object, QByteArray* writtenOut = nullptr) {
    QByteArray written;
    try {
        written = SaveRecord(object);
    } catch (const Exception&) {
        return nullptr;
    }
    if (writtenOut) *writtenOut = written;
    BinaryReader again(written);
    TSharedImageList shared;
    auto reread = ReadObject(again, shared);
    if (!again.AtEnd() || SaveRecord(*reread) != written) std::abort();
    return reread;
}
