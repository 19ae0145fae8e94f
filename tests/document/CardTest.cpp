// Cards: the add, delete and background operations, copying a face, the observers, the
// background's stored form and the label-library entry.

#include "SheetFixtures.h"

#include "common/TestUtil.h"
#include "document/operations/CardOperations.h"
#include "document/objects/SharedImageList.h"
#include "foundation/Stream.h"
#include "graphics/Illust.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// GetCoordBox fills an out parameter; returning the box by value lets a test compare it inside a
// single expectation.
TCoordRect BoxOf(const TDrawObject* object) {
    TCoordRect box;
    object->GetCoordBox(box);
    return box;
}

// Keeps list order, so comparing two of these vectors checks the objects' order in the card as
// well as their positions.
std::vector<TCoordRect> Boxes(const TCardData& card) {
    std::vector<TCoordRect> boxes;
    for (const TDrawObject* o : card.Objects()) boxes.push_back(BoxOf(o));
    return boxes;
}

// Records the notifications as short words.
struct TLog : TCardAdapter {
    // Words are appended in the order the calls arrive and are not reset, so an expectation on the
    // whole list also fails on an extra or misplaced notification.
    QStringList Events;
    void CardChanged() override { Events << u"card"_s; }
    void ObjectListChanging() override { Events << u"changing"_s; }
    void ObjectInserted(TDrawObject&) override { Events << u"inserted"_s; }
    void ContentChanged() override { Events << u"content"_s; }
};

// Compared whole with the logged prompt, including the lone \r between the two sentences.
const QString kCopyQuestion = u"ラベル面を複写します\r複写先のラベルをクリアしてから複写しますか？"_s;

}  // namespace

TEST_F(SheetTest, AddAndDeleteAreUndoneAndRedone) {
    auto sheet = MakeSheet(RepeatedPaper(1, 2), true);
    TCardObject& card = sheet->FrontCards().Items(0);
    TLog log;
    card.AddObserver(&log);
    // Adding straight to the list is set-up: it sends no notification, which is why the log
    // checked below holds just the words from AddObjects.
    card.Objects().Add(MakeShape(0, 0, 1, 1));  // C
    std::vector<std::unique_ptr<TDrawObject>> added;
    added.push_back(MakeShape(10, 10, 11, 11));  // A
    added.push_back(MakeShape(20, 20, 21, 21));  // B
    card.AddObjects(std::move(added));
    // The new objects go in front of the existing one and keep their own order: A at 0, B at 1, C
    // pushed from 0 to 2.
    EXPECT_EQ(Boxes(card), (std::vector{TCoordRect(10, 10, 11, 11), TCoordRect(20, 20, 21, 21), TCoordRect(0, 0, 1, 1)}));
    EXPECT_EQ(card.Objects().Items(0)->Card(), &card);
    // One "changing" announces the whole batch, then one "inserted" follows for each of the two
    // objects.
    EXPECT_EQ(log.Events, (QStringList{u"changing"_s, u"inserted"_s, u"inserted"_s}));

    // The count is taken with A, B and C all alive; later checks compare against this value
    // instead of assuming an absolute number.
    const int live = TTestShape::Live;
    ASSERT_TRUE(card.History().Undo());
    EXPECT_EQ(Boxes(card), std::vector{TCoordRect(0, 0, 1, 1)});
    EXPECT_EQ(TTestShape::Live, live) << "the undone add keeps its objects";
    ASSERT_TRUE(card.History().Redo());
    EXPECT_EQ(card.Objects().Count(), 3);

    // Delete the objects at 2 and 0; undo puts them back where they were.
    card.DeleteObjects(TDrawObjList{card.Objects().Items(2), card.Objects().Items(0)});
    // C (index 2) and A (index 0) are gone and B is left. They were passed in descending order,
    // yet undo has to bring them back to exactly 0 and 2.
    EXPECT_EQ(Boxes(card), std::vector{TCoordRect(20, 20, 21, 21)});
    ASSERT_TRUE(card.History().Undo());
    EXPECT_EQ(Boxes(card), (std::vector{TCoordRect(10, 10, 11, 11), TCoordRect(20, 20, 21, 21), TCoordRect(0, 0, 1, 1)}));
    // Index 2 is C again, and an object that comes back must point to its card as it did before
    // the delete.
    EXPECT_EQ(card.Objects().Items(2)->Card(), &card);
    ASSERT_TRUE(card.History().Redo());
    // The redo has left the delete in its done state, so A and C now belong to the history step
    // and not to the card. Clearing frees those two, while B stays alive in the card: live - 2.
    card.History().Clear();
    EXPECT_EQ(TTestShape::Live, live - 2) << "a done delete frees its objects when the history goes";
    // log is declared after sheet and so is destroyed first; it must be detached while it still
    // exists, or the card would keep a pointer to a dead observer.
    card.RemoveObserver(&log);
}

TEST_F(SheetTest, BackgroundOperationSwapsAndTells) {
    auto sheet = MakeSheet(RepeatedPaper(1, 2), false);
    TCardObject& card = sheet->FrontCards().Items(0);
    TLog log;
    card.AddObserver(&log);
    TCardBackImage blue;
    blue.SetColor(0xFF0000);
    // Set to the opposite of what the card starts with, so that the last expectation can tell
    // whether undo restores this flag along with the colour.
    blue.PrintBackground = false;
    card.SetBackImage(&blue);
    EXPECT_TRUE(card.BackImage().SameAs(blue));
    EXPECT_EQ(log.Events, (QStringList{u"card"_s, u"content"_s}));
    // A null pointer stands for "no background" and is a step of its own, so two undos are needed
    // to get back to the start: the first returns to blue, the second to the empty background.
    card.SetBackImage(nullptr);
    EXPECT_FALSE(card.HasBackground());
    card.History().Undo();
    EXPECT_TRUE(card.BackImage().SameAs(blue));
    card.History().Undo();
    EXPECT_FALSE(card.HasBackground());
    EXPECT_TRUE(card.BackImage().PrintBackground) << "the whole previous background comes back";
    card.RemoveObserver(&log);
}

TEST_F(SheetTest, CopyingOntoAnEmptyCardAsksNothingAndIsOneStep) {
    auto sheet = MakeSheet(RepeatedPaper(1, 2), true);
    TCardData source;
    source.Objects().Add(MakeShape(100, 100, 200, 200));
    auto locked = MakeShape(300, 300, 400, 400);
    // With no source geometry the copy must keep this lock; the test with a geometry further down
    // shows a case where the lock is dropped.
    locked->FlagProperty().Locked = true;
    source.Objects().Add(std::move(locked));
    source.BackImage().SetColor(0x00FF00);

    TCardObject& card = sheet->FrontCards().Items(1);
    // With a null geometry nothing is shifted, so the copied boxes equal the source boxes. The
    // target has neither objects nor a background, so there is nothing to ask about.
    card.CopyFacesFrom(source, nullptr);
    EXPECT_TRUE(Prompt.Log().empty());
    EXPECT_EQ(Boxes(card), Boxes(source));
    EXPECT_NE(card.Objects().Items(0), source.Objects().Items(0)) << "copies, not the objects";
    EXPECT_TRUE(card.Objects().Items(1)->FlagProperty().Locked);
    EXPECT_EQ(card.BackImage().Color(), 0x00FF00u);
    // Two objects and a background arrive as a single history step; the one undo below must
    // therefore take back all three and leave nothing to undo.
    EXPECT_EQ(card.History().Count(), 1);

    ASSERT_TRUE(card.History().Undo());
    EXPECT_TRUE(card.Objects().IsEmpty());
    EXPECT_FALSE(card.HasBackground());
    EXPECT_FALSE(card.History().CanUndo());
}

TEST_F(SheetTest, CopyingOntoAFullCardFollowsTheAnswer) {
    auto sheet = MakeSheet(RepeatedPaper(1, 2), true);
    TCardData source;
    source.Objects().Add(MakeShape(100, 100, 200, 200));
    source.BackImage().SetColor(0x0000FF);
    TCardObject& card = sheet->FrontCards().Items(0);
    // Object and colour are set directly, outside the history, so the count of 0 after Cancel
    // proves that the cancelled copy recorded nothing.
    card.Objects().Add(MakeShape(5, 5, 6, 6));
    card.BackImage().SetColor(0x123456);
    const auto before = Boxes(card);

    // Cancel: nothing happens.
    Prompt.Answer(TPromptAnswer::Cancel);
    card.CopyFacesFrom(source, nullptr);
    EXPECT_EQ(Prompt.Log().back().Kind, u"yesnocancel"_s);
    EXPECT_EQ(Prompt.Log().back().Message, kCopyQuestion);
    EXPECT_EQ(Boxes(card), before);
    EXPECT_EQ(card.History().Count(), 0);

    // No: the copies go on top of what is there.
    Prompt.Answer(TPromptAnswer::No);
    card.CopyFacesFrom(source, nullptr);
    // Without clearing, the copy takes index 0 and the old object moves to 1. The background is
    // still replaced, although the answer was No.
    EXPECT_EQ(Boxes(card), (std::vector{TCoordRect(100, 100, 200, 200), TCoordRect(5, 5, 6, 6)}));
    EXPECT_EQ(card.BackImage().Color(), 0x0000FFu);
    card.History().Undo();
    EXPECT_EQ(Boxes(card), before);

    // Yes: cleared first; one undo brings the old content and background back.
    Prompt.Answer(TPromptAnswer::Yes);
    card.CopyFacesFrom(source, nullptr);
    EXPECT_EQ(Boxes(card), std::vector{TCoordRect(100, 100, 200, 200)});
    EXPECT_EQ(card.BackImage().Color(), 0x0000FFu);
    ASSERT_TRUE(card.History().Undo());
    EXPECT_EQ(Boxes(card), before);
    EXPECT_EQ(card.BackImage().Color(), 0x123456u);
    // The old object was taken out by the clearing and put back by undo, so its link to the card
    // has to be restored too.
    EXPECT_EQ(card.Objects().Items(0)->Card(), &card);
    ASSERT_TRUE(card.History().Redo());
    // Redo repeats the clearing as well as the copying, without a second answer being scripted:
    // the old object at (5, 5) is gone again.
    EXPECT_EQ(Boxes(card), std::vector{TCoordRect(100, 100, 200, 200)});
}

TEST_F(SheetTest, CopiedObjectsKeepTheirPlaceOnTheLabelAndStayInside) {
    auto sheet = MakeSheet(RepeatedPaper(1, 2, 1000), true);
    sheet->SetBleed(300);
    TCardData source;
    source.Objects().Add(MakeShape(100, 100, 600, 400));
    auto wide = MakeShape(0, 0, 9700, 500);  // wider than the drawing area once moved
    wide->FlagProperty().Locked = true;
    source.Objects().Add(std::move(wide));
    TLabelGeometry sourceGeometry;
    // The shift is the target's bleed minus this inner offset: 300 - 100 = 200 in both directions.
    sourceGeometry.InnerX = sourceGeometry.InnerY = 100;

    TCardObject& card = sheet->FrontCards().Items(0);
    card.CopyFacesFrom(source, &sourceGeometry);
    // Moved by 200 with its size kept: left 100 becomes 300 and right 600 becomes 800, top 100
    // becomes 300 and bottom 400 becomes 600. The box lies inside the drawing area, so no further
    // correction applies.
    EXPECT_EQ(BoxOf(card.Objects().Items(0)), TCoordRect(300, 300, 800, 600));
    // Wider than the 9000 + 2 × 300 = 9600 drawing area: its left edge goes to the area's edge,
    // and it is no longer locked.
    EXPECT_EQ(BoxOf(card.Objects().Items(1)), TCoordRect(0, 200, 9700, 700));
    EXPECT_FALSE(card.Objects().Items(1)->FlagProperty().Locked);

    // A source without a bleed: no offset.
    TCardObject& other = sheet->FrontCards().Items(1);
    TLabelGeometry flat;
    other.CopyFacesFrom(source, &flat);
    // The target's bleed of 300 is not added on its own here: 100 stays 100. The box also shows
    // that the first copy left the source object where it was.
    EXPECT_EQ(BoxOf(other.Objects().Items(0)), TCoordRect(100, 100, 600, 400));
}

TEST_F(SheetTest, BackgroundRecordsOfEveryKind) {
    struct Case {
        QByteArray bytes;
        uint8_t kind;
        // The expected value follows the second byte of the record: 80 gives true and 00 gives
        // false. The last row ends in 80 and still expects false, so that closing byte must not be
        // taken for the print flag.
        bool print;
    } cases[] = {
        {HexBytes("0080"), TCardBackImage::kNone, true},
        {HexBytes("0000"), TCardBackImage::kNone, false},
        {HexBytes("0180 563412 00"), TCardBackImage::kColor, true},
        {HexBytes("0100 FFFFFF 80"), TCardBackImage::kColor, false},
    };
    for (const Case& c : cases) {
        TCardBackImage b;
        BinaryReader r(c.bytes);
        b.LoadFromStream(r);
        EXPECT_EQ(b.Kind(), c.kind);
        EXPECT_EQ(b.PrintBackground, c.print);
        QByteArray again;
        BinaryWriter w(&again);
        b.SaveToStream(w);
        // Saving what was loaded must give the same bytes, which also covers the closing byte of
        // the colour records: 00 in one row and 80 in the other.
        EXPECT_EQ(ToHex(again), ToHex(c.bytes));
    }
    TCardBackImage b;
    BinaryReader r(HexBytes("0380"));
    try {
        b.LoadFromStream(r);
        // ADD_FAILURE records the failure without leaving the test, so the image checks below
        // still run.
        ADD_FAILURE() << "kind 3 was read";
    } catch (const EDataFileException& e) {
        EXPECT_EQ(e.Message(), u"TCardBackImage.LoadFromStream"_s);
    }

    // Images compare by identity.
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    auto image = TIllust::FromImage(picture);
    TCardBackImage one, two;
    one.SetImage(image);
    // Built from the same pixels as the first image but a separate object, so the two backgrounds
    // must differ. AssignFrom then makes both refer to one image, and they compare equal.
    two.SetImage(TIllust::FromImage(picture));
    EXPECT_FALSE(one.SameAs(two));
    two.AssignFrom(one);
    EXPECT_TRUE(one.SameAs(two));
    two.SetImage(nullptr);
    // Setting a null image also resets the kind, so no image background without an image remains.
    EXPECT_EQ(two.Kind(), TCardBackImage::kNone);
}

TEST_F(SheetTest, LibraryEntriesRoundTripAndRefuseOtherData) {
    TCardData card;
    card.Objects().Add(MakeShape(1, 2, 3, 4));
    card.BackImage().SetColor(0x010203);
    TLibraryEntryInfo info{TCoordPoint(9100, 5500), TCoordPoint(200, 200)};
    const QByteArray bytes = SaveLibraryEntry(card, info);
    // The first six bytes are the tag that a row below replaces with VDR-DT. The two at offset 6
    // are the version, which another row changes from 64 00 to 65 00.
    EXPECT_EQ(ToHex(bytes.left(12)), ToHex(HexBytes("56 44 52 2D 4C 42 64 00 01 00 00 00")));

    TCardData read;
    TLibraryEntryInfo readInfo;
    LoadLibraryEntry(bytes, read, readInfo);
    EXPECT_EQ(readInfo.Size, TCoordPoint(9100, 5500));
    ASSERT_TRUE(readInfo.Offset);
    EXPECT_EQ(*readInfo.Offset, TCoordPoint(200, 200));
    EXPECT_EQ(Boxes(read), Boxes(card));
    EXPECT_EQ(read.BackImage().Color(), 0x010203u);
    // Saving the loaded entry again must reproduce the bytes exactly, which catches stored data
    // that loading drops but no expectation above looks at.
    EXPECT_EQ(SaveLibraryEntry(read, readInfo), bytes);

    const QByteArray noOffset = SaveLibraryEntry(card, TLibraryEntryInfo{TCoordPoint(100, 100), std::nullopt});
    // read and readInfo still hold the previous entry, offset included, so loading has to reset
    // the offset and not merely skip it when the entry has none.
    LoadLibraryEntry(noOffset, read, readInfo);
    EXPECT_FALSE(readInfo.Offset);

    // Each row spoils one part of a good entry. Data shorter than the tag gets the same message as
    // a wrong tag. Offset 40 depends on the layout of what is stored before the content, so adding
    // or resizing a field there means moving it.
    struct Case {
        QByteArray bytes;
        QString message;
    } cases[] = {
        {QByteArray("VDR-DT").append(bytes.mid(6)), u"ラベルデータが不正です"_s},
        {QByteArray("VDR"), u"ラベルデータが不正です"_s},
        {QByteArray(bytes).replace(6, 2, HexBytes("6500")), u"データのバージョンが違います"_s},
        // The content's version word is checked in a library entry.
        {QByteArray(bytes).replace(40, 2, HexBytes("0100")), u"データファイルが不正です"_s},
    };
    for (const Case& c : cases) {
        // A fresh card for each row, so a load that fails halfway cannot influence the next one.
        TCardData target;
        try {
            LoadLibraryEntry(c.bytes, target, readInfo);
            ADD_FAILURE() << c.message.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}
