/*
 * Decodes a whole text at construction, splits it into lines and records which of them hold
 * undecodable input. ReadEntry then walks the stored lines with m_index, one entry per call, and
 * does not go back.
 */
#include "foundation/TextLines.h"

#include "foundation/Codec.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

// Trims blanks and control characters (everything up to U+0020) from both ends.
QString trimBlanks(QStringView s) {
    // The kept range is b up to but excluding e; a text of blanks alone ends with b equal to e and
    // gives "". The ideographic space U+3000 is not trimmed.
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20) ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20) --e;
    return s.mid(b, e - b).toString();
}

}  // namespace

TTextLines::TTextLines(QIODevice* stream) { load(stream->readAll()); }

TTextLines::TTextLines(const QByteArray& bytes) { load(bytes); }

void TTextLines::load(const QByteArray& bytes) {
    static const QByteArray bom("\xEF\xBB\xBF");
    QString text;
    const bool utf8 = bytes.startsWith(bom);
    if (utf8) {
        const QByteArrayView body = QByteArrayView(bytes).sliced(bom.size());
        // Stateless makes a sequence cut off at the end count as an error now instead of waiting
        // for more input.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(body);
        // Count the replacement characters that were not in the file as such.
        static const QByteArray replacement("\xEF\xBF\xBD");
        // With three U+FFFD in the text and one spelled out in the bytes, 2 errors remain.
        m_decodeErrors = static_cast<int>(text.count(QChar(0xFFFD)) - QByteArray(body.data(), body.size()).count(replacement));
    } else {
        text = cp932::DecodeKeeping(bytes, &m_decodeErrors);
    }

    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            m_lines.append(text.mid(start, i - start));
            // CR LF is stepped over as one line end; otherwise its LF would add an empty line.
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ++i;
            start = i + 1;
        }
    }
    // Keeps a last line without a line end, while "a\n" gives one line, not two.
    if (start < n) m_lines.append(text.mid(start));
    if (m_decodeErrors == 0) return;
    // A U+FFFD spelled out in a UTF-8 file is no error of its own, but marks a line to look at.
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString& line = m_lines.at(i);
        const bool bad = utf8 ? line.contains(QChar(0xFFFD))
                              : std::any_of(line.begin(), line.end(), [](QChar c) { return cp932::IsKeptByte(c.unicode()); });
        if (bad) m_undecodableLines.append(i + 1);
    }
}

bool TTextLines::ReadEntry(QString& line, QString& key, QString& value) {
    while (m_index < m_lines.size()) {
        // The index moves past skipped lines too, so after a hit Index() is the returned line's
        // number counted from 1, as in UndecodableLines().
        const QString& s = m_lines.at(m_index++);
        if (s.isEmpty() || s.at(0) == QLatin1Char(';')) continue;
        line = s;
        // The first "=" splits: "a = b=c" gives key "a" and value "b=c".
        const qsizetype eq = s.indexOf(QLatin1Char('='));
        if (eq < 0) {
            key.clear();
            value.clear();
        } else {
            key = trimBlanks(QStringView(s).left(eq));
            value = trimBlanks(QStringView(s).mid(eq + 1));
        }
        return true;
    }
    return false;
}
