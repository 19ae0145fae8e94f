// The sheet's card lists, geometry, bleed and modification state.

#include "SheetFixtures.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Returns an empty string when nothing is thrown, so comparing with a non-empty text checks both
// that the call threw and what it said. Exceptions not derived from Exception pass through and
// fail the test.
QString messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

}  // namespace

TEST_F(SheetTest, ChangingThePaperFitsTheCardListsAndKeepsContent) {
    auto sheet = MakeSheet(RepeatedPaper(5, 2), true, false, true);
    ASSERT_EQ(sheet->FrontCards().Count(), 10);
    ASSERT_EQ(sheet->BackCards().Count(), 10);
    // The left edge of each shape is the index of its card, so the loop further down can tell
    // whether a card kept its own content or got that of another.
    for (int i = 0; i < 10; ++i) sheet->FrontCards().Items(i).Objects().Add(MakeShape(i, i, 100 + i, 100 + i));
    TCardObject* first = &sheet->FrontCards().Items(0);
    // Taken after the ten shapes exist; dropping two cards must lower the count by exactly two,
    // which shows that their shapes are freed and not merely unlinked.
    const int live = TTestShape::Live;

    // 10 to 8 faces: cards 9 and 10 go with their objects.
    sheet->SetPaper(RepeatedPaper(4, 2), true, false, true);
    ASSERT_EQ(sheet->FrontCards().Count(), 8);
    EXPECT_EQ(sheet->BackCards().Count(), 8);
    EXPECT_EQ(TTestShape::Live, live - 2);
    EXPECT_EQ(&sheet->FrontCards().Items(0), first) << "existing cards are kept";
    for (int i = 0; i < 8; ++i) {
        TCoordRect box;
        sheet->FrontCards().Items(i).Objects().Items(0)->GetCoordBox(box);
        EXPECT_EQ(box.Left().Value, i);
    }

    // 8 to 10 faces: two empty cards are appended; without the back side its cards go.
    sheet->SetPaper(RepeatedPaper(5, 2), true, false, false);
    ASSERT_EQ(sheet->FrontCards().Count(), 10);
    EXPECT_TRUE(sheet->FrontCards().Items(8).Objects().IsEmpty());
    EXPECT_TRUE(sheet->FrontCards().Items(9).Objects().IsEmpty());
    // An appended card must point back to its sheet just as the first ones do.
    EXPECT_EQ(sheet->FrontCards().Items(9).Sheet(), sheet.get());
    EXPECT_EQ(sheet->BackCards().Count(), 0);

    // Shared: one card, the first.
    sheet->SetPaper(RepeatedPaper(5, 2), false, true, true);
    ASSERT_EQ(sheet->FrontCards().Count(), 1);
    EXPECT_EQ(&sheet->FrontCards().Items(0), first);
    EXPECT_EQ(sheet->BackCards().Count(), 1);
    EXPECT_TRUE(sheet->Landscape);
}

TEST_F(SheetTest, PapersThatCannotBeSharedAreRefused) {
    auto sheet = MakeSheet(RepeatedPaper(2, 3), true);
    // Two separate reasons for refusal: a free paper with three labels cannot have one shared
    // card, and a paper without labels is refused even with separate cards. The same three-label
    // paper is accepted below once the cards are separate.
    EXPECT_EQ(messageOf([&] { sheet->SetPaper(FreePaper(3), false, false, false); }), u"TSheetObject.NewType"_s);
    EXPECT_EQ(messageOf([&] { sheet->SetPaper(FreePaper(0), true, false, false); }), u"TSheetObject.NewType"_s);
    EXPECT_EQ(sheet->FrontCards().Count(), 6) << "a refused paper changes nothing";
    EXPECT_EQ(sheet->PaperType()->LabelCount(), 6);
    sheet->SetPaper(FreePaper(3), true, false, false);
    EXPECT_EQ(sheet->FrontCards().Count(), 3);
}

TEST_F(SheetTest, BackCardsAreMirroredAndForeignCardsRefused) {
    auto sheet = MakeSheet(RepeatedPaper(2, 3), true, false, true);
    sheet->SetBleed(150);
    TLabelGeometry front, back, expected;
    sheet->GetCardGeometry(sheet->FrontCards().Items(0), front);
    sheet->PaperType()->GetLabelGeometry(0, kPaperUpright, expected, 150, false);
    // A front card must get the paper's own geometry for its label with the sheet's bleed. For the
    // back card the last argument of GetLabelGeometry is true, which asks for the mirrored
    // position.
    EXPECT_EQ(front, expected);
    sheet->BackCards().Items(0).GetGeometry(back);
    sheet->PaperType()->GetLabelGeometry(0, kPaperUpright, expected, 150, true);
    EXPECT_EQ(back, expected);
    // Without this check the two comparisons above would also hold if mirroring had no effect.
    EXPECT_NE(back.X, front.X);

    auto other = MakeSheet(RepeatedPaper(2, 3), true);
    TLabelGeometry g;
    // The other sheet has the same paper and the card the same index, so the refusal rests on
    // which sheet owns the card.
    EXPECT_EQ(messageOf([&] { sheet->GetCardGeometry(other->FrontCards().Items(0), g); }),
              u"TSheetObject.GetCardObjectGeometry"_s);
}

TEST_F(SheetTest, BleedMovesEveryObjectByTheChange) {
    auto sheet = MakeSheet(RepeatedPaper(1, 2), true, false, true);
    sheet->FrontCards().Items(1).Objects().Add(MakeShape(100, 200, 300, 400));
    sheet->BackCards().Items(0).Objects().Add(MakeShape(0, 0, 10, 10));
    sheet->SetBleed(200);
    // The second call moves by the difference of -50: the left edge goes from 100 to 300 and then
    // to 250. Adding the full bleed each time would give 450.
    sheet->SetBleed(150);
    TCoordRect box;
    sheet->FrontCards().Items(1).Objects().Items(0)->GetCoordBox(box);
    EXPECT_EQ(box, TCoordRect(250, 350, 450, 550));
    sheet->BackCards().Items(0).Objects().Items(0)->GetCoordBox(box);
    EXPECT_EQ(box, TCoordRect(150, 150, 160, 160));
    EXPECT_EQ(sheet->Bleed(), 150);
}

TEST_F(SheetTest, BackCardsCountAsChangesOnlyWithTheBackSide) {
    auto sheet = MakeSheet(RepeatedPaper(1, 2), true, false, true);
    EXPECT_FALSE(sheet->IsModified());
    sheet->BackCards().Items(1).AddObject(MakeShape(0, 0, 10, 10));
    EXPECT_TRUE(sheet->IsModified());
    // Setting the flag directly leaves the back cards in their list, unlike SetPaper without a
    // back side, which removes them. The change on the back card is merely not counted.
    sheet->BackSide = false;
    EXPECT_FALSE(sheet->IsModified());
    // The back side is turned on again before clearing; otherwise the next check would pass
    // because the back cards are ignored, not because their history was cleared.
    sheet->BackSide = true;
    sheet->ClearModified();
    EXPECT_FALSE(sheet->IsModified());
    EXPECT_FALSE(sheet->BackCards().Items(1).History().CanUndo());
    EXPECT_EQ(sheet->BackCards().Items(1).Objects().Count(), 1) << "clearing the history keeps the content";
}
