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

    // Clipboard: the picture gives the bitmap flavour (its pixels at its own size) and, when it
    // can be transparent, the vector flavour too (the picture drawn into SVG). Pasted data
    // becomes the picture: a QImage, or picture bytes (EMF, WMF, JPEG…; SVG is drawn into a
    // bitmap at its own size). Without a picture, asking for data raises "getFlavorObject".
    void AddFlavors(std::vector<const TDataFlavor*>& flavors) const override;
    QVariant GetFlavorData(const TDataFlavor& flavor) const override;
    void SetFlavorData(const TDataFlavor& flavor, const QVariant& data) override;

private:
    TIllustProperty& m_illustProperty;
};
