/*
 * Turns the data of a barcode request into the bars of one symbol. EncodeBarcode picks the
 * encoder: the EAN/UPC one fills Modules with one '0' or '1' per module, the two-width and Code
 * 128 ones fill Widths with alternating bar and space widths, and the customer barcode fills Bars.
 * An unsupported character is usually replaced and flagged in BadChars while the symbol is still
 * built; a request that cannot be built comes back with Refused set and no bars. The layout
 * functions near the end count modules from 1, quiet zone included, and must agree with what the
 * EAN/UPC encoder writes.
 */
#include "document/barcode/BarcodeEncoder.h"

#include "document/barcode/QrEncoder.h"

#include <array>

namespace {

// EAN/UPC digit patterns: set A (odd parity, left), set B (even parity, left), set C (right).
constexpr std::array<const char*, 10> kSetA = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                               "0110001", "0101111", "0111011", "0110111", "0001011"};
constexpr std::array<const char*, 10> kSetB = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                               "0111001", "0000101", "0010001", "0001001", "0010111"};
// Each set C pattern is the complement of its set A pattern and the mirror image of its set B
// pattern: for 0, 0001101 inverts to 1110010, which reads 0100111 backwards. An edited entry must
// keep both relations.
constexpr std::array<const char*, 10> kSetC = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                               "1001110", "1010000", "1000100", "1001000", "1110100"};
// JAN13: the sets of the six left digits by the first digit ('A' or 'B').
constexpr std::array<const char*, 10> kEan13Parity = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                                      "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
// UPC-E with number system 0: the sets of the six digits by the check digit (number system 1
// swaps A and B).
constexpr std::array<const char*, 10> kUpcEParity = {"BBBAAA", "BBABAA", "BBAABA", "BBAAAB", "BABBAA",
                                                     "BAABBA", "BAAABB", "BABABA", "BABAAB", "BAABAB"};

// Code 39: nine elements (bar, space, …, bar), '1' wide.
const QString kCode39Set = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*");
// Indexed by the position in kCode39Set, so the two must keep the same order. "*" stands last, at
// 43, outside the values 0 to 42 that a check character can take.
constexpr std::array<const char*, 44> kCode39 = {
    "000110100", "100100001", "001100001", "101100000", "000110001", "100110000", "001110000", "000100101",
    "100100100", "001100100", "100001001", "001001001", "101001000", "000011001", "100011000", "001011000",
    "000001101", "100001100", "001001100", "000011100", "100000011", "001000011", "101000010", "000010011",
    "100010010", "001010010", "000000111", "100000110", "001000110", "000010110", "110000001", "011000001",
    "111000000", "010010001", "110010000", "011010000", "010000101", "110000100", "011000100", "010101000",
    "010100010", "010001010", "000101010", "010010100"};

// NW-7 (Codabar): seven elements, '1' wide.
const QString kNw7Set = QStringLiteral("0123456789-$:/.+ABCD");
// Indexed by the position in kNw7Set. The start and stop letters A to D hold 16 to 19, so a check
// value of 0 to 15 can never select one of them.
constexpr std::array<const char*, 20> kNw7 = {"0000011", "0000110", "0001001", "1100000", "0010010",
                                              "1000010", "0100001", "0100100", "0110000", "1001000",
                                              "0001100", "0011000", "1000101", "1010001", "1010100",
                                              "0010101", "0011010", "0101001", "0001011", "0001110"};

// 2 of 5: five elements, '1' wide.
constexpr std::array<const char*, 10> kTwoOfFive = {"00110", "10001", "01001", "11000", "00101",
                                                    "10100", "01100", "00011", "10010", "01010"};

// Code 128: bar and space widths of the symbol values 0 … 105; the stop symbol after them.
constexpr std::array<const char*, 106> kCode128 = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232"};
// Seven elements where the other symbols have six: since a symbol starts with a bar, the extra
// element lets the whole barcode end with a bar too.
constexpr const char* kCode128Stop = "2331112";
// Counts the symbols between the start symbol and the check symbol, including code changes, SHIFT
// and function symbols.
constexpr int kCode128MaxSymbols = 512;

// Customer barcode: three bars per code (1 long, 2 upper, 3 lower, 4 timing), by code value
// (0–9 the digits, 10 "-", 11–18 the control codes CC1–CC8).
constexpr std::array<const char*, 19> kCustomer = {"144", "114", "132", "312", "123", "141", "321",
                                                   "213", "231", "411", "414", "324", "342", "234",
                                                   "432", "243", "423", "441", "111"};
// The position decides how EncodeCustomer writes a character: 0 to 10 are code values as they
// stand, 11 and above are letters, which take two codes.
const QString kCustomerSet = QStringLiteral("0123456789-ABCDEFGHIJKLMNOPQRSTUVWXYZ");

bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

void AppendPattern(std::string& modules, const char* pattern) { modules += pattern; }

// Elements '0' narrow, '1' wide → 1/2 widths.
void AppendElements(std::vector<uint8_t>& widths, const char* pattern) {
    for (const char* p = pattern; *p; ++p) widths.push_back(*p == '1' ? 2 : 1);
}

// Digits only: others become '0' and mark the symbol.
QString DigitsOnly(const QString& data, TBarcodeSymbol& s) {
    // The length is kept, so later length checks still see the number of characters entered: "1-2"
    // becomes "102".
    QString out;
    out.reserve(data.size());
    for (QChar c : data) {
        if (IsAsciiDigit(c)) {
            out += c;
        } else {
            out += QLatin1Char('0');
            s.BadChars = true;
        }
    }
    return out;
}

// The character must be an ASCII digit, since the result indexes the pattern tables unchecked.
// Callers pass strings that went through DigitsOnly or test the characters first.
int DigitAt(const QString& s, int i) { return s.at(i).unicode() - '0'; }

// ---------------------------------------------------------------------------------------------
// EAN/UPC

// The number with its check digit: one short gets it added; full length keeps its own, which
// must be right. Answers false when the length is wrong or the given check digit is not.
bool CompleteWithCheckDigit(QString& digits, int fullLength) {
    if (digits.size() == fullLength - 1) {
        // For a full length of 13, "123456789012" has the check digit 8 and becomes
        // "1234567890128".
        digits += QChar(u'0' + Modulo10CheckDigit(digits));
        return true;
    }
    if (digits.size() != fullLength) return false;
    return DigitAt(digits, fullLength - 1) == Modulo10CheckDigit(digits.left(fullLength - 1));
}

TBarcodeSymbol EncodeEanUpc(const TBarcodeRequest& req) {
    TBarcodeSymbol s;
    s.Family = TBarcodeFamily::EanUpc;
    QString d = DigitsOnly(req.Data, s);
    std::string& m = s.Modules;
    switch (req.Symbology) {
    case bsJAN13: {
        if (!CompleteWithCheckDigit(d, 13)) break;
        // The first digit gets no bars of its own; it is told by the mix of sets A and B in the
        // next six. A leading 1 selects AABABB, so the digits at positions 1, 2 and 4 use set A
        // and those at 3, 5 and 6 use set B.
        const char* parity = kEan13Parity[DigitAt(d, 0)];
        // The quiet zones are part of the modules: 11 light ones here and 7 at the end.
        // IsGuardModule and EanTextCells count from the first of them.
        m.assign(11, '0');
        AppendPattern(m, "101");
        for (int i = 1; i <= 6; ++i) AppendPattern(m, (parity[i - 1] == 'A' ? kSetA : kSetB)[DigitAt(d, i)]);
        AppendPattern(m, "01010");
        for (int i = 7; i <= 12; ++i) AppendPattern(m, kSetC[DigitAt(d, i)]);
        AppendPattern(m, "101");
        m.append(7, '0');
        s.Text = d;
        return s;
    }
    case bsJAN8: {
        if (!CompleteWithCheckDigit(d, 8)) break;
        m.assign(7, '0');
        AppendPattern(m, "101");
        for (int i = 0; i < 4; ++i) AppendPattern(m, kSetA[DigitAt(d, i)]);
        AppendPattern(m, "01010");
        for (int i = 4; i < 8; ++i) AppendPattern(m, kSetC[DigitAt(d, i)]);
        AppendPattern(m, "101");
        m.append(7, '0');
        s.Text = d;
        return s;
    }
    case bsUPCA: {
        if (!CompleteWithCheckDigit(d, 12)) break;
        m.assign(11, '0');
        AppendPattern(m, "101");
        for (int i = 0; i < 6; ++i) AppendPattern(m, kSetA[DigitAt(d, i)]);
        AppendPattern(m, "01010");
        for (int i = 6; i < 12; ++i) AppendPattern(m, kSetC[DigitAt(d, i)]);
        AppendPattern(m, "101");
        m.append(7, '0');
        s.Text = d;
        return s;
    }
    case bsUPCE: {
        // UPC-E is requested by its full UPC-A number, not by the six digits that are drawn.
        if (!CompleteWithCheckDigit(d, 12)) break;
        const QChar ns = d.at(0);
        if (ns != QLatin1Char('0') && ns != QLatin1Char('1')) break;  // UPC-E has number systems 0 and 1 only
        // The check digit is left out here, since SuppressUpcE works on eleven digits; it returns
        // in the parity pattern and the text.
        const QString six = SuppressUpcE(d.left(11));
        if (six.isEmpty()) break;
        const int check = DigitAt(d, 11);
        const char* parity = kUpcEParity[check];
        const bool swap = ns == QLatin1Char('1');
        m.assign(7, '0');
        AppendPattern(m, "101");
        for (int i = 0; i < 6; ++i) {
            // The six digits carry the number system and the check digit through their sets. Check
            // digit 5 gives BAABBA with number system 0 and, with the test inverted, ABBAAB with
            // number system 1.
            const bool even = (parity[i] == 'B') != swap;
            AppendPattern(m, (even ? kSetB : kSetA)[DigitAt(six, i)]);
        }
        AppendPattern(m, "010101");
        m.append(7, '0');
        // The text has eight digits: 01234500006 gets the check digit 5, shortens to 123456 and is
        // shown as 01234565.
        s.Text = ns + six + d.at(11);
        return s;
    }
    default:
        break;
    }
    // Every break above ends here, so Refused covers a wrong length or check digit, a number
    // system UPC-E lacks, and a number without a six-digit form.
    s.Modules.clear();
    s.Refused = true;
    return s;
}

// ---------------------------------------------------------------------------------------------
// Two-width family

TBarcodeSymbol EncodeCode39(const TBarcodeRequest& req) {
    TBarcodeSymbol s;
    s.Family = TBarcodeFamily::TwoWidth;
    QString data = req.Data.toUpper();
    // "*" is the start and stop character: inside the data it would end the symbol early.
    if (data.contains(QLatin1Char('*'))) {
        s.Refused = true;
        return s;
    }
    int sum = 0;
    for (QChar& c : data) {
        int v = kCode39Set.indexOf(c);
        if (v < 0) {
            c = QLatin1Char('*');
            s.BadChars = true;
            // A value of 43 adds nothing modulo 43, so a replaced character does not change the
            // check character.
            v = 43;
        }
        sum += v;
    }
    QString body = data;
    // The check character is the sum of the positions modulo 43. "ABC CODE-39" sums to 182, and
    // 182 % 43 = 10 selects "A".
    if (req.CheckDigit) body += kCode39Set.at(sum % 43);
    const QString all = QLatin1Char('*') + body + QLatin1Char('*');
    for (int i = 0; i < all.size(); ++i) {
        if (i > 0) s.Widths.push_back(1);  // the narrow gap between characters
        // The lookup cannot fail: each character now comes from the set, because unknown ones were
        // replaced in the loop above.
        AppendElements(s.Widths, kCode39[kCode39Set.indexOf(all.at(i))]);
    }
    s.Text = all;
    return s;
}

TBarcodeSymbol EncodeNw7(const TBarcodeRequest& req) {
    TBarcodeSymbol s;
    s.Family = TBarcodeFamily::TwoWidth;
    const QChar start = req.StartChar.toUpper(), stop = req.StopChar.toUpper();
    auto isStartStop = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('D'); };
    QString data = req.Data.toUpper();
    bool hasStartStopLetter = false;
    for (QChar c : data) hasStartStopLetter |= isStartStop(c);
    // A to D inside the data would read as a stop character.
    if (!isStartStop(start) || !isStartStop(stop) || hasStartStopLetter) {
        s.Refused = true;
        return s;
    }
    for (QChar& c : data) {
        if (kNw7Set.indexOf(c) < 0) {
            // "0" has the value 0, so the replacement adds nothing to the check sum.
            c = QLatin1Char('0');
            s.BadChars = true;
        }
    }
    QString all = start + data;
    if (req.CheckDigit) {
        // The stop character counts in the sum although it is appended only after the check
        // character.
        int sum = kNw7Set.indexOf(stop);
        for (QChar c : all) sum += kNw7Set.indexOf(c);
        // Brings the total to a multiple of 16. For A123B the sum is 16 + 1 + 2 + 3 + 17 = 39, so
        // the check character is "9" and the total 48. The outer modulo turns 16 into 0 when the
        // sum is already a multiple.
        all += kNw7Set.at((16 - sum % 16) % 16);
    }
    all += stop;
    for (int i = 0; i < all.size(); ++i) {
        if (i > 0) s.Widths.push_back(1);
        AppendElements(s.Widths, kNw7[kNw7Set.indexOf(all.at(i))]);
    }
    s.Text = all;
    return s;
}

TBarcodeSymbol EncodeItf(const TBarcodeRequest& req) {
    TBarcodeSymbol s;
    s.Family = TBarcodeFamily::TwoWidth;
    QString d = DigitsOnly(req.Data, s);
    if (req.CheckDigit) d += QChar(u'0' + Modulo10CheckDigit(d));
    // Digits are drawn in pairs, so an odd count gets a leading zero. This comes after the check
    // digit is added, because that digit changes the count: "12345678" with its check digit 4
    // becomes "0123456784".
    if (d.size() % 2 != 0) d.prepend(QLatin1Char('0'));
    AppendElements(s.Widths, "0000");
    for (int i = 0; i + 1 < d.size(); i += 2) {
        // The first digit of a pair sets the five bars and the second the five spaces between
        // them. For "12" the patterns 10001 and 01001 interleave to the widths 2 1 1 2 1 1 1 1 2
        // 2.
        const char* bars = kTwoOfFive[DigitAt(d, i)];
        const char* spaces = kTwoOfFive[DigitAt(d, i + 1)];
        for (int k = 0; k < 5; ++k) {
            s.Widths.push_back(bars[k] == '1' ? 2 : 1);
            s.Widths.push_back(spaces[k] == '1' ? 2 : 1);
        }
    }
    AppendElements(s.Widths, "100");
    s.Text = d;
    return s;
}

// ---------------------------------------------------------------------------------------------
// Code 128

enum { kSetCodeA = 0, kSetCodeB = 1, kSetCodeC = 2 };

// Value is the symbol written for the name. A function or control name leaves the set as it is and
// has -1 in SwitchTo.
struct TCode128Name {
    const char* Name;
    int Value;
    int SwitchTo;  // the set a code change selects, or -1; -2 for SHIFT
};

// The function and code-change names of each set with their symbol values.
std::vector<TCode128Name> Code128Names(int set) {
    static const char* controls[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
                                       "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                       "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    std::vector<TCode128Name> names;
    if (set == kSetCodeA) {
        // The index in the list is the control character's own code, so "<LF>" gives 64 + 10 = 74,
        // the same value Code128CharValue gives a real line feed.
        for (int i = 0; i < 32; ++i) names.push_back({controls[i], 64 + i, -1});
        names.insert(names.end(), {{"FNC3", 96, -1}, {"FNC2", 97, -1}, {"SHIFT", 98, -2}, {"CODEC", 99, kSetCodeC},
                                   {"CODEB", 100, kSetCodeB}, {"FNC4", 101, -1}, {"FNC1", 102, -1}});
    } else if (set == kSetCodeB) {
        names = {{"DEL", 95, -1},  {"FNC3", 96, -1}, {"FNC2", 97, -1},  {"SHIFT", 98, -2},
                 {"CODEC", 99, kSetCodeC}, {"FNC4", 100, -1}, {"CODEA", 101, kSetCodeA}, {"FNC1", 102, -1}};
    } else {
        // Set C has no SHIFT, FNC2, FNC3 or FNC4. A name missing from this list is read as data,
        // so "<SHIFT>" in set C turns into seven bad characters.
        names = {{"CODEB", 100, kSetCodeB}, {"CODEA", 101, kSetCodeA}, {"FNC1", 102, -1}};
    }
    return names;
}

// The symbol value of a character in set A or B, or -1.
int Code128CharValue(QChar c, int set) {
    const ushort u = c.unicode();
    if (set == kSetCodeA) {
        // Set A places the control characters behind the printable ones: a line feed (10) becomes
        // 74, while "A" (65) becomes 33. Lower-case letters have no value in this set.
        if (u < 32) return u + 64;
        if (u < 96) return u - 32;
        return -1;
    }
    if (u >= 32 && u < 128) return u - 32;
    return -1;
}

TBarcodeSymbol EncodeCode128(const TBarcodeRequest& req) {
    TBarcodeSymbol s;
    s.Family = TBarcodeFamily::Code128;
    const QChar startChar = req.StartChar.toUpper();
    int set;
    if (startChar == QLatin1Char('A')) set = kSetCodeA;
    else if (startChar == QLatin1Char('B')) set = kSetCodeB;
    else if (startChar == QLatin1Char('C')) set = kSetCodeC;
    else {
        s.Refused = true;
        return s;
    }
    // The start symbols of sets A, B and C are 103, 104 and 105, so the set number is added
    // directly. This first value also enters the check sum.
    std::vector<int> values{103 + set};
    const QString& data = req.Data;
    int shiftedSet = -1;  // the set of the one symbol after SHIFT
    int i = 0;
    while (i < data.size()) {
        // A shift holds for one symbol only. It is taken over into current and cleared at once, so
        // the next round falls back to the set in force unless another SHIFT follows.
        const int current = shiftedSet >= 0 ? shiftedSet : set;
        const bool wasShifted = shiftedSet >= 0;
        shiftedSet = -1;
        // A function or code change written as <NAME>; a "<" without a later ">", or a name the
        // set does not know, is an ordinary character.
        if (data.at(i) == QLatin1Char('<')) {
            const int close = data.indexOf(QLatin1Char('>'), i + 1);
            // The search starts behind the "<", so a hit is at least 1 and this test only rules
            // out the -1 of a missing ">".
            if (close > 0) {
                const QString name = data.mid(i + 1, close - i - 1).toUpper();
                bool found = false;
                // The name is looked up in the set in force for this symbol, since the same name
                // can have different values: FNC4 is 101 in set A and 100 in set B.
                for (const TCode128Name& n : Code128Names(current)) {
                    if (name != QLatin1String(n.Name)) continue;
                    values.push_back(n.Value);
                    // SHIFT selects the other of sets A and B for the next symbol, while a code
                    // change replaces the set for all that follow. A code change that itself
                    // stands in the shifted place is written but leaves the set alone.
                    if (n.SwitchTo == -2) shiftedSet = current == kSetCodeA ? kSetCodeB : kSetCodeA;
                    else if (n.SwitchTo >= 0 && !wasShifted) set = n.SwitchTo;
                    found = true;
                    break;
                }
                if (found) {
                    i = close + 1;
                    continue;
                }
            }
        }
        if (current == kSetCodeC) {
            // Set C packs two digits into one symbol, "12" giving the value 12. A digit without a
            // partner cannot be drawn: "123" gives 12, then the value 0 with "?" in the text. Only
            // one character is skipped, so pairing resumes at the next one.
            if (i + 1 < data.size() && IsAsciiDigit(data.at(i)) && IsAsciiDigit(data.at(i + 1))) {
                values.push_back(DigitAt(data, i) * 10 + DigitAt(data, i + 1));
                s.Text += data.mid(i, 2);
                i += 2;
            } else {
                values.push_back(0);
                s.Text += QLatin1Char('?');
                s.BadChars = true;
                ++i;
            }
            continue;
        }
        const QChar c = data.at(i++);
        const int v = Code128CharValue(c, current);
        if (v < 0) {
            values.push_back(0);
            s.Text += QLatin1Char('?');
            s.BadChars = true;
        } else {
            values.push_back(v);
            // Control characters and DEL are encoded but left out of the readable text, as are the
            // names written in angle brackets.
            if (c.unicode() >= 32 && c.unicode() != 127) s.Text += c;
        }
    }
    // More data than the symbol holds: refused rather than silently shortened.
    if (static_cast<int>(values.size()) - 1 > kCode128MaxSymbols) {
        // A fresh symbol is returned so that none of the text or flags gathered so far come with
        // the refusal.
        TBarcodeSymbol refused;
        refused.Family = TBarcodeFamily::Code128;
        refused.Refused = true;
        return refused;
    }
    int64_t sum = values[0];
    // The start value counts once and each later symbol by its position. "AB<CODEC>1234" from set
    // B gives 104, 33, 34, 99, 12, 34; the sum 104 + 33 + 68 + 297 + 48 + 170 = 720 leaves the
    // check value 102.
    for (size_t k = 1; k < values.size(); ++k) sum += int64_t(k) * values[k];
    values.push_back(static_cast<int>(sum % 103));
    for (int v : values)
        for (const char* p = kCode128[v]; *p; ++p) s.Widths.push_back(static_cast<uint8_t>(*p - '0'));
    // The stop symbol follows the check symbol and is not part of the sum.
    for (const char* p = kCode128Stop; *p; ++p) s.Widths.push_back(static_cast<uint8_t>(*p - '0'));
    return s;
}

// ---------------------------------------------------------------------------------------------
// Customer barcode

TBarcodeSymbol EncodeCustomer(const TBarcodeRequest& req) {
    TBarcodeSymbol s;
    s.Family = TBarcodeFamily::Customer;
    std::vector<int> codes;
    for (QChar c : req.Data.toUpper()) {
        // The data field has exactly 20 codes. Characters beyond it are dropped without setting a
        // flag.
        if (codes.size() >= 20) break;
        int index = kCustomerSet.indexOf(c);
        if (index < 0) {
            // An unknown character is written as the digit 0.
            index = 0;
            s.BadChars = true;
        }
        if (index <= 10) {
            codes.push_back(index);
        } else {
            const int letter = index - 11;  // A = 0 … Z = 25
            // A letter takes a control code for its group of ten, then a digit: "A" gives 11 and
            // 0, "Z" (25) gives 13 and 5.
            codes.push_back(11 + letter / 10);
            // When the control code filled the last place, the letter's digit is dropped to keep
            // the field at 20 codes.
            if (codes.size() < 20) codes.push_back(letter % 10);
        }
    }
    while (codes.size() < 20) codes.push_back(14);
    int sum = 0;
    for (int c : codes) sum += c;
    // Makes the sum of all 21 codes a multiple of 19. "12345678-9-10-A102" fills 19 places and
    // gets one 14 as padding; the sum is 104, the check code 18 - 122 % 19 = 10, and the total 114
    // = 6 * 19.
    codes.push_back(18 - (sum + 18) % 19);
    auto add = [&s](const char* bars) {
        for (const char* p = bars; *p; ++p) s.Bars.push_back(static_cast<uint8_t>(*p - '0'));
    };
    add("0");
    add("13");
    // The 20 data codes and the check code give 21 * 3 = 63 bars between the start and stop bars.
    for (int c : codes) add(kCustomer[c]);
    add("31");
    add("0");
    return s;
}

}  // namespace

// The list is built on the first call, and later calls return the same one, so callers may keep
// the reference.
const QStringList& SymbologyNames() {
    static const QStringList names = {QStringLiteral("JAN8"),    QStringLiteral("JAN13"),  QStringLiteral("ITF"),
                                      QStringLiteral("NW7"),     QStringLiteral("Code39"), QStringLiteral("Code128"),
                                      QStringLiteral("UPC-A"),   QStringLiteral("UPC-E"),
                                      QStringLiteral(u"郵便局ｶｽﾀﾏｺｰﾄﾞ"), QStringLiteral("QR")};
    return names;
}

const QStringList& WideClassNames() {
    static const QStringList names = {QStringLiteral(u"最細線"), QStringLiteral(u"細線"), QStringLiteral(u"標準"),
                                      QStringLiteral(u"太線"), QStringLiteral(u"最太線")};
    return names;
}

TBarcodeFamily FamilyOf(int symbology) {
    switch (symbology) {
    case bsITF:
    case bsNW7:
    case bsCode39:
        return TBarcodeFamily::TwoWidth;
    case bsCode128:
        return TBarcodeFamily::Code128;
    case bsCustomer:
        return TBarcodeFamily::Customer;
    case bsQRCode:
        return TBarcodeFamily::Matrix;
    default:
        // Every other value lands here, even one that EncodeBarcode refuses, so the family does
        // not tell whether a symbology is valid.
        return TBarcodeFamily::EanUpc;
    }
}

int Modulo10CheckDigit(const QString& digits) {
    int sum = 0;
    int weight = 3;  // the rightmost digit weighs 3
    // The weights alternate from the right, so the result does not depend on leading zeros. For
    // "1234567" the sum is 21 + 6 + 15 + 4 + 9 + 2 + 3 = 60 and the check digit 0.
    for (int i = digits.size() - 1; i >= 0; --i) {
        const QChar c = digits.at(i);
        if (IsAsciiDigit(c)) sum += weight * (c.unicode() - '0');
        // Alternates 3 and 1. It runs for characters that are not digits too: they add nothing but
        // still take a place.
        weight = 4 - weight;
    }
    // The outer modulo turns 10 into 0 when the sum is already a multiple of ten; an empty string
    // gives 0 as well.
    return (10 - sum % 10) % 10;
}

QString ExpandUpcE(QChar ns, const QString& x) {
    if (x.size() != 6) return {};
    const QString m = x.left(5);
    // The last of the six digits tells where the dropped zeros belong. With number system 0,
    // 123451 gives 01210000345, 123453 gives 01230000045, 123454 gives 01234000005 and 123456
    // gives 01234500006. The result has eleven digits, without a check digit.
    switch (x.at(5).unicode()) {
    case '0':
    case '1':
    case '2':
        return ns + x.left(2) + x.at(5) + QStringLiteral("0000") + x.mid(2, 3);
    case '3':
        return ns + x.left(3) + QStringLiteral("00000") + x.mid(3, 2);
    case '4':
        return ns + x.left(4) + QStringLiteral("00000") + x.at(4);
    default:
        return ns + m + QStringLiteral("0000") + x.at(5);
    }
}

QString SuppressUpcE(const QString& a) {
    if (a.size() != 11) return {};
    // d1..d11 of the text are a[0]..a[10].
    auto d = [&a](int n) { return a.at(n - 1); };
    auto zeros = [&a](int from, int to) {
        for (int n = from; n <= to; ++n)
            if (a.at(n - 1) != QLatin1Char('0')) return false;
        return true;
    };
    QString six;
    // The first zero pattern that matches decides, and the later ones are not tried even if it
    // yields nothing. 01234500006 becomes 123456, but 01234500004 has no short form, because a
    // final 4 would be read as a different zero pattern.
    if (zeros(7, 10) && d(6) != QLatin1Char('0')) {
        // The product digit is the last UPC-E digit, which must be 5 to 9 to expand back.
        if (d(11) >= QLatin1Char('5')) six = a.mid(1, 5) + d(11);
    } else if (d(6) == QLatin1Char('0') && zeros(7, 10)) {
        // 01234000005 becomes 123454: four digits, the product digit 5, then the mark 4.
        six = a.mid(1, 4) + d(11) + QLatin1Char('4');
    } else if (zeros(5, 6) && zeros(7, 9)) {
        // 01230000045 becomes 123453: three digits, the last two product digits, then the mark 3.
        six = a.mid(1, 3) + a.mid(9, 2) + QLatin1Char('3');
    } else if (zeros(5, 8) && d(4) <= QLatin1Char('2')) {
        // 01210000345 becomes 123451: here the fourth digit, 0 to 2, moves to the end and serves
        // as the mark itself.
        six = a.mid(1, 2) + a.mid(8, 3) + d(4);
    }
    // Only a form that expands back to the same number is a UPC-E symbol of it.
    if (six.isEmpty() || ExpandUpcE(a.at(0), six) != a) return {};
    return six;
}

bool IsGuardModule(int symbology, int module) {
    auto in = [module](int a, int b) { return module >= a && module <= b; };
    switch (symbology) {
    case bsJAN13:
        // Behind the 11 quiet modules the start guard takes 12 to 14, six digits of seven modules
        // fill 15 to 56, and the centre guard follows at 57 to 61.
        return in(12, 14) || in(57, 61) || in(104, 106);
    case bsJAN8:
        return in(8, 10) || in(39, 43) || in(72, 74);
    case bsUPCA:
        // The ranges also take in the first digit (15 to 21) and the last (97 to 103), so their
        // bars count as guard bars.
        return in(12, 21) || in(57, 61) || in(97, 106);
    case bsUPCE:
        return in(8, 10) || in(53, 59);
    default:
        return false;
    }
}

const std::vector<int>& EanTextCells(int symbology) {
    // Each entry is the first module of a digit's seven-module cell, in text order. The first
    // digit sits in the left quiet zone at 1; the others start at 15, behind the start guard, and
    // at 62, behind the centre guard.
    static const std::vector<int> jan13{1, 15, 22, 29, 36, 43, 50, 62, 69, 76, 83, 90, 97};
    static const std::vector<int> jan8{11, 18, 25, 32, 44, 51, 58, 65};
    // The first and last digits are placed in the quiet zones, at 1 and 107, while the ten between
    // them sit under their own bars.
    static const std::vector<int> upca{1, 22, 29, 36, 43, 50, 62, 69, 76, 83, 90, 107};
    static const std::vector<int> upce{1, 11, 18, 25, 32, 39, 46, 60};
    static const std::vector<int> none;
    switch (symbology) {
    case bsJAN13:
        return jan13;
    case bsJAN8:
        return jan8;
    case bsUPCA:
        return upca;
    case bsUPCE:
        return upce;
    // Other symbologies get an empty list, so a loop over the cells does nothing.
    default:
        return none;
    }
}

int EanModuleCount(int symbology) {
    switch (symbology) {
    case bsJAN13:
        // 11 quiet + 3 guard + 42 + 5 centre + 42 + 3 guard + 7 quiet modules.
        return 113;
    case bsJAN8:
        // 7 quiet + 3 guard + 28 + 5 centre + 28 + 3 guard + 7 quiet modules.
        return 81;
    case bsUPCA:
        return 114;
    case bsUPCE:
        return 66;
    default:
        return 0;
    }
}

TBarcodeSymbol EncodeBarcode(const TBarcodeRequest& request) {
    switch (request.Symbology) {
    case bsJAN8:
    case bsJAN13:
    case bsUPCA:
    case bsUPCE:
        return EncodeEanUpc(request);
    case bsITF:
        return EncodeItf(request);
    case bsNW7:
        return EncodeNw7(request);
    case bsCode39:
        return EncodeCode39(request);
    case bsCode128:
        return EncodeCode128(request);
    case bsCustomer:
        return EncodeCustomer(request);
    case bsQRCode:
        return EncodeQrCode(request);
    default: {
        TBarcodeSymbol s;
        s.Refused = true;
        return s;
    }
    }
}

TBarcodeRequest SampleRequest(const TBarcodeRequest& request) {
    // Only the data and, where the encoder needs them, the start and stop characters are replaced;
    // other settings such as the check digit option stay as requested.
    TBarcodeRequest r = request;
    switch (request.Symbology) {
    case bsJAN13:
        // The last digit must be the right check digit, 8 here, or the encoder refuses the sample.
        r.Data = QStringLiteral("1234567890128");
        break;
    case bsJAN8:
        r.Data = QStringLiteral("12345670");
        break;
    case bsNW7:
        r.Data = QStringLiteral("12345");
        // Both characters are set because the encoder refuses anything outside A to D.
        r.StartChar = QLatin1Char('A');
        r.StopChar = QLatin1Char('B');
        break;
    case bsCode39:
        r.Data = QStringLiteral("ABC CODE-39");
        break;
    case bsCode128:
        r.Data = QStringLiteral("abcd CODE-128");
        // The sample has lower-case letters, which only set B can encode.
        r.StartChar = QLatin1Char('B');
        break;
    case bsITF:
        r.Data = QStringLiteral("12345678");
        break;
    case bsUPCA:
        // Eleven digits, so the encoder adds the check digit 5.
        r.Data = QStringLiteral("01234567890");
        break;
    case bsUPCE:
        // Given as an eleven-digit UPC-A number that has a short form, 123456.
        r.Data = QStringLiteral("01234500006");
        break;
    case bsCustomer:
        r.Data = QStringLiteral("12345678-9-10-A102");
        break;
    case bsQRCode:
        r.Data = QStringLiteral(u"モリバンテラ２");
        break;
    default:
        break;
    }
    return r;
}
