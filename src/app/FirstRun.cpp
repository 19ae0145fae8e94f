/*
 * Takes a drive stored in the settings, points the picture collections at it where the program
 * folder lacks them, then removes the stored value and creates the user's own folders. The value
 * must be read before it is removed. A standard exception ends the remaining steps silently.
 */
#include "app/FirstRun.h"

#include "foundation/Environ.h"
#include "foundation/FileUtils.h"
#include "foundation/LBLEnviron.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <exception>

void FirstRunSetUp(TEnviron& environ, const QString& programFolder) {
    try {
        QSettings& s = environ.Registry();
        // QSettings separates groups with a slash, so a root such as A\B becomes A/B.
        const QString root = QString(environ.RootKey()).replace(u'\\', u'/');
        const QString key = root + QStringLiteral("/CD-ROM Drive");
        const QString drive = s.value(key).toString();
        if (!drive.isEmpty() && environ.HasPaths()) {
            const std::pair<int, const char*> collections[] = {{dpIllust, "Illust"}, {dpEye, "Eye"}, {dpMark, "Mark"}, {dpBackImage, "BackImage"}};
            for (const auto& [index, name] : collections) {
                const QString n = QString::fromLatin1(name);
                // Each collection is judged on its own: one with a folder beside the program keeps
                // its path, the others move to the drive.
                if (!QFileInfo(JoinPath(programFolder, n)).isDir()) environ.Paths().SetPath(index, JoinPath(drive, n));
            }
        }
        // An empty value is removed too, and so is one that could not be applied for want of
        // paths, so a later start does not redo this.
        if (s.contains(key)) {
            s.remove(key);
            environ.CommitWrites();
        }
        // The user's own folders: documents and illustrations.
        if (environ.HasPaths())
            for (int index : {int(dpMyLabel), int(dpMyIllust)}) QDir().mkpath(environ.Paths().GetPath(index));
    } catch (const std::exception&) {
        // A start never stops here: the program runs with whatever was set up.
    }
}
