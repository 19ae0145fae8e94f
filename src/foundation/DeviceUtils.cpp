/*
 * Reads the live Shift state and builds the program's fixed colour table once, on first use.
 */
#include "foundation/DeviceUtils.h"

#include <QGuiApplication>

bool IsShiftDown() { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier); }

const std::array<TPaletteEntry, kProgramPaletteSize>& ProgramPalette() {
    static const std::array<TPaletteEntry, kProgramPaletteSize> palette = [] {
        constexpr uint8_t reds[] = {0, 51, 102, 153, 204, 255};
        constexpr uint8_t greens[] = {0, 43, 85, 128, 171, 214, 255};
        constexpr uint8_t blues[] = {0, 64, 128, 192, 255};
        std::array<TPaletteEntry, kProgramPaletteSize> p{};
        size_t i = 0;
        // The nesting fixes each index: red level 1, green level 2, blue level 3 lands at 35 + 10
        // + 3 = 48, holding (51, 85, 192). The cube fills 210 entries, leaving five for the list
        // below.
        for (uint8_t r : reds)
            for (uint8_t g : greens)
                for (uint8_t b : blues) p[i++] = {r, g, b, 0};
        for (TPaletteEntry e : {TPaletteEntry{128, 0, 0}, TPaletteEntry{128, 128, 0}, TPaletteEntry{128, 0, 128},
                                TPaletteEntry{192, 192, 192}, TPaletteEntry{128, 128, 128}})
            p[i++] = e;
        return p;
    }();
    return palette;
}
