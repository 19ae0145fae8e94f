#pragma once
// The picture of an illustration object: a counted reference to a TIllust (copies of an object
// share one picture), whether the picture's transparent colour is drawn transparently, and
// whether the object keeps the picture's proportions.

#include "document/properties/ObjProperty.h"

#include <memory>

class TIllust;

class TIllustProperty : public TPropertyImpl<TIllustProperty> {
public:
    // The picture, or none.
    std::shared_ptr<TIllust> Image;
    // "背景色を透過にする": draw the picture's transparent colour as transparent.
    bool TransparentBack = false;
    // "縦横比を保持する".
    bool KeepAspect = true;

    static const TPropertyClass& Class();

    // Assigns a picture; when it is a different one, TransparentBack becomes whether the new
    // picture can be transparent (a metafile always, a bitmap with a transparent colour).
    void SetImage(std::shared_ptr<TIllust> image);

    // Lets the picture drop its drawing cache.
    void ReleaseResources() override;

    // Record: Word flags (bit 0 no picture, bit 1 the picture was written before in this file
    // section, bit 2 TransparentBack, bit 3 KeepAspect); with bit 1 a Word index into the
    // section's image list; with bits 0 and 1 clear the picture's stream form, after which the
    // picture joins the list. An index the list does not hold is a malformed file; the stored
    // TransparentBack is kept as stored. A section holds at most kMaxSharedImages pictures: one
    // more is refused on writing (an index must fit its Word).
    void LoadFromStream(BinaryReader& r, TSharedImageList& shared) override;
    void SaveToStream(BinaryWriter& w, TSharedImageList& shared) const override;

    static constexpr int kMaxSharedImages = 65535;
    // "画像が多すぎます（1つのファイルに65535個まで）"
    static QString TooManyImagesMessage();
};
