// The program's sheet and card classes: the merge extension and linked cards in the document
// file, guide images, link tags through edits and prints, the record each label shows on the
// screen and on paper, and the sheet view's rules.

#include "edition/TVSheetObject.h"
#include "edition/TVSheetView.h"
#include "edition/PrintDlgLogic.h"

#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawObjManager.h"
#include "document/objects/DrawRectShape.h"
#include "document/objects/DrawingContext.h"
#include "document/sheet/CardManager.h"
#include "document/sheet/SheetManager.h"
#include "foundation/Codec.h"
#include "foundation/Exceptions.h"
#include "foundation/Stream.h"
#include "graphics/Canvas.h"
#include "merge/PutinDB.h"
#include "paper/PaperDef.h"

#include "ImageFixtures.h"
#include "common/ScriptedPrompt.h"
#include "common/TestPaper.h"
#include "common/TestUtil.h"
#include "TVSheetFixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <uemf.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray paperBytes(const TPaperType& paper) {
    QByteArray bytes;
    BinaryWriter w(&bytes);
    paper.SaveToStream(w);
    return bytes;
}

QByteArray infoBytes(const TPutinInfo& info) {
    QByteArray bytes;
    BinaryWriter w(&bytes);
    info.SaveToStream(w);
    return bytes;
}

std::unique_ptr<TSheetObject> readBack(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return TSheetObject::ReadDocument(buffer, u"doc.vmd"_s);
}


// Two 40 × 30 mm labels side by side on a 100 × 50 mm paper.
std::unique_ptr<TFixedPaperType> twoLabels() {
    return MakeRepeatedPaper({u"試験2面"_s, TCoordPoint(10000, 5000), TCoordPoint(500, 1000), TCoordPoint(1000, 0),
                              TCoordPoint(4000, 3000), 1, 2});
}

// ---- the document file ----

TEST_F(TVSheetTest, MergeExtensionInTheFile) {
    // Without merge data the record is the base sheet's; with it, bits 8/9 and the field after
    // the guides (Word 1, then the merge information record). Each reads back to the same bytes.
    struct Case {
        bool info, linkMode;
        uint32_t flags;
    };
    for (const Case c : {Case{false, false, 0x000}, Case{true, false, 0x200}, Case{false, true, 0x100}, Case{true, true, 0x300}}) {
        SCOPED_TRACE(QStringLiteral("info %1 link %2").arg(c.info).arg(c.linkMode).toStdString());
        std::unique_ptr<TSheetObject> sheet = SheetManager().NewSheet();
        sheet->SetPaper(twoLabels(), false, false, false);
        if (c.info) tv(*sheet).SetPutinInfo(MakeCsvInfo(Dir.path()));
        tv(*sheet).PutinExt().linkMode = c.linkMode;

        QByteArray expected = QByteArray("VDR-DT") + HexBytes("6400") + paperBytes(*sheet->PaperType());
        expected += HexBytes({"00000000", "0000f4010000", "00000000", "00000000"});  // flags, grid 5 mm, no guides
        expected[8 + paperBytes(*sheet->PaperType()).size() + 1] = static_cast<char>(c.flags >> 8);
        if (c.info) expected += HexBytes("0100") + infoBytes(*tv(*sheet).PutinInfo());
        expected += HexBytes({"0100", "0000" "0080" "0000"});  // one shared card: version, no background (printed), no objects
        const QByteArray bytes = sheet->SaveToBytes();
        EXPECT_EQ(ToHex(bytes).toStdString(), ToHex(expected).toStdString());

        std::unique_ptr<TSheetObject> back = readBack(bytes);
        ASSERT_NE(dynamic_cast<TTVSheetObject*>(back.get()), nullptr);
        EXPECT_EQ(back->HasMergeData(), c.info);
        EXPECT_EQ(tv(*back).LinkMode(), c.linkMode);
        if (c.info) {
            const auto* sql = dynamic_cast<const TEasySQL*>(tv(*back).PutinInfo()->sql.get());
            ASSERT_NE(sql, nullptr);
            EXPECT_EQ(sql->tableName, u"T.csv"_s);
        }
        EXPECT_EQ(back->SaveToBytes(), bytes);
    }
}

TEST_F(TVSheetTest, TheBaseSheetAloneRefusesMergeData) {
    std::unique_ptr<TSheetObject> sheet = SheetManager().NewSheet();
    sheet->SetPaper(twoLabels(), false, false, false);
    tv(*sheet).SetPutinInfo(MakeCsvInfo(Dir.path()));
    const QByteArray bytes = sheet->SaveToBytes();
    UseBaseClasses();
    EXPECT_THROW(readBack(bytes), EDataFileException);
    // A file without the signature is no old-format document for the program's sheet either.
    InstallEditionClasses();
    try {
        readBack("not a document");
        ADD_FAILURE() << "read";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"NO OLD FILE"_s);
    }
}

TEST_F(TVSheetTest, LinkedCardStoresOnlyItsTag) {
    std::unique_ptr<TSheetObject> sheet = SheetManager().NewSheet();
    sheet->SetPaper(twoLabels(), true, false, false);
    sheet->FrontCards().Items(0).Objects().Add(MakeProbe());  // not stored: the card stands for its entry
    tvCard(*sheet, 0).SetLinkTag(u"宛名ラベル１"_s);
    sheet->FrontCards().Items(1).Objects().Add(MakeProbe());

    const QByteArray bytes = sheet->SaveToBytes();
    const QByteArray tag = cp932::Encode(u"宛名ラベル１"_s);
    const QByteArray linked = HexBytes("0100") + HexBytes("0c000000") + tag;
    const int at = 8 + paperBytes(*sheet->PaperType()).size() + 4 + 6 + 8 + 2;
    EXPECT_EQ(ToHex(bytes.mid(at, linked.size())).toStdString(), ToHex(linked).toStdString());
    EXPECT_EQ(bytes.mid(at + linked.size(), 2), HexBytes("0000"));  // the next card is a normal record

    std::unique_ptr<TSheetObject> back = readBack(bytes);
    EXPECT_EQ(tvCard(*back, 0).LinkTag(), u"宛名ラベル１"_s);
    EXPECT_EQ(back->FrontCards().Items(0).Objects().Count(), 0);
    EXPECT_EQ(tvCard(*back, 1).LinkTag(), QString());
    EXPECT_EQ(back->FrontCards().Items(1).Objects().Count(), 1);
    EXPECT_EQ(back->SaveToBytes(), bytes);
}

// ---- guide images ----

QByteArray squareEmf(QRgb colour) {
    TEmfBuilder b(20, 20);
    b.Brush(colour);
    b.Pen(colour, 1);
    const int32_t edge = static_cast<int32_t>(20 * b.PxPerMm());
    b.Add(U_EMRRECTANGLE_set(rectl_set(pointl_set(0, 0), pointl_set(edge, edge))));
    return b.Finish();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A free paper of three 30 × 20 mm labels in a row.
std::unique_ptr<TFreePaperType> threeFreeLabels() {
    auto paper = std::make_unique<TFreePaperType>();
    paper->Group = u"試験"_s;
    paper->Name = u"自由3面"_s;
    paper->Size = TCoordPoint(12000, 4000);
    for (int i = 0; i < 3; ++i) paper->AddLabel(std::make_unique<TLabelType>(1000 + i * 3500, 1000, 3000, 2000));
    paper->PerLabelDesign = true;
    return paper;
}

TEST_F(TVSheetTest, GuideImagesOfAFreePaperAreKeyedByLabel) {
    // Files for labels 1 and 3 exist, label 2's is missing: label 3 keeps its own image.
    auto paper = threeFreeLabels();
    const QByteArray green = squareEmf(qRgb(0, 200, 0)), blue = squareEmf(qRgb(0, 0, 220));
    writeFile(GuideImagePath(*paper, kPaperUpright, 0, Dir.path()), green);
    writeFile(GuideImagePath(*paper, kPaperUpright, 2, Dir.path()), blue);
    std::unique_ptr<TSheetObject> sheet = SheetManager().NewSheet();
    sheet->SetPaper(std::move(paper), true, false, false);
    TTVSheetObject& s = tv(*sheet);
    ASSERT_NE(s.GetGuideImage(sheet->FrontCards().Items(0)), nullptr);
    EXPECT_EQ(s.GetGuideImage(sheet->FrontCards().Items(0))->Data(), green);
    EXPECT_EQ(s.GetGuideImage(sheet->FrontCards().Items(1)), nullptr);
    ASSERT_NE(s.GetGuideImage(sheet->FrontCards().Items(2)), nullptr);
    EXPECT_EQ(s.GetGuideImage(sheet->FrontCards().Items(2))->Data(), blue);
    EXPECT_EQ(s.FirstGuideImage(), 0);

    // Reading the document loads them again; without label 1's file the first image is label 3's.
    QFile::remove(GuideImagePath(*sheet->PaperType(), kPaperUpright, 0, Dir.path()));
    std::unique_ptr<TSheetObject> back = readBack(sheet->SaveToBytes());
    EXPECT_EQ(tv(*back).FirstGuideImage(), 2);
    EXPECT_EQ(tv(*back).GetGuideImage(back->FrontCards().Items(0)), nullptr);
    ASSERT_NE(tv(*back).GetGuideImage(back->FrontCards().Items(2)), nullptr);
    EXPECT_EQ(tv(*back).GetGuideImage(back->FrontCards().Items(2))->Data(), blue);

    // On the screen each label shows its own image over its objects.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QImage image = PaintCard(back->FrontCards().Items(i), TDrawingContext());
        const QRgb centre = image.pixel(image.width() / 2, image.height() / 2);
        EXPECT_EQ(centre, i == 2 ? qRgb(0, 0, 220) : qRgb(255, 255, 255));
    }
}

TEST_F(TVSheetTest, GuideImageOfARepeatedPaper) {
    // One "_T" file serves every label upright; turned, the "_Y" file is looked for; a file that
    // does not load is skipped.
    auto paper = twoLabels();
    writeFile(GuideImagePath(*paper, kPaperUpright, 0, Dir.path()), squareEmf(qRgb(0, 200, 0)));
    std::unique_ptr<TSheetObject> sheet = SheetManager().NewSheet();
    sheet->SetPaper(paper->Clone(), true, false, false);
    EXPECT_EQ(tv(*sheet).FirstGuideImage(), 0);
    for (const auto& card : sheet->FrontCards()) EXPECT_NE(tv(*sheet).GetGuideImage(*card), nullptr);

    sheet->SetPaper(paper->Clone(), true, true, false);
    EXPECT_EQ(tv(*sheet).FirstGuideImage(), -1);
    EXPECT_EQ(tv(*sheet).GetGuideImage(sheet->FrontCards().Items(0)), nullptr);

    writeFile(GuideImagePath(*paper, kPaperTurned, 0, Dir.path()), "not a metafile");
    sheet->SetPaper(paper->Clone(), true, true, false);
    EXPECT_EQ(tv(*sheet).FirstGuideImage(), -1);

    // Printed only with the frames: as a transparent reference element before the frame.
    sheet->SetPaper(paper->Clone(), true, false, false);
    TElementLog withFrames, without;
    sheet->PrintingInfo.itemCount = 1;
    sheet->PrintSheet(withFrames, true, 0, false);
    sheet->PrintSheet(without, false, 0, false);
    EXPECT_EQ(withFrames.Kinds, (QStringList{u"clip"_s, u"unclip"_s, u"guide 1"_s, u"frame"_s, u"clip"_s, u"unclip"_s,
                                             u"guide 1"_s, u"frame"_s}));
    EXPECT_EQ(without.Kinds, (QStringList{u"clip"_s, u"unclip"_s, u"clip"_s, u"unclip"_s}));
}

// ---- link tags through edits ----

TEST_F(TVSheetTest, AddingObjectsToALinkedCardTakesItsLink) {
    std::unique_ptr<TSheetObject> sheet = SheetManager().NewSheet();
    sheet->SetPaper(twoLabels(), true, false, false);
    TTVCardObject& card = tvCard(*sheet, 0);
    card.SetLinkTag(u"A-1"_s);
    TCardChangeCounter changes(card);
    card.AddObject(MakeProbe());
    EXPECT_EQ(card.LinkTag(), QString());
    EXPECT_EQ(changes.Count, 1);
    card.History().Undo();
    EXPECT_EQ(card.LinkTag(), u"A-1"_s);
    EXPECT_EQ(card.Objects().Count(), 0);
    EXPECT_EQ(changes.Count, 2);
    card.History().Redo();
    EXPECT_EQ(card.LinkTag(), QString());
    EXPECT_EQ(card.Objects().Count(), 1);

    // An ordinary card adds without telling CardChanged; setting the same tag tells nothing.
    TTVCardObject& other = tvCard(*sheet, 1);
    TCardChangeCounter otherChanges(other);
    other.AddObject(MakeProbe());
    other.SetLinkTag(QString());
    EXPECT_EQ(otherChanges.Count, 0);
}

TEST_F(TVSheetTest, CopyingFacesRemovesTheLinkAndIsRefusedInLinkMode) {
    std::unique_ptr<TSheetObject> sheet = SheetManager().NewSheet();
    sheet->SetPaper(twoLabels(), true, false, false);
    sheet->FrontCards().Items(1).Objects().Add(MakeProbe());
    TTVCardObject& target = tvCard(*sheet, 0);
    target.SetLinkTag(u"A-1"_s);
    int refreshed = 0;
    const auto previous = SetEditionCommandRefresher([&refreshed] { ++refreshed; });
    target.CopyFacesFrom(sheet->FrontCards().Items(1), nullptr);
    EXPECT_EQ(target.LinkTag(), QString());
    EXPECT_EQ(target.Objects().Count(), 1);
    EXPECT_EQ(refreshed, 1);
    target.History().Undo();  // one step: the link comes back, the copy goes
    EXPECT_EQ(target.LinkTag(), u"A-1"_s);
    EXPECT_EQ(target.Objects().Count(), 0);
    EXPECT_EQ(refreshed, 2);
    SetEditionCommandRefresher(previous);

    // In link mode: refused before the question about clearing the target.
    target.Objects().Add(MakeProbe());
    tv(*sheet).PutinExt().linkMode = true;
    try {
        target.CopyFacesFrom(sheet->FrontCards().Items(1), nullptr);
        ADD_FAILURE() << "copied";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"TCardObject.CopyObjectsFrom"_s);
    }
    EXPECT_TRUE(Prompt.Log().empty());
    EXPECT_FALSE(target.History().CanUndo());
    EXPECT_EQ(target.Objects().Count(), 1);
}

// ---- records on paper and on the screen ----

TEST_F(TVSheetTest, EachPrintedLabelShowsItsRecordAfterSavingAndReading) {
    // Shared design on 2 × 2 labels, six records: page 1 shows records 0–3, page 2 records 4–5.
    std::unique_ptr<TSheetObject> sheet = SheetManager().NewSheet();
    sheet->SetPaper(FourLabels(), false, false, false);
    sheet->FrontCards().Items(0).Objects().Add(MakeProbe());
    tv(*sheet).SetPutinInfo(MakeCsvInfo(Dir.path()));
    std::unique_ptr<TSheetObject> back = readBack(sheet->SaveToBytes());
    back->SetActive(true);
    ASSERT_EQ(tv(*back).MergeRecordCount(), 6);
    back->PrintingInfo.itemCount = 6;

    TElementLog page1, page2;
    back->PrintSheet(page1, false, 0, false);
    back->PrintSheet(page2, false, 1, false);
    EXPECT_EQ(page1.Names, (QStringList{u"0 山田太郎"_s, u"1 佐藤花子"_s, u"2 中山一郎"_s, u"3 鈴木次郎"_s}));
    EXPECT_EQ(page2.Names, (QStringList{u"4 田中三郎"_s, u"5 高橋四郎"_s}));

    back->SetActive(false);
    EXPECT_FALSE(tv(*back).PutinInfo()->IsOpen());
}

TEST_F(TVSheetTest, ThePrintDialogCountsTheRecords) {
    // Six records on four shared labels: six items on two pages; without data the labels of a page.
    std::unique_ptr<TSheetObject> sheet = SheetManager().NewSheet();
    sheet->SetPaper(FourLabels(), false, false, false);
    tv(*sheet).SetPutinInfo(MakeCsvInfo(Dir.path()));
    sheet->SetActive(true);
    TPrintDlgLogic logic(*sheet, nullptr, Prompt);
    logic.Setup();
    EXPECT_EQ(logic.RecordCount(), 6);
    EXPECT_EQ(sheet->PrintingInfo.itemCount, 6);
    EXPECT_EQ(logic.PageCount(), 2);

    tv(*sheet).SetPutinInfo(nullptr);
    TPrintDlgLogic plain(*sheet, nullptr, Prompt);
    plain.Setup();
    EXPECT_EQ(plain.RecordCount(), -1);
    EXPECT_EQ(sheet->PrintingInfo.itemCount, 4);
}

TEST_F(TVSheetTest, PrintingInLinkModeLeavesTheDocumentUnchanged) {
    // Link mode: a label whose record exists stands for that record's entry (first field), which
    // is not available: it prints nothing. Past the last record the card prints its own objects.
    // Tags set for the print are put back, so the document is byte-identical afterwards.
    std::unique_ptr<TSheetObject> sheet = SheetManager().NewSheet();
    sheet->SetPaper(FourLabels(), true, false, false);
    for (const auto& card : sheet->FrontCards()) card->Objects().Add(MakeProbe());
    tvCard(*sheet, 3).Objects().Clear();
    tvCard(*sheet, 3).SetLinkTag(u"残す"_s);
    TTVSheetObject& s = tv(*sheet);
    s.SetPutinInfo(MakeCsvInfo(Dir.path()));
    s.PutinExt().linkMode = true;
    s.SetActive(true);
    s.PutinInfo()->SetDataIndex(1);
    const QByteArray before = sheet->SaveToBytes();

    struct Case {
        int32_t first;
        QStringList printed;
    };
    for (const Case& c : {Case{0, {}}, Case{5, {}}, Case{6, {u"6 ?"_s, u"6 ?"_s, u"6 ?"_s}}}) {
        SCOPED_TRACE(c.first);
        sheet->PrintingInfo.firstRecord = c.first;
        TElementLog log;
        sheet->PrintSheet(log, false, 0, false);
        EXPECT_EQ(log.Names, c.printed);
        EXPECT_EQ(sheet->SaveToBytes(), before);
        EXPECT_EQ(s.PutinInfo()->DataIndex(), 1);
    }

    // Out of link mode a linked card prints nothing, the others their objects; nothing changes.
    s.PutinExt().linkMode = false;
    sheet->PrintingInfo.firstRecord = 0;
    TElementLog log;
    sheet->PrintSheet(log, false, 0, false);
    EXPECT_EQ(log.Names, (QStringList{u"0 山田太郎"_s, u"0 山田太郎"_s, u"0 山田太郎"_s}));
    EXPECT_EQ(tvCard(*sheet, 3).LinkTag(), u"残す"_s);
}

TEST_F(TVSheetTest, ScreenShowsTheRecordOrTheRedCross) {
    std::unique_ptr<TSheetObject> sheet = SheetManager().NewSheet();
    sheet->SetPaper(twoLabels(), true, false, false);
    TTVCardObject& card = tvCard(*sheet, 0);
    card.Objects().Add(MakeProbe());
    TTVSheetObject& s = tv(*sheet);
    s.SetPutinInfo(MakeCsvInfo(Dir.path()));
    s.SetActive(true);

    // The view's context carries no merge context: the card adds one for its sheet.
    TDrawingContext context;
    context.RecordNumber = 2;
    QImage image = PaintCard(card, context);
    EXPECT_EQ(ProbeLog, QStringList{u"2 中山一郎"_s});
    EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), ProbeColour);

    // A linked card shows the red cross corner to corner instead of its objects.
    ProbeLog.clear();
    card.SetLinkTag(u"A-1"_s);
    image = PaintCard(card, context);
    EXPECT_TRUE(ProbeLog.isEmpty());
    EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 4), qRgb(255, 255, 255));
    card.SetLinkTag(QString());

    // Link mode: an existing record's entry (red cross); records outside the data (negative, past
    // the end) show the card and never move the merge information.
    s.PutinExt().linkMode = true;
    s.PutinInfo()->SetDataIndex(4);
    for (const int32_t record : {-1, 6, 2000000000}) {
        SCOPED_TRACE(record);
        ProbeLog.clear();
        context.RecordNumber = record;
        image = PaintCard(card, context);
        EXPECT_EQ(ProbeLog, QStringList{QString::number(record) + u" ?"_s});
        EXPECT_EQ(s.PutinInfo()->DataIndex(), 4);
    }
    context.RecordNumber = 1;
    image = PaintCard(card, context);
    EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), qRgb(255, 0, 0));
}

// ---- the sheet view's rules ----

TEST_F(TVSheetTest, RecordOfEachPlane) {
    // Shared design, 12 labels (3 × 4), 10 records: on the first page the last two labels show
    // nothing; clicking the third label selects record 2.
    std::unique_ptr<TSheetObject> sheet = SheetManager().NewSheet();
    sheet->SetPaper(MakeRepeatedPaper({u"12面"_s, TCoordPoint(21000, 29700), TCoordPoint(1000, 1000), TCoordPoint(0, 0),
                                       TCoordPoint(4000, 2000), 4, 3}),
                    false, false, false);
    tv(*sheet).SetPutinInfo(MakeCsvInfo(Dir.path(), u"Ten.csv"_s));
    sheet->SetActive(true);
    ASSERT_EQ(tv(*sheet).MergeRecordCount(), 10);
    struct Case {
        int label;
        int32_t record;
        std::optional<int32_t> shown, selected;
    };
    const Case cases[] = {
        {0, 0, 0, 0}, {2, 0, 2, 2}, {9, 0, 9, 9}, {10, 0, std::nullopt, std::nullopt}, {11, 5, std::nullopt, std::nullopt},
        {2, 7, 2, 2},  // any record of the page: the label's place decides
        {0, 12, std::nullopt, std::nullopt}, {0, -1, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("label %1 record %2").arg(c.label).arg(c.record).toStdString());
        EXPECT_EQ(TVPlaneRecord(*sheet, c.label, c.record), c.shown);
        EXPECT_EQ(TVSelectedRecord(*sheet, c.label, c.record), c.selected);
    }
    // Turned, the labels are read as the print reads them: label 0 is the first of the last column.
    sheet->SetPaper(sheet->PaperType()->Clone(), false, true, false);
    const auto& paper = dynamic_cast<const TFixedPaperType&>(*sheet->PaperType());
    for (int label = 0; label < 12; ++label) {
        const int place = paper.RotatedIndex(label, true);
        EXPECT_EQ(TVPlaneRecord(*sheet, label, 0), place < 10 ? std::optional<int32_t>(place) : std::nullopt);
    }

    // Per-label design: every label shows the view's record, a click selects no record.
    sheet->SetPaper(sheet->PaperType()->Clone(), true, false, false);
    EXPECT_EQ(TVPlaneRecord(*sheet, 11, 9), 9);
    EXPECT_EQ(TVPlaneRecord(*sheet, 0, 10), std::nullopt);
    EXPECT_EQ(TVSelectedRecord(*sheet, 3, 0), std::nullopt);
    // Without merge data every record up to the limit shows.
    tv(*sheet).SetPutinInfo(nullptr);
    EXPECT_EQ(TVPlaneRecord(*sheet, 0, 1999999999), 1999999999);
}

TEST_F(TVSheetTest, DragAndDropRules) {
    std::unique_ptr<TSheetObject> sheet = SheetManager().NewSheet();
    sheet->SetPaper(twoLabels(), true, false, false);
    EXPECT_TRUE(TVCanDragCard(*sheet, &sheet->FrontCards().Items(0)));
    tvCard(*sheet, 0).SetLinkTag(u"A-1"_s);
    EXPECT_FALSE(TVCanDragCard(*sheet, &sheet->FrontCards().Items(0)));
    EXPECT_TRUE(TVCanDragCard(*sheet, &sheet->FrontCards().Items(1)));
    EXPECT_FALSE(TVRefusesDrops(*sheet));
    tv(*sheet).PutinExt().linkMode = true;
    EXPECT_TRUE(TVRefusesDrops(*sheet));
    sheet->SetPaper(twoLabels(), false, false, false);
    EXPECT_FALSE(TVCanDragCard(*sheet, &sheet->FrontCards().Items(0)));
}

}  // namespace
