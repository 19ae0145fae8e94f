#pragma once
// The illustration object: a picture (an illustration from the library, a scan, a picture
// file or a pasted picture) stretched into its rectangle, optionally keeping the picture's
// proportions and drawing its transparent colour transparently. Kind 5 "画像".

#include "document/objects/DrawImage.h"
#include "document/properties/IllustProperty.h"

class TDrawIllust : public TDrawImage {
public:
    TDrawIllust();

    static const TDrawObjectClass& Class();
    const TDrawObjectClass& GetClass() const override { return Class(); }

    TIllustProperty& IllustProperty() const { return m_illustProperty; }

    bool KeepsProportions() const override { return m_illustProperty.KeepAspect; }
    // The picture's width and height in pixels; 0 × 0 without a picture.
    QSize GetImageSize() const override;

    // Nothing without a picture; otherwise one picture element over the rectangle, drawn
    // transparently when TransparentBack is set.
    void PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext& context) override;

    // Loads a new picture from a picture file and assigns it (raises the picture's errors).
    void LoadImageFromFile(const QString& fileName);

private:
    TIllustProperty& m_illustProperty;
};
