#pragma once
// Byte fields of the property records (pen style, brush style, fill kind, gradient pattern,
// arrow kind) are stored as Words; only the low byte counts. A value outside the field's
// range is a malformed file: it would otherwise index the drawing tables out of bounds.

#include "foundation/Exceptions.h"
#include "foundation/Stream.h"

#include <cstdint>

// Reads the Word, keeps its low byte and checks it is at most highest; raises
// EDataFileException "データファイルが不正です" otherwise.
inline uint8_t ReadStyleByte(BinaryReader& r, uint8_t highest) {
    const uint8_t value = static_cast<uint8_t>(r.ReadWord() & 0xFF);
    if (value > highest) throw EDataFileException();
    return value;
}
