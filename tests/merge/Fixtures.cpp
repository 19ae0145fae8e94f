/*
 * Writes one small set of records as Paradox, dBase, CSV, xlsx and ods, so that readers of these
 * formats can be checked against the same expected values. Columns() and Rows() are the common
 * source, and the writers walk both by position. Several writers also keep arrays of native types
 * or widths in that same order, so a column that is added or moved must be changed in all of them.
 * The spreadsheet builders return bytes packed by ZipStored(), while the others write to disk and
 * return false on failure. The blob column goes only into Paradox and dBase.
 */
#include "Fixtures.h"

#include "foundation/Codec.h"

#include <QDir>
#include <QFile>

extern "C" {
#include <paradox.h>
}
#include <shapefil.h>

#include <cstring>

namespace fixture {

// The order is a contract with Rows() and with the type arrays of the writers below. The last two
// names contain a space and a closing bracket, which makes readers and queries quote them
// properly. The list is built on the first call, and the reference stays valid afterwards.
const std::vector<TColumn>& Columns() {
    static const std::vector<TColumn> c = {
        {QStringLiteral(u"番号"), lInteger},      {QStringLiteral(u"名前"), lString},     {QStringLiteral(u"カナ"), lString},
        {QStringLiteral(u"備考"), lMemo},         {QStringLiteral(u"身長"), lFloat},      {QStringLiteral(u"会費"), lCurrency},
        {QStringLiteral(u"生年月日"), lDate},     {QStringLiteral(u"時刻"), lTime},       {QStringLiteral(u"登録日時"), lDateTime},
        {QStringLiteral(u"会員"), lBoolean},      {QStringLiteral(u"写真"), lBlob},       {QStringLiteral(u"住 所"), lString},
        {QStringLiteral(u"記号]"), lString},
    };
    return c;
}

// The explicit length of 19 is needed because the data contains zero bytes, at which a plain C
// string would end.
QByteArray Picture() { return QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\x01\x02\x03", 19); }

// Each row has one value per column, and an invalid QVariant stands for null. The values aim at
// edge cases: negative numbers, zero next to null, CRLF and bare LF in memos, characters such as 髙
// and ① that need CP932's extensions, and text with the LIKE wildcards % and _. Date-times are in
// UTC, so the machine's time zone cannot shift them.
const std::vector<std::vector<QVariant>>& Rows() {
    static const std::vector<std::vector<QVariant>> rows = {
        {qlonglong{-5}, QStringLiteral(u"山田太郎"), QStringLiteral(u"ヤマダタロウ"), QStringLiteral(u"一行目\r\n二行目"), 170.5, 1500.0,
         QDate(1980, 4, 1), QTime(10, 30), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::UTC), true, Picture(),
         QStringLiteral(u"東京都"), QStringLiteral("A")},
        {qlonglong{12}, QStringLiteral(u"佐藤花子"), QStringLiteral(u"サトウハナコ"), QStringLiteral(u"改行\nLF"), 158.25, -300.0,
         QDate(1975, 11, 23), QTime(13, 5, 9), QDateTime(QDate(2024, 1, 5), QTime(8, 0), Qt::UTC), false, QVariant(),
         QStringLiteral(u"大阪府"), QStringLiteral("B")},
        {qlonglong{0}, QStringLiteral(u"髙橋一郎"), QStringLiteral(u"タカハシイチロウ"), QVariant(), QVariant(), 0.0, QDate(2001, 2, 3),
         QTime(23, 59, 59), QDateTime(QDate(2000, 1, 1), QTime(12, 0), Qt::UTC), true, QVariant(), QStringLiteral(u"北海道"),
         QStringLiteral("50%_off")},
        {qlonglong{-100}, QStringLiteral(u"阿部①子"), QStringLiteral(u"アベイチコ"), QVariant(), 3.25, 1234567.0, QVariant(), QVariant(),
         QVariant(), false, QVariant(), QVariant(), QVariant()},
    };
    return rows;
}

namespace {

QByteArray sjis(const QString& s) { return cp932::Encode(s); }

// Appends the low byte first whatever the host's byte order, as the zip, Paradox blob and dBase
// structures below need it.
void put16(QByteArray& b, uint16_t v) {
    b.append(static_cast<char>(v & 0xFF));
    b.append(static_cast<char>(v >> 8));
}
// Low half first, so 0x04034b50 ends up as the bytes 50 4B 03 04.
void put32(QByteArray& b, uint32_t v) {
    put16(b, static_cast<uint16_t>(v & 0xFFFF));
    put16(b, static_cast<uint16_t>(v >> 16));
}

// The CRC-32 that zip requires for each entry. The lookup table is filled on the first call and
// reused after that.
uint32_t crc32(const QByteArray& data) {
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // Works through the eight bits from the lowest up, folding in the reversed polynomial
            // whenever a 1 is shifted out.
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    // Starting with all bits set makes leading zero bytes count. The inversion at the end belongs
    // to the same definition, and empty data gives 0.
    uint32_t c = 0xFFFFFFFFu;
    for (char ch : data) c = table[(c ^ static_cast<uint8_t>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// A short write counts as failure too. Existing content is replaced, and empty data still
// succeeds.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Goes through the text once, character by character, so an ampersand that it adds is never
// escaped again. A carriage return needs its own form because XML parsers turn a literal CRLF into
// LF. Line feeds pass unchanged.
QString xmlEscape(const QString& s) {
    QString o;
    for (QChar c : s) {
        switch (c.unicode()) {
            case '&': o += QStringLiteral("&amp;"); break;
            case '<': o += QStringLiteral("&lt;"); break;
            case '>': o += QStringLiteral("&gt;"); break;
            case '"': o += QStringLiteral("&quot;"); break;
            case '\r': o += QStringLiteral("_x000D_"); break;  // as Excel writes it
            default: o += c;
        }
    }
    return o;
}

// Spreadsheet date number: whole days since 1899-12-30 plus the elapsed part of the day. Noon on
// 2000-01-01 gives 36526.5.
double serial(const QDateTime& dt) {
    return QDate(1899, 12, 30).daysTo(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

// Valid for 0 to 25 only, as it yields a single letter. The twelve columns written to the sheet
// use A to L.
QString columnLetter(int c) { return QString(QChar('A' + c)); }

}  // namespace

// Builds a zip archive in memory without compression. Each entry adds its header and data to one
// buffer and its directory record to another, which is appended after the last entry. The entries
// keep the given order, on which OdsBytes() relies. Sizes and offsets are 32-bit and the entry
// count 16-bit, so this suits small archives.
QByteArray ZipStored(const std::vector<std::pair<QString, QByteArray>>& entries) {
    QByteArray out, central;
    for (const auto& [name, data] : entries) {
        const QByteArray n = name.toUtf8();
        const uint32_t crc = crc32(data);
        // Has to be taken before the header is appended, because the directory record must point
        // to the start of that header.
        const uint32_t offset = static_cast<uint32_t>(out.size());
        // Local file header. Its fields have fixed positions, so the order and width of these
        // calls is the format itself.
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0x0800);  // UTF-8 names
        put16(out, 0);       // stored
        put16(out, 0);
        // Packed date with the year counted from 1980: month 1 shifted left by 5, plus day 1,
        // gives 0x21, or 1980-01-01. The time before it is 0, so the same input produces the same
        // bytes on each run.
        put16(out, 0x21);
        put32(out, crc);
        // The compressed and the original size are equal because the data is stored as it is.
        put32(out, static_cast<uint32_t>(data.size()));
        put32(out, static_cast<uint32_t>(data.size()));
        put16(out, static_cast<uint16_t>(n.size()));
        put16(out, 0);
        out += n;
        out += data;
        // Directory record for the same entry. It repeats the version, flags, method, time, CRC
        // and sizes, and these must agree with the local header.
        put32(central, 0x02014b50);
        put16(central, 20);
        put16(central, 20);
        put16(central, 0x0800);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, crc);
        put32(central, static_cast<uint32_t>(data.size()));
        put32(central, static_cast<uint32_t>(data.size()));
        put16(central, static_cast<uint16_t>(n.size()));
        // No extra field and no comment, disk 0, and no internal or external attributes. The
        // offset of the local header follows.
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, offset);
        central += n;
    }
    // Taken before the directory is appended, since the end record has to name the position where
    // the directory begins.
    const uint32_t centralAt = static_cast<uint32_t>(out.size());
    out += central;
    // End record, from which readers start. The entry count appears twice, for this disk and for
    // the whole archive, and the final 0 is the length of the archive comment.
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<uint16_t>(entries.size()));
    put16(out, static_cast<uint16_t>(entries.size()));
    put32(out, static_cast<uint32_t>(central.size()));
    put32(out, centralAt);
    put16(out, 0);
    return out;
}

// ---- Paradox with pxlib ----

bool WriteParadox(const QString& dbPath, const QString& mbPath, QString* error) {
    // Native types in the order of Columns(). The switch further down selects its encoding by
    // these values.
    static const int types[] = {pxfLong, pxfAlpha, pxfAlpha, pxfMemoBLOb, pxfNumber, pxfCurrency, pxfDate,
                                pxfTime, pxfTimestamp, pxfLogical, pxfBLOb, pxfAlpha, pxfAlpha};
    // Field widths in bytes. The memo's 40 are 30 bytes of text kept in the record plus a 10-byte
    // tail, while the blob's 10 are the tail alone.
    static const int lens[] = {4, 20, 30, 40, 8, 8, 4, 4, 8, 1, 10, 20, 10};
    PX_boot();
    pxdoc_t* px = PX_new();
    const auto& cols = Columns();
    const int n = static_cast<int>(cols.size());
    // The field array and the names come from the document's own allocator and are handed to
    // pxlib. Nothing in this function frees them.
    auto* fields = static_cast<pxfield_t*>(px->malloc(px, sizeof(pxfield_t) * static_cast<size_t>(n), "fields"));
    for (int i = 0; i < n; ++i) {
        fields[i].px_fname = PX_strdup(px, sjis(cols[static_cast<size_t>(i)].Name).constData());
        fields[i].px_ftype = static_cast<char>(types[i]);
        fields[i].px_flen = lens[i];
        fields[i].px_fdc = 0;
    }
    if (PX_create_file(px, fields, n, QFile::encodeName(dbPath).constData(), pxfFileTypNonIndexDB) < 0) {
        *error = QStringLiteral("PX_create_file");
        PX_delete(px);
        return false;
    }
    // Names and texts are passed as CP932 bytes, so the table has to declare that code page for
    // readers to decode them.
    PX_set_value(px, "codepage", 932);
    // Blobs are collected here and written as a separate file at the end. With the header filling
    // the first 4096 bytes, the first blob starts at offset 4096.
    QByteArray mb(4096, '\0');  // block 0: the header
    int recordSize = 0;
    for (int i = 0; i < n; ++i) recordSize += lens[i];
    for (const auto& row : Rows()) {
        // Starting from zero bytes takes care of nulls: an invalid value writes nothing, and an
        // all-zero field is Paradox's form of a blank.
        QByteArray rec(recordSize, '\0');
        char* p = rec.data();
        for (int i = 0; i < n; ++i) {
            const QVariant& v = row[static_cast<size_t>(i)];
            if (v.isValid()) {
                switch (types[i]) {
                    case pxfLong: PX_put_data_long(px, p, 4, static_cast<int>(v.toLongLong())); break;
                    case pxfAlpha: {
                        // The text is cut to the field width after encoding, in bytes, so the copy
                        // cannot run into the next field. A shorter text stays padded with zeros.
                        QByteArray b = sjis(v.toString()).left(lens[i]);
                        std::memcpy(p, b.constData(), static_cast<size_t>(b.size()));
                        break;
                    }
                    case pxfNumber:
                    case pxfCurrency: PX_put_data_double(px, p, 8, v.toDouble()); break;
                    // Days from 0001-01-01 (day 1), milliseconds for timestamps.
                    case pxfDate: PX_put_data_long(px, p, 4, static_cast<int>(v.toDate().toJulianDay() - 1721425)); break;
                    case pxfTime: PX_put_data_long(px, p, 4, v.toTime().msecsSinceStartOfDay()); break;
                    case pxfTimestamp: {
                        const QDateTime dt = v.toDateTime();
                        // Milliseconds on the same day count as dates, too large for 32 bits and
                        // therefore a double. 1999-12-31 23:59:59 is day 730119, which gives
                        // 730119 * 86400000 + 86399000 = 63082367999000.
                        PX_put_data_double(px, p, 8, static_cast<double>(dt.date().toJulianDay() - 1721425) * 86400000.0 + dt.time().msecsSinceStartOfDay());
                        break;
                    }
                    case pxfLogical: PX_put_data_byte(px, p, 1, v.toBool() ? 1 : 0); break;
                    case pxfMemoBLOb: {
                        // Short enough for the leader: offset 0, the length, modifier 1.
                        const QByteArray b = sjis(v.toString());
                        // Copied without a cut, so a memo in Rows() must encode to at most 30
                        // bytes, or it would reach into the tail. The longest one now takes 14.
                        std::memcpy(p, b.constData(), static_cast<size_t>(b.size()));
                        QByteArray tail;
                        put32(tail, 0);
                        put32(tail, static_cast<uint32_t>(b.size()));
                        put16(tail, 1);
                        // The tail fills the last 10 bytes of the field: offset and length with 4
                        // bytes each, the modifier with 2.
                        std::memcpy(p + lens[i] - 10, tail.constData(), 10);
                        break;
                    }
                    case pxfBLOb: {
                        // In the .MB file: one block holding one blob (type 2).
                        const QByteArray b = v.toByteArray();
                        // The size before appending is the offset of the new block. It stays a
                        // multiple of 4096 because whole blocks are added.
                        const uint32_t block = static_cast<uint32_t>(mb.size());
                        QByteArray blk;
                        // Block header of 9 bytes: type, size in units of 4096, data length and
                        // modifier. The data follows directly.
                        blk.append('\x02');
                        put16(blk, 1);
                        put32(blk, static_cast<uint32_t>(b.size()));
                        put16(blk, 1);
                        blk += b;
                        // Pads to one full block. It would also cut longer data, so a blob must
                        // not exceed 4096 - 9 = 4087 bytes.
                        blk.resize(4096, '\0');
                        mb += blk;
                        QByteArray tail;
                        // The block offset has a zero low byte, which is free to carry the 0xFF
                        // that goes with a blob having a block to itself. Offset 0x1000 is stored
                        // as 0x10FF.
                        put32(tail, block | 0xFF);
                        put32(tail, static_cast<uint32_t>(b.size()));
                        put16(tail, 1);
                        std::memcpy(p + lens[i] - 10, tail.constData(), 10);
                        break;
                    }
                    default: break;
                }
            }
            // Moves on for null values as well. Otherwise the fields after a null would land at
            // the wrong place.
            p += lens[i];
        }
        if (PX_put_record(px, rec.data()) < 0) {
            *error = QStringLiteral("PX_put_record");
            PX_close(px);
            PX_delete(px);
            return false;
        }
    }
    PX_close(px);
    PX_delete(px);
    // The blob file is written last, when the records that refer to its offsets are stored and the
    // table is closed.
    return writeFile(mbPath, mb);
}

// ---- dBase with shapelib ----

bool WriteDBase(const QString& dbfPath, const QString& dbtPath, QString* error) {
    // The code page argument sets the language driver byte in the file header. 19 stands for
    // Japanese Shift-JIS, matching the encoded names and texts.
    DBFHandle h = DBFCreateEx(QFile::encodeName(dbfPath).constData(), "LDID/19");
    if (!h) {
        *error = QStringLiteral("DBFCreateEx");
        return false;
    }
    const auto& cols = Columns();
    // Time has no dBase type: it is kept as text; currency and date-time are FoxPro's.
    const char natives[] = {'N', 'C', 'C', 'M', 'N', 'Y', 'D', 'C', 'T', 'L', 'B', 'C', 'C'};
    // Widths in bytes, parallel to the type letters. Currency and date-time take 8 binary bytes,
    // and memo and blob take a 10-digit block number.
    const int widths[] = {9, 20, 30, 10, 10, 8, 8, 8, 8, 1, 10, 20, 10};
    const int decimals[] = {0, 0, 0, 0, 2, 4, 0, 0, 0, 0, 0, 0, 0};
    // The names are passed as CP932 bytes. A dBase field name has room for ten, and the longest
    // here, such as 生年月日, takes eight.
    for (size_t i = 0; i < cols.size(); ++i)
        if (DBFAddNativeFieldType(h, sjis(cols[i].Name).constData(), natives[i], widths[i], decimals[i]) < 0) {
            *error = QStringLiteral("DBFAddNativeFieldType ") + cols[i].Name;
            DBFClose(h);
            return false;
        }
    // The first 512-byte block of the memo file is its header, so the first memo becomes block 1.
    // The two bytes set below store the block size with the low byte first: 0x0200 is 512.
    QByteArray dbt(512, '\0');
    dbt[20] = 0x00;
    dbt[21] = 0x02;  // blocks of 512
    // Appends one memo and returns its block number, which the record then stores. The number is
    // computed first, while the buffer still ends where the new memo will begin.
    auto addMemo = [&](const QByteArray& data) {
        const int block = static_cast<int>(dbt.size() / 512);
        QByteArray b("\xFF\xFF\x08\x00", 4);
        // The stored length includes the 8 bytes of marker and length field, not just the data.
        put32(b, static_cast<uint32_t>(data.size() + 8));
        b += data;
        // Rounds up to whole blocks. A memo of 14 bytes plus its 8-byte header makes 22, and (22 +
        // 511) / 512 = 1 block.
        b.resize(((b.size() + 511) / 512) * 512, '\0');
        dbt += b;
        return block;
    };
    // Whole records through DBFWriteTuple: the binary fields hold zero bytes, which the
    // text writers would cut.
    int r = 0;
    for (const auto& row : Rows()) {
        // The leading space is the deletion flag of a dBase record and marks it as present.
        QByteArray tuple(" ");
        for (size_t i = 0; i < cols.size(); ++i) {
            const QVariant& v = row[i];
            QByteArray raw;
            if (!v.isValid()) {
                // Nulls have to fill the full width as well. Character-based fields are blank, the
                // two binary types hold zero bytes, and an unknown logical is a question mark.
                raw = natives[i] == 'Y' || natives[i] == 'T' ? QByteArray(widths[i], '\0') : QByteArray(widths[i], ' ');
                if (natives[i] == 'L') raw = "?";
                tuple += raw;
                continue;
            }
            switch (natives[i]) {
                // Numbers are stored as right-aligned text: 170.5 with two decimals in a width of
                // 10 becomes four spaces and 170.50.
                case 'N': raw = QByteArray::number(v.toDouble(), 'f', decimals[i]).rightJustified(widths[i], ' '); break;
                // Pads with spaces, and the last argument also cuts longer text, so that the value
                // has exactly the field's width. Times are written as eight characters such as
                // 10:30:00.
                case 'C': raw = sjis(cols[i].Kind == lTime ? v.toTime().toString(QStringLiteral("HH:mm:ss")) : v.toString()).leftJustified(widths[i], ' ', true); break;
                case 'D': raw = v.toDate().toString(QStringLiteral("yyyyMMdd")).toLatin1(); break;
                case 'L': raw = v.toBool() ? "T" : "F"; break;
                case 'Y': {
                    // Currency is an integer count of ten-thousandths, so 1500 is stored as
                    // 15000000. The eight bytes are copied in the host's order, and the format
                    // expects the low byte first.
                    const int64_t n = static_cast<int64_t>(v.toDouble() * 10000);
                    raw = QByteArray(reinterpret_cast<const char*>(&n), 8);
                    break;
                }
                case 'T': {
                    const QDateTime dt = v.toDateTime();
                    // Two 32-bit numbers, the Julian day and then the milliseconds since midnight,
                    // fill the 8 bytes of the field.
                    put32(raw, static_cast<uint32_t>(dt.date().toJulianDay()));
                    put32(raw, static_cast<uint32_t>(dt.time().msecsSinceStartOfDay()));
                    break;
                }
                // Writing the value also appends it to the memo buffer. Only the block number goes
                // into the record, right-aligned as text.
                case 'M': raw = QByteArray::number(addMemo(sjis(v.toString()))).rightJustified(10, ' '); break;
                case 'B': raw = QByteArray::number(addMemo(v.toByteArray())).rightJustified(10, ' '); break;
            }
            // The record has no separators, so one value of a wrong width would shift all fields
            // after it.
            tuple += raw;
        }
        // No length is passed: the library takes it from the field definitions. The tuple
        // therefore has to be 153 bytes long, 152 for the widths and 1 for the deletion flag.
        DBFWriteTuple(h, r, tuple.data());
        ++r;
    }
    // The table is closed before the memo file is written, and the return value reports only the
    // latter.
    DBFClose(h);
    return writeFile(dbtPath, dbt);
}

// ---- CSV with schema.ini ----

bool WriteCsv(const QString& folder, const QString& fileName, bool utf8) {
    const auto& cols = Columns();
    QString text;
    QStringList header;
    // The blob column is left out of the header here, of the cells below and, through a null
    // entry, of the schema. These three have to agree, or the columns would shift.
    for (const auto& c : cols)
        if (c.Kind != lBlob) header << c.Name;
    text += header.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (const auto& row : Rows()) {
        QStringList cells;
        for (size_t i = 0; i < cols.size(); ++i) {
            const QVariant& v = row[i];
            if (cols[i].Kind == lBlob) continue;
            QString s;
            // A null becomes an empty cell without quotes.
            if (v.isValid()) {
                switch (cols[i].Kind) {
                    case lDate: s = v.toDate().toString(QStringLiteral("yyyy/MM/dd")); break;
                    case lTime: s = v.toTime().toString(QStringLiteral("HH:mm:ss")); break;
                    case lDateTime: s = v.toDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")); break;
                    case lBoolean: s = v.toBool() ? QStringLiteral("True") : QStringLiteral("False"); break;
                    case lFloat:
                    // Fifteen significant digits show these values without rounding noise and keep
                    // 1234567 out of exponent form.
                    case lCurrency: s = QString::number(v.toDouble(), 'g', 15); break;
                    default: s = v.toString();
                }
                // Text and memo cells are always quoted, with inner quotes doubled. This keeps a
                // memo with line breaks in a single cell. Other kinds stay unquoted.
                if (cols[i].Kind == lString || cols[i].Kind == lMemo) s = QLatin1Char('"') + s.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
            }
            cells << s;
        }
        text += cells.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    // The types (without a character set, so UTF-8 is found by the file's bytes).
    // schema.ini is written in CP932, as Windows tools write it.
    static const char* const schemaTypes[] = {"Long", "Text", "Text", "Memo", "Double", "Currency", "Date", "Text", "DateTime", "Bit", nullptr, "Text", "Text"};
    // The section name has to be the data file's name, since that is how schema.ini ties a
    // description to a file.
    QString ini = QLatin1Char('[') + fileName + QStringLiteral("]\r\nColNameHeader=True\r\nFormat=CSVDelimited\r\n");
    // Numbers the columns as written, not as listed in Columns(). With the blob skipped, 住 所 at
    // index 11 becomes Col11.
    int n = 1;
    for (size_t i = 0; i < cols.size(); ++i)
        if (schemaTypes[i]) ini += QStringLiteral("Col%1=\"%2\" %3\r\n").arg(n++).arg(cols[i].Name, QLatin1String(schemaTypes[i]));
    const QDir dir(folder);
    // The flag changes only the data file's encoding. schema.ini is written only after the data
    // file succeeded, and it replaces one already in the folder, so a second call for the same
    // folder drops the first file's section.
    return writeFile(dir.filePath(fileName), utf8 ? text.toUtf8() : sjis(text)) &&
           writeFile(dir.filePath(QStringLiteral("schema.ini")), sjis(ini));
}

// Makes a table of selectable size with an integer key that counts from 1. With 0 rows only the
// header is written, and the result is still true.
bool WriteNumberedCsv(const QString& path, int rows, const QString& family) {
    QString text = QStringLiteral(u"番号,名前\r\n");
    for (int i = 1; i <= rows; ++i) text += QStringLiteral(u"%1,%2%1\r\n").arg(i).arg(family);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(cp932::Encode(text)) > 0;
}

// ---- .xlsx ----

QByteArray XlsxBytes() {
    // The sheet is built first because writing its cells collects the shared strings. The string
    // table can be produced only afterwards.
    const auto& cols = Columns();
    QStringList strings;
    // Returns the zero-based index of a text in the shared table and adds it if it is new. Equal
    // texts share one entry, and indexes already handed out stay valid because entries are only
    // appended.
    auto sst = [&](const QString& s) {
        qsizetype i = strings.indexOf(s);
        if (i < 0) {
            strings << s;
            i = strings.size() - 1;
        }
        return i;
    };
    QString sheet = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
    auto cellRef = [&](size_t c, int r) { return columnLetter(static_cast<int>(c)) + QString::number(r); };
    int r = 1;
    sheet += QStringLiteral("<row r=\"1\">");
    // Counts the columns actually written, separately from the index into Columns(). After the
    // skipped blob the two differ: index 11 goes to sheet column 10, which is K.
    size_t outCol = 0;
    for (const auto& c : cols) {
        if (c.Kind == lBlob) continue;
        sheet += QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(cellRef(outCol++, r)).arg(sst(c.Name));
    }
    sheet += QStringLiteral("</row>");
    for (const auto& row : Rows()) {
        ++r;
        sheet += QStringLiteral("<row r=\"%1\">").arg(r);
        outCol = 0;
        for (size_t i = 0; i < cols.size(); ++i) {
            if (cols[i].Kind == lBlob) continue;
            const QVariant& v = row[i];
            // The reference is taken before the null check, so the column advances even when no
            // cell is written. A null is a gap in the row, and the cells after it keep their own
            // letters.
            const QString ref = cellRef(outCol++, r);
            if (!v.isValid()) continue;
            switch (cols[i].Kind) {
                case lInteger:
                // Seventeen significant digits are enough to read back exactly the same double.
                case lFloat: sheet += QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(ref, QString::number(v.toDouble(), 'g', 17)); break;
                // The s attribute is a position in the cellXfs list of the styles below, here the
                // yen format.
                case lCurrency: sheet += QStringLiteral("<c r=\"%1\" s=\"1\"><v>%2</v></c>").arg(ref, QString::number(v.toDouble(), 'g', 17)); break;
                // Dates and times are plain numbers in a sheet. Only the style tells a reader that
                // this one is a date, so the style number must match its format.
                case lDate: sheet += QStringLiteral("<c r=\"%1\" s=\"2\"><v>%2</v></c>").arg(ref).arg(serial(QDateTime(v.toDate(), QTime(0, 0), Qt::UTC)), 0, 'g', 17); break;
                // A time is the fraction of a day: 10:30 is 37800000 / 86400000 = 0.4375.
                case lTime: sheet += QStringLiteral("<c r=\"%1\" s=\"3\"><v>%2</v></c>").arg(ref).arg(v.toTime().msecsSinceStartOfDay() / 86400000.0, 0, 'g', 17); break;
                case lDateTime: sheet += QStringLiteral("<c r=\"%1\" s=\"4\"><v>%2</v></c>").arg(ref).arg(serial(v.toDateTime()), 0, 'g', 17); break;
                case lBoolean: sheet += QStringLiteral("<c r=\"%1\" t=\"b\"><v>%2</v></c>").arg(ref).arg(v.toBool() ? 1 : 0); break;
                default: sheet += QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(ref).arg(sst(v.toString())); break;
            }
        }
        sheet += QStringLiteral("</row>");
    }
    sheet += QStringLiteral("</sheetData></worksheet>");
    QString shared = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"%1\" uniqueCount=\"%1\">").arg(strings.size());
    // The preserve attribute keeps spaces and line breaks at the edges of a text, which a reader
    // might otherwise drop.
    for (const QString& s : strings) shared += QStringLiteral("<si><t xml:space=\"preserve\">") + xmlEscape(s) + QStringLiteral("</t></si>");
    shared += QStringLiteral("</sst>");
    // The five cellXfs entries are addressed by position: 0 general, 1 yen, 2 date, 3 time, 4 date
    // and time. Reordering them would change how the cells above are read. Own number formats
    // begin at 164, as lower ids are reserved for built-in ones.
    const QString styles = QStringLiteral(
        u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        u"<numFmts count=\"4\"><numFmt numFmtId=\"164\" formatCode=\"&quot;¥&quot;#,##0\"/><numFmt numFmtId=\"165\" formatCode=\"yyyy/mm/dd\"/>"
        u"<numFmt numFmtId=\"166\" formatCode=\"h:mm:ss\"/><numFmt numFmtId=\"167\" formatCode=\"yyyy/mm/dd h:mm:ss\"/></numFmts>"
        u"<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
        u"<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
        u"<borders count=\"1\"><border/></borders>"
        u"<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
        u"<cellXfs count=\"5\"><xf numFmtId=\"0\" xfId=\"0\"/><xf numFmtId=\"164\" xfId=\"0\" applyNumberFormat=\"1\"/>"
        u"<xf numFmtId=\"165\" xfId=\"0\" applyNumberFormat=\"1\"/><xf numFmtId=\"166\" xfId=\"0\" applyNumberFormat=\"1\"/>"
        u"<xf numFmtId=\"167\" xfId=\"0\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>");
    // Declares the content type of each part. The two defaults cover the relationship files and
    // plain XML, and the overrides name the parts by path, so these must match the entry names in
    // the archive.
    const QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
        "</Types>";
    const QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
        "</Relationships>";
    // The sheet's r:id leads to rId1 in the workbook's relationships, which gives the path of the
    // worksheet part.
    const QByteArray workbook = QStringLiteral(
        u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        u"xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        u"<sheet name=\"名簿\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>").toUtf8();
    // Targets are relative to the xl folder in which the workbook lies.
    const QByteArray workbookRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
        "</Relationships>";
    return ZipStored({{QStringLiteral("[Content_Types].xml"), types},
                      {QStringLiteral("_rels/.rels"), rels},
                      {QStringLiteral("xl/workbook.xml"), workbook},
                      {QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRels},
                      {QStringLiteral("xl/styles.xml"), styles.toUtf8()},
                      {QStringLiteral("xl/sharedStrings.xml"), shared.toUtf8()},
                      {QStringLiteral("xl/worksheets/sheet1.xml"), sheet.toUtf8()}});
}

// ---- .ods ----

QByteArray OdsBytes() {
    // Cells carry no address in this format, so their position follows from their order alone.
    // This is why nulls are handled differently from the xlsx sheet.
    const auto& cols = Columns();
    QString body;
    // Writes one paragraph per line of text. CRLF is first reduced to LF, so both memo styles
    // split alike: the first memo gives two paragraphs, and no carriage return reaches
    // xmlEscape(). The replacement works on a copy, because replace() changes its string.
    auto textCell = [](const QString& s) {
        QString paragraphs;
        for (const QString& line : QString(s).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n')))
            paragraphs += QStringLiteral("<text:p>") + xmlEscape(line) + QStringLiteral("</text:p>");
        return QStringLiteral("<table:table-cell office:value-type=\"string\">") + paragraphs + QStringLiteral("</table:table-cell>");
    };
    body += QStringLiteral("<table:table-row>");
    for (const auto& c : cols)
        if (c.Kind != lBlob) body += textCell(c.Name);
    body += QStringLiteral("</table:table-row>");
    for (const auto& row : Rows()) {
        body += QStringLiteral("<table:table-row>");
        for (size_t i = 0; i < cols.size(); ++i) {
            if (cols[i].Kind == lBlob) continue;
            const QVariant& v = row[i];
            if (!v.isValid()) {
                // An empty cell has to stand for a null. Leaving it out would move the rest of the
                // row one column to the left.
                body += QStringLiteral("<table:table-cell/>");
                continue;
            }
            switch (cols[i].Kind) {
                case lInteger:
                case lFloat: body += QStringLiteral("<table:table-cell office:value-type=\"float\" office:value=\"%1\"/>").arg(v.toDouble(), 0, 'g', 17); break;
                case lCurrency: body += QStringLiteral("<table:table-cell office:value-type=\"currency\" office:currency=\"JPY\" office:value=\"%1\"/>").arg(v.toDouble(), 0, 'g', 17); break;
                case lDate: body += QStringLiteral("<table:table-cell office:value-type=\"date\" office:date-value=\"%1\"/>").arg(v.toDate().toString(Qt::ISODate)); break;
                // Times are written as ISO durations, so 10:30 becomes PT10H30M00S. Letters in
                // single quotes are taken literally by the format.
                case lTime: body += QStringLiteral("<table:table-cell office:value-type=\"time\" office:time-value=\"%1\"/>").arg(v.toTime().toString(QStringLiteral("'PT'HH'H'mm'M'ss'S'"))); break;
                // Date-times share the value type of dates. Only the time part after the T tells
                // the two apart.
                case lDateTime: body += QStringLiteral("<table:table-cell office:value-type=\"date\" office:date-value=\"%1\"/>").arg(v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))); break;
                case lBoolean: body += QStringLiteral("<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"%1\"/>").arg(v.toBool() ? QStringLiteral("true") : QStringLiteral("false")); break;
                default: body += textCell(v.toString()); break;
            }
        }
        body += QStringLiteral("</table:table-row>");
    }
    // The rows are joined in by concatenation, so a percent sign in the cell text is not taken for
    // a place marker.
    const QString content = QStringLiteral(
        u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        u"xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
        u"<office:body><office:spreadsheet><table:table table:name=\"名簿\">") + body +
        QStringLiteral("</table:table></office:spreadsheet></office:body></office:document-content>");
    const QByteArray manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">"
        "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/></manifest:manifest>";
    // The mimetype entry must come first and be uncompressed, so that the file type can be
    // recognized from the first bytes. ZipStored() provides both by keeping the order and storing
    // the data as it is.
    return ZipStored({{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                      {QStringLiteral("META-INF/manifest.xml"), manifest},
                      {QStringLiteral("content.xml"), content.toUtf8()}});
}

}  // namespace fixture
