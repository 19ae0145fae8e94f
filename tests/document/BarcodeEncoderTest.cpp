// The barcode encoders against zint (an independent encoder) and the data rules: check
// characters, refused data, the customer barcode bar by bar.

#include "common/TestUtil.h"
#include "document/barcode/BarcodeEncoder.h"

#include <gtest/gtest.h>

#include <QStandardPaths>

#include <string>
#include <vector>

namespace {

// The bar rows of `zint --dump`: each row as '0'/'1' modules, trailing padding removed.
std::vector<std::string> ZintDump(const QString& name, const QString& data, const QStringList& options = {}) {
    QStringList args{QStringLiteral("-b"), name, QStringLiteral("-d"), data, QStringLiteral("--dump")};
    args += options;
    const TProgramRun run = RunProgram(QStringLiteral("zint"), args);
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    std::vector<std::string> rows;
    for (const QString& line : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        std::string bits;
        for (const QString& hex : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const int v = hex.toInt(nullptr, 16);
            const int n = hex.size() * 4;
            for (int b = n - 1; b >= 0; --b) bits += ((v >> b) & 1) ? '1' : '0';
        }
        rows.push_back(bits);
    }
    return rows;
}

std::string TrimZeros(std::string s) {
    const size_t first = s.find('1');
    if (first == std::string::npos) return {};
    const size_t last = s.rfind('1');
    return s.substr(first, last - first + 1);
}

// Runs of a module row classified as narrow (1) or wide (2) against the narrowest run.
std::vector<uint8_t> RunClasses(const std::string& bits) {
    std::vector<int> runs;
    for (size_t i = 0; i < bits.size();) {
        size_t j = i;
        while (j < bits.size() && bits[j] == bits[i]) ++j;
        runs.push_back(int(j - i));
        i = j;
    }
    const int narrow = runs.empty() ? 1 : *std::min_element(runs.begin(), runs.end());
    std::vector<uint8_t> out;
    for (int r : runs) out.push_back(r > narrow ? 2 : 1);
    return out;
}

std::string WidthsToModules(const std::vector<uint8_t>& widths) {
    std::string s;
    bool bar = true;
    for (uint8_t w : widths) {
        s.append(w, bar ? '1' : '0');
        bar = !bar;
    }
    return s;
}

TBarcodeRequest Req(int symbology, const QString& data, bool check = false, QChar start = {}, QChar stop = {}) {
    TBarcodeRequest r;
    r.Symbology = symbology;
    r.Data = data;
    r.CheckDigit = check;
    r.StartChar = start;
    r.StopChar = stop;
    return r;
}

struct TZintCase {
    int Symbology;
    const char* Data;
    bool Check;
    char Start, Stop;
    const char* ZintName;
    const char* ZintData;
    const char* ZintOption;  // "" for none
};

}  // namespace

// Every symbology's modules equal zint's for a table of data. EAN/UPC and Code 128 modules are
// compared exactly; the two-width family by its sequence of narrow and wide elements (zint's
// wide ratio differs from ours).
TEST(BarcodeEncoder, ModulesMatchZint) {
    if (QStandardPaths::findExecutable(QStringLiteral("zint")).isEmpty()) GTEST_SKIP() << "zint is not installed";
    const TZintCase cases[] = {
        {bsJAN13, "4901234567894", false, 0, 0, "EANX", "490123456789", ""},
        {bsJAN13, "490123456789", false, 0, 0, "EANX", "490123456789", ""},
        {bsJAN13, "123456789012", false, 0, 0, "EANX", "123456789012", ""},
        {bsJAN13, "4512345678906", false, 0, 0, "EANX", "451234567890", ""},
        {bsJAN13, "0000000000000", false, 0, 0, "EANX", "000000000000", ""},
        {bsJAN8, "4901234", false, 0, 0, "EANX", "4901234", ""},
        {bsJAN8, "96385074", false, 0, 0, "EANX", "9638507", ""},
        {bsUPCA, "03600029145", false, 0, 0, "UPCA", "03600029145", ""},
        {bsUPCA, "012345678905", false, 0, 0, "UPCA", "01234567890", ""},
        {bsUPCE, "01234500006", false, 0, 0, "UPCE", "0123456", ""},  // d7..d10 = 0000, last digit 6
        {bsUPCE, "04210000526", false, 0, 0, "UPCE", "0425261", ""},  // d4 = 2: d2d3 d9..d11 d4
        {bsUPCE, "01230000045", false, 0, 0, "UPCE", "0123453", ""},  // rule 3
        {bsUPCE, "01234000005", false, 0, 0, "UPCE", "0123454", ""},  // rule 4
        {bsUPCE, "11234500007", false, 0, 0, "UPCE", "1123457", ""},  // number system 1
        {bsCode39, "ABC", false, 0, 0, "CODE39", "ABC", ""},
        {bsCode39, "abc", true, 0, 0, "CODE39", "ABC", "--vers=1"},
        {bsCode39, "CODE-39 $/+%.", true, 0, 0, "CODE39", "CODE-39 $/+%.", "--vers=1"},
        {bsNW7, "12345", false, 'A', 'B', "CODABAR", "A12345B", ""},
        {bsNW7, "0123456789-$:/.+", false, 'c', 'd', "CODABAR", "C0123456789-$:/.+D", ""},
        {bsNW7, "40156", true, 'A', 'A', "CODABAR", "A40156A", "--vers=1"},
        {bsITF, "12345678", false, 0, 0, "C25INTER", "12345678", ""},
        {bsITF, "123", true, 0, 0, "C25INTER", "123", "--vers=1"},
        {bsITF, "1234567", true, 0, 0, "C25INTER", "1234567", "--vers=1"},
        {bsITF, "0123", false, 0, 0, "C25INTER", "0123", ""},
        {bsCode128, "abcd CODE-128", false, 'B', 0, "CODE128B", "abcd CODE-128", ""},
        {bsCode128, "Hello, World!", false, 'b', 0, "CODE128B", "Hello, World!", ""},
        {bsCode128, "123456", false, 'C', 0, "CODE128", "123456", ""},
        {bsCode128, "123456<CODEB>AB", false, 'C', 0, "CODE128", "123456AB", ""},
        {bsCode128, "ABC\tDEF", false, 'A', 0, "CODE128", "ABC\\tDEF", "--esc"},
        {bsCode128, "A<HT>B", false, 'A', 0, "CODE128", "A\\tB", "--esc"},
        {bsCode128, "<<5", false, 'B', 0, "CODE128B", "<<5", ""},
    };
    for (const TZintCase& c : cases) {
        SCOPED_TRACE(std::string(c.Data) + " / " + c.ZintName);
        const TBarcodeSymbol s = EncodeBarcode(Req(c.Symbology, QString::fromUtf8(c.Data), c.Check,
                                                   c.Start ? QChar(c.Start) : QChar(), c.Stop ? QChar(c.Stop) : QChar()));
        ASSERT_FALSE(s.Refused);
        ASSERT_FALSE(s.BadChars);
        QStringList options;
        if (*c.ZintOption) options << QString::fromLatin1(c.ZintOption);
        const std::vector<std::string> rows = ZintDump(QString::fromLatin1(c.ZintName), QString::fromUtf8(c.ZintData), options);
        ASSERT_FALSE(rows.empty());
        // EAN/UPC dumps may carry the guard-bar rows; the longest row has every bar.
        std::string zint;
        for (const std::string& r : rows)
            if (std::count(r.begin(), r.end(), '1') > std::count(zint.begin(), zint.end(), '1')) zint = r;
        zint = TrimZeros(zint);
        switch (FamilyOf(c.Symbology)) {
        case TBarcodeFamily::EanUpc:
            EXPECT_EQ(TrimZeros(s.Modules), zint);
            break;
        case TBarcodeFamily::Code128:
            EXPECT_EQ(WidthsToModules(s.Widths), zint);
            break;
        default:
            EXPECT_EQ(s.Widths, RunClasses(zint));
            break;
        }
    }
}

// The customer barcode of postal code 154-0023 and the address number 3-16-4-205, bar by bar
// against zint's three rows (ascender, tracker, descender).
TEST(BarcodeEncoder, CustomerBarcodeBarByBar) {
    const TBarcodeSymbol s = EncodeBarcode(Req(bsCustomer, QStringLiteral("15400233-16-4-205")));
    ASSERT_FALSE(s.BadChars);
    // blank, start, 20 codes, check, stop, blank.
    ASSERT_EQ(s.Bars.size(), 1u + 2 + 60 + 3 + 2 + 1);
    std::string bars;
    for (uint8_t b : s.Bars) bars += char('0' + b);
    // start 13; 1 5 4 0 0 2 3 3 - 1 6 - 4 - 2 0 5; CC4 × 3; check; stop 31.
    EXPECT_EQ(bars, "0" "13" "114" "141" "123" "144" "144" "132" "312" "312" "414" "114" "321" "414" "123" "414"
                    "132" "144" "141" "432" "432" "432" "321" "31" "0");
    if (QStandardPaths::findExecutable(QStringLiteral("zint")).isEmpty()) GTEST_SKIP() << "zint is not installed";
    const std::vector<std::string> rows = ZintDump(QStringLiteral("JAPANPOST"), QStringLiteral("15400233-16-4-205"));
    ASSERT_EQ(rows.size(), 3u);
    std::string top, bottom;
    for (size_t i = 1; i + 1 < s.Bars.size(); ++i) {
        top += (s.Bars[i] == 1 || s.Bars[i] == 2) ? "10" : "00";
        bottom += (s.Bars[i] == 1 || s.Bars[i] == 3) ? "10" : "00";
    }
    EXPECT_EQ(TrimZeros(rows[0]), TrimZeros(top));
    EXPECT_EQ(TrimZeros(rows[2]), TrimZeros(bottom));
}

TEST(BarcodeEncoder, CustomerCodesOfLettersAndLength) {
    // Letters are a control code and a digit; a letter starting at position 20 keeps its control
    // code only; 21 digits keep the first 20.
    struct Case {
        const char* Data;
        std::vector<int> FirstCodes;  // first bars after the start, as codes via the table
    };
    const TBarcodeSymbol a = EncodeBarcode(Req(bsCustomer, QStringLiteral("1234567890123456789A")));
    const TBarcodeSymbol b = EncodeBarcode(Req(bsCustomer, QStringLiteral("1234567890123456789")));
    // Position 20 of the first is CC1 (324); of the second the fill CC4 (432).
    auto codeAt = [](const TBarcodeSymbol& s, int pos) {
        std::string r;
        for (int k = 0; k < 3; ++k) r += char('0' + s.Bars[3 + 3 * pos + k]);
        return r;
    };
    EXPECT_EQ(codeAt(a, 19), "324");
    EXPECT_EQ(codeAt(b, 19), "432");
    const TBarcodeSymbol c21 = EncodeBarcode(Req(bsCustomer, QStringLiteral("123456789012345678901")));
    const TBarcodeSymbol c20 = EncodeBarcode(Req(bsCustomer, QStringLiteral("12345678901234567890")));
    EXPECT_EQ(c21.Bars, c20.Bars);
    const TBarcodeSymbol bad = EncodeBarcode(Req(bsCustomer, QStringLiteral("12#4")));
    EXPECT_TRUE(bad.BadChars);
    EXPECT_EQ(bad.Bars, EncodeBarcode(Req(bsCustomer, QStringLiteral("1204"))).Bars);
}

TEST(BarcodeEncoder, CheckDigits) {
    EXPECT_EQ(Modulo10CheckDigit(QStringLiteral("123456789012")), 8);  // 26 + 3 × 22 = 92
    EXPECT_EQ(Modulo10CheckDigit(QStringLiteral("490123456789")), 4);
    EXPECT_EQ(Modulo10CheckDigit(QStringLiteral("123")), 6);
    // Even length: the rightmost digit weighs 3 (a left-weighted rule would give 12→ 5).
    EXPECT_EQ(Modulo10CheckDigit(QStringLiteral("12")), 3);  // 1 + 3 × 2 = 7 → 3
    EXPECT_EQ(EncodeBarcode(Req(bsJAN13, QStringLiteral("123456789012"))).Text, QStringLiteral("1234567890128"));
    EXPECT_EQ(EncodeBarcode(Req(bsITF, QStringLiteral("123"), true)).Text, QStringLiteral("1236"));
    EXPECT_EQ(EncodeBarcode(Req(bsITF, QStringLiteral("123"), false)).Text, QStringLiteral("0123"));
    EXPECT_EQ(EncodeBarcode(Req(bsITF, QStringLiteral("12"), true)).Text, QStringLiteral("0123"));
    EXPECT_EQ(EncodeBarcode(Req(bsCode39, QStringLiteral("abc"), true)).Text, QStringLiteral("*ABCX*"));
    // NW-7: (16 − sum mod 16) mod 16 over start, data and stop: A(16)+1+2+3+4+5+B(17) = 48 → 0.
    EXPECT_EQ(EncodeBarcode(Req(bsNW7, QStringLiteral("12345"), true, QLatin1Char('A'), QLatin1Char('B'))).Text,
              QStringLiteral("A123450B"));
    // UPC-E check digit is the UPC-A number's.
    EXPECT_EQ(EncodeBarcode(Req(bsUPCE, QStringLiteral("01234500006"))).Text, QStringLiteral("01234565"));
}

TEST(BarcodeEncoder, RefusedAndReplacedData) {
    struct Case {
        TBarcodeRequest Request;
        bool Refused, BadChars;
        const char* Why;
    };
    const Case cases[] = {
        {Req(bsJAN13, QStringLiteral("4901234567890")), true, false, "full length with a wrong check digit"},
        {Req(bsJAN13, QStringLiteral("4901234567894")), false, false, "right check digit"},
        {Req(bsJAN13, QStringLiteral("49012345678")), true, false, "11 digits"},
        {Req(bsJAN8, QStringLiteral("96385075")), true, false, "JAN8 wrong check digit"},
        {Req(bsUPCA, QStringLiteral("036000291453")), true, false, "UPC-A wrong check digit"},
        {Req(bsJAN13, QStringLiteral("49012345678A")), false, true, "a letter becomes 0"},
        {Req(bsUPCE, QStringLiteral("01234500003")), true, false, "rule 1 with last digit 3 would expand otherwise"},
        {Req(bsUPCE, QStringLiteral("01234500004")), true, false, "rule 1 with last digit 4"},
        {Req(bsUPCE, QStringLiteral("01234500005")), false, false, "rule 1 with last digit 5"},
        {Req(bsUPCE, QStringLiteral("01234567890")), true, false, "no zeros to suppress"},
        {Req(bsUPCE, QStringLiteral("21234500006")), true, false, "number system 2 has no UPC-E"},
        {Req(bsCode39, QStringLiteral("AB*C")), true, false, "* is the start/stop character"},
        {Req(bsCode39, QStringLiteral("AB#C")), false, true, "# is outside the set"},
        {Req(bsNW7, QStringLiteral("12A45"), false, QLatin1Char('A'), QLatin1Char('B')), true, false, "A in the data"},
        {Req(bsNW7, QStringLiteral("12345"), false, QLatin1Char('A'), QLatin1Char('E')), true, false, "stop E"},
        {Req(bsNW7, QStringLiteral("12345"), false, QChar(), QLatin1Char('B')), true, false, "no start"},
        {Req(bsNW7, QStringLiteral("12X45"), false, QLatin1Char('A'), QLatin1Char('B')), false, true, "X outside"},
        {Req(bsITF, QStringLiteral("12-4")), false, true, "- in ITF"},
        {Req(bsCode128, QStringLiteral("abc"), false, QLatin1Char('D')), true, false, "start set D"},
        {Req(bsCode128, QStringLiteral("12345"), false, QLatin1Char('C')), false, true, "odd digit count in set C"},
        {Req(bsCode128, QStringLiteral("ab"), false, QLatin1Char('A')), false, true, "lower case in set A"},
        {Req(bsCode128, QString(513, QLatin1Char('x')), false, QLatin1Char('B')), true, false, "513 symbols"},
        {Req(bsCode128, QString(512, QLatin1Char('x')), false, QLatin1Char('B')), false, false, "512 symbols"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        const TBarcodeSymbol s = EncodeBarcode(c.Request);
        EXPECT_EQ(s.Refused, c.Refused);
        EXPECT_EQ(s.BadChars, c.BadChars);
    }
    EXPECT_EQ(EncodeBarcode(Req(bsCode128, QStringLiteral("12345"), false, QLatin1Char('C'))).Text,
              QStringLiteral("1234?"));
}

TEST(BarcodeEncoder, Code128Escapes) {
    // "<" without a later ">" is the character "<" (value 28), in the text too.
    const TBarcodeSymbol lt = EncodeBarcode(Req(bsCode128, QStringLiteral("a<b"), false, QLatin1Char('B')));
    EXPECT_FALSE(lt.BadChars);
    EXPECT_EQ(lt.Text, QStringLiteral("a<b"));
    // A name the set does not know is read as ordinary characters.
    const TBarcodeSymbol unknown = EncodeBarcode(Req(bsCode128, QStringLiteral("<XYZ>"), false, QLatin1Char('B')));
    EXPECT_EQ(unknown.Text, QStringLiteral("<XYZ>"));
    // Function characters show nothing; names are case-insensitive; SHIFT reads one symbol in the
    // other set.
    const TBarcodeSymbol f = EncodeBarcode(Req(bsCode128, QStringLiteral("<fnc1>AB<shift>cD"), false, QLatin1Char('A')));
    EXPECT_FALSE(f.BadChars);
    EXPECT_EQ(f.Text, QStringLiteral("ABcD"));
    // Values: start A 103, FNC1 102, A 33, B 34, SHIFT 98, c 67 (read in set B), D 36: the check
    // symbol is 80 ("111242"), just before the stop symbol.
    EXPECT_EQ((103 + 1 * 102 + 2 * 33 + 3 * 34 + 4 * 98 + 5 * 67 + 6 * 36) % 103, 80);
    ASSERT_EQ(f.Widths.size(), 8u * 6 + 7);
    EXPECT_EQ(std::vector<uint8_t>(f.Widths.end() - 13, f.Widths.end() - 7), (std::vector<uint8_t>{1, 1, 1, 2, 4, 2}));
}

TEST(BarcodeEncoder, UpcESuppressionRoundTrip) {
    // Every suppressed form expands back to its number; numbers without a form give none.
    const char* numbers[] = {"01234500006", "04210000526", "01230000045", "01234000005", "01200000789",
                             "01234500005", "01234500009", "00000000000", "01234500004", "01200000389"};
    for (const char* n : numbers) {
        SCOPED_TRACE(n);
        const QString a = QString::fromLatin1(n);
        const QString six = SuppressUpcE(a);
        if (!six.isEmpty()) {
            EXPECT_EQ(ExpandUpcE(a.at(0), six), a);
        }
    }
    EXPECT_TRUE(SuppressUpcE(QStringLiteral("01234500004")).isEmpty());
    EXPECT_EQ(SuppressUpcE(QStringLiteral("01200000789")), QStringLiteral("127890"));
}

// QR Code through libzint equals the zint program's symbol for each level and both text modes.
TEST(BarcodeEncoder, QrCodeMatchesZint) {
    if (QStandardPaths::findExecutable(QStringLiteral("zint")).isEmpty()) GTEST_SKIP() << "zint is not installed";
    struct Case {
        const char16_t* Data;
        int Level;
        bool Utf8;
    };
    const Case cases[] = {{u"https://example.jp/", qrL, false},
                          {u"モリバンテラ２ 東京都世田谷区", qrM, false},
                          {u"モリバンテラ２ 東京都世田谷区", qrH, true},
                          {u"ＴＥＬ 03-1234-5678", qrQ, false}};
    for (const Case& c : cases) {
        const QString data = QString::fromUtf16(c.Data);
        SCOPED_TRACE(data.toStdString());
        TBarcodeRequest r = Req(bsQRCode, data);
        r.QrLevel = c.Level;
        r.QrUtf8 = c.Utf8;
        const TBarcodeSymbol s = EncodeBarcode(r);
        ASSERT_FALSE(s.Refused);
        QStringList options{QStringLiteral("--secure=%1").arg(c.Level + 1)};
        if (c.Utf8) options << QStringLiteral("--eci=26");
        const std::vector<std::string> rows = ZintDump(QStringLiteral("QRCODE"), data, options);
        ASSERT_EQ(int(rows.size()), s.MatrixRows);
        for (int y = 0; y < s.MatrixRows; ++y) {
            std::string ours;
            for (int x = 0; x < s.MatrixColumns; ++x) ours += s.Matrix[size_t(y) * s.MatrixColumns + x] ? '1' : '0';
            EXPECT_EQ(rows[size_t(y)].substr(0, ours.size()), ours) << "row " << y;
        }
    }
    // A character Shift-JIS cannot hold in Shift-JIS mode, or data beyond the symbol: refused.
    EXPECT_TRUE(EncodeBarcode(Req(bsQRCode, QString(8000, QLatin1Char('9')))).Refused);
}

TEST(BarcodeEncoder, EverySampleEncodes) {
    for (int symbology = 0; symbology < kSymbologyCount; ++symbology) {
        SCOPED_TRACE(symbology);
        TBarcodeRequest empty = Req(symbology, {});
        const TBarcodeSymbol s = EncodeBarcode(SampleRequest(empty));
        EXPECT_FALSE(s.Refused);
        EXPECT_FALSE(s.BadChars);
    }
}
