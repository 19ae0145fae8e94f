#pragma once
// The factory of sheets: every new or loaded sheet is made here, so that the concrete sheet
// class the program installs is used everywhere.

#include <memory>

class TSheetObject;

struct TSheetClass {
    const char* ClassName;
    std::unique_ptr<TSheetObject> (*Create)();
};

class TSheetManager {
public:
    TSheetManager();

    // The class made for every new or loaded sheet (initially TSheetObject).
    const TSheetClass* SheetClass;

    // An empty sheet of SheetClass (no paper yet: give it one with SetPaper).
    std::unique_ptr<TSheetObject> NewSheet() const;
};

// The program's sheet manager.
TSheetManager& SheetManager();
