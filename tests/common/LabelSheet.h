#pragma once
// Sheets and papers the tests build documents on.

#include "document/sheet/SheetObject.h"
#include "common/TestPaper.h"

#include <memory>

// The sheet the editing tests work on: one 90 × 50 mm label on A4 ("テスト用紙", margins 10 and
// 15 mm) with a 1.5 mm bleed, so its one card has a drawing area of 93 × 53 mm.
std::unique_ptr<TSheetObject> NewLabelSheet();
