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

inline std::unique_ptr<TFixedPaperType> MakeRepeatedPaper(const TTestPaperSpec& spec) {
    auto p = std::make_unique<TFixedPaperType>();
    p->Group = QStringLiteral(u"試験");
    p->Name = spec.Name;
    p->Size = spec.Size;
    p->Margin = spec.Margin;
    p->Gap = spec.Gap;
    p->LabelSize = spec.LabelSize;
    p->Rows = spec.Rows;
    p->Columns = spec.Columns;
    return p;
}
