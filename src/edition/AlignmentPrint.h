#pragma once
// The alignment test print ("位置合わせ印刷"): one sheet with every label's outline, a cross at
// each label's corners and millimetre scales along the top and left edges of the paper. Laid
// on a sheet of the labels, it shows how far the printer puts the print from where it belongs;
// that offset goes into the adjustments. It prints with the sheet's adjustments and printing
// mode, one copy of the front.

#include "printing/PrintDocument.h"

class TSheetObject;

class TAlignmentPrintDocument : public TSimplePrintDocument {
public:
    explicit TAlignmentPrintDocument(const TSheetObject& sheet);

    std::shared_ptr<IGraphicsPlayback> GetPage(int side) override;

    // The two sentences the print dialog shows beside the button.
    static QString Explanation();

private:
    const TSheetObject& m_sheet;
    TPrintingInfo m_info;
    std::shared_ptr<TGraphicsRecorder> m_page;
};
