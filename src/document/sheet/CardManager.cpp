/*
 * Makes cards and backgrounds through two class records that the single manager points to, each
 * holding a creating function. Pointing the manager at another record changes what later calls
 * make, while objects already made keep their class.
 */
#include "document/sheet/CardManager.h"

#include "document/sheet/CardBackImage.h"
#include "document/sheet/CardObject.h"

namespace {

std::unique_ptr<TCardObject> makeCard(TSheetObject* sheet) { return std::make_unique<TCardObject>(sheet); }
std::unique_ptr<TCardBackImage> makeBackImage() { return std::make_unique<TCardBackImage>(); }

const TCardClass kCardObjectClass{"TCardObject", &makeCard};
const TBackImageClass kBackImageClass{"TCardBackImage", &makeBackImage};

}  // namespace

TCardManager::TCardManager() : CardClass(&kCardObjectClass), BackImageClass(&kBackImageClass) {}

std::unique_ptr<TCardObject> TCardManager::NewCard(TSheetObject* sheet) const { return CardClass->Create(sheet); }

std::unique_ptr<TCardBackImage> TCardManager::NewBackImage() const { return BackImageClass->Create(); }

TCardManager& CardManager() {
    static TCardManager manager;
    return manager;
}
