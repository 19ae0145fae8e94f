/*
 * Sets up conditions under which writing a file fails, through POSIX and Linux calls. The two
 * guard classes change state in their constructor and undo it in their destructor: a mounted tmpfs
 * in one, the process-wide RLIMIT_FSIZE and SIGXFSZ handling in the other. Targets or a disk that
 * cannot be made raise no error: the caller gets a shorter list or an empty Path().
 */
#include "common/FileFaults.h"

#include "foundation/FileUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

}  // namespace

std::vector<TBadTarget> MakeBadTargets(const QString& folder, const QString& suffix) {
    std::vector<TBadTarget> targets;
    const QString fifo = folder + QStringLiteral("/fifo") + suffix;
    // A link is made only once its target exists, so no listed link dangles.
    if (::mkfifo(native(fifo).constData(), 0644) == 0) {
        targets.push_back({"FIFO", fifo});
        const QString link = folder + QStringLiteral("/fifo-link") + suffix;
        if (::symlink(native(fifo).constData(), native(link).constData()) == 0) targets.push_back({"link to a FIFO", link});
    }
    const QString dir = folder + QStringLiteral("/folder") + suffix;
    if (QDir().mkpath(dir)) targets.push_back({"folder", dir});
    const QString device = folder + QStringLiteral("/null") + suffix;
    if (::mknod(native(device).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        targets.push_back({"device", device});
        const QString link = folder + QStringLiteral("/null-link") + suffix;
        if (::symlink(native(device).constData(), native(link).constData()) == 0) targets.push_back({"link to a device", link});
    }
    return targets;
}

QString BadTargetReason(const TBadTarget& target) {
    const QByteArray what(target.What);
    // Links match as well: "link to a FIFO" contains "FIFO" and gets its target's reason. "folder"
    // matches neither word and falls to EISDIR.
    return FileErrorReason(what.contains("FIFO") ? kFileIsFifo : what.contains("device") ? kFileIsDevice : EISDIR);
}

QString Identity(const QString& path) {
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0) return QStringLiteral("missing");
    // The mode is octal and includes the file type, so a FIFO with permissions 0644 reads 10644.
    // Size counts only for regular files.
    return QStringLiteral("mode %1 inode %2 rdev %3 size %4")
        .arg(st.st_mode, 0, 8)
        .arg(qulonglong(st.st_ino))
        .arg(qulonglong(st.st_rdev))
        .arg(qlonglong(S_ISREG(st.st_mode) ? st.st_size : 0));
}

TSmallDisk::TSmallDisk(int kib) {
    if (::geteuid() != 0) return;
    const QString dir = QDir::tempPath() + QStringLiteral("/mb-small-disk-XXXXXX");
    QByteArray name = native(dir);
    // mkdtemp writes the final name over the XXXXXX, so it needs the writable buffer.
    if (!::mkdtemp(name.data())) return;
    const QByteArray options = QByteArrayLiteral("size=") + QByteArray::number(kib) + "k";
    if (::mount("tmpfs", name.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        ::rmdir(name.constData());
        return;
    }
    // Set only after the mount succeeded: the destructor takes a non-empty path as the sign that
    // there is something to unmount.
    m_path = QFile::decodeName(name);
}

TSmallDisk::~TSmallDisk() {
    if (m_path.isEmpty()) return;
    const QByteArray name = native(m_path);
    ::umount2(name.constData(), MNT_DETACH);
    ::rmdir(name.constData());
}

void TSmallDisk::Fill() {
    const QByteArray name = native(m_path + QStringLiteral("/filler"));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    static const char block[4096] = {};
    // A failed or short write halves the block, from 4096 down to 1 byte, so the last gap is
    // filled too. Needs a mounted disk, as the file name is built from m_path.
    for (int size = sizeof block; size > 0; size /= 2)
        while (::write(fd, block, size) == size) {
        }
    ::close(fd);
}

TFileSizeLimit::TFileSizeLimit(long long bytes) {
    rlimit r {};
    ::getrlimit(RLIMIT_FSIZE, &r);
    m_old = static_cast<long long>(r.rlim_cur);
    // Ignored before the limit drops, because the default action of SIGXFSZ ends the process.
    m_oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    r.rlim_cur = static_cast<rlim_t>(bytes);
    ::setrlimit(RLIMIT_FSIZE, &r);
}

TFileSizeLimit::~TFileSizeLimit() {
    rlimit r {};
    ::getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = static_cast<rlim_t>(m_old);
    ::setrlimit(RLIMIT_FSIZE, &r);
    ::signal(SIGXFSZ, m_oldHandler);
}

void LimitFileSizeInChild(long long bytes) {
    rlimit r {};
    ::getrlimit(RLIMIT_FSIZE, &r);
    // Nothing is saved for restoring: the limit belongs to the child and lasts through exec.
    r.rlim_cur = static_cast<rlim_t>(bytes);
    ::setrlimit(RLIMIT_FSIZE, &r);
}
