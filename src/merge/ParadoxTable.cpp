/*
 * Turns the bytes of a Paradox table, plus those of its .MB file, into an in-memory TTableData.
 * The bytes pass a structural check first, then pxlib opens them through a memory stream and
 * delivers raw records, whose fields are mostly decoded here rather than by pxlib. Memo and BLOB
 * contents are cut directly out of the .MB bytes. A table that can't be opened raises
 * EDBEngineError, while unreadable characters and broken memos only add warnings. The provider at
 * the end pairs a table file with its .MB file and calls the reader.
 */
#include "merge/ParadoxTable.h"

#include "merge/NativeTypes.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QTime>

extern "C" {
#include <paradox.h>
}

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Assembled byte by byte, so neither the host's byte order nor the alignment of p matters. The
// widening to uint32_t keeps a high top byte from being shifted into the sign of an int.
uint32_t le32(const unsigned char* p) { return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]; }

bool allZero(const unsigned char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i]) return false;
    return true;
}

// Integers are stored big-endian with the sign bit inverted, so that they sort as bytes.
int64_t storedInteger(const unsigned char* p, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | p[i];
    const uint64_t sign = uint64_t{1} << (8 * n - 1);
    v ^= sign;
    // Two bytes 80 05 become 0x0005 after the flip, so 5. 7F FF becomes 0xFFFF, whose sign bit is
    // set, and filling the upper 48 bits gives -1.
    if (v & sign) v |= ~((sign << 1) - 1);  // sign-extend
    return static_cast<int64_t>(v);
}

// Doubles: big-endian, the sign bit inverted for positive values, every bit for negative.
double storedDouble(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = v << 8 | p[i];
    // The stored top bit is the inverse of the real sign: 1.0 (3FF0…) is stored as BFF0… and needs
    // one bit flipped back, -1.0 (BFF0…) is stored as 400FFF… and needs all of them.
    if (v & (uint64_t{1} << 63)) v ^= uint64_t{1} << 63;
    else v = ~v;
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
}

// Day 1 is 0001-01-01.
constexpr qint64 kJulianDayZero = 1721425;

// The data of a memo or BLOB field: the leader when it holds all of it, else the blob in the
// .MB file (a block holding one blob, or a block of up to 64 small ones).
bool blobData(const unsigned char* field, int len, const QByteArray& mb, bool graphic, QByteArray& out, QString& problem) {
    // The last 10 bytes of the field are bookkeeping: offset, then size, then two bytes not used
    // here. The caller must have checked that len is at least 10, or leader goes negative.
    const int leader = len - 10;
    const uint32_t offset = le32(field + leader);
    const uint32_t size = le32(field + leader + 4);
    out.clear();
    if (size == 0) return true;
    if (offset == 0 || static_cast<int64_t>(size) <= leader) {
        // Reached with offset 0 and a size beyond the leader: there is no block to look in, and
        // copying size bytes would run past the field.
        if (static_cast<int64_t>(size) > leader) {
            problem = QStringLiteral(u"メモの長さが正しくありません");
            return false;
        }
        out = QByteArray(reinterpret_cast<const char*>(field), static_cast<qsizetype>(size));
        return true;
    }
    // The offset packs two values: the upper 24 bits are the block's position, the low byte an
    // entry index. 0x1203 means block 0x1200, entry 3; index 0xFF means that the block holds a
    // single blob.
    const qint64 block = offset & 0xFFFFFF00u;
    const int index = static_cast<int>(offset & 0xFF);
    const auto* m = reinterpret_cast<const unsigned char*>(mb.constData());
    const qint64 n = mb.size();
    if (mb.isEmpty()) {
        problem = QStringLiteral(u"メモファイル（.MB）がありません");
        return false;
    }
    qint64 start = -1;
    qint64 available = 0;
    if (index == 0xFF) {
        // The length test comes first because m[block] may be read only when the block's 9 header
        // bytes lie inside the file.
        if (block + 9 > n || m[block] != 2) {
            problem = QStringLiteral(u"メモファイル（.MB）のブロックが正しくありません");
            return false;
        }
        start = block + 9;
        available = n - start;
    } else {
        // The entries are 5 bytes each and start 12 bytes into the block, so entry 3 of block
        // 0x1200 is at 0x1200 + 12 + 15 = 0x121B.
        const qint64 entry = block + 12 + qint64{index} * 5;
        if (index >= 64 || entry + 5 > n || m[block] != 3) {
            problem = QStringLiteral(u"メモファイル（.MB）のブロックが正しくありません");
            return false;
        }
        // The entry's first byte counts 16-byte units from the start of the block, so 21 means 336
        // bytes in. The data may not run past the 4096-byte block or the end of the file.
        start = block + qint64{m[entry]} * 16;
        available = std::min<qint64>(n, block + 4096) - start;
    }
    qint64 skip = graphic ? 8 : 0;  // a graphic blob begins with 8 bytes of its own
    // available can be negative when start lies past the end; the size comparison catches that
    // too. The last test keeps size - skip from going below zero.
    if (start < 0 || static_cast<qint64>(size) > available || static_cast<qint64>(size) < skip) {
        problem = QStringLiteral(u"メモファイル（.MB）のデータが足りません");
        return false;
    }
    out = QByteArray(reinterpret_cast<const char*>(m + start + skip), static_cast<qsizetype>(size - skip));
    return true;
}

// The header and the chain of data blocks, checked before pxlib reads the file: pxlib follows
// the chain without a bound (a loop hangs it) and frees twice after some header failures.
bool paradoxSane(const QByteArray& bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qint64 n = bytes.size();
    // Little-endian 16-bit read that gives -1 past the end of the file, so a caller can treat it
    // as an ordinary bad value.
    auto w = [&](qint64 at) { return at + 2 <= n ? int{b[at]} | int{b[at + 1]} << 8 : -1; };
    if (n < 0x78) return false;
    const int recordSize = w(0), headerSize = w(2), fileType = b[4], maxTable = b[5], fields = w(0x21), version = b[0x39];
    if (recordSize <= 0 || headerSize < 0x78 || headerSize > n) return false;
    if (fileType != pxfFileTypIndexDB && fileType != pxfFileTypNonIndexDB) return false;
    if (maxTable != 1 && maxTable != 2 && maxTable != 3 && maxTable != 4 && maxTable != 8 && maxTable != 16 && maxTable != 32) return false;
    if (fields <= 0 || fields > 255) return false;
    const qint64 info = version >= 5 ? 0x78 : 0x58;
    // The header must have room for a type and a length byte per field, then 4 bytes per field and
    // 4 more. With 3 fields at version 5 that is 120 + 6 + 12 + 4 = 142 bytes.
    if (info + 2 * qint64{fields} + 4 * qint64{fields} + 4 > headerSize) return false;
    int sum = 0;
    for (int i = 0; i < fields; ++i) {
        const int len = b[info + 2 * i + 1];
        if (len == 0) return false;
        sum += len;
    }
    if (sum != recordSize) return false;
    const qint64 blockSize = qint64{maxTable} * 1024;
    // Only whole blocks count; a partial one at the end of the file is dropped by the division.
    const qint64 blocks = (n - headerSize) / blockSize;
    // pxlib reads every block the header counts.
    if (w(0x0C) > blocks || w(0x10) > blocks) return false;
    // Block numbers start at 1, and 0 ends the chain, hence the extra element.
    std::vector<bool> seen(static_cast<size_t>(blocks) + 1);
    for (int block = w(0x0E); block != 0;) {
        // A block met twice means a loop. Since each pass marks a new block, the walk ends after
        // at most blocks steps.
        if (block < 0 || block > blocks || seen[static_cast<size_t>(block)]) return false;
        seen[static_cast<size_t>(block)] = true;
        const qint64 at = headerSize + (block - 1) * blockSize;
        // Read as signed: a negative value is accepted without a range test. Otherwise it is the
        // offset of the last record, which must end inside the block after its 6-byte header: with
        // 2048-byte blocks and 100-byte records, at most 1942.
        const int16_t addDataSize = static_cast<int16_t>(w(at + 4));
        if (addDataSize >= 0 && addDataSize + recordSize > blockSize - 6) return false;
        block = w(at);
    }
    return true;
}

// Passed to pxlib as the handler's user data, so it has to outlive the document.
struct TPxError {
    QString Message;
};

// Keeps the first message only, so that follow-up errors don't hide the cause.
void pxErrorHandler(pxdoc_t*, int, const char* msg, void* data) {
    auto* e = static_cast<TPxError*>(data);
    if (e && e->Message.isEmpty()) e->Message = QString::fromUtf8(msg);
}

// Makes PX_boot run once per process, even when several threads read their first table together.
std::once_flag pxBooted;

}  // namespace

// mb may be empty: that matters only when a field refers to data outside its leader.
TTableData ReadParadoxTable(const QByteArray& dbBytes, const QByteArray& mb, const QString& name) {
    std::call_once(pxBooted, [] { PX_boot(); });
    const QString broken = QStringLiteral(u"「%1」はParadoxのテーブルではないか、壊れています").arg(name);
    // A header smaller than the fixed part, or with no fields, is not handed to pxlib.
    if (!paradoxSane(dbBytes)) throw EDBEngineError(broken);
    // fmemopen wants a writable pointer and the stream works on this buffer directly. It is
    // declared before closer, so it is destroyed after the stream is closed.
    QByteArray copy = dbBytes;
    FILE* fp = fmemopen(copy.data(), static_cast<size_t>(copy.size()), "rb");
    if (!fp) throw EDBEngineError(broken);
    TPxError error;
    pxdoc_t* px = PX_new3(pxErrorHandler, nullptr, nullptr, nullptr, &error);
    // closer doesn't exist yet, so the stream has to be closed by hand here.
    if (!px) {
        fclose(fp);
        throw EDBEngineError(broken);
    }
    struct TCloser {
        pxdoc_t* px;
        FILE* fp;
        bool opened = false;
        ~TCloser() {
            // After a failed open pxlib 0.6.8 has freed parts of the document already and
            // PX_delete would free them again: the small document is left behind instead.
            if (opened) {
                // The document goes before the stream it reads from.
                PX_close(px);
                PX_delete(px);
            }
            fclose(fp);
        }
    } closer{px, fp};
    if (PX_open_fp(px, fp) < 0) throw EDBEngineError(broken + (error.Message.isEmpty() ? QString() : QLatin1Char('\r') + error.Message));
    closer.opened = true;

    const int fieldCount = PX_get_num_fields(px);
    const int recordSize = PX_get_recordsize(px);
    pxfield_t* pf = PX_get_fields(px);
    if (fieldCount <= 0 || recordSize <= 0 || !pf) throw EDBEngineError(broken);
    // 0 is passed on to DecodeCodePage when there is no header to take a code page from.
    const int codePage = px->px_head ? px->px_head->px_doscodepage : 0;

    TTableData table;
    std::vector<int> offsets;
    int at = 0;
    for (int i = 0; i < fieldCount; ++i) {
        const int len = pf[i].px_flen;
        // This check keeps every later read at offsets[i] within the record buffer.
        if (len <= 0 || at + len > recordSize) throw EDBEngineError(broken);
        offsets.push_back(at);
        at += len;
        int bad = 0;
        const char* rawName = pf[i].px_fname ? pf[i].px_fname : "";
        TFieldDef f;
        f.Name = DecodeCodePage(QByteArrayView(rawName, static_cast<qsizetype>(strnlen(rawName, 256))), codePage, &bad);
        f.Type = NativeFieldType(TNativeFormat::Paradox, static_cast<uint8_t>(pf[i].px_ftype));
        if (f.Type == ftString) f.Size = len;
        const bool blob = FieldCategory(f.Type) == fcMemo || FieldCategory(f.Type) == fcBinary;
        // blobData relies on this minimum for its 10 trailing bytes.
        if (blob && len < 10) throw EDBEngineError(broken);
        table.Fields.push_back(f);
    }

    const int records = PX_get_num_records(px);
    QByteArray buffer(recordSize, '\0');
    int badBytes = 0, blobProblems = 0;
    QString firstBlobProblem;
    // The count comes from the file, so the reservation is capped at 1,048,576 rows; a longer
    // table simply grows the vector.
    table.Rows.reserve(static_cast<size_t>(std::max(0, std::min(records, 1 << 20))));
    for (int r = 0; r < records; ++r) {
        if (!PX_get_record(px, r, buffer.data())) break;
        const auto* rec = reinterpret_cast<const unsigned char*>(buffer.constData());
        std::vector<QVariant> row(static_cast<size_t>(fieldCount));
        for (int i = 0; i < fieldCount; ++i) {
            const unsigned char* p = rec + offsets[static_cast<size_t>(i)];
            const int len = pf[i].px_flen;
            const int type = static_cast<uint8_t>(pf[i].px_ftype);
            QVariant& v = row[static_cast<size_t>(i)];
            const bool isBlob = FieldCategory(table.Fields[static_cast<size_t>(i)].Type) == fcMemo ||
                                FieldCategory(table.Fields[static_cast<size_t>(i)].Type) == fcBinary;
            // A real zero is not all zero bytes, because of the inverted sign bit: the short 0 is
            // stored as 80 00. Blob fields skip this test, as blobData handles their size of 0.
            // The row's variants start out null, so leaving one untouched means NULL.
            if (!isBlob && allZero(p, len)) continue;  // NULL
            switch (type) {
                case pxfAlpha: {
                    int bad = 0;
                    const QString s = DecodeCodePage(QByteArrayView(reinterpret_cast<const char*>(p), static_cast<qsizetype>(strnlen(reinterpret_cast<const char*>(p), static_cast<size_t>(len)))), codePage, &bad);
                    badBytes += bad;
                    if (!s.isEmpty()) v = s;
                    break;
                }
                case pxfShort:
                    // As in the other fixed-size cases, an unexpected length leaves NULL instead
                    // of reading beyond the field.
                    if (len == 2) v = qlonglong{storedInteger(p, 2)};
                    break;
                case pxfLong:
                case pxfAutoInc:
                    if (len == 4) v = qlonglong{storedInteger(p, 4)};
                    break;
                case pxfCurrency:
                case pxfNumber:
                    if (len == 8) v = storedDouble(p);
                    break;
                case pxfLogical:
                    // False is stored as 0x80 and so differs from NULL; the mask drops that bit,
                    // and 0x81 gives true.
                    v = (p[0] & 0x7F) != 0;
                    break;
                case pxfDate:
                    if (len == 4) {
                        // Day 719163 gives Julian day 2440588, which is 1970-01-01.
                        const QDate d = QDate::fromJulianDay(storedInteger(p, 4) + kJulianDayZero);
                        if (d.isValid()) v = d;
                    }
                    break;
                case pxfTime:
                    if (len == 4) {
                        const int64_t ms = storedInteger(p, 4);
                        // Less than one day in milliseconds. Midnight is stored as 80 00 00 00, so
                        // it isn't taken for NULL.
                        if (ms >= 0 && ms < 86400000) v = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
                    }
                    break;
                case pxfTimestamp:
                    if (len == 8) {
                        const double ms = storedDouble(p);
                        // The upper bound, some 12,600 years, keeps the conversion to an integer
                        // defined. NaN fails both comparisons and leaves NULL.
                        if (ms >= 0 && ms < 4.0e14) {
                            const qint64 whole = static_cast<qint64>(ms);
                            // Milliseconds counted with day 1 at 86400000: 129600000 splits into
                            // day 1 and 43200000, which is 0001-01-01 12:00.
                            const QDate d = QDate::fromJulianDay(whole / 86400000 + kJulianDayZero);
                            if (d.isValid()) v = QDateTime(d, QTime::fromMSecsSinceStartOfDay(static_cast<int>(whole % 86400000)), Qt::UTC);
                        }
                    }
                    break;
                case pxfBCD: {
                    char* text = nullptr;
                    if (len == 17 && PX_get_data_bcd(px, const_cast<unsigned char*>(p), pf[i].px_fdc, &text) > 0 && text) {
                        bool ok = false;
                        const double d = QByteArray(text).toDouble(&ok);
                        if (ok) v = d;
                    }
                    // pxlib allocated the text, so it is released through the document's own free
                    // function, also when the conversion failed.
                    if (text) px->free(px, text);
                    break;
                }
                case pxfBytes:
                    v = QByteArray(reinterpret_cast<const char*>(p), len);
                    break;
                case pxfMemoBLOb:
                case pxfFmtMemoBLOb:
                case pxfBLOb:
                case pxfOLE:
                case pxfGraphic: {
                    QByteArray data;
                    QString problem;
                    if (!blobData(p, len, mb, type == pxfGraphic, data, problem)) {
                        // A broken blob costs only its own value: the field stays NULL and the row
                        // is kept. The first failure is described with its record number counted
                        // from 1, later ones are only counted. Name and problem go in with one arg
                        // call, so a "%" in the name isn't taken for a placeholder.
                        if (!blobProblems++) firstBlobProblem = QStringLiteral(u"%1 件目の「%2」: %3").arg(r + 1).arg(table.Fields[static_cast<size_t>(i)].Name, problem);
                        break;
                    }
                    // Empty memos and BLOBs become NULL, like empty strings above.
                    if (data.isEmpty()) break;
                    if (type == pxfMemoBLOb || type == pxfFmtMemoBLOb) {
                        int bad = 0;
                        v = DecodeCodePage(data, codePage, &bad);
                        badBytes += bad;
                    } else {
                        v = data;
                    }
                    break;
                }
                // Types without a case of their own are kept as raw bytes.
                default:
                    v = QByteArray(reinterpret_cast<const char*>(p), len);
                    break;
            }
        }
        table.Rows.push_back(std::move(row));
    }
    // One warning for the whole table, with the bad bytes of strings and memos added together.
    if (badBytes)
        table.Warnings << QStringLiteral(u"「%1」に文字として読めないバイトがあります（%2 か所、「\uFFFD」として読み込みました）").arg(name).arg(badBytes);
    if (blobProblems)
        table.Warnings << QStringLiteral(u"「%1」の %2 など %3 個のメモ・BLOBを読み込めませんでした").arg(name, firstBlobProblem).arg(blobProblems);
    return table;
}

std::unique_ptr<ITableProvider> CreateParadoxProvider(const QString& folder) {
    // The folder is captured by value because the provider keeps the function after this call
    // returns.
    return std::make_unique<TFolderTableProvider>(folder, QStringList{QStringLiteral("DB")}, [folder](const QString& path, const QString& name) {
        // For "ORDERS.DB" the companion is "ORDERS.MB". When none is found the table is still read
        // with empty memo bytes, and values held in their leaders still load.
        const QString mbPath = FindFileNoCase(folder, QFileInfo(name).completeBaseName() + QStringLiteral(".MB"));
        const QByteArray mb = mbPath.isEmpty() ? QByteArray() : ReadWholeFile(mbPath, QFileInfo(mbPath).fileName());
        return ReadParadoxTable(ReadWholeFile(path, name), mb, name);
    });
}
