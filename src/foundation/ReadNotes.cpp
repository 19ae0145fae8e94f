/*
 * Collects notes on content that could not be read properly and turns them into one notice for the
 * user. Add and Append gather the notes, Places filters them by kind, and Message builds the text
 * from those lists.
 */
#include "foundation/ReadNotes.h"

#include "foundation/Codec.h"

#include <algorithm>

namespace {
// Places listed in a notice before the rest are counted.
constexpr int kListedPlaces = 8;

QString PlaceList(const QStringList& places) {
    QStringList shown;
    for (const QString& p : places.mid(0, kListedPlaces)) shown << cp932::ForDisplay(p);
    QString list = shown.join(QStringLiteral(u"、"));
    // With 10 places, 8 are listed and the suffix counts the other 2.
    if (places.size() > kListedPlaces) list += QStringLiteral(u" ほか %1 か所").arg(places.size() - kListedPlaces);
    return list;
}
}  // namespace

void TReadNotes::Add(TKind kind, const QString& place) {
    const TNote note{kind, place};
    // A repeated note is dropped and the others keep the order in which they were first added.
    if (std::find(m_notes.begin(), m_notes.end(), note) == m_notes.end()) m_notes.push_back(note);
}

void TReadNotes::Append(const TReadNotes& other) {
    for (const TNote& n : other.m_notes) Add(n.Kind, n.Place);
}

QStringList TReadNotes::Places(TKind kind) const {
    QStringList places;
    for (const TNote& n : m_notes)
        if (n.Kind == kind) places << n.Place;
    return places;
}

QString TReadNotes::Message(const QString& what) const {
    if (IsEmpty()) return QString();
    QStringList lines;
    const QStringList text = Places(TKind::UndecodableText);
    if (!text.isEmpty()) {
        // Both values go into one arg call, so a "%2" inside what is not taken for a placeholder.
        lines << QStringLiteral(u"%1には Shift-JIS として読めない文字があります（「%2」で表示します）")
                     .arg(what, QString(QChar(cp932::kKeptByteMark)));
        lines << QStringLiteral(u"場所: ") + PlaceList(text);
    }
    const QStringList pictures = Places(TKind::DamagedPicture);
    if (!pictures.isEmpty()) {
        lines << QStringLiteral(u"%1には壊れていて表示できない画像があります（赤い×で表示します）").arg(what);
        lines << QStringLiteral(u"場所: ") + PlaceList(pictures);
    }
    lines << QStringLiteral(u"保存すると、これらは読み込んだときのまま書き戻されます");
    return lines.join(QLatin1Char('\r'));
}
