#pragma once
// Stored colours: 32-bit values 0x00BBGGRR as the documents keep them. A value with the high
// bit set is a system colour whose index (the Windows system colour numbers) is the low byte.
// Colours stay in this form in the model and become QColor only when drawing.

#include <QColor>

#include <cstdint>

using TColor = uint32_t;

// "No colour" of the colour lists (the transparent choice).
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor kSystemColorFlag = 0x80000000;

// The system colour indexes that documents and dialogs use.
enum TSystemColorIndex : uint8_t {
    COLOR_SCROLLBAR = 0,
    COLOR_BACKGROUND = 1,
    COLOR_ACTIVECAPTION = 2,
    COLOR_INACTIVECAPTION = 3,
    COLOR_MENU = 4,
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_MENUTEXT = 7,
    COLOR_WINDOWTEXT = 8,
    COLOR_CAPTIONTEXT = 9,
    COLOR_ACTIVEBORDER = 10,
    COLOR_INACTIVEBORDER = 11,
    COLOR_APPWORKSPACE = 12,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_INACTIVECAPTIONTEXT = 19,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
    COLOR_INFOTEXT = 23,
    COLOR_INFOBK = 24,
    COLOR_HOTLIGHT = 26,
    COLOR_GRADIENTACTIVECAPTION = 27,
    COLOR_GRADIENTINACTIVECAPTION = 28,
    COLOR_MENUHILIGHT = 29,
    COLOR_MENUBAR = 30,
};

// The system colour value for an index (clBtnFace = SystemColor(COLOR_BTNFACE) …).
constexpr TColor SystemColor(uint8_t index) { return kSystemColorFlag | index; }
constexpr bool IsSystemColor(TColor c) { return (c & kSystemColorFlag) != 0; }

constexpr TColor RGBColor(int r, int g, int b) {
    return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(TColor c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(TColor c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(TColor c) { return static_cast<int>((c >> 16) & 0xFF); }

// A system colour as RGB (0x00BBGGRR): from the application palette when a GUI application
// runs, else the classic fixed values. An unknown index gives black.
TColor SystemColorToRGB(uint8_t index);

// Any stored colour as plain 0x00BBGGRR: system colours converted, the flag byte dropped.
TColor ColorToRGB(TColor c);

// Any stored colour as an opaque QColor (system colours converted). clNone gives white, as it
// would on the original device; callers test for clNone before drawing.
QColor ColorToQColor(TColor c);

// An opaque QColor as a stored colour (alpha ignored).
TColor QColorToColor(const QColor& c);
