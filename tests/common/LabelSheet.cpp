#include "common/LabelSheet.h"

#include "document/sheet/SheetManager.h"
#include "paper/PaperDef.h"

std::unique_ptr<TSheetObject> NewLabelSheet() {
    auto paper = std::make_unique<TFixedPaperType>();
    paper->Name = QStringLiteral(u"テスト用紙");
    paper->Size = TCoordPoint(21000, 29700);
    paper->Margin = TCoordPoint(1000, 1500);
    paper->LabelSize = TCoordPoint(9000, 5000);
    paper->Rows = 1;
    paper->Columns = 1;
    auto sheet = SheetManager().NewSheet();
    sheet->SetPaper(std::move(paper), false, false, false);
    sheet->SetBleed(150);
    return sheet;
}
