#include "foundation/FileUtils.h"

#include "common/TestUtil.h"


#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll();
}

QByteArray pattern(int n) {
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i) b[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return b;
}

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

}  // namespace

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
    writeFile(dst, pattern(50000));
    CopyFileData(src, dst, false);
    EXPECT_EQ(readFile(dst), data);

    const QString empty = path(QStringLiteral("empty"));
    writeFile(empty, QByteArray());
    CopyFileData(empty, dst, false);
    EXPECT_EQ(readFile(dst), QByteArray());
}

TEST_F(FileUtilsTest, KeepDateCopiesTheModificationTime) {
    const QString src = path(QStringLiteral("src")), kept = path(QStringLiteral("kept")),
                  fresh = path(QStringLiteral("fresh"));
    writeFile(src, pattern(10000));
    const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
    {
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    CopyFileData(src, kept, true);
    CopyFileData(src, fresh, false);
    EXPECT_EQ(QFileInfo(kept).lastModified().toUTC(), old);
    EXPECT_GT(QFileInfo(fresh).lastModified().toUTC(), old.addYears(10));
}

TEST_F(FileUtilsTest, CopyOntoTheSameFileIsRefusedAndTheFileIsIntact) {
    const QByteArray data = pattern(20000);
    const QString src = path(QStringLiteral(u"イラスト.jpg"));
    writeFile(src, data);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(QFile::link(src, path(QStringLiteral("symlink.jpg"))));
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
            EXPECT_EQ(e.Message(), dst + QStringLiteral(u"が作成できません"));
        }
        EXPECT_EQ(readFile(src), data) << dst.toStdString();
    }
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
    EXPECT_THROW(CopyFileData(src, path(QStringLiteral("target")), false), EFCreateError);
    EXPECT_TRUE(IsDirectory(path(QStringLiteral("target"))));
}

TEST_F(FileUtilsTest, ResolveShortcutFollowsSymbolicLinks) {
    const QString target = path(QStringLiteral(u"ラベル.vmd"));
    writeFile(target, "x");
    const QString canonical = QFileInfo(target).canonicalFilePath();
    ASSERT_TRUE(QFile::link(target, path(QStringLiteral("one.lnk"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("one.lnk")), path(QStringLiteral("two"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("gone")), path(QStringLiteral("dangling"))));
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
