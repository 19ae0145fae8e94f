/*
 * Shows a picture in the object's rectangle: PrintOn moves the rectangle by the offset and hands
 * it to one element together with the picture.
 */
#include "document/objects/DrawIllust.h"

#include "graphics/GraphicsOpe.h"
#include "graphics/Illust.h"

TDrawIllust::TDrawIllust() : m_illustProperty(AddProperty<TIllustProperty>()) {}

const TDrawObjectClass& TDrawIllust::Class() {
    static const TDrawObjectClass cls{"TDrawIllust", &ConstructDrawObject<TDrawIllust>};
    return cls;
}

QSize TDrawIllust::GetImageSize() const {
    const auto& image = m_illustProperty.Image;
    // Code that forms a ratio from this size must allow for the zeros.
    return image ? QSize(image->Width(), image->Height()) : QSize(0, 0);
}

void TDrawIllust::PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext&) {
    if (!m_illustProperty.Image) return;
    TFloatRect box = RectProperty().Rect.GetMillimeterRect();
    OffsetFloatRect(box, offset.X, offset.Y);
    output.addElement(std::make_unique<TRefGraphicElement>(box, m_illustProperty.Image,
                                                           m_illustProperty.TransparentBack ? 1 : 0));
}

// The file is read before SetImage is called, so a failed load leaves the present picture in
// place.
void TDrawIllust::LoadImageFromFile(const QString& fileName) { m_illustProperty.SetImage(TIllust::FromFile(fileName)); }
