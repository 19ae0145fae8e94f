#pragma once
// A card of 91 × 55 mm with every filling pattern, gradient, outline style, rounded corners
// and arrows, and the checks of its rendering; used by the recorder test and by the test of
// the command-line tool's render command.

#include "document/objects/DrawObject.h"
#include "foundation/Geometry.h"

#include <QImage>

#include <memory>
#include <vector>

inline constexpr int kShapeCardObjects = 30;

std::vector<std::unique_ptr<TDrawObject>> MakeShapeCard();

// Checks a rendering of the card whose top-left corner lies at offset (millimetres) on an
// image of dpi dots per inch.
void ExpectShapeCard(const QImage& image, int dpi, TFloatPoint offset);
