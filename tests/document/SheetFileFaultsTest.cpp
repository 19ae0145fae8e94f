// The document file where the file system is the trouble: a FIFO or device given as a document
// is refused at once, a save never replaces what is no regular file, and a full disk keeps the
// old document and says why.

#include "SheetFixtures.h"

#include "common/FileFaults.h"
#include "foundation/FileUtils.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <unistd.h>

using namespace Qt::StringLiterals;

TEST_F(SheetTest, AFifoOrDeviceIsNoDocumentAndNothingWaits) {
    for (const TBadTarget& t : MakeBadTargets(Dir.path(), u".vmd"_s)) {
        SCOPED_TRACE(t.What);
        Prompt.Clear();
        // On another thread, so that an open() that waits fails the test instead of hanging it.
        auto loaded = std::async(std::launch::async, [&] {
            const bool isDocument = TSheetObject::IsDocumentFile(t.Path);
            return !isDocument && !TSheetObject::LoadFromFile(t.Path);
        });
        if (loaded.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            const int writer = ::open(QFile::encodeName(t.Path).constData(), O_WRONLY | O_NONBLOCK);
            loaded.wait();
            if (writer >= 0) ::close(writer);
            ADD_FAILURE() << "open() waited";
            continue;
        }
        EXPECT_TRUE(loaded.get());
        EXPECT_EQ(Prompt.Messages(),
                  QStringList{u"ファイルを開けません\r"_s + BadTargetReason(t) + u'\r' + t.Path + u"を読み出せません"_s});
    }
}

TEST_F(SheetTest, ASaveNeverReplacesWhatIsNoRegularFile) {
    for (const TBadTarget& t : MakeBadTargets(Dir.path(), u".vmd"_s)) {
        SCOPED_TRACE(t.What);
        Prompt.Clear();
        const QString before = Identity(t.Path);
        auto sheet = MakeSheet(RepeatedPaper(2, 3), false);
        EXPECT_FALSE(sheet->SaveAs(t.Path));
        EXPECT_EQ(Prompt.Messages(), QStringList{u"ファイル "_s + t.Path + u" を作成できません\r"_s + BadTargetReason(t)});
        EXPECT_EQ(Identity(t.Path), before);
        EXPECT_TRUE(sheet->FileName.isEmpty());
    }
}

TEST_F(SheetTest, AFullDiskKeepsTheOldDocumentAndSaysWhy) {
    TSmallDisk disk(64);
    if (disk.Path().isEmpty()) GTEST_SKIP() << "a small tmpfs cannot be mounted (needs root)";
    const QString path = disk.Path() + u"/名刺.vmd"_s;
    ASSERT_TRUE(MakeSheet(RepeatedPaper(2, 3), false)->SaveAs(path));
    const QByteArray before = ReadFile(path);
    disk.Fill();
    Prompt.Clear();
    auto sheet = MakeSheet(RepeatedPaper(2, 3), true);  // six cards: a longer file
    EXPECT_FALSE(sheet->SaveAs(path));
    EXPECT_EQ(Prompt.Messages(), QStringList{u"セーブできませんでした\r"_s + FileErrorReason(ENOSPC)});
    EXPECT_EQ(ReadFile(path), before);
}
