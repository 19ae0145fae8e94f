/*
 * Builds the bytes of a small .xls file in memory from the fields of a TXlsBuilder. The static
 * helpers turn one cell or structure each into a finished record, which a caller collects in a
 * sheet's list in the order wanted. Stream puts the workbook-wide records before the sheets and
 * fills in the sheet offsets, then Bytes cuts that stream into sectors and adds the allocation
 * tables, directory and header. Both are const, so a test can change one field and build again.
 * Arguments go out as given, which lets a test write an index or position that makes no sense.
 */
#include "XlsFixture.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace fixture {

namespace {

void put16(QByteArray& b, uint16_t v) {
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void put32(QByteArray& b, uint32_t v) {
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
void putDouble(QByteArray& b, double v) {
    char c[8];
    qToLittleEndian(v, c);
    b.append(c, 8);
}
// Overwrites four bytes in place and never grows the array, so at + 4 must not exceed its size.
void set32(QByteArray& b, qsizetype at, uint32_t v) { qToLittleEndian(v, b.data() + at); }

bool compressible(const QString& s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x100; });
}
// Characters one byte each when they all fit, else two.
void putChars(QByteArray& b, const QString& s, bool wide) {
    for (QChar c : s) {
        if (wide) put16(b, c.unicode());
        else b.append(static_cast<char>(c.unicode()));
    }
}
// A string with a two-byte count (or one byte for short ones) and its option byte.
QByteArray unicodeString(const QString& s, bool shortCount) {
    // The count is in UTF-16 units, not bytes, and the short form keeps only its low eight bits,
    // so such a name must stay under 256 units. One character of 0x100 or above puts the whole
    // string on two bytes each.
    QByteArray b;
    if (shortCount) b.append(static_cast<char>(s.size()));
    else put16(b, static_cast<uint16_t>(s.size()));
    const bool wide = !compressible(s);
    b.append(static_cast<char>(wide ? 1 : 0));
    putChars(b, s, wide);
    return b;
}
QByteArray cellHead(uint16_t row, uint16_t col, uint16_t xf) {
    QByteArray b;
    put16(b, row);
    put16(b, col);
    put16(b, xf);
    return b;
}
// The result must be exactly eight bytes, as the fields after it have fixed places. The token is
// the integer 1 whatever the result, so a reader shows the expected value only if it takes the
// stored result instead of calculating.
QByteArray formula(uint16_t row, uint16_t col, uint16_t xf, const QByteArray& result) {
    QByteArray b = cellHead(row, col, xf) + result;
    put16(b, 0);                 // options
    put32(b, 0);                 // chn
    put16(b, 3);                 // the formula's tokens: a number token
    // The explicit length keeps the final zero byte, which a plain C string would lose.
    b.append("\x1E\x01\x00", 3);
    return TXlsBuilder::Record(0x0006, b);
}
// 0xFFFF in the last two bytes marks a result that is not a number; byte 0 then tells its kind and
// byte 2 holds its value.
QByteArray specialResult(uint8_t kind, uint8_t value) {
    QByteArray r(8, '\0');
    r[0] = static_cast<char>(kind);
    r[2] = static_cast<char>(value);
    r[6] = r[7] = '\xFF';
    return r;
}

constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD, kNone = 0xFFFFFFFF;

QByteArray dirEntry(const QString& name, uint8_t type, uint32_t child, uint32_t start, uint32_t size) {
    QByteArray e(128, '\0');
    for (qsizetype i = 0; i < name.size(); ++i) qToLittleEndian<uint16_t>(name[i].unicode(), e.data() + 2 * i);
    // The length is in bytes and counts the closing zero: "Book" gives (4 + 1) * 2 = 10. The field
    // at 0x40 limits a name to 31 characters.
    qToLittleEndian<uint16_t>(static_cast<uint16_t>(name.isEmpty() ? 0 : (name.size() + 1) * 2), e.data() + 0x40);
    e[0x42] = static_cast<char>(type);
    e[0x43] = 1;
    // No left or right sibling: the root has a single child, so the directory tree needs no more
    // links.
    set32(e, 0x44, kNone);
    set32(e, 0x48, kNone);
    set32(e, 0x4C, child);
    set32(e, 0x74, start);
    set32(e, 0x78, size);
    return e;
}

QByteArray padded(QByteArray b, qsizetype unit) {
    if (b.size() % unit) b.append(QByteArray(unit - b.size() % unit, '\0'));
    return b;
}

}  // namespace

QByteArray TXlsBuilder::Record(uint16_t type, const QByteArray& data) {
    QByteArray b;
    put16(b, type);
    // The length field has 16 bits, so data must stay under 65536 bytes for the two to agree.
    put16(b, static_cast<uint16_t>(data.size()));
    return b + data;
}
QByteArray TXlsBuilder::BofData(uint16_t kind, uint16_t version) {
    QByteArray b;
    put16(b, version);
    put16(b, kind);
    put16(b, 0x0DBB);  // build
    put16(b, 1996);
    put32(b, 0);
    put32(b, 0x0006);
    return b;
}
QByteArray TXlsBuilder::LabelSst(uint16_t row, uint16_t col, uint16_t xf, uint32_t index) {
    QByteArray b = cellHead(row, col, xf);
    put32(b, index);
    return Record(0x00FD, b);
}
QByteArray TXlsBuilder::Label(uint16_t row, uint16_t col, uint16_t xf, const QString& text) {
    return Record(0x0204, cellHead(row, col, xf) + unicodeString(text, false));
}
QByteArray TXlsBuilder::Number(uint16_t row, uint16_t col, uint16_t xf, double value) {
    QByteArray b = cellHead(row, col, xf);
    putDouble(b, value);
    return Record(0x0203, b);
}
// The caller passes rk already encoded: bit 1 marks an integer in the upper 30 bits, bit 0 a value
// to divide by 100. (150000 << 2) | 3 thus reads as 1500.
QByteArray TXlsBuilder::Rk(uint16_t row, uint16_t col, uint16_t xf, uint32_t rk) {
    QByteArray b = cellHead(row, col, xf);
    put32(b, rk);
    return Record(0x027E, b);
}
QByteArray TXlsBuilder::MulRk(uint16_t row, uint16_t firstCol, const std::vector<std::pair<uint16_t, uint32_t>>& xfAndRk) {
    QByteArray b;
    put16(b, row);
    put16(b, firstCol);
    for (const auto& [xf, rk] : xfAndRk) {
        put16(b, xf);
        put32(b, rk);
    }
    // The last column closes the record: firstCol 2 with two pairs gives 3. The list must not be
    // empty.
    put16(b, static_cast<uint16_t>(firstCol + xfAndRk.size() - 1));
    return Record(0x00BD, b);
}
QByteArray TXlsBuilder::BoolErr(uint16_t row, uint16_t col, uint16_t xf, uint8_t value, bool error) {
    QByteArray b = cellHead(row, col, xf);
    b.append(static_cast<char>(value));
    b.append(static_cast<char>(error ? 1 : 0));
    return Record(0x0205, b);
}
QByteArray TXlsBuilder::FormulaNumber(uint16_t row, uint16_t col, uint16_t xf, double value) {
    QByteArray r;
    putDouble(r, value);
    return formula(row, col, xf, r);
}
// The record holds no text, only the mark that a String record brings it.
QByteArray TXlsBuilder::FormulaText(uint16_t row, uint16_t col, uint16_t xf) { return formula(row, col, xf, specialResult(0, 0)); }
QByteArray TXlsBuilder::FormulaBool(uint16_t row, uint16_t col, uint16_t xf, bool value) {
    return formula(row, col, xf, specialResult(1, value ? 1 : 0));
}
QByteArray TXlsBuilder::String(const QString& text) { return Record(0x0207, unicodeString(text, false)); }

QByteArray TXlsBuilder::Stream() const {
    const uint16_t version = Biff5 ? 0x0500 : 0x0600;
    QByteArray globals = Record(0x0809, BofData(0x0005, version));
    if (Encrypted) globals += Record(0x002F, QByteArray("\x01\x00\x01\x00\x01\x00", 6) + QByteArray(48, '\x11'));
    if (Date1904) globals += Record(0x0022, QByteArray("\x01\x00", 2));
    for (const auto& [id, code] : Formats) {
        QByteArray b;
        put16(b, id);
        globals += Record(0x041E, b + unicodeString(code, false));
    }
    // A cell's xf argument is the position in this list, so the order of XfFormats matters.
    for (uint16_t f : XfFormats) {
        QByteArray b;
        put16(b, 0);
        put16(b, f);
        b.append(QByteArray(16, '\0'));
        globals += Record(0x00E0, b);
    }
    std::vector<qsizetype> offsetAt;
    for (const TSheet& s : Sheets) {
        // The + 4 skips the record's type and length, leaving the place of the offset field. It
        // stays valid in the full stream because the globals come first.
        offsetAt.push_back(globals.size() + 4);
        QByteArray b;
        put32(b, 0);  // patched below
        b.append('\0');
        b.append(static_cast<char>(s.Kind));
        globals += Record(0x0085, b + unicodeString(s.Name, true));
    }
    if (!Strings.isEmpty()) {
        // The table in parts: the first up to SplitStringsAt bytes, the rest in a CONTINUE.
        std::vector<QByteArray> parts(1);
        put32(parts[0], static_cast<uint32_t>(Strings.size()));
        put32(parts[0], static_cast<uint32_t>(Strings.size()));
        const qsizetype limit = SplitStringsAt > 0 ? SplitStringsAt : (qsizetype{1} << 30);
        for (const QString& s : Strings) {
            QByteArray* part = &parts.back();
            // A string's count and option byte are kept together: if the three bytes don't fit,
            // the whole string starts in the next part.
            if (parts.size() == 1 && part->size() + 3 > limit) part = &parts.emplace_back();
            put16(*part, static_cast<uint16_t>(s.size()));
            bool wide = !compressible(s);
            part->append(static_cast<char>(wide ? 1 : 0));
            for (QChar c : s) {
                // A two-byte character is never cut in half: with a limit of 8216 and 8215 bytes
                // written, the next one opens the new part. Only one split is made, so the second
                // part takes everything left.
                if (parts.size() == 1 && part->size() + (wide ? 2 : 1) > limit) {
                    part = &parts.emplace_back();
                    wide = true;  // the characters go on two bytes each, after a new option byte
                    part->append('\x01');
                }
                if (wide) put16(*part, c.unicode());
                else part->append(static_cast<char>(c.unicode()));
            }
        }
        globals += Record(0x00FC, parts[0]);
        for (size_t i = 1; i < parts.size(); ++i) globals += Record(0x003C, parts[i]);
    }
    globals += Record(0x000A, {});
    QByteArray stream = globals;
    for (size_t i = 0; i < Sheets.size(); ++i) {
        // Must run before the sheet's BOF is appended, while the stream's size is still the
        // position where that BOF will start.
        set32(stream, offsetAt[i], static_cast<uint32_t>(stream.size()));
        stream += Record(0x0809, BofData(Sheets[i].Kind == 2 ? 0x0020 : 0x0010, version));
        for (const QByteArray& r : Sheets[i].Records) stream += r;
        if (!(OmitSheetEof && i == 0)) stream += Record(0x000A, {});
    }
    return stream;
}

QByteArray TXlsBuilder::Bytes() const {
    const QByteArray stream = Stream();
    const QString name = Biff5 ? QStringLiteral("Book") : QStringLiteral("Workbook");
    // Only the directory entry gets this size; the sectors and their chain still follow the real
    // stream.
    const uint32_t size = StreamSizeOverride >= 0 ? static_cast<uint32_t>(StreamSizeOverride) : static_cast<uint32_t>(stream.size());
    QByteArray sectors, fatEntries;
    uint32_t next = 0;
    // Hands out the next count sector numbers and links them: three sectors from 0 give the
    // entries 1, 2, kEnd and return 0. Numbers follow the order of calls, so the matching data
    // must be appended to sectors in that same order.
    auto chainOf = [&](uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) put32(fatEntries, i + 1 < count ? next + i + 1 : kEnd);
        const uint32_t first = next;
        next += count;
        return first;
    };
    QByteArray directory;
    uint32_t miniFat = kEnd, miniFatCount = 0;
    if (MiniStream) {
        // The stream in 64-byte mini sectors inside the root's stream.
        const QByteArray mini = padded(stream, 64);
        const uint32_t miniSectors = static_cast<uint32_t>(mini.size() / 64);
        const QByteArray data = padded(mini, 512);
        const uint32_t rootStart = chainOf(static_cast<uint32_t>(data.size() / 512));
        sectors += data;
        QByteArray mf;
        // These entries number 64-byte mini sectors from 0, apart from the file's own sectors,
        // which is why the stream's entry below starts at 0.
        for (uint32_t i = 0; i < miniSectors; ++i) put32(mf, i + 1 < miniSectors ? i + 1 : kEnd);
        while (mf.size() < 512) put32(mf, kFree);
        miniFat = chainOf(1);
        miniFatCount = 1;
        sectors += mf;
        directory = dirEntry(QStringLiteral("Root Entry"), 5, 1, rootStart, static_cast<uint32_t>(mini.size())) +
                    dirEntry(name, 2, kNone, 0, size);
    } else {
        const QByteArray data = padded(stream, 512);
        const uint32_t start = chainOf(static_cast<uint32_t>(data.size() / 512));
        // Needs a stream of at least two sectors, or entry start + 1 does not exist yet.
        if (LoopChain) set32(fatEntries, 4 * (start + 1), start);
        sectors += data;
        directory = dirEntry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0) + dirEntry(name, 2, kNone, start, size);
    }
    // Two unused entries bring the directory to 4 * 128 = 512 bytes, one whole sector.
    directory += dirEntry({}, 0, kNone, 0, 0) + dirEntry({}, 0, kNone, 0, 0);
    const uint32_t dirSector = chainOf(1);
    sectors += directory;
    // The table takes a sector too, so it needs a number and an entry of its own, added last.
    const uint32_t fatSector = next++;
    put32(fatEntries, kFatSector);
    while (fatEntries.size() < 512) put32(fatEntries, kFree);
    // One table sector holds 128 entries. With the directory and the table itself taking two, a
    // stream in its own sectors can have up to 126, or 64512 bytes.
    sectors += fatEntries.left(512);

    QByteArray header(512, '\0');
    std::memcpy(header.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    qToLittleEndian<uint16_t>(0x003E, header.data() + 0x18);
    qToLittleEndian<uint16_t>(3, header.data() + 0x1A);
    qToLittleEndian<uint16_t>(0xFFFE, header.data() + 0x1C);
    // Sizes are powers of two: 2^9 = 512 for sectors and, next, 2^6 = 64 for mini sectors.
    qToLittleEndian<uint16_t>(9, header.data() + 0x1E);
    qToLittleEndian<uint16_t>(6, header.data() + 0x20);
    set32(header, 0x2C, 1);
    set32(header, 0x30, dirSector);
    // Streams below this size are looked up in the mini stream, so the stream's length has to suit
    // the MiniStream setting.
    set32(header, 0x38, 4096);
    set32(header, 0x3C, miniFat);
    set32(header, 0x40, miniFatCount);
    set32(header, 0x44, kEnd);
    set32(header, 0x48, 0);
    set32(header, 0x4C, fatSector);
    // The header has room for 109 table sector numbers, ending exactly at byte 512; all but the
    // first are marked free.
    for (int i = 1; i < 109; ++i) set32(header, 0x4C + 4 * i, kFree);
    return header + sectors;
}

}  // namespace fixture
