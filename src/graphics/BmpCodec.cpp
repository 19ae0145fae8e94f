/*
 * Checks, decodes and writes BMP data. ReadInfoHeader is the gate for both inputs: ReadBmp passes
 * it through ReadBmpHeader before Qt's decoder sees the bytes, and PackedDibToBmpFile uses it to
 * find where the pixels begin. LoadDIB chains the two, so its header is checked twice.
 * ReadBmpHeader reports bad data by returning false, while the decoding functions throw. WriteBmp
 * lays out the file byte by byte, always uncompressed.
 */
#include "graphics/BmpCodec.h"

#include "graphics/HyperGraphic.h"
#include "graphics/ImageBytes.h"

#include <QBuffer>
#include <QImageReader>

using namespace imagebytes;

namespace {
constexpr int kFileHeaderSize = 14;
constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6;

[[noreturn]] void Undecodable() { throw EHyperGraphicException(UndecodableImageMessage()); }

bool ValidInfoHeaderSize(uint32_t size) {
    return size == 12 || size == 16 || size == 40 || size == 52 || size == 56 || size == 64 || size == 108 ||
           size == 124;
}

// Reads the info header that starts at pos.
bool ReadInfoHeader(QByteArrayView d, int64_t pos, TBmpHeader& h, uint32_t* infoSize, uint32_t* colorsUsed) {
    // The size field must be present before it is read, and the whole header before the fields
    // behind it.
    if (d.size() < pos + 4) return false;
    uint32_t size = U32(d, pos);
    if (!ValidInfoHeaderSize(size) || d.size() < pos + size) return false;
    int64_t w, ht;
    int bits;
    uint32_t compression = kBiRgb, used = 0;
    // The 12-byte header has unsigned 16-bit dimensions and no compression or colour count, so
    // those two keep their defaults.
    if (size == 12) {
        w = U16(d, pos + 4);
        ht = U16(d, pos + 6);
        bits = U16(d, pos + 10);
    } else {
        w = I32(d, pos + 4);
        ht = I32(d, pos + 8);
        bits = U16(d, pos + 14);
        // Short headers end before these fields: a 16-byte one stops exactly where compression
        // would start.
        if (size >= 20) compression = U32(d, pos + 16);
        if (size >= 36) used = U32(d, pos + 32);
        // A negative height marks top-down rows. In 64 bits even the smallest 32-bit value can be
        // negated without overflow.
        if (ht < 0) ht = -ht;
    }
    if (w <= 0 || ht <= 0 || w > 65535 || ht > 65535) return false;
    if (w * ht > ImagePixelLimit()) return false;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    if (compression != kBiRgb && compression != kBiRle8 && compression != kBiRle4 && compression != kBiBitfields &&
        compression != kBiAlphaBitfields)
        return false;
    // The output is written only after the checks have passed, so a failed call leaves h as it
    // was.
    h.Width = static_cast<int>(w);
    h.Height = static_cast<int>(ht);
    h.BitCount = bits;
    h.Compression = compression;
    if (infoSize) *infoSize = size;
    if (colorsUsed) *colorsUsed = used;
    return true;
}
}  // namespace

bool ReadBmpHeader(QByteArrayView data, TBmpHeader& header) {
    if (data.size() < kFileHeaderSize + 12 || data[0] != 'B' || data[1] != 'M') return false;
    TBmpHeader h;
    if (!ReadInfoHeader(data, kFileHeaderSize, h, nullptr, nullptr)) return false;
    uint32_t offBits = U32(data, 10);
    if (offBits > static_cast<uint64_t>(data.size())) return false;
    // An uncompressed bitmap must hold all of its rows.
    if (h.Compression == kBiRgb || h.Compression == kBiBitfields || h.Compression == kBiAlphaBitfields) {
        // Rows are padded to four bytes: 10 pixels of 24 bits are 240 bits, which gives 8 words or
        // 32 bytes. Run-length data has no fixed row size and skips this test.
        int64_t stride = ((static_cast<int64_t>(h.Width) * h.BitCount + 31) / 32) * 4;
        if (static_cast<int64_t>(offBits) + stride * h.Height > data.size()) return false;
    }
    header = h;
    return true;
}

int StoredBmpDepth(int sourceBits) { return sourceBits == 1 || sourceBits == 4 || sourceBits == 8 ? sourceBits : 24; }

QImage ReadBmp(QByteArrayView data, int* storedBits) {
    TBmpHeader h;
    if (!ReadBmpHeader(data, h)) Undecodable();
    // The byte array only refers to the caller's data without copying it, which is enough because
    // the buffer does not outlive this call.
    QByteArray bytes = QByteArray::fromRawData(data.data(), data.size());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    QImage image;
    // The decoded size must agree with the checked header, otherwise the image is rejected.
    if (!reader.read(&image) || image.isNull() || image.width() != h.Width || image.height() != h.Height)
        Undecodable();
    int bits = StoredBmpDepth(h.BitCount);
    if (bits <= 8) {
        // Qt answers Mono for 1 bit and Indexed8 for 4 and 8 bits; keep the colour table.
        if (image.format() != QImage::Format_Indexed8) image = image.convertToFormat(QImage::Format_Indexed8);
        // A table too large for the depth, such as 17 colours at 4 bits, cannot be stored that
        // way, so the image becomes 24-bit.
        if (image.colorCount() > (1 << bits)) bits = 24;
    }
    if (bits == 24 && image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
    if (storedBits) *storedBits = bits;
    return image;
}

QByteArray WriteBmp(const QImage& source, int bits) {
    if (source.isNull()) throw EHyperGraphicException(QStringLiteral("WriteBmp"));
    QImage image = source;
    if (bits == 1 || bits == 4 || bits == 8) {
        // Mono images pack eight pixels into a byte, but the row loops below expect one index byte
        // per pixel.
        if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB)
            image = image.convertToFormat(QImage::Format_Indexed8);
        if (image.format() != QImage::Format_Indexed8 || image.colorCount() > (1 << bits) || image.colorCount() == 0)
            bits = 24;
    } else {
        bits = 24;
    }
    if (bits == 24 && image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);

    const int w = image.width(), h = image.height();
    const int64_t stride = ((static_cast<int64_t>(w) * bits + 31) / 32) * 4;
    const int colors = bits <= 8 ? image.colorCount() : 0;
    // The pixels follow both headers and the palette: 256 colours give 14 + 40 + 1024 = 1078.
    const uint32_t offBits = kFileHeaderSize + 40 + 4 * colors;
    const int64_t imageSize = stride * h;

    QByteArray out;
    out.reserve(static_cast<qsizetype>(offBits + imageSize));
    out.append("BM", 2);
    PutU32(out, static_cast<uint32_t>(offBits + imageSize));
    PutU32(out, 0);
    PutU32(out, offBits);
    PutU32(out, 40);
    PutU32(out, static_cast<uint32_t>(w));
    // A positive height declares bottom-up rows, which the loop over y must match.
    PutU32(out, static_cast<uint32_t>(h));
    PutU16(out, 1);
    PutU16(out, static_cast<uint16_t>(bits));
    PutU32(out, kBiRgb);
    PutU32(out, static_cast<uint32_t>(imageSize));
    PutU32(out, static_cast<uint32_t>(image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 0));
    PutU32(out, static_cast<uint32_t>(image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : 0));
    // The palette may be shorter than the depth allows, so its real length has to be stored.
    PutU32(out, static_cast<uint32_t>(colors));
    PutU32(out, 0);
    for (int i = 0; i < colors; ++i) {
        QRgb c = image.color(i);
        out.append(static_cast<char>(qBlue(c)));
        out.append(static_cast<char>(qGreen(c)));
        out.append(static_cast<char>(qRed(c)));
        out.append('\0');
    }
    QByteArray row(static_cast<qsizetype>(stride), '\0');
    for (int y = h - 1; y >= 0; --y) {
        // The 4-bit and 1-bit cases OR into the row, so bits of the previous row would show
        // through without this. It also keeps the padding zero.
        row.fill('\0');
        auto* dst = reinterpret_cast<uint8_t*>(row.data());
        const uchar* src = image.constScanLine(y);
        if (bits == 24) {
            const auto* px = reinterpret_cast<const QRgb*>(src);
            for (int x = 0; x < w; ++x) {
                // BMP stores the channels as blue, green, red.
                dst[3 * x] = static_cast<uint8_t>(qBlue(px[x]));
                dst[3 * x + 1] = static_cast<uint8_t>(qGreen(px[x]));
                dst[3 * x + 2] = static_cast<uint8_t>(qRed(px[x]));
            }
        } else if (bits == 8) {
            std::copy(src, src + w, dst);
        } else if (bits == 4) {
            // The left pixel of a pair takes the high half of the byte: indices 3 and 10 become
            // 0x3A.
            for (int x = 0; x < w; ++x) dst[x / 2] |= static_cast<uint8_t>((src[x] & 0x0F) << ((x % 2) ? 0 : 4));
        } else {
            // The leftmost pixel is the top bit, so x = 9 sets 0x40 in the second byte.
            for (int x = 0; x < w; ++x)
                if (src[x] & 1) dst[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
        out.append(row);
    }
    return out;
}

QByteArray PackedDibToBmpFile(QByteArrayView packed) {
    if (packed.isEmpty()) throw Exception(QStringLiteral("Could not get DIB memory"));
    TBmpHeader h;
    uint32_t infoSize = 0, used = 0;
    if (!ReadInfoHeader(packed, 0, h, &infoSize, &used)) Undecodable();
    int64_t paletteBytes = 0;
    if (infoSize == 12) {
        // This header's palette entries have three bytes and the table is always full: 4 bits give
        // 48 bytes.
        paletteBytes = h.BitCount <= 8 ? 3LL * (1 << h.BitCount) : 0;
    } else {
        // A count of zero means a full table at 8 bits or less and none above. A deeper bitmap may
        // still carry a palette, which has to be skipped as well.
        int64_t entries = used != 0 ? used : (h.BitCount <= 8 ? (1 << h.BitCount) : 0);
        if (h.BitCount <= 8 && entries > (1 << h.BitCount)) entries = 1 << h.BitCount;
        if (entries > 256) Undecodable();
        paletteBytes = 4 * entries;
        // Behind a 40-byte header the three or four channel masks are stored separately; the
        // larger headers that have masks contain them.
        if (infoSize == 40 && (h.Compression == kBiBitfields || h.Compression == kBiAlphaBitfields))
            paletteBytes += h.Compression == kBiBitfields ? 12 : 16;
    }
    const int64_t offBits = kFileHeaderSize + infoSize + paletteBytes;
    // The pixels may not start beyond the end of the data.
    if (offBits - kFileHeaderSize > packed.size()) Undecodable();
    QByteArray out;
    out.reserve(static_cast<qsizetype>(kFileHeaderSize + packed.size()));
    out.append("BM", 2);
    PutU32(out, static_cast<uint32_t>(kFileHeaderSize + packed.size()));
    PutU32(out, 0);
    PutU32(out, static_cast<uint32_t>(offBits));
    out.append(packed.data(), packed.size());
    return out;
}

QImage LoadDIB(QByteArrayView packed, int* storedBits) { return ReadBmp(PackedDibToBmpFile(packed), storedBits); }
