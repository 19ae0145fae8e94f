/*
 * Builds local file URLs for pages of the user guide, giving an empty URL when the name is not
 * plain or no such file exists.
 */
#include "app/Help.h"

#include "foundation/DataPaths.h"

#include <QFileInfo>

QString HelpFolder() { return ProgramDataFolder() + QStringLiteral("/help"); }

QUrl HelpPageUrl(const QString& page, const QString& folder) {
    // Only a plain page name inside the folder.
    if (page.isEmpty() || page.contains(u'/') || page.contains(u'\\') || page.startsWith(u'.')) return {};
    const QFileInfo file(folder + u'/' + page);
    if (!file.isFile()) return {};
    return QUrl::fromLocalFile(file.absoluteFilePath());
}
