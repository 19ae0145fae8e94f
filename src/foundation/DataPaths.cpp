/*
 * Derives the program's data folder from where the executable lies, and the user's folders from
 * the platform's standard locations, with a fallback under the home folder. The functions only
 * build paths; they neither create a folder nor check that it exists.
 */
#include "foundation/DataPaths.h"

#include "foundation/FileUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString executableFolder() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    // Before the application object exists: the kernel knows the executable.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    // An empty path means the link could not be resolved; the current folder then stands in.
    return exe.isEmpty() ? QDir::currentPath() : QFileInfo(exe).absolutePath();
}

QString homeFallback(QStandardPaths::StandardLocation location, const QString& relative) {
    QString folder = QStandardPaths::writableLocation(location);
    if (folder.isEmpty()) folder = JoinPath(QDir::homePath(), relative);
    return QDir::cleanPath(folder);
}

}  // namespace

QString ProgramDataFolder() {
    // cleanPath folds the ".." textually: /usr/bin gives /usr/share/moribantera.
    return QDir::cleanPath(executableFolder() + QStringLiteral("/../share/moribantera"));
}

QString UserDocumentsFolder() { return homeFallback(QStandardPaths::DocumentsLocation, QStringLiteral("Documents")); }

QString UserDataFolder() {
    return JoinPath(homeFallback(QStandardPaths::GenericDataLocation, QStringLiteral(".local/share")),
                          QStringLiteral("moribantera"));
}
