#include "foundation/FileUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

namespace {

constexpr qint64 kCopyBlock = 8192;

// True when both paths name one existing file: the same canonical path, or the same inode
// (hard links).
bool isSameFile(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    if (!fa.exists() || !fb.exists()) return false;
    if (fa.canonicalFilePath() == fb.canonicalFilePath()) return true;
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

QString JoinPath(const QString& folder, const QString& name) {
    if (folder.isEmpty()) return name;
    if (name.isEmpty()) return folder;
    if (folder.endsWith(QLatin1Char('/'))) return folder + name;
    return folder + QLatin1Char('/') + name;
}

bool IsDirectory(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

void CopyFileData(const QString& source, const QString& destination, bool keepDate) {
    const auto createError = [&] { return EFCreateError(destination + QStringLiteral(u"が作成できません")); };

    QFile in(source);
    if (QFileInfo(source).isDir() || !in.open(QIODevice::ReadOnly))
        throw EFOpenError(source + QStringLiteral(u"がオープンできません"));
    // Writing a file onto itself would empty it.
    if (isSameFile(source, destination)) throw createError();

    QSaveFile out(destination);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly)) throw createError();

    char buffer[kCopyBlock];
    for (;;) {
        const qint64 n = in.read(buffer, kCopyBlock);
        if (n < 0) throw createError();  // QSaveFile discards the temporary file
        if (n == 0) break;
        if (out.write(buffer, n) != n) throw createError();
    }
    if (keepDate) {
        // The time is set after the last byte is written, so that closing keeps it.
        if (!out.flush()) throw createError();
        out.setFileTime(in.fileTime(QFileDevice::FileModificationTime), QFileDevice::FileModificationTime);
    }
    in.close();
    if (!out.commit()) throw createError();
}

QString ResolveShortcut(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink()) return path;
    if (info.symLinkTarget().isEmpty()) throw Exception(QStringLiteral("PersistFile Error2"));
    const QString target = info.canonicalFilePath();  // the end of the chain; empty when missing
    if (target.isEmpty()) throw Exception(QStringLiteral("Resolve Error"));
    return target;
}
