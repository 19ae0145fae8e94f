/*
 * Pins down the fixed text forms of numbers, currency, dates and times, and the parsers that read
 * such text. The parsing tests run a table of accepted inputs and then a list of rejected ones,
 * for which the parser must throw EConvertError with the input quoted unchanged. The date parsers
 * take the current year as an argument, so the expected results do not drift with the calendar.
 */
#include "foundation/FixedFormat.h"

#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

// Halves go away from zero: 0.125 gives 0.13 and 2.5 gives 3, where rounding half to even would
// give 0.12 and 2. A negative value that rounds to zero loses its sign, as -0.001 does. Grouping
// follows rounding, so 999.995 becomes 1000.00 and only then gets its comma.
TEST(FixedFormat, NumbersRoundHalfAwayFromZeroAtTheShownDecimal) {
    struct Case {
        double value;
        int decimals;
        const char* fixed;
        const char* number;
    } cases[] = {
        {1234.5, 2, "1234.50", "1,234.50"},
        {2.675, 2, "2.68", "2.68"},  // 2.67499999… in binary; shown as typed
        {-2.675, 2, "-2.68", "-2.68"},
        {0.125, 2, "0.13", "0.13"},
        {0.5, 0, "1", "1"},
        {2.5, 0, "3", "3"},
        {-0.001, 2, "0.00", "0.00"},
        {999.995, 2, "1000.00", "1,000.00"},
        {999999.5, 0, "1000000", "1,000,000"},
        {0.0000001, 2, "0.00", "0.00"},
        {0.0005, 3, "0.001", "0.001"},
        {0, 3, "0.000", "0.000"},
        {-1000, 2, "-1000.00", "-1,000.00"},
        {100, 0, "100", "100"},
        {123456.789, 1, "123456.8", "123,456.8"},
        {1e20, 2, "100000000000000000000.00", "100,000,000,000,000,000,000.00"},
        {0.1 + 0.2, 17, "0.30000000000000004", "0.30000000000000004"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatFixed(c.value, c.decimals), QString::fromLatin1(c.fixed)) << c.value;
        EXPECT_EQ(FormatNumber(c.value, c.decimals), QString::fromLatin1(c.number)) << c.value;
    }
    // Values that are not finite become words, and the number of decimals has no effect on them.
    EXPECT_EQ(FormatFixed(std::nan(""), 2), QStringLiteral("NAN"));
    EXPECT_EQ(FormatNumber(-HUGE_VAL, 2), QStringLiteral("-INF"));
    EXPECT_EQ(FormatCurrency(1234), QStringLiteral(u"¥1,234"));
    // The minus sign stands between the currency mark and the digits. Currency has no decimals, so
    // -1234.4 is rounded to -1,234.
    EXPECT_EQ(FormatCurrency(-1234.4), QStringLiteral(u"¥-1,234"));
    EXPECT_EQ(FormatCurrency(0), QStringLiteral(u"¥0"));
}

TEST(FixedFormat, ParseFloat) {
    struct Good {
        const char* text;
        double value;
    } good[] = {{"1.5", 1.5}, {" -2 ", -2}, {"+3", 3}, {".5", 0.5}, {"5.", 5}, {"1e3", 1000}, {"1.5E-2", 0.015},
                {"0", 0},     {"007", 7}};
    for (const auto& g : good) EXPECT_DOUBLE_EQ(ParseFixedFloat(QString::fromLatin1(g.text)), g.value) << g.text;

    // The whole text must be one number. Grouping commas are refused, so "1,000" as written by
    // FormatNumber cannot be read back. "1e999" is beyond the range of a double and is an error,
    // not infinity; full-width digits are refused too.
    const char16_t* bad[] = {u"", u" ", u"-", u".", u"1,5", u"1,000", u"1.2.3", u"1e", u"1e+", u"abc",
                             u"1 2", u"１２", u"1e999", u"nan", u"inf", u"0x10", u"--1", u"1-"};
    for (const char16_t* b : bad) {
        const QString text = QString::fromUtf16(b);
        try {
            ParseFixedFloat(text);
            ADD_FAILURE() << "accepted " << text.toStdString();
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral(u"'%1' は正しい浮動小数点数ではありません").arg(text));
        }
    }
}

TEST(FixedFormat, DatesAndTimes) {
    EXPECT_EQ(FormatShortDate(QDate(2024, 1, 5)), QStringLiteral("24/01/05"));
    EXPECT_EQ(FormatShortDate(QDate(2000, 12, 31)), QStringLiteral("00/12/31"));
    EXPECT_EQ(FormatLongDate(QDate(2024, 1, 5)), QStringLiteral(u"2024年1月5日"));
    EXPECT_EQ(FormatLongDate(QDate(1999, 12, 31)), QStringLiteral(u"1999年12月31日"));
    // The short form uses a 12-hour clock on which midnight and noon both show as 12, told apart
    // by the prefix. It drops the seconds without rounding: 11:59:59 stays 11:59. The long form
    // counts from 0 to 23 and does not pad the hour.
    struct Case {
        QTime time;
        const char16_t* shortForm;
        const char16_t* longForm;
    } cases[] = {
        {QTime(0, 0), u"午前 12:00", u"0:00:00"},   {QTime(0, 30), u"午前 12:30", u"0:30:00"},
        {QTime(9, 5, 7), u"午前 9:05", u"9:05:07"}, {QTime(11, 59, 59), u"午前 11:59", u"11:59:59"},
        {QTime(12, 0), u"午後 12:00", u"12:00:00"}, {QTime(13, 30), u"午後 1:30", u"13:30:00"},
        {QTime(23, 59), u"午後 11:59", u"23:59:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatShortTime(c.time), QString::fromUtf16(c.shortForm));
        EXPECT_EQ(FormatLongTime(c.time), QString::fromUtf16(c.longForm));
    }
    // A time of exactly midnight is left out, so the text looks the same as that of a date without
    // a time.
    EXPECT_EQ(FormatDateTime(QDateTime(QDate(2024, 1, 5), QTime(0, 0))), QStringLiteral("24/01/05"));
    EXPECT_EQ(FormatDateTime(QDateTime(QDate(2024, 1, 5), QTime(9, 5, 7))), QStringLiteral("24/01/05 9:05:07"));
}

TEST(FixedFormat, ParseDate) {
    struct Good {
        const char16_t* text;
        QDate date;
    } good[] = {
        {u"2024/1/5", QDate(2024, 1, 5)},      {u"24/01/05", QDate(2024, 1, 5)},
        {u"75/1/1", QDate(1975, 1, 1)},        {u"74/12/31", QDate(2074, 12, 31)},  // 1975 … 2074 in 2025
        {u"0/1/1", QDate(2000, 1, 1)},         {u"1/5", QDate(2025, 1, 5)},          // this year
        {u" 2024 / 2 / 29 ", QDate(2024, 2, 29)}, {u"2024/1/5/", QDate(2024, 1, 5)},
        {u"999/1/1", QDate(999, 1, 1)},
    };
    // One- and two-digit years fall in the hundred years that start 50 before the given year: with
    // 2025, 75 becomes 1975 and 74 becomes 2074. Three digits are taken literally. With only two
    // parts they are month and day of the given year.
    for (const auto& g : good) EXPECT_EQ(ParseFixedDate(QString::fromUtf16(g.text), 2025), g.date);
    // Without a second argument, the year comes from today's date.
    EXPECT_EQ(ParseFixedDate(QStringLiteral("12/31")).year(), QDate::currentDate().year());

    // The calendar is checked, so 29 February fails in 2023 but passes in 2024 above. A trailing
    // slash is accepted only after a complete date: "2024/1/5/" is read, "2024/1/" is not.
    const char16_t* bad[] = {u"",          u"2024",      u"2024/13/1", u"2023/2/29", u"2024/1/32", u"2024-1-5",
                             u"2024/1/5x", u"12345/1/1", u"2024/1/",   u"2024/0/1",  u"令和6/1/5", u"２０２４/1/5",
                             u"2024/1/5 10:00"};
    for (const char16_t* b : bad) {
        const QString text = QString::fromUtf16(b);
        try {
            ParseFixedDate(text, 2025);
            ADD_FAILURE() << "accepted " << text.toStdString();
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral(u"'%1' は正しい日付ではありません").arg(text));
        }
    }
}

// The morning or afternoon mark may stand before or after the time, with or without a space.
// Afternoon adds 12 except to 12 itself, and 12 in the morning becomes 0. The digits after the dot
// count milliseconds: "3.5" is 3 seconds and 5 ms, not half a second.
TEST(FixedFormat, ParseTime) {
    struct Good {
        const char16_t* text;
        QTime time;
    } good[] = {
        {u"9:05", QTime(9, 5)},           {u"13:30:15", QTime(13, 30, 15)}, {u"午後 1:30", QTime(13, 30)},
        {u"1:30 午後", QTime(13, 30)},    {u"午後1:30", QTime(13, 30)},     {u"午前 12:00", QTime(0, 0)},
        {u"午後 12:00", QTime(12, 0)},    {u"1:30 pm", QTime(13, 30)},      {u"AM 11:59", QTime(11, 59)},
        {u"9", QTime(9, 0)},              {u"1:02:03.5", QTime(1, 2, 3, 5)}, {u" 23 : 59 ", QTime(23, 59)},
    };
    for (const auto& g : good) EXPECT_EQ(ParseFixedTime(QString::fromUtf16(g.text)), g.time) << QString::fromUtf16(g.text).toStdString();

    // With a mark the hour must lie between 1 and 12, so 13 in the afternoon and 0 in the morning
    // are refused; without one it runs from 0 to 23.
    const char16_t* bad[] = {u"24:00", u"9:60",  u"9:05:60", u"午後 13:00", u"午前 0:00", u"", u"9:",
                             u"9:05 x", u"9.05", u"午後", u"午後 1:30 午前", u"10時"};
    for (const char16_t* b : bad) {
        const QString text = QString::fromUtf16(b);
        try {
            ParseFixedTime(text);
            ADD_FAILURE() << "accepted " << text.toStdString();
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral(u"'%1' は正しい時刻ではありません").arg(text));
        }
    }
}

TEST(FixedFormat, ParseDateTime) {
    struct Good {
        const char16_t* text;
        QDate date;
        QTime time;
    } good[] = {
        {u"2024/1/5", QDate(2024, 1, 5), QTime(0, 0)},
        {u"2024/1/5 9:30", QDate(2024, 1, 5), QTime(9, 30)},
        {u"24/1/5 午後 1:30:05", QDate(2024, 1, 5), QTime(13, 30, 5)},
        {u"1/5 10:00", QDate(2025, 1, 5), QTime(10, 0)},
        {u"10:30", QDate(1899, 12, 30), QTime(10, 30)},  // a time alone
    };
    for (const auto& g : good) {
        const QDateTime dt = ParseFixedDateTime(QString::fromUtf16(g.text), 2025);
        EXPECT_EQ(dt.date(), g.date) << QString::fromUtf16(g.text).toStdString();
        EXPECT_EQ(dt.time(), g.time) << QString::fromUtf16(g.text).toStdString();
    }
    const char16_t* bad[] = {u"2024/1/5 25:00", u"2024/1/5 x", u"2024/13/5 10:00", u"", u"10:30 2024/1/5"};
    for (const char16_t* b : bad) {
        const QString text = QString::fromUtf16(b);
        try {
            ParseFixedDateTime(text, 2025);
            ADD_FAILURE() << "accepted " << text.toStdString();
        } catch (const EConvertError& e) {
            // Whichever half is wrong, the message quotes the whole text and speaks of date and
            // time together.
            EXPECT_EQ(e.Message(), QStringLiteral(u"'%1' は正しい日付と時刻ではありません").arg(text));
        }
    }
}
