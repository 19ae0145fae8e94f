/*
 * Turns numbers, dates and times into text and reads such text back. The number formats share
 * formatDecimal, which takes its digits from roundedDigits and adds sign, separators and point.
 * The date and time parsers run a Scanner over the text through scanDate and scanTime, which move
 * its position forward and set their result only on success. Each public parser then demands that
 * the whole text was used up and otherwise throws an EConvertError quoting it.
 */
#include "foundation/FixedFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

constexpr int kMaxDecimals = 18;
// Years of one or two digits fall in the hundred years that begin this many years ago.
constexpr int kTwoDigitYearWindow = 50;

const QString kAm = QStringLiteral(u"午前");
const QString kPm = QStringLiteral(u"午後");

// The decimal digits of |value| rounded half away from zero to `decimals` places, as an
// integer part and a fraction part of exactly `decimals` digits.
void roundedDigits(double value, int decimals, std::string& intPart, std::string& fracPart) {
    // Expects a finite value: the text for infinity or NaN has no exponent to split at, so
    // formatDecimal answers those beforehand.
    char buf[64];
    // The shortest form that reads back as the same double: "d.ddde±x".
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    const size_t e = sci.find('e');
    std::string digits;
    for (size_t i = 0; i < e; ++i)
        if (sci[i] != '.') digits += sci[i];
    const int exponent = std::stoi(sci.substr(e + 1));
    // value = 0.digits × 10^(exponent + 1); keep the digits up to the last decimal.
    int pointPos = exponent + 1;  // digits before the decimal point
    // The number of leading digits that survive. 2.675 with 2 decimals has the digits 2675,
    // pointPos 1 and keep 3, so the dropped 5 rounds 267 up to 268.
    const int keep = pointPos + decimals;
    // The digit that would decide the rounding is a zero in front of the first stored one, as for
    // 0.004 with 1 decimal (keep -1), so the result is zero. keep 0 goes to the branch below,
    // where 0.5 without decimals still rounds to 1.
    if (keep < 0) {
        digits.assign(1, '0');
        pointPos = 1;
    } else if (keep < static_cast<int>(digits.size())) {
        const bool up = digits[static_cast<size_t>(keep)] >= '5';
        digits.resize(static_cast<size_t>(keep));
        if (up) {
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (digits[static_cast<size_t>(i)] == '9') {
                    digits[static_cast<size_t>(i)] = '0';
                } else {
                    ++digits[static_cast<size_t>(i)];
                    break;
                }
            }
            // The carry ran past the first digit: 9.996 with 2 decimals becomes 999, then 000,
            // then 1000 with pointPos 2, which reads 10.00. This also covers keep 0, where no
            // digit is left to raise.
            if (i < 0) {
                digits = '1' + digits;
                ++pointPos;
            }
        }
    }
    // Pad so that the digits cover the integer part and every decimal.
    if (pointPos <= 0) {
        // 0.05 with 2 decimals arrives as 5 with pointPos -1; two zeros make it 005 with pointPos
        // 1, which splits into 0 and 05.
        digits = std::string(static_cast<size_t>(1 - pointPos), '0') + digits;
        pointPos = 1;
    }
    if (static_cast<int>(digits.size()) < pointPos + decimals) digits.resize(static_cast<size_t>(pointPos + decimals), '0');
    intPart = digits.substr(0, static_cast<size_t>(pointPos));
    fracPart = digits.substr(static_cast<size_t>(pointPos), static_cast<size_t>(decimals));
    const size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
}

QString formatDecimal(double value, int decimals, bool thousands) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    std::string intPart, fracPart;
    roundedDigits(value, decimals, intPart, fracPart);
    // Decided after rounding, so that -0.001 with 2 decimals loses its sign.
    const bool zero = intPart == "0" && fracPart.find_first_not_of('0') == std::string::npos;
    std::string out;
    if (value < 0 && !zero) out += '-';
    if (thousands) {
        for (size_t i = 0; i < intPart.size(); ++i) {
            if (i > 0 && (intPart.size() - i) % 3 == 0) out += ',';
            out += intPart[i];
        }
    } else {
        out += intPart;
    }
    if (decimals > 0) out += '.' + fracPart;
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// A reader of date and time texts: blanks may come before every number and separator.
class Scanner {
public:
    explicit Scanner(const QString& text) : m_s(text) {}

    void Blanks() {
        while (m_pos < m_s.size() && m_s.at(m_pos) == QLatin1Char(' ')) ++m_pos;
    }
    // One to four digits.
    bool Number(int& n, int& length) {
        Blanks();
        n = 0;
        length = 0;
        while (m_pos < m_s.size() && m_s.at(m_pos) >= QLatin1Char('0') && m_s.at(m_pos) <= QLatin1Char('9')) {
            // A fifth digit refuses the number and leaves the position behind the fourth; callers
            // give up then and do not try another reading from there.
            if (++length > 4) return false;
            n = n * 10 + (m_s.at(m_pos).unicode() - u'0');
            ++m_pos;
        }
        return length > 0;
    }
    bool Char(QChar c) {
        Blanks();
        if (m_pos < m_s.size() && m_s.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool Token(const QString& token) {
        Blanks();
        if (m_s.mid(m_pos, token.size()).compare(token, Qt::CaseInsensitive) == 0) {
            m_pos += token.size();
            return true;
        }
        return false;
    }
    bool AtEnd() {
        Blanks();
        return m_pos >= m_s.size();
    }
    qsizetype Pos() const { return m_pos; }
    void SetPos(qsizetype p) { m_pos = p; }

private:
    // A reference, so the text must outlive the scanner.
    const QString& m_s;
    qsizetype m_pos = 0;
};

bool scanDate(Scanner& sc, int currentYear, QDate& out) {
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    if (!sc.Number(n1, l1) || !sc.Char(QLatin1Char('/')) || !sc.Number(n2, l2)) return false;
    int y = 0, m = 0, d = 0;
    if (sc.Char(QLatin1Char('/'))) {
        if (!sc.Number(n3, l3)) return false;
        y = n1;
        m = n2;
        d = n3;
        // With currentYear 2024 the window begins at 1974: 74 gives 1974, while 73 first gives
        // 1973, lies before the window and becomes 2073. The count of digits decides, not the
        // value, so 0024 stays the year 24.
        if (l1 <= 2) {
            const int base = currentYear - kTwoDigitYearWindow;
            y += base / 100 * 100;
            if (y < base) y += 100;
        }
    } else {
        y = currentYear;
        m = n1;
        d = n2;
    }
    sc.Char(QLatin1Char('/'));
    if (y < 1 || !QDate::isValid(y, m, d)) return false;
    out = QDate(y, m, d);
    return true;
}

bool scanAmPm(Scanner& sc, int& baseHour) {
    if (sc.Token(kAm) || sc.Token(QStringLiteral("AM"))) {
        baseHour = 0;
        return true;
    }
    if (sc.Token(kPm) || sc.Token(QStringLiteral("PM"))) {
        baseHour = 12;
        return true;
    }
    return false;
}

bool scanTime(Scanner& sc, QTime& out) {
    int baseHour = -1;
    scanAmPm(sc, baseHour);
    int hour = 0, minute = 0, second = 0, msec = 0, len = 0;
    if (!sc.Number(hour, len)) return false;
    if (sc.Char(QLatin1Char(':'))) {
        if (!sc.Number(minute, len)) return false;
        if (sc.Char(QLatin1Char(':'))) {
            if (!sc.Number(second, len)) return false;
            if (sc.Char(QLatin1Char('.')) && !sc.Number(msec, len)) return false;
        }
    }
    // A marker behind the time is looked for only when none stood before it. In "AM 1:00 PM" the
    // PM therefore stays unread and the caller's AtEnd refuses the text.
    if (baseHour < 0) scanAmPm(sc, baseHour);
    if (baseHour >= 0) {
        if (hour == 0 || hour > 12) return false;
        // 12 is the first hour of each half day: 午前 12:30 becomes 0:30 and 午後 12:30 becomes 12:30.
        if (hour == 12) hour = 0;
        hour += baseHour;
    }
    if (!QTime::isValid(hour, minute, second, msec)) return false;
    out = QTime(hour, minute, second, msec);
    return true;
}

int yearOrToday(int currentYear) { return currentYear != 0 ? currentYear : QDate::currentDate().year(); }

EConvertError convertError(const char16_t* form, const QString& text) {
    return EConvertError(QString::fromUtf16(form).arg(text));
}

}  // namespace

QString FormatFixed(double value, int decimals) { return formatDecimal(value, decimals, false); }

QString FormatNumber(double value, int decimals) { return formatDecimal(value, decimals, true); }

QString FormatCurrency(double value) {
    const QString n = formatDecimal(value, 0, true);
    return QChar(0x00A5) + n;
}

double ParseFixedFloat(const QString& text) {
    const auto fail = [&] { return convertError(u"'%1' は正しい浮動小数点数ではありません", text); };
    // Checked by hand: std::from_chars accepts neither blanks nor "+" and would stop at the
    // first unknown character instead of refusing the text.
    std::string s;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i) == QLatin1Char(' ')) ++i;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        if (text.at(i) == QLatin1Char('-')) s += '-';
        ++i;
    }
    int mantissaDigits = 0;
    // Copies a run of digits to s, moves i past it and answers its length, which lets the code
    // below refuse an empty mantissa or exponent.
    const auto digits = [&] {
        int k = 0;
        while (i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) {
            s += static_cast<char>(text.at(i).unicode());
            ++i;
            ++k;
        }
        return k;
    };
    mantissaDigits += digits();
    if (i < n && text.at(i) == QLatin1Char('.')) {
        s += '.';
        ++i;
        mantissaDigits += digits();
    }
    // Digits on one side of the point are enough: "5." and ".5" pass, a lone "." or an empty text
    // does not.
    if (mantissaDigits == 0) throw fail();
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        s += 'e';
        ++i;
        if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
            // Unlike a leading plus, a plus in the exponent is accepted by std::from_chars, so
            // either sign is copied.
            s += static_cast<char>(text.at(i).unicode());
            ++i;
        }
        if (digits() == 0) throw fail();
    }
    while (i < n && text.at(i) == QLatin1Char(' ')) ++i;
    if (i != n) throw fail();
    double value = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), value);
    // The syntax has been checked by now, so this mainly catches values beyond the range of
    // double, such as 1e999.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(value)) throw fail();
    return value;
}

QString FormatShortDate(const QDate& date) {
    // Only the last two digits of the year are kept, so 1905 and 2005 look alike and
    // ParseFixedDate picks the century by its window.
    return twoDigits(date.year() % 100) + QLatin1Char('/') + twoDigits(date.month()) + QLatin1Char('/') +
           twoDigits(date.day());
}

QString FormatLongDate(const QDate& date) {
    return QStringLiteral(u"%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

QString FormatShortTime(const QTime& time) {
    const int h = time.hour();
    const int h12 = h % 12 == 0 ? 12 : h % 12;
    return (h < 12 ? kAm : kPm) + QLatin1Char(' ') + QString::number(h12) + QLatin1Char(':') + twoDigits(time.minute());
}

QString FormatLongTime(const QTime& time) {
    return QString::number(time.hour()) + QLatin1Char(':') + twoDigits(time.minute()) + QLatin1Char(':') +
           twoDigits(time.second());
}

QString FormatDateTime(const QDateTime& dateTime) {
    QString s = FormatShortDate(dateTime.date());
    // Milliseconds count in this test although they are not shown: half a second past midnight
    // still appends 0:00:00.
    if (dateTime.time() != QTime(0, 0)) s += QLatin1Char(' ') + FormatLongTime(dateTime.time());
    return s;
}

QDate ParseFixedDate(const QString& text, int currentYear) {
    Scanner sc(text);
    QDate d;
    if (!scanDate(sc, yearOrToday(currentYear), d) || !sc.AtEnd())
        throw convertError(u"'%1' は正しい日付ではありません", text);
    return d;
}

QTime ParseFixedTime(const QString& text) {
    Scanner sc(text);
    QTime t;
    if (!scanTime(sc, t) || !sc.AtEnd()) throw convertError(u"'%1' は正しい時刻ではありません", text);
    return t;
}

QDateTime ParseFixedDateTime(const QString& text, int currentYear) {
    Scanner sc(text);
    QDate d;
    QTime t(0, 0);
    // The time is scanned only when text remains after the date, so a date alone keeps the
    // midnight set above.
    bool ok = scanDate(sc, yearOrToday(currentYear), d) && (sc.AtEnd() || (scanTime(sc, t) && sc.AtEnd()));
    if (!ok) {
        // A time alone.
        Scanner timeOnly(text);
        // Starts afresh because the first attempt may have set d and t before it failed. A text
        // that begins with a date cannot pass here, since its "/" stays unread.
        d = QDate(1899, 12, 30);
        t = QTime(0, 0);
        ok = scanTime(timeOnly, t) && timeOnly.AtEnd();
    }
    if (!ok) throw convertError(u"'%1' は正しい日付と時刻ではありません", text);
    return QDateTime(d, t, Qt::UTC);
}
