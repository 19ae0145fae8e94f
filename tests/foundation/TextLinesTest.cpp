/*
 * Checks how text of "key=value" lines is split into entries and how its encoding is handled. A
 * TTextLines takes bytes or an open device, and ReadEntry then hands out one entry per call until
 * it returns false. Text is read as CP932 unless it starts with a UTF-8 byte order mark. Bytes
 * that cannot be decoded do not stop the reading; they are counted and their line numbers listed.
 */
#include "foundation/Codec.h"
#include "foundation/TextLines.h"

#include "common/TestUtil.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct Entry {
    QString line, key, value;
};

// One Entry is reused for the whole loop, so a key or value that ReadEntry failed to reset would
// show up in the next result.
std::vector<Entry> readAll(TTextLines& t) {
    std::vector<Entry> out;
    Entry e;
    while (t.ReadEntry(e.line, e.key, e.value)) out.push_back(e);
    return out;
}

}  // namespace

// The first "=" splits the line, so later ones stay in the value. Spaces, tabs and the control
// characters 0x01 and 0x02 are trimmed from key and value, while the line itself is returned
// untouched. A semicolon marks a comment only as the very first character.
TEST(TextLines, SplitsKeysAndValuesAndSkipsBlankAndCommentLines) {
    // CR, LF and CR LF all end a line; the last line needs no line break.
    const QByteArray text = cp932::Encode(QStringLiteral(
        u"first\r\n"
        u"\r\n"
        u";Name=skipped\n"
        u"  Group = 宛名ラベル \r"
        u" ;not a comment=1\n"
        u"\tKey\t=\x01value=with=equals\x02\r\n"
        u"no equals sign\n"
        u"=only value\n"
        u"   \n"
        u"Last="));
    TTextLines t(text);
    const std::vector<Entry> got = readAll(t);
    const std::vector<Entry> want = {
        {u"first"_s, u""_s, u""_s},
        {u"  Group = 宛名ラベル "_s, u"Group"_s, u"宛名ラベル"_s},
        {u" ;not a comment=1"_s, u";not a comment"_s, u"1"_s},
        {QStringLiteral(u"\tKey\t=\x01value=with=equals\x02"), u"Key"_s, u"value=with=equals"_s},
        {u"no equals sign"_s, u""_s, u""_s},
        {u"=only value"_s, u""_s, u"only value"_s},
        {u"   "_s, u""_s, u""_s},  // only an empty line is skipped, not a blank one
        {u"Last="_s, u"Last"_s, u""_s},
    };
    // Must stop the test on a mismatch, as the loop indexes got up to the size of want.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].line, want[i].line) << i;
        EXPECT_EQ(got[i].key, want[i].key) << i;
        EXPECT_EQ(got[i].value, want[i].value) << i;
    }
    EXPECT_EQ(t.DecodeErrors(), 0);
}

TEST(TextLines, ExhaustedLinesLeaveTheOutParametersAlone) {
    TTextLines t(QByteArray("A=1\n;c\n\n"));
    QString line, key, value;
    ASSERT_TRUE(t.ReadEntry(line, key, value));
    EXPECT_FALSE(t.ReadEntry(line, key, value));
    EXPECT_FALSE(t.ReadEntry(line, key, value));
    EXPECT_EQ(key, QStringLiteral("A"));
    EXPECT_EQ(value, QStringLiteral("1"));
}

TEST(TextLines, ReadsCp932OrUtf8WithByteOrderMark) {
    {
        TTextLines t(HexBytes("83 65 83 58 83 67 3d 95 5c 0a 41 3d 80"));  // テスト=表 / A=<invalid>
        const auto got = readAll(t);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].key, QStringLiteral(u"テスト"));
        EXPECT_EQ(got[0].value, QStringLiteral(u"表"));
        EXPECT_EQ(got[1].value, QStringLiteral(u"\uF780")) << "the undecodable byte is kept";
        EXPECT_EQ(t.DecodeErrors(), 1);
        EXPECT_EQ(t.UndecodableLines(), QList<int>{2});
    }
    {
        QByteArray utf8 = QByteArray("\xEF\xBB\xBF") + QStringLiteral(u"名前=宛名 ①\n不正=\uFFFD").toUtf8() + "\xFF";
        TTextLines t(utf8);
        const auto got = readAll(t);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].key, QStringLiteral(u"名前"));
        EXPECT_EQ(got[0].value, QStringLiteral(u"宛名 ①"));
        EXPECT_EQ(t.DecodeErrors(), 1) << "a U+FFFD written in the file is not an error, the stray 0xFF is";
        EXPECT_EQ(t.UndecodableLines(), QList<int>{2});
    }
}

TEST(TextLines, ReadsTheRestOfAStreamFromItsPosition) {
    QByteArray bytes("skip me\nA=1\nB=2\n");
    QBuffer b(&bytes);
    b.open(QIODevice::ReadOnly);
    // "skip me" and its line break take 8 bytes, so reading starts at "A=1".
    b.seek(8);
    TTextLines t(&b);
    EXPECT_EQ(t.Count(), 2);
    // The device is already used up although ReadEntry was not called.
    EXPECT_TRUE(b.atEnd());
}
