#pragma once
// The placeholder drawn for an object that cannot draw its content: a red outline with either
// a short red italic text centred in it or the two diagonals.

#include "graphics/GraphicsOpe.h"

#include <QString>

class TInvalidElement : public TRectGraphicsElement {
public:
    TInvalidElement(const TFloatRect& box, QString text) : TRectGraphicsElement(box), text(std::move(text)) {}
    void drawOn(IGraphicsContext& context) override;
    bool PlaysOnAnyThread() const override { return true; }

    QString text;

    // The text's font: "ＭＳ Ｐゴシック" in italics; its pixel height is the box's height or 20,
    // whichever is smaller.
    static QString FontName() { return QStringLiteral(u"ＭＳ Ｐゴシック"); }
    static constexpr int kMaxTextPixels = 20;
};
