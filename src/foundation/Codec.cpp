#include "foundation/Codec.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace {

// One converter per direction and thread; iconv descriptors are not thread safe.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw ECodecException(QStringLiteral("iconv_open(%1, %2)").arg(QLatin1String(to), QLatin1String(from)));
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    iconv_t get() {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);  // reset the shift state
        return m_cd;
    }

private:
    iconv_t m_cd;
};

Converter& decoder() {
    thread_local Converter c("UTF-16LE", "CP932");
    return c;
}

Converter& encoder() {
    thread_local Converter c("CP932", "UTF-16LE");
    return c;
}

bool isLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

bool isAscii(QByteArrayView bytes) {
    for (char ch : bytes)
        if (static_cast<unsigned char>(ch) >= 0x80) return false;
    return true;
}

}  // namespace

namespace cp932 {

namespace {

bool encodeRun(QStringView text, QByteArray* out, char32_t* bad);

// After a kept byte, the next character must write back as exactly its bytes: one that CP932
// writes in another form (an NEC/IBM duplicate, written in Microsoft's preferred form) could
// pair with the kept byte when it is saved and read as something else. The lead byte of such a
// character is kept as well (its trail byte then reads on its own), and so on.
void keepUnstableLeads(char*& in, size_t& inLeft, QString& out, int& invalid) {
    while (inLeft >= 2 && isLead(static_cast<unsigned char>(in[0]))) {
        const QByteArrayView pair(in, 2);
        int bad = 0;
        const QString c = Decode(pair, &bad, TInvalidBytes::Replace);
        if (bad != 0) return;  // no character: the caller keeps its lead byte
        QByteArray back;
        char32_t unused = 0;
        if (encodeRun(c, &back, &unused) && back == pair) return;
        out.append(QChar(char16_t(0xF700 + static_cast<unsigned char>(in[0]))));
        ++invalid;
        ++in;
        --inLeft;
    }
}

}  // namespace

QString Decode(QByteArrayView bytes, int* invalidCount, TInvalidBytes mode) {
    if (invalidCount) *invalidCount = 0;
    if (bytes.isEmpty()) return QString();
    if (isAscii(bytes)) return QString::fromLatin1(bytes.data(), bytes.size());

    iconv_t cd = decoder().get();
    QString out;
    out.reserve(bytes.size());
    std::vector<char16_t> buf(static_cast<size_t>(bytes.size()) + 4);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = static_cast<size_t>(bytes.size());
    int invalid = 0;
    while (inLeft > 0) {
        char* outp = reinterpret_cast<char*>(buf.data());
        size_t outLeft = buf.size() * sizeof(char16_t);
        size_t r = iconv(cd, &in, &inLeft, &outp, &outLeft);
        size_t produced = (buf.size() * sizeof(char16_t) - outLeft) / sizeof(char16_t);
        out.append(reinterpret_cast<const QChar*>(buf.data()), static_cast<qsizetype>(produced));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // EILSEQ: an invalid byte; EINVAL: a lead byte cut off at the end. Replace or keep
            // one byte and go on, so that a following valid character is kept.
            const auto byte = static_cast<unsigned char>(*in);
            out.append(mode == TInvalidBytes::Keep && byte >= 0x80 ? QChar(char16_t(0xF700 + byte)) : QChar(0xFFFD));
            ++invalid;
            ++in;
            --inLeft;
            if (mode == TInvalidBytes::Keep) keepUnstableLeads(in, inLeft, out, invalid);
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    if (invalidCount) *invalidCount = invalid;
    return out;
}

QString ForDisplay(const QString& text) {
    QString shown = text;
    for (QChar& c : shown)
        if (IsKeptByte(c.unicode())) c = QChar(kKeptByteMark);
    return shown;
}

namespace {

// Converts text; on the first unconvertible character returns false and its code point.
bool encodeRun(QStringView text, QByteArray* out, char32_t* bad);

// Converts text, kept bytes as their bytes when keep is set (each run between them through
// iconv); on the first unconvertible character returns false and its code point.
bool encodeInto(const QString& text, QByteArray* out, char32_t* bad, bool keep = false) {
    if (!keep) return encodeRun(text, out, bad);
    QByteArray result;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !IsKeptByte(text.at(i).unicode())) continue;
        QByteArray run;
        if (i > start && !encodeRun(QStringView(text).mid(start, i - start), &run, bad)) return false;
        result += run;
        if (i < text.size()) result += static_cast<char>(text.at(i).unicode() - 0xF700);
        start = i + 1;
    }
    if (out) *out = std::move(result);
    return true;
}

bool encodeRun(QStringView text, QByteArray* out, char32_t* bad) {
    iconv_t cd = encoder().get();
    char* in = reinterpret_cast<char*>(const_cast<QChar*>(text.constData()));
    size_t inLeft = static_cast<size_t>(text.size()) * sizeof(QChar);
    QByteArray result;
    result.resize(text.size() * 2 + 8);
    char* outp = result.data();
    size_t outLeft = static_cast<size_t>(result.size());
    while (inLeft > 0) {
        size_t r = iconv(cd, &in, &inLeft, &outp, &outLeft);
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            qsizetype used = outp - result.data();
            result.resize(result.size() * 2);
            outp = result.data() + used;
            outLeft = static_cast<size_t>(result.size() - used);
            continue;
        }
        if (bad) {
            qsizetype pos = (in - reinterpret_cast<char*>(const_cast<QChar*>(text.constData()))) / 2;
            QChar c = text.at(pos);
            if (c.isHighSurrogate() && pos + 1 < text.size() && text.at(pos + 1).isLowSurrogate())
                *bad = QChar::surrogateToUcs4(c, text.at(pos + 1));
            else
                *bad = c.unicode();
        }
        return false;
    }
    if (out) {
        result.resize(outp - result.data());
        *out = std::move(result);
    }
    return true;
}

}  // namespace

QByteArray Encode(const QString& text) {
    if (text.isEmpty()) return QByteArray();
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) { ascii = false; break; }
    if (ascii) return text.toLatin1();
    QByteArray out;
    char32_t bad = 0;
    if (!encodeInto(text, &out, &bad, true)) throw ECodecException(UnencodableMessage(bad));
    return out;
}

bool CanEncode(const QString& text, char32_t* firstBad) {
    return encodeInto(text, nullptr, firstBad);
}

QString UnencodableMessage(char32_t codePoint) {
    // A kept byte is named by its mark, as it is shown.
    const QString ch = ForDisplay(QString::fromUcs4(&codePoint, 1));
    const QString hex = QString::number(static_cast<uint>(codePoint), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    return QStringLiteral(u"文字「%1」(U+%2) は Shift-JIS で表せないため保存できません").arg(ch, hex);
}

}  // namespace cp932
