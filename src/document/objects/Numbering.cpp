/*
 * Compiles a format string into tokens, then prints numbers through them. Setting the format or
 * the date runs Tokenize again, which renders date parts and literals to plain text at once; only
 * digit placeholders and commas stay open. FormatNumber fills those from the number's decimal text
 * and leaves the stored tokens alone, so it can be called for one value after another. FullWidth
 * is read only at that last stage and needs no new tokenizing. BuildNumberFormat goes the other
 * way and composes a format string from separate settings.
 */
#include "document/objects/Numbering.h"

#include "foundation/FixedFormat.h"
#include "foundation/TextUtils.h"

#include <array>

namespace {

// In the order they are tried: the first that matches wins.
const std::array<const char*, 38> kDateTokens = {
    "aaaa", "aaa", "c", "dddddd", "ddddd", "dddd", "ddd", "dd", "d", "ee", "e", "ggg", "gg",
    "g", "mmmm", "mmm", "mm", "m", "yyyy", "yy", "hhmm", "hhm", "hh", "hmm", "hm", "h",
    "nn", "n", "ss", "s", "am/pm", "AM/PM", "a/p", "A/P", "ampm", "AMPM", "/", ":"};
// Tried only where no date token matches, so "yyyy" and "yy" win over "y": "yyy" reads as a
// two-digit year followed by the day of the year.
const std::array<const char*, 5> kSpecialTokens = {"ww", "w", "q", "y", "ttttt"};

// The weekday tables start with Sunday to suit WeekdayIndex.
const char* const kShortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kLongDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char16_t* const kJapaneseShortDays[7] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};
const char* const kShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

// The table built from this must stay in ascending date order, because the lookup walks it from
// the end and stops at the first era already begun.
struct TEraStart {
    const char16_t* Name;
    int Year, Month, Day;
};
// Each era from its first day (Gregorian dates).
constexpr std::array<TEraStart, 5> kEras = {{{u"明治", 1868, 10, 23},
                                             {u"大正", 1912, 7, 30},
                                             {u"昭和", 1926, 12, 25},
                                             {u"平成", 1989, 1, 8},
                                             {u"令和", 2019, 5, 1}}};

// Pads to at least two digits; a longer number is kept whole.
QString Two(int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); }

// Sunday = 0 … Saturday = 6.
int WeekdayIndex(const QDate& d) { return d.dayOfWeek() % 7; }

bool IsGregorianLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool IsTwelveHourFormat(const QString& format) {
    const QString upper = format.toUpper();
    return upper.contains(QStringLiteral("AM/PM")) || upper.contains(QStringLiteral("A/P")) ||
           upper.contains(QStringLiteral("AMPM"));
}

}  // namespace

// The calendar year in which an era begins counts as its year 1, however late it starts: 30 April
// 2019 is year 31 of 平成 and 1 May 2019 is year 1 of 令和.
TJapaneseEra JapaneseEraOf(const QDate& date) {
    for (int i = int(kEras.size()) - 1; i >= 0; --i) {
        const TEraStart& e = kEras[size_t(i)];
        if (date >= QDate(e.Year, e.Month, e.Day))
            return {QString::fromUtf16(e.Name), date.year() - e.Year + 1};
    }
    // Dates before the first era give an empty name, which callers use as the sign that there is
    // no era.
    return {};
}

// Counts from 1 on 1 January. For 1 March 2024 the sum is 1 + 31 + 28 = 60, and the leap day makes
// it 61.
int DayOfYear(const QDate& date) {
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int day = date.day();
    for (int m = 1; m < date.month(); ++m) day += lengths[m - 1];
    if (date.month() > 2 && IsGregorianLeap(date.year())) ++day;
    return day;
}

// Tokens are compared exactly, case included, and one that is not known comes back unchanged.
QString FormatDateToken(const QString& token, const QDateTime& given, bool twelveHour) {
    // No date (a numbering never given one) reads as day zero of stored date values.
    const QDateTime dateTime = given.isValid() ? given : QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    const QDate d = dateTime.date();
    const QTime t = dateTime.time();
    int hour = t.hour();
    if (twelveHour) {
        // Midnight and noon both become 12, and 13 becomes 1.
        hour %= 12;
        if (hour == 0) hour = 12;
    }
    // Taken from the time itself, since hour may already have been reduced to the twelve-hour
    // clock.
    const bool pm = t.hour() >= 12;
    const QString tk = token;
    if (tk == u"aaaa") return QString::fromUtf16(kJapaneseShortDays[WeekdayIndex(d)]) + QStringLiteral(u"曜日");
    if (tk == u"aaa") return QString::fromUtf16(kJapaneseShortDays[WeekdayIndex(d)]);
    if (tk == u"c") return FormatDateTime(dateTime);
    if (tk == u"dddddd") return FormatLongDate(d);
    if (tk == u"ddddd") return FormatShortDate(d);
    if (tk == u"dddd") return QString::fromLatin1(kLongDays[WeekdayIndex(d)]);
    if (tk == u"ddd") return QString::fromLatin1(kShortDays[WeekdayIndex(d)]);
    if (tk == u"dd") return Two(d.day());
    if (tk == u"d") return QString::number(d.day());
    if (tk == u"ee" || tk == u"e") {
        const TJapaneseEra era = JapaneseEraOf(d);
        // Without an era the Gregorian year stands in, so the year is not lost; the name tokens
        // below print nothing in that case.
        const int year = era.Name.isEmpty() ? d.year() : era.Year;
        return tk == u"ee" ? Two(year) : QString::number(year);
    }
    if (tk == u"ggg" || tk == u"gg") return JapaneseEraOf(d).Name;
    if (tk == u"g") return JapaneseEraOf(d).Name.left(1);
    if (tk == u"mmmm") return QString::fromLatin1(kLongMonths[d.month() - 1]);
    if (tk == u"mmm") return QString::fromLatin1(kShortMonths[d.month() - 1]);
    if (tk == u"mm") return Two(d.month());
    if (tk == u"m") return QString::number(d.month());
    if (tk == u"yyyy") return QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
    if (tk == u"yy") return Two(d.year() % 100);
    // After an hour, "m" is the minute.
    if (tk == u"hhmm") return Two(hour) + Two(t.minute());
    if (tk == u"hhm") return Two(hour) + QString::number(t.minute());
    if (tk == u"hh") return Two(hour);
    if (tk == u"hmm") return QString::number(hour) + Two(t.minute());
    if (tk == u"hm") return QString::number(hour) + QString::number(t.minute());
    if (tk == u"h") return QString::number(hour);
    if (tk == u"nn") return Two(t.minute());
    if (tk == u"n") return QString::number(t.minute());
    if (tk == u"ss") return Two(t.second());
    if (tk == u"s") return QString::number(t.second());
    if (tk == u"am/pm") return pm ? QStringLiteral("pm") : QStringLiteral("am");
    if (tk == u"AM/PM") return pm ? QStringLiteral("PM") : QStringLiteral("AM");
    if (tk == u"a/p") return pm ? QStringLiteral("p") : QStringLiteral("a");
    if (tk == u"A/P") return pm ? QStringLiteral("P") : QStringLiteral("A");
    if (tk == u"ampm" || tk == u"AMPM") return pm ? QStringLiteral(u"午後") : QStringLiteral(u"午前");
    if (tk == u"/") return QStringLiteral("/");
    if (tk == u":") return QStringLiteral(":");
    if (tk == u"ww") return QString::number(DayOfYear(d) / 7 + 1);
    // Sunday is 1 and Saturday 7.
    if (tk == u"w") return QString::number(WeekdayIndex(d) + 1);
    // Integer division groups the months in threes: March gives 2 / 3 + 1 = 1, April 3 / 3 + 1 =
    // 2.
    if (tk == u"q") return QString::number((d.month() - 1) / 3 + 1);
    if (tk == u"y") return QString::number(DayOfYear(d));
    if (tk == u"ttttt") return FormatLongTime(t);
    return token;
}

void TNumbering::SetFormat(const QString& format) {
    m_format = format;
    Tokenize();
}

// The date is baked into the text tokens, so they must be rebuilt or the old date would go on
// printing.
void TNumbering::SetDate(const QDateTime& date) {
    m_date = date;
    Tokenize();
}

void TNumbering::Tokenize() {
    m_tokens.clear();
    // Neighbouring pieces of text are joined, so "yyyy/mm" ends up as a single token although it
    // is read in three steps.
    auto addText = [this](const QString& text) {
        if (text.isEmpty()) return;
        if (!m_tokens.empty() && m_tokens.back().kind == TNumberingToken::Text) m_tokens.back().text += text;
        else m_tokens.push_back({TNumberingToken::Text, text});
    };
    const QString& f = m_format;
    // Decided for the whole format beforehand, because the marker usually stands after the hour it
    // affects.
    const bool twelveHour = IsTwelveHourFormat(f);
    int i = 0;
    while (i < f.size()) {
        const QChar c = f.at(i);
        // Quoted text is taken literally, which is how letters such as "d" or "m" can be printed
        // without being read as date parts. A doubled quote inside stands for one quote, and a
        // missing closing quote lets the literal run to the end of the format.
        if (c == QLatin1Char('"')) {
            QString literal;
            ++i;
            while (i < f.size()) {
                if (f.at(i) == QLatin1Char('"')) {
                    if (i + 1 < f.size() && f.at(i + 1) == QLatin1Char('"')) {
                        literal += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += f.at(i++);
            }
            addText(literal);
            continue;
        }
        if (c == QLatin1Char('#')) {
            // Each placeholder stands for one character of the number, so they are kept as
            // separate tokens and not merged like text.
            m_tokens.push_back({TNumberingToken::Digit, {}});
            ++i;
            continue;
        }
        if (c == QLatin1Char('0')) {
            m_tokens.push_back({TNumberingToken::Zero, {}});
            ++i;
            continue;
        }
        if (c == QLatin1Char(',')) {
            m_tokens.push_back({TNumberingToken::Comma, {}});
            ++i;
            continue;
        }
        bool matched = false;
        for (const char* t : kDateTokens) {
            const QLatin1String token(t);
            // Near the end of the format mid returns a shorter string, which cannot equal a longer
            // token, so no bounds check is needed.
            if (f.mid(i, token.size()) != token) continue;
            addText(FormatDateToken(QString(token), m_date, twelveHour && c == QLatin1Char('h')));
            i += token.size();
            matched = true;
            break;
        }
        if (!matched) {
            for (const char* t : kSpecialTokens) {
                const QLatin1String token(t);
                if (f.mid(i, token.size()) != token) continue;
                addText(FormatDateToken(QString(token), m_date, false));
                i += token.size();
                matched = true;
                break;
            }
        }
        // Anything unrecognised prints as itself. Advancing by one character here also guarantees
        // that the loop ends.
        if (!matched) addText(QString(f.at(i++)));
    }
}

QString TNumbering::FormatNumber(int64_t value) const {
    // Widening inserts tokens, so it works on a copy; otherwise one long number would widen the
    // format for later values.
    std::vector<TNumberingToken> tokens = m_tokens;
    int placeholders = 0;
    for (const auto& t : tokens) placeholders += (t.kind == TNumberingToken::Digit || t.kind == TNumberingToken::Zero);
    QString field = QString::number(value);
    // Aligns the number with the rightmost placeholders. For 7 the field becomes two spaces and
    // "7", which "000" prints as "007" and "###" as "7".
    if (field.size() < placeholders) field = field.rightJustified(placeholders, QLatin1Char(' '));
    // A format without placeholders is never widened and prints its text alone, without the
    // number.
    const int extra = placeholders > 0 ? int(field.size()) - placeholders : 0;
    if (extra > 0) {
        // Widen the field: more "#" in front of the first placeholder, grouped in threes when
        // the format groups its digits.
        size_t first = 0;
        // A placeholder is sure to exist here, as extra is above 0 only then. Text in front of it
        // stays in front: "No.#" prints 12 as "No.12".
        while (first < tokens.size() && tokens[first].kind != TNumberingToken::Digit &&
               tokens[first].kind != TNumberingToken::Zero)
            ++first;
        bool grouped = false;
        int lead = 0;
        // Counts the placeholders before the first comma, since they belong to the group that the
        // new ones extend.
        for (size_t k = first; k < tokens.size(); ++k) {
            if (tokens[k].kind == TNumberingToken::Comma) {
                grouped = true;
                break;
            }
            lead += (tokens[k].kind == TNumberingToken::Digit || tokens[k].kind == TNumberingToken::Zero);
        }
        std::vector<TNumberingToken> widened;
        const int total = lead + extra;
        for (int k = 0; k < extra; ++k) {
            widened.push_back({TNumberingToken::Digit, {}});
            // Placeholders still to come before the format's first comma. For 1234567 in "#,###",
            // lead is 1 and extra 3, so total is 4; the first new "#" leaves 3 and gets a comma,
            // the others leave 2 and 1. The format becomes "#,###,###" and prints 1,234,567.
            const int remaining = total - k - 1;
            if (grouped && remaining > 0 && remaining % 3 == 0) widened.push_back({TNumberingToken::Comma, {}});
        }
        tokens.insert(tokens.begin() + std::ptrdiff_t(first), widened.begin(), widened.end());
    }
    QString out;
    int p = 0;  // the next character of the field
    for (const auto& t : tokens) {
        switch (t.kind) {
        case TNumberingToken::Text:
            out += t.text;
            break;
        case TNumberingToken::Digit:
            // A padding space prints nothing but still uses up its position, or the digits after
            // it would shift.
            if (p < field.size() && field.at(p) != QLatin1Char(' ')) out += field.at(p);
            ++p;
            break;
        case TNumberingToken::Zero:
            out += (p < field.size() && field.at(p) != QLatin1Char(' ')) ? field.at(p) : QLatin1Char('0');
            ++p;
            break;
        case TNumberingToken::Comma:
            // A comma needs a character of the number on both sides, so 12 in "#,###" prints as
            // "12" without a stray comma in front.
            if (p > 0 && p < field.size() && field.at(p - 1) != QLatin1Char(' ') && field.at(p) != QLatin1Char(' '))
                out += QLatin1Char(',');
            break;
        }
    }
    // Applied last, so it covers the literal and date text as well as the digits.
    return FullWidth ? ToFullWidth(out) : out;
}

// Digits are added from the right, so commas fall after every third one counted from the units: 5
// digits with commas give "##,###". With digits at 0 or below, only the two texts remain.
QString BuildNumberFormat(int digits, bool commas, bool zeroFill, const QString& before, const QString& after) {
    QString number;
    for (int i = 0; i < digits; ++i) {
        if (commas && i > 0 && i % 3 == 0) number.prepend(QLatin1Char(','));
        number.prepend(zeroFill ? QLatin1Char('0') : QLatin1Char('#'));
    }
    // The surrounding texts are quoted so that Tokenize does not read their letters as date parts
    // or their "0" and "#" as placeholders.
    return QuoteText(before) + number + QuoteText(after);
}
