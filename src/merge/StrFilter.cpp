/*
 * Runs a merge macro by recursive descent over one string, computing values while it reads.
 * Control goes from run to pipeline, then chain, then item, and item comes back to pipeline for
 * parentheses and function arguments. The value on the left of a | travels down these calls as the
 * input parameter, while the read position, line number and nesting depth are members shared by
 * them all. A failure at any level throws out of the whole run, so the caller's result is assigned
 * only after the full text has been accepted.
 */
#include "merge/StrFilter.h"

#include "foundation/TextUtils.h"

#include <limits>

namespace {

QString firstLine(const QStringList& v) { return v.isEmpty() ? QString() : v.first(); }

// a + b: line i of a followed by line i of b; the longer value's extra lines as they are.
QStringList joinLines(const QStringList& a, const QStringList& b) {
    QStringList out = a;
    for (qsizetype i = 0; i < b.size(); ++i) {
        if (i < out.size()) out[i] += b[i];
        else out.append(b[i]);
    }
    return out;
}

bool isItemStart(QChar c) {
    return c == u'"' || c == u'(' || c == u'-' || IsDigit(c) || IsAlpha(c);
}

// Keeps a nesting level for the life of a scope.
struct TDepth {
    // A reference to the filter's own counter. The destructor runs on every way out of the scope,
    // exceptions included, so the many early returns in call cannot leave a level behind.
    int& depth;
    ~TDepth() { --depth; }
};

}  // namespace

void TStrFilter::Evaluate(IStrFilterInfo* info, const QStringList& macro, QStringList& result) {
    QString text;
    for (const QString& l : macro) text += l + u'\n';
    TStrFilter filter(info, std::move(text));
    result = filter.run();
}

// The number is the line reached by skipWhite, the one place that counts line feeds. A token is
// therefore reported on the line where it stands, even when the operator before it ended an
// earlier line.
void TStrFilter::fail(const QString& message) const {
    throw EStrFilterException(QString::number(line) + QStringLiteral(u"行目: ") + message);
}

void TStrFilter::skipWhite() {
    while (!atEnd()) {
        const QChar c = text.at(cur);
        if (c == u'\n') ++line;
        else if (c != u' ' && c != u'\t') return;
        ++cur;
    }
}

QStringList TStrFilter::run() {
    skipWhite();
    if (atEnd()) fail(QStringLiteral(u"マクロが定義されていません"));
    // The outermost value has no input, so a function that works on its input sees an empty list
    // here. pipeline returns at a ) or a comma it does not own; at this level nothing owns them,
    // and the check below reports them.
    QStringList value = pipeline({});
    skipWhite();
    if (!atEnd()) fail(QStringLiteral(u"「") + peek() + QStringLiteral(u"」は不要です"));
    return value;
}

QStringList TStrFilter::pipeline(const QStringList& input) {
    // Parentheses and text arguments both come back here, and call adds a level of its own, so
    // FLD("A") takes two levels: one for the call and one for its argument.
    if (++depth > kMaxDepth) fail(QStringLiteral(u"マクロの入れ子が深すぎます"));
    TDepth guard{depth};
    skipWhite();
    if (peek() == u'|') fail(QStringLiteral(u"|の前に項目がありません"));
    QStringList value = chain(input);
    for (;;) {
        skipWhite();
        // At the end of the text peek gives a null character, which matches no operator, so this
        // loop and the one in chain end there without a test of their own.
        if (peek() != u'|') return value;
        ++cur;
        skipWhite();
        if (atEnd() || peek() == u')' || peek() == u',' || peek() == u'|') fail(QStringLiteral(u"|の後に項目がありません"));
        value = chain(value);
    }
}

QStringList TStrFilter::chain(const QStringList& input) {
    skipWhite();
    if (peek() == u'+' || peek() == u'&') fail(QStringLiteral(u"+あるいは&の前に項目がありません"));
    QStringList value = item(input);
    for (;;) {
        skipWhite();
        const QChar op = peek();
        if (op != u'+' && op != u'&') return value;
        ++cur;
        skipWhite();
        if (atEnd() || peek() == u')' || peek() == u',' || peek() == u'|') fail(QStringLiteral(u"+の後に項目がありません"));
        if (peek() == u'+' || peek() == u'&') fail(QStringLiteral(u"+あるいは&の前に項目がありません"));
        const QStringList next = item(input);
        if (op == u'+') value = joinLines(value, next);
        else value += next;
    }
}

QStringList TStrFilter::item(const QStringList& input) {
    skipWhite();
    if (atEnd()) fail(QStringLiteral(u"項目がありません"));
    const QChar c = peek();
    QStringList value;
    if (c == u'"') {
        value = string();
    } else if (c == u'(') {
        ++cur;
        value = pipeline(input);
        skipWhite();
        if (peek() != u')') fail(QStringLiteral(u"「)」が必要です"));
        ++cur;
    } else if (c == u'-' || IsDigit(c)) {
        value = number();
    } else if (c == u')' || c == u',') {
        fail(QStringLiteral(u"|の後に項目がありません"));
    } else if (IsAlpha(c)) {
        value = call(input);
    } else {
        fail(QStringLiteral(u"関数名が必要です"));
    }
    // After an item: the end, an operator, a closing parenthesis or a comma.
    skipWhite();
    if (!atEnd() && !QStringView(u"&)+,|").contains(peek())) {
        if (isItemStart(peek())) fail(QStringLiteral(u"項目の間に+あるいは&がありません"));
        fail(QStringLiteral(u"項目が連続しています"));
    }
    return value;
}

QStringList TStrFilter::string() {
    if (peek() != u'"') fail(QStringLiteral(u"プログラミングエラー"));
    ++cur;
    QString s;
    for (;;) {
        if (atEnd()) fail(QStringLiteral(u"文字列が終了していません"));
        const QChar c = text.at(cur++);
        if (c == u'\n') fail(QStringLiteral(u"文字列の途中に改行があります"));
        // A quote ends the string unless another follows at once; the pair stands for one quote,
        // so "a""b" gives a"b.
        if (c != u'"') {
            s += c;
        } else if (peek() == u'"') {
            s += c;
            ++cur;
        } else {
            // One line even when it is empty: "" is a list holding an empty line, so & still adds
            // a line for it.
            return {s};
        }
    }
}

QStringList TStrFilter::number() { return {QString::number(integerArgument())}; }

// ["-"] digits as a 32-bit integer; anything else, or a number beyond 32 bits, is the number
// error.
int TStrFilter::integerArgument() {
    skipWhite();
    if (atEnd()) fail(QStringLiteral(u"関数引数が終了していません"));
    bool negative = false;
    if (peek() == u'-') {
        negative = true;
        ++cur;
    }
    if (!IsDigit(peek())) fail(QStringLiteral(u"数値がありません"));
    int64_t value = 0;
    // 2147483648 for a negative number, 2147483647 otherwise. The test after each digit keeps
    // value far inside 64 bits however many digits follow.
    const int64_t limit = negative ? -int64_t(std::numeric_limits<int32_t>::min()) : std::numeric_limits<int32_t>::max();
    while (IsDigit(peek())) {
        value = value * 10 + (peek().unicode() - u'0');
        if (value > limit) fail(QStringLiteral(u"数値がありません"));
        ++cur;
    }
    return int(negative ? -value : value);
}

void TStrFilter::expectClose() {
    skipWhite();
    if (atEnd()) fail(QStringLiteral(u"関数引数が終了していません"));
    if (peek() != u')') fail(QStringLiteral(u"「)」が必要です"));
    ++cur;
}

QStringList TStrFilter::textArguments(const QStringList& input) {
    QStringList args;
    skipWhite();
    if (atEnd()) fail(QStringLiteral(u"関数引数が終了していません"));
    if (peek() == u')') {
        ++cur;
        return args;
    }
    for (;;) {
        // An argument is a pipeline of its own over the function's input, but only its first line
        // counts. An argument without lines becomes an empty string, so the number of arguments
        // stays right.
        args.append(firstLine(pipeline(input)));
        skipWhite();
        if (atEnd()) fail(QStringLiteral(u"関数引数が終了していません"));
        const QChar c = text.at(cur++);
        if (c == u')') return args;
        if (c != u',') {
            --cur;
            fail(QStringLiteral(u"「)」が必要です"));
        }
    }
}

QStringList TStrFilter::call(const QStringList& input) {
    // The name runs up to white space or an opening parenthesis, so operators are taken into it:
    // ABC+1( is looked up, and reported, as the name ABC+1.
    const qsizetype start = cur;
    while (!atEnd() && !QStringView(u" \t\n(").contains(peek())) ++cur;
    const QString name = text.mid(start, cur - start);
    const QString upper = name.toUpper();
    static const QStringList kNames{QStringLiteral("FLD"), QStringLiteral("LT"),  QStringLiteral("RT"),
                                    QStringLiteral("XLD"), QStringLiteral("REP"), QStringLiteral("ZEN"),
                                    QStringLiteral("CAT"), QStringLiteral("EXT"), QStringLiteral("ZIP7"),
                                    QStringLiteral("JPC")};
    if (!kNames.contains(upper)) fail(name + QStringLiteral(u"という関数はありません"));
    skipWhite();
    if (peek() != u'(') fail(QStringLiteral(u"「(」が必要です"));
    ++cur;
    if (++depth > kMaxDepth) fail(QStringLiteral(u"マクロの入れ子が深すぎます"));
    TDepth guard{depth};
    const QString first = firstLine(input);

    if (upper == u"LT" || upper == u"RT") {
        // Both positions are read as plain integers, not as pipelines, so LT(1+1,3) stops at the
        // plus sign with an error.
        const int s = integerArgument();
        skipWhite();
        if (atEnd()) fail(QStringLiteral(u"関数引数が終了していません"));
        if (peek() != u',') fail(QStringLiteral(u"「,」が必要です"));
        ++cur;
        const int n = integerArgument();
        expectClose();
        if (s < 1 || n < 0) return {QString()};
        if (upper == u"LT") return {first.mid(s - 1, n)};
        const qsizetype end = first.size() - s + 1;  // one past the s-th character from the end
        if (end <= 0) return {QString()};
        // For ABCDE with s = 2 and n = 2, end is 4 and from is 2, which gives CD. When n reaches
        // past the start, from stays at 0 and the result is shorter.
        const qsizetype from = std::max<qsizetype>(0, end - n);
        return {first.mid(from, end - from)};
    }
    if (upper == u"ZEN" || upper == u"CAT") {
        expectClose();
        if (upper == u"CAT") return {input.join(QString())};
        QStringList out;
        for (const QString& l : input) out.append(ToFullWidth(l));
        return out;
    }
    if (upper == u"EXT") {
        const int n = integerArgument();
        expectClose();
        return {n >= 1 && n <= input.size() ? input[n - 1] : QString()};
    }

    const QStringList args = textArguments(input);
    // Checked before info is looked at, so a wrong number of arguments fails with or without merge
    // information.
    if (args.size() != (upper == u"REP" ? 2 : 1)) fail(QStringLiteral(u"パラメータの数が違います"));
    if (upper == u"FLD") {
        if (!info) return {};
        QStringList lines;
        if (!info->GetFieldLines(args[0], lines))
            fail(QStringLiteral(u"「%1」というフィールドがないかデータがありません").arg(args[0]));
        return lines;
    }
    if (upper == u"XLD") {
        QStringList out;
        for (const QString& l : input) {
            QString kept;
            for (QChar c : l)
                if (!args[0].contains(c)) kept += c;
            // A line that loses all its characters stays as an empty line, which keeps later
            // line-by-line joins in step.
            out.append(kept);
        }
        return out;
    }
    if (upper == u"REP") {
        const QString& from = args[0];
        const QString& to = args[1];
        if (from.size() != to.size()) fail(QStringLiteral(u"変換文字列の長さが違います"));
        QStringList out;
        for (QString l : input) {
            // Each character is looked up once, and its replacement is not looked up again: from
            // AB to BA swaps the two letters. The equal lengths checked above keep k inside to;
            // for a character repeated in from, the first place counts.
            for (QChar& c : l)
                if (const qsizetype k = from.indexOf(c); k >= 0) c = to.at(k);
            out.append(l);
        }
        return out;
    }
    // ZIP7 and JPC.
    if (!info) return {};
    if (upper == u"ZIP7") return {info->LookupZip7(first, args[0])};
    return {info->LookupCustomerCode(first, args[0])};
}
