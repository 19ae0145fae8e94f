/*
 * Builds an in-memory SQLite copy of the tables a provider offers and answers SELECT statements
 * from it. A table is copied in the first time OpenTable or a query names it; each result is read
 * to its end into a dataset held in memory, so no statement stays open behind a dataset. Field
 * types travel through SQL inside the declared column types, and toStorage and fromStorage are the
 * two ends of the value conversion. Text compares in CP932 byte order through a collation built on
 * one code table. The flags m_authorizing, m_denied and m_stopped carry state between the SQLite
 * callbacks and the methods that prepare, run and report statements.
 */
#include "merge/MemoryDB.h"

#include "foundation/Codec.h"
#include "foundation/UserPrompt.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

// ---- CP932 order ----

namespace {

constexpr uint16_t kNoCp932 = 0xFFFF;  // no CP932 form (0xFF is never a lead byte)

// For every UTF-16 code unit its CP932 code: a single byte b, or lead * 256 + trail.
const std::array<uint16_t, 65536>& cp932Codes() {
    // Built on the first call and kept for the life of the process. The initialisation of a local
    // static is thread-safe in C++, so engines on different threads may share the table.
    static const std::array<uint16_t, 65536> table = [] {
        std::array<uint16_t, 65536> t;
        t.fill(kNoCp932);
        auto add = [&](QByteArrayView bytes) {
            int invalid = 0;
            const QString s = cp932::Decode(bytes, &invalid);
            // Only codes that decode without error to exactly one UTF-16 unit enter the table, and
            // a unit that already has a code keeps it. That also saves encoding the same character
            // again when a duplicate code turns up.
            if (invalid || s.size() != 1 || t[s[0].unicode()] != kNoCp932) return;
            // Several codes may decode to one character (NEC/IBM duplicates): the character
            // takes the code it is written back as.
            QByteArray preferred;
            // A character that decodes but cannot be encoded back stays without a code and so
            // sorts behind the CP932 characters.
            try {
                preferred = cp932::Encode(s);
            } catch (const ECodecException&) {
                return;
            }
            if (preferred.size() == 1)
                t[s[0].unicode()] = static_cast<uint8_t>(preferred[0]);
            else if (preferred.size() == 2)
                t[s[0].unicode()] = static_cast<uint16_t>(static_cast<uint8_t>(preferred[0]) << 8 | static_cast<uint8_t>(preferred[1]));
        };
        for (int b = 0; b < 0x100; ++b) {
            const char c = static_cast<char>(b);
            add(QByteArrayView(&c, 1));
        }
        // Lead bytes run over 0x81-0x9F and 0xE0-0xFC. The range between them holds single bytes,
        // mainly the half-width katakana, which the loop above has already offered.
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (lead >= 0xA0 && lead <= 0xDF) continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                // 0x7F is not a trail byte in CP932, though the values on both sides of it are.
                if (trail == 0x7F) continue;
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                add(QByteArrayView(pair, 2));
            }
        }
        // U+00A5 and U+203E are written as 0x5C and 0x7E.
        if (t[0x00A5] == kNoCp932) t[0x00A5] = 0x5C;
        if (t[0x203E] == kNoCp932) t[0x203E] = 0x7E;
        return t;
    }();
    return table;
}

// One UTF-16 code unit at index i. SQLite hands collations text that need not be aligned to
// two bytes (records in its sorter), so units are copied out, never read through a char16_t*.
inline char16_t unitAt(const unsigned char* s, size_t i) {
    char16_t c;
    std::memcpy(&c, s + 2 * i, sizeof c);
    return c;
}

// The sort key of the character at unit i (advancing i): single bytes as b * 256 and double
// bytes as lead * 256 + trail give the byte order of the whole strings; characters without a
// CP932 form follow at 0x10000 + code point.
inline uint32_t sortKey(const unsigned char* s, size_t n, size_t& i, const std::array<uint16_t, 65536>& codes) {
    const char16_t c = unitAt(s, i++);
    // A valid surrogate pair is one character and moves i by two units. An unpaired surrogate
    // falls through and is looked up as a unit of its own, so broken text still gets a definite
    // order.
    if (QChar::isHighSurrogate(c) && i < n && QChar::isLowSurrogate(unitAt(s, i))) return 0x10000u + QChar::surrogateToUcs4(c, unitAt(s, i++));
    const uint16_t code = codes[c];
    if (code == kNoCp932) return 0x10000u + c;
    // Example: A (0x41) gives 0x4100, hiragana a (0x82A0) gives 0x82A0 and half-width katakana a
    // (0xB1) gives 0xB100, the same order as their bytes 41, 82 A0, B1. No single byte is also a
    // lead byte, so the two kinds of key cannot collide except by being the same character's code.
    return code < 0x100 ? uint32_t{code} << 8 : code;
}

// Compares na and nb UTF-16 units.
int compareUtf16(const void* a, size_t na, const void* b, size_t nb) {
    const auto& codes = cp932Codes();
    const auto* pa = static_cast<const unsigned char*>(a);
    const auto* pb = static_cast<const unsigned char*>(b);
    size_t i = 0, j = 0;
    while (i < na && j < nb) {
        const uint32_t ka = sortKey(pa, na, i, codes);
        const uint32_t kb = sortKey(pb, nb, j, codes);
        if (ka != kb) return ka < kb ? -1 : 1;
    }
    // Equal up to the end of the shorter string: the longer one sorts after it, as with a plain
    // byte comparison.
    if (i < na) return 1;
    if (j < nb) return -1;
    return 0;
}

// SQLite gives the lengths in bytes, hence the halving. The collation is registered as
// SQLITE_UTF16, the machine's own byte order, which is what unitAt needs when it copies two bytes
// into a char16_t.
int collateCp932(void*, int n1, const void* s1, int n2, const void* s2) {
    return compareUtf16(s1, static_cast<size_t>(n1) / 2, s2, static_cast<size_t>(n2) / 2);
}

}  // namespace

// The same comparison as the collation, so code outside SQL can sort or search in the order that
// ORDER BY gives on text columns.
int Cp932Compare(QStringView a, QStringView b) {
    return compareUtf16(a.utf16(), static_cast<size_t>(a.size()), b.utf16(), static_cast<size_t>(b.size()));
}

// ---- values in storage ----

namespace {

// Columns are declared as MB<type code>_<affinity>(<size>): SQLite keeps the declared type of a
// column through every query that selects it, so the field types survive the SQL.
QString declaredType(const TFieldDef& f) {
    // SQLite derives the affinity from words found inside the declared type, so the INT, TEXT,
    // REAL or BLOB part decides how a column stores values, while the MB number is only carried
    // along. Type code 7 of a text category with size 20 would give MB7_TEXT(20) COLLATE CP932.
    // BLOB, the default here, means that values are stored unconverted.
    const char* affinity = "BLOB";
    bool collate = false;
    switch (FieldCategory(f.Type)) {
        case fcText:
        case fcMemo:
            affinity = "TEXT";
            collate = true;
            break;
        case fcDateTime:
            affinity = "TEXT";  // ISO forms, which sort as dates
            break;
        case fcInteger:
        case fcBoolean:
            affinity = "INT";
            break;
        case fcReal:
            affinity = "REAL";
            break;
        default:
            break;
    }
    QString decl = QStringLiteral("MB%1_%2(%3)").arg(f.Type).arg(QLatin1String(affinity)).arg(f.Size);
    if (collate) decl += QStringLiteral(" COLLATE CP932");
    return decl;
}

// The reverse of declaredType. SQLite reports no declared type for an expression, so decl is null
// there and the caller has to work the type out from the values. f is changed only when the whole
// pattern matches and the code fits the uint8_t of TFieldDef::Type.
bool parseDeclaredType(const char16_t* decl, TFieldDef& f) {
    if (!decl) return false;
    static const QRegularExpression re(QStringLiteral("^MB(\\d+)_[A-Z]+\\((\\d+)\\)"));
    const auto m = re.match(QString::fromUtf16(decl));
    if (!m.hasMatch()) return false;
    const int type = m.captured(1).toInt();
    if (type < 0 || type > 255) return false;
    f.Type = static_cast<uint8_t>(type);
    f.Size = m.captured(2).toInt();
    return true;
}

const QString kDateForm = QStringLiteral("yyyy-MM-dd");
const QString kTimeForm = QStringLiteral("HH:mm:ss");
const QString kTimeFormMs = QStringLiteral("HH:mm:ss.zzz");

// Milliseconds are written only when there are some. Both forms still sort together as text:
// 12:00:00 is a prefix of 12:00:00.500 and comes before it, and 12:00:01 comes after both.
QString timeStorage(const QTime& t) { return t.toString(t.msec() ? kTimeFormMs : kTimeForm); }

// Accepts the stored form first, then forms with one-digit months and days: 2024/3/5 becomes 5
// March 2024. The text must match a form from end to end, so callers trim it first. An invalid
// QDate means that no form matched.
QDate parseDate(const QString& s) {
    for (const char* form : {"yyyy-MM-dd", "yyyy/M/d", "yyyy-M-d"}) {
        const QDate d = QDate::fromString(s, QLatin1String(form));
        if (d.isValid()) return d;
    }
    return {};
}

QTime parseTime(const QString& s) {
    // The first two forms read back what timeStorage writes, with and without milliseconds. The
    // last takes times without seconds: 9:05 becomes 09:05:00.
    for (const char* form : {"HH:mm:ss.zzz", "H:mm:ss", "H:mm"}) {
        const QTime t = QTime::fromString(s, QLatin1String(form));
        if (t.isValid()) return t;
    }
    return {};
}

// Splits at the first space. A date alone means midnight, but a date followed by text that is not
// a time is refused as a whole. UTC keeps the clock time as written: in local time an hour skipped
// by daylight saving would not exist.
QDateTime parseDateTime(const QString& s) {
    const QString t = s.trimmed();
    const qsizetype space = t.indexOf(QLatin1Char(' '));
    if (space < 0) {
        const QDate d = parseDate(t);
        return d.isValid() ? QDateTime(d, QTime(0, 0), Qt::UTC) : QDateTime();
    }
    const QDate d = parseDate(t.left(space));
    const QTime tm = parseTime(t.mid(space + 1).trimmed());
    return d.isValid() && tm.isValid() ? QDateTime(d, tm, Qt::UTC) : QDateTime();
}

// Lists the numeric types by name because QVariant's own conversions are wider than wanted here:
// they would also turn other types, such as byte arrays, into numbers.
bool isNumberType(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Bool:
            return true;
        default:
            return false;
    }
}

// A value in the form it is stored in: null, qlonglong, double, QString or QByteArray.
// False when it does not convert to the type.
bool toStorage(const QVariant& v, uint8_t type, QVariant& out) {
    out = QVariant();
    // A null fits every type and is stored as NULL; out is already the invalid QVariant that
    // bindStorage turns into a null.
    if (!v.isValid() || v.isNull()) return true;
    const bool isText = v.typeId() == QMetaType::QString;
    switch (FieldCategory(type)) {
        case fcText:
        case fcMemo:
            out = v.toString();
            return true;
        case fcInteger: {
            if (isText) {
                bool ok = false;
                const qlonglong n = v.toString().trimmed().toLongLong(&ok);
                if (!ok) return false;
                out = n;
                return true;
            }
            if (!isNumberType(v)) return false;
            const double d = v.toDouble();
            if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
                // Checked before the conversion because toLongLong on a double rounds: 3.0 is
                // stored as 3, but 3.5 is refused instead of becoming 4. The limit 9.2e18 lies
                // just under the largest 64-bit integer, about 9.223e18, so the conversion cannot
                // overflow.
                if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.2e18) return false;
            }
            out = v.toLongLong();
            return true;
        }
        case fcReal: {
            bool ok = false;
            const double d = isText ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
            if (!ok || (!isText && !isNumberType(v))) return false;
            out = d;
            return true;
        }
        case fcBoolean: {
            if (isText) {
                const QString s = v.toString().trimmed().toLower();
                // Text counts as a Boolean only in these spellings, whatever the case. Other text,
                // including other numbers such as 2, does not convert, whereas a numeric 2 further
                // down is true.
                if (s == QLatin1String("true") || s == QLatin1String("1") || s == QLatin1String("-1")) out = qlonglong{1};
                else if (s == QLatin1String("false") || s == QLatin1String("0")) out = qlonglong{0};
                else return false;
                return true;
            }
            if (!isNumberType(v)) return false;
            out = qlonglong{v.toDouble() != 0 ? 1 : 0};
            return true;
        }
        case fcDateTime: {
            // A pure time has no date part and needs its own path; parseDateTime would refuse it
            // for want of a date.
            if (type == ftTime) {
                const QTime t = isText ? parseTime(v.toString().trimmed())
                                       : (v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime());
                if (!t.isValid()) return false;
                out = timeStorage(t);
                return true;
            }
            QDateTime dt;
            if (isText) dt = parseDateTime(v.toString());
            else if (v.typeId() == QMetaType::QDate) dt = QDateTime(v.toDate(), QTime(0, 0), Qt::UTC);
            else if (v.typeId() == QMetaType::QDateTime) dt = v.toDateTime();
            if (!dt.isValid()) return false;
            // A date field drops the time part, so 2024-03-05 14:30:00 is stored as 2024-03-05. A
            // date and time field always writes the time, midnight included, which keeps its
            // values comparable as text.
            if (type == ftDate) out = dt.date().toString(kDateForm);
            else out = dt.date().toString(kDateForm) + QLatin1Char(' ') + timeStorage(dt.time());
            return true;
        }
        case fcBinary:
            // Text put into a binary field is stored as its UTF-8 bytes. The result is false when
            // the variant's type has no conversion to bytes, and out must then not be used.
            out = v.typeId() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
            return v.canConvert<QByteArray>();
        default:
            break;
    }
    // Undetermined type: stored as what it is.
    switch (v.typeId()) {
        case QMetaType::QByteArray:
            out = v.toByteArray();
            return true;
        case QMetaType::Double:
        case QMetaType::Float:
            out = v.toDouble();
            return true;
        case QMetaType::Bool:
            out = qlonglong{v.toBool() ? 1 : 0};
            return true;
        case QMetaType::QDate:
            out = v.toDate().toString(kDateForm);
            return true;
        case QMetaType::QDateTime:
            out = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            return true;
        case QMetaType::QTime:
            out = timeStorage(v.toTime());
            return true;
        default:
            if (isNumberType(v)) out = v.toLongLong();
            else out = v.toString();
            return true;
    }
}

// Binds a value that toStorage produced and returns SQLite's result code. With SQLITE_STATIC for
// keep, SQLite reads the string or bytes in place, so the variant must stay alive and unchanged
// until the step is over; the default makes SQLite take a copy.
int bindStorage(sqlite3_stmt* stmt, int index, const QVariant& s, sqlite3_destructor_type keep = SQLITE_TRANSIENT) {
    switch (s.typeId()) {
        case QMetaType::UnknownType:
            return sqlite3_bind_null(stmt, index);
        case QMetaType::LongLong:
            return sqlite3_bind_int64(stmt, index, s.toLongLong());
        case QMetaType::Double:
            return sqlite3_bind_double(stmt, index, s.toDouble());
        case QMetaType::QByteArray: {
            // constData of the value itself: it stays valid while the value lives unchanged.
            const QByteArray& b = *static_cast<const QByteArray*>(s.constData());
            return sqlite3_bind_blob64(stmt, index, b.constData(), static_cast<sqlite3_uint64>(b.size()), keep);
        }
        case QMetaType::QString: {
            const QString& t = *static_cast<const QString*>(s.constData());
            return sqlite3_bind_text16(stmt, index, t.utf16(), static_cast<int>(t.size() * 2), keep);
        }
        default: {
            // The text here is a local that ends with this block, so it is always copied, whatever
            // the caller asked for in keep.
            const QString t = s.toString();
            return sqlite3_bind_text16(stmt, index, t.utf16(), static_cast<int>(t.size() * 2), SQLITE_TRANSIENT);
        }
    }
}

// A column of a result row as a value of the field's type.
QVariant fromStorage(sqlite3_stmt* stmt, int col, uint8_t type) {
    // The storage class of the value itself decides, not that of the column: a SQLite column may
    // hold values of several classes, and loadTable keeps misfits as text. The field type then
    // only refines the result.
    switch (sqlite3_column_type(stmt, col)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER: {
            const qlonglong n = sqlite3_column_int64(stmt, col);
            switch (FieldCategory(type)) {
                case fcBoolean:
                    return n != 0;
                case fcReal:
                    return static_cast<double>(n);
                case fcText:
                case fcMemo:
                    return QString::number(n);
                default:
                    return n;
            }
        }
        case SQLITE_FLOAT: {
            const double d = sqlite3_column_double(stmt, col);
            // 17 significant digits are enough to get exactly the same double back from the text.
            if (FieldCategory(type) == fcText || FieldCategory(type) == fcMemo) return QString::number(d, 'g', 17);
            return d;
        }
        case SQLITE_BLOB: {
            // The pointer is fetched before the length, here and for text below, because fetching
            // may convert the value and the length has to be that of the converted form.
            const void* p = sqlite3_column_blob(stmt, col);
            const int n = sqlite3_column_bytes(stmt, col);
            return QByteArray(static_cast<const char*>(p), n);
        }
        default: {
            const void* p = sqlite3_column_text16(stmt, col);
            const int n = sqlite3_column_bytes16(stmt, col);
            const QString s = QString::fromUtf16(static_cast<const char16_t*>(p), n / 2);
            // Text that does not parse as the field's date or time is returned as a string and not
            // as null, so an unreadable value from the source stays visible.
            if (type == ftDate) {
                const QDate d = QDate::fromString(s, kDateForm);
                if (d.isValid()) return d;
            } else if (type == ftTime) {
                const QTime t = parseTime(s);
                if (t.isValid()) return t;
            } else if (type == ftDateTime) {
                const QDateTime dt = parseDateTime(s);
                if (dt.isValid()) return dt;
            }
            return s;
        }
    }
}

}  // namespace

// Gives code outside this file the conversion that OpenQuery applies to its parameters, including
// false for a value that does not fit the type.
bool ParamStorageValue(const QVariant& value, uint8_t type, QVariant& out) { return toStorage(value, type, out); }

// The number of bytes the text takes in CP932: half-width katakana count 1, other characters from
// 0x80 up mostly 2. A half-width a, a hiragana a and a Latin A together give 1 + 2 + 1 = 4. A
// character without a CP932 form counts as 2.
int Cp932ByteLength(QStringView s) {
    const auto& codes = cp932Codes();
    int n = 0;
    for (QChar c : s) {
        if (c.unicode() < 0x80) {  // most text of address lists: one byte, no table look-up
            ++n;
            continue;
        }
        const uint16_t code = codes[c.unicode()];
        n += code != kNoCp932 && code < 0x100 ? 1 : 2;
        if (c.isLowSurrogate()) n -= 2;  // the pair counted once, at its high half
    }
    return n;
}

namespace {

// Quotes an SQL identifier, doubling quotation marks inside it: a"b becomes "a""b". Table and
// field names come from the source and may hold spaces or SQL words, so statements built here put
// them through this.
QString quoteDouble(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Skips white space and comments from i; returns the new position.
qsizetype skipBlanks(const QString& s, qsizetype i, bool semicolons) {
    // An unfinished block comment, or a line comment without a line end, runs to the end of the
    // text. Semicolons are skipped only on request: after a statement they are harmless, while one
    // in front of it makes prepareQuery refuse the text.
    while (i < s.size()) {
        const QChar c = s[i];
        if (c.isSpace() || (semicolons && c == QLatin1Char(';'))) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < s.size() && s[i + 1] == QLatin1Char('-')) {
            const qsizetype end = s.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? s.size() : end + 1;
        } else if (c == QLatin1Char('/') && i + 1 < s.size() && s[i + 1] == QLatin1Char('*')) {
            const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? s.size() : end + 2;
        } else {
            break;
        }
    }
    return i;
}

const QString kRefuseOther = QStringLiteral(u"SELECT文以外は実行できません");
const QString kRefuseSecond = QStringLiteral(u"SQL文は一つしか実行できません");

// ---- the dataset ----

class TMemoryDataSet : public IDataSet {
public:
    // Starts on the first row. An empty dataset keeps m_pos at 0 with both m_bof and m_eof set,
    // and RecNo and Value test for the empty case before they use the position.
    TMemoryDataSet(std::vector<TFieldDef> fields, std::vector<std::vector<QVariant>> rows)
        : m_fields(std::move(fields)), m_rows(std::move(rows)) {
        First();
    }

    int FieldCount() const override { return static_cast<int>(m_fields.size()); }
    const TFieldDef& Field(int index) const override {
        if (index < 0 || index >= FieldCount()) throw EListError();
        return m_fields[static_cast<size_t>(index)];
    }
    int RecordCount() const override { return static_cast<int>(m_rows.size()); }
    int RecNo() const override { return m_rows.empty() ? -1 : m_pos; }
    bool Eof() const override { return m_eof; }
    bool Bof() const override { return m_bof; }
    void First() override {
        m_pos = 0;
        m_bof = true;
        m_eof = m_rows.empty();
    }
    // Sets Eof although the cursor stands on the last row and Value still works there. A loop that
    // runs until Eof must therefore start from First, not from Last.
    void Last() override {
        m_pos = m_rows.empty() ? 0 : RecordCount() - 1;
        m_eof = true;
        m_bof = m_rows.empty();
    }
    void Next() override { MoveBy(1); }
    void Prior() override { MoveBy(-1); }
    // Returns how far the cursor really moved. With 10 rows and the cursor at 8, MoveBy(5) aims at
    // 13, stops at 9, returns 1 and sets Eof. Next from 8 reaches 9 without Eof; only a further
    // Next, aiming at 10, sets it, so a loop until Eof sees the last row too. The sum is taken in
    // 64 bits so that a huge distance cannot overflow.
    int MoveBy(int distance) override {
        if (m_rows.empty()) return 0;
        const int64_t target = int64_t{m_pos} + distance;
        const int last = RecordCount() - 1;
        const int next = static_cast<int>(std::clamp<int64_t>(target, 0, last));
        const int moved = next - m_pos;
        m_pos = next;
        if (distance > 0) {
            m_bof = false;
            m_eof = target > last;
        } else if (distance < 0) {
            m_eof = false;
            m_bof = target < 0;
        }
        return moved;
    }
    QVariant Value(int field) const override {
        // Runs before the test for no rows, so a bad field index raises EListError on an empty
        // dataset as well.
        Field(field);  // range check
        if (m_rows.empty()) return {};
        return m_rows[static_cast<size_t>(m_pos)][static_cast<size_t>(field)];
    }

private:
    std::vector<TFieldDef> m_fields;
    std::vector<std::vector<QVariant>> m_rows;
    int m_pos = 0;
    bool m_eof = true;
    bool m_bof = true;
};

}  // namespace

// Takes over both vectors. Each row needs a value for every field, since Value checks the index
// against the field list and then uses it on the row.
std::unique_ptr<IDataSet> CreateMemoryDataSet(std::vector<TFieldDef> fields, std::vector<std::vector<QVariant>> rows) {
    return std::make_unique<TMemoryDataSet>(std::move(fields), std::move(rows));
}

namespace {

// The rows of a dataset, for the temporary copy.
class TDataSetReader : public IRowReader {
public:
    // Reading moves the source's own cursor: it is rewound here and stands at Eof when the copy is
    // done. Only a reference is held, so the source must outlive the reader.
    explicit TDataSetReader(IDataSet& source) : m_source(source) {
        for (int i = 0; i < source.FieldCount(); ++i) m_fields.push_back(source.Field(i));
        source.First();
    }
    const std::vector<TFieldDef>& Fields() const override { return m_fields; }
    bool ReadRow(std::vector<QVariant>& row) override {
        if (m_source.Eof()) return false;
        row.clear();
        for (int i = 0; i < m_source.FieldCount(); ++i) row.push_back(m_source.Value(i));
        m_source.Next();
        return true;
    }

private:
    IDataSet& m_source;
    std::vector<TFieldDef> m_fields;
};

// Offers one dataset as if it were a database with a single table, which lets CreateCopy use the
// ordinary loading path. OpenTable ignores the name it is given, as there is nothing to choose
// from.
class TSingleTableProvider : public ITableProvider {
public:
    TSingleTableProvider(QString name, IDataSet& source) : m_name(std::move(name)), m_source(&source) {}
    QStringList TableNames() override { return {m_name}; }
    std::unique_ptr<IRowReader> OpenTable(const QString&) override {
        // A second call finds no source and raises the error, so the pointer is not used once the
        // copy has been made and the caller may have freed the dataset.
        if (!m_source) throw EDBEngineError(QStringLiteral("TMemoryDatabase.CreateCopy"));
        IDataSet* s = m_source;
        m_source = nullptr;  // read once, while the copy is made
        return std::make_unique<TDataSetReader>(*s);
    }

private:
    QString m_name;
    IDataSet* m_source;
};

}  // namespace

// ---- the engine ----

int mbAuthorize(void* p, int action, const char*, const char*, const char*, const char*) {
    auto* self = static_cast<TMemoryDatabase*>(p);
    if (!self->m_authorizing) return SQLITE_OK;
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_READ:
        case SQLITE_FUNCTION:
            return SQLITE_OK;
        default:
            self->m_denied = true;
            return SQLITE_DENY;
    }
}

int mbProgress(void* p) {
    auto* self = static_cast<TMemoryDatabase*>(p);
    // Called by SQLite about every 10000 of its virtual machine instructions. A non-zero result
    // interrupts the running statement, and m_stopped lets fail report it as a cancellation and
    // not as an SQL error.
    if (self->m_cancelled && self->m_cancelled()) {
        self->m_stopped = true;
        return 1;
    }
    return 0;
}

TMemoryDatabase::TMemoryDatabase(TDatabaseKind kind, QString location, std::unique_ptr<ITableProvider> provider)
    : m_kind(kind), m_location(std::move(location)), m_provider(std::move(provider)) {
    // One connection per engine, used by one thread at a time: no locking on every call.
    if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite may hand back a connection even when opening fails; its message has to be read
        // before the close. The pointer is null if there was no memory for it, and sqlite3_close
        // accepts that.
        const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("sqlite3_open");
        sqlite3_close(m_db);
        throw EDBEngineError(message);
    }
    sqlite3_extended_result_codes(m_db, 1);
    // These settings turn off loading of extensions, direct writes to SQLite's internal tables and
    // the use of risky functions from within the schema. With a limit of 0 attached databases,
    // ATTACH fails, so the connection stays confined to its own memory database.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_limit(m_db, SQLITE_LIMIT_ATTACHED, 0);
    try {
        // The encoding can only be chosen while the database is still empty, so this comes before
        // any table exists. On a little-endian machine it matches QString, and text is bound and
        // compared without conversion.
        exec("PRAGMA encoding = 'UTF-16le'");
        if (sqlite3_create_collation_v2(m_db, "CP932", SQLITE_UTF16, nullptr, collateCp932, nullptr) != SQLITE_OK)
            fail(QStringLiteral("CP932"), sqlite3_extended_errcode(m_db));
        sqlite3_set_authorizer(m_db, mbAuthorize, this);
        sqlite3_progress_handler(m_db, 10000, mbProgress, this);
        // Nothing to roll back to: a table that fails to load is dropped.
        exec("PRAGMA journal_mode = OFF");
        // The connection is read-only except while a table loads.
        exec("PRAGMA query_only = 1");
        m_tables = m_provider->TableNames();
        if (m_tables.isEmpty()) throw EDBEngineError(QStringLiteral(u"データベース内にテーブルが一つもありません"));
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the connection is
        // closed here.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

// sqlite3_close refuses to close a connection that still has open statements, which is why the
// methods below finalize theirs on error paths too.
TMemoryDatabase::~TMemoryDatabase() { sqlite3_close(m_db); }

// Uses the bracket form, and falls back to double quotes for a name with a closing bracket, which
// has no escape inside brackets: a]b becomes "a]b".
QString TMemoryDatabase::QuoteName(const QString& name) const {
    if (name.contains(QLatin1Char(']'))) return quoteDouble(name);
    return QLatin1Char('[') + name + QLatin1Char(']');
}

// For fixed statements without results. The message text belongs to the caller of sqlite3_exec, so
// it is copied and freed before the throw.
void TMemoryDatabase::exec(const char* sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString::fromLatin1(sql);
        sqlite3_free(error);
        throw EDBEngineError(message, {{rc, message}});
    }
}

// Never returns: it raises either the cancellation or the connection's latest error message behind
// the prefix. Call it before another SQLite call replaces that message. m_stopped is cleared so
// that the next error is not taken for a cancellation.
void TMemoryDatabase::fail(const QString& prefix, int code) {
    if (m_stopped) {
        m_stopped = false;
        throw EDBEngineError(QStringLiteral(u"中止しました"), {{code, QStringLiteral("interrupted")}});
    }
    const QString detail = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(m_db)));
    throw EDBEngineError(prefix + QLatin1Char('\r') + detail, {{code, detail}});
}

void TMemoryDatabase::warn(const QStringList& messages) {
    if (messages.isEmpty()) return;
    m_warnings += messages;
    UserPrompt().Warning(messages.join(QLatin1Char('\r')));
}

// Finds a table without regard to case and returns the provider's own spelling, which the loaded
// table and m_loaded go by. Empty means there is no such table.
QString TMemoryDatabase::listedName(const QString& name) const {
    for (const QString& t : m_tables)
        if (t.compare(name, Qt::CaseInsensitive) == 0) return t;
    return {};
}

// Copies a table on first use. The flag is set only after loadTable has succeeded, so a failed
// load is tried again next time. Warnings are fetched after the rows have been read, since the
// reader can only know then what it found in them.
void TMemoryDatabase::ensureLoaded(const QString& listed) {
    bool& loaded = m_loaded[listed.toUpper()];
    if (loaded) return;
    std::unique_ptr<IRowReader> reader = m_provider->OpenTable(listed);
    loadTable(listed, *reader);
    loaded = true;
    warn(reader->Warnings());
}

void TMemoryDatabase::loadTable(const QString& listed, IRowReader& reader) {
    std::vector<TFieldDef> fields = reader.Fields();
    if (fields.empty()) throw EDBEngineError(QStringLiteral(u"テーブル「%1」にはフィールドがありません").arg(listed));
    // Column names must differ (without case) in SQL; a repeated one takes its position's name.
    std::set<QString> seen;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!seen.insert(fields[i].Name.toUpper()).second || fields[i].Name.isEmpty()) {
            fields[i].Name = QStringLiteral("F%1").arg(i + 1);
            seen.insert(fields[i].Name.toUpper());
        }
    }
    QString create = QStringLiteral("CREATE TABLE ") + quoteDouble(listed) + QStringLiteral(" (");
    QString insert = QStringLiteral("INSERT INTO ") + quoteDouble(listed) + QStringLiteral(" VALUES (");
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) {
            create += QStringLiteral(", ");
            insert += QStringLiteral(", ");
        }
        create += quoteDouble(fields[i].Name) + QLatin1Char(' ') + declaredType(fields[i]);
        // Numbered parameters from ?1 upwards, so field i is always bound at index i + 1.
        insert += QStringLiteral("?%1").arg(i + 1);
    }
    create += QLatin1Char(')');
    insert += QLatin1Char(')');

    auto run = [&](const QString& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare16_v2(m_db, sql.utf16(), static_cast<int>(sql.size() * 2), &st, nullptr) != SQLITE_OK)
            fail(listed, sqlite3_extended_errcode(m_db));
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) fail(listed, rc);
    };
    exec("PRAGMA query_only = 0");
    // Makes the connection read-only again however the function is left. The object is destroyed
    // after the catch block below has run, so the DROP TABLE there can still write.
    struct TReadOnlyAgain {
        sqlite3* db;
        ~TReadOnlyAgain() { sqlite3_exec(db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr); }
    } readOnlyAgain{m_db};
    run(create);
    // One transaction around the inserts, since otherwise SQLite would commit after each row. The
    // table itself is created before it, which is why the error path drops the table explicitly.
    exec("BEGIN");
    sqlite3_stmt* st = nullptr;
    try {
        if (sqlite3_prepare16_v2(m_db, insert.utf16(), static_cast<int>(insert.size() * 2), &st, nullptr) != SQLITE_OK)
            fail(listed, sqlite3_extended_errcode(m_db));
        std::vector<TRowValue> row;
        // The stored values stay alive until the row is inserted, so SQLite reads them in place.
        std::vector<QVariant> stored(fields.size());
        std::vector<int> categories;
        for (const TFieldDef& f : fields) categories.push_back(FieldCategory(f.Type));
        int64_t n = 0;
        while (reader.ReadValues(row)) {
            // The progress handler counts only SQLite's instructions, not the time spent in the
            // reader, so the load also asks for itself at rows 1000, 2000 and so on.
            if (++n % 1000 == 0 && m_cancelled && m_cancelled()) throw EDBEngineError(QStringLiteral(u"中止しました"));
            for (size_t i = 0; i < fields.size(); ++i) {
                static const TRowValue none;
                // A row shorter than the field list is filled up with nulls, and surplus values
                // are ignored.
                const TRowValue& v = i < row.size() ? row[i] : none;
                const int index = static_cast<int>(i + 1);
                // The common values of file readers bound straight from the row, which lives
                // until the step: text in a text field, whole numbers in an integer field,
                // doubles in a real one, nulls.
                const int category = categories[i];
                if (v.Kind == TRowValue::kNull) {
                    sqlite3_bind_null(st, index);
                } else if (v.Kind == TRowValue::kText && (category == fcText || category == fcMemo)) {
                    // In the machine's own byte order, named, so SQLite does not look for a byte-order mark.
                    constexpr unsigned char kNativeUtf16 = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? SQLITE_UTF16LE : SQLITE_UTF16BE;
                    sqlite3_bind_text64(st, index, reinterpret_cast<const char*>(v.Text.utf16()),
                                        static_cast<sqlite3_uint64>(v.Text.size()) * 2, SQLITE_STATIC, kNativeUtf16);
                } else if (v.Kind == TRowValue::kInteger && category == fcInteger) {
                    sqlite3_bind_int64(st, index, v.Integer);
                } else if (v.Kind == TRowValue::kReal && category == fcReal) {
                    sqlite3_bind_double(st, index, v.Real);
                } else {
                    // A value that does not fit its field is kept as text (the reader reports it).
                    const QVariant value = v.Kind == TRowValue::kOther ? v.Value : v.ToVariant();
                    if (!value.isValid()) {
                        sqlite3_bind_null(st, index);
                        continue;
                    }
                    // Example: the text 12 in an integer field converts and is stored as the
                    // number 12, while n/a does not convert and is stored as that text. SQLite
                    // permits it despite the column's INT affinity, and fromStorage later returns
                    // it as a string.
                    if (!toStorage(value, fields[i].Type, stored[i])) stored[i] = value.toString();
                    bindStorage(st, index, stored[i], SQLITE_STATIC);
                }
            }
            const int rc = sqlite3_step(st);
            if (rc != SQLITE_DONE) fail(listed, rc);
            // A reset keeps the old bindings, but each parameter is bound again for the next row,
            // so none of them is read after its row has gone.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        // Keeps the catch block from finalizing the statement twice if COMMIT fails; finalizing a
        // null pointer does nothing.
        st = nullptr;
        exec("COMMIT");
    } catch (...) {
        // The statement goes first, as SQLite will not drop a table while a statement is still
        // using it. Without the drop, a half-filled table would be found by later queries, and a
        // new attempt to load it would fail on CREATE TABLE.
        sqlite3_finalize(st);
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, ("DROP TABLE IF EXISTS " + quoteDouble(listed).toUtf8()).constData(), nullptr, nullptr, nullptr);
        throw;
    }
}

std::unique_ptr<IDataSet> TMemoryDatabase::OpenTable(const QString& name) {
    const QString listed = listedName(name);
    if (listed.isEmpty()) throw EDBEngineError(QStringLiteral(u"テーブル「%1」が見つかりません").arg(name));
    ensureLoaded(listed);
    // Row ids grow in the order of insertion, so the rows come back in the order the source
    // delivered them.
    const QString sql = QStringLiteral("SELECT * FROM ") + quoteDouble(listed) + QStringLiteral(" ORDER BY rowid");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare16_v2(m_db, sql.utf16(), static_cast<int>(sql.size() * 2), &st, nullptr) != SQLITE_OK)
        fail(listed, sqlite3_extended_errcode(m_db));
    return runQuery(st);
}

sqlite3_stmt* TMemoryDatabase::prepareQuery(const QString& sql) {
    // The first word has to be SELECT, after blanks and comments only. The character behind it is
    // tested as well, so that SELECTED or SELECT_X is not taken for it. A statement that begins
    // with WITH is refused here too.
    const qsizetype start = skipBlanks(sql, 0, false);
    if (sql.mid(start, 6).compare(QLatin1String("SELECT"), Qt::CaseInsensitive) != 0 ||
        (start + 6 < sql.size() && (sql[start + 6].isLetterOrNumber() || sql[start + 6] == QLatin1Char('_'))))
        throw EDBEngineError(kRefuseOther);

    // Each pass may load one more table that the statement names.
    for (qsizetype attempt = 0; attempt <= m_tables.size(); ++attempt) {
        sqlite3_stmt* st = nullptr;
        const void* tail = nullptr;
        // Set only around the prepare call. If it stayed on, the CREATE and INSERT of ensureLoaded
        // further down would be refused.
        m_authorizing = true;
        m_denied = false;
        const int rc = sqlite3_prepare16_v3(m_db, sql.utf16(), static_cast<int>(sql.size() * 2), 0, &st, &tail);
        m_authorizing = false;
        if (rc == SQLITE_OK) {
            if (!st) throw EDBEngineError(kRefuseOther);
            // The tail points behind the first statement, so this is the number of UTF-16 units it
            // took up. What follows may only be blanks, comments and semicolons: "SELECT 1; -- x"
            // passes, "SELECT 1; SELECT 2" is refused.
            const qsizetype used = static_cast<const char16_t*>(tail) - reinterpret_cast<const char16_t*>(sql.utf16());
            if (skipBlanks(sql, used, true) < sql.size()) {
                sqlite3_finalize(st);
                throw EDBEngineError(kRefuseSecond);
            }
            if (!sqlite3_stmt_readonly(st)) {
                sqlite3_finalize(st);
                throw EDBEngineError(kRefuseOther);
            }
            return st;
        }
        // Tested before the message is looked at, so that a refused action is reported as such and
        // not with SQLite's own wording.
        if (m_denied) throw EDBEngineError(kRefuseOther);
        // A table of the source that is not loaded yet: load it and prepare again.
        const QString message = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(m_db)));
        // SQLite has no separate error code for a missing table, so its message text is the only
        // sign of which one to load. Should that wording change, loading on demand from queries
        // would stop working.
        const QString prefix = QStringLiteral("no such table: ");
        if (message.startsWith(prefix)) {
            QString name = message.mid(prefix.size());
            QString listed = listedName(name);
            if (listed.isEmpty() && name.startsWith(QLatin1String("main."), Qt::CaseInsensitive)) listed = listedName(name.mid(5));
            // A table that is already loaded is not tried again; the error is then a real one and
            // goes to fail. A join of two unloaded tables takes three passes: one loads the first,
            // one the second, and the last compiles. The loop bound of one pass more than there
            // are tables leaves room for that.
            if (!listed.isEmpty() && !m_loaded[listed.toUpper()]) {
                ensureLoaded(listed);
                continue;
            }
        }
        fail(QStringLiteral(u"SQL文を実行できません"), rc);
    }
    // fail throws, so the function needs no return value here.
    fail(QStringLiteral(u"SQL文を実行できません"), sqlite3_extended_errcode(m_db));
}

std::unique_ptr<IDataSet> TMemoryDatabase::OpenQuery(const QStringList& sql, const TParams& params) {
    // Joined with line ends and not spaces, so that a -- comment ends with its own line.
    const QString text = sql.join(QLatin1Char('\n'));
    sqlite3_stmt* st = prepareQuery(text);
    try {
        // A name used several times in the statement has one index and is bound once. Going by the
        // statement's parameters and not by params means that surplus entries in params are
        // ignored, while a missing one is an error.
        const int count = sqlite3_bind_parameter_count(st);
        for (int i = 1; i <= count; ++i) {
            const char* raw = sqlite3_bind_parameter_name(st, i);
            if (!raw) throw EDBEngineError(QStringLiteral(u"名前のないパラメータ（?）は使えません"));
            const QString name = QString::fromUtf8(raw + 1);  // without ':', '@' or '$'
            const TParam* param = nullptr;
            for (const auto& p : params)
                if (p.Name.compare(name, Qt::CaseInsensitive) == 0) {
                    param = &p;
                    break;
                }
            if (!param) throw EDBEngineError(QStringLiteral(u"パラメータ「%1」の値がありません").arg(name));
            QVariant stored;
            if (!toStorage(param->Value, param->DataType, stored))
                throw EDBEngineError(QStringLiteral(u"パラメータ「%1」の値「%2」は型に合いません").arg(name, param->Value.toString()));
            // Bound with the default copy, because stored ends with this pass of the loop, long
            // before runQuery steps the statement.
            if (bindStorage(st, i, stored) != SQLITE_OK) fail(name, sqlite3_extended_errcode(m_db));
        }
    } catch (...) {
        sqlite3_finalize(st);
        throw;
    }
    // Outside the try block because runQuery finalizes the statement itself; a throw from there
    // caught above would finalize it a second time.
    return runQuery(st);
}

std::unique_ptr<IDataSet> TMemoryDatabase::runQuery(sqlite3_stmt* st) {
    const int columns = sqlite3_column_count(st);
    std::vector<TFieldDef> fields(static_cast<size_t>(columns));
    std::vector<bool> declared(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        auto& f = fields[static_cast<size_t>(c)];
        f.Name = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_name16(st, c)));
        // A column taken straight from a table, even through a subquery, still has its MB type and
        // gets its field type and size back. Expressions such as COUNT(*) or A + 1 have none and
        // are typed after the rows have been read.
        declared[static_cast<size_t>(c)] = parseDeclaredType(static_cast<const char16_t*>(sqlite3_column_decltype16(st, c)), f);
    }
    std::vector<std::vector<QVariant>> rows;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::vector<QVariant> row(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            const auto& f = fields[static_cast<size_t>(c)];
            // With ftUnknown a value keeps the form SQLite holds it in, and the type search below
            // relies on telling integers, doubles, text and bytes apart.
            row[static_cast<size_t>(c)] = fromStorage(st, c, declared[static_cast<size_t>(c)] ? f.Type : uint8_t{ftUnknown});
        }
        rows.push_back(std::move(row));
    }
    // The loop ends on an error or a cancellation as well as on the last row, and rows read so far
    // are then discarded. Finalizing keeps the error message on the connection, so fail can still
    // report it.
    if (rc != SQLITE_DONE) {
        sqlite3_finalize(st);
        fail(QStringLiteral(u"SQL文を実行できません"), rc);
    }
    sqlite3_finalize(st);

    // Computed columns take their type from the values they hold.
    for (int c = 0; c < columns; ++c) {
        if (declared[static_cast<size_t>(c)]) continue;
        auto& f = fields[static_cast<size_t>(c)];
        bool anyInt = false, anyReal = false, anyText = false, anyBlob = false;
        int size = 0;
        for (const auto& row : rows) {
            const QVariant& v = row[static_cast<size_t>(c)];
            switch (v.typeId()) {
                case QMetaType::LongLong:
                    anyInt = true;
                    break;
                case QMetaType::Double:
                    anyReal = true;
                    break;
                case QMetaType::QByteArray:
                    anyBlob = true;
                    break;
                case QMetaType::QString:
                    anyText = true;
                    size = std::max(size, Cp932ByteLength(v.toString()));
                    break;
                default:
                    break;
            }
        }
        // Bytes win over text, text over numbers, and doubles over integers. The values 1 and 2.5
        // give a float column with 1.0 and 2.5; 1 and x give a string column with the texts 1 and
        // x. A column without values, or with nulls only, becomes a string of size 0.
        if (anyBlob) f.Type = ftBlob;
        else if (anyText || (!anyInt && !anyReal)) f.Type = ftString;
        else if (anyReal) f.Type = ftFloat;
        else f.Type = ftInteger;
        f.Size = f.Type == ftString ? size : 0;
        // This leaves out a column that holds both bytes and text: it is a blob field, and its
        // text values stay strings.
        if (f.Type != ftString && anyText) continue;
        // Mixed storage: text wins, so every value shows as it was.
        for (auto& row : rows) {
            QVariant& v = row[static_cast<size_t>(c)];
            if (f.Type == ftString && v.isValid() && v.typeId() != QMetaType::QString) v = FieldDisplayText(v, ftUnknown);
            else if (f.Type == ftFloat && v.typeId() == QMetaType::LongLong) v = v.toDouble();
        }
    }
    return std::make_unique<TMemoryDataSet>(std::move(fields), std::move(rows));
}

std::unique_ptr<TMemoryDatabase> TMemoryDatabase::CreateCopy(IDataSet& source, const QString& tableName) {
    auto db = std::make_unique<TMemoryDatabase>(TDatabaseKind::Paradox, QString(),
                                                std::make_unique<TSingleTableProvider>(tableName, source));
    // Loads at once and not on first use, because the source is only borrowed for this call.
    // Afterwards the copy no longer depends on it.
    db->ensureLoaded(tableName);
    return db;
}

// ---- tables read whole, folders of table files ----

QVariant TRowValue::ToVariant() const {
    switch (Kind) {
        case kNull: return {};
        case kText: return Text.toString();
        case kInteger: return qlonglong{Integer};
        case kReal: return Real;
        case kOther: return Value;
    }
    return {};
}

// Serves readers that only implement ReadRow. The row is kept in a member and not in a local, so
// the values handed on have their source in place until the next call. Types other than the four
// that are stored directly, such as int or QDate, go on as kOther and are converted by toStorage
// in loadTable.
bool IRowReader::ReadValues(std::vector<TRowValue>& values) {
    if (!ReadRow(m_variantRow)) return false;
    values.resize(m_variantRow.size());
    for (size_t i = 0; i < m_variantRow.size(); ++i) {
        QVariant& v = m_variantRow[i];
        switch (v.typeId()) {
            case QMetaType::UnknownType: values[i].SetNull(); break;
            case QMetaType::QString: values[i].SetText(*static_cast<const QString*>(v.constData())); break;
            case QMetaType::LongLong: values[i].SetInteger(*static_cast<const qlonglong*>(v.constData())); break;
            case QMetaType::Double: values[i].SetReal(*static_cast<const double*>(v.constData())); break;
            default: values[i].SetOther(std::move(v)); break;
        }
    }
    return true;
}

bool TTableDataReader::ReadRow(std::vector<QVariant>& row) {
    if (m_next >= m_table.Rows.size()) return false;
    // Moves the row out of the table so that its values are not held twice. The reader can
    // therefore go through the table only once.
    row = std::move(m_table.Rows[m_next++]);
    return true;
}

QString FindFileNoCase(const QString& folder, const QString& name) {
    const QDir dir(folder);
    // The exact spelling is tried first, so on a case-sensitive file system it wins over a file
    // that differs only in case. Otherwise the first match of the folder listing is taken, hidden
    // and system files included; an empty result means none.
    if (dir.exists(name) && QFileInfo(dir.filePath(name)).isFile()) return dir.filePath(name);
    const QStringList all = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& f : all)
        if (f.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(f);
    return {};
}

QByteArray ReadWholeFile(const QString& path, const QString& name, qint64 maxSize) {
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        throw EDBEngineError(QStringLiteral(u"ファイル「%1」を読み込めません").arg(name));
    // Checked before reading, so an oversized file is refused without taking up memory for it.
    if (f.size() > maxSize) throw EDBEngineError(QStringLiteral(u"ファイル「%1」は大きすぎて読み込めません").arg(name));
    QByteArray bytes = f.readAll();
    // readAll returns whatever it got before an error, so only this test tells a truncated result
    // from a complete file.
    if (f.error() != QFileDevice::NoError) throw EDBEngineError(QStringLiteral(u"ファイル「%1」を読み込めません").arg(name));
    return bytes;
}

void SortTableNames(QStringList& names) {
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // Names that differ only in case are ordered by their exact spelling, since std::sort
        // leaves the order of equal elements open: A.dbf always comes before a.dbf.
        return c != 0 ? c < 0 : a < b;
    });
}

TFolderTableProvider::TFolderTableProvider(QString folder, QStringList extensions, TReadTable read)
    : m_folder(std::move(folder)), m_extensions(std::move(extensions)), m_read(std::move(read)) {
    // A missing folder, or a file in its place, is reported here, where the message can name it,
    // and not later as a database without tables.
    const QFileInfo info(m_folder);
    if (!info.exists()) throw EDBEngineError(m_folder + QStringLiteral(u"は存在しません"));
    if (!info.isDir()) throw EDBEngineError(m_folder + QStringLiteral(u"はディレクトリではありません"));
}

QStringList TFolderTableProvider::TableNames() {
    QStringList names;
    for (const QString& f : QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const qsizetype dot = f.lastIndexOf(QLatin1Char('.'));
        // Only the part behind the last dot counts, so extensions are given without a dot and
        // a.b.dbf has the extension dbf. A name that starts with its only dot, such as .dbf, has
        // no base name and is left out. The table name keeps its extension.
        if (dot > 0 && m_extensions.contains(f.mid(dot + 1), Qt::CaseInsensitive)) names << f;
    }
    SortTableNames(names);
    return names;
}

std::unique_ptr<IRowReader> TFolderTableProvider::OpenTable(const QString& name) {
    // Looked up again at the time of opening, since the file may have gone after the names were
    // listed. The read function then delivers the whole table at once, and the reader hands it on
    // row by row.
    const QString path = FindFileNoCase(m_folder, name);
    if (path.isEmpty()) throw EDBEngineError(QStringLiteral(u"テーブル「%1」が見つかりません").arg(name));
    return std::make_unique<TTableDataReader>(m_read(path, name));
}
