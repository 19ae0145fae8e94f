#include "merge/XlsReader.h"

#include "merge/DBEngine.h"

#include <QtEndian>

#include <cstring>
#include <set>

namespace {

uint16_t u16(const char* p) { return qFromLittleEndian<uint16_t>(p); }
uint32_t u32(const char* p) { return qFromLittleEndian<uint32_t>(p); }

// ---- the compound file ----

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr qint64 kMaxStream = qint64{1} << 30;

class TCompoundFile {
public:
    TCompoundFile(QByteArrayView file, const QString& broken) : m_file(file), m_broken(broken) {
        if (file.size() < 512 || std::memcmp(file.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0) fail();
        const char* h = file.data();
        const uint16_t shift = u16(h + 0x1E), miniShift = u16(h + 0x20);
        if ((shift != 9 && shift != 12) || miniShift != 6) fail();
        m_sectorSize = qsizetype{1} << shift;
        m_miniSize = qsizetype{1} << miniShift;
        m_miniCutoff = u32(h + 0x38);
        // Sectors follow the header, which takes one sector's room.
        m_sectors = file.size() / m_sectorSize - 1;
        if (m_sectors <= 0) fail();

        // The sectors of the allocation table: 109 in the header, the rest in a chain of
        // DIFAT sectors, each ending with the next one's number.
        const uint32_t fatCount = u32(h + 0x2C);
        if (fatCount > static_cast<uint64_t>(m_sectors)) fail();
        std::vector<uint32_t> fatSectors;
        fatSectors.reserve(fatCount);
        for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i) fatSectors.push_back(u32(h + 0x4C + 4 * i));
        uint32_t difat = u32(h + 0x44);
        const qsizetype perDifat = m_sectorSize / 4 - 1;
        for (qint64 steps = 0; fatSectors.size() < fatCount; ++steps) {
            if (steps > m_sectors || !validSector(difat)) fail();
            const char* d = sector(difat);
            for (qsizetype i = 0; i < perDifat && fatSectors.size() < fatCount; ++i) fatSectors.push_back(u32(d + 4 * i));
            difat = u32(d + 4 * perDifat);
        }
        m_fat.reserve(fatSectors.size() * static_cast<size_t>(m_sectorSize / 4));
        for (uint32_t s : fatSectors) {
            if (!validSector(s)) fail();
            const char* d = sector(s);
            for (qsizetype i = 0; i < m_sectorSize / 4; ++i) m_fat.push_back(u32(d + 4 * i));
        }

        m_directory = chain(u32(h + 0x30), kMaxStream);
        if (m_directory.size() < 128) fail();
        // The root entry: its stream is the mini stream that small streams live in.
        if (static_cast<uint8_t>(m_directory[0x42]) != 5) fail();
        m_rootStart = u32(m_directory.constData() + 0x74);
        m_rootSize = entrySize(0);
        m_miniFatStart = u32(h + 0x3C);
    }

    // The entry of a stream named name among the root's children, or -1.
    qsizetype Find(const QString& name) const {
        const qsizetype entries = m_directory.size() / 128;
        std::vector<uint32_t> pending = {u32(m_directory.constData() + 0x4C)};  // the root's child
        std::set<uint32_t> seen;
        while (!pending.empty()) {
            const uint32_t e = pending.back();
            pending.pop_back();
            if (e == kNoStream || e >= static_cast<uint64_t>(entries) || !seen.insert(e).second) continue;
            const char* d = m_directory.constData() + 128 * qsizetype{e};
            const uint16_t bytes = u16(d + 0x40);
            if (bytes >= 2 && bytes <= 64 && bytes % 2 == 0 && static_cast<uint8_t>(d[0x42]) == 2) {
                QString entryName;
                for (int i = 0; i + 1 < bytes / 2; ++i) entryName += QChar(u16(d + 2 * i));
                if (entryName.compare(name, Qt::CaseInsensitive) == 0) return e;
            }
            pending.push_back(u32(d + 0x44));  // left and right siblings
            pending.push_back(u32(d + 0x48));
        }
        return -1;
    }

    QByteArray Stream(qsizetype entry) const {
        const char* d = m_directory.constData() + 128 * entry;
        const qint64 size = entrySize(entry);
        const uint32_t start = u32(d + 0x74);
        if (size < m_miniCutoff) {
            // A small stream: mini sectors inside the root's stream, chained by the mini table.
            const QByteArray mini = chain(m_rootStart, m_rootSize);
            if (size > mini.size()) fail();
            const QByteArray miniFatBytes = chain(m_miniFatStart, kMaxStream);
            const qsizetype miniFatEntries = miniFatBytes.size() / 4;
            QByteArray out;
            out.reserve(size);
            uint32_t s = start;
            for (qint64 steps = 0; out.size() < size; ++steps) {
                if (steps >= miniFatEntries || s >= static_cast<uint64_t>(miniFatEntries) ||
                    (qsizetype{s} + 1) * m_miniSize > mini.size())
                    fail();
                out.append(mini.constData() + qsizetype{s} * m_miniSize, m_miniSize);
                s = u32(miniFatBytes.constData() + 4 * qsizetype{s});
            }
            out.truncate(size);
            return out;
        }
        return chain(start, size);
    }

private:
    [[noreturn]] void fail() const { throw EDBEngineError(m_broken); }
    bool validSector(uint32_t s) const { return s < static_cast<uint64_t>(m_sectors); }
    const char* sector(uint32_t s) const { return m_file.data() + (qsizetype{s} + 1) * m_sectorSize; }

    qint64 entrySize(qsizetype entry) const {
        const char* d = m_directory.constData() + 128 * entry;
        // Version 3 files keep only the low 32 bits; the high ones may hold anything.
        qint64 size = m_sectorSize == 512 ? qint64{u32(d + 0x78)} : qFromLittleEndian<qint64>(d + 0x78);
        if (size < 0 || size > kMaxStream) fail();
        return size;
    }

    // The bytes of a chain of sectors from start, at most limit of them (the chain must hold
    // that many when limit is a stream's size); a chain that loops or leaves the file is damage.
    QByteArray chain(uint32_t start, qint64 limit) const {
        QByteArray out;
        const bool exact = limit != kMaxStream;
        if (exact) {
            if (limit > m_sectors * qint64{m_sectorSize}) fail();
            out.reserve(limit);
        }
        std::vector<bool> visited(static_cast<size_t>(m_sectors));
        uint32_t s = start;
        while (s != kEndOfChain && out.size() < limit) {
            if (!validSector(s) || s >= m_fat.size() || visited[s]) fail();
            visited[s] = true;
            out.append(sector(s), m_sectorSize);
            s = m_fat[s];
        }
        if (exact) {
            if (out.size() < limit) fail();
            out.truncate(limit);
        }
        return out;
    }

    QByteArrayView m_file;
    QString m_broken;
    qsizetype m_sectorSize = 512, m_miniSize = 64;
    qint64 m_miniCutoff = 4096;
    qint64 m_sectors = 0;
    std::vector<uint32_t> m_fat;
    QByteArray m_directory;
    uint32_t m_rootStart = kEndOfChain;
    qint64 m_rootSize = 0;
    uint32_t m_miniFatStart = kEndOfChain;
};

// ---- BIFF8 records ----

enum : uint16_t {
    rFormula = 0x0006,
    rEof = 0x000A,
    rDateMode = 0x0022,
    rFilePass = 0x002F,
    rContinue = 0x003C,
    rBoundSheet = 0x0085,
    rMulRk = 0x00BD,
    rRString = 0x00D6,
    rXf = 0x00E0,
    rSst = 0x00FC,
    rLabelSst = 0x00FD,
    rNumber = 0x0203,
    rLabel = 0x0204,
    rBoolErr = 0x0205,
    rString = 0x0207,
    rRk = 0x027E,
    rFormat = 0x041E,
    rBof = 0x0809,
};

// One record with the CONTINUE records after it, read as one run of bytes. Where a string's
// characters go on in a CONTINUE record, that record starts with a new option byte.
class TRecordReader {
public:
    TRecordReader(std::vector<QByteArrayView> parts, const QString& broken) : m_parts(std::move(parts)), m_broken(broken) {}

    qsizetype Left() const {
        qsizetype n = 0;
        for (size_t k = m_part; k < m_parts.size(); ++k) n += m_parts[k].size();
        return n - m_at;
    }
    uint8_t U8() {
        char c;
        read(&c, 1);
        return static_cast<uint8_t>(c);
    }
    uint16_t U16() {
        char b[2];
        read(b, 2);
        return u16(b);
    }
    uint32_t U32() {
        char b[4];
        read(b, 4);
        return u32(b);
    }
    double F64() {
        char b[8];
        read(b, 8);
        return qFromLittleEndian<double>(b);
    }
    void Skip(qint64 n) {
        while (n > 0) {
            settle();
            const qsizetype step = std::min<qint64>(n, m_parts[m_part].size() - m_at);
            m_at += step;
            n -= step;
        }
    }
    // A string of BIFF8: count (one or two bytes), option byte, the characters (one byte each
    // when compressed), then rich-text runs and phonetic data, which are skipped.
    QString String(bool shortCount) {
        const uint16_t count = shortCount ? U8() : U16();
        uint8_t options = U8();
        uint16_t runs = 0;
        uint32_t extra = 0;
        if (options & 0x08) runs = U16();
        if (options & 0x04) extra = U32();
        QString out;
        out.reserve(std::min<qsizetype>(count, Left()));
        for (uint16_t i = 0; i < count; ++i) {
            if (m_part < m_parts.size() && m_at == m_parts[m_part].size() && m_part + 1 < m_parts.size()) {
                // The characters go on in the next CONTINUE record, after its own option byte.
                ++m_part;
                m_at = 0;
                options = U8();
            }
            out += QChar(options & 0x01 ? U16() : U8());
        }
        Skip(qint64{runs} * 4 + extra);
        return out;
    }

private:
    [[noreturn]] void fail() const { throw EDBEngineError(m_broken); }
    void settle() {
        while (m_part < m_parts.size() && m_at == m_parts[m_part].size()) {
            ++m_part;
            m_at = 0;
        }
        if (m_part >= m_parts.size()) fail();
    }
    void read(char* out, qsizetype n) {
        for (qsizetype k = 0; k < n; ++k) {
            settle();
            out[k] = m_parts[m_part][m_at++];
        }
    }

    std::vector<QByteArrayView> m_parts;
    QString m_broken;
    size_t m_part = 0;
    qsizetype m_at = 0;
};

class TBiffStream {
public:
    TBiffStream(QByteArrayView stream, const QString& broken) : m_s(stream), m_broken(broken) {}

    void Seek(qint64 at) {
        if (at < 0 || at > m_s.size()) throw EDBEngineError(m_broken);
        m_at = at;
    }
    // The next record's type and its bytes with the CONTINUE records after it; false at the
    // end of the stream.
    bool Next(uint16_t& type, std::vector<QByteArrayView>& parts) {
        if (m_at + 4 > m_s.size()) return false;
        type = u16(m_s.data() + m_at);
        parts.clear();
        parts.push_back(take());
        while (m_at + 4 <= m_s.size() && u16(m_s.data() + m_at) == rContinue && type != rContinue) parts.push_back(take());
        return true;
    }

private:
    QByteArrayView take() {
        const uint16_t length = u16(m_s.data() + m_at + 2);
        if (m_at + 4 + length > m_s.size()) throw EDBEngineError(m_broken);
        const QByteArrayView data = m_s.sliced(m_at + 4, length);
        m_at += 4 + length;
        return data;
    }

    QByteArrayView m_s;
    QString m_broken;
    qint64 m_at = 0;
};

// A number of the compact RK form: 30 bits of a whole number or the top of a double,
// possibly a hundredth of that.
double rkValue(uint32_t rk) {
    double v;
    if (rk & 0x02) {
        v = static_cast<double>(static_cast<int32_t>(rk) >> 2);
    } else {
        const uint64_t bits = uint64_t{rk & 0xFFFFFFFCu} << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return rk & 0x01 ? v / 100.0 : v;
}

struct TSheetEntry {
    uint32_t Offset;
    QString Name;
};

}  // namespace

bool ReadCompoundStream(QByteArrayView file, const QString& streamName, QByteArray& out, const QString& broken) {
    const TCompoundFile cf(file, broken);
    const qsizetype entry = cf.Find(streamName);
    if (entry < 0) return false;
    out = cf.Stream(entry);
    return true;
}

bool ReadBiff8Workbook(QByteArrayView stream, TXlsWorkbook& book, const QString& broken, const QString& name) {
    TBiffStream s(stream, broken);
    uint16_t type = 0;
    std::vector<QByteArrayView> parts;
    if (!s.Next(type, parts) || type != rBof) throw EDBEngineError(broken);
    {
        TRecordReader r(parts, broken);
        if (r.Left() < 4) return false;
        const uint16_t version = r.U16();
        if (version != 0x0600) return false;  // BIFF5 and older
        if (r.U16() != 0x0005) throw EDBEngineError(broken);  // not the workbook's globals
    }
    std::vector<QString> strings;
    std::vector<TSheetEntry> sheetEntries;
    // The workbook's globals, up to their end.
    for (;;) {
        if (!s.Next(type, parts)) throw EDBEngineError(broken);
        if (type == rEof) break;
        TRecordReader r(parts, broken);
        switch (type) {
            case rFilePass:
                throw EDBEngineError(QStringLiteral(u"「%1」は暗号化されているため読み込めません").arg(name));
            case rDateMode:
                book.Date1904 = r.U16() == 1;
                break;
            case rFormat: {
                const uint16_t id = r.U16();
                book.Formats.emplace_back(id, r.String(false));
                break;
            }
            case rXf:
                r.U16();  // font
                book.XfFormats.push_back(r.U16());
                break;
            case rBoundSheet: {
                const uint32_t offset = r.U32();
                r.U8();  // visibility
                const uint8_t kind = r.U8();
                QString sheetName = r.String(true);
                if (kind == 0) sheetEntries.push_back({offset, std::move(sheetName)});
                break;
            }
            case rSst: {
                r.U32();  // references
                const uint32_t unique = r.U32();
                // Every string takes at least three bytes: the count bounds what is reserved.
                strings.reserve(std::min<qint64>(unique, r.Left() / 3));
                for (uint32_t i = 0; i < unique && r.Left() > 0; ++i) strings.push_back(r.String(false));
                break;
            }
            default:
                break;
        }
    }

    for (const TSheetEntry& entry : sheetEntries) {
        TXlsSheet sheet;
        sheet.Name = entry.Name;
        s.Seek(entry.Offset);
        if (!s.Next(type, parts) || type != rBof) throw EDBEngineError(broken);
        int depth = 1;  // charts inside a sheet are substreams of their own
        qsizetype pendingText = -1;  // the formula cell whose text result follows in a STRING record
        while (depth > 0) {
            if (!s.Next(type, parts)) throw EDBEngineError(broken);
            if (type == rBof) {
                ++depth;
                continue;
            }
            if (type == rEof) {
                --depth;
                continue;
            }
            if (depth != 1) continue;
            TRecordReader r(parts, broken);
            auto cell = [&](TXlsCell::TKind kind) -> TXlsCell& {
                TXlsCell& c = sheet.Cells.emplace_back();
                c.Kind = kind;
                return c;
            };
            auto place = [&](TXlsCell& c) {
                c.Row = r.U16();
                c.Column = r.U16();
                c.Xf = r.U16();
            };
            const bool cellRecord = type == rNumber || type == rRk || type == rMulRk || type == rLabelSst || type == rLabel ||
                                    type == rRString || type == rBoolErr || type == rFormula;
            if (cellRecord) pendingText = -1;
            switch (type) {
                case rNumber: {
                    TXlsCell& c = cell(TXlsCell::kNumber);
                    place(c);
                    c.Number = r.F64();
                    break;
                }
                case rRk: {
                    TXlsCell& c = cell(TXlsCell::kNumber);
                    place(c);
                    c.Number = rkValue(r.U32());
                    break;
                }
                case rMulRk: {
                    const uint16_t row = r.U16();
                    uint16_t column = r.U16();
                    // (format, value) pairs of six bytes, then the last column.
                    while (r.Left() >= 8) {
                        TXlsCell& c = cell(TXlsCell::kNumber);
                        c.Row = row;
                        c.Column = column++;
                        c.Xf = r.U16();
                        c.Number = rkValue(r.U32());
                    }
                    break;
                }
                case rLabelSst: {
                    TXlsCell& c = cell(TXlsCell::kText);
                    place(c);
                    const uint32_t index = r.U32();
                    if (index >= strings.size()) throw EDBEngineError(broken);
                    c.Text = strings[index];
                    break;
                }
                case rLabel:
                case rRString: {
                    TXlsCell& c = cell(TXlsCell::kText);
                    place(c);
                    c.Text = r.String(false);
                    break;
                }
                case rBoolErr: {
                    TXlsCell c;
                    place(c);
                    const uint8_t value = r.U8();
                    c.Kind = r.U8() ? TXlsCell::kError : TXlsCell::kBool;
                    c.Number = c.Kind == TXlsCell::kBool ? (value ? 1 : 0) : value;
                    sheet.Cells.push_back(std::move(c));
                    break;
                }
                case rFormula: {
                    TXlsCell c;
                    place(c);
                    char result[8];
                    for (char& b : result) b = static_cast<char>(r.U8());
                    if (u16(result + 6) != 0xFFFF) {
                        c.Kind = TXlsCell::kNumber;
                        c.Number = qFromLittleEndian<double>(result);
                    } else if (result[0] == 0) {
                        c.Kind = TXlsCell::kText;  // the text comes in a STRING record after it
                        pendingText = static_cast<qsizetype>(sheet.Cells.size());
                    } else if (result[0] == 1) {
                        c.Kind = TXlsCell::kBool;
                        c.Number = result[2] ? 1 : 0;
                    } else if (result[0] == 2) {
                        c.Kind = TXlsCell::kError;
                        c.Number = static_cast<uint8_t>(result[2]);
                    } else {
                        c.Kind = TXlsCell::kText;  // an empty text
                    }
                    sheet.Cells.push_back(std::move(c));
                    break;
                }
                case rString:
                    if (pendingText >= 0) sheet.Cells[static_cast<size_t>(pendingText)].Text = r.String(false);
                    pendingText = -1;
                    break;
                default:
                    break;
            }
        }
        book.Sheets.push_back(std::move(sheet));
    }
    return true;
}
