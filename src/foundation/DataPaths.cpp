#include "foundation/DataPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString executableFolder() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    // Before the application object exists: the kernel knows the executable.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return exe.isEmpty() ? QDir::currentPath() : QFileInfo(exe).absolutePath();
}

QString homeFallback(QStandardPaths::StandardLocation location, const QString& relative) {
    QString folder = QStandardPaths::writableLocation(location);
    if (folder.isEmpty()) folder = JoinFolderName(QDir::homePath(), relative);
    return QDir::cleanPath(folder);
}

}  // namespace

QString ProgramDataFolder() {
    return QDir::cleanPath(executableFolder() + QStringLiteral("/../share/moribantera"));
}

QString UserDocumentsFolder() { return homeFallback(QStandardPaths::DocumentsLocation, QStringLiteral("Documents")); }

QString UserDataFolder() {
    return JoinFolderName(homeFallback(QStandardPaths::GenericDataLocation, QStringLiteral(".local/share")),
                          QStringLiteral("moribantera"));
}

QString JoinFolderName(const QString& folder, const QString& name) {
    if (folder.isEmpty()) return name;
    if (name.isEmpty()) return folder;
    if (folder.endsWith(QLatin1Char('/'))) return folder + name;
    return folder + QLatin1Char('/') + name;
}
