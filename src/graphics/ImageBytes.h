#pragma once
// Little-endian field access on a byte view, bounded: a read past the end answers 0 and the
// callers check lengths before reading.

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace imagebytes {

inline uint8_t U8(QByteArrayView d, int64_t pos) {
    return pos >= 0 && pos < d.size() ? static_cast<uint8_t>(d[pos]) : 0;
}
inline uint16_t U16(QByteArrayView d, int64_t pos) {
    return static_cast<uint16_t>(U8(d, pos) | (U8(d, pos + 1) << 8));
}
inline uint32_t U32(QByteArrayView d, int64_t pos) {
    return static_cast<uint32_t>(U16(d, pos)) | (static_cast<uint32_t>(U16(d, pos + 2)) << 16);
}
inline int16_t I16(QByteArrayView d, int64_t pos) { return static_cast<int16_t>(U16(d, pos)); }
inline int32_t I32(QByteArrayView d, int64_t pos) { return static_cast<int32_t>(U32(d, pos)); }

inline void PutU16(QByteArray& b, uint16_t v) {
    b.append(static_cast<char>(v & 0xFF));
    b.append(static_cast<char>(v >> 8));
}
inline void PutU32(QByteArray& b, uint32_t v) {
    PutU16(b, static_cast<uint16_t>(v & 0xFFFF));
    PutU16(b, static_cast<uint16_t>(v >> 16));
}

}  // namespace imagebytes
