/*
 * Moves bytes, words, integers and strings between a QIODevice and memory, assembling each number
 * byte by byte so that the host's byte order plays no part. Reads end in ReadExact and writes in
 * the pointer form of WriteBytes, which turn a short transfer into an exception. Strings build on
 * the integer and byte calls, with cp932 converting the text. A reader also gathers decode errors
 * and notes while it goes on reading.
 */
#include "foundation/Stream.h"

#include "foundation/Codec.h"

#include <limits>

namespace {
constexpr int64_t kMaxStringBytes = std::numeric_limits<int32_t>::max();
}

QString FileStructureMessage() { return QStringLiteral(u"ファイル構造が異常です"); }

BinaryReader::BinaryReader(QIODevice* device) : m_device(device) {}

// The bytes must be set before the buffer is opened, as QBuffer refuses setData while open.
// m_device then points into m_ownBuffer, which lives as long as the reader.
BinaryReader::BinaryReader(const QByteArray& bytes) : m_ownBuffer(std::make_unique<QBuffer>()) {
    m_ownBuffer->setData(bytes);
    m_ownBuffer->open(QIODevice::ReadOnly);
    m_device = m_ownBuffer.get();
}

BinaryReader::~BinaryReader() = default;

int64_t BinaryReader::Remaining() const {
    // A sequential device has no usable size or position, so this counts just the bytes ready now.
    if (m_device->isSequential()) return m_device->bytesAvailable();
    return m_device->size() - m_device->pos();
}

int64_t BinaryReader::Pos() const { return m_device->pos(); }

void BinaryReader::Seek(int64_t pos) {
    if (!m_device->seek(pos)) throw EReadError();
}

void BinaryReader::CheckAvailable(int64_t n) const {
    if (n < 0 || n > Remaining()) throw Exception(FileStructureMessage());
}

void BinaryReader::ReadExact(void* dest, int64_t n) {
    // An empty read returns before dest or the device is touched.
    if (n == 0) return;
    if (n < 0) throw EReadError();
    int64_t got = m_device->read(static_cast<char*>(dest), n);
    // A device error (-1) fails this test too. Bytes taken by a short read stay consumed.
    if (got != n) throw EReadError();
}

uint8_t BinaryReader::ReadByte() {
    unsigned char b[1];
    ReadExact(b, 1);
    return b[0];
}

uint16_t BinaryReader::ReadWord() {
    unsigned char b[2];
    ReadExact(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

int32_t BinaryReader::ReadInteger() {
    unsigned char b[4];
    ReadExact(b, 4);
    // The bytes are widened to unsigned first, since shifting a top byte of 0x80 or more would
    // overflow a signed int. FE FF FF FF gives 0xFFFFFFFE, which is -2.
    uint32_t u = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                 (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return static_cast<int32_t>(u);
}

QByteArray BinaryReader::ReadBytes(int64_t n) {
    CheckAvailable(n);
    // The bytes may start uninitialized because ReadExact fills them all or throws.
    QByteArray out(static_cast<qsizetype>(n), Qt::Uninitialized);
    ReadExact(out.data(), n);
    return out;
}

QByteArray BinaryReader::ReadRawString() {
    int32_t n = ReadInteger();
    if (n < 0 || n > kMaxStringBytes) throw Exception(FileStructureMessage());
    return ReadBytes(n);
}

QString BinaryReader::ReadString() {
    int invalid = 0;
    QString s = cp932::DecodeKeeping(ReadRawString(), &invalid);
    // Three bad bytes in one string add 3 to the count but make one note.
    if (invalid > 0) {
        m_decodeErrors += invalid;
        Note(TReadNotes::TKind::UndecodableText);
    }
    return s;
}

QString BinaryReader::Place() const { return m_places.join(QStringLiteral(" / ")); }

void BinaryReader::ReadStrings(QStringList& list) {
    list.clear();
    uint16_t n = ReadWord();
    // Every String takes at least its 4-byte length.
    CheckAvailable(int64_t(n) * 4);
    // The check above bounds this reservation: a count of 1000 needs 4000 bytes left. If a later
    // string fails, list keeps those read before it.
    list.reserve(n);
    for (uint16_t i = 0; i < n; ++i) list.append(ReadString());
}

QStringList BinaryReader::ReadStrings() {
    QStringList list;
    ReadStrings(list);
    return list;
}

BinaryWriter::BinaryWriter(QIODevice* device) : m_device(device) {}

BinaryWriter::BinaryWriter(QByteArray* bytes) : m_ownBuffer(std::make_unique<QBuffer>(bytes)) {
    // Append keeps what the array already holds, so Pos starts at its old size. The array must
    // outlive the writer.
    m_ownBuffer->open(QIODevice::WriteOnly | QIODevice::Append);
    m_device = m_ownBuffer.get();
}

BinaryWriter::~BinaryWriter() = default;

int64_t BinaryWriter::Pos() const { return m_device->pos(); }

void BinaryWriter::WriteBytes(const void* data, int64_t n) {
    if (n == 0) return;
    if (m_device->write(static_cast<const char*>(data), n) != n) throw EWriteError();
}

void BinaryWriter::WriteBytes(const QByteArray& bytes) { WriteBytes(bytes.constData(), bytes.size()); }

void BinaryWriter::WriteByte(uint8_t b) { WriteBytes(&b, 1); }

void BinaryWriter::WriteWord(uint16_t w) {
    // Low byte first: 0x1234 is written as 34 12.
    unsigned char b[2] = {static_cast<unsigned char>(w & 0xFF), static_cast<unsigned char>(w >> 8)};
    WriteBytes(b, 2);
}

void BinaryWriter::WriteInteger(int32_t i) {
    uint32_t u = static_cast<uint32_t>(i);
    unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                          static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    WriteBytes(b, 4);
}

void BinaryWriter::WriteRawString(const QByteArray& bytes) {
    WriteInteger(static_cast<int32_t>(bytes.size()));
    WriteBytes(bytes);
}

// Encoding finishes before the length is written, so a character that cannot be encoded leaves the
// stream untouched.
void BinaryWriter::WriteString(const QString& s) { WriteRawString(cp932::Encode(s)); }

void BinaryWriter::WriteStrings(const QStringList& list) {
    // Checked before the count goes out; 65536 would wrap to 0 in a Word.
    if (list.size() > 0xFFFF) throw EWriteError();
    WriteWord(static_cast<uint16_t>(list.size()));
    for (const QString& s : list) WriteString(s);
}

void CheckVersion(int64_t version) {
    if (version != 0) throw EDataFileException();
}

void ReadVersion(BinaryReader& r) { CheckVersion(r.ReadWord()); }
