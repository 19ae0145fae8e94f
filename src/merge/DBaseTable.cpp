/*
 * Reads dBase and FoxPro tables: shapelib supplies the field layout and the raw records, and the
 * field bytes are decoded here. The provider looks for a memo file beside the table, loads it
 * whole and passes it to ReadDBaseTable, which checks the header, settles the code page, builds
 * the field list and then converts the records. A file that cannot be opened or has a broken
 * header raises an error. A value that cannot be converted stays null and reading goes on, with
 * bad characters, lost memos and misfits counted into the table's warnings.
 */
#include "merge/DBaseTable.h"

#include "merge/NativeTypes.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QTime>

#include <shapefil.h>

#include <cstring>

namespace {

// Both helpers assemble the number byte by byte, so the result depends neither on the machine's
// byte order nor on the alignment of p. The caller must make sure that four bytes are there.
uint32_t le32(const unsigned char* p) { return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]; }
uint32_t be32(const unsigned char* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

// Header facts checked before shapelib sees the file: the field descriptors must fit the
// header and their lengths must add up to the record.
bool headerSane(const QByteArray& head, int* ldid) {
    // The fixed part of the header takes 32 bytes and the end mark of the field list at least one
    // more.
    if (head.size() < 33) return false;
    const auto* h = reinterpret_cast<const unsigned char*>(head.constData());
    const int headerLength = h[8] | h[9] << 8;
    const int recordLength = h[10] | h[11] << 8;
    if (headerLength < 33 || recordLength < 1 || headerLength > head.size()) return false;
    // Starts at 1 for the deletion flag that precedes the fields in every record. Fields of 10 and
    // 8 bytes thus need a record length of at least 19; a longer record is accepted.
    int sum = 1;
    int fields = 0;
    for (int at = 32; at + 32 <= headerLength; at += 32) {
        // 0x0D ends the field list, which may happen before the stated header length is reached.
        if (h[at] == 0x0D) break;
        sum += h[at + 16];
        ++fields;
    }
    *ldid = h[29];
    return fields > 0 && sum <= recordLength;
}

// Reads YYYYMMDD, so "20240305" gives 5 March 2024. Letters make toInt return 0, and a month or
// day of 0 yields an invalid date, so the caller needs to test only isValid().
QDate dateFromText(const QByteArray& t) {
    if (t.size() != 8) return {};
    return QDate(t.left(4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt());
}

}  // namespace

// Fetches the content of one memo by its block number. Block 0 is the file header, so valid
// numbers start at 1. The size check comes before any header byte is read, and an empty memo,
// which stands for no memo file, fails there. Whenever the result is false, out is empty.
bool ReadMemoBlock(const QByteArray& memo, bool fpt, qint64 block, QByteArray& out) {
    out.clear();
    const auto* m = reinterpret_cast<const unsigned char*>(memo.constData());
    const qint64 n = memo.size();
    if (block <= 0 || n < 512) return false;
    if (fpt) {
        // FPT numbers are big-endian, and a block size of 0 is taken as 64. With size 64, block 8
        // starts at byte 512: its length is at 516 and its data at 520.
        const qint64 size = (m[6] << 8 | m[7]) ? (m[6] << 8 | m[7]) : 64;
        const qint64 at = block * size;
        // Refuses a block inside the header and makes sure that the eight bytes before the data
        // can be read.
        if (at < 512 || at + 8 > n) return false;
        const qint64 len = be32(m + at + 4);
        if (len > n - at - 8) return false;
        out = memo.mid(at + 8, len);
        return true;
    }
    // dBase IV blocks begin with FF FF 08 00 and the length (header included); dBase III
    // blocks of 512 bytes run to the first 0x1A.
    const qint64 size4 = m[20] | m[21] << 8;
    // Only a multiple of 64 is believed as a block size; any other value in these bytes falls back
    // to 512.
    const qint64 blockSize = size4 >= 64 && size4 % 64 == 0 ? size4 : 512;
    const qint64 at = block * blockSize;
    if (at + 8 <= n && m[at] == 0xFF && m[at + 1] == 0xFF && m[at + 2] == 0x08 && m[at + 3] == 0x00) {
        const qint64 len = le32(m + at + 4);
        // The stored length counts its own eight-byte prefix: 28 means 20 bytes of content, and
        // less than 8 is impossible.
        if (len < 8 || len - 8 > n - at - 8) return false;
        out = memo.mid(at + 8, len - 8);
        return true;
    }
    // Without the dBase IV mark the offset is computed again with 512, whatever block size the
    // header named.
    const qint64 at3 = block * 512;
    if (at3 >= n) return false;
    qint64 end = memo.indexOf('\x1A', at3);
    // A last memo without its end mark runs to the end of the file.
    if (end < 0) end = n;
    out = memo.mid(at3, end - at3);
    return true;
}

TTableData ReadDBaseTable(const QString& path, const QByteArray& memo, bool fpt, const QString& name) {
    const QString broken = QStringLiteral(u"「%1」はdBaseのテーブルではないか、壊れています").arg(name);
    int ldid = 0;
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) throw EDBEngineError(QStringLiteral(u"ファイル「%1」を読み込めません").arg(name));
        // The header length is a 16-bit number, so 65536 bytes hold the largest header possible.
        // This handle is closed at the end of the block, before shapelib opens the file.
        QByteArray head = f.read(65536);
        if (!headerSane(head, &ldid)) throw EDBEngineError(broken);
    }
    DBFHandle h = DBFOpen(QFile::encodeName(path).constData(), "rb");
    if (!h) throw EDBEngineError(broken);
    struct TCloser {
        DBFHandle h;
        ~TCloser() { DBFClose(h); }
    } closer{h};

    // The language driver byte of the header decides first, then the code page name that shapelib
    // reports, and finally 932, Japanese Shift-JIS.
    int codePage = DBaseLanguageDriverCodePage(ldid);
    if (!codePage && DBFGetCodePage(h)) codePage = CodePageFromName(QString::fromLatin1(DBFGetCodePage(h)));
    if (!codePage) codePage = 932;

    TTableData table;
    const int fieldCount = DBFGetFieldCount(h);
    // Runs parallel to table.Fields. The native letter is kept because the record loop needs it to
    // know the byte layout, which the type code alone no longer tells.
    std::vector<char> kinds;
    for (int i = 0; i < fieldCount; ++i) {
        char raw[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0, decimals = 0;
        DBFGetFieldInfo(h, i, raw, &width, &decimals);
        const char kind = DBFGetNativeFieldType(h, i);
        int bad = 0;
        TFieldDef f;
        // strnlen stops at the end of the buffer if the name has no terminator. Bad bytes in a
        // name are not added to the warning count.
        f.Name = DecodeCodePage(QByteArrayView(raw, static_cast<qsizetype>(strnlen(raw, sizeof raw))), codePage, &bad).trimmed();
        f.Type = NativeFieldType(TNativeFormat::DBase, kind);
        // Nine digits reach at most 999,999,999 and fit a 32-bit integer; ten may not, so wider
        // columns are read as floating point.
        if (kind == 'N' && (decimals > 0 || width >= 10)) f.Type = ftFloat;
        if (kind == 'B' && width == 8) f.Type = ftFloat;  // FoxPro's binary double
        if (f.Type == ftUnknown) f.Type = ftString;
        if (f.Type == ftString) f.Size = width;
        kinds.push_back(kind);
        table.Fields.push_back(f);
    }
    if (table.Fields.empty()) throw EDBEngineError(broken);

    int badBytes = 0, memoProblems = 0, misfits = 0;
    const int records = DBFGetRecordCount(h);
    for (int r = 0; r < records; ++r) {
        const char* tuple = static_cast<const char*>(DBFReadTuple(h, r));
        if (!tuple) break;
        if (tuple[0] == '*') continue;  // deleted
        std::vector<QVariant> row(static_cast<size_t>(fieldCount));
        for (int i = 0; i < fieldCount; ++i) {
            // shapelib's own offsets are used to get at the raw bytes, because binary kinds cannot
            // go through its text and number getters. They already count the deletion flag. The
            // tuple belongs to the handle and is valid only until the next record is read.
            const auto* p = reinterpret_cast<const unsigned char*>(tuple + h->panFieldOffset[i]);
            const int width = h->panFieldSize[i];
            const QByteArray raw(reinterpret_cast<const char*>(p), width);
            const QByteArray text = raw.trimmed();
            QVariant& v = row[static_cast<size_t>(i)];
            const uint8_t type = table.Fields[static_cast<size_t>(i)].Type;
            switch (kinds[static_cast<size_t>(i)]) {
                case 'C': {
                    // Works on raw, not on text, because leading blanks belong to the value and
                    // only the padding at the end is removed. A field of nothing but padding stays
                    // null.
                    QByteArray t = raw;
                    while (!t.isEmpty() && (t.back() == ' ' || t.back() == '\0')) t.chop(1);
                    if (t.isEmpty()) break;
                    int bad = 0;
                    v = DecodeCodePage(t, codePage, &bad);
                    badBytes += bad;
                    break;
                }
                case 'N':
                case 'F': {
                    // dBase fills a numeric field with asterisks when the number does not fit.
                    // Such a field is treated as empty and not counted as a misfit.
                    if (text.isEmpty() || text.startsWith('*')) break;
                    bool ok = false;
                    if (type == ftInteger) {
                        const qlonglong n = text.toLongLong(&ok);
                        if (ok) v = n;
                    } else {
                        const double d = text.toDouble(&ok);
                        if (ok) v = d;
                    }
                    if (!ok) ++misfits;
                    break;
                }
                case 'D': {
                    if (text.isEmpty()) break;
                    const QDate d = dateFromText(text);
                    if (d.isValid()) v = d;
                    else ++misfits;
                    break;
                }
                case 'L':
                    // Any other mark, such as "?" or a blank for a value not yet entered, leaves
                    // the field null without a warning.
                    if (text == "T" || text == "t" || text == "Y" || text == "y") v = true;
                    else if (text == "F" || text == "f" || text == "N" || text == "n") v = false;
                    break;
                case 'I':
                    // The cast to int32_t must come before the widening: FF FF FF FF then gives -1
                    // and not 4294967295.
                    if (width == 4) v = qlonglong{static_cast<int32_t>(le32(p))};
                    break;
                case '+':
                    // These numbers are stored big-endian with the sign bit flipped, so the bytes
                    // 80 00 00 05 give 5.
                    if (width == 4) v = qlonglong{static_cast<int32_t>(be32(p) ^ 0x80000000u)};
                    break;
                case 'Y':
                    if (width == 8) {
                        int64_t n;
                        std::memcpy(&n, p, 8);
                        // The integer counts ten-thousandths, so 12345 stands for 1.2345.
                        v = static_cast<double>(n) / 10000.0;
                    }
                    break;
                case 'T':
                    if (width == 8) {
                        // A Julian day number followed by the milliseconds since midnight: 2460375
                        // and 52200000 give 5 March 2024, 14:30. Day 0 marks an empty field and is
                        // not a misfit.
                        const uint32_t day = le32(p), ms = le32(p + 4);
                        if (day == 0) break;
                        const QDate d = QDate::fromJulianDay(day);
                        if (d.isValid() && ms < 86400000) v = QDateTime(d, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), Qt::UTC);
                        else ++misfits;
                    }
                    break;
                case 'O':
                    if (width == 8) {
                        uint64_t bits = 0;
                        for (int k = 0; k < 8; ++k) bits = bits << 8 | p[k];
                        // The double is stored big-endian in a form that sorts bytewise: positive
                        // numbers have the sign bit set, negative ones have all bits inverted. A
                        // set top bit is therefore just cleared, so BFF0… becomes 3FF0…, which is
                        // 1.0; otherwise every bit is turned back.
                        bits = (bits & (uint64_t{1} << 63)) ? bits ^ (uint64_t{1} << 63) : ~bits;
                        double d;
                        std::memcpy(&d, &bits, 8);
                        v = d;
                    }
                    break;
                // Eight bytes hold a double here; any other width is a reference into the memo
                // file and continues with the memo kinds.
                case 'B':
                    if (width == 8) {
                        double d;
                        std::memcpy(&d, p, 8);
                        v = d;
                        break;
                    }
                    [[fallthrough]];
                case 'M':
                case 'G':
                case 'P': {
                    qint64 block = 0;
                    // A field four bytes wide holds the block number in binary, a wider one as
                    // digits padded with blanks. Blank or 0 means that the record has no memo,
                    // which is not a problem to report.
                    if (width == 4) block = le32(p);
                    else if (!text.isEmpty()) block = text.toLongLong();
                    if (block <= 0) break;
                    QByteArray data;
                    if (!ReadMemoBlock(memo, fpt, block, data)) {
                        ++memoProblems;
                        break;
                    }
                    // Only memo text is decoded; content of the other types keeps its bytes
                    // unchanged.
                    if (type == ftMemo) {
                        int bad = 0;
                        v = DecodeCodePage(data, codePage, &bad);
                        badBytes += bad;
                    } else {
                        v = data;
                    }
                    break;
                }
                default: {
                    int bad = 0;
                    if (!text.isEmpty()) v = DecodeCodePage(text, codePage, &bad);
                    badBytes += bad;
                    break;
                }
            }
        }
        table.Rows.push_back(std::move(row));
    }
    // Each kind of trouble gives one message with its total, so a badly damaged table does not
    // flood the list.
    if (badBytes)
        table.Warnings << QStringLiteral(u"「%1」に文字として読めないバイトがあります（%2 か所、「\uFFFD」として読み込みました）").arg(name).arg(badBytes);
    if (memoProblems)
        table.Warnings << QStringLiteral(u"「%1」の %2 個のメモをメモファイルから読み込めませんでした").arg(name).arg(memoProblems);
    if (misfits) table.Warnings << QStringLiteral(u"「%1」の %2 個の値は項目の型に合わないため読み込んでいません").arg(name).arg(misfits);
    return table;
}

std::unique_ptr<ITableProvider> CreateDBaseProvider(const QString& folder) {
    // folder is captured by value because the function is called when a table is opened, after
    // this call has returned.
    return std::make_unique<TFolderTableProvider>(folder, QStringList{QStringLiteral("DBF")}, [folder](const QString& path, const QString& name) {
        const QString base = QFileInfo(name).completeBaseName();
        // An FPT file is preferred to a DBT file of the same base name, and the one found fixes
        // the block layout ReadMemoBlock assumes. With neither, the table still opens and each
        // memo reference is counted as unreadable.
        QString memoPath = FindFileNoCase(folder, base + QStringLiteral(".FPT"));
        const bool fpt = !memoPath.isEmpty();
        if (!fpt) memoPath = FindFileNoCase(folder, base + QStringLiteral(".DBT"));
        const QByteArray memo = memoPath.isEmpty() ? QByteArray() : ReadWholeFile(memoPath, QFileInfo(memoPath).fileName());
        return ReadDBaseTable(path, memo, fpt, name);
    });
}
