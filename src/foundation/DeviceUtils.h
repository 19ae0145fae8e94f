#pragma once
// Keyboard state and the program's colour table.

#include <QColor>

#include <array>
#include <cstdint>

// True when the Shift key is down now (asked of the window system, not of the last event).
bool IsShiftDown();

// One colour of the program's table.
struct TPaletteEntry {
    uint8_t Red = 0, Green = 0, Blue = 0, Flags = 0;

    // The stored colour form 0x00BBGGRR.
    uint32_t ToColorRef() const { return uint32_t(Red) | (uint32_t(Green) << 8) | (uint32_t(Blue) << 16); }
    QColor ToQColor() const { return QColor(Red, Green, Blue); }
    bool operator==(const TPaletteEntry&) const = default;
};

inline constexpr int kProgramPaletteSize = 215;

// The program's 215 colours, offered by the colour pickers: entries 0 to 209 a colour cube of
// 6 red levels (0, 51, 102, 153, 204, 255), 7 green levels (0, 43, 85, 128, 171, 214, 255)
// and 5 blue levels (0, 64, 128, 192, 255), entry = red × 35 + green × 5 + blue; then
// (128, 0, 0), (128, 128, 0), (128, 0, 128), (192, 192, 192), (128, 128, 128).
const std::array<TPaletteEntry, kProgramPaletteSize>& ProgramPalette();
