/*
 * Runs macros through TStrFilter::Evaluate and compares either the result lines or the error
 * message. The cases sit in tables and pass through check, which handles both outcomes. Field
 * values come from TRecordInfo, an in-memory IStrFilterInfo whose postal lookups echo their
 * arguments until a dictionary is set, so the language can be tested apart from the postal data.
 * Further tests pass no info at all, nest beyond the limit, widen characters with ZEN and finally
 * repeat the lookups on TYubinDictionary.
 */
#include "merge/StrFilter.h"
#include "merge/Yubin7.h"

#include "foundation/Codec.h"

#include <gtest/gtest.h>

#include <map>

namespace {

QString S(const char16_t* s) { return QString::fromUtf16(s); }

// Fields of one record; the postal lookups go to the real dictionary.
class TRecordInfo : public IStrFilterInfo {
public:
    std::map<QString, QStringList> fields;
    // Not owned. The dictionary must outlive the info, as the last test arranges by declaring it
    // first.
    TYubinDictionary* dict = nullptr;

    bool GetFieldLines(const QString& name, QStringList& lines) override {
        auto it = fields.find(name);
        // False means the field is unknown and turns into an error with a line number. A known
        // field with no lines returns true and simply adds nothing, as 空 does.
        if (it == fields.end()) return false;
        lines = it->second;
        return true;
    }
    QString LookupZip7(const QString& address, const QString& code) override {
        // The echo shows exactly which address and code the macro handed over, such as
        // zip7(東京都千代田区霞が関,100).
        if (!dict) return QStringLiteral("zip7(") + address + u',' + code + u')';
        TYubin7 y(*dict);
        return y.FindZip7(address, code);
    }
    QString LookupCustomerCode(const QString& address, const QString& code) override {
        if (!dict) return QStringLiteral("jpc(") + address + u',' + code + u')';
        TYubin7 y(*dict);
        return y.CustomerBarcodeData(address, code);
    }
};

// One record with each shape the cases need: single values, a three-line field, a field without
// lines, a name with a full-width blank and plain letters whose positions are easy to count.
TRecordInfo record() {
    TRecordInfo info;
    info.fields[S(u"住所1")] = {S(u"東京都千代田区霞が関")};
    info.fields[S(u"住所2")] = {S(u"１丁目２番３号")};
    info.fields[S(u"郵便番号")] = {S(u"100-0013")};
    info.fields[S(u"旧番号")] = {S(u"100")};
    info.fields[S(u"メモ")] = {S(u"一"), S(u"二"), S(u"三")};
    info.fields[S(u"空")] = {};
    info.fields[S(u"名前")] = {S(u"山田　太郎")};
    info.fields[S(u"英字")] = {S(u"ABCDE")};
    return info;
}

// Macro lines → result lines, or the error message.
struct TCase {
    std::vector<const char16_t*> macro;
    std::vector<const char16_t*> lines;  // expected result lines
    const char16_t* error = nullptr;     // or the expected message
};

QStringList toList(const std::vector<const char16_t*>& v) {
    QStringList out;
    for (const char16_t* s : v) out << S(s);
    return out;
}

// Only EStrFilterException is caught; any other exception escapes and fails the whole test. The
// macro goes into each failure text, because all the cases share these few checks and the source
// position would not tell them apart.
void check(IStrFilterInfo* info, const TCase& c) {
    const QStringList macro = toList(c.macro);
    QStringList result;
    try {
        TStrFilter::Evaluate(info, macro, result);
        EXPECT_EQ(c.error, nullptr) << macro.join(u'/').toStdString() << " gave " << result.join(u'/').toStdString();
        EXPECT_EQ(result, toList(c.lines)) << macro.join(u'/').toStdString() << " gave " << result.join(u'/').toStdString();
    } catch (const EStrFilterException& e) {
        // Stops this case before the text comparison when no error was expected. It returns only
        // from check, so the remaining cases still run.
        ASSERT_NE(c.error, nullptr) << macro.join(u'/').toStdString() << ": " << e.Message().toStdString();
        EXPECT_EQ(e.Message(), S(c.error)) << macro.join(u'/').toStdString();
    }
}

TEST(StrFilter, OperatorsFunctionsAndErrors) {
    // Some results need counting. LT(2,3) on ABCDE starts at the second character and takes three,
    // BCD. RT(4,3) ends at the fourth from the right, B, and takes up to three leftwards, which
    // leaves AB. XLD removes single characters and REP swaps them by position, so REP needs two
    // strings of equal length. In XLD("zb" | LT(2,1)) the argument is worked out first and gives
    // b, so abc becomes ac.
    const TCase cases[] = {
        // Operators: + joins line by line, & appends, | feeds; | binds weakest.
        {{u"FLD(\"住所1\") + FLD(\"住所2\")"}, {u"東京都千代田区霞が関１丁目２番３号"}},
        {{u"FLD(\"住所1\") & FLD(\"住所2\")"}, {u"東京都千代田区霞が関", u"１丁目２番３号"}},
        {{u"FLD(\"郵便番号\") | XLD(\"-\")"}, {u"1000013"}},
        {{u"\"〒\" + FLD(\"郵便番号\") | ZEN()"}, {u"〒１００－００１３"}},
        {{u"FLD(\"メモ\") + \"x\""}, {u"一x", u"二", u"三"}},
        {{u"\"x\" + FLD(\"メモ\")"}, {u"x一", u"二", u"三"}},
        {{u"FLD(\"空\") + \"a\" & \"b\""}, {u"a", u"b"}},
        {{u"(\"a\" & \"b\") + (\"c\" & \"d\" & \"e\")"}, {u"ac", u"bd", u"e"}},
        {{u"\"a\" & \"b\" | CAT() + \"!\""}, {u"ab!"}},
        {{u"\"ab\" | (\"<\" + CAT()) | CAT() + \">\""}, {u"<ab>"}},
        // Strings, numbers.
        {{u"\"ab\"\"c\""}, {u"ab\"c"}},
        {{u"\"\""}, {u""}},
        {{u"007 & -0012 & 0"}, {u"7", u"-12", u"0"}},
        {{u"2147483647 & -2147483648"}, {u"2147483647", u"-2147483648"}},
        // LT, RT, EXT, CAT, XLD, REP; names in any case, blanks before "(".
        {{u"FLD(\"英字\") | LT(2,3)"}, {u"BCD"}},
        {{u"FLD(\"英字\") | RT(1,2)"}, {u"DE"}},
        {{u"FLD(\"英字\") | RT(4,3)"}, {u"AB"}},
        {{u"FLD(\"英字\") | lt (4, 10) & rt(9,1) & Lt(0,2) & LT(2,-1) & RT(1,-1) & RT(0,1)"}, {u"DE", u"", u"", u"", u"", u""}},
        {{u"FLD(\"名前\") | LT(1,2)"}, {u"山田"}},
        {{u"\"a\" & \"b\" | EXT(5)"}, {u""}},
        {{u"FLD(\"メモ\") | ext(2)"}, {u"二"}},
        {{u"FLD(\"メモ\") | CAT()"}, {u"一二三"}},
        {{u"FLD(\"メモ\") | XLD(\"一三\")"}, {u"", u"二", u""}},
        {{u"FLD(\"名前\") | REP(\"山　\", \"川 \")"}, {u"川田 太郎"}},
        {{u"\"x\" | REP(FLD(\"英字\") | LT(1,1), \"b\")"}, {u"x"}},
        // Arguments are pipelines on the call's input.
        {{u"\"abc\" | XLD(\"zb\" | LT(2,1))"}, {u"ac"}},
        // ZIP7 and JPC take the input's first line as the address.
        {{u"FLD(\"住所1\") + FLD(\"住所2\") | JPC(FLD(\"郵便番号\"))"}, {u"jpc(東京都千代田区霞が関１丁目２番３号,100-0013)"}},
        {{u"FLD(\"住所1\") | ZIP7(\"100\")"}, {u"zip7(東京都千代田区霞が関,100)"}},
        // Line feeds between items count lines; CR is no white space.
        {{u"\"a\"", u"&", u"  \"b\""}, {u"a", u"b"}},
        // Errors with their line numbers.
        // (every macro line ends in a line feed, so an error at the end is on the line after)
        {{u""}, {}, u"2行目: マクロが定義されていません"},
        {{u"  ", u"\t"}, {}, u"3行目: マクロが定義されていません"},
        {{u"\"a\"", u"&", u"FLD(\"ない\")"}, {}, u"3行目: 「ない」というフィールドがないかデータがありません"},
        {{u"\"a\" )"}, {}, u"1行目: 「)」は不要です"},
        {{u"| \"a\""}, {}, u"1行目: |の前に項目がありません"},
        {{u"\"a\" |"}, {}, u"2行目: |の後に項目がありません"},
        {{u"(\"a\" | )"}, {}, u"1行目: |の後に項目がありません"},
        {{u"+ \"a\""}, {}, u"1行目: +あるいは&の前に項目がありません"},
        {{u"\"a\" & & \"b\""}, {}, u"1行目: +あるいは&の前に項目がありません"},
        {{u"\"a\" +"}, {}, u"2行目: +の後に項目がありません"},
        {{u"\"a\" \"b\""}, {}, u"1行目: 項目の間に+あるいは&がありません"},
        {{u"\"a\" * \"b\""}, {}, u"1行目: 項目が連続しています"},
        {{u"(\"a\" &"}, {}, u"2行目: +の後に項目がありません"},
        {{u"(\"a\""}, {}, u"2行目: 「)」が必要です"},
        {{u"\"ab"}, {}, u"1行目: 文字列の途中に改行があります"},
        {{u"\"a", u"b\""}, {}, u"1行目: 文字列の途中に改行があります"},
        {{u"*"}, {}, u"1行目: 関数名が必要です"},
        {{u"\"a\" | MID(1,2)"}, {}, u"1行目: MIDという関数はありません"},
        {{u"FLD \"a\""}, {}, u"1行目: 「(」が必要です"},
        {{u"\"a\" | ZEN( \"x\")"}, {}, u"1行目: 「)」が必要です"},
        {{u"\"a\" | LT(1 2)"}, {}, u"1行目: 「,」が必要です"},
        {{u"\"a\" | LT(1,2 \"x\")"}, {}, u"1行目: 「)」が必要です"},
        {{u"\"a\" | LT(x,2)"}, {}, u"1行目: 数値がありません"},
        {{u"\"a\" | EXT(-)"}, {}, u"1行目: 数値がありません"},
        {{u"\"a\" | LT(1,4294967297)"}, {}, u"1行目: 数値がありません"},
        {{u"2147483648"}, {}, u"1行目: 数値がありません"},
        {{u"\"a\" | LT(1,"}, {}, u"2行目: 関数引数が終了していません"},
        {{u"FLD(\"住所1\""}, {}, u"2行目: 関数引数が終了していません"},
        {{u"FLD(\"住所1\", \"住所2\")"}, {}, u"1行目: パラメータの数が違います"},
        {{u"\"a\" | REP(\"a\")"}, {}, u"1行目: パラメータの数が違います"},
        {{u"FLD()"}, {}, u"1行目: パラメータの数が違います"},
        {{u"\"a\" | REP(\"ab\", \"c\")"}, {}, u"1行目: 変換文字列の長さが違います"},
        // Only the first error counts; an error behind an operator is met only when reached.
        {{u"FLD(\"ない\") & MID()"}, {}, u"1行目: 「ない」というフィールドがないかデータがありません"},
    };
    // One info serves all the cases; evaluating a macro only reads from it.
    TRecordInfo info = record();
    for (const TCase& c : cases) check(&info, c);
}

TEST(StrFilter, WithoutMergeInformationFieldsAndLookupsAreEmpty) {
    // With a null info the field gives no line at all instead of an empty one, so "a" is the only
    // result line, and an unknown name is no error.
    check(nullptr, {{u"FLD(\"ない\") & \"a\""}, {u"a"}});
    check(nullptr, {{u"\"東京都\" | ZIP7(\"100\") & JPC(\"100\")"}, {}});
    // Mistakes in the grammar are still reported, so a macro can be checked for syntax before
    // there is a record to run it on.
    check(nullptr, {{u"FLD(\"a\" \"b\")"}, {}, u"1行目: 項目の間に+あるいは&がありません"});
}

TEST(StrFilter, NestingIsLimited) {
    // Built from the limit itself, so the test stays just one level beyond it if the constant
    // changes.
    const int deep = TStrFilter::kMaxDepth + 1;
    check(nullptr, {{u"((((\"a\"))))"}, {u"a"}});
    QStringList result;
    const QString open(deep, u'('), close(deep, u')');
    try {
        TStrFilter::Evaluate(nullptr, QStringList{open + QStringLiteral("\"a\"") + close}, result);
        FAIL() << "no error";
    } catch (const EStrFilterException& e) {
        EXPECT_EQ(e.Message(), S(u"1行目: マクロの入れ子が深すぎます"));
    }
    // Function arguments nest as well.
    QString calls = QStringLiteral("\"a\"");
    // Each pass wraps the text so far in another call, so the argument of XLD again contains a
    // call, deep levels down.
    for (int i = 0; i < deep; ++i) calls = QStringLiteral("\"x\" | XLD(") + calls + u')';
    EXPECT_THROW(TStrFilter::Evaluate(nullptr, {calls}, result), EStrFilterException);
    // A macro of a million opening parentheses ends in the error, not in a stack overflow.
    EXPECT_THROW(TStrFilter::Evaluate(nullptr, {QString(1000000, u'(')}, result), EStrFilterException);
}

TEST(StrFilter, ZenOverAsciiAndHalfWidthKana) {
    QString ascii;
    for (char16_t c = 32; c <= 126; ++c) ascii += QChar(c);
    // Most characters have a direct full-width partner. The ones to watch are the quotes, which
    // become ” and ’, the grave accent, which becomes ‘, and the backslash, which becomes ￥.
    const QString expected = S(u"　！”＃＄％＆’（）＊＋，－．／０１２３４５６７８９：；＜＝＞？＠ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯ"
                               u"ＰＱＲＳＴＵＶＷＸＹＺ［￥］＾＿‘ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ｛｜｝～");
    TRecordInfo info;
    info.fields[S(u"a")] = {ascii};
    QString kana;
    for (char16_t c = 0xFF61; c <= 0xFF9F; ++c) kana += QChar(c);
    // Three lines: every half-width character in code order, the pairs that have a combined form,
    // and marks after characters that have none.
    info.fields[S(u"k")] = {kana, S(u"ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ"), S(u"ｱﾞｳﾞﾏﾟﾞ漢字ａ")};
    QStringList result;
    TStrFilter::Evaluate(&info, {S(u"FLD(\"a\") & FLD(\"k\") | zen()")}, result);
    // One line from field a and three from field k; the pipe widens all of them because it binds
    // weaker than the ampersand.
    ASSERT_EQ(result.size(), 4);
    EXPECT_EQ(result[0], expected);
    // In code order the two sound marks follow ン, which has no voiced form, so they come out as
    // separate characters at the end.
    EXPECT_EQ(result[1], S(u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜"));
    // Each pair of kana and mark shrinks to one character, so the result has half the length of
    // its input.
    EXPECT_EQ(result[2], S(u"ガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポ"));
    // No voiced form: the mark stays a separate full-width mark; two-byte characters stay.
    EXPECT_EQ(result[3], S(u"ア゛ウ゛マ゜゛漢字ａ"));
    for (const QString& l : result) {
        char32_t bad = 0;
        EXPECT_TRUE(cp932::CanEncode(l, &bad)) << l.toStdString() << " U+" << std::hex << uint32_t(bad);
        // Encoding alone could succeed by a one-way mapping; decoding back to the same text shows
        // that nothing was replaced.
        EXPECT_EQ(cp932::Decode(cp932::Encode(l)), l);
    }
}

TEST(StrFilter, PostalFunctionsOnTheDictionary) {
    TYubinDictionary dict;
    ASSERT_TRUE(dict.IsOpen());
    TRecordInfo info = record();
    info.dict = &dict;
    // The three-digit old code together with the address is enough to find the seven-digit one.
    check(&info, {{u"FLD(\"住所1\") + FLD(\"住所2\") | ZIP7(FLD(\"旧番号\"))"}, {u"1000013"}});
    // The result is the code without its hyphen, 1000013, followed directly by the numbers of
    // １丁目２番３号 as 1-2-3.
    check(&info, {{u"FLD(\"住所1\") + FLD(\"住所2\") | JPC(FLD(\"郵便番号\"))"}, {u"10000131-2-3"}});
    check(&info, {{u"FLD(\"住所1\") + FLD(\"住所2\") | JPC(\"\")"}, {u"10000131-2-3"}});
}

}  // namespace
