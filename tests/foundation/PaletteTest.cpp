/*
 * Checks a fixed table of 215 colours: a cube of 6 red, 7 green and 5 blue levels, then five extra
 * entries. Blue changes fastest, so the index is red * 35 + green * 5 + blue; levels 3, 2 and 3
 * give 118, which holds {153, 85, 192}.
 */
#include "foundation/DeviceUtils.h"

#include <gtest/gtest.h>

#include <set>

TEST(ProgramPalette, ColourCubeThenFiveGreys) {
    const auto& p = ProgramPalette();
    ASSERT_EQ(p.size(), 215u);
    struct Case {
        int index;
        TPaletteEntry entry;
    } cases[] = {
        {0, {0, 0, 0}},         {1, {0, 0, 64}},        {4, {0, 0, 255}},       {5, {0, 43, 0}},
        {34, {0, 255, 255}},    {35, {51, 0, 0}},       {3 * 35 + 2 * 5 + 3, {153, 85, 192}},
        {209, {255, 255, 255}}, {210, {128, 0, 0}},     {211, {128, 128, 0}},   {212, {128, 0, 128}},
        {213, {192, 192, 192}}, {214, {128, 128, 128}},
    };
    for (const auto& c : cases) EXPECT_EQ(p[static_cast<size_t>(c.index)], c.entry) << c.index;
    // Equal colours collapse in the set, so a full count proves that no extra entry repeats a cube
    // colour.
    std::set<uint32_t> distinct;
    for (const auto& e : p) {
        EXPECT_EQ(e.Flags, 0);
        distinct.insert(e.ToColorRef());
    }
    EXPECT_EQ(distinct.size(), 215u);
    EXPECT_EQ(p[4].ToColorRef(), 0x00FF0000u) << "stored colours are 0x00BBGGRR";
}
