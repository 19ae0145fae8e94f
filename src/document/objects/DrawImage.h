#pragma once
// The base of objects that show an image in their rectangle (the illustration and the merged
// illustration). It adds resizing that keeps the image's proportions.

#include "document/objects/DrawRectShape.h"

#include <QSize>

class TDrawImage : public TDrawRectShape {
public:
    // Whether the image's proportions are kept when the object is resized.
    virtual bool KeepsProportions() const = 0;
    // The image's own size, width and height in any one unit (only the ratio counts).
    virtual QSize GetImageSize() const = 0;

    // The image's size: an image object always has one.
    bool GetNaturalSize(QSize& size) const override {
        size = GetImageSize();
        return true;
    }
    const char* GetModifierClass() const override { return "TImageModifier"; }

protected:
    TDrawImage() = default;
};
