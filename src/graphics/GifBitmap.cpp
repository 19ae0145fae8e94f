/*
 * Turns GIF bytes into an opaque picture plus a transparency flag and colour. The bytes are gone
 * through twice: a walk over the blocks first proves that the first image is complete and finds
 * its transparent colour, then Qt decodes the pixels and that colour replaces the see-through
 * ones. A failure in either pass ends in the same exception.
 */
#include "graphics/GifBitmap.h"

#include "graphics/ImageBytes.h"

#include <QBuffer>
#include <QImageReader>

#include <cstring>

using namespace imagebytes;

namespace {

[[noreturn]] void Undecodable() { throw EHyperGraphicException(UndecodableImageMessage()); }

struct TGifFrameInfo {
    int ScreenWidth = 0, ScreenHeight = 0;
    bool HasTransparent = false;
    // Stays black when the transparent index has no colour table entry; see-through pixels then
    // come out black.
    QRgb TransparentRgb = qRgb(0, 0, 0);
};

// Skips a run of data sub-blocks starting at pos; false when they run past the end.
bool SkipSubBlocks(QByteArrayView d, int64_t& pos) {
    while (true) {
        if (pos >= d.size()) return false;
        int n = U8(d, pos++);
        if (n == 0) return true;
        // This may carry pos past the end; the size check at the top of the loop catches that
        // before the next read.
        pos += n;
    }
}

// Walks the blocks up to the end of the first image; false when the file is incomplete.
bool ScanFirstFrame(QByteArrayView d, TGifFrameInfo& info) {
    if (d.size() < 13 || std::memcmp(d.data(), "GIF", 3) != 0) return false;
    info.ScreenWidth = U16(d, 6);
    info.ScreenHeight = U16(d, 8);
    int packed = U8(d, 10);
    int64_t pos = 13;
    int64_t globalTable = -1, globalCount = 0;
    if (packed & 0x80) {
        // The low three bits give the entry count as a power of two: 7 gives 1 << 8 = 256 entries,
        // so 768 bytes to pass over.
        globalCount = 1LL << ((packed & 7) + 1);
        globalTable = pos;
        pos += 3 * globalCount;
    }
    int transparentIndex = -1;
    while (pos < d.size()) {
        int kind = U8(d, pos++);
        if (kind == 0x21) {
            if (pos >= d.size()) return false;
            int label = U8(d, pos++);
            // pos stands on the block's size byte, with the flags at +1 and the transparent index
            // at +4. It is not advanced here, so the skip below starts from the size byte for
            // every extension.
            if (label == 0xF9 && pos + 5 < d.size() && U8(d, pos) >= 4) {
                int flags = U8(d, pos + 1);
                if (flags & 1) transparentIndex = U8(d, pos + 4);
            }
            if (!SkipSubBlocks(d, pos)) return false;
        } else if (kind == 0x2C) {
            if (pos + 9 > d.size()) return false;
            int imagePacked = U8(d, pos + 8);
            pos += 9;
            // The index refers to the table in use, so a local table replaces the global one.
            int64_t table = globalTable, count = globalCount;
            if (imagePacked & 0x80) {
                count = 1LL << ((imagePacked & 7) + 1);
                table = pos;
                pos += 3 * count;
            }
            pos += 1;  // LZW minimum code size
            // Pixel data cut off before its closing zero block fails here, whatever the Qt reader
            // would make of it.
            if (!SkipSubBlocks(d, pos)) return false;
            if (transparentIndex >= 0) {
                info.HasTransparent = true;
                // With table at 13 and index 2, the colour is in bytes 19 to 21.
                if (table >= 0 && transparentIndex < count && table + 3 * transparentIndex + 2 < d.size())
                    info.TransparentRgb = qRgb(U8(d, table + 3 * transparentIndex), U8(d, table + 3 * transparentIndex + 1),
                                               U8(d, table + 3 * transparentIndex + 2));
            }
            return true;
        } else {
            return false;  // the trailer or garbage before any image
        }
    }
    return false;
}

}  // namespace

TDecodedImage TGifBitmap::Load(QByteArrayView data) {
    TGifFrameInfo info;
    if (!ScanFirstFrame(data, info)) Undecodable();
    // Checked before decoding, in 64 bits: 65535 × 65535 would overflow an int.
    if (info.ScreenWidth <= 0 || info.ScreenHeight <= 0 ||
        static_cast<int64_t>(info.ScreenWidth) * info.ScreenHeight > ImagePixelLimit())
        Undecodable();
    // The array borrows the caller's bytes without copying, so data must stay valid until the read
    // is done.
    QByteArray bytes = QByteArray::fromRawData(data.data(), data.size());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    QImage frame;
    if (!reader.read(&frame) || frame.isNull()) Undecodable();
    QImage argb = frame.convertToFormat(QImage::Format_ARGB32);
    TDecodedImage result;
    result.Bitmap = QImage(argb.size(), QImage::Format_RGB32);
    const QRgb key = info.TransparentRgb;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(result.Bitmap.scanLine(y));
        // Alpha is reduced to a yes or no at 128, and kept pixels get full alpha.
        for (int x = 0; x < argb.width(); ++x) dst[x] = qAlpha(src[x]) < 128 ? key : (src[x] | 0xFF000000u);
    }
    result.Transparent = info.HasTransparent;
    result.TransparentColor = RgbToStoredColor(key);
    return result;
}
