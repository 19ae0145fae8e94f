#pragma once
// A repeated paper for tests, from its sizes in hundredths of a millimetre (header only: the
// suites that use it link the paper library).

#include "paper/PaperDef.h"

#include <memory>

struct TTestPaperSpec {
    QString Name;
    TCoordPoint Size, Margin, Gap, LabelSize;
    int Rows = 1, Columns = 1;
};

inline std::unique_ptr<TFixedPaperType> MakeRepeatedPaper(const TTestPaperSpec& want) {
    auto p = std::make_unique<TFixedPaperType>();
    p->Group = QStringLiteral(u"試験");
    p->Name = want.Name;
    p->Size = want.Size;
    p->Margin = want.Margin;
    p->Gap = want.Gap;
    p->LabelSize = want.LabelSize;
    p->Rows = want.Rows;
    p->Columns = want.Columns;
    return p;
}
