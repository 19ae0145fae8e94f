// Reading and writing catalogue files: the access messages, creating a missing file, the read
// failure wrapper and the safe save.

#include "PaperTestUtil.h"

#include "common/ScriptedPrompt.h"
#include "common/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs catalogue loads and saves through real files, each test in its own temporary folder.
// readFile and writeFile move raw bytes without TPaperList, so a test can plant damaged input or
// compare exactly what SaveToFile left; a file that cannot be opened reads as "<missing>". The
// exception type tells the stages apart: EFOpenError for opening, EReadError for content,
// EWriteError for saving. Where a load speaks to the user, a TScriptedPrompt is constructed before
// the call and its log is compared afterwards.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A failed ASSERT_TRUE leaves only this helper, not the calling test. The QFile destructor closes
// the file on return, so the bytes are written out before the caller loads them.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(PaperFile, OpenErrors) {
    QTemporaryDir dir;
    // An ordinary file that the last case uses as if it were a folder in the path.
    writeFile(dir.path() + u"/plain"_s, "x");
    struct Case {
        QString path;
        QString error;
    } cases[] = {
        {dir.path() + u"/PAPER0.PPR"_s, u"用紙情報ファイルがありません"_s},
        {dir.path() + u"/missing/PAPER0.PPR"_s, u"用紙情報ファイルがありません"_s},
        // The code, then the reason in Japanese with the system's words in brackets.
        {dir.path(), u"用紙情報ファイルにアクセスできません(21)\rフォルダです（"_s},
        {dir.path() + u"/plain/PAPER0.PPR"_s, u"用紙情報ファイルにアクセスできません(20)\rパスの途中にフォルダでないものがあります（"_s},
    };
    for (const Case& c : cases) {
        TPaperList list;
        TPaperHeader h = TPaperHeader::Standard();
        try {
            list.LoadFromFile(c.path, h, false);
            ADD_FAILURE() << c.path.toStdString();
        } catch (const EFOpenError& e) {
            // An expected text ending in the opening bracket is only a prefix, because the
            // system's own words follow it; the other texts must match whole.
            EXPECT_TRUE(c.error.endsWith(u'（') ? e.Message().startsWith(c.error) : e.Message() == c.error) << e.what();
        }
    }
}

TEST(PaperFile, MissingFileIsCreatedAfterTellingTheUser) {
    QTemporaryDir dir;
    const QString path = dir.path() + u"/PAPER1.PPR"_s;
    TScriptedPrompt prompt;
    TPaperList list;
    TPaperHeader h = TPaperHeader::Standard();
    // With true a missing file is created; OpenErrors passes false and gets an exception for the
    // same situation.
    list.LoadFromFile(path, h, true);
    ASSERT_EQ(prompt.Log().size(), 1u);
    EXPECT_EQ(prompt.Log()[0].Kind, u"information"_s);
    EXPECT_EQ(prompt.Log()[0].Message, u"用紙情報ファイルがありません\r新たに作成します"_s);
    EXPECT_EQ(readFile(path), HexBytes("56 44 52 2d 50 50 64 00 00 00 00 00"));
    EXPECT_EQ(list.PaperCount(), 0);
    EXPECT_EQ(h.Version, 100);

    // Where it cannot be created, the reason is the open error.
    TPaperList other;
    // The parent folders are missing too, so creation fails. The message has the heading of a
    // failed save, but the type stays EFOpenError because the caller asked for a load.
    try {
        other.LoadFromFile(dir.path() + u"/no/such/folder/PAPER1.PPR"_s, h, true);
        ADD_FAILURE();
    } catch (const EFOpenError& e) {
        EXPECT_TRUE(e.Message().startsWith(u"用紙設定ファイルセーブ失敗\r"_s)) << e.what();
    }
}

TEST(PaperFile, ReadFailuresAreWrapped) {
    QTemporaryDir dir;
    const QString path = dir.path() + u"/PAPER0.PPR"_s;
    // The first two inputs differ from the twelve bytes of an empty catalogue in one byte each: 65
    // in place of 64 is refused as a wrong version, 01 in place of 00 as a broken structure.
    struct Case {
        QByteArray bytes;
        QString error;
    } cases[] = {
        {HexBytes("56 44 52 2d 50 50 65 00 00 00 00 00"), u"用紙情報ファイルのバージョンが違います"_s},
        {HexBytes("56 44 52 2d 50 50 64 00 00 00 01 00"), u"ファイル構造が異常です"_s},
        {Sjis(u"[LABELP]\r\nName=A\r\nGroup=G\r\n"_s), u"LABELP.PPR異常"_s},
    };
    for (const Case& c : cases) {
        // The same path serves every case, so the text form in the third one is recognised by its
        // content and not by its file name.
        writeFile(path, c.bytes);
        TPaperList list;
        TPaperHeader h = TPaperHeader::Standard();
        try {
            list.LoadFromFile(path, h, false);
            ADD_FAILURE() << c.error.toStdString();
        } catch (const EReadError& e) {
            // The specific cause comes first, the general line after the carriage return.
            EXPECT_EQ(e.Message(), c.error + u"\r用紙情報ファイルが読めません"_s);
        }
        // A failed load leaves no half-read paper in the list.
        EXPECT_EQ(list.PaperCount(), 0);
    }
}

TEST(PaperFile, SaveReplacesTheFileOnlyWhenComplete) {
    QTemporaryDir dir;
    const QString path = dir.path() + u"/PAPER0.PPR"_s;
    TPaperList list;
    list.AddPaper(MakeFixed(u"MB-1"_s, u"名刺"_s, 21000, 29700, {1400, 1100}, {0, 0}, {9100, 5500}, 5, 2));
    list.SaveToFile(path, TPaperHeader::Standard());
    // Kept as the reference for the failed save further down, which must leave these bytes on
    // disk.
    const QByteArray good = readFile(path);
    EXPECT_EQ(good, list.SaveToBytes(TPaperHeader::Standard()));

    TPaperList back;
    TPaperHeader h = TPaperHeader::Standard();
    back.LoadFromFile(path, h, false);
    ASSERT_EQ(back.PaperCount(), 1);
    EXPECT_TRUE(back.Groups(0).Papers(0).SameAs(list.Groups(0).Papers(0)));

    // A catalogue that cannot be stored leaves the old file as it was, and says why.
    list.AddPaper(MakeOne(u"封筒😀"_s, u"封筒"_s, 12000, 23500, TCoordRect()));
    try {
        list.SaveToFile(path, TPaperHeader::Standard());
        ADD_FAILURE();
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message(), u"用紙設定ファイルセーブ失敗\r文字「😀」(U+1F600) は Shift-JIS で表せないため保存できません"_s);
    }
    EXPECT_EQ(readFile(path), good);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"PAPER0.PPR"_s}) << "no temporary file is left";

    // A folder that does not exist.
    try {
        // Takes out the paper that cannot be encoded, so that the missing folder is the only
        // reason left for the save to fail.
        list.Groups(1).Delete(0);
        list.SaveToFile(dir.path() + u"/none/PAPER0.PPR"_s, TPaperHeader::Standard());
        ADD_FAILURE();
    } catch (const EWriteError& e) {
        EXPECT_TRUE(e.Message().startsWith(u"用紙設定ファイルセーブ失敗\r"_s + dir.path() + u"/none/PAPER0.PPR: "_s)) << e.what();
    }
}

TEST(PaperFile, UndecodableTextIsKeptAndToldWithItsPlace) {
    QTemporaryDir dir;
    TPaperList list;
    list.AddPaper(MakeFixed(u"NAMEX"_s, u"GROUPX"_s, 21000, 29700, {1000, 1000}, {0, 0}, {9000, 5000}, 5, 2));
    const QByteArray clean = list.SaveToBytes(TPaperHeader::Standard());
    // Overwrites the placeholder with raw bytes of the same length, so everything behind it keeps
    // its position: NAMEX gives way to 5 bytes, GROUPX to 6. The result is returned by value, and
    // clean stays unchanged for the next case.
    auto patched = [&](const QByteArray& placeholder, const QByteArray& raw) {
        QByteArray b = clean;
        return b.replace(b.indexOf(placeholder), raw.size(), raw);
    };
    const QString tail = u"\r保存すると、これらは読み込んだときのまま書き戻されます"_s;
    // The place gives the paper's number, and its name as well when that name could be decoded: a
    // damaged group still shows NAMEX, a damaged name leaves the number alone.
    struct Case {
        const char* name;
        QByteArray bytes;
        QString place;
    } cases[] = {
        {"a paper name", patched("NAMEX", "N\x80M\xFF\x88"), u"1 番目の用紙"_s},
        {"a group name", patched("GROUPX", "G\x80ROU\xFF"), u"1 番目の用紙 / 用紙「NAMEX」"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(u"PAPER0.PPR"_s);
        writeFile(path, c.bytes);
        // A new prompt for each case, so Messages holds just the one notice of this load.
        TScriptedPrompt prompt;
        TPaperList read;
        TPaperHeader header = TPaperHeader::Standard();
        ASSERT_NO_THROW(read.LoadFromFile(path, header, false));
        EXPECT_EQ(prompt.Messages(), QStringList{u"用紙情報ファイル「PAPER0.PPR」には Shift-JIS として読めない文字があります"
                                                 u"（「〓」で表示します）\r場所: "_s + c.place + tail});
        // The 〓 is for display only; if it reached the saved bytes, the original text would be
        // lost.
        EXPECT_EQ(ToHex(read.SaveToBytes(TPaperHeader::Standard())), ToHex(c.bytes)) << "saved again byte for byte";
    }

    // The text form names the line; the kept bytes go into the binary form as they were.
    const QString text = dir.filePath(u"LABELP.PPR"_s);
    QByteArray handmade = readFile(QStringLiteral(MB_TEST_SOURCE_DIR "/fixtures/handmade.ppr"));
    // The literal is split because a \x escape takes in every hex digit that follows, so 12 would
    // otherwise become part of it.
    handmade.replace("Name=KL-12", QByteArray("Name=KL\x80" "12"));
    writeFile(text, handmade);
    TScriptedPrompt prompt;
    TPaperList read;
    TPaperHeader header = TPaperHeader::Standard();
    ASSERT_NO_THROW(read.LoadFromFile(text, header, false));
    EXPECT_EQ(prompt.Messages(), QStringList{u"用紙情報ファイル「LABELP.PPR」には Shift-JIS として読めない文字があります"
                                             u"（「〓」で表示します）\r場所: 3 行目"_s + tail});
    EXPECT_TRUE(read.SaveToBytes(TPaperHeader::Standard()).contains(QByteArray("KL\x80" "12 A4")));
}
