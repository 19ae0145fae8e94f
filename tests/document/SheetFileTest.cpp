// The document file: its exact bytes, round trips, every refusal, truncated files, failed saves,
// the file test and the title.

#include "SheetFixtures.h"

#include "common/TestUtil.h"
#include "document/operations/CardOperations.h"
#include "document/sheet/SheetManager.h"
#include "foundation/Codec.h"
#include "foundation/FileUtils.h"
#include "foundation/Stream.h"
#include "graphics/Illust.h"

#include <QDir>
#include <QImage>

#include <cerrno>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A sheet with everything the file holds: separate faces on six labels, a back side, the
// grid, guides, objects (a locked and an unprinted one, a group) and all three background kinds.
std::unique_ptr<TSheetObject> RichSheet() {
    // The three flags are separate faces, landscape and back side, as the round-trip test reads
    // them back; with 2 × 3 labels that gives six cards on the front and six on the back.
    auto sheet = MakeSheet(RepeatedPaper(2, 3), true, true, true);
    sheet->ShowGrid = true;
    sheet->SnapToGrid = true;
    sheet->GridLines = true;
    // 2.50 mm, since coordinates count hundredths of a millimetre. It differs from the 500 a new
    // sheet writes, so a reader that left the default in place would be noticed. SnapToGuides
    // stays off, so that one flag is seen to come back clear.
    sheet->GridPitch.Value = 250;
    sheet->HorizontalGuides.Add(1000);
    sheet->HorizontalGuides.Add(2500);
    sheet->VerticalGuides.Add(-300);

    TCardObject& first = sheet->FrontCards().Items(0);
    auto locked = MakeShape(100, 200, 3000, 1500);
    locked->FlagProperty().Locked = true;
    auto hidden = MakeShape(500, 600, 700, 800);
    hidden->FlagProperty().NoPrint = true;
    // The list takes over the shapes and leaves these pointers empty, so the flags have to be set
    // before this.
    first.Objects().Add(std::move(locked));
    first.Objects().Add(std::move(hidden));

    auto group = std::make_unique<TDrawGroup>();
    group->Items().Add(MakeShape(0, 0, 1000, 1000));
    group->Items().Add(MakeShape(2000, 2000, 4000, 3000));
    sheet->FrontCards().Items(2).Objects().Add(std::move(group));

    // Card 1 gets a colour that is not printed, back card 0 gets an image, and the untouched cards
    // keep the empty background, which covers the three kinds.
    sheet->FrontCards().Items(1).BackImage().SetColor(0x00336699);
    sheet->FrontCards().Items(1).BackImage().PrintBackground = false;
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    sheet->BackCards().Items(0).BackImage().SetImage(TIllust::FromImage(picture));
    sheet->BackCards().Items(5).Objects().Add(MakeShape(-50, 10, 9000, 5000));
    return sheet;
}

TCoordRect BoxOf(const TDrawObject* object) {
    TCoordRect box;
    object->GetCoordBox(box);
    return box;
}

// A document written field by field: the paper, the flags, no guides, count and card bytes.
QByteArray DocumentBytes(const TPaperType& paper, uint32_t flags, int count, const QByteArray& cards) {
    // Written without a TSheetObject, so a test can combine flags, count and cards that no
    // consistent sheet would save. Nothing here checks that they agree.
    QByteArray bytes;
    BinaryWriter w(&bytes);
    w.WriteBytes("VDR-DT", 6);
    w.WriteWord(100);
    paper.SaveToStream(w);
    w.WriteInteger(static_cast<int32_t>(flags));
    TCoordValue(500).SaveToStream(w);
    w.WriteInteger(0);  // no horizontal guides
    w.WriteInteger(0);  // no vertical guides
    w.WriteWord(static_cast<uint16_t>(count));
    w.WriteBytes(cards);
    return bytes;
}

QByteArray EmptyCards(int n) {
    QByteArray cards;
    // Six bytes a card: version word 0, a background word with kind 0 in the low byte and 80 in
    // the high byte for a printed background, and an object count of 0.
    for (int i = 0; i < n; ++i) cards += HexBytes("0000 0080 0000");
    return cards;
}

}  // namespace

TEST_F(SheetTest, NewSheetIsWrittenByteForByte) {
    auto paper = std::make_unique<TFixedPaperType>();
    paper->Name = u"A"_s;
    paper->Group = u"G"_s;
    paper->Size = TCoordPoint(10000, 5000);
    paper->LabelSize = TCoordPoint(5000, 5000);
    paper->Rows = 1;
    paper->Columns = 2;
    // One row of two 50 mm labels fills the 100 mm width. The faces are shared, so the file holds
    // one card for both labels.
    auto sheet = MakeSheet(std::move(paper), false);
    // A coordinate is a zero version word and a 32-bit value, low byte first: 10000 is 0x2710,
    // written 10 27 00 00, and 5000 is 0x1388, written 88 13 00 00. A point puts a version word of
    // its own in front of its two coordinates.
    const QByteArray expected = HexBytes(
        "56 44 52 2D 44 54 64 00"                      // "VDR-DT", version 100
        "00 01 00 00  01 00 00 00 41  01 00 00 00 47"  // repeated paper with a search name; "A", "G"
        "00 00 0000 10 27 00 00 0000 88 13 00 00"      // size 100 × 50 mm
        "01 00 00 00  00 00 00 00"                     // extension version 1, empty search name
        "00 00"                                        // the repeated part
        "00 00 0000 00000000 0000 00000000"            // margin
        "00 00 0000 00000000 0000 00000000"            // gap
        "00 00 0000 88130000 0000 88130000"            // label 50 × 50 mm
        "02 00 01 00"                                  // 2 columns, 1 row
        "00 00 00 00"                                  // flags
        "00 00 F4 01 00 00"                            // grid pitch 5.00 mm
        "00 00 00 00  00 00 00 00"                     // no guides
        "01 00"                                        // one shared card
        "00 00 00 80 00 00");                          // version, printed empty background, no objects
    EXPECT_EQ(ToHex(sheet->SaveToBytes()), ToHex(expected));
}

TEST_F(SheetTest, EverythingTheFileHoldsComesBack) {
    // The source sheet is gone when the lambda returns, so what the checks below find can only
    // have come through the bytes.
    const QByteArray bytes = [] {
        auto sheet = RichSheet();
        return sheet->SaveToBytes();
    }();
    const QString path = WriteFile(u"rich.vmd"_s, bytes);
    auto sheet = TSheetObject::LoadFromFile(path);
    ASSERT_TRUE(sheet) << Prompt.Messages().join(u"\n"_s).toStdString();
    EXPECT_TRUE(Prompt.Log().empty());
    EXPECT_EQ(sheet->FileName, path);
    EXPECT_FALSE(sheet->IsModified());

    EXPECT_TRUE(sheet->PaperType()->SameAs(*RepeatedPaper(2, 3)));
    EXPECT_TRUE(sheet->SeparateFaces && sheet->Landscape && sheet->BackSide);
    EXPECT_TRUE(sheet->ShowGrid && sheet->SnapToGrid && sheet->GridLines);
    EXPECT_FALSE(sheet->SnapToGuides);
    EXPECT_EQ(sheet->GridPitch.Value, 250);
    ASSERT_EQ(sheet->HorizontalGuides.Count(), 2);
    EXPECT_EQ(sheet->HorizontalGuides.Items(1).Value, 2500);
    ASSERT_EQ(sheet->VerticalGuides.Count(), 1);
    EXPECT_EQ(sheet->VerticalGuides.Items(0).Value, -300);
    ASSERT_EQ(sheet->FrontCards().Count(), 6);
    ASSERT_EQ(sheet->BackCards().Count(), 6);

    TCardObject& first = sheet->FrontCards().Items(0);
    ASSERT_EQ(first.Objects().Count(), 2);
    EXPECT_EQ(BoxOf(first.Objects().Items(0)), TCoordRect(100, 200, 3000, 1500));
    EXPECT_TRUE(first.Objects().Items(0)->FlagProperty().Locked);
    EXPECT_TRUE(first.Objects().Items(1)->FlagProperty().NoPrint);
    EXPECT_EQ(first.Objects().Items(0)->Card(), &first) << "loaded objects belong to their card";
    auto* group = dynamic_cast<TDrawGroup*>(sheet->FrontCards().Items(2).Objects().Items(0));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->Items().Count(), 2);

    const TCardBackImage& colour = sheet->FrontCards().Items(1).BackImage();
    EXPECT_EQ(colour.Kind(), TCardBackImage::kColor);
    EXPECT_EQ(colour.Color(), 0x00336699u);
    EXPECT_FALSE(colour.PrintBackground);
    const TCardBackImage& image = sheet->BackCards().Items(0).BackImage();
    ASSERT_EQ(image.Kind(), TCardBackImage::kImage);
    EXPECT_EQ(image.Image()->Width(), 4);
    EXPECT_EQ(image.Image()->Height(), 3);
    EXPECT_EQ(BoxOf(sheet->BackCards().Items(5).Objects().Items(0)), TCoordRect(-50, 10, 9000, 5000));

    EXPECT_EQ(ToHex(sheet->SaveToBytes()), ToHex(bytes)) << "read and written again, the file is the same";
}

TEST_F(SheetTest, NewerVersionIsRefusedWithoutTheFileName) {
    auto sheet = MakeSheet(RepeatedPaper(2, 3), false);
    QByteArray bytes = sheet->SaveToBytes();
    // Byte 6 is the low byte of the version word, right after the six signature characters. 101 is
    // one above the 100 that is written.
    bytes[6] = 101;
    EXPECT_FALSE(TSheetObject::LoadFromFile(WriteFile(u"new.vmd"_s, bytes)));
    ASSERT_EQ(Prompt.Log().size(), 1u);
    EXPECT_EQ(Prompt.Log()[0].Kind, u"error"_s);
    EXPECT_EQ(Prompt.Log()[0].Message, u"データのバージョンが違います"_s);

    Prompt.Clear();
    bytes[6] = 99;
    EXPECT_TRUE(TSheetObject::LoadFromFile(WriteFile(u"old.vmd"_s, bytes))) << "an older version is read";
}

TEST_F(SheetTest, MalformedSheetRecordsAreRefusedWithTheirReason) {
    const QString corrupt = u"データが壊れています"_s;
    struct Case {
        const char* what;
        std::unique_ptr<TPaperType> paper;
        uint32_t flags;
        int count;
        QByteArray cards;
        QString message;  // empty: the file is read
    };
    // With 2 × 3 labels, separate faces need exactly six cards and a shared face exactly one, so
    // 5, 2 and 0 are refused. The background bytes 03 80 give kind 3, which is none of empty,
    // colour and image. In the last case the object count is 1 and the word after it, 6, is the
    // kind.
    Case cases[] = {
        {"separate faces, one card per label", RepeatedPaper(2, 3), sheet_flags::SeparateFaces, 6, EmptyCards(6), {}},
        {"shared face, one card", RepeatedPaper(2, 3), 0, 1, EmptyCards(1), {}},
        {"shared face with two cards", RepeatedPaper(2, 3), 0, 2, EmptyCards(2), corrupt},
        {"shared face without a card", RepeatedPaper(2, 3), 0, 0, {}, corrupt},
        {"separate faces, a card missing", RepeatedPaper(2, 3), sheet_flags::SeparateFaces, 5, EmptyCards(5), corrupt},
        {"separate faces on a paper without labels", FreePaper(0), sheet_flags::SeparateFaces, 0, {}, corrupt},
        {"a label-by-label paper shared", FreePaper(2), 0, 1, EmptyCards(1), corrupt},
        {"back side without its cards", RepeatedPaper(1, 2), sheet_flags::SeparateFaces | sheet_flags::BackSide, 2,
         EmptyCards(2), FileStructureMessage()},
        {"merge information this sheet class cannot read", RepeatedPaper(2, 3), sheet_flags::MergeInfo, 1, EmptyCards(1),
         u"データファイルが不正です"_s},
        {"background kind 3", RepeatedPaper(2, 3), 0, 1, HexBytes("0000 0380 0000"), u"TCardBackImage.LoadFromStream"_s},
        {"an object kind without a class", RepeatedPaper(2, 3), 0, 1, HexBytes("0000 0080 0100 0600 0000 0000"),
         u"データファイルが不正です"_s},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prompt.Clear();
        const QString path = WriteFile(u"case.vmd"_s, DocumentBytes(*c.paper, c.flags, c.count, c.cards));
        auto sheet = TSheetObject::LoadFromFile(path);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(sheet);
            EXPECT_TRUE(Prompt.Log().empty());
            continue;
        }
        EXPECT_FALSE(sheet);
        // A refusal is reported once, not by the record reader and again by the file loader.
        // Asserting the size also guards the index on the next line.
        ASSERT_EQ(Prompt.Log().size(), 1u);
        // The reason comes first, then a carriage return and the path, which the message for a
        // newer version leaves out.
        EXPECT_EQ(Prompt.Log()[0].Message, c.message + u"\r"_s + path + u"を読み出せません"_s);
    }
}

TEST_F(SheetTest, EveryTruncatedFileGivesAMessageAndNoSheet) {
    const QByteArray bytes = RichSheet()->SaveToBytes();
    const QString path = Path(u"cut.vmd"_s);
    // Runs through the lengths 0 to size - 1. The whole file is left to the check after the loop,
    // which shows that it was the cut that caused the refusals.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        Prompt.Clear();
        WriteFile(u"cut.vmd"_s, bytes.left(n));
        EXPECT_FALSE(TSheetObject::LoadFromFile(path)) << n << " bytes";
        ASSERT_EQ(Prompt.Log().size(), 1u) << n << " bytes";
        // Just the end of the message is compared, since the reason depends on where the cut
        // falls: below six bytes the signature itself is incomplete and the old-format reader
        // answers.
        EXPECT_TRUE(Prompt.Log()[0].Message.endsWith(u"\r"_s + path + u"を読み出せません"_s)) << n << " bytes";
    }
    EXPECT_TRUE(TSheetObject::LoadFromFile(WriteFile(u"cut.vmd"_s, bytes))) << "the whole file is read";
}

TEST_F(SheetTest, FilesWithoutTheSignatureGoToTheOldFormatReader) {
    // An empty file, one that is a character short of the signature, and one with a different
    // signature. The length 10 is passed because the literal contains zero bytes, and a plain char
    // pointer would end at the first.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("VDR-D"), QByteArray("VDR-PP\x64\x00\x00\x00", 10)}) {
        Prompt.Clear();
        const QString path = WriteFile(u"other.vmd"_s, bytes);
        EXPECT_FALSE(TSheetObject::LoadFromFile(path));
        EXPECT_EQ(Prompt.Messages(), QStringList{u"不正なデータファイルです\r"_s + path + u"を読み出せません"_s});
    }
    Prompt.Clear();
    const QString missing = Path(u"missing.vmd"_s);
    EXPECT_FALSE(TSheetObject::LoadFromFile(missing));
    // A file that cannot be opened gives three parts joined by carriage returns: the failure, the
    // system's reason for ENOENT and the path. It does not get the bad-data message of the loop
    // above.
    EXPECT_EQ(Prompt.Messages(),
              QStringList{u"ファイルを開けません\r"_s + FileErrorReason(ENOENT) + u"\r"_s + missing + u"を読み出せません"_s});
}

TEST_F(SheetTest, SaveAsWritesTheFileAndClearsEveryHistory) {
    // Counts the state notifications; the check after the save asks for at least one and leaves
    // the exact number open.
    struct Observer : TSheetAdapter {
        int Calls = 0;
        void SheetStateChanged(TSheetObject&) override { ++Calls; }
    } observer;
    auto sheet = MakeSheet(RepeatedPaper(2, 3), true, false, true);
    sheet->AddObserver(&observer);
    sheet->BackCards().Items(3).AddObject(MakeShape(0, 0, 100, 100));
    sheet->Modified = true;
    EXPECT_TRUE(sheet->IsModified());

    const QString path = Path(u"名刺.vmd"_s);
    ASSERT_TRUE(sheet->SaveAs(path));
    EXPECT_TRUE(Prompt.Log().empty());
    EXPECT_EQ(sheet->FileName, path);
    EXPECT_FALSE(sheet->IsModified());
    EXPECT_FALSE(sheet->BackCards().Items(3).History().CanUndo()) << "nothing can be undone across a save";
    EXPECT_GE(observer.Calls, 1);
    // Written to memory after the save, the sheet gives the same bytes as the file, so saving
    // changed nothing that is stored.
    EXPECT_EQ(ReadFile(path), sheet->SaveToBytes());
    EXPECT_TRUE(TSheetObject::IsDocumentFile(path));
    sheet->RemoveObserver(&observer);
}

TEST_F(SheetTest, AFailedSaveKeepsThePreviousFile) {
    const QString path = Path(u"doc.vmd"_s);
    ASSERT_TRUE(MakeSheet(RepeatedPaper(2, 3), false)->SaveAs(path));
    const QByteArray before = ReadFile(path);

    // A paper name that Shift-JIS cannot hold.
    auto paper = RepeatedPaper(2, 3);
    paper->Name = u"라벨"_s;
    auto sheet = MakeSheet(std::move(paper), false);
    sheet->Modified = true;
    EXPECT_FALSE(sheet->SaveAs(path));
    // The message names the first character that cannot be encoded, 라; the 벨 behind it is not
    // reported.
    EXPECT_EQ(Prompt.Messages(), QStringList{u"セーブできませんでした\r"_s + cp932::UnencodableMessage(U'라')});
    EXPECT_EQ(ReadFile(path), before) << "the old document is intact";
    // A failed save leaves the sheet as it was: it does not take over the file name and still
    // counts as modified.
    EXPECT_TRUE(sheet->FileName.isEmpty());
    EXPECT_TRUE(sheet->IsModified());
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{u"doc.vmd"_s}) << "no temporary file is left";

    // A folder that does not exist: the file cannot be created.
    Prompt.Clear();
    const QString nowhere = Path(u"missing/doc.vmd"_s);
    EXPECT_FALSE(MakeSheet(RepeatedPaper(2, 3), false)->SaveAs(nowhere));
    ASSERT_EQ(Prompt.Log().size(), 1u);
    EXPECT_TRUE(Prompt.Log()[0].Message.startsWith(u"ファイル "_s + nowhere + u" を作成できません\r"_s));

    // Save needs a file name, which a fresh sheet lacks, so it throws. The inner handler checks
    // the message and throws on, because EXPECT_THROW tests the type but gives no access to the
    // exception.
    EXPECT_THROW(
        {
            try {
                MakeSheet(RepeatedPaper(2, 3), false)->Save();
            } catch (const ESheetObjectException& e) {
                EXPECT_EQ(e.Message(), u"TSheetObject.Save"_s);
                throw;
            }
        },
        ESheetObjectException);
}

TEST_F(SheetTest, DocumentFilesAreRecognisedByExtensionSignatureAndVersion) {
    const QByteArray good = MakeSheet(RepeatedPaper(1, 2), false)->SaveToBytes();
    QByteArray newer = good;
    newer[6] = 101;
    // The first three show that the extension is matched without regard to case. The right bytes
    // under .txt, a newer version, another six-character signature, and the signature with no
    // version word after it are refused.
    struct Case {
        const char* name;
        QByteArray bytes;
        bool expected;
    } cases[] = {
        {"a.vmd", good, true},          {"b.VMD", good, true},         {"c.Vmd", good, true},
        {"d.txt", good, false},         {"e.vmd", newer, false},       {"f.vmd", QByteArray("VDR-LB\x64\x00", 8), false},
        {"g.vmd", QByteArray("VDR-DT"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TSheetObject::IsDocumentFile(WriteFile(QString::fromLatin1(c.name), c.bytes)), c.expected);
    }
    EXPECT_FALSE(TSheetObject::IsDocumentFile(Path(u"missing.vmd"_s)));
}

TEST_F(SheetTest, TitleComesFromTheFileOrTheSource) {
    // Just the last extension goes, so a.b.VMD becomes a.b. With a file name CopiedFrom is left
    // out; without one the untitled name is used, followed by the source in brackets if there is
    // one. The add-in flag appends its suffix in both cases, and kFileFromOldFormat adds nothing.
    struct Case {
        QString fileName, copiedFrom;
        uint8_t flags;
        QString title;
    } cases[] = {
        {u"/home/user/文書/名刺.vmd"_s, {}, 0, u"名刺"_s},
        {u"/home/user/a.b.VMD"_s, u"ignored"_s, 0, u"a.b"_s},
        {{}, {}, 0, u"無題"_s},
        {{}, u"住所録"_s, 0, u"無題(住所録の複製)"_s},
        {{}, u"住所録"_s, kFileForAddinPrinting, u"無題(住所録の複製)(アドイン印刷用)"_s},
        {u"/tmp/x.vmd"_s, {}, kFileForAddinPrinting | kFileFromOldFormat, u"x(アドイン印刷用)"_s},
    };
    for (const Case& c : cases) {
        TSheetObject sheet;
        sheet.FileName = c.fileName;
        sheet.CopiedFrom = c.copiedFrom;
        sheet.FileFlags = c.flags;
        EXPECT_EQ(sheet.GetTitle(), c.title);
    }
}
