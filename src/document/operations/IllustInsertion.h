#pragma once
// Putting a picture onto a card as a new illustration object (a scan's "貼り付け", a dropped
// picture): the card editor calls it with the card it shows.

#include <memory>

class TCardObject;
class TDrawIllust;
class TIllust;

namespace IllustInsertion {

// A new illustration of the picture, added to the card through AddObject (one undo step).
// Its size is the picture's own at dpi dots per inch (96 when dpi ≤ 0), shrunk to fit the card
// with its proportions kept; it is centred on the card and keeps its proportions. Answers the
// object (owned by the card), or nullptr without a picture or on a card without a size.
TDrawIllust* InsertIllust(TCardObject& card, std::shared_ptr<TIllust> image, int dpi);

}  // namespace IllustInsertion
