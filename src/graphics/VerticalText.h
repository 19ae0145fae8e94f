#pragma once
// Vertical glyph forms. In vertical writing the full-width characters stand upright, and some
// of them (brackets, the long-vowel mark, small kana, punctuation) take their vertical forms.
// The forms come from the font's OpenType "vert" (or "vrt2") substitution through HarfBuzz;
// for fonts without it a small table of the Unicode vertical presentation forms stands in,
// and the few characters that have no presentation form are turned on their side.

#include <QString>

#include <cstdint>
#include <unordered_map>
#include <vector>

struct hb_face_t;
struct hb_font_t;

// The vertical presentation form of c (U+FE10..FE19, U+FE30..FE48), or 0 when it has none.
char16_t VerticalPresentationForm(char16_t c);

// True for the full-width characters without a presentation form that are drawn turned by
// 90° in vertical writing when the font has no vertical form for them (ー, ～, ＝ …).
bool TurnsInVertical(char16_t c);

// Maps code points to the glyphs the font's "vert" substitution (or "vrt2" when the font has
// no "vert") gives them; only code points whose glyph changes are listed. codePoints are the
// font's mapped code points, glyphs their nominal glyphs (same order).
std::unordered_map<uint32_t, uint32_t> VerticalSubstitutions(hb_face_t* face, hb_font_t* font,
                                                             const std::vector<uint32_t>& codePoints,
                                                             const std::vector<uint32_t>& glyphs);

// Whether the font behind fontName can write vertically: every font with Japanese coverage
// counts as having a vertical ("@") variant. A leading "@" is ignored.
bool HasVerticalVariant(const QString& fontName);
