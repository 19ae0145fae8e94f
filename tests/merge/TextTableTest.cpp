/*
 * Feeds small byte strings to ParseTextTable and checks the fields, rows and warnings it returns.
 * The layout comes in through a TTextSchema, which is left at its defaults, set by hand, or filled
 * by ReadSchemaIni or ReadBdeSchema before the parse. Encoding is settled first, then lines and
 * values are split, and the column types follow from the schema or from the values. The last two
 * tests need no parsing: they cover the display text of field values and the password check of
 * EDBEngineError.
 */
#include "merge/TextTable.h"

#include "foundation/Codec.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

namespace {

// The file name is fixed, as these tests look at the bytes and the schema and not at where the
// table came from.
TTextTable parse(const QByteArray& bytes, const TTextSchema& schema = {}) {
    return ParseTextTable(bytes, schema, QStringLiteral("T.CSV"));
}

std::vector<uint8_t> types(const TTextTable& t) {
    std::vector<uint8_t> out;
    for (const auto& f : t.Fields) out.push_back(f.Type);
    return out;
}

QStringList names(const TTextTable& t) {
    QStringList out;
    for (const auto& f : t.Fields) out << f.Name;
    return out;
}

TEST(TextTable, FieldTypesAreInferredFromEveryValue) {
    struct Case {
        const char* values;  // one column, values separated by '|'
        uint8_t type;
        const char* why;
    } cases[] = {
        {"1|-20|300", ftInteger, "integers"},
        {"1||3", ftInteger, "empty values do not count"},
        {"0|7", ftInteger, "a single zero is a number"},
        {"007|8", ftString, "a leading zero is kept as text"},
        {"2147483647|-2147483648", ftInteger, "32-bit limits"},
        {"2147483648", ftString, "beyond 32 bits: text, so no digit is lost"},
        {"4901234567890", ftString, "a product number"},
        {"1.5|2", ftFloat, "a decimal makes the column real"},
        {"0.25|-3.5", ftFloat, "zero before the point"},
        {"1.|2", ftString, "no digit after the point"},
        {"1e5", ftString, "no exponents"},
        {"1.23456789012345|2", ftFloat, "15 significant digits"},
        {"1.234567890123456", ftString, "16 significant digits would change"},
        {"+1", ftString, "a plus sign"},
        {"\"1,000\"", ftString, "thousands separators are text"},
        {"2020/01/02|2021/12/31", ftString, "dates stay text"},
        {"TRUE|FALSE", ftString, "truth values stay text"},
        {"", ftString, "an empty column"},
    };
    // Each case becomes a file with the header X and one line per value. The value 1,000 is quoted
    // in the table above because its comma would otherwise split it into two columns.
    for (const auto& c : cases) {
        QByteArray csv = "X\r\n";
        for (const QByteArray& v : QByteArray(c.values).split('|')) csv += v + "\r\n";
        // For the empty case the loop has added just an empty line, which makes no record. A line
        // with a lone comma does make one, with an empty value in X.
        if (QByteArray(c.values).isEmpty()) csv += ",\r\n";
        const TTextTable t = parse(csv);
        ASSERT_FALSE(t.Fields.empty()) << c.why;
        EXPECT_EQ(t.Fields[0].Type, c.type) << c.why;
    }
    // Memo: a line break in a quoted value, or more than 255 bytes.
    EXPECT_EQ(parse("X\r\n\"a\nb\"\r\n").Fields[0].Type, ftMemo);
    // 256 bytes is the first length that no longer fits a string field; the next lines check that
    // 255 still does and that Size reports it.
    EXPECT_EQ(parse("X\r\n" + QByteArray(256, 'a') + "\r\n").Fields[0].Type, ftMemo);
    const TTextTable t255 = parse("X\r\n" + QByteArray(255, 'a') + "\r\n");
    EXPECT_EQ(t255.Fields[0].Type, ftString);
    EXPECT_EQ(t255.Fields[0].Size, 255);
    // Two half-width kana at one byte each and two kanji at two bytes each give 6, where counting
    // characters would give 4.
    EXPECT_EQ(parse(cp932::Encode(QStringLiteral(u"X\r\nｱｲ漢字\r\n"))).Fields[0].Size, 6) << "CP932 bytes";
}

TEST(TextTable, QuotesLineEndsAndUnevenRows) {
    // Mixes CRLF, LF and CR in one input, since each of them has to end a line by itself.
    const QByteArray csv =
        "a,,a,b\r\n"                  // empty and repeated names
        "\"x,1\",\"say \"\"hi\"\"\",3\n"  // separators and doubled quotes inside quotes; LF only
        "\r\n"                        // an empty line holds no record
        "p,q,r,s,t\r"                 // CR only; one value more than there are names
        "\"open\"tail,,\x1A";         // text after a closing quote stays; an old end-of-file mark
    const TTextTable t = parse(csv);
    // An empty or repeated name is replaced by F and the column's position, so the second a
    // becomes F3. F5 has no header at all: the fifth value in a later row adds the column.
    EXPECT_EQ(names(t), (QStringList{"a", "F2", "F3", "b", "F5"}));
    ASSERT_EQ(t.Rows.size(), 3u);
    EXPECT_EQ(t.Rows[0][0].toString(), QStringLiteral("x,1"));
    EXPECT_EQ(t.Rows[0][1].toString(), QStringLiteral("say \"hi\""));
    EXPECT_EQ(t.Rows[0][2].toLongLong(), 3) << "F3 is an integer column";
    // The first record has three values but the table has five columns; the row is filled up with
    // nulls so that every column index is valid in every row.
    EXPECT_FALSE(t.Rows[0][3].isValid()) << "missing values are null";
    EXPECT_EQ(t.Rows[1][4].toString(), QStringLiteral("t"));
    EXPECT_EQ(t.Rows[2][0].toString(), QStringLiteral("opentail"));
    EXPECT_FALSE(t.Rows[2][1].isValid()) << "empty values are null";
    EXPECT_EQ(t.Rows[2].size(), 5u);
    EXPECT_TRUE(t.Warnings.isEmpty()) << t.Warnings.join('|').toStdString();

    const TTextTable open = parse("a\r\n\"never closed\r\nrest");
    ASSERT_EQ(open.Rows.size(), 1u);
    EXPECT_EQ(open.Rows[0][0].toString(), QStringLiteral("never closed\r\nrest")) << "nothing dropped";
    ASSERT_EQ(open.Warnings.size(), 1);
    EXPECT_TRUE(open.Warnings[0].contains(QStringLiteral(u"2 行目から始まる引用符"))) << open.Warnings[0].toStdString();
}

TEST(TextTable, EncodingsFromTheByteOrderMarkOrTheSchema) {
    // 髙 is part of CP932 but not of plain JIS X 0208, so a narrower Shift_JIS table would lose it.
    const QString text = QStringLiteral(u"名前\r\n髙橋\r\n");
    EXPECT_EQ(parse(cp932::Encode(text)).Rows[0][0].toString(), QStringLiteral(u"髙橋"));
    EXPECT_EQ(parse("\xEF\xBB\xBF" + text.toUtf8()).Rows[0][0].toString(), QStringLiteral(u"髙橋"));
    QByteArray utf16("\xFF\xFE");
    // Copies the string's memory as it stands, in the byte order of the host. That matches the FF
    // FE mark only on a little-endian machine.
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    EXPECT_EQ(parse(utf16).Fields[0].Name, QStringLiteral(u"名前"));
    TTextSchema utf8;
    utf8.Encoding = TTextEncoding::Utf8;
    // The same bytes as in the marked case but without the mark; here the schema decides.
    EXPECT_EQ(parse(text.toUtf8(), utf8).Rows[0][0].toString(), QStringLiteral(u"髙橋"));

    // UTF-8 without a mark: the whole file decodes strictly as UTF-8, so it is read as UTF-8.
    const QByteArray noMark = "X\r\nok\r\n" + QStringLiteral(u"漢字テキスト").toUtf8() + "\r\n";
    const TTextTable detected = parse(noMark);
    EXPECT_TRUE(detected.Warnings.isEmpty());
    ASSERT_EQ(detected.Rows.size(), 2u);
    EXPECT_EQ(detected.Rows[1][0].toString(), QStringLiteral(u"漢字テキスト"));
    // The schema's character set comes first: declared CP932 reads the same bytes as CP932
    // and reports what does not decode.
    TTextSchema ansi;
    ansi.Encoding = TTextEncoding::Cp932;
    const TTextTable declared = parse(noMark, ansi);
    ASSERT_FALSE(declared.Warnings.isEmpty());
    EXPECT_TRUE(declared.Warnings[0].contains(QStringLiteral(u"3 行目"))) << declared.Warnings[0].toStdString();
    // One byte that is not UTF-8 anywhere in the file: the file is CP932 (half-width kana 0xB1).
    const TTextTable mixed = parse(noMark + "\xB1\r\n");
    // The decision holds for the whole file, not for each line, so the kanji that were read
    // correctly above now come out as other characters.
    EXPECT_NE(mixed.Rows[1][0].toString(), QStringLiteral(u"漢字テキスト"));
    EXPECT_EQ(mixed.Rows[2][0].toString(), QStringLiteral(u"ｱ"));
    // Pure ASCII and CP932 text stay CP932 (the table of IsStrictUtf8's cases).
    EXPECT_FALSE(IsStrictUtf8("plain ascii"));
    EXPECT_FALSE(IsStrictUtf8(cp932::Encode(QStringLiteral(u"山田太郎,ヤマダ"))));
    // C0 AF would spell the slash in two bytes, which strict UTF-8 forbids. ED A0 80 below would
    // decode to U+D800, half of a surrogate pair.
    EXPECT_FALSE(IsStrictUtf8("\xC0\xAF")) << "overlong";
    EXPECT_FALSE(IsStrictUtf8("\xED\xA0\x80")) << "surrogate";
    EXPECT_FALSE(IsStrictUtf8("\xE6\xBC")) << "cut short";
    EXPECT_TRUE(IsStrictUtf8("\xF0\x9F\x98\x80"));
    // A bad byte in a UTF-8 file is counted; a U+FFFD spelled out in the file is not.
    const TTextTable bad = parse("\xEF\xBB\xBFX\r\n\xEF\xBF\xBD\r\n\xC3\r\n");
    ASSERT_EQ(bad.Warnings.size(), 1);
    EXPECT_TRUE(bad.Warnings[0].contains(QStringLiteral(u"の 3 行目などに"))) << bad.Warnings[0].toStdString();
    EXPECT_TRUE(bad.Warnings[0].contains(QStringLiteral(u"（1 か所"))) << bad.Warnings[0].toStdString();
}

TEST(TextTable, SchemaIniDeclaresLayoutNamesAndTypes) {
    const QByteArray ini = cp932::Encode(QStringLiteral(
        u"[other.csv]\r\nColNameHeader=True\r\n"
        u"[ADDR.TXT]\r\n"
        u"ColNameHeader=False\r\n"
        u"Format=TabDelimited\r\n"
        u"CharacterSet=932\r\n"
        u"Col1=\"会員 番号\" Long\r\n"
        u"Col2=名前 Text Width 20\r\n"
        u"Col3=入会日 DateTime\r\n"
        u"Col4=会費 Currency\r\n"
        u"Col5=有効 Bit\r\n"
        u"Col6=区分 Short\r\n"));
    TTextSchema schema;
    // The section other.csv comes first in the text with a different header setting, so a lookup
    // that took the first section would show up below.
    ASSERT_TRUE(ReadSchemaIni(ini, QStringLiteral("addr.txt"), schema)) << "sections match without case";
    EXPECT_FALSE(ReadSchemaIni(ini, QStringLiteral("missing.txt"), schema));
    EXPECT_FALSE(schema.ColNameHeader);
    EXPECT_EQ(schema.Separator, QLatin1Char('\t'));

    const TTextTable t = ParseTextTable(cp932::Encode(QStringLiteral(u"7\t山田\t2020/04/01\t¥1,200\tTrue\t70000\r\n"
                                                                     u"8\t佐藤\t2021/05/06 13:45\t300\tいいえ\t2\r\n")),
                                        schema, QStringLiteral("ADDR.TXT"));
    EXPECT_EQ(names(t), (QStringList{QStringLiteral(u"会員 番号"), QStringLiteral(u"名前"), QStringLiteral(u"入会日"), QStringLiteral(u"会費"), QStringLiteral(u"有効"), QStringLiteral(u"区分")}));
    EXPECT_EQ(types(t), (std::vector<uint8_t>{ftInteger, ftString, ftDateTime, ftCurrency, ftBoolean, ftSmallint}));
    EXPECT_EQ(t.Fields[1].Size, 20) << "the declared width";
    ASSERT_EQ(t.Rows.size(), 2u) << "no header line";
    // A date without a time becomes midnight. Both sides use UTC, so the result does not depend on
    // the time zone of the machine.
    EXPECT_EQ(t.Rows[0][2].toDateTime(), QDateTime(QDate(2020, 4, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(t.Rows[1][2].toDateTime(), QDateTime(QDate(2021, 5, 6), QTime(13, 45), Qt::UTC));
    // A declared Currency column accepts the yen sign and the thousands separator, which inference
    // would have left as text.
    EXPECT_EQ(t.Rows[0][3].toDouble(), 1200.0);
    EXPECT_EQ(t.Rows[0][4].toBool(), true);
    EXPECT_EQ(t.Rows[1][4].toBool(), false);
    // 70000 does not fit a short: kept as text and reported with its line.
    EXPECT_EQ(t.Rows[0][5], QVariant(QStringLiteral("70000")));
    // A value that doesn't fit affects its own cell only: the column stays ftSmallint and this row
    // still holds a number. Code reading the column must expect both kinds.
    EXPECT_EQ(t.Rows[1][5], QVariant(qlonglong{2}));
    ASSERT_EQ(t.Warnings.size(), 1);
    EXPECT_TRUE(t.Warnings[0].contains(QStringLiteral(u"1 行目の「区分」の値「70000」"))) << t.Warnings[0].toStdString();

    TTextSchema custom;
    ASSERT_TRUE(ReadSchemaIni("[t.csv]\nFormat=Delimited(;)\nTextDelimiter=none\n", QStringLiteral("T.CSV"), custom));
    // The schema says nothing about a header, and the default takes the first line as names, so
    // the first row is the one with "x".
    const TTextTable semi = ParseTextTable("a;b\n\"x\";y\n", custom, QStringLiteral("T.CSV"));
    EXPECT_EQ(semi.Rows[0][0].toString(), QStringLiteral("\"x\"")) << "no quote character";
    EXPECT_EQ(semi.Rows[0][1].toString(), QStringLiteral("y"));
}

TEST(TextTable, FixedLengthFieldsCountBytes) {
    TTextSchema ini;
    // Each record is 4 bytes of code and 10 bytes of name; nothing separates them, so a wrong
    // width would shift the second field.
    ASSERT_TRUE(ReadSchemaIni("[F.TXT]\nFormat=FixedLength\nColNameHeader=False\nCol1=Code Long Width 4\nCol2=Name Text Width 10\n",
                              QStringLiteral("F.TXT"), ini));
    QByteArray bytes = cp932::Encode(QStringLiteral(u"0012山田太郎  \r\n0345ｻﾄｳ      \r\n"));
    bytes += cp932::Encode(QStringLiteral(u"0999長すぎる名前です\r\n"));
    const TTextTable t = ParseTextTable(bytes, ini, QStringLiteral("F.TXT"));
    ASSERT_EQ(t.Rows.size(), 3u);
    // The declared type wins over the rule that leading zeros make a column text, so 0012 is read
    // as 12.
    EXPECT_EQ(t.Rows[0][0].toLongLong(), 12);
    EXPECT_EQ(t.Rows[0][1].toString(), QStringLiteral(u"山田太郎")) << "padding removed";
    EXPECT_EQ(t.Rows[1][1].toString(), QStringLiteral(u"ｻﾄｳ")) << "half-width kana are one byte each";
    // Ten bytes hold five two-byte characters, so the name is cut after 長すぎる名 and no character is
    // split in half.
    EXPECT_EQ(t.Rows[2][1].toString(), QStringLiteral(u"長すぎる名"));
    ASSERT_EQ(t.Warnings.size(), 1) << "the cut-off text is reported";
    EXPECT_TRUE(t.Warnings[0].contains(QStringLiteral(u"3 行目"))) << t.Warnings[0].toStdString();

    // In UTF-16 the widths count characters.
    TTextSchema unicode = ini;
    unicode.Encoding = TTextEncoding::Utf16LE;
    // Four kanji and six blanks make the ten characters of the Name field; counted in bytes the
    // field would already end after five.
    const QString text = QStringLiteral(u"0012山田太郎      \r\n");
    const TTextTable u = ParseTextTable(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2), unicode,
                                        QStringLiteral("F.TXT"));
    ASSERT_EQ(u.Rows.size(), 1u);
    EXPECT_EQ(u.Rows[0][0].toLongLong(), 12);
    EXPECT_EQ(u.Rows[0][1].toString(), QStringLiteral(u"山田太郎"));

    // The same layout from a BDE schema file, with explicit offsets.
    TTextSchema sch;
    ASSERT_TRUE(ReadBdeSchema("[F]\r\nFILETYPE = FIXED\r\nCHARSET = ascii\r\n"
                              "FIELD1 = Name,CHAR,10,00,04\r\nFIELD2 = Code,LONGINT,4,00,00\r\n",
                              sch));
    // Passes only the first record, up to and including its line feed.
    const TTextTable b = ParseTextTable(bytes.left(bytes.indexOf('\n') + 1), sch, QStringLiteral("F.TXT"));
    // Fields come in the order of their numbers, not of their places in the line: Name is FIELD1
    // although its offset is 4, and Code starts at 0.
    EXPECT_EQ(names(b), (QStringList{"Name", "Code"}));
    EXPECT_EQ(b.Rows[0][0].toString(), QStringLiteral(u"山田太郎"));
    EXPECT_EQ(b.Rows[0][1].toLongLong(), 12);
}

TEST(TextTable, BdeSchemaForDelimitedFiles) {
    TTextSchema sch;
    // In this format DELIMITER is the quote character and SEPARATOR stands between values. The
    // last number of each field is an offset, which has no effect here because the values are
    // found by the separator.
    ASSERT_TRUE(ReadBdeSchema("[ADDR]\nFILETYPE = VARYING\nDELIMITER = '\nSEPARATOR = ;\n"
                              "FIELD1 = Name,CHAR,20,00,00\nFIELD2 = Born,DATE,10,00,20\nFIELD3 = Paid,FLOAT,8,02,30\n",
                              sch));
    // The names come from the schema, so the first line of the file is already data.
    EXPECT_FALSE(sch.ColNameHeader);
    const TTextTable t = ParseTextTable("'Yamada; Taro';1970/01/02;12.5\n'Sato';1999-12-31;3\n", sch, QStringLiteral("ADDR.TXT"));
    EXPECT_EQ(types(t), (std::vector<uint8_t>{ftString, ftDate, ftFloat}));
    ASSERT_EQ(t.Rows.size(), 2u);
    EXPECT_EQ(t.Rows[0][0].toString(), QStringLiteral("Yamada; Taro"));
    // A declared date is read with slashes as well as with hyphens, as the second row shows.
    EXPECT_EQ(t.Rows[0][1].toDate(), QDate(1970, 1, 2));
    EXPECT_EQ(t.Rows[1][1].toDate(), QDate(1999, 12, 31));
    EXPECT_FALSE(ReadBdeSchema("no sections here", sch));
}

// The formats are fixed, independent of the system's locale settings. Years have two digits, hours
// have no leading zero, and currency is shown without decimals with the minus after the yen sign.
// A date and time at exactly midnight shows the date alone, so 2024-03-05 00:00 gives 24/03/05.
TEST(FieldDisplayText, FixedFormats) {
    struct Case {
        QVariant value;
        uint8_t type;
        const char16_t* text;
    } cases[] = {
        {QVariant(), ftString, u""},
        {QStringLiteral(u"あ"), ftString, u"あ"},
        {qlonglong{-12}, ftInteger, u"-12"},
        {1.5, ftFloat, u"1.5"},
        {100.0, ftFloat, u"100"},
        {1e20, ftFloat, u"1E20"},
        {1.5e-7, ftFloat, u"1.5E-7"},
        {1234567.0, ftCurrency, u"¥1,234,567"},
        {-1234.0, ftCurrency, u"¥-1,234"},
        {0.0, ftCurrency, u"¥0"},
        {true, ftBoolean, u"True"},
        {QDate(2024, 3, 5), ftDate, u"24/03/05"},
        {QTime(9, 5, 7), ftTime, u"9:05:07"},
        {QDateTime(QDate(2024, 3, 5), QTime(0, 0)), ftDateTime, u"24/03/05"},
        {QDateTime(QDate(2024, 3, 5), QTime(14, 30)), ftDateTime, u"24/03/05 14:30:00"},
        {QByteArray("GIF89a"), ftBlob, u"(BLOB)"},
        {QByteArray("GIF89a"), ftGraphic, u"(GRAPHIC)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FieldDisplayText(c.value, c.type), QString::fromUtf16(c.text)) << c.value.toString().toStdString();
}

TEST(EDBEngineError, PasswordNeededIsTheCodeOrTheWord) {
    // The code sits in the second entry, so the whole list has to be searched and not just its
    // first error.
    EXPECT_TRUE(EDBEngineError(QStringLiteral("x"), {{1, QStringLiteral("a")}, {kPasswordRequiredCode, QStringLiteral("b")}}).NeedsPassword());
    EXPECT_TRUE(EDBEngineError(QStringLiteral("x"), {{3, QStringLiteral(u"パスワードが違います")}}).NeedsPassword());
    // The word also counts in half-width kana, so the widths must be made equal before the
    // comparison.
    EXPECT_TRUE(EDBEngineError(QStringLiteral("x"), {{3, QStringLiteral(u"ﾊﾟｽﾜｰﾄﾞ")}}).NeedsPassword());
    EXPECT_FALSE(EDBEngineError(QStringLiteral(u"パスワード"), {{3, QStringLiteral("other")}}).NeedsPassword())
        << "only the sub-errors count";
    // An error without entries answers false, so the caller sees an ordinary failure and not a
    // request for a password.
    EXPECT_FALSE(EDBEngineError(QStringLiteral("x")).NeedsPassword());
}

}  // namespace
