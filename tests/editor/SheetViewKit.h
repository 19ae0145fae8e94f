#pragma once
// Catalogue papers and sheets full of address text, for the sheet-view tests and benchmark.

#include "document/sheet/SheetObject.h"
#include "paper/PaperDef.h"

#include <QString>

#include <memory>

// The paper of the built catalogue (the program data folder's PAPER0.PPR) whose name starts
// with prefix ("MB-2112"), or none.
std::unique_ptr<TPaperType> CataloguePaper(const QString& prefix);

// A4 with 2 × 6 labels of 86.4 × 42.3 mm.
std::unique_ptr<TFixedPaperType> TwelveLabelPaper();
// A sheet of one label (per-label design) on a paper of paperSize (A4 when none is given).
std::unique_ptr<TSheetObject> OneLabelSheet(TCoordPoint labelSize, TCoordPoint paperSize = TCoordPoint(21000, 29700));

// A sheet on the paper; with separate faces every label gets its own address of three lines in
// "ＭＳ 明朝" at 9 points with a thin rectangle around it, else the shared card gets one.
std::unique_ptr<TSheetObject> AddressSheet(std::unique_ptr<TPaperType> paper, bool separate);

#include "editor/EditingUnit.h"

// An editing unit that counts refresh requests and remembers the card asked to be opened.
class TTestUnit : public TEditingUnit {
public:
    void Changed() override { ++ChangedCount; }
    void OpenCard(TCardObject* card) override { Opened = card; }
    int ChangedCount = 0;
    TCardObject* Opened = nullptr;
};
