#pragma once
// The program's fixed number and date formats, the same on every machine and never taken from
// the C locale or the system's regional settings:
//   decimal point ".", thousands separator ",", currency "¥" before the number (0 decimals,
//   negative "¥-1"), short date "yy/MM/dd", long date "yyyy年M月d日", date separator "/",
//   short time "AMPM h:mm" with 午前/午後, long time "h:mm:ss", time separator ":".
// Parsing errors raise EConvertError with a message that quotes the text.

#include "foundation/Exceptions.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// Numbers, rounded half away from zero at the last shown decimal (of the shortest decimal
// form of the value, so 2.675 shows as 2.68). "-0.00" is shown as "0.00".
// "%.nf": 1234.5 with 2 decimals → "1234.50".
QString FormatFixed(double value, int decimals);
// "%.nn": with thousands separators, 1234.5 with 2 decimals → "1,234.50".
QString FormatNumber(double value, int decimals);
// Currency: 1234 → "¥1,234", −1234 → "¥-1,234".
QString FormatCurrency(double value);

// A decimal number: blanks, an optional sign, digits with an optional "." and an optional
// exponent, blanks. EConvertError "'text' は正しい浮動小数点数ではありません" otherwise.
double ParseFixedFloat(const QString& text);

// "yy/MM/dd": 2024-01-05 → "24/01/05".
QString FormatShortDate(const QDate& date);
// "yyyy年M月d日": 2024-01-05 → "2024年1月5日".
QString FormatLongDate(const QDate& date);
// "AMPM h:mm": 09:05 → "午前 9:05", 00:30 → "午前 12:30", 13:30 → "午後 1:30".
QString FormatShortTime(const QTime& time);
// "h:mm:ss": 13:05:09 → "13:05:09", 09:05:00 → "9:05:00".
QString FormatLongTime(const QTime& time);
// Short date and long time; the time is left out at midnight.
QString FormatDateTime(const QDateTime& dateTime);

// A date "y/M/d" (year first) or "M/d" (this year). A year of one or two digits is placed in
// the hundred years that begin 50 years before the current year; three or four digits are
// taken as written. Blanks may surround numbers and separators; a trailing "/" is allowed.
// EConvertError "'text' は正しい日付ではありません" otherwise, also for dates that do not exist.
// currentYear 0: the year of today.
QDate ParseFixedDate(const QString& text, int currentYear = 0);

// A time "h[:mm[:ss[.zzz]]]" with 午前/午後 (or AM/PM) before or after it, which makes the
// hours 1 to 12. EConvertError "'text' は正しい時刻ではありません" otherwise.
QTime ParseFixedTime(const QString& text);

// A date followed by an optional time, or a time alone (on 1899-12-30, the day zero of stored
// date-time values). The value is a clock reading without a time zone, held as UTC so that no
// daylight-saving rule can move it. EConvertError "'text' は正しい日付と時刻ではありません"
// otherwise.
QDateTime ParseFixedDateTime(const QString& text, int currentYear = 0);
