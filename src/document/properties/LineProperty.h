#pragma once
// The outline of rectangles, ellipses, text frames and barcodes, and the stroke of lines:
// width, pen style and colour, with the pen set-up every element that draws an outline uses.

#include "document/objects/DrawObject.h"
#include "document/properties/ObjProperty.h"
#include "foundation/Coordinate.h"
#include "graphics/Canvas.h"
#include "graphics/Color.h"

#include <memory>

class IGraphicsContext;

// The old outline values that a colour change replaced.
class TLineColorUndoInfo : public TColorUndoInfo {
public:
    TColor Color = clBlack;
    TPenStyle Style = TPenStyle::Solid;
};

class TLineProperty : public TPropertyImpl<TLineProperty> {
public:
    // Hundredths of a millimetre; new: 0.01 mm.
    TCoordValue Width{1};
    // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none (no outline).
    TPenStyle Style = TPenStyle::Solid;
    TColor Color = clBlack;

    static const TPropertyClass& Class();

    // Sets the context canvas's pen: no outline for style none; one device pixel for the dashed
    // styles (dashes need a one-pixel pen); for solid the width averaged over both axes, at
    // least one pixel unless the width is 0, which draws no outline. Copy mode, the colour.
    void SetUpPen(IGraphicsContext& context) const;
    // The pen width SetUpPen chooses (0 when it draws no outline).
    int DevicePenWidth(const IGraphicsContext& context) const;
    // Whether the outline is drawn with its nominal width (solid, not none); the dashed
    // styles and none draw at most one pixel and are not inset by the width.
    bool HasNominalWidth() const { return Style == TPenStyle::Solid; }

    // The colour change of the editor's colour buttons: clNone turns the outline off (the
    // colour is kept); a colour is set, and an outline that was off becomes solid (dashed
    // styles stay dashed). Answers the old values.
    std::unique_ptr<TLineColorUndoInfo> ChangeColor(TColor color);
    void RestoreColor(const TLineColorUndoInfo& undo);

    // Record: Word 0 (version), Width (6 bytes), Word style, Integer colour (14 bytes).
    // A style above 5 is a malformed file.
    void LoadFromStream(BinaryReader& r, TSharedImageList& shared) override;
    void SaveToStream(BinaryWriter& w, TSharedImageList& shared) const override;
};
