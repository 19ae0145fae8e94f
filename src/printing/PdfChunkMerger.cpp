/*
 * Joins several PDFs into one output stream. AddPart finds a part's objects through its
 * cross-reference table, shifts the numbers from 4 up past those already used and writes these
 * objects at once; of objects 1 to 3 it keeps only what Finish needs to write them after the last
 * part. The offsets in the final table come from m_written, so output has to go through put, which
 * keeps that position exact.
 */
#include "printing/PdfChunkMerger.h"

#include "foundation/Exceptions.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

[[noreturn]] void malformed() { throw Exception(QStringLiteral("TPdfChunkMerger.AddPart")); }

struct TPartObject {
    int number = 0;
    int64_t begin = 0, end = 0;  // the bytes from "N 0 obj" to the next object or the table
};

// The objects of a part, from its cross-reference table.
std::vector<TPartObject> partObjects(const QByteArray& pdf, int64_t& tableAt) {
    const qsizetype sx = pdf.lastIndexOf("startxref");
    if (sx < 0) malformed();
    bool ok = false;
    tableAt = pdf.mid(sx + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok || tableAt <= 0 || tableAt >= sx || !pdf.mid(tableAt).startsWith("xref\n")) malformed();
    const qsizetype header = pdf.indexOf('\n', tableAt + 5);
    const QList<QByteArray> range = pdf.mid(tableAt + 5, header - tableAt - 5).trimmed().split(' ');
    const int first = range.value(0).toInt(), count = range.value(1).toInt(&ok);
    // A count of at least 4 guarantees objects 1 to 3, which AddPart indexes without checking. The
    // table must also fit before startxref at 20 bytes an entry.
    if (!ok || first != 0 || count < 4 || header < 0 || header + 1 + int64_t(count) * 20 > sx) malformed();
    std::vector<TPartObject> objects;
    for (int i = 1; i < count; ++i) {
        const QByteArray entry = pdf.mid(header + 1 + int64_t(i) * 20, 20);
        // Ten offset digits, a space, five generation digits and a space put the type letter at
        // index 17. Entry 0 was skipped, so a free entry here is refused.
        if (entry.size() != 20 || entry.at(17) != 'n') malformed();
        const int64_t at = entry.left(10).toLongLong(&ok);
        if (!ok || at <= 0 || at >= tableAt) malformed();
        objects.push_back({i, at, 0});
    }
    // The table tells only where objects begin. Sorting a copy by position finds the ends while
    // the result stays ordered by number: with objects 1, 2 and 3 at 15, 400 and 90 and the table
    // at 500, the ends are 90, 500 and 400.
    std::vector<TPartObject> byPlace = objects;
    std::sort(byPlace.begin(), byPlace.end(), [](const TPartObject& a, const TPartObject& b) { return a.begin < b.begin; });
    for (size_t i = 0; i < byPlace.size(); ++i) {
        const int64_t end = i + 1 < byPlace.size() ? byPlace[i + 1].begin : tableAt;
        objects[size_t(byPlace[i].number - 1)].end = end;
    }
    return objects;
}

// Object references "N 0 R" in a dictionary, renumbered.
QByteArray renumbered(const QByteArray& dict, const std::function<int(int)>& map) {
    static const QRegularExpression ref(QStringLiteral("(?<![0-9])([0-9]+) 0 R"));
    // Latin-1 maps every byte to one character and back, so non-text bytes survive the trip
    // through QString.
    const QString text = QString::fromLatin1(dict);
    QString out;
    out.reserve(text.size() + 16);
    qsizetype last = 0;
    for (auto it = ref.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += QString::number(map(m.captured(1).toInt())) + QStringLiteral(" 0 R");
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out.toLatin1();
}

}  // namespace

bool TPdfChunkMerger::put(const QByteArray& bytes) {
    if (!m_write(bytes)) return false;
    m_written += bytes.size();
    return true;
}

bool TPdfChunkMerger::AddPart(const QByteArray& pdf) {
    int64_t tableAt = 0;
    const std::vector<TPartObject> objects = partObjects(pdf, tableAt);
    const int count = static_cast<int>(objects.size()) + 1;
    const qsizetype firstObject = pdf.indexOf("\n1 0 obj\n");
    if (!pdf.startsWith("%PDF-") || firstObject < 0) malformed();
    if (!m_started) {
        // The first part's header, up to the line break before object 1, becomes the header of the
        // output.
        if (!put(pdf.left(firstObject + 1))) return false;
        m_started = true;
    }
    // Objects 4… follow those of the parts before; 3 (the page tree) is the document's own.
    const int base = static_cast<int>(m_offsets.size()) - 4;
    // The offset list starts with four slots, so the first part keeps its numbers. If that part
    // has objects 1 to 9, the list grows to 10, base is 6 for the next part, and its object 4
    // becomes 10. References to 1 or 2 are refused.
    const auto map = [&](int n) {
        if (n == 3) return 3;
        if (n < 4 || n >= count) malformed();
        return n + base;
    };
    // Returns what follows the "N 0 obj" line, so that a new number can be written in front; an
    // offset that misses that line is refused.
    const auto body = [&](const TPartObject& o) {
        const QByteArray head = QByteArray::number(o.number) + " 0 obj\n";
        if (pdf.mid(o.begin, head.size()) != head) malformed();
        return pdf.mid(o.begin + head.size(), o.end - o.begin - head.size());
    };
    if (m_info.isEmpty()) m_info = body(objects[0]);
    const QByteArray kids = body(objects[2]);
    const qsizetype kidsAt = kids.indexOf("/Kids");
    const qsizetype kidsEnd = kids.indexOf(']', kidsAt);
    if (kidsAt < 0 || kidsEnd < 0) malformed();
    static const QRegularExpression ref(QStringLiteral("([0-9]+) 0 R"));
    for (auto it = ref.globalMatch(QString::fromLatin1(kids.mid(kidsAt, kidsEnd - kidsAt))); it.hasNext();)
        m_pages.push_back(map(it.next().captured(1).toInt()));

    m_offsets.resize(size_t(base + count), 0);
    for (const TPartObject& o : objects) {
        if (o.number < 4) continue;
        const QByteArray bytes = body(o);
        // A stream's data is copied as it is; only the dictionary before it holds references.
        const qsizetype stream = bytes.indexOf("stream\n");
        const QByteArray dict = stream < 0 ? bytes : bytes.left(stream);
        // Recorded before the write, while m_written is still the position of the object's first
        // byte.
        m_offsets[size_t(map(o.number))] = m_written;
        if (!put(QByteArray::number(map(o.number)) + " 0 obj\n" + renumbered(dict, map))) return false;
        if (stream >= 0 && !put(bytes.mid(stream))) return false;
    }
    return true;
}

bool TPdfChunkMerger::Finish() {
    if (!m_started) return false;
    m_offsets[1] = m_written;
    if (!put("1 0 obj\n" + m_info)) return false;
    m_offsets[2] = m_written;
    if (!put("2 0 obj\n<<\n/Type /Catalog\n/Pages 3 0 R\n>>\nendobj\n")) return false;
    m_offsets[3] = m_written;
    QByteArray pages = "3 0 obj\n<<\n/Type /Pages\n/Kids \n[\n";
    for (int p : m_pages) pages += QByteArray::number(p) + " 0 R\n";
    pages += "]\n/Count " + QByteArray::number(PageCount()) + "\n/ProcSet [/PDF /Text /ImageB /ImageC]\n>>\nendobj\n";
    if (!put(pages)) return false;
    const int64_t tableAt = m_written;
    QByteArray table = "xref\n0 " + QByteArray::number(qsizetype(m_offsets.size())) + "\n0000000000 65535 f \n";
    // An entry must take exactly 20 bytes: ten zero-padded digits and ten more characters,
    // counting the space before the line break.
    for (size_t i = 1; i < m_offsets.size(); ++i) table += QByteArray::number(qlonglong(m_offsets[i])).rightJustified(10, '0') + " 00000 n \n";
    table += "trailer\n<<\n/Size " + QByteArray::number(qsizetype(m_offsets.size())) + "\n/Info 1 0 R\n/Root 2 0 R\n>>\nstartxref\n" +
             QByteArray::number(qlonglong(tableAt)) + "\n%%EOF\n";
    return put(table);
}
