#pragma once
// Text frames. The text object, the numbering object and the merge text object each build a
// TCharDrawing (font, sizes, spacing, alignment, the lines) and hand it, with the frame's
// rectangle and its text area (the rectangle less the margins), to a TDrawCharElement, which
// lays the lines out and draws them on a graphics context.
//
// Layout is done in millimetres from font metrics that do not depend on the device, and every
// character is placed on its own, so that the screen, the preview and the printer break lines
// alike and put each character in the same place (within one device pixel). The layout is
// separate from the drawing: LayoutCharDrawing places characters through an ITextMeasurer
// (the installed fonts, or a fixed measurer in tests), DrawTextLayout draws what it placed.

#include "graphics/Color.h"
#include "graphics/GraphicsOpe.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

enum TCharShift : uint8_t { csLeft = 0, csCenter = 1, csRight = 2, csInterval = 3 };

// Everything needed to draw one text frame; the caller fills every field.
class TCharDrawing {
public:
    QString FontName;          // the face as the user chose it
    TColor FontColor = clBlack;
    float CharWidth = 0;       // mm; 0: the font's own width for the height
    // mm. Positive: the height of the character cell; negative: the character height without
    // internal leading (a point size p is passed as −p × 25.3999 ÷ 72).
    float CharHeight = 0;
    float CharInterval = 0;    // mm of extra space between neighbouring characters
    float LineInterval = 0;    // mm of extra space between lines
    TCharShift CharShift = csLeft;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Vertical = false;     // vertical writing (縦書き)
    bool WrapMode = false;     // wrap lines that are too long
    bool ForceRatio = false;   // fit-to-frame: never wider than the normal proportion
    QStringList Lines;
    // 0 normal, 1 turned 90° clockwise (text runs downwards), 2 turned 180°, 3 turned 90°
    // counter-clockwise (text runs upwards).
    int Rotation = 0;
    bool FixedFrame = false;   // fit the characters to the frame
};

// The font a layout measures and draws with.
struct TTextFont {
    QString Family;              // the document's font name without a leading "@"
    bool VerticalForms = false;  // full-width characters stand upright in their vertical forms
    bool Bold = false;
    bool Italic = false;
    double Height = 0;  // mm, with the sign convention of TCharDrawing::CharHeight
    double Width = 0;   // mm, 0 for the natural width
};

// Character advances along a line.
class ITextMeasurer {
public:
    virtual ~ITextMeasurer() = default;
    // Appends the advance of every character of text in millimetres to out.
    virtual void Advances(const TTextFont& font, QStringView text, std::vector<double>& out) = 0;
};

// The measurer of the installed fonts (unhinted design metrics, no kerning).
ITextMeasurer& FontTextMeasurer();

// One placed character, or an upright pair of digits in vertical writing. Origin is the device
// point of the character cell's corner that the rotation puts first (the top left before
// rotation).
struct TTextRun {
    QPoint Origin;
    char16_t Chars[2] = {0, 0};
    uint8_t Count = 1;  // 2: an upright digit pair
};

// An underline from Origin along the line over Length device units.
struct TUnderlineRun {
    QPoint Origin;
    int Length = 0;
};

struct TTextLayout {
    bool Visible = false;  // false: nothing to draw (empty, too small, cannot be fitted)
    int Rotation = 0;      // the effective rotation 0..3 of the lines
    TTextFont Font;        // the output font (in fit-to-frame mode the fitted size)
    std::vector<TTextRun> Runs;
    std::vector<TUnderlineRun> Underlines;
};

// Where a layout goes: the text area in millimetres, its device rectangle, the device rectangle
// of the frame the text is clipped to, and the device scale.
struct TTextFrame {
    TFloatRect TextArea;
    TRect Area;
    TRect Clip;
    TDeviceScale Scale;
};

TTextLayout LayoutCharDrawing(const TCharDrawing& drawing, const TTextFrame& frame, ITextMeasurer& measurer);

// Draws a layout made with FontTextMeasurer, clipped to clip.
void DrawTextLayout(TCanvas& canvas, const TTextLayout& layout, const TRect& clip, TDeviceScale scale, TColor color);

class TDrawCharElement : public TRectGraphicsElement {
public:
    // box: the object's rectangle (text is clipped to it); textArea: where the text is laid
    // out. The element owns drawing.
    TDrawCharElement(const TFloatRect& box, const TFloatRect& textArea, std::unique_ptr<TCharDrawing> drawing);
    void drawOn(IGraphicsContext& context) override;
    bool PlaysOnAnyThread() const override { return true; }

    TFloatRect textArea;
    std::unique_ptr<TCharDrawing> drawing;
};
