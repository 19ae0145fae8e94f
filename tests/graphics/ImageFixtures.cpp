/*
 * Makes image data in memory for tests: a four-coloured picture, encoders that turn a QImage into
 * file bytes, and builders for EMF and WMF metafiles. EncodeWith relies on Qt's writers, while the
 * GIF and BMP encoders write their bytes by hand and so fix the exact layout. The metafile
 * builders collect records made by libuemf, select each brush or pen as it is created, and need
 * Finish as the last call, since it adds the end record and fills in sizes that depend on all
 * records before it.
 */
#include "ImageFixtures.h"

#include "graphics/ImageBytes.h"

#include <QBuffer>
#include <QImageWriter>

#include <cstdlib>
#include <cstring>

extern "C" {
#include <uemf.h>
#include <uwmf.h>
}

// Holds the handle table that libuemf allocates for a TEmfBuilder, from its constructor to its
// destructor.
struct EmfHandles {
    EMFHANDLES* table = nullptr;
};

namespace {
using imagebytes::PutU16;
using imagebytes::PutU32;
U_COLORREF Ref(QRgb c) { return colorref3_set(static_cast<uint8_t>(qRed(c)), static_cast<uint8_t>(qGreen(c)), static_cast<uint8_t>(qBlue(c))); }

QByteArray BmpHeaders(int w, int h, int bits, int imageSize) {
    QByteArray b("BM");
    // The pixels start at byte 54, after a file header of 14 bytes and an info header of 40.
    // imageSize must therefore include any row padding.
    PutU32(b, 54 + imageSize);
    PutU32(b, 0);
    PutU32(b, 54);
    PutU32(b, 40);
    PutU32(b, w);
    // A positive height means that rows are stored from the bottom up, which is why the BMP
    // encoders count y down.
    PutU32(b, h);
    PutU16(b, 1);
    PutU16(b, bits);
    PutU32(b, 0);
    PutU32(b, imageSize);
    PutU32(b, 2835);
    PutU32(b, 2835);
    PutU32(b, 0);
    PutU32(b, 0);
    return b;
}
}  // namespace

QImage QuadrantImage(int width, int height) {
    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // With an odd size the middle column and row go to the right and bottom: a width of 5
            // gives 2 columns left and 3 right.
            const bool right = x >= width / 2, bottom = y >= height / 2;
            QRgb c = !bottom ? (right ? qRgb(0, 160, 0) : qRgb(220, 0, 0)) : (right ? qRgb(0, 0, 220) : qRgb(230, 230, 0));
            img.setPixel(x, y, c);
        }
    return img;
}

QByteArray EncodeWith(const QImage& image, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A negative quality leaves the writer at the default of its format.
    if (quality >= 0) writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

QImage Indexed(const QImage& image, int colors) {
    QImage out = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    if (out.colorCount() > colors) out = image.convertToFormat(QImage::Format_Indexed8);
    return out;
}

// Needs an image with a palette, as pixels are read with pixelIndex. A negative transparentIndex
// leaves out the block that declares transparency.
QByteArray EncodeGif(const QImage& indexed, int transparentIndex) {
    const int w = indexed.width(), h = indexed.height();
    QByteArray b("GIF89a");
    PutU16(b, w);
    PutU16(b, h);
    b.append(static_cast<char>(0xF7));  // global table of 256 entries
    b.append('\0');
    b.append('\0');
    for (int i = 0; i < 256; ++i) {
        // The table must have all 256 entries announced above, so a shorter palette is filled up
        // with black.
        QRgb c = i < indexed.colorCount() ? indexed.color(i) : qRgb(0, 0, 0);
        b.append(static_cast<char>(qRed(c)));
        b.append(static_cast<char>(qGreen(c)));
        b.append(static_cast<char>(qBlue(c)));
    }
    if (transparentIndex >= 0) {
        // The length is given because the literal contains zero bytes, at which a plain append
        // would stop.
        b.append("\x21\xF9\x04\x01\x00\x00", 6);
        b.append(static_cast<char>(transparentIndex));
        b.append('\0');
    }
    b.append('\x2C');
    PutU16(b, 0);
    PutU16(b, 0);
    PutU16(b, w);
    PutU16(b, h);
    b.append('\0');
    b.append('\x08');  // LZW minimum code size
    // Nine-bit literal codes only, with a clear code often enough that the width never grows.
    QByteArray data;
    uint32_t acc = 0;
    int bits = 0;
    // Packs codes with the lowest bit first. The clear code 256 emits the byte 0x00 and leaves one
    // bit set; a following code 5 is shifted by 1, making 11, so 0x0B goes out and 2 bits remain.
    // At most 7 bits are left over between calls, so acc holds 16 at the most.
    auto putCode = [&](int code) {
        acc |= static_cast<uint32_t>(code) << bits;
        bits += 9;
        while (bits >= 8) {
            data.append(static_cast<char>(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    };
    int sinceClear = 0;
    // With a minimum code size of 8, the codes 0 to 255 are pixel values, 256 clears the table and
    // 257 ends the data.
    putCode(256);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A decoder adds a table entry for each code after the first, starting at 258. After
            // 250 codes it has reached 506, still below 512, where codes would grow to ten bits
            // and the fixed width would be misread.
            if (sinceClear == 250) {
                putCode(256);
                sinceClear = 0;
            }
            putCode(indexed.pixelIndex(x, y));
            ++sinceClear;
        }
    putCode(257);
    // The last code rarely ends on a byte boundary; without this its upper bits would be lost.
    if (bits > 0) data.append(static_cast<char>(acc & 0xFF));
    // The data is cut into blocks whose length fits in one byte: 600 bytes become 255, 255 and 90.
    // A block of length zero then ends the list.
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const qsizetype n = std::min<qsizetype>(255, data.size() - i);
        b.append(static_cast<char>(n));
        b.append(data.constData() + i, n);
    }
    b.append('\0');
    b.append('\x3B');
    return b;
}

QByteArray EncodeBmp16(const QImage& image) {
    // BMP rows are padded to a multiple of 4 bytes. Three pixels take 48 bits, (48 + 31) / 32 = 2,
    // thus 8 bytes, of which the last 2 stay zero.
    const int w = image.width(), h = image.height(), stride = ((w * 16 + 31) / 32) * 4;
    QByteArray b = BmpHeaders(w, h, 16, stride * h);
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < w; ++x) {
            QRgb c = image.pixel(x, y);
            // Five bits per channel, red highest: (220, 0, 0) gives 27 << 10 = 0x6C00, stored as
            // 00 6C. The lower three bits of each channel are lost, so compare decoded pixels with
            // a tolerance.
            int v = ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3);
            row[2 * x] = static_cast<char>(v & 0xFF);
            row[2 * x + 1] = static_cast<char>(v >> 8);
        }
        b.append(row);
    }
    return b;
}

QByteArray EncodeBmp32(const QImage& image) {
    const int w = image.width(), h = image.height();
    // Four bytes per pixel make each row a multiple of 4, so no padding is needed.
    QByteArray b = BmpHeaders(w, h, 32, 4 * w * h);
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            QRgb c = image.pixel(x, y);
            b.append(static_cast<char>(qBlue(c)));
            b.append(static_cast<char>(qGreen(c)));
            b.append(static_cast<char>(qRed(c)));
            b.append('\0');
        }
    return b;
}

bool Near(QRgb a, QRgb e, int t) {
    // Each channel may differ by up to t, t included; alpha is ignored.
    return std::abs(qRed(a) - qRed(e)) <= t && std::abs(qGreen(a) - qGreen(e)) <= t && std::abs(qBlue(a) - qBlue(e)) <= t;
}

// --- EMF ---------------------------------------------------------------------------------

TEmfBuilder::TEmfBuilder(int widthMm, int heightMm) : m_handles(new EmfHandles) {
    emf_htable_create(128, 128, &m_handles->table);
    U_RECTL bounds, frame;
    drawing_size(widthMm, heightMm, static_cast<float>(PxPerMm()), &bounds, &frame);
    U_SIZEL dev, mm;
    device_size(216, 279, static_cast<float>(PxPerMm()), &dev, &mm);
    // The header has to be the first record, because Finish writes the total size at a fixed
    // position in it.
    Add(U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr, dev, mm, 0));
}

TEmfBuilder::~TEmfBuilder() {
    // The table goes first, since the pointer to it lives in m_handles.
    emf_htable_free(&m_handles->table);
    delete m_handles;
}

void TEmfBuilder::Add(char* record) {
    uint32_t size;
    // An EMF record holds its type in the first 4 bytes and its size in bytes in the next 4.
    std::memcpy(&size, record + 4, 4);
    m_bytes.append(record, size);
    // Add takes ownership: records from libuemf are allocated with malloc, and the caller must not
    // use the pointer again.
    std::free(record);
}

void TEmfBuilder::AddRaw(const QByteArray& record) { m_bytes.append(record); }

uint32_t TEmfBuilder::Brush(QRgb color) {
    uint32_t ih = 0;
    // Creating the brush reserves a slot in the handle table and writes its number to ih, which
    // the select record needs, so the order matters. The brush stays selected for the shapes added
    // next.
    Add(createbrushindirect_set(&ih, m_handles->table, logbrush_set(U_BS_SOLID, Ref(color), 0)));
    Add(selectobject_set(ih, m_handles->table));
    return ih;
}

uint32_t TEmfBuilder::Pen(QRgb color, int width) {
    uint32_t ih = 0;
    Add(createpen_set(&ih, m_handles->table, logpen_set(U_PS_SOLID | U_PS_GEOMETRIC, point32_set(width, width), Ref(color))));
    Add(selectobject_set(ih, m_handles->table));
    return ih;
}

QByteArray TEmfBuilder::Finish() {
    QByteArray eof;
    PutU32(eof, U_EMR_EOF);
    // The end record is five 32-bit values, 20 bytes, and its size appears again as the last
    // value.
    PutU32(eof, 20);
    PutU32(eof, 0);
    PutU32(eof, 16);
    PutU32(eof, 20);
    m_bytes.append(eof);
    // Total size in the header, as a finished file has it.
    const uint32_t n = static_cast<uint32_t>(m_bytes.size());
    // Done after the end record is appended, so that its 20 bytes are counted.
    std::memcpy(m_bytes.data() + 48, &n, 4);
    return m_bytes;
}

// --- WMF ---------------------------------------------------------------------------------

TWmfBuilder::TWmfBuilder(int width, int height, int unitsPerInch) : m_width(width), m_height(height), m_inch(unitsPerInch) {}

void TWmfBuilder::Add(char* record) {
    uint32_t words;
    // A WMF record begins with its size, counted in 16-bit words, hence the factor 2 below.
    std::memcpy(&words, record, 4);
    m_records.append(record, static_cast<qsizetype>(words) * 2);
    std::free(record);
}

void TWmfBuilder::AddRaw(const QByteArray& record) { m_records.append(record); }

int TWmfBuilder::Brush(QRgb color) {
    Add(U_WMRCREATEBRUSHINDIRECT_set(U_WLOGBRUSH_set(U_BS_SOLID, Ref(color), 0)));
    // WMF records refer to objects by number, in order of creation, so m_objects goes up after
    // each one. Objects created or deleted through Add or AddRaw are not counted and would make
    // the numbers disagree.
    Add(U_WMRSELECTOBJECT_set(static_cast<uint16_t>(m_objects)));
    return m_objects++;
}

int TWmfBuilder::Pen(QRgb color, int width) {
    Add(U_WMRCREATEPENINDIRECT_set(U_PEN_set(U_PS_SOLID, static_cast<uint16_t>(width), Ref(color))));
    Add(U_WMRSELECTOBJECT_set(static_cast<uint16_t>(m_objects)));
    return m_objects++;
}

QByteArray TWmfBuilder::Finish() {
    // Added first, because the size in the header below covers the end record too.
    Add(U_WMREOF_set());
    QByteArray b;
    PutU32(b, 0x9AC6CDD7u);
    PutU16(b, 0);
    PutU16(b, 0);
    PutU16(b, 0);
    PutU16(b, m_width);
    PutU16(b, m_height);
    PutU16(b, m_inch);
    PutU32(b, 0);
    uint16_t sum = 0;
    // The checksum is the XOR of the ten 16-bit words written so far. The casts to uint8_t keep a
    // byte such as 0xD7 from being extended with its sign and spoiling the upper half.
    for (int i = 0; i < 10; ++i) sum ^= static_cast<uint16_t>(static_cast<uint8_t>(b[2 * i]) | (static_cast<uint8_t>(b[2 * i + 1]) << 8));
    PutU16(b, sum);
    // The metafile header: type 1, 9 words, version 0x0300, size in words, objects, largest record, 0.
    PutU16(b, 1);
    PutU16(b, 9);
    PutU16(b, 0x0300);
    // The header counts itself: 18 bytes plus a lone end record of 6 bytes make 12 words. The 22
    // bytes placed before it are left out.
    PutU32(b, static_cast<uint32_t>((18 + m_records.size()) / 2));
    PutU16(b, std::max(m_objects, 1));
    PutU32(b, 1024);
    PutU16(b, 0);
    b.append(m_records);
    return b;
}
