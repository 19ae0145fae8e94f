#include "common/LabelSheet.h"

#include "document/sheet/SheetManager.h"

std::unique_ptr<TFixedPaperType> LabelPaper(const TLabelPaperSpec& spec) {
    auto paper = std::make_unique<TFixedPaperType>();
    paper->Group = spec.Group;
    paper->Name = spec.Name;
    paper->Size = spec.Size;
    paper->Margin = spec.Margin;
    paper->Gap = spec.Gap;
    paper->LabelSize = spec.LabelSize;
    paper->Rows = spec.Rows;
    paper->Columns = spec.Columns;
    return paper;
}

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
