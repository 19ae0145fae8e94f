/*
 * Turns delimited and fixed-length text files into typed rows for the database engine. The
 * provider finds the file and its schema, and the row reader settles the encoding, decodes the
 * text and walks all records once to fix field names, types and sizes. It then rewinds and
 * converts one record per call. Records pass between these steps as views into the decoded text or
 * into buffers reused for the next record, so they must be used before the next one is read.
 * Faults in the data do not stop the reading: they become warnings, and a value that does not fit
 * its type stays text.
 */
#include "merge/TextTable.h"

#include "foundation/Codec.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTime>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>

namespace {

// ---- decoding ----

struct TDecoded {
    QString Text;
    // Stays 0 when one of the fast whole-text decoders succeeds, since they accept a text only
    // without a bad byte.
    int BadBytes = 0;
    int FirstBadLine = 0;  // 1-based, 0 when none
};

// Decodes a piece of text in one go, putting replacement characters where bytes cannot be read,
// and sets bad to how many there were.
QString decodeWith(QByteArrayView bytes, TTextEncoding encoding, int* bad) {
    *bad = 0;
    switch (encoding) {
        case TTextEncoding::Cp932:
            return cp932::Decode(bytes, bad);
        case TTextEncoding::Utf8: {
            // Stateless, so a character broken off at the end of the piece counts as an error at
            // once and is not held back for a later call.
            QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QString s = d.decode(bytes);
            if (d.hasError()) {
                // Replacement characters that the bytes did not spell out themselves.
                const int produced = static_cast<int>(s.count(QChar(0xFFFD)));
                // A file may hold a genuine U+FFFD, spelled EF BF BD. With one of those and one
                // bad byte, produced is 2 and literal is 1, so one bad byte is reported. The
                // minimum of 1 keeps an error from being counted as none.
                const int literal = static_cast<int>(QByteArrayView(bytes).count("\xEF\xBF\xBD"));
                *bad = std::max(1, produced - literal);
            }
            return s;
        }
        case TTextEncoding::Utf16LE: {
            QStringDecoder d(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
            QString s = d.decode(bytes);
            if (d.hasError()) *bad = std::max<int>(1, static_cast<int>(s.count(QChar(0xFFFD))));
            return s;
        }
    }
    return {};
}

// Decodes line by line (a line feed is never part of a CP932 or UTF-8 character), so that a
// bad byte is reported with its line.
// CP932 through a table of every single byte and byte pair (built once from the codec), for
// files without a bad byte; 0xFFFF marks what is not a whole character.
struct TCp932Table {
    // Also tells lead bytes apart: a byte that is no character by itself has 0xFFFF here, and only
    // such bytes get entries in Pairs.
    char16_t Single[256];
    // Indexed by lead << 8 | trail, so the bytes 83 5C are found at 0x835C. Entries that are never
    // filled in keep the mark for no character.
    std::vector<char16_t> Pairs = std::vector<char16_t>(65536, 0xFFFF);
    TCp932Table() {
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            int bad = 0;
            const QString s = cp932::Decode(QByteArrayView(&c, 1), &bad);
            // Only a result of exactly one UTF-16 unit is stored, which lets the fast decoder
            // write one unit per table hit.
            Single[b] = !bad && s.size() == 1 && s[0] != QChar(0xFFFD) ? s[0].unicode() : char16_t{0xFFFF};
        }
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            // A byte that is a whole character, such as a half-width katakana, cannot start a
            // pair; the decoder would never look the pair up.
            if (Single[lead] != 0xFFFF) continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                int bad = 0;
                const QString s = cp932::Decode(QByteArrayView(pair, 2), &bad);
                if (!bad && s.size() == 1 && s[0] != QChar(0xFFFD)) Pairs[static_cast<size_t>(lead << 8 | trail)] = s[0].unicode();
            }
        }
    }
};

// The whole text when every byte is part of a character; false at the first that is not.
bool decodeCp932Fast(QByteArrayView bytes, QString& out) {
    // Built on the first call and shared afterwards; the language makes this initialization happen
    // once even when several threads arrive together.
    static const TCp932Table table;
    // Each character takes at least one byte and gives one unit, so this size is enough and the
    // writes through o need no bounds test. The surplus is cut off at the end.
    out.resize(bytes.size());
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype k = 0;
    for (qsizetype i = 0; i < n;) {
        if (i + 8 <= n) {  // eight ASCII bytes at once
            uint64_t eight;
            std::memcpy(&eight, p + i, 8);
            // Tests the top bit of all eight bytes together. i is at the start of a character
            // whenever the loop comes round, so a trail byte below 0x80, as in 83 5C, is not taken
            // for ASCII: it was consumed with its lead.
            if (!(eight & 0x8080808080808080ULL)) {
                for (int b = 0; b < 8; ++b) o[k + b] = p[i + b];
                i += 8;
                k += 8;
                continue;
            }
        }
        const unsigned char b = p[i];
        if (b < 0x80) {
            o[k++] = b;
            ++i;
            continue;
        }
        const char16_t single = table.Single[b];
        if (single != 0xFFFF) {
            o[k++] = single;
            ++i;
            continue;
        }
        // A lead byte with nothing after it. On this and the next failure out holds a partly
        // filled text, which decodeLines clears before it decodes again.
        if (i + 1 >= n) return false;
        const char16_t c = table.Pairs[static_cast<size_t>(b << 8 | p[i + 1])];
        if (c == 0xFFFF) return false;
        o[k++] = c;
        i += 2;
    }
    out.truncate(k);
    return true;
}

// Walks strict UTF-8 (no overlong forms, surrogates or code points past U+10FFFF), handing
// every code point to take; false at the first byte that is not part of a character.
// nonAscii: any character past ASCII. Runs of ASCII are checked eight bytes at a time.
template <class Sink>
bool walkStrictUtf8(QByteArrayView bytes, bool* nonAscii, Sink&& take) {
    *nonAscii = false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            uint64_t eight;
            // Copied rather than read through a cast pointer, because p + i need not be aligned
            // for a 64-bit value.
            std::memcpy(&eight, p + i, 8);
            if (!(eight & 0x8080808080808080ULL)) {
                for (int b = 0; b < 8; ++b) take(char32_t{p[i + b]});
                i += 8;
                continue;
            }
        }
        const unsigned char c = p[i];
        if (c < 0x80) {
            take(char32_t{c});
            ++i;
            continue;
        }
        *nonAscii = true;
        int len;
        char32_t cp;
        // The lead byte gives the length and the top bits of the code point. C0 and C1 could only
        // start overlong two-byte forms, so the range begins at C2 and two-byte characters need no
        // check further down.
        if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07;
        else return false;
        // A character cut off by the end of the bytes is an error, and the test keeps the loop
        // below from reading past them.
        if (i + len > n) return false;
        for (int m = 1; m < len; ++m) {
            if ((p[i + m] & 0xC0) != 0x80) return false;
            // Six bits are added per byte: E3 81 82 starts as 3, becomes 0xC1 and ends as 0x3042.
            cp = cp << 6 | (p[i + m] & 0x3F);
        }
        // The value is checked after it is put together: E0 9F BF comes to 0x7FF, which fits in
        // two bytes and is refused. take has already received the characters before such a
        // failure, so a sink must be ready to discard them.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        take(cp);
        i += len;
    }
    return true;
}

// Strict UTF-8 decoded in the same pass that checks it; false at the first byte that is not
// part of a character (out is then unusable).
bool decodeStrictUtf8(QByteArrayView bytes, QString& out, bool* nonAscii) {
    out.resize(bytes.size());  // never more UTF-16 units than bytes
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    qsizetype k = 0;
    const bool ok = walkStrictUtf8(bytes, nonAscii, [&](char32_t cp) {
        if (cp >= 0x10000) {
            // Code points past U+FFFF become two units: for U+1F600 the rest is 0xF600, whose
            // upper ten bits give D83D and lower ten DE00. Four bytes were read for these two
            // units, so the buffer still suffices.
            o[k++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            o[k++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            o[k++] = static_cast<char16_t>(cp);
        }
    });
    out.truncate(k);
    return ok;
}

// Decodes line by line (a line feed is never part of a CP932 or UTF-8 character), so that a
// bad byte is reported with its line; a file without bad bytes is decoded whole.
TDecoded decodeLines(QByteArrayView bytes, TTextEncoding encoding) {
    TDecoded out;
    if (encoding == TTextEncoding::Utf16LE) {
        out.Text = decodeWith(bytes, encoding, &out.BadBytes);
        if (out.BadBytes) {
            // UTF-16 is decoded whole, because the byte 0A may be half of another character. The
            // line is found afterwards by counting the line feeds before the first replacement
            // character.
            const qsizetype at = out.Text.indexOf(QChar(0xFFFD));
            out.FirstBadLine = 1 + static_cast<int>(QStringView(out.Text).left(std::max<qsizetype>(at, 0)).count(QLatin1Char('\n')));
        }
        return out;
    }
    // Tried first because most of the cost is saved when it succeeds. On failure the text is
    // decoded a second time, line by line, to learn where the bad bytes are.
    if (encoding == TTextEncoding::Cp932 && decodeCp932Fast(bytes, out.Text)) return out;
    bool nonAscii = false;
    if (encoding == TTextEncoding::Utf8 && decodeStrictUtf8(bytes, out.Text, &nonAscii)) return out;
    // Drops what a failed fast attempt left behind; the loop below only appends.
    out.Text.clear();
    out.Text.reserve(bytes.size());
    int line = 1;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        // The line feed stays with its line, so the pieces join up to the full text. A last line
        // without one runs to the end of the bytes.
        end = end < 0 ? bytes.size() : end + 1;
        int bad = 0;
        out.Text += decodeWith(bytes.sliced(start, end - start), encoding, &bad);
        if (bad) {
            out.BadBytes += bad;
            if (!out.FirstBadLine) out.FirstBadLine = line;
        }
        ++line;
        start = end;
    }
    return out;
}

// ---- records ----

struct TRecord {
    // The line of the file the record was cut from, kept because empty lines make it differ from
    // the record's place in the list.
    int Line = 0;
    std::vector<QString> Values;
};

bool isLineEnd(QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); }

// The first position from i on (at most n) holding a, a line feed or a carriage return: eight
// characters at a time where the processor allows, since most of a table's time goes here.
qsizetype findStop(const char16_t* s, qsizetype i, qsizetype n, char16_t a) {
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi16(static_cast<short>(a));
    const __m128i lf = _mm_set1_epi16('\n');
    const __m128i cr = _mm_set1_epi16('\r');
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, va), _mm_cmpeq_epi16(v, lf)), _mm_cmpeq_epi16(v, cr));
        // Each matching character sets two neighbouring bits, since the mask has one bit per byte.
        // A first hit on the fourth character sets bits 6 and 7; the lowest, 6, halved gives index
        // 3.
        const int mask = _mm_movemask_epi8(hit);
        if (mask) return i + (__builtin_ctz(static_cast<unsigned>(mask)) >> 1);
    }
#endif
    // Takes the last few characters that do not fill a block, or the whole search without SSE2.
    // When nothing is found the result is n, which callers use as the end of the text.
    for (; i < n; ++i)
        if (s[i] == a || s[i] == u'\n' || s[i] == u'\r') return i;
    return n;
}

// Walks the records of a delimited text. Values are views into the text itself; only a value
// spelled with doubled quotes, or with text after its closing quote, is put together in one of
// the scanner's own buffers (one per position in the record), so a record costs no allocation.
class TDelimitedScanner {
public:
    // Keeps only a view, so the text must stay alive and unchanged for as long as the scanner or
    // values it handed out are in use.
    TDelimitedScanner(QStringView text, QChar sep, std::optional<QChar> quote) : m_s(text), m_sep(sep), m_quote(quote) {}

    // The next record's values and the line it starts on; false after the last. unclosed(line)
    // is called for a quote opened on that line that the text never closes.
    template <class F>
    bool Next(std::vector<QStringView>& values, int& recordLine, F&& unclosed) {
        const char16_t* const s = m_s.utf16();
        const qsizetype n = m_s.size();
        const char16_t sep = m_sep.unicode();
        const bool quoting = m_quote.has_value();
        const char16_t q = quoting ? m_quote->unicode() : 0;
        qsizetype i = m_i;
        int line = m_line;
        // Steps over one line end, whether CR, LF or CR LF, so that a CR LF pair counts as one
        // line.
        auto lineEnd = [&](qsizetype at) {
            if (at < n && s[at] == u'\r') ++at;
            if (at < n && s[at] == u'\n') ++at;
            return at;
        };
        while (i < n && (s[i] == u'\n' || s[i] == u'\r')) {  // an empty line holds no record
            i = lineEnd(i);
            ++line;
        }
        // The position is stored here too, so a further call after the last record gives false
        // again.
        if (i >= n) {
            m_i = i;
            m_line = line;
            return false;
        }
        recordLine = line;
        values.clear();
        for (;;) {
            // The value's place in the record, which also picks its buffer. Two values of one
            // record therefore never share a buffer.
            const size_t k = values.size();
            QStringView quoted;
            QString* built = nullptr;  // the value put together, when it had to be
            // A quote counts only as the first character of a value; in ab"c it is ordinary text,
            // because the unquoted search looks for the separator and line ends alone.
            if (quoting && i < n && s[i] == q) {
                const int openedAt = line;
                qsizetype from = ++i;
                bool closed = false;
                while ((i = findStop(s, i, n, q)) < n) {
                    const char16_t c = s[i];
                    if (c == q) {
                        if (i + 1 < n && s[i + 1] == q) {
                            // built is set at the first doubled quote and stays valid for the rest
                            // of the value, since no other buffer is requested before the value is
                            // finished. truncate(0) keeps the storage for reuse.
                            if (!built) {
                                built = &buffer(k);
                                built->truncate(0);
                            }
                            // For "a""b" this appends a and one quote, and from moves on to b,
                            // which is appended when the closing quote is found.
                            built->append(m_s.sliced(from, i - from)).append(QChar(q));
                            i += 2;
                            from = i;
                            continue;
                        }
                        closed = true;
                        break;
                    }
                    // Line ends inside quotes belong to the value but still count as lines. In a
                    // CR LF pair only the LF is counted; a CR alone counts by itself.
                    if (c == u'\n' || (c == u'\r' && (i + 1 >= n || s[i + 1] != u'\n'))) ++line;
                    ++i;
                }
                // Appends the piece since the last doubled quote. Without a closing quote i is n,
                // so the value takes in the rest of the text.
                if (built) built->append(m_s.sliced(from, i - from));
                else quoted = m_s.sliced(from, i - from);
                if (closed) ++i;
                else unclosed(openedAt);
            }
            // Unquoted text, or what follows a closing quote, up to the separator.
            const qsizetype from = i;
            i = findStop(s, i, n, sep);
            const QStringView tail = m_s.sliced(from, i - from);
            if (built) {
                built->append(tail);
                // A view of the buffer, good until the next call of Next, which may overwrite it.
                values.push_back(*built);
            } else if (quoted.isEmpty()) {
                values.push_back(tail);
            } else if (tail.isEmpty()) {
                values.push_back(quoted);
            } else {
                // Quoted text followed by more text, as in "ab"cd, is not contiguous in the
                // source, so abcd has to be put together. built is null here, so buffer k is still
                // free.
                QString& b = buffer(k);
                b.truncate(0);
                b.append(quoted).append(tail);
                values.push_back(b);
            }
            if (i < n && s[i] == sep) {
                // Going round again after a separator means that a, at the end of a line gives two
                // values, the second empty.
                ++i;
                continue;
            }
            if (i < n) {
                i = lineEnd(i);
                ++line;
            }
            break;
        }
        m_i = i;
        m_line = line;
        return true;
    }

private:
    // Buffers keep their characters when the vector grows (a moved QString keeps its data).
    QString& buffer(size_t k) {
        // Grows on demand to the widest record that needs buffers; it does not shrink, so later
        // records reuse them.
        if (m_buffers.size() <= k) m_buffers.resize(k + 1);
        return m_buffers[k];
    }

    QStringView m_s;
    QChar m_sep;
    std::optional<QChar> m_quote;
    qsizetype m_i = 0;
    // Lines of the file rather than records: empty lines and line ends inside quotes are counted
    // as well.
    int m_line = 1;
    std::vector<QString> m_buffers;
};

// ---- values ----

// "-"?, "0" or digits without a leading zero, then optionally "." and digits.
bool isDecimal(QStringView v) {
    qsizetype i = 0;
    const qsizetype n = v.size();
    if (i < n && v[i] == QLatin1Char('-')) ++i;
    // isDigit also accepts the digits of other scripts, so the comparison with 9 limits it to
    // ASCII. An empty text or a lone minus sign fails here.
    if (i >= n || !v[i].isDigit() || v[i].unicode() > '9') return false;
    // After a leading zero only a point may follow. 007 is therefore no number and its column
    // stays text, which preserves the zeros of codes, while 0.5 passes.
    if (v[i] == QLatin1Char('0')) {
        ++i;
    } else {
        while (i < n && v[i].unicode() >= '0' && v[i].unicode() <= '9') ++i;
    }
    if (i == n) return true;
    // A point needs at least one digit behind it, so 1. is refused.
    if (v[i] != QLatin1Char('.') || ++i >= n) return false;
    while (i < n && v[i].unicode() >= '0' && v[i].unicode() <= '9') ++i;
    return i == n;
}

// Counts digits from the first one that is not zero, with sign and point skipped: 0.0012 has 2 and
// 100 has 3.
int significantDigits(QStringView v) {
    int n = 0;
    bool leading = true;
    for (QChar c : v) {
        if (!c.isDigit()) continue;
        if (leading && c == QLatin1Char('0')) continue;
        leading = false;
        ++n;
    }
    return n;
}

// A column's type guessed from its values, one at a time.
struct TColumnGuess {
    // AllInteger and AllDecimal mean that no value has disproved them yet, and once false they
    // stay false. Any separates a column of numbers from one that is empty throughout, where both
    // are still true.
    bool AllInteger = true, AllDecimal = true, AnyPoint = false, Memo = false, Any = false;
    int Longest = 0;

    // Empty values say nothing about the type, because they are read as null in a column of any
    // type.
    void Add(QStringView v) {
        if (v.isEmpty()) return;
        Any = true;
        // A value of n characters has at most 2n CP932 bytes: one that cannot be longer than
        // the longest so far (at most 255) needs no counting.
        if (v.size() * 2 > Longest) {
            const int bytes = Cp932ByteLength(v);
            Longest = std::max(Longest, bytes);
            if (bytes > 255) Memo = true;
        }
        if (!Memo && std::any_of(v.begin(), v.end(), isLineEnd)) Memo = true;
        if (AllDecimal) {
            // A double holds 15 significant decimal digits reliably. A longer number would change
            // when converted, so its column is kept as text.
            if (!isDecimal(v) || significantDigits(v) > 15) {
                AllDecimal = AllInteger = false;
            } else if (v.contains(QLatin1Char('.'))) {
                AnyPoint = true;
                AllInteger = false;
            } else if (AllInteger) {
                bool ok = false;
                (void)v.toInt(&ok);
                // Beyond 32 bits a whole number no longer fits ftInteger, though the column may
                // still become ftFloat.
                if (!ok) AllInteger = false;
            }
        }
    }
    // Whole numbers outside 32 bits make a float column only if some other value has a point:
    // 3000000000 with 2.5 gives ftFloat, with 1 it gives ftString of size 10. A column without
    // values becomes ftString of size 1.
    uint8_t Type(int* size) const {
        *size = 0;
        if (Any && AllInteger) return ftInteger;
        if (Any && AllDecimal && AnyPoint) return ftFloat;
        if (Memo) return ftMemo;
        *size = std::max(Longest, 1);
        return ftString;
    }
};

// The first form that fits the whole text and names a real date wins. 2024/2/30 passes none of
// them, and in the kanji form the QDate built from such numbers is itself invalid.
QDate parseDate(const QString& t) {
    static const char* const forms[] = {"yyyy/M/d", "yyyy-M-d", "yyyy.M.d", "yyyyMMdd"};
    for (const char* f : forms) {
        const QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid()) return d;
    }
    static const QRegularExpression kanji(QStringLiteral(u"^(\\d{4})年(\\d{1,2})月(\\d{1,2})日$"));
    const auto m = kanji.match(t);
    if (m.hasMatch()) return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return {};
}

QTime parseTime(const QString& t) {
    static const char* const forms[] = {"H:mm:ss", "H:mm", "H:mm:ss.zzz"};
    for (const char* f : forms) {
        const QTime tm = QTime::fromString(t, QLatin1String(f));
        if (tm.isValid()) return tm;
    }
    return {};
}

// A text converted to a field type; an invalid QVariant when it does not convert.
QVariant convert(const QString& raw, uint8_t type);

// The same into a row value; false when it does not convert. Whole numbers and plain numbers,
// the values of inferred columns, convert without a copy of the text.
bool convertInto(QStringView raw, uint8_t type, TRowValue& out) {
    // raw must not be empty, since the integer branch looks at its first character at once.
    // ReadValues turns empty values into null before it comes here.
    const int category = FieldCategory(type);
    if (category == fcText || category == fcMemo) {
        out.SetText(raw);
        return true;
    }
    if (category == fcInteger) {
        // Plain digits (the values of an inferred column) are read here; everything else as Qt reads it.
        if (raw.size() <= 18) {
            const char16_t* p = raw.utf16();
            const qsizetype n = raw.size();
            const bool negative = p[0] == u'-';
            qsizetype i = negative ? 1 : 0;
            qint64 v = 0;
            for (; i < n && p[i] >= u'0' && p[i] <= u'9'; ++i) v = v * 10 + (p[i] - u'0');
            // True only if the text was digits to the end, with at least one. ftSmallint and
            // ftWord have narrower ranges and take the general way below.
            if (i == n && n > (negative ? 1 : 0) && type != ftSmallint && type != ftWord) {
                if (negative) v = -v;
                if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
                    out.SetInteger(v);
                    return true;
                }
            }
        }
        QStringView t = raw.trimmed();
        if (t.startsWith(QLatin1Char('+'))) t = t.sliced(1);
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        if (!ok) return false;
        qlonglong lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
        if (type == ftSmallint) lo = -32768, hi = 32767;
        if (type == ftWord) lo = 0, hi = 65535;
        // Also refuses what the quick way passed over for its size: 3000000000 is read again here
        // and found out of range.
        if (n < lo || n > hi) return false;
        out.SetInteger(n);
        return true;
    }
    if (category == fcReal && type != ftCurrency) {
        bool ok = false;
        const double d = raw.trimmed().toDouble(&ok);
        // Qt reads inf and nan as numbers; they are refused here and the value stays text.
        if (!ok || !std::isfinite(d)) return false;
        out.SetReal(d);
        return true;
    }
    // Currency, boolean, date and time values need more than one way of reading, so they take the
    // slower way through a QString and a QVariant.
    QVariant v = convert(raw.toString(), type);
    if (!v.isValid()) return false;
    if (v.typeId() == QMetaType::Double) out.SetReal(v.toDouble());
    else out.SetOther(std::move(v));
    return true;
}

QVariant convert(const QString& raw, uint8_t type) {
    const int category = FieldCategory(type);
    if (category == fcText || category == fcMemo) return raw;
    const QString t = raw.trimmed();
    switch (category) {
        case fcInteger: {
            bool ok = false;
            const qlonglong n = (t.startsWith(QLatin1Char('+')) ? t.mid(1) : t).toLongLong(&ok);
            if (!ok) return {};
            qlonglong lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
            if (type == ftSmallint) lo = -32768, hi = 32767;
            if (type == ftWord) lo = 0, hi = 65535;
            if (n < lo || n > hi) return {};
            return n;
        }
        case fcReal: {
            QString v = t;
            if (type == ftCurrency) {
                // A yen amount in CP932 text often starts with the byte 5C, which decodes to a
                // backslash but is shown as a yen sign, so both are accepted. With the commas
                // removed, ¥1,234 is read as 1234.
                if (v.startsWith(QChar(0x00A5)) || v.startsWith(QLatin1Char('\\'))) v.remove(0, 1);
                v.remove(QLatin1Char(','));
            }
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (!ok || !std::isfinite(d)) return {};
            return d;
        }
        case fcBoolean: {
            const QString v = t.toLower();
            static const QStringList yes = {QStringLiteral("true"), QStringLiteral("t"), QStringLiteral("yes"), QStringLiteral("y"),
                                            QStringLiteral("1"), QStringLiteral("-1"), QStringLiteral(".t."), QStringLiteral(u"はい")};
            static const QStringList no = {QStringLiteral("false"), QStringLiteral("f"), QStringLiteral("no"), QStringLiteral("n"),
                                           QStringLiteral("0"), QStringLiteral(".f."), QStringLiteral(u"いいえ")};
            if (yes.contains(v)) return true;
            if (no.contains(v)) return false;
            // A word in neither list is no boolean, so the value ends up as text with a warning
            // instead of turning into false.
            return {};
        }
        case fcDateTime: {
            if (type == ftTime) {
                const QTime tm = parseTime(t);
                return tm.isValid() ? QVariant(tm) : QVariant();
            }
            // The first space divides date from time: 2024/1/5 9:30 splits into 2024/1/5 and 9:30.
            const qsizetype space = t.indexOf(QLatin1Char(' '));
            const QDate d = parseDate(space < 0 ? t : t.left(space));
            if (!d.isValid()) return {};
            // A plain date field refuses a text with a time behind the date, because storing it
            // would drop the time.
            if (type == ftDate) return space < 0 ? QVariant(d) : QVariant();
            // A date alone stands for midnight in a date-and-time field.
            QTime tm(0, 0);
            if (space >= 0) {
                tm = parseTime(t.mid(space + 1).trimmed());
                if (!tm.isValid()) return {};
            }
            // UTC has no daylight saving, so each written clock time exists and is kept as it
            // stands.
            return QDateTime(d, tm, Qt::UTC);
        }
        default:
            return raw;
    }
}

// ---- schema files ----

std::optional<TTextEncoding> encodingNamed(const QString& value) {
    // A name that is not listed gives no encoding, which leaves the choice to the reader's own
    // detection. A listed one switches off the detection of unmarked UTF-8.
    const QString v = value.trimmed().toUpper();
    if (v == QLatin1String("ANSI") || v == QLatin1String("OEM") || v == QLatin1String("932") || v == QLatin1String("SHIFT_JIS") ||
        v == QLatin1String("SJIS"))
        return TTextEncoding::Cp932;
    if (v == QLatin1String("65001") || v == QLatin1String("UTF-8") || v == QLatin1String("UTF8")) return TTextEncoding::Utf8;
    if (v == QLatin1String("UNICODE") || v == QLatin1String("1200")) return TTextEncoding::Utf16LE;
    return std::nullopt;
}

uint8_t schemaIniType(const QString& name) {
    // In this format INTEGER is a 16-bit type and LONG the 32-bit one. A name that is not listed
    // gives ftUnknown, and the reader then guesses the column's type from its values.
    static const std::map<QString, uint8_t> types = {
        {QStringLiteral("BIT"), ftBoolean},       {QStringLiteral("BYTE"), ftSmallint},   {QStringLiteral("SHORT"), ftSmallint},
        {QStringLiteral("INTEGER"), ftSmallint},  {QStringLiteral("LONG"), ftInteger},    {QStringLiteral("CURRENCY"), ftCurrency},
        {QStringLiteral("SINGLE"), ftFloat},      {QStringLiteral("DOUBLE"), ftFloat},    {QStringLiteral("FLOAT"), ftFloat},
        {QStringLiteral("DECIMAL"), ftBCD},       {QStringLiteral("NUMERIC"), ftBCD},     {QStringLiteral("DATETIME"), ftDateTime},
        {QStringLiteral("DATE"), ftDateTime},     {QStringLiteral("TEXT"), ftString},     {QStringLiteral("CHAR"), ftString},
        {QStringLiteral("MEMO"), ftMemo},         {QStringLiteral("LONGCHAR"), ftMemo},
    };
    const auto it = types.find(name.toUpper());
    return it == types.end() ? uint8_t{ftUnknown} : it->second;
}

uint8_t bdeType(const QString& name) {
    static const std::map<QString, uint8_t> types = {
        {QStringLiteral("CHAR"), ftString},     {QStringLiteral("FLOAT"), ftFloat},       {QStringLiteral("NUMBER"), ftFloat},
        {QStringLiteral("BOOL"), ftBoolean},    {QStringLiteral("LONGINT"), ftInteger},   {QStringLiteral("SHORTINT"), ftSmallint},
        {QStringLiteral("DATE"), ftDate},       {QStringLiteral("TIME"), ftTime},         {QStringLiteral("TIMESTAMP"), ftDateTime},
        {QStringLiteral("BCD"), ftBCD},         {QStringLiteral("CURRENCY"), ftCurrency}, {QStringLiteral("MONEY"), ftCurrency},
    };
    // Trimmed because the name comes straight from a comma-separated list, where spaces may
    // surround it.
    const auto it = types.find(name.trimmed().toUpper());
    return it == types.end() ? uint8_t{ftUnknown} : it->second;
}

QString decodeSchemaFile(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    // IsStrictUtf8 is false for pure ASCII, so a schema file without any other character is read
    // as CP932.
    if (IsStrictUtf8(bytes)) return QString::fromUtf8(bytes);
    return cp932::Decode(bytes);
}

// The key=value lines of each section, keys upper-cased, sections in order.
std::vector<std::pair<QString, std::map<QString, QString>>> readIni(const QByteArray& bytes) {
    std::vector<std::pair<QString, std::map<QString, QString>>> sections;
    const QStringList lines = decodeSchemaFile(bytes).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            sections.push_back({line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Leaves out lines without an equals sign or with nothing before it, and entries that
        // stand before the first section.
        if (eq <= 0 || sections.empty()) continue;
        // A key repeated in a section takes its last value. Since the map sorts the keys as text,
        // COL10 comes before COL2, and callers have to put columns in order by number.
        sections.back().second[line.left(eq).trimmed().toUpper()] = line.mid(eq + 1).trimmed();
    }
    return sections;
}

bool columnIndex(const QString& key, const char* prefix, int* index) {
    const QLatin1String p(prefix);
    if (!key.startsWith(p)) return false;
    bool ok = false;
    *index = key.mid(p.size()).toInt(&ok);
    // COLNAMEHEADER begins with COL too, but the rest is no number and fails here. The upper limit
    // bounds the column numbers a schema can ask for.
    return ok && *index >= 1 && *index <= 4096;
}

}  // namespace

bool IsStrictUtf8(QByteArrayView bytes) {
    bool nonAscii = false;
    // Plain ASCII gives false although it is valid UTF-8: it says nothing about which encoding a
    // file uses.
    return walkStrictUtf8(bytes, &nonAscii, [](char32_t) {}) && nonAscii;
}

bool ReadSchemaIni(const QByteArray& ini, const QString& fileName, TTextSchema& schema) {
    for (const auto& [section, keys] : readIni(ini)) {
        // The first section named after the file wins, in any letter case. Without one the
        // caller's schema is left untouched and the result is false.
        if (section.compare(fileName, Qt::CaseInsensitive) != 0) continue;
        TTextSchema s;
        std::map<int, TTextColumn> columns;
        for (const auto& [key, value] : keys) {
            int index = 0;
            if (key == QLatin1String("COLNAMEHEADER")) {
                // Any value except false, in whatever case, means that the first record holds the
                // names.
                s.ColNameHeader = value.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
            } else if (key == QLatin1String("FORMAT")) {
                const QString f = value.toUpper();
                if (f == QLatin1String("TABDELIMITED")) s.Separator = QLatin1Char('\t');
                else if (f == QLatin1String("FIXEDLENGTH")) s.FixedLength = true;
                else if (f.startsWith(QLatin1String("DELIMITED(")) && f.endsWith(QLatin1Char(')')) && value.size() == 12)
                    s.Separator = value[10];
            } else if (key == QLatin1String("CHARACTERSET")) {
                // An unknown name clears the setting, so the encoding is detected as if the line
                // were absent.
                s.Encoding = encodingNamed(value);
            } else if (key == QLatin1String("TEXTDELIMITER")) {
                // none switches quoting off; any other value that is not exactly one character
                // leaves the quote as it was.
                if (value.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) s.Quote.reset();
                else if (value.size() == 1) s.Quote = value[0];
            } else if (columnIndex(key, "COL", &index)) {
                // The value is a name, a type and optional words: "Customer Name" Text Width 40
                // gives the name Customer Name, type ftString and width 40. Quotes are needed for
                // a name with a space, as an unquoted one ends at the first.
                TTextColumn c;
                QString rest = value;
                if (rest.startsWith(QLatin1Char('"'))) {
                    const qsizetype close = rest.indexOf(QLatin1Char('"'), 1);
                    // If the closing quote is missing, everything after the opening one is the
                    // name and no type is declared.
                    c.Name = rest.mid(1, close < 0 ? -1 : close - 1);
                    rest = close < 0 ? QString() : rest.mid(close + 1);
                } else {
                    const qsizetype space = rest.indexOf(QLatin1Char(' '));
                    c.Name = space < 0 ? rest : rest.left(space);
                    rest = space < 0 ? QString() : rest.mid(space + 1);
                }
                const QStringList words = rest.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
                if (!words.isEmpty()) c.Type = schemaIniType(words[0]);
                // Looks for Width wherever it stands and takes the word after it. A word that is
                // no number gives 0, and the clamp bounds the rest at 1048576.
                for (qsizetype w = 0; w + 1 < words.size(); ++w)
                    if (words[w].compare(QLatin1String("Width"), Qt::CaseInsensitive) == 0) c.Width = std::clamp(words[w + 1].toInt(), 0, 1 << 20);
                columns[index] = c;
            }
        }
        // The numbers only set the order: COL1 and COL3 without a COL2 become the first and second
        // columns.
        for (auto& [i, c] : columns) s.Columns.push_back(c);
        schema = s;
        return true;
    }
    return false;
}

bool ReadBdeSchema(const QByteArray& sch, TTextSchema& schema) {
    const auto sections = readIni(sch);
    if (sections.empty()) return false;
    // Only the first section is read, whatever its name, since the file was already chosen by the
    // table's name.
    const auto& keys = sections.front().second;
    TTextSchema s;
    s.ColNameHeader = false;  // the rows begin on the first line
    std::map<int, TTextColumn> columns;
    for (const auto& [key, value] : keys) {
        int index = 0;
        auto unquote = [](QString v) {
            // Three characters are the least that leave something inside the quotes, so a lone
            // quote stays as it is and three in a row become one. Either way a quote can be given
            // as the delimiter.
            if (v.size() >= 3 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) v = v.mid(1, v.size() - 2);
            return v;
        };
        if (key == QLatin1String("FILETYPE")) {
            s.FixedLength = value.compare(QLatin1String("FIXED"), Qt::CaseInsensitive) == 0;
        } else if (key == QLatin1String("SEPARATOR")) {
            const QString v = unquote(value);
            if (v.size() == 1) s.Separator = v[0];
        } else if (key == QLatin1String("DELIMITER")) {
            const QString v = unquote(value);
            if (v.size() == 1) s.Quote = v[0];
            else if (v.isEmpty()) s.Quote.reset();
        } else if (columnIndex(key, "FIELD", &index)) {
            // The parts are name, type, width, one that is not used here, and offset:
            // NAME,CHAR,20,00,15 is a text column of 20 at offset 15.
            const QStringList parts = value.split(QLatin1Char(','));
            if (parts.size() < 2) continue;
            TTextColumn c;
            c.Name = parts[0].trimmed();
            c.Type = bdeType(parts[1]);
            if (parts.size() > 2) c.Width = std::clamp(parts[2].trimmed().toInt(), 0, 1 << 20);
            // An offset that is given is never negative after the clamp, so cutFixed can take a
            // negative one to mean that the column follows the one before it.
            if (parts.size() > 4) c.Offset = std::clamp(parts[4].trimmed().toInt(), 0, 1 << 24);
            columns[index] = c;
        }
    }
    // A schema without columns counts as not found, and the caller's schema keeps its defaults.
    if (columns.empty()) return false;
    for (auto& [i, c] : columns) s.Columns.push_back(c);
    schema = s;
    return true;
}

namespace {

// The rows of a text table, converted as they are handed out. A delimited text is kept decoded
// and walked twice: once here for the field names and types, once as the engine reads; a
// fixed-length one is cut into its records first.
class TTextRowReader : public IRowReader {
public:
    TTextRowReader(const QByteArray& input, const TTextSchema& schema, const QString& name);
    const std::vector<TFieldDef>& Fields() const override { return m_fields; }
    bool ReadRow(std::vector<QVariant>& row) override;
    bool ReadValues(std::vector<TRowValue>& row) override;
    QStringList Warnings() const override;

private:
    // The next data record's values and line; false after the last.
    bool nextRecord(std::vector<QStringView>& values, int& line);
    // The last two parameters are added to rather than set in the byte-wise case, so the caller
    // starts both at 0.
    void cutFixed(QByteArrayView bytes, TTextEncoding encoding, const TTextSchema& schema, int& badBytes, int& firstBadLine);

    QString m_name;
    // The scanner and the values it returns point into this text, so it must not change after the
    // scanner is made.
    QString m_text;  // delimited: the decoded text
    // Holds a scanner exactly when the text is read as delimited; nextRecord chooses its source by
    // this.
    std::optional<TDelimitedScanner> m_scanner;
    std::vector<TRecord> m_records;  // fixed length
    size_t m_nextRecord = 0;
    bool m_skipHeader = false;
    std::vector<TFieldDef> m_fields;
    // One list reused for all records. Its views hold only until the next call of nextRecord.
    std::vector<QStringView> m_values;
    std::vector<TRowValue> m_row;  // ReadRow's values
    QStringList m_warnings;
    int m_misfits = 0;
    QString m_firstMisfit;
};

void TTextRowReader::cutFixed(QByteArrayView bytes, TTextEncoding encoding, const TTextSchema& schema, int& badBytes, int& firstBadLine) {
    int overlongLines = 0, firstOverlong = 0;
    // Cuts one line (bytes of the stored encoding, or UTF-16 characters) into the columns.
    auto cutLine = [&](auto row, int line, auto decode) {
        // An empty line gives no record, but its number was already counted by the caller, so
        // later records keep their true lines.
        if (row.isEmpty()) return;
        TRecord rec;
        rec.Line = line;
        // pos is where a column without an offset begins; reached is the furthest end of any
        // column so far. They differ when offsets go backwards or overlap.
        qsizetype pos = 0, reached = 0;
        for (const auto& c : schema.Columns) {
            const qsizetype from = c.Offset >= 0 ? c.Offset : pos;
            const qsizetype width = c.Width;
            pos = from + width;
            reached = std::max(reached, pos);
            // A line may end early: a column it only partly covers gets what is there, and one
            // beyond its end is empty.
            QString value = from < row.size() ? decode(row.sliced(from, std::min(width, row.size() - from)), line) : QString();
            while (!value.isEmpty() && value.back() == QLatin1Char(' ')) value.chop(1);  // padding
            rec.Values.push_back(std::move(value));
        }
        // With columns of 5 and 10, reached is 15, and text from there on belongs to no column.
        // Trailing blanks do not count as lost, so padded lines give no warning.
        if (row.size() > reached && !row.sliced(reached).trimmed().isEmpty()) {
            ++overlongLines;
            if (!firstOverlong) firstOverlong = line;
        }
        m_records.push_back(std::move(rec));
    };
    if (encoding == TTextEncoding::Utf16LE) {
        // Widths count characters.
        const TDecoded decoded = decodeLines(bytes, encoding);
        badBytes = decoded.BadBytes;
        firstBadLine = decoded.FirstBadLine;
        int line = 0;
        // The piece after a final line feed is empty and is dropped by cutLine.
        for (QStringView row : QStringView(decoded.Text).split(QLatin1Char('\n'))) {
            if (row.endsWith(QLatin1Char('\r'))) row.chop(1);
            cutLine(row, ++line, [](QStringView v, int) { return v.toString(); });
        }
    } else {
        // Widths count bytes of the stored encoding.
        int line = 0;
        qsizetype start = 0;
        while (start < bytes.size()) {
            qsizetype end = bytes.indexOf('\n', start);
            const qsizetype next = end < 0 ? bytes.size() : end + 1;
            if (end < 0) end = bytes.size();
            QByteArrayView row = bytes.sliced(start, end - start);
            if (row.endsWith('\r')) row.chop(1);
            start = next;
            // The bytes are cut first and decoded afterwards, so a two-byte CP932 character uses
            // two places of the width. A character split by a column border leaves an unreadable
            // byte, which is counted under this line.
            cutLine(row, ++line, [&](QByteArrayView v, int at) {
                int bad = 0;
                QString text = decodeWith(v, encoding, &bad);
                if (bad) {
                    badBytes += bad;
                    if (!firstBadLine) firstBadLine = at;
                }
                return text;
            });
        }
    }
    if (overlongLines)
        m_warnings << QStringLiteral(u"「%1」の %2 行目など %3 行は項目の幅より長く、はみ出した部分は読み込んでいません")
                          .arg(m_name)
                          .arg(firstOverlong)
                          .arg(overlongLines);
}

TTextRowReader::TTextRowReader(const QByteArray& input, const TTextSchema& schema, const QString& name) : m_name(name) {
    QByteArrayView bytes(input);
    // CP932 is the last resort: a mark at the start of the file overrides the schema, and
    // detection below runs only when there is neither.
    TTextEncoding encoding = schema.Encoding.value_or(TTextEncoding::Cp932);
    bool marked = false;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        encoding = TTextEncoding::Utf8;
        bytes = bytes.sliced(3);
        marked = true;
    } else if (bytes.startsWith("\xFF\xFE")) {
        encoding = TTextEncoding::Utf16LE;
        bytes = bytes.sliced(2);
        marked = true;
    }
    // An end-of-file mark left by old editors.
    while (encoding != TTextEncoding::Utf16LE && bytes.endsWith('\x1A')) bytes.chop(1);
    // Files written by newer programs are UTF-8 without a mark; CP932 text with any Japanese in
    // it is practically never valid UTF-8 as a whole. Tried by decoding it, which stops at the
    // first byte that is not UTF-8 (early in a CP932 file).
    QString utf8Text;
    bool utf8Decoded = false;
    if (!marked && !schema.Encoding) {
        bool nonAscii = false;
        // Pure ASCII succeeds here too but does not switch the encoding. When the file is UTF-8
        // the decoded text is kept, which saves decoding a delimited file again.
        if (decodeStrictUtf8(bytes, utf8Text, &nonAscii) && nonAscii) {
            encoding = TTextEncoding::Utf8;
            utf8Decoded = true;
        } else {
            // Releases the partial text of a failed attempt before the file is decoded another
            // way.
            utf8Text = QString();
        }
    }

    int badBytes = 0, firstBadLine = 0;
    // Without columns there are no widths to cut by, so such a file is read as delimited despite
    // the schema.
    if (schema.FixedLength && !schema.Columns.empty()) {
        cutFixed(bytes, encoding, schema, badBytes, firstBadLine);
    } else {
        if (utf8Decoded) {
            m_text = std::move(utf8Text);
        } else {
            TDecoded decoded = decodeLines(bytes, encoding);
            badBytes = decoded.BadBytes;
            firstBadLine = decoded.FirstBadLine;
            m_text = std::move(decoded.Text);
        }
        // Made only now that m_text has its final content.
        m_scanner.emplace(m_text, schema.Separator, schema.Quote);
    }
    if (badBytes)
        m_warnings.prepend(QStringLiteral(u"「%1」の %2 行目などに文字として読めないバイトがあります（%3 か所、「\uFFFD」として読み込みました）")
                               .arg(name)
                               .arg(firstBadLine)
                               .arg(badBytes));

    // Field names.
    std::vector<QString> names;
    int line = 0;
    // On an empty file there is no first record; m_skipHeader then stays false and the columns
    // come from the schema alone.
    if (schema.ColNameHeader && nextRecord(m_values, line)) {
        for (QStringView v : m_values) names.push_back(v.trimmed().toString());
        m_skipHeader = true;
    }
    for (size_t i = 0; i < schema.Columns.size(); ++i) {
        if (i >= names.size()) names.emplace_back();
        // A name in the schema replaces the one in the header, while an unnamed schema column
        // keeps the header's.
        if (!schema.Columns[i].Name.isEmpty()) names[i] = schema.Columns[i].Name;
    }

    // Types: declared, or guessed from the column's values; the longest text of each column.
    std::vector<TColumnGuess> guesses;
    std::vector<int> longest;
    auto declared = [&](size_t i) { return i < schema.Columns.size() ? schema.Columns[i].Type : uint8_t{ftUnknown}; };
    while (nextRecord(m_values, line)) {
        // Records may differ in length. The longest one decides how many columns there are, so no
        // value is left without a field.
        if (m_values.size() > guesses.size()) {
            guesses.resize(m_values.size());
            longest.resize(m_values.size());
        }
        for (size_t i = 0; i < m_values.size(); ++i) {
            const uint8_t type = declared(i);
            // Only columns without a declared type are guessed. Declared text columns are merely
            // measured, and the other types need no size.
            if (type == ftUnknown) guesses[i].Add(m_values[i]);
            else if (FieldCategory(type) == fcText) longest[i] = std::max(longest[i], Cp932ByteLength(m_values[i]));
        }
    }
    const size_t columns = std::max(names.size(), guesses.size());
    names.resize(columns);
    guesses.resize(columns);
    longest.resize(columns);
    std::set<QString> seen;
    for (size_t i = 0; i < columns; ++i) {
        // Names are compared in upper case, so a header of Name,NAME gives Name and F2. An empty
        // name is replaced in the same way.
        if (names[i].isEmpty() || !seen.insert(names[i].toUpper()).second) {
            names[i] = QStringLiteral("F%1").arg(i + 1);
            seen.insert(names[i].toUpper());
        }
        uint8_t type = declared(i);
        int size = 0;
        if (type == ftUnknown) {
            type = guesses[i].Type(&size);
        } else if (FieldCategory(type) == fcText) {
            size = longest[i];
            // The declared width is a minimum: a longer value in the file raises the size, so the
            // field is wide enough for what was read.
            if (schema.Columns[i].Width > 0) size = std::max(size, schema.Columns[i].Width);
        }
        // Filling m_fields also marks the end of the first walk, which nextRecord relies on to
        // stop repeating its quote warnings.
        m_fields.push_back({names[i], type, size});
    }

    // The rows are read again from the beginning as the engine asks for them.
    if (m_scanner) m_scanner.emplace(m_text, schema.Separator, schema.Quote);
    // Rewinds the fixed-length records as the new scanner above does the delimited ones. The
    // header, if there was one, is then read once more and dropped.
    m_nextRecord = 0;
    if (m_skipHeader) nextRecord(m_values, line);
}

bool TTextRowReader::nextRecord(std::vector<QStringView>& values, int& line) {
    if (m_scanner) {
        // Quotes left open are reported on the first walk only.
        const bool report = m_fields.empty();
        return m_scanner->Next(values, line, [&](int openedAt) {
            if (report)
                m_warnings << QStringLiteral(u"「%1」の %2 行目から始まる引用符が閉じられていません（ファイルの終わりまでを一つの値として読み込みました）")
                                  .arg(m_name)
                                  .arg(openedAt);
        });
    }
    if (m_nextRecord >= m_records.size()) return false;
    const TRecord& rec = m_records[m_nextRecord++];
    line = rec.Line;
    // The views point into m_records, which is not changed after the constructor.
    values.assign(rec.Values.begin(), rec.Values.end());
    return true;
}

bool TTextRowReader::ReadValues(std::vector<TRowValue>& row) {
    int line = 0;
    if (!nextRecord(m_values, line)) return false;
    row.resize(m_fields.size());
    for (size_t i = 0; i < m_fields.size(); ++i) {
        TRowValue& out = row[i];
        const QStringView raw = i < m_values.size() ? m_values[i] : QStringView();
        // A missing value at the end of a short record and an empty one, quoted or not, both
        // become null.
        if (raw.isEmpty()) {
            out.SetNull();
        } else if (!convertInto(raw, m_fields[i].Type, out)) {
            // Kept as the text it was, so nothing is lost.
            out.SetText(raw);
            // All misfits are counted, but only the first is described, so a bad column gives one
            // warning instead of one per row.
            if (!m_misfits++)
                m_firstMisfit = QStringLiteral(u"%1 行目の「%2」の値「%3」").arg(line).arg(m_fields[i].Name, raw.left(40).toString());
        }
    }
    return true;
}

bool TTextRowReader::ReadRow(std::vector<QVariant>& row) {
    // Reads into a member so that the storage of the row values is reused from call to call.
    if (!ReadValues(m_row)) return false;
    row.resize(m_row.size());
    for (size_t i = 0; i < m_row.size(); ++i) row[i] = m_row[i].ToVariant();
    return true;
}

QStringList TTextRowReader::Warnings() const {
    // Works on a copy, because the misfit line is made anew each time. Its count grows while rows
    // are read, so the list is complete only after the last row.
    QStringList out = m_warnings;
    if (m_misfits)
        out << QStringLiteral(u"「%1」の %2 など %3 個の値は項目の型に合わないため、文字列のまま読み込みました")
                   .arg(m_name, m_firstMisfit)
                   .arg(m_misfits);
    return out;
}

}  // namespace

TTextTable ParseTextTable(const QByteArray& input, const TTextSchema& schema, const QString& name) {
    TTextRowReader reader(input, schema, name);
    TTextTable table;
    table.Fields = reader.Fields();
    // Moved into the table after each row; ReadRow sets its size and every element again, so what
    // the move leaves behind does not matter.
    std::vector<QVariant> row;
    while (reader.ReadRow(row)) table.Rows.push_back(std::move(row));
    // Taken after the last row, when the misfits of the whole table are known.
    table.Warnings = reader.Warnings();
    return table;
}

std::unique_ptr<IRowReader> OpenTextTable(const QByteArray& bytes, const TTextSchema& schema, const QString& name) {
    // The constructor already walks the whole text for names and types, so opening takes time in
    // proportion to the file even if no row is read.
    return std::make_unique<TTextRowReader>(bytes, schema, name);
}

// ---- the folder ----


TTextTableProvider::TTextTableProvider(TDatabaseKind kind, QString folder) : m_kind(kind), m_folder(std::move(folder)) {
    const QFileInfo info(m_folder);
    if (!info.exists()) throw EDBEngineError(m_folder + QStringLiteral(u"は存在しません"));
    if (!info.isDir()) throw EDBEngineError(m_folder + QStringLiteral(u"はディレクトリではありません"));
}

QStringList TTextTableProvider::TableNames() {
    QStringList filters = {QStringLiteral("*.txt")};
    // The other endings are offered for every kind except SchemaText, which lists .txt files only.
    if (m_kind != TDatabaseKind::SchemaText) filters << QStringLiteral("*.csv") << QStringLiteral("*.tab") << QStringLiteral("*.asc");
    QDir dir(m_folder);
    dir.setNameFilters(filters);
    // Hidden and system files are listed as well, since entryList leaves them out unless asked.
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    QStringList names = dir.entryList();
    SortTableNames(names);
    return names;
}

std::unique_ptr<IRowReader> TTextTableProvider::OpenTable(const QString& name) {
    const QString path = FindFileNoCase(m_folder, name);
    if (path.isEmpty()) throw EDBEngineError(QStringLiteral(u"テーブル「%1」が見つかりません").arg(name));
    TTextSchema schema;
    // schema.ini is tried first and counts only if it has a section for this file. The table's own
    // .SCH file comes next, and with neither the defaults of TTextSchema apply.
    bool found = false;
    const QString ini = FindFileNoCase(m_folder, QStringLiteral("schema.ini"));
    if (!ini.isEmpty()) found = ReadSchemaIni(ReadWholeFile(ini, QStringLiteral("schema.ini")), name, schema);
    if (!found) {
        // Only the last ending is removed, so the schema of a.b.txt is looked for as a.b.SCH.
        const QString base = QFileInfo(name).completeBaseName();
        const QString sch = FindFileNoCase(m_folder, base + QStringLiteral(".SCH"));
        if (!sch.isEmpty()) found = ReadBdeSchema(ReadWholeFile(sch, base + QStringLiteral(".SCH")), schema);
    }
    return OpenTextTable(ReadWholeFile(path, name, kMaxFileSize), schema, name);
}
