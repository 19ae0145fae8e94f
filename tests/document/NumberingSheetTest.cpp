// Numbering on a sheet: the numbering index the sheet gives each label when printing (relative
// to the first record printed), and the creators of numbering objects and plain barcodes.

#include "SheetFixtures.h"
#include "ShapeTestUtil.h"

#include "document/objects/DrawBarCode.h"
#include "document/objects/DrawNumbering.h"
#include "document/operations/NumberingCreator.h"
#include "document/sheet/CardObject.h"
#include "graphics/DrawChar.h"

#include <gtest/gtest.h>

using namespace RectShapeCreation;

// Builds sheets from the fixture's paper and checks numbering where it meets a card. A numbering
// object placed on the front card is printed page by page, and the text lines of the output are
// collected in order. The creators are then driven with a start and an end point, a prompt and a
// callback that stands for the dialog. The card's object count and its undo history show what they
// did.
TEST_F(SheetTest, PrintedLabelsCountFromTheFirstRecordPrinted) {
    auto sheet = MakeSheet(RepeatedPaper(1, 2), false);
    auto numbering = std::make_unique<TDrawNumbering>();
    numbering->RectProperty().Rect = TCoordRect(500, 500, 5000, 2500);
    numbering->NumberingProperty().Format = QStringLiteral("0000");
    numbering->NumberingProperty().InitValue = 1001;
    numbering->NumberingProperty().StepValue = 5;
    sheet->FrontCards().Items(0).AddObject(std::move(numbering));
    // The index is the record number minus firstRecord, so record 3 prints 1001 + 0 × 5 and record
    // 6 prints 1001 + 3 × 5 = 1016.
    sheet->PrintingInfo.firstRecord = 3;
    sheet->PrintingInfo.itemCount = 4;
    QStringList printed;
    for (int page = 0; page < 2; ++page) {
        TKeepingOutput output;
        sheet->PrintSheet(output, false, page, false);
        for (const auto& e : output.Elements)
            if (auto* text = dynamic_cast<TDrawCharElement*>(e.get())) printed += text->drawing->Lines;
    }
    EXPECT_EQ(printed, (QStringList{"1001", "1006", "1011", "1016"}));
}

TEST_F(SheetTest, NumberingCreatorAddsOnlyAfterOk) {
    auto sheet = MakeSheet(RepeatedPaper(1, 1), false);
    TCardObject& card = sheet->FrontCards().Items(0);
    const TDragPoint start{{10, 10}, {100, 200}}, end{{200, 100}, {3000, 1500}};
    int asked = 0;
    // The comma expression counts the question and then answers false, as a cancelled dialog
    // would.
    EXPECT_FALSE(CreateNumbering(card, start, end, Prompt, [&](TNumberingProperty&) { return ++asked, false; }));
    EXPECT_EQ(card.Objects().Count(), 0);
    // The callback would accept, but the pixel points run only from x 10 to 15, so the creator
    // shows its one message and returns before asking.
    EXPECT_FALSE(CreateNumbering(card, start, {{15, 100}, {500, 1500}}, Prompt, [&](TNumberingProperty&) { return ++asked, true; }));
    EXPECT_EQ(asked, 1) << "a drag of 5 pixels asks nothing";
    EXPECT_EQ(Prompt.Messages().size(), 1);
    EXPECT_TRUE(CreateNumbering(card, start, end, Prompt, [](TNumberingProperty& p) {
        p.Format = QStringLiteral("#");
        return true;
    }));
    ASSERT_EQ(card.Objects().Count(), 1);
    auto* added = dynamic_cast<TDrawNumbering*>(card.Objects().Items(0));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->NumberingProperty().Format, QStringLiteral("#"));
    EXPECT_EQ(added->RectProperty().Rect, TCoordRect(100, 200, 3000, 1500));
    // One undo step removes the object, so the barcode below starts on an empty card.
    card.History().Undo();
    EXPECT_EQ(card.Objects().Count(), 0);

    TDrawRectShape* barcode = CreatePlainBarCode(card, start, end, Prompt);
    ASSERT_NE(barcode, nullptr);
    EXPECT_EQ(&barcode->GetClass(), &TDrawPlainBarCode::Class());
    EXPECT_EQ(static_cast<TDrawPlainBarCode*>(barcode)->LineProperty().Style, TPenStyle::Clear) << "no outline";
}
