/*
 * Finds the glyphs and characters that stand in for horizontal ones in vertical writing. Two fixed
 * tables answer for single characters: one gives a presentation form, the other names the
 * characters to be turned, and no character is in both. VerticalSubstitutions asks the font
 * itself, by shaping the whole list of code points once with HarfBuzz and comparing the outcome
 * with the nominal glyphs. The functions keep no state between calls.
 */
#include "graphics/VerticalText.h"

#include "graphics/TextFont.h"

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Horizontal form → vertical presentation form.
constexpr std::array<std::pair<char16_t, char16_t>, 35> kPresentationForms{{
    {u'\u2013', u'\uFE32'},  // – en dash
    {u'\u2014', u'\uFE31'},  // — em dash
    {u'\u2015', u'\uFE31'},  // ― horizontal bar
    {u'\u2025', u'\uFE30'},  // ‥
    {u'\u2026', u'\uFE19'},  // …
    {u'\u3001', u'\uFE11'},  // 、
    {u'\u3002', u'\uFE12'},  // 。
    {u'\u3008', u'\uFE3F'},  // 〈
    {u'\u3009', u'\uFE40'},  // 〉
    {u'\u300A', u'\uFE3D'},  // 《
    {u'\u300B', u'\uFE3E'},  // 》
    {u'\u300C', u'\uFE41'},  // 「
    {u'\u300D', u'\uFE42'},  // 」
    {u'\u300E', u'\uFE43'},  // 『
    {u'\u300F', u'\uFE44'},  // 』
    {u'\u3010', u'\uFE3B'},  // 【
    {u'\u3011', u'\uFE3C'},  // 】
    {u'\u3014', u'\uFE39'},  // 〔
    {u'\u3015', u'\uFE3A'},  // 〕
    {u'\u3016', u'\uFE17'},  // 〖
    {u'\u3017', u'\uFE18'},  // 〗
    {u'\uFF01', u'\uFE15'},  // ！
    {u'\uFF08', u'\uFE35'},  // （
    {u'\uFF09', u'\uFE36'},  // ）
    {u'\uFF0C', u'\uFE10'},  // ，
    {u'\uFF1A', u'\uFE13'},  // ：
    {u'\uFF1B', u'\uFE14'},  // ；
    {u'\uFF1F', u'\uFE16'},  // ？
    {u'\uFF3B', u'\uFE47'},  // ［
    {u'\uFF3D', u'\uFE48'},  // ］
    {u'\uFF3F', u'\uFE33'},  // ＿
    {u'\uFF5B', u'\uFE37'},  // ｛
    {u'\uFF5D', u'\uFE38'},  // ｝
    {u'\uFF5F', u'\uFE35'},  // ｟ (as the parenthesis)
    {u'\uFF60', u'\uFE36'},  // ｠
}};

// VerticalPresentationForm returns 0 for these; U+30FC, for instance, has no entry in the table
// above and is found here.
constexpr std::array<char16_t, 12> kTurning{
    u'\u2010',  // ‐ hyphen (the vertical writing's replacement of －)
    u'\u2012', u'\u2192', u'\u2190',
    u'\u301C',  // 〜 wave dash
    u'\u30A0', u'\u30FC',  // ー long-vowel mark
    u'\uFF0D',  // －
    u'\uFF1C', u'\uFF1D', u'\uFF1E',  // ＜ ＝ ＞
    u'\uFF5E',  // ～
};

}  // namespace

// The result cannot be mapped back to one character: U+2014 and U+2015 both give U+FE31, and
// U+FF08 and U+FF5F both give U+FE35. 0 is free to mean "none" because no entry maps to it.
char16_t VerticalPresentationForm(char16_t c) {
    for (const auto& [from, to] : kPresentationForms)
        if (from == c) return to;
    return 0;
}

bool TurnsInVertical(char16_t c) { return std::find(kTurning.begin(), kTurning.end(), c) != kTurning.end(); }

// glyphs must be at least as long as codePoints, because both are indexed with the same cluster
// number. An empty result means that nothing changes or that the font has neither feature.
std::unordered_map<uint32_t, uint32_t> VerticalSubstitutions(hb_face_t* face, hb_font_t* font,
                                                             const std::vector<uint32_t>& codePoints,
                                                             const std::vector<uint32_t>& glyphs) {
    std::unordered_map<uint32_t, uint32_t> result;
    if (codePoints.empty()) return result;

    // Which of the two features the font has.
    auto hasFeature = [face](hb_tag_t tag) {
        // HarfBuzz expects the tag list to end with HB_TAG_NONE. The two null arguments stand for
        // all scripts and all languages, so a feature found under any of them counts.
        const hb_tag_t features[] = {tag, HB_TAG_NONE};
        hb_set_t* found = hb_set_create();
        hb_ot_layout_collect_features(face, HB_OT_TAG_GSUB, nullptr, nullptr, features, found);
        const bool any = !hb_set_is_empty(found);
        hb_set_destroy(found);
        return any;
    };
    const bool vert = hasFeature(HB_TAG('v', 'e', 'r', 't'));
    const bool vrt2 = !vert && hasFeature(HB_TAG('v', 'r', 't', '2'));
    if (!vert && !vrt2) return result;

    // One left-to-right shaping of all code points with only the vertical feature on: the
    // substitution is context-free, and shaping left to right keeps HarfBuzz from adding its
    // own vertical features. Clusters that merged (combining sequences) keep their nominal
    // glyphs.
    hb_buffer_t* buffer = hb_buffer_create();
    // Each code point gets its index in the list as its cluster number, which is how a shaped
    // glyph is traced back to its code point below.
    hb_buffer_add_utf32(buffer, codePoints.data(), static_cast<int>(codePoints.size()), 0,
                        static_cast<int>(codePoints.size()));
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, HB_SCRIPT_HAN);
    hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
    // This level does not merge a base and its marks from the outset, so more code points keep a
    // cluster of their own.
    hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
    // Neighbours in the list are not real text. With ligatures left on, an "f" followed by an "i"
    // could fuse, and other substitutions would be mistaken for vertical forms.
    static const char* const kFeatures[] = {"-ccmp", "-locl", "-liga", "-clig", "-calt", "-rlig", "-kern",
                                            "-mark", "-mkmk", "-rclt", "-palt", "-halt"};
    std::vector<hb_feature_t> features;
    for (const char* f : kFeatures) {
        hb_feature_t feature;
        if (hb_feature_from_string(f, -1, &feature)) features.push_back(feature);
    }
    hb_feature_t on;
    hb_feature_from_string(vert ? "vert" : "vrt2", -1, &on);
    features.push_back(on);
    hb_shape(font, buffer, features.data(), static_cast<unsigned>(features.size()));

    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    for (unsigned i = 0; i < count; ++i) {
        const uint32_t cluster = info[i].cluster;
        // One glyph for one code point: the neighbours belong to other clusters.
        const bool single = (i == 0 || info[i - 1].cluster != cluster) && (i + 1 == count || info[i + 1].cluster != cluster);
        // A gap in the numbers shows a merge: if cluster 5 is followed by 7, code point 6 went
        // into 5, and 5 is skipped. For the last glyph the list's length takes the place of the
        // next cluster.
        const uint32_t next = i + 1 < count ? info[i + 1].cluster : static_cast<uint32_t>(codePoints.size());
        if (!single || next != cluster + 1 || cluster >= codePoints.size()) continue;
        // Glyph 0 is the font's missing-glyph shape, so it is not taken as a vertical form.
        if (info[i].codepoint != glyphs[cluster] && info[i].codepoint != 0) result[codePoints[cluster]] = info[i].codepoint;
    }
    hb_buffer_destroy(buffer);
    return result;
}

bool HasVerticalVariant(const QString& fontName) {
    QString name = fontName;
    // TextFontSet takes names without the "@".
    if (name.startsWith(QLatin1Char('@'))) name.remove(0, 1);
    const TTextFontSet& set = TextFontSet(name);
    // The answer is about the face the name resolves to, which can be a substitute for a font that
    // is not installed.
    return set.Primary().HasJapanese();
}
