#pragma once
// File utilities: joining paths, folder checks, copying files, resolving links, opening files
// for reading without hanging on a FIFO and writing them without replacing anything but a
// regular file.
// Paths are QString with "/" as the separator.

#include "foundation/Exceptions.h"

#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>

class QDateTime;
class QFile;
class QSaveFile;

// The name when the folder is empty, the folder when the name is empty, folder + name when the
// folder ends in "/", else folder + "/" + name.
QString JoinPath(const QString& folder, const QString& name);

// True when the path names an existing folder (following symbolic links).
bool IsDirectory(const QString& path);

// Copies the bytes of source to destination, with keepDate also its modification time.
// The destination is written to a temporary file that replaces it only when the copy is
// complete, so a failed copy leaves no partly written file and an existing destination intact.
// Raises EFOpenError source + "がオープンできません" when the source cannot be read, and
// EFCreateError destination + "が作成できません" when the destination cannot be written or
// is the source itself (the same file under another name or link).
void CopyFileData(const QString& source, const QString& destination, bool keepDate);

// Shortcuts are symbolic links: a link answers the path of its target (followed to the end
// of a chain of links); any other path is answered unchanged. A link that cannot be read
// raises "PersistFile Error2", one whose target does not exist "Resolve Error".
QString ResolveShortcut(const QString& path);

// ---------------------------------------------------------------------------------------------
// Opening files for reading and writing them safely

// Reasons of our own beside the errno values: the path names something that is no regular file
// (a folder is EISDIR).
inline constexpr int kFileIsFifo = -1;
inline constexpr int kFileIsDevice = -2;
inline constexpr int kFileIsSocket = -3;

// The reason for a file error as the user reads it: a Japanese sentence with the system's own
// words, e.g. "ディスクの空き容量が足りません（No space left on device）".
QString FileErrorReason(int code);

// Opens an existing file for reading (symbolic links followed) when it is a regular file. The
// open never waits: a FIFO, device or socket is refused at once without being opened. Returns 0
// with `file` open, else the reason (an errno value or one of the kFileIs… codes).
int OpenRegularFile(const QString& path, QFile& file);

// 0 when a regular file may be written at path: nothing is there yet, or a regular file is
// (a symbolic link counts as its target). Else the reason: a folder, a FIFO, a device or a
// socket must never be replaced, and renaming a finished file over a device node (as root)
// would replace the node itself.
int CheckWriteTarget(const QString& path);

// A file written through a temporary file (QSaveFile) that replaces the target only when it is
// complete, so a failed write leaves the old file intact. Open refuses what CheckWriteTarget
// refuses. Every failure keeps the system's reason, also for a full disk or a file grown beyond
// the process's size limit, where QSaveFile itself answers "Unknown error".
// Writers that stream (QImageWriter, QPdfWriter) write into it as into any device.
class TSafeSaveFile : public QIODevice {
public:
    explicit TSafeSaveFile(const QString& path);
    ~TSafeSaveFile() override;  // an uncommitted file is discarded

    bool Open();
    // Writes all bytes, or fails.
    bool Write(const QByteArray& bytes);
    // Replaces the target; false (and the target untouched) after any failed write.
    bool Commit();
    // Why the last step failed.
    const QString& Reason() const { return m_reason; }
    // The modification time the file gets when committed (from the last byte written).
    bool SetModificationTime(const QDateTime& time);
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    void fail(int code);
    std::unique_ptr<QSaveFile> m_file;
    QString m_path, m_reason;
    bool m_failed = false;
};

// Raises the writers' EFCreateError unless CheckWriteTarget accepts path: for callers that
// refuse an output before spending time on its content.
void RequireWriteTarget(const QString& path);

// Writes a whole file through TSafeSaveFile. `write` fills the device and answers false on a
// failure of its own. Raises EFCreateError "ファイル <path> を書き込めません\r<reason>".
void WriteFileSafely(const QString& path, const std::function<bool(QIODevice&)>& write);
void WriteFileSafely(const QString& path, const QByteArray& bytes);
