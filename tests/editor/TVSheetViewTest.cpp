// The sheet view of a merge sheet with the program's painter: each label shows its own record,
// labels past the last record stay blank, and a click steps to the clicked label's record.

#include "editor/SheetEditor.h"
#include "editor/TVSheetEdPainter.h"
#include "SheetViewKit.h"
#include "TVSheetFixtures.h"

#include "common/TestPaper.h"
#include "document/sheet/SheetManager.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST_F(TVSheetTest, SheetViewShowsEachLabelsRecord) {
    // Shared design on 12 labels (3 × 4) with ten records.
    std::unique_ptr<TSheetObject> sheet = SheetManager().NewSheet();
    sheet->SetPaper(MakeRepeatedPaper({u"12面"_s, TCoordPoint(21000, 29700), TCoordPoint(1000, 1000), TCoordPoint(0, 0),
                                       TCoordPoint(4000, 2000), 4, 3}),
                    false, false, false);
    sheet->FrontCards().Items(0).Objects().Add(MakeProbe());
    tv(*sheet).SetPutinInfo(MakeCsvInfo(Dir.path(), u"Ten.csv"_s));
    sheet->SetActive(true);

    TTestUnit unit;
    unit.SetSheet(sheet.get());
    unit.SetCard(&sheet->FrontCards().Items(0));
    auto* editor = new TInterfacedSheetEditor(nullptr);
    std::unique_ptr<QWidget> outer(editor->OuterPanel());
    editor->SetPainter(std::make_unique<TTVSheetEdPainter>());
    editor->SetDragDropper(std::make_unique<TTVSheetEdDragDropper>());
    unit.SheetView = editor;
    editor->SetEditingUnit(&unit);
    outer->resize(600, 800);
    outer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(outer.get()));
    ASSERT_EQ(editor->Planes().size(), 12u);

    const QStringList names = {u"山田太郎"_s, u"佐藤花子"_s, u"中山一郎"_s, u"鈴木次郎"_s, u"田中三郎"_s,
                               u"高橋四郎"_s, u"伊藤五郎"_s, u"渡辺六郎"_s, u"山本七子"_s, u"小林八重"_s};
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        TSheetPlane* plane = editor->Planes().at(static_cast<size_t>(i));
        ProbeLog.clear();
        const QImage image = plane->grab().toImage();
        const QRgb centre = image.pixel(image.width() / 2, image.height() / 2);
        if (i < 10) {
            EXPECT_EQ(ProbeLog, QStringList{QString::number(i) + QLatin1Char(' ') + names.at(i)});
            EXPECT_EQ(centre, ProbeColour);
        } else {
            EXPECT_TRUE(ProbeLog.isEmpty());
            EXPECT_EQ(centre, qRgb(255, 255, 255));
        }
    }

    // A click on the third label stands the view on record 2; on a label without one, nothing.
    QTest::mouseClick(editor->Planes().at(2), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(unit.DrawingContext().RecordNumber, 2);
    QTest::mouseClick(editor->Planes().at(11), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(unit.DrawingContext().RecordNumber, 2);
    editor->SetEditingUnit(nullptr);
}

TEST_F(TVSheetTest, SheetViewDragsNoLinkedCardAndTakesNoDropInLinkMode) {
    std::unique_ptr<TSheetObject> sheet = SheetManager().NewSheet();
    sheet->SetPaper(FourLabels(), true, false, false);
    tvCard(*sheet, 1).SetLinkTag(u"A-1"_s);
    TSheetEditor editor(nullptr);
    editor.SetDragDropper(std::make_unique<TTVSheetEdDragDropper>());
    editor.SetSheet(sheet.get());
    ASSERT_EQ(editor.Planes().size(), 4u);
    TSheetPlane& plane0 = *editor.Planes().at(0);
    TSheetPlane& plane2 = *editor.Planes().at(2);
    EXPECT_TRUE(editor.DragDropper().CanDrag(plane0));
    EXPECT_FALSE(editor.DragDropper().CanDrag(*editor.Planes().at(1)));

    bool accept = false;
    editor.DragDropper().DragOver(plane2, &plane0, accept, TDragState::Enter);
    EXPECT_TRUE(accept);
    EXPECT_TRUE(plane2.DropMarked());
    // Link mode: the drop is refused and the mark taken away; a drop copies nothing.
    tv(*sheet).PutinExt().linkMode = true;
    editor.DragDropper().DragOver(plane2, &plane0, accept, TDragState::Move);
    EXPECT_FALSE(accept);
    EXPECT_FALSE(plane2.DropMarked());
    sheet->FrontCards().Items(0).Objects().Add(MakeProbe());
    editor.DragDropper().DragDrop(plane2, &plane0);
    EXPECT_EQ(sheet->FrontCards().Items(2).Objects().Count(), 0);
    editor.SetSheet(nullptr);
}

}  // namespace
