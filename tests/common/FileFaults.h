#pragma once
// Places where writing a file goes wrong, for the tests of every writer: targets that are no
// regular file, a full disk and a file-size limit.

#include <QString>

#include <vector>

// A path that is no regular file, made in a test's own folder.
struct TBadTarget {
    const char* What;
    QString Path;
};

// In folder: a FIFO, a folder, a symbolic link to the FIFO and, as root, a character device
// like /dev/null (1, 3) and a symbolic link to it, all named …suffix. Nothing points outside the
// folder, so a writer that wrongly replaces a target harms only the test.
std::vector<TBadTarget> MakeBadTargets(const QString& folder, const QString& suffix = QStringLiteral(".out"));
// The reason the writers give for such a target (FileErrorReason of its kind).
QString BadTargetReason(const TBadTarget& target);

// The kind, inode and device numbers of what is at path (without following a link), to see
// that a refused write left it as it was.
QString Identity(const QString& path);

// A file system of its own: a tmpfs of some kilobytes mounted on a temporary folder, for a full
// disk. Needs root; Path() is empty where it cannot be mounted (the test then skips).
class TSmallDisk {
public:
    explicit TSmallDisk(int kib = 256);
    ~TSmallDisk();
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;

    const QString& Path() const { return m_path; }
    // Fills the rest of the disk, so that the next byte written fails with ENOSPC.
    void Fill();

private:
    QString m_path;
};

// Sets the process's file-size limit (soft) for the guard's lifetime and ignores SIGXFSZ, so that
// a write beyond it fails with EFBIG.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(long long bytes);
    ~TFileSizeLimit();

private:
    long long m_old;
    void (*m_oldHandler)(int);
};
// The same in a child process, for QProcess::setChildProcessModifier.
void LimitFileSizeInChild(long long bytes);
