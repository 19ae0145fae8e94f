/*
 * Reads spreadsheet files (xls, xlsx, xlsm, ods) into tables held in memory and hands them out by
 * sheet name. Every reader fills sparse TSheet cell maps, and sheetTable derives field names,
 * types and records from those, so the rules for guessing types are the same for all formats.
 * Number formats are reduced on the way to small codes in TCell::Format, which let sheetTable tell
 * currency, dates and times apart. An xls file is tried in this process first; when that reader
 * declines it, freexl reads it in a forked child and the finished workbook comes back through a
 * pipe. TSpreadsheetProvider does all the reading in its constructor, so opening a table later
 * just moves data that is already there.
 */
#include "merge/SpreadsheetTable.h"

#include "merge/NativeTypes.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QTime>
#include <QTimeZone>

#include "foundation/Stream.h"

#include <freexl.h>

#include "merge/XlsReader.h"
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

#include <QXmlStreamReader>

#include <QRegularExpression>

#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace ss = orcus::spreadsheet;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports AddressSanitizer through __has_feature, GCC by defining __SANITIZE_ADDRESS__.
// ReadXlsWorkbookIsolated tests both. The two conditions are nested because a preprocessor without
// __has_feature could not parse the inner one.
#define MB_HAS_ASAN 1
#endif
#endif
#ifndef MB_HAS_ASAN
#define MB_HAS_ASAN 0
#endif

namespace {

// ---- cells and columns ----

enum class TCellKind : uint8_t { Empty, Number, Text, Bool, DateTime };

// Kind decides which of the other members holds the value. A cell turned from a serial number into
// a date keeps its old Number, so read Kind first.
struct TCell {
    TCellKind Kind = TCellKind::Empty;
    double Number = 0;        // numbers; truth values as 0/1
    QString Text;
    // The clock reading is labelled UTC so that no daylight saving rule of the local zone can
    // shift or invalidate it.
    QDateTime When;           // date-times (a clock reading, UTC)
    // The meaning changes over time. While an xlsx file is being read this is the format index
    // plus 100; afterwards, and for the other formats from the start, it is 1 for currency, 2 for
    // a time of day, 3 for a date with a time and 0 for anything else.
    size_t Format = 0;        // xlsx: the cell's format index
};

struct TSheet {
    QString Name;
    // The order by row, then column matters: the header row comes first, and readOdsContent finds
    // the cells of one row with lower_bound.
    std::map<std::pair<int, int>, TCell> Cells;  // (row, column)
    // One past the last row and column that have an entry. sheetTable works out its own extent
    // from cells with values; readOdsContent uses Rows to see whether the current row stored
    // anything.
    int Rows = 0, Columns = 0;
};

enum class TFormatKind { General, Date, Time, DateTime, Currency };

// What a number format code shows: dates, times, both, currency or plain numbers.
TFormatKind formatKindOfCode(const QString& code) {
    // One pass over the code collects flags and the choice is made at the end. With "yyyy/m/d
    // h:mm" the y sets date, the h sets time, the m after it adds nothing, and the result is
    // DateTime. With "h:mm" just time is set.
    bool date = false, time = false, currency = false;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        // Quoted text is shown literally, so its letters must not count: the d in a quoted word is
        // no day.
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            continue;
        }
        if (quoted) {
            // "¥" and "円" written as literal text mark a currency format.
            if (c == QChar(0x00A5) || c == QChar(0xFFE5) || c == QChar(0x5186)) currency = true;
            continue;
        }
        // Each of these three takes the next character with it, as a literal, a width or a fill
        // character. That character is skipped so that its letter is not read as part of a date or
        // time; a yen sign after a backslash still marks currency.
        if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            if (c == QLatin1Char('\\') && i + 1 < code.size() && code[i + 1] == QChar(0x00A5)) currency = true;
            ++i;
            continue;
        }
        if (c == QLatin1Char('[')) {
            const qsizetype close = code.indexOf(QLatin1Char(']'), i);
            // Brackets hold colours, conditions, currency symbols or elapsed hours. They are
            // judged as a whole, since the d of "[Red]" would otherwise make a date. With no
            // closing bracket the length -1 takes the rest of the code and the scan ends there.
            const QString inside = code.mid(i + 1, close < 0 ? -1 : close - i - 1);
            if (inside.startsWith(QLatin1Char('$')) && (inside.contains(QChar(0x00A5)) || inside.contains(QChar(0xFFE5)) || inside.contains(QChar(0x5186)))) currency = true;
            if (inside.compare(QLatin1String("h"), Qt::CaseInsensitive) == 0 || inside.compare(QLatin1String("hh"), Qt::CaseInsensitive) == 0) time = true;
            i = close < 0 ? code.size() : close;
            continue;
        }
        if (QStringView(code).sliced(i).startsWith(QLatin1String("general"), Qt::CaseInsensitive)) {
            // Six here and one from the loop pass the seven letters.
            i += 6;  // the word for plain numbers, whose "e" is no era
            continue;
        }
        const QChar l = c.toLower();
        if (l == QLatin1Char('y') || l == QLatin1Char('d') || l == QLatin1Char('e') || c == QChar(0x5E74) /*年*/) date = true;
        else if (l == QLatin1Char('h') || l == QLatin1Char('s')) time = true;
        else if (l == QLatin1Char('m') && !time) date = true;  // months unless after hours (minutes)
        else if (c == QChar(0x00A5) || c == QChar(0xFFE5)) currency = true;
    }
    // Date and time are tested before currency, so a code that shows a date stays a date even when
    // a yen sign occurs in it.
    if (date && time) return TFormatKind::DateTime;
    if (date) return TFormatKind::Date;
    if (time) return TFormatKind::Time;
    if (currency) return TFormatKind::Currency;
    return TFormatKind::General;
}

// Built-in number formats of the spreadsheet format (ids below 164).
TFormatKind builtinFormatKind(size_t id) {
    // Used for ids that come without a code of their own. The ranges are not contiguous by kind:
    // 27 to 31 and 34 to 36 are dates, while 32 and 33 between them are times.
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58)) return TFormatKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47) || id == 32 || id == 33) return TFormatKind::Time;
    if (id == 22) return TFormatKind::DateTime;
    if (id >= 5 && id <= 8) return TFormatKind::Currency;
    return TFormatKind::General;
}

// A serial day number of the 1900 system (day 0 = 1899-12-30) as a clock reading.
QDateTime fromSerial(double serial) {
    // The range is tested before the conversion to an integer, and NaN and infinity are refused
    // with it. Callers take the invalid result as a sign to leave the cell a plain number.
    if (!std::isfinite(serial) || serial < -700000 || serial > 3000000) return {};
    // floor rather than truncation keeps the fraction from being negative: -0.25 gives day -1 and
    // 0.75 of a day, which is 18:00 on 1899-12-29. Likewise 1.5 gives 12:00 on 1899-12-31.
    const double days = std::floor(serial);
    qint64 ms = std::llround((serial - days) * 86400000.0);
    qint64 d = static_cast<qint64>(days);
    // Rounding can reach a full day: 0.9999999999 becomes 86400000 ms, which is no valid QTime. It
    // is carried over to midnight of the next day.
    if (ms >= 86400000) {
        ms -= 86400000;
        ++d;
    }
    return QDateTime(QDate(1899, 12, 30).addDays(d), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), Qt::UTC);
}

// The days of serials from 0 up to, but not including, 2. A value with a time format on one of
// them is taken as a time of day without a date.
bool isDayZero(const QDate& d) { return d == QDate(1899, 12, 30) || d == QDate(1899, 12, 31); }

// Header names, measured widths and stored values go through this one function, so the width
// measured for a mixed column fits the number text put into it.
QString numberText(double v) { return FieldDisplayText(v, ftFloat); }

// Cells a sheet's table may hold (rows times fields): a table is held in memory whole, and one
// cell far down and to the right would otherwise stand for billions.
constexpr qint64 kMaxCells = qint64{1} << 23;

// The table of one sheet: field names from the first row, types from the cells below. Only the
// rows and columns up to the last cell with a value count: formatted cells without a value
// make neither fields nor records. The cells are walked in their order, never the whole grid.
TTableData sheetTable(const TSheet& sheet) {
    // Works in passes over the cells: the extent, the kinds found per column, names and types,
    // widths of mixed columns, and last the values. The types must be final before any value is
    // converted. A sheet with just a header row gives fields and no records, an empty sheet
    // neither.
    TTableData t;
    // A text cell holding an empty string counts as no value, so such cells at the edge do not
    // widen the table.
    auto hasValue = [](const TCell& x) { return x.Kind != TCellKind::Empty && !(x.Kind == TCellKind::Text && x.Text.isEmpty()); };
    int columns = 0, records = 0;
    for (const auto& [pos, x] : sheet.Cells)
        if (hasValue(x)) {
            columns = std::max(columns, pos.second + 1);
            records = std::max(records, pos.first);  // rows 1 … last hold the records
        }
    // Multiplied in 64 bits, as rows times columns can exceed an int. The bound is 8388608 cells:
    // 1048575 records with 8 columns pass (8388600), with 9 they are refused.
    if (qint64{records} * columns > kMaxCells)
        throw EDBEngineError(QStringLiteral(u"シート「%1」は大きすぎて読み込めません").arg(sheet.Name));

    struct TColumnKinds {
        // Points into sheet.Cells, which stays unchanged while the function runs.
        const TCell* Header = nullptr;
        // AllWhole starts true and is cleared by the first number that does not fit, so it means
        // something only together with AnyNumber.
        bool AnyNumber = false, AnyText = false, AnyBool = false, AnyWhen = false, AllWhole = true, Currency = false;
        bool AnyDate = false, AnyTime = false, Memo = false;
        int Size = 0;
    };
    std::vector<TColumnKinds> kinds(static_cast<size_t>(columns));
    for (const auto& [pos, x] : sheet.Cells) {
        const auto [r, c] = pos;
        // Entries can lie outside the extent found above, for example empty texts beyond the last
        // value; without this test they would index past kinds.
        if (c >= columns || r > records || x.Kind == TCellKind::Empty) continue;
        TColumnKinds& k = kinds[static_cast<size_t>(c)];
        if (r == 0) {
            k.Header = &x;
            continue;
        }
        switch (x.Kind) {
            case TCellKind::Number:
                k.AnyNumber = true;
                // One fraction, or one number beyond the 32-bit range, turns the whole column from
                // 'i' to 'n'.
                if (x.Number != std::trunc(x.Number) || std::fabs(x.Number) > 2147483647.0) k.AllWhole = false;
                // A single currency cell makes the column currency, ahead of the choice between
                // whole and fractional numbers.
                if (x.Format == 1) k.Currency = true;
                break;
            case TCellKind::Text:
                k.AnyText = true;
                // The width is what Cp932ByteLength returns, not the number of characters. Beyond
                // 255, or with a line break in any cell, the column becomes a memo.
                k.Size = std::max(k.Size, Cp932ByteLength(x.Text));
                if (k.Size > 255 || x.Text.contains(QLatin1Char('\n')) || x.Text.contains(QLatin1Char('\r'))) k.Memo = true;
                break;
            case TCellKind::Bool:
                k.AnyBool = true;
                break;
            case TCellKind::DateTime:
                k.AnyWhen = true;
                // The flags add up over the column. A cell with 2024-01-05 sets AnyDate and one
                // with 10:30 in a time format sets AnyTime, so a column holding both becomes 'T'.
                // Format 3 counts as date and time even at midnight.
                if (isDayZero(x.When.date()) && x.Format == 2) k.AnyTime = true;
                else if (x.When.time() == QTime(0, 0) && x.Format != 3) k.AnyDate = true;
                else k.AnyTime = k.AnyDate = true;
                break;
            default:
                break;
        }
    }
    // Names are kept in upper case, because field names that differ only in case would collide.
    std::set<QString> seen;
    bool anyMixed = false;
    for (int c = 0; c < columns; ++c) {
        TColumnKinds& k = kinds[static_cast<size_t>(c)];
        const TCell* h = k.Header;
        // A text header is taken as it is, a number as its display text and a date in ISO form. A
        // truth value has no valid When, so its name comes out empty and is replaced below.
        QString name = h ? (h->Kind == TCellKind::Text ? h->Text : h->Kind == TCellKind::Number ? numberText(h->Number) : h->When.toString(Qt::ISODate)) : QString();
        name = name.trimmed();
        // Empty names are caught before the insert and never enter the set. A repeated name in the
        // third column becomes F3, and since F3 is then recorded, a fifth column headed "F3"
        // becomes F5.
        if (name.isEmpty() || !seen.insert(name.toUpper()).second) {
            name = QStringLiteral("F%1").arg(c + 1);
            seen.insert(name.toUpper());
        }
        // The number of different kinds below the header. Exactly one gives a typed column;
        // several, or none at all, give text, or a memo when a long or multi-line text was seen.
        const int count = int{k.AnyNumber} + int{k.AnyText} + int{k.AnyBool} + int{k.AnyWhen};
        int native = 's';
        if (count == 1 && k.AnyNumber) native = k.Currency ? 'c' : k.AllWhole ? 'i' : 'n';
        else if (count == 1 && k.AnyBool) native = 'b';
        else if (count == 1 && k.AnyWhen) native = k.AnyDate && k.AnyTime ? 'T' : k.AnyTime ? 't' : 'd';
        else if (k.Memo) native = 'm';
        // The size stays 0 until the widths of mixed columns are known; string fields get theirs
        // further down.
        TFieldDef f{name, NativeFieldType(TNativeFormat::Spreadsheet, native), 0};
        if (f.Type == ftString && count > 1) anyMixed = true;
        t.Fields.push_back(f);
    }
    if (anyMixed) {
        // Mixed columns show numbers and dates as text: measure those too.
        for (const auto& [pos, x] : sheet.Cells) {
            const auto [r, c] = pos;
            if (r == 0 || r > records || c >= columns || x.Kind != TCellKind::Number) continue;
            TColumnKinds& k = kinds[static_cast<size_t>(c)];
            if (t.Fields[static_cast<size_t>(c)].Type == ftString && int{k.AnyNumber} + int{k.AnyText} + int{k.AnyBool} + int{k.AnyWhen} > 1)
                k.Size = std::max(k.Size, static_cast<int>(numberText(x.Number).size()));
        }
    }
    // A column without any text still gets width 1, so no string field has size 0.
    for (int c = 0; c < columns; ++c)
        if (t.Fields[static_cast<size_t>(c)].Type == ftString) t.Fields[static_cast<size_t>(c)].Size = std::max(kinds[static_cast<size_t>(c)].Size, 1);

    // Every value starts as an invalid QVariant, and cells missing from the sparse map simply stay
    // so: they become the nulls of the table.
    t.Rows.assign(static_cast<size_t>(records), std::vector<QVariant>(static_cast<size_t>(columns)));
    for (const auto& [pos, x] : sheet.Cells) {
        const auto [r, c] = pos;
        if (r == 0 || r > records || c >= columns) continue;
        const uint8_t type = t.Fields[static_cast<size_t>(c)].Type;
        // Row 0 is the header, so sheet row 1 goes to record 0.
        QVariant& v = t.Rows[static_cast<size_t>(r - 1)][static_cast<size_t>(c)];
        switch (x.Kind) {
            case TCellKind::Number:
                // The cast loses nothing: a column is classed 'i' only when all its numbers are
                // whole and within 32 bits.
                if (type == ftInteger) v = static_cast<qlonglong>(x.Number);
                else if (type == ftFloat || type == ftCurrency) v = x.Number;
                else v = numberText(x.Number);
                break;
            case TCellKind::Bool:
                if (type == ftBoolean) v = x.Number != 0;
                else v = x.Number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                break;
            case TCellKind::DateTime:
                // Each typed column takes the part it can hold. In a column that became text
                // through mixing, the date is written out as display text.
                if (type == ftDate) v = x.When.date();
                else if (type == ftTime) v = x.When.time();
                else if (type == ftDateTime) v = x.When;
                else v = FieldDisplayText(x.When, ftDateTime);
                break;
            case TCellKind::Text:
                // An empty text stays null, the same as a missing cell.
                if (!x.Text.isEmpty()) v = x.Text;
                break;
            default:
                break;
        }
    }
    return t;
}

// Sheets larger than this are refused (a table is held in memory whole).
constexpr int kMaxRows = 1 << 20;
// 1048576 rows and 16384 columns are the limits of an xlsx sheet. TOrcusSheet and readOdsContent
// drop cells outside them, while the freexl reader refuses a sheet with more rows.
constexpr int kMaxColumns = 16384;

// ---- liborcus: our own import factory ----

// Excel writes characters that XML cannot carry (a carriage return among them) as "_xHHHH_".
QString excelText(std::string_view s) {
    // Most texts have no "_x" and leave before the regular expression is run.
    QString q = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    if (!q.contains(QLatin1String("_x"))) return q;
    static const QRegularExpression re(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype at = 0;
    // Copies the text between matches and one character per match, so "a_x000D_b" becomes a, a
    // carriage return and b. The result is not scanned again: "_x005F_x000D_" yields the literal
    // "_x000D_", which is how an escaped underscore is meant to work.
    for (auto it = re.globalMatch(q); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(q).mid(at, m.capturedStart() - at);
        // One sequence is one UTF-16 unit; a character outside the basic plane arrives as two
        // sequences and is joined by standing side by side.
        out += QChar(static_cast<char16_t>(m.captured(1).toUInt(nullptr, 16)));
        at = m.capturedEnd();
    }
    out += QStringView(q).mid(at);
    return out;
}

// Receives the strings that cells refer to by number. The position in Strings is the id that
// TOrcusSheet::set_string later looks up, so entries are never removed or reordered.
class TSharedStrings : public ss::iface::import_shared_strings {
public:
    std::vector<QString> Strings;
    // Keeps duplicates on purpose: the id is the position in the sequence of calls, and leaving
    // one out would shift the ids of all later strings.
    size_t append(std::string_view s) override {
        Strings.push_back(excelText(s));
        return Strings.size() - 1;
    }
    // Returns the id of an equal string that came through add before. Strings stored by append or
    // commit_segments are not in m_index, so an equal one gets a second entry here.
    size_t add(std::string_view s) override {
        const QString q = excelText(s);
        const auto it = m_index.find(q);
        if (it != m_index.end()) return it->second;
        Strings.push_back(q);
        m_index[q] = Strings.size() - 1;
        return Strings.size() - 1;
    }
    void set_segment_font(size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    // The runs of a rich text differ in formatting alone, which is ignored; their texts are joined
    // until commit_segments.
    void append_segment(std::string_view s) override { m_segments += excelText(s); }
    // Stores the joined text as one string, even when it is empty, so that the numbering keeps
    // step, and clears the buffer for the next one.
    size_t commit_segments() override {
        Strings.push_back(m_segments);
        m_segments.clear();
        return Strings.size() - 1;
    }

private:
    std::map<QString, size_t> m_index;
    QString m_segments;
};

// Only the number formats of the cell formats matter: they tell dates and currency apart.
class TStyles : public ss::iface::import_styles {
public:
    std::map<size_t, QString> Codes;   // number format id → code
    std::vector<size_t> CellFormats;   // cell format index → number format id
    // A code defined in the file goes before the built-in meaning of its id. A format index past
    // the list counts as General, which leaves the cell a plain number.
    TFormatKind KindOf(size_t xf) const {
        if (xf >= CellFormats.size()) return TFormatKind::General;
        const size_t id = CellFormats[xf];
        const auto it = Codes.find(id);
        return it != Codes.end() ? formatKindOfCode(it->second) : builtinFormatKind(id);
    }

    void set_font_count(size_t) override {}
    void set_font_bold(bool) override {}
    void set_font_italic(bool) override {}
    void set_font_name(std::string_view) override {}
    void set_font_size(double) override {}
    void set_font_underline(ss::underline_t) override {}
    void set_font_underline_width(ss::underline_width_t) override {}
    void set_font_underline_mode(ss::underline_mode_t) override {}
    void set_font_underline_type(ss::underline_type_t) override {}
    void set_font_underline_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_strikethrough_style(ss::strikethrough_style_t) override {}
    void set_strikethrough_type(ss::strikethrough_type_t) override {}
    void set_strikethrough_width(ss::strikethrough_width_t) override {}
    void set_strikethrough_text(ss::strikethrough_text_t) override {}
    size_t commit_font() override { return 0; }
    void set_fill_count(size_t) override {}
    void set_fill_pattern_type(ss::fill_pattern_t) override {}
    void set_fill_fg_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_fill_bg_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    size_t commit_fill() override { return 0; }
    void set_border_count(size_t) override {}
    void set_border_style(ss::border_direction_t, ss::border_style_t) override {}
    void set_border_color(ss::border_direction_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_border_width(ss::border_direction_t, double, orcus::length_unit_t) override {}
    size_t commit_border() override { return 0; }
    void set_cell_hidden(bool) override {}
    void set_cell_locked(bool) override {}
    void set_cell_print_content(bool) override {}
    void set_cell_formula_hidden(bool) override {}
    size_t commit_cell_protection() override { return 0; }
    void set_number_format_count(size_t) override {}
    void set_number_format_identifier(size_t id) override { m_formatId = id; }
    void set_number_format_code(std::string_view s) override { m_formatCode = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
    // The id and code set before this call form one entry; a later definition of the same id
    // replaces the earlier one.
    size_t commit_number_format() override {
        Codes[m_formatId] = m_formatCode;
        m_formatCode.clear();
        return m_formatId;
    }
    void set_cell_xf_count(size_t) override {}
    void set_cell_style_xf_count(size_t) override {}
    void set_dxf_count(size_t) override {}
    void set_xf_font(size_t) override {}
    void set_xf_fill(size_t) override {}
    void set_xf_border(size_t) override {}
    void set_xf_protection(size_t) override {}
    void set_xf_number_format(size_t index) override { m_xfFormat = index; }
    void set_xf_style_xf(size_t) override {}
    void set_xf_apply_alignment(bool) override {}
    void set_xf_horizontal_alignment(ss::hor_alignment_t) override {}
    void set_xf_vertical_alignment(ss::ver_alignment_t) override {}
    // Cells name their format by its position, so one entry is added per call. The pending id goes
    // back to 0, General, for a following format that sets no number format.
    size_t commit_cell_xf() override {
        CellFormats.push_back(m_xfFormat);
        m_xfFormat = 0;
        return CellFormats.size() - 1;
    }
    // Style formats use the same set_xf_number_format call but are numbered apart. The pending id
    // is dropped without an entry, since adding one would shift the positions that cells refer to;
    // commit_dxf does the same.
    size_t commit_cell_style_xf() override {
        m_xfFormat = 0;
        return 0;
    }
    size_t commit_dxf() override {
        m_xfFormat = 0;
        return 0;
    }
    void set_cell_style_count(size_t) override {}
    void set_cell_style_name(std::string_view) override {}
    void set_cell_style_xf(size_t) override {}
    void set_cell_style_builtin(size_t) override {}
    void set_cell_style_parent_name(std::string_view) override {}
    size_t commit_cell_style() override { return 0; }

private:
    // Values waiting for their commit call.
    size_t m_formatId = 0, m_xfFormat = 0;
    QString m_formatCode;
};

// Writes what liborcus reports into a TSheet that the factory owns. Value setters go through at(),
// which creates the cell or returns null outside the limits. Shared strings are looked up at the
// moment of the call, so they must have been loaded before the cells that use them.
class TOrcusSheet : public ss::iface::import_sheet {
public:
    TOrcusSheet(TSheet& sheet, const TSharedStrings& strings) : m_sheet(sheet), m_strings(strings) {}

    void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override {
        if (TCell* c = at(row, col)) {
            c->Kind = TCellKind::Text;
            c->Text = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
        }
    }
    void set_string(ss::row_t row, ss::col_t col, ss::string_id_t id) override {
        if (TCell* c = at(row, col)) {
            c->Kind = TCellKind::Text;
            // An id without a string gives an empty text, which sheetTable treats as no value.
            c->Text = id < m_strings.Strings.size() ? m_strings.Strings[id] : QString();
        }
    }
    void set_value(ss::row_t row, ss::col_t col, double value) override {
        if (TCell* c = at(row, col)) {
            c->Kind = TCellKind::Number;
            c->Number = value;
        }
    }
    void set_bool(ss::row_t row, ss::col_t col, bool value) override {
        if (TCell* c = at(row, col)) {
            c->Kind = TCellKind::Bool;
            c->Number = value ? 1 : 0;
        }
    }
    void set_date_time(ss::row_t row, ss::col_t col, int year, int month, int day, int hour, int minute, double second) override {
        TCell* c = at(row, col);
        if (!c) return;
        const QDate d(year, month, day);
        // Seconds are rounded to milliseconds and every part is range-checked before it reaches
        // the cast or QTime. Whatever fails leaves an invalid QTime and sends the cell to the text
        // form below.
        const double ms = std::round(second * 1000.0);
        const QTime t = hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && ms >= 0 && ms < 60000
                            ? QTime(hour, minute).addMSecs(static_cast<int>(ms))
                            : QTime();
        if (!d.isValid() || !t.isValid()) {
            c->Kind = TCellKind::Text;
            c->Text = QStringLiteral("%1-%2-%3").arg(year).arg(month).arg(day);
            return;
        }
        c->Kind = TCellKind::DateTime;
        c->When = QDateTime(d, t, Qt::UTC);
    }
    // Also creates an entry for a formatted cell without a value; its Kind stays Empty and
    // sheetTable passes over it. The offset of 100 keeps raw indexes apart from the final codes:
    // index 2 is stored as 102, never to be confused with 2 for a time.
    void set_format(ss::row_t row, ss::col_t col, size_t xf) override {
        if (TCell* c = at(row, col)) c->Format = xf + 100;  // resolved when the sheet is done
    }
    void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, size_t) override {}
    void fill_down_cells(ss::row_t, ss::col_t, ss::row_t) override {}
    ss::range_size_t get_sheet_size() const override { return {kMaxRows, kMaxColumns}; }

private:
    // Entries of a std::map do not move when others are added, so the pointer holds while the
    // setter fills the cell. Rows and Columns grow here, so a format without a value raises them
    // too.
    TCell* at(ss::row_t row, ss::col_t col) {
        if (row < 0 || col < 0 || row >= kMaxRows || col >= kMaxColumns) return nullptr;
        m_sheet.Rows = std::max(m_sheet.Rows, row + 1);
        m_sheet.Columns = std::max(m_sheet.Columns, col + 1);
        return &m_sheet.Cells[{row, col}];
    }
    TSheet& m_sheet;
    const TSharedStrings& m_strings;
};

// Cell addresses in A1 form (formulas and shared formulas name their cells so).
class TReferenceResolver : public ss::iface::import_reference_resolver {
public:
    ss::src_address_t resolve_address(std::string_view address) override {
        // "$B$12" gives column 1 and row 11, as the result counts from 0; "AA" is 1 * 26 + 1 = 27,
        // so column 26. Both loops stop once the number has reached the sheet limit, which keeps
        // long runs of letters or digits from overflowing an int. A missing part yields 0.
        ss::src_address_t a{0, 0, 0};
        size_t i = 0;
        int col = 0;
        while (i < address.size() && (address[i] == '$')) ++i;
        while (i < address.size() && std::isalpha(static_cast<unsigned char>(address[i])) && col < kMaxColumns)
            col = col * 26 + (std::toupper(static_cast<unsigned char>(address[i++])) - 'A' + 1);
        while (i < address.size() && (address[i] == '$')) ++i;
        int row = 0;
        while (i < address.size() && std::isdigit(static_cast<unsigned char>(address[i])) && row < kMaxRows) row = row * 10 + (address[i++] - '0');
        a.column = std::max(0, col - 1);
        a.row = std::max(0, row - 1);
        return a;
    }
    ss::src_range_t resolve_range(std::string_view range) override {
        // Without a colon, substr with npos as its length takes the whole text, and the single
        // address serves as both ends.
        const size_t colon = range.find(':');
        ss::src_range_t r;
        r.first = resolve_address(range.substr(0, colon));
        r.last = colon == std::string_view::npos ? r.first : resolve_address(range.substr(colon + 1));
        return r;
    }
};

// Owns all that liborcus fills in: sheets, strings and styles. Sheets and m_handlers run in
// parallel, one handler per sheet. Both hold their objects by unique_ptr because handlers keep
// references to sheets and liborcus keeps raw pointers to handlers; growing the vectors must not
// move either.
class TImportFactory : public ss::iface::import_factory {
public:
    ss::iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override { return &m_resolver; }
    std::vector<std::unique_ptr<TSheet>> Sheets;
    TSharedStrings Strings;
    TStyles Styles;

    ss::iface::import_shared_strings* get_shared_strings() override { return &Strings; }
    ss::iface::import_styles* get_styles() override { return &Styles; }
    ss::iface::import_sheet* append_sheet(ss::sheet_t, std::string_view name) override {
        // Past 4096 sheets no further handler is made; get_sheet likewise answers null for sheets
        // it does not know.
        if (Sheets.size() >= 4096) return nullptr;
        Sheets.push_back(std::make_unique<TSheet>());
        Sheets.back()->Name = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        m_handlers.push_back(std::make_unique<TOrcusSheet>(*Sheets.back(), Strings));
        return m_handlers.back().get();
    }
    ss::iface::import_sheet* get_sheet(std::string_view name) override {
        const QString n = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        for (size_t i = 0; i < Sheets.size(); ++i)
            if (Sheets[i]->Name == n) return m_handlers[i].get();
        return nullptr;
    }
    ss::iface::import_sheet* get_sheet(ss::sheet_t index) override {
        return index >= 0 && static_cast<size_t>(index) < m_handlers.size() ? m_handlers[static_cast<size_t>(index)].get() : nullptr;
    }
    void finalize() override {}

private:
    // Declared after Sheets and Strings so that the handlers, which refer to both, are destroyed
    // first.
    std::vector<std::unique_ptr<TOrcusSheet>> m_handlers;
    TReferenceResolver m_resolver;
};

// ---- OpenDocument: our own reader of content.xml (liborcus's zip reader) ----

// "PT10H30M00S" (or with days, "P1DT…") as milliseconds; -1 when it is not a duration.
qint64 odsDuration(const QString& text) {
    // Parts that are absent give empty captures, which convert to 0. "PT10H30M00S" is (0 * 24 +
    // 10) * 60 + 30 = 630 minutes, or 37800000 ms. The upper bound keeps the rounding within 64
    // bits.
    static const QRegularExpression re(QStringLiteral("^-?P(?:(\\d+)D)?T(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+(?:\\.\\d+)?)S)?$"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return -1;
    const double ms = ((m.captured(1).toDouble() * 24 + m.captured(2).toDouble()) * 60 + m.captured(3).toDouble()) * 60000.0 + m.captured(4).toDouble() * 1000.0;
    return std::isfinite(ms) && ms < 1e15 ? static_cast<qint64>(std::llround(ms)) : -1;
}

// Expects the reader on the start element of a cell and leaves it on the matching end element, so
// the caller never sees that end. The typed value comes from the attributes; the text gathered on
// the way is used for strings and for values that do not parse.
TCell odsCell(QXmlStreamReader& x) {
    TCell cell;
    // Copied before reading on, because the reader replaces its attributes with each token.
    const QXmlStreamAttributes a = x.attributes();
    const QString type = a.value(QLatin1String("office:value-type")).toString();
    QString text;
    int paragraphs = 0;
    // The text of the cell: paragraphs on lines of their own, text:s spaces, tabs, breaks.
    int depth = 1;
    // Depth 1 is the cell itself; the loop ends when its own end element brings the depth to 0.
    while (depth > 0 && !x.atEnd()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QStringView n = x.qualifiedName();
            if (n == QLatin1String("text:p")) {
                // The break goes before every paragraph but the first, so no text ends with a
                // stray line break.
                if (paragraphs++) text += QLatin1Char('\n');
            } else if (n == QLatin1String("text:s")) {
                // Without a count the conversion gives 0, which clamp raises to one space; larger
                // counts stop at 1024.
                const int count = std::clamp(x.attributes().value(QLatin1String("text:c")).toInt(), 1, 1024);
                text += QString(count, QLatin1Char(' '));
            } else if (n == QLatin1String("text:tab")) {
                text += QLatin1Char('\t');
            } else if (n == QLatin1String("text:line-break")) {
                text += QLatin1Char('\n');
            } else if (n == QLatin1String("office:annotation")) {
                // A comment attached to the cell holds paragraphs of its own that must not enter
                // the value. skipCurrentElement consumes the end element too, so the depth raised
                // for it has to be taken back here.
                x.skipCurrentElement();
                --depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::Characters && depth > 1) {
            // Characters directly under the cell, at depth 1, are the layout of the XML and not
            // content.
            text += x.text();
        }
    }
    if (type == QLatin1String("float") || type == QLatin1String("percentage") || type == QLatin1String("currency")) {
        bool ok = false;
        // The attribute holds the full value where the text holds what is displayed: a cell
        // showing 12% has 0.12 here. If it does not parse, control falls through to the text at
        // the end.
        const double v = a.value(QLatin1String("office:value")).toDouble(&ok);
        if (ok) {
            cell.Kind = TCellKind::Number;
            cell.Number = v;
            if (type == QLatin1String("currency")) cell.Format = 1;
            return cell;
        }
    } else if (type == QLatin1String("boolean")) {
        cell.Kind = TCellKind::Bool;
        cell.Number = a.value(QLatin1String("office:boolean-value")) == QLatin1String("true") ? 1 : 0;
        return cell;
    } else if (type == QLatin1String("date")) {
        const QString v = a.value(QLatin1String("office:date-value")).toString();
        // Fractions of a second are cut off by taking 19 characters. A value with just a date
        // fails this pattern and is read by the next one as midnight.
        QDateTime when = QDateTime::fromString(v.left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        if (!when.isValid()) when = QDateTime(QDate::fromString(v.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        if (when.isValid()) {
            // Relabels the parsed reading as UTC without changing the date or the hour.
            when.setTimeSpec(Qt::UTC);
            cell.Kind = TCellKind::DateTime;
            cell.When = when;
            // A value written with a time part keeps format 3 even at midnight, so its column does
            // not shrink to a plain date.
            cell.Format = v.size() > 10 ? 3 : 0;
            return cell;
        }
    } else if (type == QLatin1String("time")) {
        const qint64 ms = odsDuration(a.value(QLatin1String("office:time-value")).toString());
        if (ms >= 0) {
            cell.Kind = TCellKind::DateTime;
            // Durations are counted from day zero, which sheetTable recognises as a time of day.
            // From 24 hours on they get format 3: "PT30H" becomes 1899-12-31 06:00 and is shown as
            // a date with a time.
            cell.When = QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC).addMSecs(ms);
            cell.Format = ms < 86400000 ? 2 : 3;
            return cell;
        }
    }
    // Strings arrive here, as do typed cells whose value could not be read; those keep the text
    // they display.
    if (!text.isEmpty() || !type.isEmpty()) {
        cell.Kind = text.isEmpty() ? TCellKind::Empty : TCellKind::Text;
        cell.Text = text;
    }
    return cell;
}

// A single pass with the current sheet, row and column as its state; sheet is null outside a
// table, and rows and cells found there are ignored. Positions are never written in the file but
// follow from counting cells and their repeats.
std::vector<std::unique_ptr<TSheet>> readOdsContent(const QByteArray& xml) {
    std::vector<std::unique_ptr<TSheet>> sheets;
    QXmlStreamReader x(xml);
    TSheet* sheet = nullptr;
    // 64 bits wide, because repeat counts are taken from the file and are added up before they are
    // compared with the limits.
    qint64 row = 0, col = 0, rowRepeat = 1;
    while (!x.atEnd()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView n = x.qualifiedName();
            if (n == QLatin1String("table:table")) {
                // Further sheets are left unread; those gathered so far are returned.
                if (sheets.size() >= 4096) break;
                sheets.push_back(std::make_unique<TSheet>());
                sheet = sheets.back().get();
                sheet->Name = x.attributes().value(QLatin1String("table:name")).toString();
                row = 0;
            } else if (n == QLatin1String("table:table-row") && sheet) {
                col = 0;
                // A missing attribute converts to 0, and max makes that a single row. Cells treat
                // their own repeat count the same way.
                rowRepeat = std::max(1, x.attributes().value(QLatin1String("table:number-rows-repeated")).toInt());
            } else if ((n == QLatin1String("table:table-cell") || n == QLatin1String("table:covered-table-cell")) && sheet) {
                const qint64 repeat = std::max(1, x.attributes().value(QLatin1String("table:number-columns-repeated")).toInt());
                const TCell cell = odsCell(x);  // reads to the cell's end
                // Empty cells are not stored, however large their repeat count, which is how files
                // fill up the rest of a row.
                if (cell.Kind != TCellKind::Empty)
                    for (qint64 k = 0; k < repeat && col + k < kMaxColumns && row < kMaxRows; ++k) {
                        sheet->Cells[{static_cast<int>(row), static_cast<int>(col + k)}] = cell;
                        sheet->Rows = std::max(sheet->Rows, static_cast<int>(row) + 1);
                        sheet->Columns = std::max(sheet->Columns, static_cast<int>(col + k) + 1);
                    }
                // The column advances over empty and covered cells as well: after a cell at column
                // 0 repeated 3 times, the next one is at column 3.
                col += repeat;
                continue;
            }
        } else if (token == QXmlStreamReader::EndElement && sheet) {
            const QStringView n = x.qualifiedName();
            if (n == QLatin1String("table:table-row")) {
                // A repeated row repeats its cells too; repeated empty rows only move on.
                if (rowRepeat > 1 && row < kMaxRows && row + 1 == sheet->Rows) {
                    // Rows equals row + 1 only if this row stored a cell. Its cells are gathered
                    // once and then written to each further row: row 2 with a repeat of 4 fills
                    // rows 3, 4 and 5, and Rows becomes 6.
                    std::vector<std::pair<int, TCell>> cells;
                    for (auto it = sheet->Cells.lower_bound({static_cast<int>(row), 0}); it != sheet->Cells.end() && it->first.first == row; ++it)
                        cells.emplace_back(it->first.second, it->second);
                    for (qint64 k = 1; k < rowRepeat && row + k < kMaxRows; ++k)
                        for (const auto& [c, cell] : cells) sheet->Cells[{static_cast<int>(row + k), c}] = cell;
                    sheet->Rows = static_cast<int>(std::min<qint64>(row + rowRepeat, kMaxRows));
                }
                // Held at the limit so that many large repeats cannot add up without end.
                row = std::min<qint64>(row + rowRepeat, kMaxRows);
            } else if (n == QLatin1String("table:table")) {
                sheet = nullptr;
            }
        }
    }
    // Content that stops early is accepted with what was read up to that point. Any other XML
    // error refuses the file and names its position.
    if (x.hasError() && x.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        throw EDBEngineError(x.errorString() + QStringLiteral(" %1:%2").arg(x.lineNumber()).arg(x.columnNumber()));
    return sheets;
}

// The sizes a zip archive declares, checked before liborcus reads it: liborcus allocates each
// entry's declared size up front. An entry must fit the bound and what deflate can make of its
// compressed bytes.
bool zipSizesSane(const QByteArray& bytes) {
    // Walks the archive's central directory and, for each entry, its local header. Returns false
    // as soon as a structure does not lie within the bytes or a size is out of proportion.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qint64 n = bytes.size();
    // Little-endian reads without a bounds test of their own; each structure is checked to fit
    // before its fields are read.
    auto u16 = [&](qint64 at) { return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8; };
    auto u32 = [&](qint64 at) { return u16(at) | u16(at + 2) << 16; };
    // The end record takes 22 bytes and may be followed by a comment of up to 65535, so it is
    // searched for backwards from the last place it can start. Input shorter than 22 bytes never
    // enters the loop and is refused.
    qint64 end = -1;
    for (qint64 at = n - 22; at >= 0 && at >= n - 22 - 65535; --at)
        if (b[at] == 0x50 && b[at + 1] == 0x4B && b[at + 2] == 0x05 && b[at + 3] == 0x06) {
            end = at;
            break;
        }
    if (end < 0) return false;
    const qint64 entries = u16(end + 10);
    qint64 at = u32(end + 16);
    constexpr qint64 kMaxEntry = qint64{256} << 20;
    qint64 total = 0;
    for (qint64 i = 0; i < entries; ++i) {
        // The 46 fixed bytes of a directory entry must fit before any of them is read.
        if (at < 0 || at + 46 > n || u32(at) != 0x02014B50u) return false;
        const qint64 compressed = u32(at + 20), size = u32(at + 24);
        // Deflate reaches roughly 1032 to 1, so a factor of 1100 plus 4096 leaves room for any
        // real entry: 1000 compressed bytes may declare up to 1104096.
        if (compressed > n || size > kMaxEntry || size > compressed * 1100 + 4096) return false;
        // The entry's local header says the same sizes again.
        const qint64 local = u32(at + 42);
        if (local < 0 || local + 30 > n || u32(local) != 0x04034B50u) return false;
        // An archive written as a stream may have zeros here, its sizes following the data; zeros
        // pass these tests.
        const qint64 localCompressed = u32(local + 18), localSize = u32(local + 22);
        if (localCompressed > n || localSize > kMaxEntry || localSize > localCompressed * 1100 + 4096) return false;
        total += size;
        // Entries that are each within 256 MiB may still add up, so the sum is held to 1 GiB.
        if (total > (qint64{1} << 30)) return false;
        // The name, extra field and comment follow the fixed part, each with its own length. A
        // step past the end is caught by the test at the top of the next round.
        at += 46 + qint64{u16(at + 28)} + u16(at + 30) + u16(at + 32);
    }
    return true;
}

// SheetNames and Sheets get one entry per sheet in the same order; WorkbookBytes and the provider
// rely on equal indexes.
TWorkbook workbookOf(std::vector<std::unique_ptr<TSheet>>& sheets) {
    TWorkbook book;
    for (auto& s : sheets) {
        book.SheetNames << s->Name;
        book.Sheets.push_back(sheetTable(*s));
    }
    return book;
}

}  // namespace

// Goes by the extension alone, in any case, and does not look at the contents. On false, format is
// left as it was.
bool SpreadsheetFormatOf(const QString& path, TSpreadsheetFormat& format) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("xls")) format = TSpreadsheetFormat::Xls;
    else if (ext == QLatin1String("xlsx") || ext == QLatin1String("xlsm")) format = TSpreadsheetFormat::Xlsx;
    else if (ext == QLatin1String("ods")) format = TSpreadsheetFormat::Ods;
    else return false;
    return true;
}

// The archive's sizes are checked before either path hands the bytes to liborcus. An ods file is
// finished inside the try block; an xlsx file first fills the factory, and its formats are applied
// once the whole file has been read. The name is used just for messages.
TWorkbook ReadOrcusWorkbook(const QByteArray& bytes, TSpreadsheetFormat format, const QString& name) {
    TImportFactory factory;
    if (!zipSizesSane(bytes))
        throw EDBEngineError(QStringLiteral(u"「%1」は%2のファイルではないか、壊れています").arg(name, format == TSpreadsheetFormat::Ods ? QStringLiteral("OpenDocument") : QStringLiteral("Excel")));
    try {
        if (format == TSpreadsheetFormat::Ods) {
            // liborcus's own ODS import drops truth values, currency, times and every paragraph
            // of a cell but the last: content.xml is read here, liborcus opens the archive.
            orcus::zip_archive_stream_blob stream(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
            // The archive reads through a pointer to stream, which in turn views bytes, so both
            // have to outlive it.
            orcus::zip_archive archive(&stream);
            archive.load();
            std::vector<unsigned char> content;
            if (!archive.read_file_entry("content.xml", content)) throw EDBEngineError(QStringLiteral("content.xml"));
            if (content.size() > (size_t{1} << 30)) throw EDBEngineError(QStringLiteral(u"「%1」は大きすぎて読み込めません").arg(name));
            QByteArray xml(reinterpret_cast<const char*>(content.data()), static_cast<qsizetype>(content.size()));
            while (xml.endsWith('\0')) xml.chop(1);  // the zip reader ends its buffer with a zero byte
            auto sheets = readOdsContent(xml);
            return workbookOf(sheets);
        }
        orcus::orcus_xlsx reader(&factory);
        reader.read_stream(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    } catch (const EDBEngineError& e) {
        // Caught ahead of std::exception so that the text from Message() is kept, with the file
        // name put in front.
        throw EDBEngineError(QStringLiteral(u"「%1」を読み込めません\r%2").arg(name, e.Message()));
    } catch (const std::exception& e) {
        throw EDBEngineError(QStringLiteral(u"「%1」を読み込めません\r%2").arg(name, QString::fromUtf8(e.what())));
    }
    // Cell formats: the number format of each xlsx cell format says dates and currency.
    for (auto& sheet : factory.Sheets)
        for (auto& [pos, cell] : sheet->Cells) {
            // Below 100 no format was ever set for the cell, so there is nothing to resolve.
            if (cell.Format < 100) continue;
            const TFormatKind kind = factory.Styles.KindOf(cell.Format - 100);
            // Cleared before any of the exits below, so that no raw index is left for sheetTable
            // to read as a code.
            cell.Format = 0;
            // A date format on a text or truth value changes nothing; just numbers can be serial
            // days.
            if (cell.Kind != TCellKind::Number) continue;
            if (kind == TFormatKind::Currency) {
                cell.Format = 1;
            } else if (kind != TFormatKind::General) {
                // A cell stored with format 101 asks for format index 1. If that is a date format,
                // the number 45000.5 becomes 2023-03-15 12:00. A serial out of range leaves the
                // cell a number.
                const QDateTime when = fromSerial(cell.Number);
                if (!when.isValid()) continue;
                cell.Kind = TCellKind::DateTime;
                cell.When = when;
                cell.Format = kind == TFormatKind::Time ? 2 : kind == TFormatKind::DateTime ? 3 : 0;
            }
        }
    return workbookOf(factory.Sheets);
}

// Runs in the child process that ReadXlsWorkbookIsolated forks. Asks freexl for every position of
// each sheet and stores the ones with a value, so the result has the same sparse form as from the
// other readers.
static TWorkbook ReadFreexlWorkbook(const QString& path, const QString& name) {
    const void* handle = nullptr;
    const QString broken = QStringLiteral(u"「%1」はExcelのファイルではないか、壊れています").arg(name);
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK) {
        // A failed open may still have set the handle, which then has to be closed here because
        // the closer below does not exist yet.
        if (handle) freexl_close(handle);
        throw EDBEngineError(broken);
    }
    // Closes the handle on every way out from here on, the throws included.
    struct TCloser {
        const void* h;
        ~TCloser() { freexl_close(h); }
    } closer{handle};
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) throw EDBEngineError(broken);
    std::vector<std::unique_ptr<TSheet>> sheets;
    for (unsigned int i = 0; i < count && i < 4096; ++i) {
        const char* sheetName = nullptr;
        if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &sheetName) != FREEXL_OK) throw EDBEngineError(broken);
        // The calls for dimensions and cell values refer to the active sheet, so it has to be
        // selected first.
        if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(i)) != FREEXL_OK) throw EDBEngineError(broken);
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) throw EDBEngineError(broken);
        if (rows > static_cast<unsigned>(kMaxRows)) throw EDBEngineError(QStringLiteral(u"「%1」は大きすぎて読み込めません").arg(name));
        auto sheet = std::make_unique<TSheet>();
        sheet->Name = QString::fromUtf8(sheetName ? sheetName : "");
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                // A cell that cannot be read is skipped like an empty one; it does not refuse the
                // file.
                if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK || v.type == FREEXL_CELL_NULL) continue;
                TCell cell;
                switch (v.type) {
                    case FREEXL_CELL_INT:
                        cell.Kind = TCellKind::Number;
                        cell.Number = v.value.int_value;
                        break;
                    case FREEXL_CELL_DOUBLE:
                        cell.Kind = TCellKind::Number;
                        cell.Number = v.value.double_value;
                        break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                        cell.Kind = TCellKind::Text;
                        cell.Text = QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
                        break;
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                    case FREEXL_CELL_TIME: {
                        // freexl delivers dates and times as text, so each of the three types is
                        // parsed with its own pattern.
                        const QString text = QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
                        QDateTime when;
                        if (v.type == FREEXL_CELL_DATE) {
                            when = QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0), Qt::UTC);
                        } else if (v.type == FREEXL_CELL_TIME) {
                            // Put on day zero, which together with format 2 lets sheetTable see a
                            // time without a date.
                            when = QDateTime(QDate(1899, 12, 30), QTime::fromString(text, QStringLiteral("HH:mm:ss")), Qt::UTC);
                            cell.Format = 2;
                        } else {
                            when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                            when.setTimeSpec(Qt::UTC);
                            cell.Format = 3;
                        }
                        if (when.isValid()) {
                            cell.Kind = TCellKind::DateTime;
                            cell.When = when;
                        } else {
                            // A date that does not parse is kept as the text freexl gave.
                            cell.Kind = TCellKind::Text;
                            cell.Text = text;
                        }
                        break;
                    }
                    default:
                        // Continues the loop over the columns, not the switch, so nothing is
                        // stored for an unknown type.
                        continue;
                }
                sheet->Rows = std::max(sheet->Rows, static_cast<int>(r) + 1);
                sheet->Columns = std::max(sheet->Columns, static_cast<int>(c) + 1);
                sheet->Cells[{static_cast<int>(r), static_cast<int>(c)}] = std::move(cell);
            }
        sheets.push_back(std::move(sheet));
    }
    return workbookOf(sheets);
}

// ---- the workbook handed over by the child process ----

QByteArray WorkbookBytes(const TWorkbook& book) {
    // Writes the sheet count, then for each sheet its name, fields and rows, each value led by a
    // tag byte. WorkbookFromBytes reads exactly this order and these tags, so the two must be
    // changed together.
    QByteArray out;
    BinaryWriter w(&out);
    w.WriteInteger(static_cast<int32_t>(book.Sheets.size()));
    for (size_t s = 0; s < book.Sheets.size(); ++s) {
        const TTableData& t = book.Sheets[s];
        w.WriteRawString(book.SheetNames[static_cast<qsizetype>(s)].toUtf8());
        w.WriteInteger(static_cast<int32_t>(t.Fields.size()));
        for (const auto& f : t.Fields) {
            w.WriteRawString(f.Name.toUtf8());
            w.WriteByte(f.Type);
            w.WriteInteger(f.Size);
        }
        w.WriteInteger(static_cast<int32_t>(t.Rows.size()));
        for (const auto& row : t.Rows)
            for (size_t i = 0; i < t.Fields.size(); ++i) {
                // A row shorter than the field list is filled up with nulls, as the reader expects
                // one value per field in every row.
                const QVariant& v = i < row.size() ? row[i] : QVariant();
                if (!v.isValid()) {
                    w.WriteByte(0);
                    continue;
                }
                switch (v.typeId()) {
                    case QMetaType::LongLong: {
                        w.WriteByte(1);
                        const qlonglong n = v.toLongLong();
                        // Written in the machine's own byte order; the bytes go no further than
                        // the parent process on the same machine.
                        w.WriteBytes(&n, sizeof n);
                        break;
                    }
                    case QMetaType::Double: {
                        w.WriteByte(2);
                        const double d = v.toDouble();
                        w.WriteBytes(&d, sizeof d);
                        break;
                    }
                    case QMetaType::Bool:
                        // Truth values are carried by the tag itself, 3 for false and 4 for true,
                        // with no bytes after it.
                        w.WriteByte(v.toBool() ? 4 : 3);
                        break;
                    case QMetaType::QDate:
                        w.WriteByte(5);
                        w.WriteInteger(static_cast<int32_t>(v.toDate().toJulianDay()));
                        break;
                    case QMetaType::QTime:
                        w.WriteByte(6);
                        w.WriteInteger(v.toTime().msecsSinceStartOfDay());
                        break;
                    case QMetaType::QDateTime:
                        w.WriteByte(7);
                        // Just the date and the clock reading are sent. The reader labels them UTC
                        // again, as all date-times built by the readers are.
                        w.WriteInteger(static_cast<int32_t>(v.toDateTime().date().toJulianDay()));
                        w.WriteInteger(v.toDateTime().time().msecsSinceStartOfDay());
                        break;
                    default:
                        // Strings, and any type without a tag of its own, travel as UTF-8 text.
                        w.WriteByte(8);
                        w.WriteRawString(v.toString().toUtf8());
                        break;
                }
            }
    }
    return out;
}

TWorkbook WorkbookFromBytes(const QByteArray& bytes) {
    BinaryReader r(bytes);
    TWorkbook book;
    const int32_t sheets = r.ReadInteger();
    // Counts are checked against the remaining data before they drive a loop or a reserve. A sheet
    // is reckoned at 12 bytes at least, a field at 9 and a value at its one tag byte.
    r.CheckAvailable(int64_t{sheets} * 12);
    for (int32_t s = 0; s < sheets; ++s) {
        book.SheetNames << QString::fromUtf8(r.ReadRawString());
        TTableData t;
        const int32_t fields = r.ReadInteger();
        r.CheckAvailable(int64_t{fields} * 9);
        for (int32_t i = 0; i < fields; ++i) {
            TFieldDef f;
            f.Name = QString::fromUtf8(r.ReadRawString());
            f.Type = r.ReadByte();
            f.Size = r.ReadInteger();
            t.Fields.push_back(f);
        }
        const int32_t rows = r.ReadInteger();
        r.CheckAvailable(int64_t{rows} * fields);
        t.Rows.reserve(static_cast<size_t>(rows));
        for (int32_t k = 0; k < rows; ++k) {
            std::vector<QVariant> row(static_cast<size_t>(fields));
            for (auto& v : row) {
                switch (r.ReadByte()) {
                    // Leaves the QVariant invalid, which is a null in the table.
                    case 0: break;
                    case 1: {
                        qlonglong n;
                        r.ReadExact(&n, sizeof n);
                        v = n;
                        break;
                    }
                    case 2: {
                        double d;
                        r.ReadExact(&d, sizeof d);
                        v = d;
                        break;
                    }
                    case 3: v = false; break;
                    case 4: v = true; break;
                    case 5: v = QDate::fromJulianDay(r.ReadInteger()); break;
                    case 6: v = QTime::fromMSecsSinceStartOfDay(r.ReadInteger()); break;
                    case 7: {
                        const QDate d = QDate::fromJulianDay(r.ReadInteger());
                        v = QDateTime(d, QTime::fromMSecsSinceStartOfDay(r.ReadInteger()), Qt::UTC);
                        break;
                    }
                    case 8: v = QString::fromUtf8(r.ReadRawString()); break;
                    default: throw EDBEngineError(QStringLiteral("WorkbookFromBytes"));
                }
            }
            t.Rows.push_back(std::move(row));
        }
        book.Sheets.push_back(std::move(t));
    }
    return book;
}

// Reads the file in a forked child, so that a crash, a runaway loop or exhausted memory in the
// parsing ends the child and reaches the caller as an ordinary error. The child sends one letter,
// W for a workbook or E for a message, followed by the data; the parent collects it all, waits for
// the child and unpacks it.
TWorkbook ReadXlsWorkbookIsolated(const QString& path, const QString& name) {
    const QString broken = QStringLiteral(u"「%1」はExcelのファイルではないか、壊れています").arg(name);
    int fds[2];
    if (pipe(fds) != 0) throw EDBEngineError(broken);
    const pid_t child = fork();
    if (child < 0) {
        // Without a child both ends of the pipe still belong to this process.
        close(fds[0]);
        close(fds[1]);
        throw EDBEngineError(broken);
    }
    if (child == 0) {
        // The child: bounded in memory and time, it reads and writes the result or a message.
        close(fds[0]);
#if !defined(__SANITIZE_ADDRESS__) && !MB_HAS_ASAN
        // (AddressSanitizer reserves far more address space than this for its shadow.)
        struct rlimit mem = {rlim_t{4} << 30, rlim_t{4} << 30};
        setrlimit(RLIMIT_AS, &mem);
#endif
        // The signal's default action ends the child after 120 seconds; the parent then finds that
        // it did not exit normally.
        alarm(120);
        QByteArray out;
        try {
            // No exception may leave this block: it would unwind into the child's copy of the
            // caller's stack and run the program a second time. Running out of memory under the
            // limit ends in the last handler.
            out = QByteArray(1, 'W') + WorkbookBytes(ReadFreexlWorkbook(path, name));
        } catch (const Exception& e) {
            out = QByteArray(1, 'E') + e.Message().toUtf8();
        } catch (...) {
            out = QByteArray(1, 'E') + broken.toUtf8();
        }
        const char* p = out.constData();
        qsizetype left = out.size();
        while (left > 0) {
            // A pipe takes what fits, so one write may cover part of the data; the loop goes on
            // from there while the parent reads.
            const ssize_t n = write(fds[1], p, static_cast<size_t>(left));
            if (n <= 0) break;
            p += n;
            left -= n;
        }
        // Ends without running exit handlers or static destructors, which belong to the parent.
        _exit(0);
    }
    // The parent must give up its own write end, or read would never report the end of the data.
    close(fds[1]);
    QByteArray in;
    char buffer[65536];
    // All data is read before waiting for the child. The other way round, a child blocked on a
    // full pipe and a waiting parent would hold each other up.
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        in.append(buffer, n);
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Covers an end by signal, such as a crash or the alarm, as well as a child that sent nothing.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || in.isEmpty()) throw EDBEngineError(broken);
    // The message was composed in the child and is thrown again here without its leading letter.
    if (in[0] == 'E') throw EDBEngineError(QString::fromUtf8(in.mid(1)));
    try {
        return WorkbookFromBytes(in.mid(1));
    } catch (const Exception&) {
        throw EDBEngineError(broken);
    }
}

// Reads the file in this process with the readers from XlsReader.h. False means that the file is
// not of the kind they handle, and out is then untouched; the caller turns to freexl.
bool ReadXlsBytes(const QByteArray& file, const QString& name, TWorkbook& out) {
    const QString broken = QStringLiteral(u"「%1」はExcelのファイルではないか、壊れています").arg(name);
    QByteArray stream;
    if (!file.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") || !ReadCompoundStream(file, QStringLiteral("Workbook"), stream, broken))
        return false;
    TXlsWorkbook book;
    if (!ReadBiff8Workbook(stream, book, broken, name)) return false;
    // Frees the raw stream before the cells are built, to keep the peak of memory down.
    stream = QByteArray();
    std::map<uint16_t, TFormatKind> codes;
    // Each code is judged once here and not again for every cell that uses it.
    for (const auto& [id, code] : book.Formats) codes[id] = formatKindOfCode(code);
    auto kindOf = [&](uint16_t xf) {
        // A format index past the list counts as General, as in TStyles::KindOf.
        if (xf >= book.XfFormats.size()) return TFormatKind::General;
        const uint16_t id = book.XfFormats[xf];
        // The built-in currency formats stay currency whatever their code is written as
        // (Japanese files write the yen sign as a backslash).
        if (id >= 5 && id <= 8) return TFormatKind::Currency;
        const auto it = codes.find(id);
        return it != codes.end() ? it->second : builtinFormatKind(id);
    };
    std::vector<std::unique_ptr<TSheet>> sheets;
    for (TXlsSheet& x : book.Sheets) {
        auto sheet = std::make_unique<TSheet>();
        sheet->Name = x.Name;
        for (TXlsCell& c : x.Cells) {
            if (c.Kind == TXlsCell::kError) continue;  // a formula that failed has no value
            TCell cell;
            switch (c.Kind) {
                case TXlsCell::kText:
                    cell.Kind = TCellKind::Text;
                    cell.Text = std::move(c.Text);
                    break;
                case TXlsCell::kBool:
                    cell.Kind = TCellKind::Bool;
                    cell.Number = c.Number;
                    break;
                default: {
                    cell.Kind = TCellKind::Number;
                    cell.Number = c.Number;
                    const TFormatKind kind = kindOf(c.Xf);
                    if (kind == TFormatKind::Currency) {
                        cell.Format = 1;
                    } else if (kind != TFormatKind::General) {
                        // A time of day has no date to move; dates of the 1904 system count from 1904-01-01.
                        const QDateTime when = fromSerial(book.Date1904 && kind != TFormatKind::Time ? c.Number + 1462 : c.Number);
                        // The 1462 days move serial 0 of the 1904 system to 1904-01-01. For a
                        // serial out of range the break leaves the switch, and the cell is still
                        // stored, as a number.
                        if (!when.isValid()) break;
                        cell.Kind = TCellKind::DateTime;
                        cell.When = when;
                        cell.Format = kind == TFormatKind::Time ? 2 : kind == TFormatKind::DateTime ? 3 : 0;
                    }
                    break;
                }
            }
            sheet->Rows = std::max(sheet->Rows, c.Row + 1);
            sheet->Columns = std::max(sheet->Columns, c.Column + 1);
            sheet->Cells[{c.Row, c.Column}] = std::move(cell);
        }
        // Releases the cells of each sheet once they are converted, so that the whole book does
        // not exist twice.
        x.Cells = {};
        sheets.push_back(std::move(sheet));
    }
    out = workbookOf(sheets);
    return true;
}

// Falls back to the child process only when ReadXlsBytes returns false. An error it throws goes
// straight to the caller.
TWorkbook ReadXlsWorkbook(const QString& path, const QString& name) {
    TWorkbook book;
    if (ReadXlsBytes(ReadWholeFile(path, name), name, book)) return book;
    // Workbooks of Excel 95 and older.
    return ReadXlsWorkbookIsolated(path, name);
}

namespace {

// Serves the sheets of one file as tables. m_names, m_book.Sheets and the indexes in m_taken refer
// to the same order. Any failure to read the file is thrown by the constructor, so a provider that
// exists has its data.
class TSpreadsheetProvider : public ITableProvider {
public:
    explicit TSpreadsheetProvider(const QString& file) {
        const QFileInfo info(file);
        if (!info.exists()) throw EDBEngineError(file + QStringLiteral(u"は存在しません"));
        if (info.isDir()) throw EDBEngineError(file + QStringLiteral(u"はディレクトリです"));
        TSpreadsheetFormat format;
        // A file with an unknown extension is tried as xls.
        if (!SpreadsheetFormatOf(file, format)) format = TSpreadsheetFormat::Xls;
        const QString name = info.fileName();
        m_book = format == TSpreadsheetFormat::Xls ? ReadXlsWorkbook(file, name) : ReadOrcusWorkbook(ReadWholeFile(file, name), format, name);
        // Tables are offered under the sheet name with a dollar sign added: the sheet Data is the
        // table "Data$".
        for (const QString& s : m_book.SheetNames) m_names << s + QLatin1Char('$');
    }
    QStringList TableNames() override { return m_names; }  // in sheet order
    std::unique_ptr<IRowReader> OpenTable(const QString& name) override {
        // The data is moved out, so a sheet can be opened once and a second request ends in the
        // error below. Taken sheets are passed over, so of two names that differ only in case the
        // second request gets the second sheet.
        for (qsizetype i = 0; i < m_names.size(); ++i)
            if (m_names[i].compare(name, Qt::CaseInsensitive) == 0 && !m_taken.count(i)) {
                m_taken.insert(i);  // the engine loads each table once
                return std::make_unique<TTableDataReader>(std::move(m_book.Sheets[static_cast<size_t>(i)]));
            }
        throw EDBEngineError(QStringLiteral(u"テーブル「%1」が見つかりません").arg(name));
    }

private:
    TWorkbook m_book;
    QStringList m_names;
    std::set<qsizetype> m_taken;
};

}  // namespace

std::unique_ptr<ITableProvider> CreateSpreadsheetProvider(const QString& file) { return std::make_unique<TSpreadsheetProvider>(file); }
