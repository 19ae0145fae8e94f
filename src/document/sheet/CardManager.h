#pragma once
// The factory of cards and card backgrounds: every card and background is made here, so that
// the concrete classes the program installs are used everywhere.

#include <memory>

class TCardBackImage;
class TCardObject;
class TSheetObject;

// A card class: its name and its virtual constructor (the card belongs to sheet).
struct TCardClass {
    const char* ClassName;
    std::unique_ptr<TCardObject> (*Create)(TSheetObject* sheet);
};

// A background class.
struct TBackImageClass {
    const char* ClassName;
    std::unique_ptr<TCardBackImage> (*Create)();
};

class TCardManager {
public:
    TCardManager();

    // The class made for every new or loaded card (initially TCardObject).
    const TCardClass* CardClass;
    // The class made for every background (initially TCardBackImage).
    const TBackImageClass* BackImageClass;

    std::unique_ptr<TCardObject> NewCard(TSheetObject* sheet) const;
    std::unique_ptr<TCardBackImage> NewBackImage() const;
};

// The program's card manager.
TCardManager& CardManager();
