#pragma once
// The filling of rectangles, ellipses and text frames: a plain brush (colour and pattern) or
// a two-colour gradient in one of six patterns.

#include "document/objects/DrawObject.h"
#include "document/properties/ObjProperty.h"
#include "graphics/Canvas.h"
#include "graphics/Color.h"
#include "graphics/GradPaint.h"

#include <memory>

// Plain brush filling or gradient.
enum class TFillKind : uint8_t { Brush = 0, Gradient = 1 };

// The old filling values that a colour change replaced.
class TFillColorUndoInfo : public TColorUndoInfo {
public:
    TColor Color = clWhite;
    TFillKind Kind = TFillKind::Brush;
    TBrushStyle BrushStyle = TBrushStyle::Clear;
};

class TFillProperty : public TPropertyImpl<TFillProperty> {
public:
    TFillKind Kind = TFillKind::Brush;
    // 0 solid, 1 none, 2 horizontal, 3 vertical, 4 forward diagonal, 5 backward diagonal,
    // 6 cross, 7 diagonal cross. New: none.
    TBrushStyle BrushStyle = TBrushStyle::Clear;
    // The brush colour, and the start colour of a gradient.
    TColor Color = clWhite;
    // The end colour of a gradient.
    TColor Color2 = clBlack;
    // 0 垂直, 1 水平, 2 右斜め, 3 左斜め, 4 放射, 5 同心円.
    TGradPattern GradPattern = gpVertical;

    static const TPropertyClass& Class();

    // Brush colour = Color, brush style = BrushStyle.
    void SetUpBrush(TCanvas& canvas) const;

    // The colour change of the editor's colour buttons: the filling becomes plain; clNone
    // clears the brush (the colour is kept); a colour is set, and a clear brush becomes solid
    // (a hatch pattern is kept). Answers the old values; Color2 and the pattern are untouched,
    // so restoring brings a gradient back whole.
    std::unique_ptr<TFillColorUndoInfo> ChangeColor(TColor color);
    void RestoreColor(const TFillColorUndoInfo& undo);

    // Record: Word 0 (version), Word kind, Word brush style, Integer colour, Integer colour 2,
    // Word pattern (16 bytes). A kind above 1, a brush style above 7 or a pattern above 5 is a
    // malformed file.
    void LoadFromStream(BinaryReader& r, TSharedImageList& shared) override;
    void SaveToStream(BinaryWriter& w, TSharedImageList& shared) const override;
};
