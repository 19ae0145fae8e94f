// The built tool where files go wrong: a FIFO given as a document, outputs that are no regular
// file, a full disk, a file-size limit and a picture too large for memory. Every writer of the
// tool (render PNG and PDF, text-demo's two files, convert-papers) is run against each case.

#include "common/FileFaults.h"
#include "common/TestUtil.h"
#include "document/sheet/PrintedSide.h"
#include "document/sheet/SheetManager.h"
#include "document/sheet/SheetObject.h"
#include "foundation/FileUtils.h"
#include "paper/PaperDef.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>

using namespace Qt::StringLiterals;

#ifdef MB_CLI_PATH

namespace {

TProgramRun cli(const QStringList& args, const std::function<void()>& inChild = {}) {
    // A tool that waits in open() is ended after 20 s and counts as failed (code -1).
    return RunProgram(QStringLiteral(MB_CLI_PATH), args, 20000, inChild);
}

// The supplied catalogue's text form: its binary form is some 26 kB.
const QString kCatalogue = QStringLiteral(MB_TEST_SOURCE_DIR "/../../data/papers/PAPER0.txt");

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// One writer of the tool: the arguments with OUT standing for the output under test.
struct TWriter {
    const char* What;
    QString Suffix;
    QStringList Args;
};

class FileFaultsCli : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        RegisterPaperKinds();
        // A single A4 sheet with a coloured card, so that the PDF holds more than a page frame.
        auto paper = std::make_unique<TOnePaperType>();
        paper->Group = u"A4"_s;
        paper->Name = u"A4 ノーカット"_s;
        paper->Size = TCoordPoint(21000, 29700);
        paper->PrintArea = TCoordRect(500, 500, 20500, 29200);
        auto sheet = SheetManager().NewSheet();
        sheet->SetPaper(std::move(paper), false, false, false);
        sheet->FrontCards().Items(0).BackImage().SetColor(RGBColor(0, 120, 200));
        Doc = Dir.filePath(u"チラシ.vmd"_s);
        ASSERT_TRUE(sheet->SaveAs(Doc));
    }

    std::vector<TWriter> Writers() const {
        const QString png = Dir.filePath(u"demo.png"_s), pdf = Dir.filePath(u"demo.pdf"_s);
        return {
            {"render PNG", u".png"_s, {u"render"_s, Doc, u"OUT"_s, u"--dpi"_s, u"72"_s}},
            {"render PDF", u".pdf"_s, {u"render"_s, Doc, u"OUT"_s}},
            {"text-demo PNG", u".png"_s, {u"text-demo"_s, u"OUT"_s, pdf, u"24"_s}},
            {"text-demo PDF", u".pdf"_s, {u"text-demo"_s, png, u"OUT"_s, u"24"_s}},
            {"convert-papers", u".ppr"_s, {u"convert-papers"_s, kCatalogue, u"OUT"_s}},
        };
    }

    static QStringList WithOutput(QStringList args, const QString& out) {
        args.replaceInStrings(QRegularExpression(u"^OUT$"_s), out);
        return args;
    }

    QTemporaryDir Dir;
    QString Doc;
};

}  // namespace

TEST_F(FileFaultsCli, AFifoGivenAsADocumentIsRefusedAtOnce) {
    const QString fifo = Dir.filePath(u"pipe.vmd"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    for (const QStringList& args : {QStringList{u"info"_s, fifo}, QStringList{u"render"_s, fifo, Dir.filePath(u"x.png"_s)}}) {
        const TProgramRun r = cli(args);
        EXPECT_EQ(r.code, 1) << args.first().toStdString() << " (-1: it waited in open)";
        EXPECT_EQ(r.err, u"ファイルを開けません\n"_s + FileErrorReason(kFileIsFifo) + u'\n' + fifo + u"を読み出せません\n"_s);
    }
    EXPECT_FALSE(QFile::exists(Dir.filePath(u"x.png"_s)));
}

TEST_F(FileFaultsCli, NoWriterReplacesWhatIsNoRegularFile) {
    for (const TWriter& w : Writers()) {
        SCOPED_TRACE(w.What);
        const QString folder = Dir.filePath(QString::fromLatin1(w.What).replace(u' ', u'-'));
        ASSERT_TRUE(QDir().mkpath(folder));
        const std::vector<TBadTarget> targets = MakeBadTargets(folder, w.Suffix);
        ASSERT_GE(targets.size(), 3u);
        for (const TBadTarget& t : targets) {
            SCOPED_TRACE(t.What);
            const QString before = Identity(t.Path);
            const TProgramRun r = cli(WithOutput(w.Args, t.Path));
            EXPECT_EQ(r.code, 1);
            // render and text-demo say "ファイル … を書き込めません", convert-papers its save message.
            EXPECT_TRUE(r.err.contains(t.Path)) << r.err.toStdString();
            EXPECT_TRUE(r.err.endsWith(BadTargetReason(t) + u'\n')) << r.err.toStdString();
            EXPECT_EQ(Identity(t.Path), before) << "left as it was";
        }
    }
    // text-demo checks both outputs before drawing: nothing was written beside a refused one.
    EXPECT_FALSE(QFile::exists(Dir.filePath(u"demo.png"_s)));
    EXPECT_FALSE(QFile::exists(Dir.filePath(u"demo.pdf"_s)));
}

TEST_F(FileFaultsCli, AFullDiskOrAFileTooLargeKeepsTheOldFileAndGivesTheSystemsReason) {
    TSmallDisk disk;
    if (disk.Path().isEmpty()) GTEST_SKIP() << "a small tmpfs cannot be mounted (needs root)";
    const QByteArray old = "the previous output";
    const std::vector<TWriter> writers = Writers();
    std::vector<QString> outputs;
    for (const TWriter& w : writers) {
        outputs.push_back(disk.Path() + u'/' + QString::fromLatin1(w.What).replace(u' ', u'-') + w.Suffix);
        writeFile(outputs.back(), old);
    }
    disk.Fill();
    for (size_t i = 0; i < outputs.size(); ++i) {
        const TWriter& w = writers[i];
        SCOPED_TRACE(w.What);
        const TProgramRun r = cli(WithOutput(w.Args, outputs[i]));
        EXPECT_EQ(r.code, 1) << "a failed write is never success";
        EXPECT_EQ(r.err.contains(FileErrorReason(ENOSPC)), true) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(u"Unknown error"_s)) << r.err.toStdString();
        EXPECT_EQ(readFile(outputs[i]), old) << "the old file is intact";
    }

    // A file-size limit of 512 bytes: every output here is larger.
    for (const TWriter& w : writers) {
        SCOPED_TRACE(w.What);
        const QString out = Dir.filePath(u"limited"_s + w.Suffix);
        writeFile(out, old);
        const TProgramRun r = cli(WithOutput(w.Args, out), [] { LimitFileSizeInChild(512); });
        EXPECT_EQ(r.code, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(FileErrorReason(EFBIG))) << r.err.toStdString();
        EXPECT_EQ(readFile(out), old);
    }
}

TEST_F(FileFaultsCli, APictureBeyondTheMemoryBoundIsRefusedWithTheDpiLimit) {
    const QSizeF a4(210, 297), card(100, 148);
    const int maxA4 = MaxPrintedImageDpi(a4);
    EXPECT_EQ(maxA4, 1178) << "A4 in 512 MiB";
    for (const QSizeF& paper : {a4, card}) {
        EXPECT_NO_THROW(PrintedImageSize(paper, MaxPrintedImageDpi(paper)));
        EXPECT_THROW(PrintedImageSize(paper, MaxPrintedImageDpi(paper) + 1), Exception);
    }
    const struct {
        QStringList args;
        int dpi;
    } cases[] = {
        {{u"render"_s, Doc, Dir.filePath(u"big.png"_s), u"--dpi"_s, u"2400"_s}, maxA4},
        {{u"text-demo"_s, Dir.filePath(u"big.png"_s), Dir.filePath(u"big.pdf"_s), u"2400"_s}, maxA4},
    };
    for (const auto& c : cases) {
        const TProgramRun r = cli(c.args);
        EXPECT_EQ(r.code, 1) << c.args.first().toStdString();
        EXPECT_TRUE(r.err.startsWith(u"画像が大きすぎます（"_s)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(u"この用紙の画像は %1 dpi までです"_s.arg(c.dpi))) << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(Dir.filePath(u"big.png"_s)));
    EXPECT_FALSE(QFile::exists(Dir.filePath(u"big.pdf"_s)));
    // The PDF has no such bound.
    EXPECT_EQ(cli({u"render"_s, Doc, Dir.filePath(u"big.pdf"_s)}).code, 0);
}

#endif
