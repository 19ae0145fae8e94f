#pragma once
// The benchmarks' address-label paper (header only): A4, 3 columns × 8 rows of 70 × 37 mm labels
// from (0, 0.5) mm, the sheet of the merge-print job.

#include "paper/PaperDef.h"

#include <memory>

inline std::unique_ptr<TFixedPaperType> Paper24() {
    auto p = std::make_unique<TFixedPaperType>();
    p->Group = QStringLiteral(u"A4 ラベル");
    p->Name = QStringLiteral(u"A4 24面 70×37mm");
    p->Size = TCoordPoint(21000, 29700);
    p->Margin = TCoordPoint(0, 50);
    p->Gap = TCoordPoint(0, 0);
    p->LabelSize = TCoordPoint(7000, 3700);
    p->Rows = 8;
    p->Columns = 3;
    return p;
}
