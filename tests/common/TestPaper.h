#pragma once
// Repeated papers for tests, from their sizes in hundredths of a millimetre (header only: the
// suites that use it link the paper library).

#include "paper/PaperDef.h"

#include <memory>

// A paper of rows × columns labels.
struct TLabelPaperSpec {
    QString Group{}, Name{};
    TCoordPoint Size{}, Margin{}, Gap{}, LabelSize{};
    int Rows = 1, Columns = 1;
};

inline std::unique_ptr<TFixedPaperType> LabelPaper(const TLabelPaperSpec& want) {
    auto paper = std::make_unique<TFixedPaperType>();
    paper->Group = want.Group;
    paper->Name = want.Name;
    paper->Size = want.Size;
    paper->Margin = want.Margin;
    paper->Gap = want.Gap;
    paper->LabelSize = want.LabelSize;
    paper->Rows = want.Rows;
    paper->Columns = want.Columns;
    return paper;
}

// The same in the group "試験".
struct TTestPaperSpec {
    QString Name;
    TCoordPoint Size, Margin, Gap, LabelSize;
    int Rows = 1, Columns = 1;
};

inline std::unique_ptr<TFixedPaperType> MakeRepeatedPaper(const TTestPaperSpec& want) {
    return LabelPaper({QStringLiteral(u"試験"), want.Name, want.Size, want.Margin, want.Gap, want.LabelSize,
                       want.Rows, want.Columns});
}
