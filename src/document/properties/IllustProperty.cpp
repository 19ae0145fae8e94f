/*
 * Manages an object's reference to a shared picture and streams it so that a picture used several
 * times is stored once. Saving and loading both add a picture to the shared list right after its
 * first full stream form, so the indexes written for later uses lead to the same picture on
 * reading. This holds only if objects are loaded in the order they were saved, with one list for
 * the whole section.
 */
#include "document/properties/IllustProperty.h"

#include "document/objects/SharedImageList.h"
#include "foundation/Stream.h"
#include "graphics/HyperBitmap.h"
#include "graphics/Illust.h"

namespace {
constexpr uint16_t kNoImage = 1 << 0;
constexpr uint16_t kWrittenBefore = 1 << 1;
constexpr uint16_t kTransparentBack = 1 << 2;
constexpr uint16_t kKeepAspect = 1 << 3;
}  // namespace

const TPropertyClass& TIllustProperty::Class() {
    static const TPropertyField fields[] = {
        property_fields::Object("Image"),
        property_fields::Value<&TIllustProperty::TransparentBack>("TransparentBack"),
        property_fields::Value<&TIllustProperty::KeepAspect>("KeepAspect"),
    };
    static const TPropertyClass cls{"TIllustProperty", false, &property_fields::Make<TIllustProperty>, fields};
    return cls;
}

QString TIllustProperty::TooManyImagesMessage() {
    return QStringLiteral(u"画像が多すぎます（1つのファイルに%1個まで）").arg(kMaxSharedImages);
}

void TIllustProperty::SetImage(std::shared_ptr<TIllust> image) {
    // Setting the same picture again must not reset the user's transparency choice.
    if (image == Image) return;
    Image = std::move(image);
    TransparentBack = Image && Image->CanTransparent();
}

void TIllustProperty::ReleaseResources() {
    if (!Image) return;
    // Only a bitmap has a cache to drop here. The picture may be shared, so its other holders lose
    // that cache too.
    if (auto* bitmap = dynamic_cast<THyperBitmap*>(Image->Graphic())) bitmap->ReleaseCache();
}

void TIllustProperty::LoadFromStream(BinaryReader& r, TSharedImageList& shared) {
    const uint16_t flags = r.ReadWord();
    std::shared_ptr<TIllust> image;
    // The no-picture bit is tested first, so it wins if both bits are set, and no index is read.
    if (flags & kNoImage) {
        // no picture
    } else if (flags & kWrittenBefore) {
        image = shared.At(r.ReadWord());  // an index the list does not hold raises
    } else {
        image = TIllust::FromStream(r);
        shared.Add(image);
    }
    SetImage(std::move(image));
    // The stored choice, not the new picture's default: it is applied after the picture.
    TransparentBack = (flags & kTransparentBack) != 0;
    KeepAspect = (flags & kKeepAspect) != 0;
}

void TIllustProperty::SaveToStream(BinaryWriter& w, TSharedImageList& shared) const {
    uint16_t flags = (TransparentBack ? kTransparentBack : 0) | (KeepAspect ? kKeepAspect : 0);
    if (!Image) {
        w.WriteWord(flags | kNoImage);
        return;
    }
    // Looked up by pointer: the list is about the shared object, not about equal contents.
    const int index = shared.IndexOf(Image.get());
    if (index >= 0) {
        w.WriteWord(flags | kWrittenBefore);
        w.WriteWord(static_cast<uint16_t>(index));
        return;
    }
    // Checked before the flags are written. With 65534 pictures listed one more fits, at index
    // 65534; with 65535 it is refused.
    if (shared.Count() >= kMaxSharedImages) throw EObjPropertyException(TooManyImagesMessage());
    w.WriteWord(flags);
    Image->SaveToStream(w);
    shared.Add(Image);
}
