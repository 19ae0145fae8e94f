// A scanned or dropped picture put onto a card: its size at its resolution, shrunk to the card
// with its proportions, centred, added as one undo step.

#include "SheetFixtures.h"

#include "document/objects/DrawIllust.h"
#include "document/operations/IllustInsertion.h"
#include "document/sheet/CardObject.h"
#include "graphics/Illust.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<TIllust> Bitmap(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return TIllust::FromImage(image);
}

using IllustInsertionTest = SheetTest;

TEST_F(IllustInsertionTest, SizedByResolutionShrunkToTheCardAndCentred) {
    auto sheet = MakeSheet(RepeatedPaper(1, 1), false);  // one card of 90 × 50 mm
    TCardObject& card = sheet->FrontCards().Items(0);
    struct Case {
        int w, h, dpi;
        TCoordRect expected;
    } cases[] = {
        // 100 × 50 px at 254 dpi: 10.00 × 5.00 mm (25.3999 mm per inch), centred.
        {100, 50, 254, TCoordRect(4000, 2250, 4999, 2749)},
        // 300 × 600 px at 75 dpi: 101.6 × 203.2 mm, shrunk to the card's 50 mm height.
        {300, 600, 75, TCoordRect(3250, 0, 5750, 5000)},
        // No resolution: 96 dpi.
        {96, 96, 0, TCoordRect(3230, 1230, 5769, 3769)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.dpi);
        const int before = card.Objects().Count();
        TDrawIllust* object = IllustInsertion::InsertIllust(card, Bitmap(c.w, c.h), c.dpi);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(card.Objects().Count(), before + 1);
        EXPECT_EQ(card.Objects().Items(0), object);  // in front of the others
        EXPECT_EQ(object->RectProperty().Rect, c.expected);
        EXPECT_TRUE(object->IllustProperty().KeepAspect);
        EXPECT_EQ(object->GetImageSize(), QSize(c.w, c.h));
    }
    // One step each: undoing the last removes it.
    ASSERT_TRUE(card.History().Undo());
    EXPECT_EQ(card.Objects().Count(), 2);
    // No picture: nothing added.
    EXPECT_EQ(IllustInsertion::InsertIllust(card, nullptr, 75), nullptr);
    EXPECT_EQ(card.Objects().Count(), 2);
}

}  // namespace
