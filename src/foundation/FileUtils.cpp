#include "foundation/FileUtils.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

// The reason for a file that is not regular, from its mode; 0 for a regular file.
int modeReason(mode_t mode) {
    if (S_ISREG(mode)) return 0;
    if (S_ISDIR(mode)) return EISDIR;
    if (S_ISFIFO(mode)) return kFileIsFifo;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return kFileIsDevice;
    return kFileIsSocket;  // S_ISSOCK: nothing else is left
}

QString saveFailedGenerically() { return QStringLiteral(u"ファイルを保存できません"); }

}  // namespace

QString FileErrorReason(int code) {
    switch (code) {
    case 0: return QString();
    case kFileIsFifo: return QStringLiteral(u"FIFO（名前付きパイプ）で、通常のファイルではありません");
    case kFileIsDevice: return QStringLiteral(u"デバイスで、通常のファイルではありません");
    case kFileIsSocket: return QStringLiteral(u"ソケットで、通常のファイルではありません");
    default: break;
    }
    QString text;
    switch (code) {
    case ENOSPC: text = QStringLiteral(u"ディスクの空き容量が足りません"); break;
    case EDQUOT: text = QStringLiteral(u"ディスクの使用量の上限を超えます"); break;
    case EFBIG: text = QStringLiteral(u"ファイルが大きすぎます"); break;
    case EACCES:
    case EPERM: text = QStringLiteral(u"アクセスが許可されていません"); break;
    case EROFS: text = QStringLiteral(u"読み取り専用のファイルシステムです"); break;
    case ENOENT: text = QStringLiteral(u"ファイルまたはフォルダがありません"); break;
    case ENOTDIR: text = QStringLiteral(u"パスの途中にフォルダでないものがあります"); break;
    case EISDIR: text = QStringLiteral(u"フォルダです"); break;
    case EIO: text = QStringLiteral(u"入出力エラーが起きました"); break;
    case EBUSY:
    case ETXTBSY: text = QStringLiteral(u"他のプログラムが使用中です"); break;
    case ENAMETOOLONG: text = QStringLiteral(u"名前が長すぎます"); break;
    case ELOOP: text = QStringLiteral(u"シンボリックリンクが多すぎます"); break;
    case EMFILE:
    case ENFILE: text = QStringLiteral(u"開いているファイルが多すぎます"); break;
    case ENOMEM: text = QStringLiteral(u"メモリが足りません"); break;
    default: text = QStringLiteral(u"システムエラー %1").arg(code); break;
    }
    return text + QStringLiteral(u"（%1）").arg(QString::fromLocal8Bit(std::strerror(code)));
}

int OpenRegularFile(const QString& path, QFile& file) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // A device is not even opened (opening some has effects of its own); O_NONBLOCK keeps the
    // open of a FIFO that appears meanwhile from waiting for a writer, and the kind is checked
    // again on what was opened.
    if (::stat(name.constData(), &st) != 0) return errno;
    if (const int reason = modeReason(st.st_mode)) return reason;
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    const int reason = ::fstat(fd, &st) != 0 ? errno : modeReason(st.st_mode);
    if (reason == 0) {
        // Back to blocking reads for the regular file.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return 0;
    }
    ::close(fd);
    return reason != 0 ? reason : EIO;
}

int CheckWriteTarget(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0) return errno == ENOENT ? 0 : errno;  // nothing there yet
    if (S_ISLNK(st.st_mode)) {
        // The finished file replaces the link's target; a dangling link gets a new file.
        if (::stat(name.constData(), &st) != 0) return errno == ENOENT ? 0 : errno;
    }
    return modeReason(st.st_mode);
}

// ---------------------------------------------------------------------------------------------
// TSafeSaveFile

TSafeSaveFile::TSafeSaveFile(const QString& path) : m_path(path) {}

TSafeSaveFile::~TSafeSaveFile() {
    if (m_file) m_file->cancelWriting();
}

void TSafeSaveFile::fail(int code) {
    if (m_failed) return;  // the first failure is the reason
    m_failed = true;
    m_reason = code != 0 ? FileErrorReason(code) : saveFailedGenerically();
    if (m_file) m_file->cancelWriting();
}

bool TSafeSaveFile::Open() {
    m_failed = false;
    m_reason.clear();
    if (const int reason = CheckWriteTarget(m_path)) {
        fail(reason);
        return false;
    }
    m_file = std::make_unique<QSaveFile>(m_path);
    m_file->setDirectWriteFallback(false);
    errno = 0;
    // Unbuffered: every write reaches the file at once, so errno still holds its failure.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        int err = errno;
        // QSaveFile refuses a read-only target by itself, without a system call that fails.
        if (err == 0 && ::access(QFile::encodeName(m_path).constData(), W_OK) != 0 && errno != ENOENT) err = errno;
        const QString qtReason = m_file->errorString();
        m_file.reset();
        m_failed = true;
        m_reason = err != 0 ? FileErrorReason(err) : qtReason;
        return false;
    }
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 TSafeSaveFile::writeData(const char* data, qint64 size) {
    if (m_failed || !m_file) return -1;
    qint64 done = 0;
    while (done < size) {
        errno = 0;
        const qint64 n = m_file->write(data + done, size - done);
        if (n <= 0) {
            fail(errno);
            return -1;
        }
        done += n;
    }
    return done;
}

bool TSafeSaveFile::seek(qint64 pos) { return !m_failed && m_file && m_file->seek(pos) && QIODevice::seek(pos); }

bool TSafeSaveFile::Write(const QByteArray& bytes) { return write(bytes) == bytes.size() && !m_failed; }

bool TSafeSaveFile::SetModificationTime(const QDateTime& time) {
    return !m_failed && m_file && m_file->setFileTime(time, QFileDevice::FileModificationTime);
}

bool TSafeSaveFile::Commit() {
    if (!isOpen() || !m_file || m_failed) {
        if (!m_failed) fail(0);
        return false;
    }
    QIODevice::close();
    errno = 0;
    const bool ok = m_file->commit();
    const int err = errno;
    if (!ok) {
        const bool qtKnows = m_file->error() != QFileDevice::UnspecifiedError && m_file->error() != QFileDevice::NoError;
        m_failed = true;
        m_reason = qtKnows ? m_file->errorString() : err != 0 ? FileErrorReason(err) : saveFailedGenerically();
    }
    m_file.reset();
    return ok;
}

namespace {

[[noreturn]] void raiseWriteError(const QString& path, const QString& reason) {
    throw EFCreateError(QStringLiteral(u"ファイル %1 を書き込めません").arg(path) + QLatin1Char('\r') +
                        (reason.isEmpty() ? saveFailedGenerically() : reason));
}

}  // namespace

void RequireWriteTarget(const QString& path) {
    if (const int reason = CheckWriteTarget(path)) raiseWriteError(path, FileErrorReason(reason));
}

void WriteFileSafely(const QString& path, const std::function<bool(QIODevice&)>& write) {
    TSafeSaveFile file(path);
    if (!file.Open() || !write(file) || !file.Commit()) raiseWriteError(path, file.Reason());
}

void WriteFileSafely(const QString& path, const QByteArray& bytes) {
    WriteFileSafely(path, [&](QIODevice& device) { return device.write(bytes) == bytes.size(); });
}

QString JoinPath(const QString& folder, const QString& name) {
    if (folder.isEmpty()) return name;
    if (name.isEmpty()) return folder;
    if (folder.endsWith(QLatin1Char('/'))) return folder + name;
    return folder + QLatin1Char('/') + name;
}

bool IsDirectory(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

void CopyFileData(const QString& source, const QString& destination, bool keepDate) {
    const auto createError = [&] { return EFCreateError(destination + QStringLiteral(u"が作成できません")); };

    QFile in;
    if (OpenRegularFile(source, in) != 0)  // a folder, FIFO or device is no source
        throw EFOpenError(source + QStringLiteral(u"がオープンできません"));
    // Writing a file onto itself would empty it.
    if (isSameFile(source, destination)) throw createError();

    // A folder, device or FIFO at the destination is never replaced.
    TSafeSaveFile out(destination);
    if (!out.Open()) throw createError();

    char buffer[kCopyBlock];
    for (;;) {
        const qint64 n = in.read(buffer, kCopyBlock);
        if (n < 0) throw createError();  // the temporary file is discarded
        if (n == 0) break;
        if (out.write(buffer, n) != n) throw createError();
    }
    // The time is set after the last byte is written, so that closing keeps it.
    if (keepDate) out.SetModificationTime(in.fileTime(QFileDevice::FileModificationTime));
    in.close();
    if (!out.Commit()) throw createError();
}

QString ResolveShortcut(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink()) return path;
    if (info.symLinkTarget().isEmpty()) throw Exception(QStringLiteral("PersistFile Error2"));
    const QString target = info.canonicalFilePath();  // the end of the chain; empty when missing
    if (target.isEmpty()) throw Exception(QStringLiteral("Resolve Error"));
    return target;
}
