#include "merge/Yubin7.h"

#include "foundation/TextUtils.h"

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
        // Kanji numerals matched against digits: 札幌 北一条西 (北1条西 in the address).
        {u"北海道札幌市中央区北1条西2丁目", u"", "0600001", u"札幌市中央区"},
        // A town split by block ranges (1～19丁目 / 20～28丁目), kanji numerals too.
        {u"北海道札幌市中央区大通西５丁目", u"", "0600042", nullptr},
        {u"北海道札幌市中央区大通西二十丁目", u"", "0600042", nullptr},  // 十 is no numeral: 2
        {u"北海道札幌市中央区大通西２５丁目", u"", "0640820", nullptr},
        // Ranges with a level before them and その他 (江戸川: １～３丁目, ４丁目１～１４番, その他).
        {u"東京都江戸川区江戸川２丁目１０", u"", "1320013", nullptr},
        {u"東京都江戸川区江戸川４丁目１２番", u"", "1320013", nullptr},
        {u"東京都江戸川区江戸川４丁目１５番", u"", "1340013", nullptr},
        {u"東京都江戸川区江戸川６丁目", u"", "1340013", nullptr},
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
