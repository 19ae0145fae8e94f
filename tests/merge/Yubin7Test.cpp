#include "merge/Yubin7.h"

#include "foundation/TextUtils.h"

#include "common/TestUtil.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString S(const char16_t* s) { return QString::fromUtf16(s); }

// One dictionary for the whole suite: the real one, built from Japan Post's data.
class Yubin7Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dict = new TYubinDictionary(); }
    static void TearDownTestSuite() {
        delete dict;
        dict = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(dict->IsOpen()) << TYubinDictionary::DefaultPath().toStdString(); }
    static TYubinDictionary* dict;
};
TYubinDictionary* Yubin7Test::dict = nullptr;

struct TZipCase {
    const char16_t* address;
    const char16_t* code;
    const char* zip7;
    const char16_t* city;  // expected city (nullptr: not checked)
};

TEST_F(Yubin7Test, FindsTheCodeOfAnAddress) {
    const TZipCase cases[] = {
        // The prefecture from the address, the old code only as a help; ケ/ヶ/が spellings.
        {u"東京都千代田区霞が関１丁目２番３号", u"100", "1000013", u"千代田区"},
        {u"東京都千代田区霞ヶ関１丁目２番３号", u"100", "1000013", u"千代田区"},
        {u"東京都千代田区霞ケ関1-2-3", u"", "1000013", u"千代田区"},
        // No prefecture: from the old code, from the city, from the prefecture without 都.
        {u"千代田区霞が関1-2-3", u"100", "1000013", u"千代田区"},
        {u"千代田区霞が関1-2-3", u"", "1000013", u"千代田区"},
        {u"東京千代田区霞が関1-2-3", u"", "1000013", u"千代田区"},
        // Town names with の, ノ and 番 in them.
        {u"東京都千代田区丸の内２丁目７番２号", u"", "1000005", u"千代田区"},
        {u"東京都港区虎ノ門一丁目", u"", "1050001", u"港区"},
        {u"東京都千代田区四番町５", u"", "1020081", u"千代田区"},
        {u"和歌山県紀の川市後田4-2", u"", "6496622", u"紀の川市"},
        // Numbers inside town names (Hokkaido), in either width.
        {u"北海道旭川市緑が丘東５条9-24-5", u"", "0788805", u"旭川市"},
        {u"北海道旭川市緑が丘東5条9丁目", u"", "0788805", u"旭川市"},
        // Kanji numerals matched against digits: 札幌 北一条西 (北1条西 in the address).
        {u"北海道札幌市中央区北1条西2丁目", u"", "0600001", u"札幌市中央区"},
        // A town split by block ranges (1～19丁目 / 20～28丁目), kanji numerals too.
        {u"北海道札幌市中央区大通西５丁目", u"", "0600042", nullptr},
        {u"北海道札幌市中央区大通西二十丁目", u"", "0640820", nullptr},  // 二十 is 20: the 20～28丁目 entry
        {u"北海道札幌市中央区大通西２５丁目", u"", "0640820", nullptr},
        // Ranges with a level before them and その他 (江戸川: １～３丁目, ４丁目１～１４番, その他).
        {u"東京都江戸川区江戸川２丁目１０", u"", "1320013", nullptr},
        {u"東京都江戸川区江戸川４丁目１２番", u"", "1320013", nullptr},
        {u"東京都江戸川区江戸川４丁目１５番", u"", "1340013", nullptr},
        {u"東京都江戸川区江戸川６丁目", u"", "1340013", nullptr},
        {u"東京都江戸川区江戸川二丁目５番", u"", "1320013", nullptr},
        {u"東京都江戸川区江戸川五丁目", u"", "1340013", nullptr},
        // A county town written with and without its county; 大字.
        {u"神奈川県愛甲郡清川村煤ヶ谷１", u"", "2430112", u"清川村"},
        {u"神奈川県清川村煤ケ谷１", u"", "2430112", u"清川村"},
        // No town that matches: the city's entry for unlisted towns.
        {u"東京都千代田区存在しない町１", u"", "1000000", u"千代田区"},
        // A hyphenated 7-digit code as the only help.
        {u"霞が関1-2-3", u"100-0013", "1000013", u"千代田区"},
        // Nothing to go on.
        {u"どこか１－２", u"", "", nullptr},
    };
    TYubin7 y(*dict);
    for (const TZipCase& c : cases) {
        TYubin7::TFound found;
        EXPECT_EQ(y.FindZip7(S(c.address), S(c.code), &found).toStdString(), c.zip7) << S(c.address).toStdString();
        if (c.city) EXPECT_EQ(found.Shikucyouson, S(c.city)) << S(c.address).toStdString();
    }
}

TEST_F(Yubin7Test, CustomerBarcodeData) {
    const struct {
        const char16_t* address;
        const char16_t* code;
        const char* data;
    } cases[] = {
        {u"東京都千代田区霞が関１丁目２番３号", u"100", "10000131-2-3"},
        // A given 7-digit code skips the dictionary, written with a hyphen or in full width.
        {u"東京都千代田区霞が関3丁目5-10", u"100-0013", "10000133-5-10"},
        {u"霞が関1番地の2", u"１００－００１３", "10000131-2"},
        {u"霞が関5-12 A棟", u"1000013", "10000135-12-A"},
        {u"霞が関5-12 ABC棟", u"1000013", "10000135-12"},
        {u"霞が関２０地割１２", u"1000013", "100001320-12"},
        // Kanji numerals of block and house numbers, not those of names.
        {u"東京都千代田区霞が関三丁目五番十号", u"", "10000133-5-10"},
        {u"霞が関一番地の二", u"1000013", "10000131-2"},
        {u"霞が関二十三番地", u"1000013", "100001323"},
        {u"霞が関百五番", u"1000013", "1000013105"},
        {u"霞が関二〇五号", u"1000013", "1000013205"},
        {u"霞が関三丁目五", u"1000013", "10000133-5"},
        {u"東京都港区六本木六丁目10-1", u"1066108", "10661086-10-1"},
        {u"東京都千代田区四番町5-2", u"1020081", "10200815-2"},
        {u"東京都中央区八丁堀三丁目", u"1040032", "10400323"},
        // A 7-character code with letters is no code: the address is looked up.
        {u"東京都千代田区霞が関1-2-3", u"100001X", "10000131-2-3"},
        // Nothing found, or nothing after the city.
        {u"どこか1-2", u"", ""},
        {u"", u"1000013", ""},
    };
    TYubin7 y(*dict);
    for (const auto& c : cases)
        EXPECT_EQ(y.CustomerBarcodeData(S(c.address), S(c.code)).toStdString(), c.data) << S(c.address).toStdString();
}

TEST(Yubin7Text, CharacterOperations) {
    EXPECT_EQ(ToHalfWidth(S(u"　ＡＢｃ１２３－（）＜＞￥“”‘’〓ｶﾞﾊﾟｱ")), S(u" ABC123-()<>\\\"\"''=ガパア"));
    EXPECT_EQ(ToHalfWidth(S(u"abc＿ー")), S(u"ABC＿ー"));
    EXPECT_EQ(yubin::NumeralsToDigits(S(u"一二三四五六七八九〇 壱弐参伍、１，「」"), true), S(u"12345678901235,1,「」,"));
    EXPECT_EQ(yubin::NumeralsToDigits(S(u"十丁目二十三番百五号"), false), S(u"10丁目23番105号"));
    EXPECT_EQ(yubin::KeToKe(S(u"霞ヶ関ｹがガ")), S(u"霞ケ関ケケケ"));
    EXPECT_EQ(yubin::KeToGa(S(u"霞ケ関ヶ")), S(u"霞が関が"));
    EXPECT_EQ(yubin::KeRemove(S(u"霞が関ヶケ")), S(u"霞関"));
    EXPECT_EQ(yubin::DropPrefixes(S(u"大字上野字下小字中町")), S(u"上野下中"));
    EXPECT_EQ(yubin::Trim(S(u" 　a b　 ")), S(u"a b"));
    EXPECT_EQ(yubin::FirstDigit(S(u"霞が関１丁目")), 3);
    EXPECT_EQ(yubin::FirstDigit(S(u"丸の内2")), 3);
    EXPECT_EQ(yubin::FirstDigit(S(u"上野")), 2);
}

TEST(Yubin7Text, BlockNumberConditions) {
    const struct {
        const char16_t* banchi;
        const char16_t* rest;
        bool match;
    } cases[] = {
        {u"（１～３丁目）", u"２丁目５", true},
        {u"（１～３丁目）", u"４丁目", false},
        {u"（１～３丁目）", u"三丁目", true},
        {u"（１０～１９丁目）", u"十丁目", true},
        {u"（１～９丁目）", u"十丁目", false},
        {u"（２３番地）", u"二十三番地", true},
        {u"（１丁目、３丁目）", u"3-1", true},
        {u"（１丁目、３丁目）", u"2-1", false},
        {u"（４丁目１～１４番）", u"4丁目14番", true},
        {u"（４丁目１～１４番）", u"4丁目15番", false},
        {u"（４丁目１～１４番）", u"5丁目1番", false},
        {u"（その他）", u"99", true},
        {u"（１～５００「２１１番地を除く」）", u"300番地", true},
        {u"（１～５００「２１１番地を除く」）", u"211番地", false},
        {u"（２５０～３４３番地「２５５、２５６、２９４～３００番地を除く」）", u"296", false},
        {u"（２５０～３４３番地「２５５、２５６、２９４～３００番地を除く」）", u"301", true},
        {u"（第９地割～第１１地割）", u"第10地割5", true},
        {u"（第９地割～第１１地割）", u"第12地割", false},
        {u"（次のビルを除く）", u"1-2-3", true},
        {u"（１番地）", u"1番地の2", true},
        {u"（１番地）", u"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(yubin::MatchBanchi(S(c.banchi), S(c.rest)), c.match) << S(c.banchi).toStdString() << " / " << S(c.rest).toStdString();
}

TEST(Yubin7Dictionary, MissingOrForeignFileFindsNothing) {
    QTemporaryDir dir;
    TYubinDictionary missing(dir.filePath(QStringLiteral("none.db")));
    EXPECT_FALSE(missing.IsOpen());
    TYubin7 y(missing);
    EXPECT_EQ(y.FindZip7(S(u"東京都千代田区霞が関1"), QString()), QString());
    EXPECT_EQ(y.CustomerBarcodeData(S(u"霞が関1"), S(u"1000013")), S(u"10000131"));  // no lookup needed

    QFile f(dir.filePath(QStringLiteral("text.db")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database");
    f.close();
    TYubinDictionary foreign(f.fileName());
    EXPECT_FALSE(foreign.IsOpen());
}

}  // namespace

namespace {

// 200 real addresses from all 47 prefectures, written as users write them, with the codes the
// source data gives (tools/make_postal_address_table.py).
TEST_F(Yubin7Test, RealAddressesAsUsersWriteThem) {
    QFile f(QStringLiteral(MB_TEST_SOURCE_DIR "/fixtures/postal_addresses.tsv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    TYubin7 y(*dict);
    int total = 0, failed = 0;
    QSet<QString> prefectures;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QStringList c = line.split(u'\t');
        ASSERT_EQ(c.size(), 4) << line.toStdString();
        ++total;
        TYubin7::TFound found;
        const QString zip = y.FindZip7(c[0], c[1], &found);
        prefectures.insert(found.Todoufuken);
        if (zip != c[2]) {
            ++failed;
            ADD_FAILURE() << c[3].toStdString() << ": " << c[0].toStdString() << " (" << c[1].toStdString() << ") gave \""
                          << zip.toStdString() << "\", expected " << c[2].toStdString();
        }
    }
    EXPECT_EQ(total, 200);
    EXPECT_EQ(prefectures.size(), 47);
    EXPECT_EQ(failed, 0);
}

}  // namespace

namespace {

// The customer-barcode data of resolved addresses, as zint's JAPANPOST encoder reads it: zint
// must accept it, and its 67 bars, read back through Japan Post's character table, must hold
// exactly our data (letters as control-code pairs, padded with CC4 to 20 characters) and a
// correct check character.
QString barsToSymbols(const QString& dump) {
    const QStringList rows = dump.split(u'\n', Qt::SkipEmptyParts);
    if (rows.size() != 3) return QStringLiteral("rows: %1").arg(rows.size());
    auto bits = [](const QString& row) {
        QString b;
        for (const QString& byte : row.split(u' ', Qt::SkipEmptyParts))
            b += QStringLiteral("%1").arg(byte.toInt(nullptr, 16), 8, 2, QLatin1Char('0'));
        return b;
    };
    const QString top = bits(rows[0]), bottom = bits(rows[2]);
    // A bar every second module: 1 full, 2 ascender, 3 descender, 4 tracker.
    QString bars;
    for (qsizetype m = 0; m < top.size(); m += 2) {
        const bool t = top[m] == u'1', b = bottom[m] == u'1';
        if (m + 1 < top.size() && (top[m + 1] == u'1' || bottom[m + 1] == u'1')) return QStringLiteral("odd module set");
        bars += t && b ? u'1' : t ? u'2' : b ? u'3' : u'4';
    }
    while (bars.endsWith(u'4') && bars.size() > 67) bars.chop(1);
    if (bars.size() != 67 || !bars.startsWith(QStringLiteral("13")) || !bars.endsWith(QStringLiteral("31")))
        return QStringLiteral("frame: ") + bars;
    // Japan Post's table, in the order 1 … 9, 0, "-", CC1 … CC8.
    static const QStringList kTable{QStringLiteral("114"), QStringLiteral("132"), QStringLiteral("312"), QStringLiteral("123"),
                                    QStringLiteral("141"), QStringLiteral("321"), QStringLiteral("213"), QStringLiteral("231"),
                                    QStringLiteral("411"), QStringLiteral("144"), QStringLiteral("414"), QStringLiteral("324"),
                                    QStringLiteral("342"), QStringLiteral("234"), QStringLiteral("432"), QStringLiteral("243"),
                                    QStringLiteral("423"), QStringLiteral("441")};
    static const QString kChars = QStringLiteral("1234567890-abcdefgh");
    QString symbols;
    int sum = 0;
    for (int k = 0; k < 21; ++k) {
        const qsizetype i = kTable.indexOf(bars.mid(2 + 3 * k, 3));
        if (i < 0) return QStringLiteral("bad bars at %1").arg(k);
        const QChar c = kChars[i];
        sum += c.isDigit() ? c.digitValue() : c == u'-' ? 10 : 11 + (c.unicode() - u'a');
        if (k < 20) symbols += c;
    }
    if (sum % 19 != 0) return QStringLiteral("check digit");
    return symbols;
}

// Our data in Japan Post's 20 symbols: A–J = CC1 + 0…9, K–T = CC2 + 0…9, U–Z = CC3 + 0…5,
// padded with CC4 ("d").
QString expectedSymbols(const QString& data) {
    QString s;
    for (QChar c : data) {
        if (c.isDigit() || c == u'-') s += c;
        else s += QChar(u'a' + (c.unicode() - u'A') / 10) + QString::number((c.unicode() - u'A') % 10);
    }
    while (s.size() < 20) s += u'd';
    return s.left(20);
}

TEST_F(Yubin7Test, CustomerBarcodeDataAsZintEncodesIt) {
    const struct {
        const char16_t* address;
        const char16_t* code;
    } cases[] = {
        {u"東京都千代田区霞が関１丁目２番３号", u"100"},
        {u"北海道札幌市中央区大通西５丁目１１－３", u""},
        {u"東京都江戸川区江戸川４丁目１２番地の５　Ｃ棟３０２", u""},
        {u"大阪府大阪市西淀川区姫里7-4-9 Z", u""},
    };
    TYubin7 y(*dict);
    for (const auto& c : cases) {
        const QString data = y.CustomerBarcodeData(S(c.address), S(c.code));
        ASSERT_GE(data.size(), 8) << S(c.address).toStdString();
        const TProgramRun run = RunProgram(QStringLiteral("zint"), {QStringLiteral("-b"), QStringLiteral("JAPANPOST"),
                                                                   QStringLiteral("-d"), data, QStringLiteral("--dump")});
        ASSERT_EQ(run.code, 0) << data.toStdString() << ": " << run.err.toStdString();
        EXPECT_EQ(barsToSymbols(run.out), expectedSymbols(data)) << data.toStdString();
    }
}

}  // namespace
