/*
 * Checks text helpers whose rules follow the CP932 byte form of a character: lead bytes, lengths
 * counted in characters, ASCII classes, conversion to full width, quoting and the font list. Most
 * cases are tables of input and expected output, and the encoder from the codec supplies bytes
 * where a rule depends on them. The font test also needs IPAGothic to be installed.
 */
#include "foundation/Codec.h"
#include "foundation/TextUtils.h"

#include "common/TestUtil.h"

#include <gtest/gtest.h>

// The table probes both sides of each limit: lead bytes run from 0x81 to 0x9F and from 0xE0 to
// 0xFC. 0xA0 to 0xDF between them are not lead bytes, which keeps half-width katakana at one byte.
TEST(TextUtils, LeadBytesAndByteCountedLength) {
    struct Case {
        int byte;
        bool lead;
    } cases[] = {{0x40, false}, {0x80, false}, {0x81, true}, {0x9F, true}, {0xA0, false}, {0xB1, false},
                 {0xDF, false}, {0xE0, true},  {0xEF, true}, {0xF0, true}, {0xFA, true},  {0xFC, true},
                 {0xFD, false}, {0xFF, false}};
    for (const auto& c : cases) EXPECT_EQ(IsLeadByte(static_cast<uint8_t>(c.byte)), c.lead) << std::hex << c.byte;

    // A, 亜 (two bytes), ｱ (one byte), 﨑 (IBM extension, lead 0xFA), 表 (trail byte 0x5C).
    const QByteArray bytes = cp932::Encode(QStringLiteral(u"A亜ｱ﨑表"));
    // 1 + 2 + 1 + 2 + 2 bytes for five characters. The last one ends in 0x5C, which must be
    // skipped with its lead byte and not counted as a backslash.
    ASSERT_EQ(bytes.size(), 8);
    EXPECT_EQ(CharLength(bytes), 5);
    EXPECT_EQ(CharLength(HexBytes("41 88")), 2) << "a lead byte at the end counts as one";
    EXPECT_EQ(CharLength(QByteArray()), 0);
}

TEST(TextUtils, DigitAndAlphaAreAsciiOnly) {
    EXPECT_TRUE(IsDigit(u'0'));
    EXPECT_TRUE(IsDigit(u'9'));
    EXPECT_FALSE(IsDigit(u'１'));
    EXPECT_FALSE(IsDigit(u'a'));
    EXPECT_TRUE(IsAlpha(u'A'));
    EXPECT_TRUE(IsAlpha(u'z'));
    // "[" follows "Z" and "@" precedes "A" in ASCII, so these two catch a range that is one too
    // wide.
    EXPECT_FALSE(IsAlpha(u'['));
    EXPECT_FALSE(IsAlpha(u'@'));
    EXPECT_FALSE(IsAlpha(u'Ａ'));
    EXPECT_FALSE(IsAlpha(u'5'));
}

// A half-width kana and a following sound mark merge into one character where the conversion has a
// combined form, so the result can be shorter than the input.
TEST(TextUtils, ToFullWidthTable) {
    struct Case {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"ｶﾞ", u"ガ"},
        {u"ｳﾞ", u"ウ゛"},  // not combined
        {u"A1", u"Ａ１"},
        {u"﨑", u"﨑"},     // already two-byte (lead byte 0xFA)
        {u"髙橋①", u"髙橋①"},
        {u"\"'`\\~", u"”’‘￥～"},
        {u" ", u"　"},
        {u"!#$%&()*+,-./:;<=>?@[]^_{|}", u"！＃＄％＆（）＊＋，－．／：；＜＝＞？＠［］＾＿｛｜｝"},
        {u"az", u"ａｚ"},
        {u"¥‾", u"￥～"},  // stored as the bytes of \ and ~
        {u"｡｢｣､･ｦｧｯｰﾝﾞﾟ", u"。「」、・ヲァッーン゛゜"},
        {u"ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ", u"パピプペポ"},
        {u"ﾊﾞﾄﾞｻﾞﾂﾞｶﾞ", u"バドザヅガ"},
        {u"ﾏﾞﾅﾟｶﾟｱﾞ", u"マ゛ナ゜カ゜ア゛"},  // no voiced form: the mark stays a character
        {u"ﾔﾏﾀﾞ ﾀﾛｳ", u"ヤマダ　タロウ"},
        {u"ﾞｶ", u"゛カ"},
        {u"a\tb\r\n", u"ａ\tｂ\r\n"},  // control characters unchanged
        {u"", u""},
    };
    for (const auto& c : cases) {
        const QString in = QString::fromUtf16(c.in);
        EXPECT_EQ(ToFullWidth(in), QString::fromUtf16(c.out)) << in.toStdString();
    }
}

TEST(TextUtils, ToFullWidthGivesTwoByteCharactersForEverySingleByteOne) {
    // Every printable ASCII character and every half-width katakana becomes one character that
    // CP932 stores in two bytes.
    QString singles;
    for (char16_t c = 0x20; c <= 0x7E; ++c) singles += QChar(c);
    for (char16_t c = 0xFF61; c <= 0xFF9F; ++c) singles += QChar(c);
    // Converted one at a time, so a sound mark has no kana before it to merge with.
    for (QChar c : singles) {
        const QString full = ToFullWidth(QString(c));
        ASSERT_EQ(full.size(), 1) << std::hex << int(c.unicode());
        EXPECT_EQ(cp932::Encode(full).size(), 2) << std::hex << int(c.unicode());
    }
}

TEST(TextUtils, QuoteAndAllEmpty) {
    EXPECT_EQ(QuoteText(QString()), QString());
    EXPECT_EQ(QuoteText(QStringLiteral(u"住所")), QStringLiteral(u"\"住所\""));
    // Inner quotes are doubled and the whole is wrapped, so a text ending in a quote ends in
    // three. An empty text stays empty without quotes.
    EXPECT_EQ(QuoteText(QStringLiteral("a\"b\"")), QStringLiteral("\"a\"\"b\"\"\""));
    // A list without strings counts as all empty, while a single space counts as text.
    EXPECT_TRUE(AllEmpty({}));
    EXPECT_TRUE(AllEmpty({QString(), QString()}));
    EXPECT_FALSE(AllEmpty({QString(), QStringLiteral(" ")}));
}

TEST(TextUtils, ScreenFontNamesListTheInstalledFonts) {
    const QStringList& names = ScreenFontNames();
    EXPECT_TRUE(names.contains(QStringLiteral("IPAGothic"))) << names.join(", ").toStdString();
    for (const QString& n : names) EXPECT_FALSE(n.startsWith(QLatin1Char('@'))) << n.toStdString();
}
