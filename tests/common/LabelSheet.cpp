/*
 * Builds a sheet through SheetManager, with sizes in hundredths of a millimetre (9000 is 90 mm);
 * Rows and Columns keep their default of 1, which gives the single label.
 */
#include "common/LabelSheet.h"

#include "document/sheet/SheetManager.h"

std::unique_ptr<TSheetObject> NewLabelSheet() {
    auto sheet = SheetManager().NewSheet();
    sheet->SetPaper(LabelPaper({.Name = QStringLiteral(u"テスト用紙"),
                                .Size = TCoordPoint(21000, 29700),
                                .Margin = TCoordPoint(1000, 1500),
                                .LabelSize = TCoordPoint(9000, 5000)}),
                    false, false, false);
    sheet->SetBleed(150);
    return sheet;
}
