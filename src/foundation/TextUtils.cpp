#include "foundation/TextUtils.h"

#include <QFontDatabase>

#include <iterator>
#include <string>

namespace {

// Full-width forms of the half-width katakana U+FF61 (｡) … U+FF9F (ﾟ).
constexpr char16_t kKanaFull[] = {
    u'。', u'「', u'」', u'、', u'・', u'ヲ',                      // FF61-FF66
    u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ', u'ョ', u'ッ',  // FF67-FF6F
    u'ー',                                                          // FF70
    u'ア', u'イ', u'ウ', u'エ', u'オ',                              // FF71-FF75
    u'カ', u'キ', u'ク', u'ケ', u'コ',                              // FF76-FF7A
    u'サ', u'シ', u'ス', u'セ', u'ソ',                              // FF7B-FF7F
    u'タ', u'チ', u'ツ', u'テ', u'ト',                              // FF80-FF84
    u'ナ', u'ニ', u'ヌ', u'ネ', u'ノ',                              // FF85-FF89
    u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ',                              // FF8A-FF8E
    u'マ', u'ミ', u'ム', u'メ', u'モ',                              // FF8F-FF93
    u'ヤ', u'ユ', u'ヨ',                                            // FF94-FF96
    u'ラ', u'リ', u'ル', u'レ', u'ロ',                              // FF97-FF9B
    u'ワ', u'ン', u'゛', u'゜',                                     // FF9C-FF9F
};
static_assert(std::size(kKanaFull) == 0xFF9F - 0xFF61 + 1);

constexpr char16_t kVoicedMark = 0xFF9E;      // ﾞ
constexpr char16_t kSemiVoicedMark = 0xFF9F;  // ﾟ

// ｶ … ﾄ and ﾊ … ﾎ have voiced forms (ガ … ド, バ … ボ): the next code point of the full form.
bool hasVoiced(char16_t half) { return (half >= 0xFF76 && half <= 0xFF84) || (half >= 0xFF8A && half <= 0xFF8E); }
// ﾊ … ﾎ have semi-voiced forms (パ … ポ): two code points on.
bool hasSemiVoiced(char16_t half) { return half >= 0xFF8A && half <= 0xFF8E; }

// The full-width form of a printable ASCII character.
char16_t asciiFull(char16_t c) {
    switch (c) {
    case u' ': return u'　';
    case u'"': return u'”';
    case u'\'': return u'’';
    case u'`': return u'‘';
    case u'\\': return u'￥';
    case u'~': return u'～';
    default: return static_cast<char16_t>(0xFF01 + (c - 0x21));  // ！ … ｝
    }
}

// The full-width katakana for the half-width one at text[i], merging a following voiced or
// semi-voiced mark where that form exists (i then moves past the mark).
char16_t fullKana(const QString& text, qsizetype& i) {
    const char16_t c = text.at(i).unicode();
    char16_t full = kKanaFull[c - 0xFF61];
    const char16_t next = i + 1 < text.size() ? text.at(i + 1).unicode() : 0;
    if (next == kVoicedMark && hasVoiced(c)) {
        full += 1;
        ++i;
    } else if (next == kSemiVoicedMark && hasSemiVoiced(c)) {
        full += 2;
        ++i;
    }
    return full;
}

}  // namespace

int CharLength(QByteArrayView bytes) {
    int count = 0;
    for (qsizetype i = 0; i < bytes.size(); ++count)
        i += IsLeadByte(static_cast<uint8_t>(bytes[i])) ? 2 : 1;
    return count;
}

QString ToFullWidth(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text.at(i).unicode();
        // ¥ and ‾ are stored as the bytes of \ and ~.
        if (c == 0x00A5) c = u'\\';
        if (c == 0x203E) c = u'~';
        if (c >= 0x20 && c <= 0x7E) {
            out.append(QChar(asciiFull(c)));
        } else if (c >= 0xFF61 && c <= 0xFF9F) {
            out.append(QChar(fullKana(text, i)));
        } else {
            // Control characters and characters that are already two-byte.
            out.append(text.at(i));
        }
    }
    return out;
}

QString ToHalfWidth(const QString& text) {
    // The full-width ASCII forms that become their ASCII character (letters and digits aside).
    static constexpr char16_t kSymbols[] = u",.:;?!^/~|()[]{}+-=<>$%#&*@";
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        char16_t h = c;
        if (c == 0x3000) {
            h = u' ';
        } else if (c >= 0xFF01 && c <= 0xFF5E) {
            const char16_t a = static_cast<char16_t>(c - 0xFF01 + 0x21);
            if (a >= u'0' && a <= u'9')
                h = a;
            else if ((a >= u'A' && a <= u'Z') || (a >= u'a' && a <= u'z'))
                h = QChar::toUpper(a);
            else if (std::char_traits<char16_t>::find(kSymbols, std::size(kSymbols) - 1, a))
                h = a;
        } else if (c >= u'a' && c <= u'z') {
            h = static_cast<char16_t>(c - u'a' + u'A');
        } else if (c == u'￥') {
            h = u'\\';
        } else if (c == u'‘' || c == u'’' || c == u'′') {
            h = u'\'';
        } else if (c == u'“' || c == u'”' || c == u'″') {
            h = u'"';
        } else if (c == u'〓') {
            h = u'=';
        } else if (c >= 0xFF61 && c <= 0xFF9F) {
            h = fullKana(text, i);
        }
        out.append(QChar(h));
    }
    return out;
}

QString QuoteText(const QString& text) {
    if (text.isEmpty()) return QString();
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

bool AllEmpty(const QStringList& strings) {
    for (const QString& s : strings)
        if (!s.isEmpty()) return false;
    return true;
}

const QStringList& ScreenFontNames() {
    static const QStringList names = [] {
        QStringList list;
        for (const QString& family : QFontDatabase::families())
            if (!family.startsWith(QLatin1Char('@'))) list.append(family);
        return list;
    }();
    return names;
}
