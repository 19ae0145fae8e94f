/*
 * Translates document font names into installed families from one static table, which serves both
 * the direct look-up of a single name and the substitutions registered with Qt, so both draw on
 * the same pairs.
 */
#include "graphics/FontAlias.h"

#include <mutex>

#include <QFont>

const std::vector<TFontAlias>& FontAliasTable() {
    static const std::vector<TFontAlias> table{
        {QStringLiteral(u"ＭＳ ゴシック"), QStringLiteral("IPAGothic")},
        {QStringLiteral(u"ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")},
        {QStringLiteral(u"ＭＳ 明朝"), QStringLiteral("IPAMincho")},
        {QStringLiteral(u"ＭＳ Ｐ明朝"), QStringLiteral("IPAPMincho")},
        // The same fonts under their English names, as documents from English systems have them.
        {QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic")},
        {QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic")},
        {QStringLiteral("MS Mincho"), QStringLiteral("IPAMincho")},
        {QStringLiteral("MS PMincho"), QStringLiteral("IPAPMincho")},
        {QStringLiteral("OCR-B"), QStringLiteral("OCR B")},
        {QStringLiteral("OCRB"), QStringLiteral("OCR B")},
        {QStringLiteral("OCR-B 10 BT"), QStringLiteral("OCR B")},
        {QStringLiteral("HGOCR-BK"), QStringLiteral("OCR B")},  // the barcode text face
    };
    return table;
}

QString ResolveFontFamily(const QString& name) {
    // Trimming comes first so that an "@" behind leading spaces is still found: " @ms gothic"
    // becomes "ms gothic" and, matched without regard to case, returns "IPAGothic".
    QString n = name.trimmed();
    if (n.startsWith(QLatin1Char('@'))) n.remove(0, 1);
    for (const TFontAlias& a : FontAliasTable())
        if (a.Name.compare(n, Qt::CaseInsensitive) == 0) return a.Family;
    return n;
}

void SetUpFonts() {
    static std::once_flag once;
    // A thread that arrives during the first call waits until the substitutions are in place.
    std::call_once(once, [] {
        for (const TFontAlias& a : FontAliasTable()) QFont::insertSubstitution(a.Name, a.Family);
    });
}
