/*
 * Decides which merge record a label shows or selects, and whether labels can be dragged or accept
 * drops. The record functions first ask steppedPaper whether records step by label, compute the
 * candidate in 64 bits, and pass it through existing, which drops records outside the merge data.
 * No state is kept; each answer comes from the sheet and the arguments.
 */
#include "edition/TVSheetView.h"

#include "edition/TVSheetObject.h"
#include "paper/PaperDef.h"

namespace {

int64_t mergeRecordCount(const TSheetObject& sheet) {
    const auto* tv = dynamic_cast<const TTVSheetObject*>(&sheet);
    return tv ? tv->MergeRecordCount() : TSheetPutinExt::kNoMergeRecordCount;
}

// A null result means records do not step by label: the faces are separate, the paper is not a
// fixed one, or it has no labels. The label check also protects the modulo in recordOnPage.
const TFixedPaperType* steppedPaper(const TSheetObject& sheet) {
    if (sheet.SeparateFaces) return nullptr;
    const auto* paper = dynamic_cast<const TFixedPaperType*>(sheet.PaperType());
    return paper && paper->LabelCount() > 0 ? paper : nullptr;
}

// The record label labelIndex shows on the page of record `record` (64 bits: no overflow near
// the largest record numbers).
int64_t recordOnPage(const TFixedPaperType& paper, bool landscape, int labelIndex, int32_t record) {
    const int64_t n = paper.LabelCount();
    // With 8 labels and record 19, the page starts at 19 - 3 = 16, so a label whose rotated index
    // is 2 shows record 18.
    return int64_t(record) - record % n + paper.RotatedIndex(labelIndex, landscape);
}

std::optional<int32_t> existing(const TSheetObject& sheet, int64_t record) {
    if (record < 0 || record >= mergeRecordCount(sheet)) return std::nullopt;
    return static_cast<int32_t>(record);
}

}  // namespace

bool TVStepsRecordsByLabel(const TSheetObject& sheet) { return steppedPaper(sheet) != nullptr; }

std::optional<int32_t> TVPlaneRecord(const TSheetObject& sheet, int labelIndex, int32_t record) {
    if (record < 0) return std::nullopt;
    if (const TFixedPaperType* paper = steppedPaper(sheet))
        return existing(sheet, recordOnPage(*paper, sheet.Landscape, labelIndex, record));
    return existing(sheet, record);
}

std::optional<int32_t> TVSelectedRecord(const TSheetObject& sheet, int labelIndex, int32_t record) {
    const TFixedPaperType* paper = steppedPaper(sheet);
    if (!paper || record < 0) return std::nullopt;
    return existing(sheet, recordOnPage(*paper, sheet.Landscape, labelIndex, record));
}

bool TVCanDragCard(const TSheetObject& sheet, const TCardObject* card) {
    if (!sheet.SeparateFaces || !card) return false;
    const auto* tv = dynamic_cast<const TTVCardObject*>(card);
    // Cards of another class have no link tag and may be dragged.
    return !tv || tv->LinkTag().isEmpty();
}

bool TVRefusesDrops(const TSheetObject& sheet) {
    const auto* tv = dynamic_cast<const TTVSheetObject*>(&sheet);
    return tv && tv->LinkMode();
}
