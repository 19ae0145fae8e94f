/*
 * Finds the picture inside OLE field data and returns it as a graphic. CreateGraphicFromOleData
 * decides where the OLE 1 records start, either behind the signature header or at byte 0, and
 * WalkOle1 reads them one after another until one yields a picture. TOleReader holds the position
 * for that walk: a read that does not fit fails and returns false, which ends the walk with
 * nullptr. BitmapFrom and MetafileFrom turn the bytes found into a graphic.
 */
#include "graphics/OleImage.h"

#include "graphics/BmpCodec.h"
#include "graphics/HyperBitmap.h"
#include "graphics/HyperImage.h"
#include "graphics/HyperMetafile.h"
#include "graphics/ImageBytes.h"
#include "graphics/MetafilePlayer.h"

using namespace imagebytes;

namespace {

constexpr uint16_t kAccessOleSignature = 7189;  // 0x1C15
constexpr uint16_t kOle1Version = 1281;         // 0x0501
constexpr uint32_t kFormatLinked = 1, kFormatEmbedded = 2, kFormatPresentation = 5;

class TOleReader {
public:
    explicit TOleReader(QByteArrayView d, int64_t pos) : m_d(d), m_pos(pos) {}
    // Tested before the position moves, so m_pos does not pass the end by reading. The sum is 64
    // bits wide, so a 32-bit length near its maximum cannot wrap.
    bool Has(int64_t n) const { return n >= 0 && m_pos + n <= m_d.size(); }
    bool U32(uint32_t& v) {
        if (!Has(4)) return false;
        v = imagebytes::U32(m_d, m_pos);
        m_pos += 4;
        return true;
    }
    // A length-prefixed ANSI string (the length counts the closing zero).
    bool String(QByteArray& s) {
        uint32_t n;
        if (!U32(n) || !Has(n)) return false;
        s = QByteArray(m_d.data() + m_pos, n);
        while (!s.isEmpty() && s.endsWith('\0')) s.chop(1);
        m_pos += n;
        return true;
    }
    // The view shares the memory of the field data and copies nothing, so it must not outlive that
    // data.
    bool Bytes(uint32_t n, QByteArrayView& out) {
        if (!Has(n)) return false;
        out = m_d.sliced(m_pos, n);
        m_pos += n;
        return true;
    }
    bool AtEnd() const { return m_pos >= m_d.size(); }

private:
    QByteArrayView m_d;
    int64_t m_pos;
};

// Native data that starts with "BM" is already a whole BMP file; other data is taken as a packed
// DIB and first gets a file header.
std::unique_ptr<THyperGraphic> BitmapFrom(QByteArrayView native) {
    if (native.size() >= 2 && native[0] == 'B' && native[1] == 'M')
        return std::make_unique<THyperBitmap>(THyperImage::LoadFromBytes(QByteArray(native.data(), native.size())));
    QByteArray file = PackedDibToBmpFile(native);
    return std::make_unique<THyperBitmap>(THyperImage::LoadFromBytes(file));
}

// METAFILEPICT data: mm, xExt, yExt, hMF (16 bits each), then the metafile bits.
std::unique_ptr<THyperGraphic> MetafileFrom(QByteArrayView pict) {
    // 8 bytes for the four words plus 18 for the standard WMF header; anything shorter cannot hold
    // a metafile.
    if (pict.size() < 8 + 18) return nullptr;
    const int mm = I16(pict, 0), xExt = I16(pict, 2), yExt = I16(pict, 4);
    QByteArray wmf = MakePlaceableWmf(pict.sliced(8), mm, xExt, yExt);
    return THyperMetafile::LoadFromBytes(wmf);
}

std::unique_ptr<THyperGraphic> WalkOle1(QByteArrayView d, int64_t pos) {
    TOleReader r(d, pos);
    // At most 64 records are walked, which bounds the time spent on data made of many tiny
    // records.
    for (int guard = 0; guard < 64 && !r.AtEnd(); ++guard) {
        uint32_t version, format;
        if (!r.U32(version) || (version & 0xFFFF) != kOle1Version || !r.U32(format)) return nullptr;
        QByteArray className;
        if (format == kFormatEmbedded || format == kFormatLinked) {
            QByteArray topic, item;
            if (!r.String(className) || !r.String(topic) || !r.String(item)) return nullptr;
            if (format == kFormatLinked) {
                QByteArray network;
                uint32_t reserved, updates;
                if (!r.String(network) || !r.U32(reserved) || !r.U32(updates)) return nullptr;
                continue;
            }
            uint32_t size;
            QByteArrayView native;
            // The native data is read for other classes too, because that moves the reader on to
            // the presentation record behind it, which may hold the picture.
            if (!r.U32(size) || !r.Bytes(size, native)) return nullptr;
            if (className == "PBrush") return BitmapFrom(native);
        } else if (format == kFormatPresentation) {
            if (!r.String(className)) return nullptr;
            uint32_t width, height, size;
            if (className == "METAFILEPICT" || className == "DIB" || className == "BITMAP") {
                QByteArrayView data;
                if (!r.U32(width) || !r.U32(height) || !r.U32(size) || !r.Bytes(size, data)) return nullptr;
                if (className == "METAFILEPICT") return MetafileFrom(data);
                if (className == "DIB") return BitmapFrom(data);
            } else {
                // A registered clipboard format: its number (and name when 0), then the data.
                uint32_t clipFormat;
                if (!r.U32(clipFormat)) return nullptr;
                if (clipFormat == 0) {
                    QByteArray name;
                    if (!r.String(name)) return nullptr;
                }
                QByteArrayView data;
                if (!r.U32(size) || !r.Bytes(size, data)) return nullptr;
            }
        } else {
            return nullptr;
        }
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<THyperGraphic> CreateGraphicFromOleData(QByteArrayView data) {
    try {
        if (data.size() >= 4 && U16(data, 0) == kAccessOleSignature) {
            const uint16_t headerSize = U16(data, 2);
            // Below 4 the header would overlap its own signature and size words; at the data size
            // or above no record could follow.
            if (headerSize < 4 || headerSize >= data.size()) return nullptr;
            return WalkOle1(data, headerSize);
        }
        // Bytes 1 and 5 are the low word 0x0501 of a record's version, so the records start at
        // once.
        if (data.size() >= 8 && U8(data, 0) == 1 && U8(data, 1) == 5) return WalkOle1(data, 0);
    } catch (const Exception&) {
        return nullptr;
    }
    return nullptr;
}
