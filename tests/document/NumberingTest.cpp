// The numbering format: running numbers, date tokens with a fixed date, the era table, the
// property record and the numbering index of the drawing context.

#include "common/TestUtil.h"
#include "document/objects/DrawNumbering.h"
#include "document/objects/DrawingContext.h"
#include "document/objects/Numbering.h"
#include "document/objects/SharedImageList.h"
#include "foundation/Stream.h"

#include <gtest/gtest.h>

namespace {

// Turns numbers and dates into text through a format string and compares the result with tables of
// expected strings. Format builds a fresh TNumbering for each call, so no date or width setting
// carries over from one case to the next, and At supplies fixed dates so that the clock plays no
// part. The later tests go round this helper: they build format strings from dialog values, let a
// numbering object work out its value from a drawing context, and write and read the property
// record.
QString Format(const QString& format, int64_t value, const QDateTime& date = {}, bool fullWidth = false) {
    TNumbering n;
    n.FullWidth = fullWidth;
    n.SetDate(date);
    n.SetFormat(format);
    return n.FormatNumber(value);
}

// Left-out time parts are zero, so At(2000, 3, 5) is midnight at the start of that day.
QDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

}  // namespace

// A 0 placeholder pads and a # does not: 42 gives 00042 with five zeros but 42 with five hashes. A
// comma is printed only when digits stand on both sides of it, so #,### turns 5 into 5 and 1000
// into 1,000. Inside quotes a doubled quote stands for one quote character.
TEST(Numbering, FormatNumberTable) {
    struct Case {
        const char* Format;
        int64_t Value;
        const char* Expected;
    };
    const Case cases[] = {
        {"##,###", 1234, "1,234"},
        {"00000", 42, "00042"},
        {"#####", 42, "42"},
        {"#,###", 5, "5"},
        {"#,###", 1000, "1,000"},
        {"\"VEMDOR\"00000\"A\"", 5, "VEMDOR00005A"},
        {"\"No.\"###", 7, "No.7"},
        {"\"say \"\"hi\"\"\"#", 3, "say \"hi\"3"},
        {"\"open#", 3, "open#"},  // an unclosed quote runs to the end
        // A value wider than its placeholders is printed whole, grouping continued.
        {"##,###", 1234567, "1,234,567"},
        {"000", 123456, "123456"},
        {"\"[\"0\"]\"", 1234, "[1234]"},
        {"#,##0", 0, "0"},
        {"\"no number\"", 5, "no number"},
        // 64 bits: 1,000,000,000 + 9 × 1,000,000,000 passes 2^31.
        {"#", int64_t(1000000000) + int64_t(9) * 1000000000, "10000000000"},
    };
    // The trace prints the format of a failing row, since the comparison alone shows just the two
    // results.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Format);
        EXPECT_EQ(Format(QString::fromUtf8(c.Format), c.Value), QString::fromUtf8(c.Expected));
    }
    // Full width applies to the quoted literal as well as to the digits.
    EXPECT_EQ(Format(QStringLiteral("\"No.\"000"), 42, {}, true), QStringLiteral(u"Ｎｏ．０４２"));
    // Without a date the date tokens read day zero (30 December 1899).
    EXPECT_EQ(Format(QStringLiteral("mmm dddd yyyy"), 0), QStringLiteral("Dec Saturday 1899"));
}

// The meaning of m depends on its place: after yyyy/ it is the month, 11, but straight after hh it
// is the minute, so hhmm gives 0905. An AM/PM token switches the hour to 12-hour form even when it
// stands before the hour, as in the row where 13:00 becomes 01.
TEST(Numbering, DateTokenTable) {
    // Wednesday 2024-11-06 09:05:07, Sunday 2000-03-05, 22:30 and noon for the 12-hour forms.
    const QDateTime wed = At(2024, 11, 6, 9, 5, 7);
    struct Case {
        const char* Format;
        QDateTime Date;
        const char* Expected;
    };
    // For 6 November 2024, w counts from Sunday as 1 and gives 4, and y is 305 days up to the end
    // of October plus 6, which is 311. The year starts on a Monday, so its first week has six days
    // and ww reaches 45.
    const Case cases[] = {
        {"yyyy/mm/dd hh:nn:ss", wed, "2024/11/06 09:05:07"},
        {"yy/m/d h:n:s", wed, "24/11/6 9:5:7"},
        {"mmm mmmm ddd dddd", wed, "Nov November Wed Wednesday"},
        {"aaa aaaa", wed, "水 水曜日"},
        {"ggg gg g ee e", wed, "令和 令和 令 06 6"},
        {"w q y ww", wed, "4 4 311 45"},
        {"w", At(2000, 3, 5), "1"},          // Sunday
        {"y", At(2000, 3, 1), "61"},         // 2000 is a leap year
        {"y", At(1900, 3, 1), "60"},         // 1900 is not (Gregorian rule)
        {"y", At(2023, 12, 31), "365"},
        {"ddddd", wed, "24/11/06"},
        {"dddddd", wed, "2024年11月6日"},
        {"ttttt", wed, "9:05:07"},
        {"c", wed, "24/11/06 9:05:07"},
        {"hhmm", wed, "0905"},
        {"hh:nn AM/PM", At(2024, 1, 1, 22, 30), "10:30 PM"},
        {"h:nn AM/PM", At(2024, 1, 1, 22, 30), "10:30 PM"},
        {"h:nn A/P", At(2024, 1, 1, 11, 0), "11:00 A"},
        {"h am/pm", At(2024, 1, 1, 12, 0), "12 pm"},
        {"h AMPM", At(2024, 1, 1, 0, 15), "12 午前"},
        {"h", At(2024, 1, 1, 22, 30), "22"},  // no AM/PM: 24-hour
        {"ampm hh\"時\"", At(2024, 1, 1, 13, 0), "午後 01時"},
        {"D Q", wed, "D Q"},  // tokens are case-sensitive
        {"yy\"年\"mm\"月\"dd\"日(\"aaa\")\"", wed, "24年11月06日(水)"},
        {"m\"-\"mmm\"-\"yy\"(\"ddd\")\" hh:nn AM/PM", wed, "11-Nov-24(Wed) 09:05 AM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Format);
        // The value is 0 throughout; these formats hold no number placeholder, so it never shows.
        EXPECT_EQ(Format(QString::fromUtf8(c.Format), 0, c.Date), QString::fromUtf8(c.Expected));
    }
}

// An era begins on its first day, not with the calendar year, so two dates in one year can differ
// in both name and number: 30 April 2019 is year 2019 - 1988 = 31 of the old era and the next day
// is year 1 of the new one.
TEST(Numbering, EraBoundaries) {
    struct Case {
        QDate Date;
        const char* Expected;
    };
    const Case cases[] = {
        {QDate(1989, 1, 7), "昭和64"},  {QDate(1989, 1, 8), "平成1"},   {QDate(2019, 4, 30), "平成31"},
        {QDate(2019, 5, 1), "令和1"},   {QDate(1926, 12, 24), "大正15"}, {QDate(1926, 12, 25), "昭和1"},
        {QDate(1912, 7, 29), "明治45"}, {QDate(1912, 7, 30), "大正1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(Format(QStringLiteral("gge"), 0, QDateTime(c.Date, QTime(12, 0))), QString::fromUtf8(c.Expected));
    }
}

// The builder puts prefix and suffix in quotes, so that letters in them which are also date tokens
// stay plain text.
TEST(Numbering, DialogFormatsAndTheHelpExample) {
    const QString f = BuildNumberFormat(5, false, true, QStringLiteral("VEMDOR"), QStringLiteral("A"));
    EXPECT_EQ(f, QStringLiteral("\"VEMDOR\"00000\"A\""));
    QStringList seen;
    for (int i = 0; i < 3; ++i) seen << Format(f, 5 + i * 5);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("VEMDOR00005A"), QStringLiteral("VEMDOR00010A"),
                                 QStringLiteral("VEMDOR00015A")}));
    // Seven digits are grouped from the right, giving 1 + 3 + 3 placeholders, and an empty prefix
    // or suffix adds no pair of quotes.
    EXPECT_EQ(BuildNumberFormat(7, true, false, {}, {}), QStringLiteral("#,###,###"));
    // A quote inside the prefix must be doubled, or it would close the literal early when the
    // format is read.
    EXPECT_EQ(BuildNumberFormat(1, false, false, QStringLiteral("a\"b"), {}), QStringLiteral("\"a\"\"b\"#"));
}

TEST(Numbering, ObjectUsesTheNumberingIndexOfTheContext) {
    TDrawNumbering object;
    object.NumberingProperty().Format = QStringLiteral("###");
    object.NumberingProperty().InitValue = 10;
    object.NumberingProperty().StepValue = 5;
    TDrawingContext context;
    context.FirstRecordNumber = 4;
    context.RecordNumber = 6;  // the third card printed
    // The index is 6 - 4 = 2, so the value is 10 + 2 × 5 = 20.
    EXPECT_EQ(object.LineFor(context, {}), QStringLiteral("20"));
    object.NumberingProperty().InitValue = 2000000000;
    object.NumberingProperty().StepValue = 1000000000;
    object.NumberingProperty().Format = QStringLiteral("#");
    // 2,000,000,000 + 2 × 1,000,000,000 does not fit a signed 32-bit integer, so the sum must be
    // made in 64 bits although both properties are stored in 32.
    EXPECT_EQ(object.LineFor(context, {}), QStringLiteral("4000000000"));
    auto copy = context.Copy();
    // A copied context must keep the record numbers, or a label drawn through it would start again
    // at another value.
    EXPECT_EQ(copy->NumberingIndex(), 2);
}

TEST(Numbering, PropertyRecord) {
    TNumberingProperty p;
    p.Format = QStringLiteral("#0");
    p.InitValue = 1001;
    p.StepValue = -5;
    p.FullWidth = true;
    QByteArray bytes;
    {
        BinaryWriter w(&bytes);
        TSharedImageList shared;
        p.SaveToStream(w, shared);
    }
    // Little-endian fields in order: the full-width word, the format's length 2 with the bytes of
    // #0, then 1001 as hex 3E9 and -5 in two's complement.
    EXPECT_EQ(ToHex(bytes), ToHex(HexBytes("01 00  02 00 00 00 23 30  E9 03 00 00  FB FF FF FF")));
    // Hex FE has every bit of the byte set except bit 0, so a reader that tested for non-zero
    // would wrongly report full width.
    bytes[0] = char(0xFE);  // only bit 0 counts
    BinaryReader r(bytes);
    TSharedImageList shared;
    TNumberingProperty q;
    q.LoadFromStream(r, shared);
    EXPECT_FALSE(q.FullWidth);
    EXPECT_EQ(q.Format, p.Format);
    EXPECT_EQ(q.InitValue, 1001);
    EXPECT_EQ(q.StepValue, -5);
}
