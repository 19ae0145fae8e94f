#pragma once
// The numbering format: running numbers ("#", "0", ","), date and time tokens, and literal
// text, turned into the one line a numbering object prints for a value.
//
// Tokenising reads the format left to right: a double-quoted literal (two double quotes inside
// stand for one; an unclosed quote runs to the end), a number placeholder, a date token (the
// longest listed form first; it is replaced at once by the date formatted with it), a special
// token (week, weekday, quarter, day of the year, long time), or any other character as text.
// Date formatting is our own (no locale): English day and month names, Japanese day names for
// "aaa"/"aaaa", the Japanese era table for "g"/"e".

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

struct TNumberingToken {
    enum Kind { Text, Digit, Zero, Comma };  // literal, "#", "0", ","
    Kind kind = Text;
    QString text;
};

class TNumbering {
public:
    QString Format() const { return m_format; }
    QDateTime Date() const { return m_date; }
    bool FullWidth = false;

    void SetFormat(const QString& format);
    void SetDate(const QDateTime& date);
    const std::vector<TNumberingToken>& Tokens() const { return m_tokens; }

    // The format applied to the value and the date. The value is right-aligned in a field of as
    // many characters as there are "0" and "#" placeholders; a value with more digits widens
    // the field at its left (printed whole, with commas continuing the format's grouping).
    QString FormatNumber(int64_t value) const;

private:
    void Tokenize();

    QString m_format;
    QDateTime m_date;
    std::vector<TNumberingToken> m_tokens;
};

// One date token formatted alone ("yyyy", "ee", "ggg", "hh" …); twelveHour gives the hour
// tokens in 12-hour form. An unknown token is returned as it stands.
QString FormatDateToken(const QString& token, const QDateTime& date, bool twelveHour);

// The Japanese era of a date: its name ("平成") and the year within it (1 for its first year);
// an empty name before 明治.
struct TJapaneseEra {
    QString Name;
    int Year = 0;
};
TJapaneseEra JapaneseEraOf(const QDate& date);

// Day of the year (1 January = 1) with the Gregorian leap-year rule.
int DayOfYear(const QDate& date);

// The format the numbering dialog builds: digits (1..100) right to left, with "," every three
// digits when commas are on, "0" with zero fill or "#"; the text before and after in double
// quotes (each double quote doubled).
QString BuildNumberFormat(int digits, bool commas, bool zeroFill, const QString& before, const QString& after);
