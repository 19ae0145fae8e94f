#pragma once
// The properties of text frames (the text, numbering and merge text objects): the character
// settings, the margins between the frame and its text, and the lines of the text object.

#include "document/objects/DrawObject.h"
#include "document/properties/ObjProperty.h"
#include "foundation/Coordinate.h"
#include "graphics/Color.h"
#include "graphics/DrawChar.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The font colour that a colour change replaced.
class TFontColorUndoInfo : public TColorUndoInfo {
public:
    TColor FontColor = clBlack;
};

class TCharProperty : public TPropertyImpl<TCharProperty> {
public:
    bool FixedFrame = false;  // fit the characters to the frame
    bool Vertical = false;    // vertical writing
    TCharShift CharShift = csLeft;
    QString FontName = DefaultFontName();
    TColor FontColor = clBlack;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    int Rotation = 0;  // 0..3: 0°, 90°, 180°, 270°
    bool WrapMode = false;
    bool ForceRatio = false;  // fit mode: never wider than the normal proportion
    // Hundredths of a millimetre; they apply when FontSize is 0. A negative height is the
    // character height without internal leading (as a point size is drawn), a positive one the
    // height of the character cell.
    TCoordValue CharWidth, CharHeight;
    TCoordValue CharInterval;  // extra space between characters
    TCoordValue LineInterval;  // extra space between lines
    int FontSize = 10;  // points; 0: CharWidth and CharHeight apply

    static const TPropertyClass& Class();
    static QString DefaultFontName();  // "ＭＳ ゴシック"

    // Record (no version word): Integer flags (bits 0–1 CharShift, 2–3 Rotation, 4 FixedFrame,
    // 5 Vertical, 6 Bold, 7 Italic, 8 Underline, 9 WrapMode, 10 ForceRatio; the other bits 0,
    // ignored on reading), Integer FontColor, String FontName, Word FontSize, then CharWidth,
    // CharHeight, CharInterval and LineInterval (6 bytes each).
    void LoadFromStream(BinaryReader& r, TSharedImageList& shared) override;
    void SaveToStream(BinaryWriter& w, TSharedImageList& shared) const override;

    int32_t Flags() const;
    void SetFlags(int32_t flags);

    // The colour change of the editor's colour buttons: none is ignored (no record).
    std::unique_ptr<TFontColorUndoInfo> ChangeColor(TColor color);
    void RestoreColor(const TFontColorUndoInfo& undo);
};

// The explicit sizes that stand for a point size (hundredths of a millimetre): the height is
// round(size × 25.3999 ÷ 72 × 100), the width half of it, round(size × 25.3999 ÷ 72 × 50).
int32_t CharHeightOfPoints(int size);
int32_t CharWidthOfPoints(int size);
// The stored height that draws a point size's characters at the same size once FontSize is 0.
// A point size is drawn by its character height (without internal leading); the MS Japanese
// fonts (in any spelling of their names, and the IPA fonts that stand for them) have no
// internal leading, so their cell height is the same and is stored as the positive value, as
// documents always had it. Every other font keeps the negative value, so that editing only the
// width does not shrink its characters.
int32_t StoredCharHeightOfPoints(const QString& fontName, int size);
// Whether the font's cell height equals its character height (the four fonts above).
bool FontHasNoInternalLeading(const QString& fontName);

class TMarginProperty : public TPropertyImpl<TMarginProperty> {
public:
    // Between the frame and the text, hundredths of a millimetre.
    TCoordValue Left, Top, Right, Bottom;

    static const TPropertyClass& Class();

    // Record: Word 0 (version), Left, Top, Right, Bottom (26 bytes).
    void LoadFromStream(BinaryReader& r, TSharedImageList& shared) override;
    void SaveToStream(BinaryWriter& w, TSharedImageList& shared) const override;
};

class TStrListProperty : public TPropertyImpl<TStrListProperty> {
public:
    QStringList Lines;  // one string per line

    static const TPropertyClass& Class();

    // Record: Word 0 (version), Word line count, each line as a String.
    void LoadFromStream(BinaryReader& r, TSharedImageList& shared) override;
    void SaveToStream(BinaryWriter& w, TSharedImageList& shared) const override;
};

// True when no line holds a character (an empty list too).
bool AllLinesEmpty(const QStringList& lines);
