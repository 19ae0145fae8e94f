/*
 * Checks path joining, directory tests, copying, link resolution and safe writing against real
 * files in temporary directories. Small helpers write and read raw bytes through QFile, so results
 * are judged independently of the functions under test. Failure cases compare the exception type,
 * often the whole message too, and then look at the destination to show that it was left alone.
 * The full-disk cases need a small mounted disk and skip themselves when there is none.
 */
#include "foundation/FileUtils.h"

#include "common/FileFaults.h"
#include "common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <optional>

namespace {

// A failed ASSERT leaves only this helper, not the calling test, so the caller goes on with a
// missing or short file and may report further failures.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // The marker keeps a file that cannot be opened apart from an empty one. Returning an empty
    // array would let the check of an empty copy pass with no file there at all.
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll();
}

QByteArray pattern(int n) {
    QByteArray b(n, Qt::Uninitialized);
    // The i / 251 term keeps the data from repeating every 256 bytes. Byte 0 is 0, byte 256 is
    // (1792 + 1) & 0xFF = 1, and byte 8192 is 32, so a block that is written twice, skipped or
    // swapped changes the result.
    for (int i = 0; i < n; ++i) b[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return b;
}

// Each test gets a new fixture object and with it a new directory, which QTemporaryDir removes on
// destruction. File names can therefore be reused between tests.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

}  // namespace

// A slash is inserted only when both parts are non-empty and the folder does not already end in
// one, so "/" and "etc" give "/etc" and not "//etc". An empty part returns the other one
// unchanged. A backslash is an ordinary character: "C:\data" still gets a slash.
TEST(JoinPath, Table) {
    struct Case {
        const char16_t* folder;
        const char16_t* name;
        const char16_t* joined;
    } cases[] = {
        {u"", u"a.vmd", u"a.vmd"},
        {u"/home/u", u"", u"/home/u"},
        {u"/home/u/", u"a.vmd", u"/home/u/a.vmd"},
        {u"/home/u", u"a.vmd", u"/home/u/a.vmd"},
        {u"/", u"etc", u"/etc"},
        // 表 and ソ end in the byte 0x5C in Shift-JIS; that is no separator here.
        {u"/data/表", u"x", u"/data/表/x"},
        {u"ソ", u"x", u"ソ/x"},
        {u"C:\\data", u"x", u"C:\\data/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinPath(QString::fromUtf16(c.folder), QString::fromUtf16(c.name)), QString::fromUtf16(c.joined));
}

TEST_F(FileUtilsTest, IsDirectory) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(u"フォルダ")));
    writeFile(path(QStringLiteral("file")), "x");
    // QFile::link makes a symbolic link here. The question is answered for what the link points
    // at, so a link to a folder counts as a folder.
    ASSERT_TRUE(QFile::link(path(QStringLiteral(u"フォルダ")), path(QStringLiteral("dirlink"))));
    EXPECT_TRUE(IsDirectory(path(QStringLiteral(u"フォルダ"))));
    EXPECT_TRUE(IsDirectory(path(QStringLiteral("dirlink"))));
    EXPECT_FALSE(IsDirectory(path(QStringLiteral("file"))));
    EXPECT_FALSE(IsDirectory(path(QStringLiteral("missing"))));
    EXPECT_FALSE(IsDirectory(QString()));
}

TEST_F(FileUtilsTest, CopiesEveryByteAndReplacesALongerDestination) {
    const QByteArray data = pattern(8192 * 2 + 1000);  // more than two blocks
    const QString src = path(QStringLiteral(u"元.bmp")), dst = path(QStringLiteral(u"先.bmp"));
    writeFile(src, data);
    // The old destination has 50000 bytes and the source 17384. If the copy did not cut the file,
    // 32616 old bytes would remain after the new ones.
    writeFile(dst, pattern(50000));
    CopyFileData(src, dst, false);
    EXPECT_EQ(readFile(dst), data);

    // With nothing to read, a copy loop may never write. The destination must still end up empty
    // instead of keeping the contents of the first copy.
    const QString empty = path(QStringLiteral("empty"));
    writeFile(empty, QByteArray());
    CopyFileData(empty, dst, false);
    EXPECT_EQ(readFile(dst), QByteArray());
}

TEST_F(FileUtilsTest, KeepDateCopiesTheModificationTime) {
    const QString src = path(QStringLiteral("src")), kept = path(QStringLiteral("kept")),
                  fresh = path(QStringLiteral("fresh"));
    writeFile(src, pattern(10000));
    // Given in UTC, and compared in UTC below, so the result does not depend on the time zone of
    // the machine.
    const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
    {
        // setFileTime needs an open file. The inner scope closes it again before the copies read
        // the date.
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    CopyFileData(src, kept, true);
    CopyFileData(src, fresh, false);
    EXPECT_EQ(QFileInfo(kept).lastModified().toUTC(), old);
    // The exact time of a fresh copy is not known in advance, so the test only asks that it lies
    // far from the source's 2001 date.
    EXPECT_GT(QFileInfo(fresh).lastModified().toUTC(), old.addYears(10));
}

TEST_F(FileUtilsTest, CopyOntoTheSameFileIsRefusedAndTheFileIsIntact) {
    const QByteArray data = pattern(20000);
    const QString src = path(QStringLiteral(u"イラスト.jpg"));
    writeFile(src, data);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(QFile::link(src, path(QStringLiteral("symlink.jpg"))));
    // A hard link is a second name for the same file, with a canonical path of its own. Comparing
    // resolved paths would catch the symbolic link and the "sub/.." spelling but not this one; it
    // takes the identity of the file itself.
    ASSERT_EQ(::link(QFile::encodeName(src).constData(), QFile::encodeName(path(QStringLiteral("hard.jpg"))).constData()), 0);

    const QString sameFiles[] = {
        src,
        path(QStringLiteral(u"sub/../イラスト.jpg")),
        path(QStringLiteral("symlink.jpg")),
        path(QStringLiteral("hard.jpg")),
    };
    for (const QString& dst : sameFiles) {
        try {
            CopyFileData(src, dst, true);
            ADD_FAILURE() << "copied onto itself: " << dst.toStdString();
        } catch (const EFCreateError& e) {
            // The message quotes the destination as the caller spelled it, not the file it
            // resolves to.
            EXPECT_EQ(e.Message(), dst + QStringLiteral(u"が作成できません"));
        }
        // Checked after every attempt, because opening the destination for writing before noticing
        // the clash would already have emptied the source.
        EXPECT_EQ(readFile(src), data) << dst.toStdString();
    }
    // The three are the source, the symbolic link and the hard link; "sub" is a folder and is not
    // counted.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3) << "no temporary file left behind";
}

TEST_F(FileUtilsTest, OpenAndCreateErrorsNameTheFile) {
    const QString missing = path(QStringLiteral(u"ない.bmp")), dst = path(QStringLiteral("dst"));
    try {
        CopyFileData(missing, dst, false);
        ADD_FAILURE();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), missing + QStringLiteral(u"がオープンできません"));
    }
    // A source that cannot be opened must not leave an empty destination behind, so the source has
    // to be opened before the destination is created.
    EXPECT_FALSE(QFile::exists(dst));
    EXPECT_THROW(CopyFileData(dir.path(), dst, false), EFOpenError) << "a folder is no source";

    const QString src = path(QStringLiteral("src"));
    writeFile(src, "abc");
    const QString noFolder = path(QStringLiteral(u"ないフォルダ/dst"));
    try {
        CopyFileData(src, noFolder, false);
        ADD_FAILURE();
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), noFolder + QStringLiteral(u"が作成できません"));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("target")));
    // An existing folder as the destination is an error. The copy neither goes into the folder nor
    // replaces it, as the next check shows.
    EXPECT_THROW(CopyFileData(src, path(QStringLiteral("target")), false), EFCreateError);
    EXPECT_TRUE(IsDirectory(path(QStringLiteral("target"))));
}

TEST_F(FileUtilsTest, ResolveShortcutFollowsSymbolicLinks) {
    const QString target = path(QStringLiteral(u"ラベル.vmd"));
    writeFile(target, "x");
    // The temporary directory may itself be reached through a link, so results that went through a
    // link are compared with the canonical path. A path that is no link comes back exactly as
    // given, hence the comparison with target itself.
    const QString canonical = QFileInfo(target).canonicalFilePath();
    ASSERT_TRUE(QFile::link(target, path(QStringLiteral("one.lnk"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("one.lnk")), path(QStringLiteral("two"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("gone")), path(QStringLiteral("dangling"))));
    // The ".lnk" ending means nothing by itself: a regular file with that name is returned
    // unchanged.
    writeFile(path(QStringLiteral("plain.lnk")), "not a link");

    EXPECT_EQ(ResolveShortcut(target), target);
    EXPECT_EQ(ResolveShortcut(path(QStringLiteral("plain.lnk"))), path(QStringLiteral("plain.lnk")));
    EXPECT_EQ(ResolveShortcut(path(QStringLiteral("one.lnk"))), canonical);
    EXPECT_EQ(ResolveShortcut(path(QStringLiteral("two"))), canonical) << "a chain of links";
    try {
        ResolveShortcut(path(QStringLiteral("dangling")));
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Resolve Error"));
    }
}

// ---------------------------------------------------------------------------------------------
// Opening for reading without hanging, and the safe writer

namespace {

// OpenRegularFile on another thread, so that a regression that waits in open() fails the test
// instead of hanging it: after the timeout the FIFO gets a writer, which releases the open.
int openWithin(const QString& path, QFile& file, int seconds) {
    // The lambda holds references to path and file, so this function may not return before the
    // thread has finished with them.
    auto result = std::async(std::launch::async, [&] { return OpenRegularFile(path, file); });
    if (result.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready) return result.get();
    // O_NONBLOCK keeps this thread from getting stuck as well: opening a FIFO for writing fails at
    // once if no reader is there.
    const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    // The writer stays open until the other thread is done; closing it earlier could take away the
    // partner its open() is waiting for.
    result.wait();
    if (writer >= 0) ::close(writer);
    ADD_FAILURE() << "open() waited: " << path.toStdString();
    return -100;
}

}  // namespace

TEST_F(FileUtilsTest, OnlyRegularFilesAreOpenedForReadingAndNothingWaits) {
    writeFile(path(QStringLiteral(u"文書.vmd")), "VDR-DT");
    // The copy check at the end of this test takes the first entry as the FIFO, so the order of
    // this vector matters.
    std::vector<TBadTarget> bad = MakeBadTargets(dir.path());
    struct Case {
        QString path;
        int code;
    };
    std::vector<Case> cases = {{path(QStringLiteral(u"文書.vmd")), 0}, {path(QStringLiteral("missing")), ENOENT}};
    for (const TBadTarget& t : bad) {
        const QByteArray what(t.What);
        // The expected code is picked from the words in the description. Whatever mentions neither
        // a FIFO nor a device is expected to be a folder, so a new kind of bad target needs a
        // branch here.
        cases.push_back({t.Path, what.contains("FIFO") ? kFileIsFifo : what.contains("device") ? kFileIsDevice : EISDIR});
    }
    for (const Case& c : cases) {
        QFile file;
        EXPECT_EQ(openWithin(c.path, file, 5), c.code) << c.path.toStdString();
        EXPECT_EQ(file.isOpen(), c.code == 0);
        if (c.code == 0) EXPECT_EQ(file.readAll(), QByteArray("VDR-DT")) << "reads block again: the whole file";
    }
    // A FIFO as the source of a copy is refused the same way.
    EXPECT_THROW(CopyFileData(bad.front().Path, path(QStringLiteral("copy")), false), EFOpenError);
}

TEST(FileErrorReason, JapaneseWithTheSystemsWords) {
    // The Japanese sentence comes first and the system's own text follows in full-width brackets.
    // strerror answers in the local encoding, hence fromLocal8Bit.
    EXPECT_EQ(FileErrorReason(ENOSPC), QStringLiteral(u"ディスクの空き容量が足りません（") + QString::fromLocal8Bit(strerror(ENOSPC)) + u'）');
    EXPECT_TRUE(FileErrorReason(EFBIG).startsWith(QStringLiteral(u"ファイルが大きすぎます（")));
    // Without a sentence of its own a code is shown by number; 18 is the value of EXDEV on Linux.
    EXPECT_TRUE(FileErrorReason(EXDEV).startsWith(QStringLiteral(u"システムエラー 18（"))) << "a code without a sentence of its own";
    // This code is the program's own and no errno value, so there is no system text to put in
    // brackets.
    EXPECT_EQ(FileErrorReason(kFileIsFifo), QStringLiteral(u"FIFO（名前付きパイプ）で、通常のファイルではありません"));
    EXPECT_TRUE(FileErrorReason(0).isEmpty());
}

TEST_F(FileUtilsTest, NoWriterReplacesWhatIsNoRegularFile) {
    const std::vector<TBadTarget> targets = MakeBadTargets(dir.path());
    // With an empty list the loop would check nothing and the test would still pass.
    ASSERT_GE(targets.size(), 3u);
    const QString source = path(QStringLiteral("source"));
    writeFile(source, "data");
    for (const TBadTarget& t : targets) {
        SCOPED_TRACE(t.What);
        // Taken before the first attempt and compared after the last, so that one check covers all
        // four ways of writing.
        const QString before = Identity(t.Path);
        const QString reason = BadTargetReason(t);
        try {
            WriteFileSafely(t.Path, QByteArray("x"));
            ADD_FAILURE() << "written";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral(u"ファイル %1 を書き込めません\r").arg(t.Path) + reason);
        }
        EXPECT_THROW(RequireWriteTarget(t.Path), EFCreateError);
        EXPECT_THROW(CopyFileData(source, t.Path, false), EFCreateError);
        // This class reports failure through return values where the functions above throw: Open()
        // gives false and Reason() then holds the text that also ends their message.
        TSafeSaveFile file(t.Path);
        EXPECT_FALSE(file.Open());
        EXPECT_EQ(file.Reason(), reason);
        EXPECT_EQ(Identity(t.Path), before) << "left as it was";
    }
    // A link to a regular file writes the file; a dangling link gets a new one.
    const QString target = path(QStringLiteral("target")), link = path(QStringLiteral("link")), dangling = path(QStringLiteral("dangling"));
    writeFile(target, "old");
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("new")), dangling));
    // Writing through a link has to reach its target. Renaming a finished file over the link would
    // give the same bytes on reading, but turn the link into a regular file, which is why
    // isSymLink is checked below.
    WriteFileSafely(link, QByteArray("new bytes"));
    WriteFileSafely(dangling, QByteArray("made"));
    EXPECT_EQ(readFile(target), QByteArray("new bytes"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(path(QStringLiteral("new"))), QByteArray("made"));
}

TEST(SafeSaveFile, AFullDiskOrAFileTooLargeKeepsTheOldFileAndTellsTheSystemsReason) {
    TSmallDisk disk;
    if (disk.Path().isEmpty()) GTEST_SKIP() << "a small tmpfs cannot be mounted (needs root)";
    const QString onDisk = disk.Path() + QStringLiteral(u"/カタログ.PPR");
    writeFile(onDisk, "old contents");
    const QByteArray big(300 * 1024, 'x');  // more than the disk holds
    const QString limited = disk.Path() + QStringLiteral("/limited");
    writeFile(limited, "kept");

    struct Case {
        const char* what;
        QString path;
        QByteArray bytes;
        int limit;  // file-size limit in bytes, 0: none
        int reason;
        QByteArray kept;
    } cases[] = {
        {"disk full", onDisk, big, 0, ENOSPC, "old contents"},
        {"file too large", limited, QByteArray(64 * 1024, 'y'), 8192, EFBIG, "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Optional, so that a limit exists only for the case that asks for one; the disk-full case
        // must fail for lack of space alone.
        std::optional<TFileSizeLimit> limit;
        if (c.limit) limit.emplace(c.limit);
        try {
            WriteFileSafely(c.path, c.bytes);
            ADD_FAILURE() << "written";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral(u"ファイル %1 を書き込めません\r").arg(c.path) + FileErrorReason(c.reason));
            EXPECT_FALSE(e.Message().contains(QLatin1String("Unknown error")));
        }
        // Ends the limit before the file is read back and before the next case starts.
        limit.reset();
        EXPECT_EQ(readFile(c.path), c.kept) << "the old file is intact";
    }
    // A writer that streams fails the same way, and so does a copy.
    disk.Fill();
    TSafeSaveFile file(onDisk);
    ASSERT_TRUE(file.Open());
    // Open() still succeeds on the full disk and the shortage first shows here. The error has to
    // be remembered: Commit() must refuse to put the incomplete data in place, and Reason() still
    // names the cause afterwards.
    EXPECT_EQ(file.write(big), -1);
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.Reason(), FileErrorReason(ENOSPC));
    EXPECT_EQ(readFile(onDisk), QByteArray("old contents"));
    // The source lies outside the small disk, which has no room for its 300 KB.
    QTemporaryDir elsewhere;
    const QString source = elsewhere.filePath(QStringLiteral("source"));
    writeFile(source, big);
    EXPECT_THROW(CopyFileData(source, onDisk, false), EFCreateError);
    EXPECT_EQ(readFile(onDisk), QByteArray("old contents"));
    EXPECT_EQ(QDir(disk.Path()).entryList(QDir::Files).size(), 3) << "no temporary file left behind";
}
