/*
 * Holds the one shared sheet factory, built on first use, whose NewSheet calls whatever function
 * SheetClass points to, so repointing it changes later sheets.
 */
#include "document/sheet/SheetManager.h"

#include "document/sheet/SheetObject.h"

namespace {

std::unique_ptr<TSheetObject> makeSheet() { return std::make_unique<TSheetObject>(); }
const TSheetClass kSheetObjectClass{"TSheetObject", &makeSheet};

}  // namespace

TSheetManager::TSheetManager() : SheetClass(&kSheetObjectClass) {}

std::unique_ptr<TSheetObject> TSheetManager::NewSheet() const { return SheetClass->Create(); }

TSheetManager& SheetManager() {
    static TSheetManager manager;
    return manager;
}
