/*
 * Turns a font name from a document into faces that measure and draw its characters. TextFontSet
 * resolves the name to a primary face and a fallback, and Resolve picks each character's glyph
 * from one of them with its advance and origin as fractions of the em. A TTextFace pairs a Qt raw
 * font with HarfBuzz objects that read its tables. For drawing it builds a copy of the font with
 * its own character map and names, and registers that with Qt's font database. Faces and sets are
 * cached per thread; the record of registered fonts is shared by the process under a mutex.
 */
#include "graphics/TextFont.h"

#include "foundation/Codec.h"

#include "graphics/CharClass.h"
#include "graphics/FontAlias.h"
#include "graphics/VerticalText.h"

#include "foundation/Exceptions.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QtEndian>

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace {

// The tables a derived copy carries over (all that rendering, layout and embedding read).
constexpr const char* kTableTags[] = {
    "BASE", "CBDT", "CBLC", "CFF ", "CFF2", "COLR", "CPAL", "EBDT", "EBLC", "EBSC", "GDEF", "GPOS", "GSUB",
    "HVAR", "JSTF", "LTSH", "MATH", "MVAR", "OS/2", "PCLT", "STAT", "SVG ", "VDMX", "VORG", "VVAR", "avar",
    "cvar", "cvt ", "fpgm", "fvar", "gasp", "glyf", "gvar", "hdmx", "head", "hhea", "hmtx", "kern", "loca",
    "maxp", "meta", "post", "prep", "sbix", "vhea", "vmtx"};

hb_tag_t Tag(const char* s) { return hb_tag_from_string(s, 4); }

// hb_tag_to_string writes four characters and no closing zero, so the length is given explicitly.
QByteArray TagName(hb_tag_t tag) {
    char s[4];
    hb_tag_to_string(tag, s);
    return QByteArray(s, 4);
}

// HarfBuzz reads the face's tables through Qt, so that it sees exactly the face Qt chose
// (also one face of a collection).
hb_blob_t* ReferenceTable(hb_face_t*, hb_tag_t tag, void* userData) {
    const QRawFont& raw = *static_cast<const QRawFont*>(userData);
    // The table bytes live on the heap because the blob refers to them without copying; the blob's
    // destroy callback deletes them. A null result tells HarfBuzz that the font lacks the table.
    auto* data = new QByteArray(raw.fontTable(TagName(tag).constData()));
    if (data->isEmpty()) {
        delete data;
        return nullptr;
    }
    return hb_blob_create(data->constData(), static_cast<unsigned>(data->size()), HB_MEMORY_MODE_READONLY, data,
                          [](void* p) { delete static_cast<QByteArray*>(p); });
}

// Font tables store their numbers in big-endian order, whatever the machine uses.
void Put16(QByteArray& b, uint16_t v) {
    char c[2];
    qToBigEndian(v, c);
    b.append(c, 2);
}
void Put32(QByteArray& b, uint32_t v) {
    char c[4];
    qToBigEndian(v, c);
    b.append(c, 4);
}

// A "cmap" with one Unicode subtable of format 12 (any code point) for the map.
QByteArray CmapTable(const std::map<uint32_t, uint32_t>& map) {
    QByteArray groups;
    uint32_t count = 0, start = 0, end = 0, startGlyph = 0;
    bool open = false;
    for (const auto& [c, g] : map) {
        // A group grows only while code points and glyphs both rise by one. With 0x41→10, 0x42→11
        // and 0x43→20, the groups are (0x41, 0x42, 10) and (0x43, 0x43, 20). The map's ascending
        // order also gives the sorted groups that format 12 requires.
        if (open && c == end + 1 && g == startGlyph + (c - start)) {
            end = c;
            continue;
        }
        if (open) {
            Put32(groups, start), Put32(groups, end), Put32(groups, startGlyph);
            ++count;
        }
        start = end = c;
        startGlyph = g;
        open = true;
    }
    // The loop writes a group when the next one starts, so the last is still open here; an empty
    // map has none.
    if (open) {
        Put32(groups, start), Put32(groups, end), Put32(groups, startGlyph);
        ++count;
    }
    QByteArray t;
    Put16(t, 0);   // version
    Put16(t, 1);   // one subtable
    Put16(t, 3);   // Windows
    Put16(t, 10);  // Unicode full repertoire
    // The subtable starts at byte 12, after 4 bytes of header and one 8-byte record.
    Put32(t, 12);
    Put16(t, 12);  // format
    Put16(t, 0);
    // The length counts the subtable's own 16 header bytes and 12 bytes per group; two groups give
    // 40.
    Put32(t, static_cast<uint32_t>(16 + groups.size()));
    Put32(t, 0);  // language
    Put32(t, count);
    t += groups;
    return t;
}

// A "name" table for a derived copy: the original's records without its family, style and
// PostScript names (in any language), plus the new ones in English.
QByteArray NameTable(const QByteArray& original, const QString& family, const QString& postscript) {
    struct Record {
        uint16_t platform, encoding, language, id;
        QByteArray text;
    };
    std::vector<Record> records;
    static const uint16_t replaced[] = {1, 2, 3, 4, 6, 16, 17, 18, 21, 22, 25};
    const auto* d = reinterpret_cast<const uchar*>(original.constData());
    const qsizetype size = original.size();
    if (size >= 6) {
        const uint16_t count = qFromBigEndian<uint16_t>(d + 2);
        const uint16_t storage = qFromBigEndian<uint16_t>(d + 4);
        // The table has a 6-byte header and 12-byte records. The walk stops at the first record
        // that is not whole, whatever the count claims.
        for (uint16_t i = 0; i < count && 6 + 12 * (i + 1) <= size; ++i) {
            const uchar* r = d + 6 + 12 * i;
            Record rec{qFromBigEndian<uint16_t>(r), qFromBigEndian<uint16_t>(r + 2), qFromBigEndian<uint16_t>(r + 4),
                       qFromBigEndian<uint16_t>(r + 6), {}};
            const uint16_t length = qFromBigEndian<uint16_t>(r + 8), offset = qFromBigEndian<uint16_t>(r + 10);
            if (std::find(std::begin(replaced), std::end(replaced), rec.id) != std::end(replaced)) continue;
            // A record whose text would run past the table is left out of the copy, and the others
            // are kept.
            if (static_cast<qsizetype>(storage) + offset + length > size) continue;
            rec.text = original.mid(storage + offset, length);
            records.push_back(std::move(rec));
        }
    }
    auto utf16 = [](const QString& s) {
        QByteArray b;
        for (QChar c : s) Put16(b, c.unicode());
        return b;
    };
    for (const auto& [id, text] : {std::pair<uint16_t, QString>{1, family}, {2, QStringLiteral("Regular")},
                                   {3, postscript}, {4, family}, {6, postscript}})
        records.push_back({3, 1, 0x409, id, utf16(text)});
    // The format wants records ordered by platform, encoding, language and name id; the new ones
    // were appended at the end, so the whole list is sorted again.
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        return std::tie(a.platform, a.encoding, a.language, a.id) < std::tie(b.platform, b.encoding, b.language, b.id);
    });
    QByteArray t, strings;
    Put16(t, 0);
    Put16(t, static_cast<uint16_t>(records.size()));
    // Text storage begins right behind the records, at 66 for five of them. The offsets written
    // below count from there, which is why strings is collected separately and appended last.
    Put16(t, static_cast<uint16_t>(6 + 12 * records.size()));
    for (const Record& r : records) {
        Put16(t, r.platform), Put16(t, r.encoding), Put16(t, r.language), Put16(t, r.id);
        Put16(t, static_cast<uint16_t>(r.text.size()));
        Put16(t, static_cast<uint16_t>(strings.size()));
        strings += r.text;
    }
    return t + strings;
}

// Indexed by direction, 0 horizontal and 1 vertical, like the per-direction arrays of TTextFace.
// IsDerivedTextFamily recognises the copies by these endings.
const QString kDerivedSuffix[2] = {QStringLiteral(" MB-H"), QStringLiteral(" MB-V")};

// Of several characters that share a glyph, the one to map the glyph back to: the forced one
// (glyph → code point), else a character a CP932 document holds, else the lowest.
void KeepPreferredCharacters(std::map<uint32_t, uint32_t>& map, const std::unordered_map<uint32_t, uint32_t>& forced) {
    // The first pass chooses one character per glyph, the second erases the others. The map runs
    // in ascending order, so the first character seen is the lowest, and a later one replaces it
    // only if it is native and the chosen one is not. A forced code point must itself be in the
    // map, otherwise its glyph loses all its characters.
    std::unordered_map<uint32_t, uint32_t> chosen(forced);  // glyph → code point
    for (const auto& [c, g] : map) {
        auto it = chosen.find(g);
        if (it == chosen.end()) {
            chosen.emplace(g, c);
            continue;
        }
        const bool nativeOld = it->second < 0x10000 && IsCp932Native(static_cast<char16_t>(it->second));
        const bool nativeNew = c < 0x10000 && IsCp932Native(static_cast<char16_t>(c));
        if (nativeNew && !nativeOld && !forced.count(g)) it->second = c;
    }
    for (auto it = map.begin(); it != map.end();) {
        if (chosen[it->second] != it->first)
            it = map.erase(it);
        else
            ++it;
    }
}

}  // namespace

// Takes the first usable record with name id 6: UTF-16 text on platform 3, Latin-1 on platform 1.
// Records of other platforms leave the result empty and the search goes on. An empty result means
// that no name was found.
QString PostScriptName(const QRawFont& raw) {
    QString postscript;
    const QByteArray name = raw.fontTable("name");
    const auto* d = reinterpret_cast<const uchar*>(name.constData());
    if (name.size() < 6) return postscript;
    const uint16_t count = qFromBigEndian<uint16_t>(d + 2), storage = qFromBigEndian<uint16_t>(d + 4);
    for (uint16_t i = 0; i < count && 6 + 12 * (i + 1) <= name.size() && postscript.isEmpty(); ++i) {
        const uchar* r = d + 6 + 12 * i;
        if (qFromBigEndian<uint16_t>(r + 6) != 6) continue;
        const uint16_t platform = qFromBigEndian<uint16_t>(r), length = qFromBigEndian<uint16_t>(r + 8),
                       offset = qFromBigEndian<uint16_t>(r + 10);
        if (static_cast<qsizetype>(storage) + offset + length > name.size()) continue;
        const QByteArray text = name.mid(storage + offset, length);
        if (platform == 3) {
            for (qsizetype j = 0; j + 1 < text.size(); j += 2) postscript += QChar(qFromBigEndian<uint16_t>(text.constData() + j));
        } else if (platform == 1) {
            postscript = QString::fromLatin1(text);
        }
    }
    return postscript;
}

QByteArray FontDataWithCmap(const QRawFont& source, const std::map<uint32_t, uint32_t>& cmap, const QString& family,
                            const QString& postscript, const QList<QByteArray>& dropTables) {
    // The listed tables are taken over from the source as they are, except those in dropTables,
    // and the new cmap and name tables are added. HarfBuzz then writes the whole as one font file.
    hb_face_t* builder = hb_face_builder_create();
    for (const char* tag : kTableTags) {
        if (dropTables.contains(QByteArray(tag))) continue;
        auto* data = new QByteArray(source.fontTable(tag));
        hb_blob_t* blob = hb_blob_create(data->constData(), static_cast<unsigned>(data->size()), HB_MEMORY_MODE_READONLY,
                                         data, [](void* p) { delete static_cast<QByteArray*>(p); });
        // A table that the source lacks comes back empty and is not added. The builder takes its
        // own reference, so the local one is released in either case.
        if (hb_blob_get_length(blob) > 0) hb_face_builder_add_table(builder, Tag(tag), blob);
        hb_blob_destroy(blob);
    }
    const QByteArray cmapTable = CmapTable(cmap);
    const QByteArray nameTable = NameTable(source.fontTable("name"), family, postscript);
    for (const auto& [tag, data] : {std::pair<const char*, const QByteArray*>{"cmap", &cmapTable}, {"name", &nameTable}}) {
        // These two tables are local variables, so the blob gets a copy of its own instead of
        // pointing at them.
        hb_blob_t* blob = hb_blob_create(data->constData(), static_cast<unsigned>(data->size()), HB_MEMORY_MODE_DUPLICATE,
                                         nullptr, nullptr);
        hb_face_builder_add_table(builder, Tag(tag), blob);
        hb_blob_destroy(blob);
    }
    hb_blob_t* fontBlob = hb_face_reference_blob(builder);
    unsigned length = 0;
    const char* fontData = hb_blob_get_data(fontBlob, &length);
    // Copies the file out, because fontData belongs to the blob that is released next.
    const QByteArray bytes(fontData, static_cast<qsizetype>(length));
    hb_blob_destroy(fontBlob);
    hb_face_destroy(builder);
    return bytes;
}

std::unique_ptr<TTextFace> TTextFace::Load(const QRawFont& raw) {
    // The head table is 54 bytes long; the length check covers the read of the units per em at
    // byte 18 below.
    if (!raw.isValid() || raw.fontTable("head").size() < 54 || raw.fontTable("cmap").isEmpty()) return nullptr;
    std::unique_ptr<TTextFace> face(new TTextFace);
    face->m_raw = raw;
    face->m_family = raw.familyName();
    // HarfBuzz keeps the address of m_raw and calls back for tables later. It must therefore be
    // the member of the heap object, not the raw parameter, and the face must not be moved.
    face->m_hbFace = hb_face_create_for_tables(ReferenceTable, &face->m_raw, nullptr);
    const QByteArray head = raw.fontTable("head");
    const uint16_t upem = qFromBigEndian<uint16_t>(head.constData() + 18);
    if (upem == 0) return nullptr;
    hb_face_set_upem(face->m_hbFace, upem);
    face->m_hbFont = hb_font_create(face->m_hbFace);
    // With the scale equal to the units per em, HarfBuzz answers in font units, and dividing by
    // m_upem gives fractions of the em: 500 of 1000 units is 0.5.
    hb_font_set_scale(face->m_hbFont, upem, upem);
    face->m_upem = upem;

    hb_position_t v = 0;
    if (hb_ot_metrics_get_position(face->m_hbFont, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &v)) face->m_ascent = v / face->m_upem;
    // The descender lies below the baseline and is normally negative; the sign is turned so that
    // ascent plus descent is the cell height. At 1000 units, -120 becomes 0.12.
    if (hb_ot_metrics_get_position(face->m_hbFont, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &v)) face->m_descent = -v / face->m_upem;
    // Without a usable height, a cell of exactly one em is assumed, since line heights are divided
    // by it.
    if (face->m_ascent + face->m_descent <= 0) face->m_ascent = 0.88, face->m_descent = 0.12;
    const QByteArray os2 = raw.fontTable("OS/2");
    if (os2.size() >= 4) {
        const int16_t avg = qFromBigEndian<int16_t>(os2.constData() + 2);
        if (avg > 0) face->m_avgCharWidth = avg / face->m_upem;
    }
    if (hb_ot_metrics_get_position(face->m_hbFont, HB_OT_METRICS_TAG_UNDERLINE_OFFSET, &v) && v != 0)
        face->m_underlinePosition = -v / face->m_upem;
    if (hb_ot_metrics_get_position(face->m_hbFont, HB_OT_METRICS_TAG_UNDERLINE_SIZE, &v) && v > 0)
        face->m_underlineThickness = v / face->m_upem;
    // One hiragana and one kanji stand as a sample for Japanese coverage; TextFontSet uses the
    // answer to judge a substitute font.
    face->m_japanese = face->HasGlyph(U'あ') && face->HasGlyph(U'日');
    return face;
}

TTextFace::~TTextFace() {
    if (m_hbFont) hb_font_destroy(m_hbFont);
    if (m_hbFace) hb_face_destroy(m_hbFace);
}

// Glyph 0 means that the font lacks the character; callers test for it to try a fallback.
uint32_t TTextFace::Glyph(char32_t c) const {
    hb_codepoint_t g = 0;
    return hb_font_get_nominal_glyph(m_hbFont, c, &g) ? g : 0;
}

double TTextFace::HAdvance(uint32_t glyph) const { return hb_font_get_glyph_h_advance(m_hbFont, glyph) / m_upem; }

// HarfBuzz has y pointing up, so an advance down the column is negative there; the sign is turned
// to give a positive length.
double TTextFace::VAdvance(uint32_t glyph) const { return -hb_font_get_glyph_v_advance(m_hbFont, glyph) / m_upem; }

QPointF TTextFace::VOrigin(uint32_t glyph) const {
    hb_position_t x = 0, y = 0;
    hb_font_get_glyph_v_origin(m_hbFont, glyph, &x, &y);
    // y is turned from HarfBuzz's upward axis to Qt's downward one.
    return QPointF(x / m_upem, -y / m_upem);
}

void TTextFace::BuildVerticalMap() {
    m_verticalMapBuilt = true;
    hb_set_t* unicodes = hb_set_create();
    hb_face_collect_unicodes(m_hbFace, unicodes);
    std::vector<uint32_t> codePoints, glyphs;
    // Starting from the invalid value makes hb_set_next deliver the first member.
    for (hb_codepoint_t c = HB_SET_VALUE_INVALID; hb_set_next(unicodes, &c);) {
        // Only full-width characters stand upright, so only they need vertical forms.
        if (c >= 0x10000 || !IsFullWidthChar(static_cast<char16_t>(c))) continue;
        codePoints.push_back(c);
        glyphs.push_back(Glyph(c));
    }
    hb_set_destroy(unicodes);
    m_vertical = VerticalSubstitutions(m_hbFace, m_hbFont, codePoints, glyphs);
    // Without a font substitution, the presentation form's glyph.
    for (uint32_t c : codePoints) {
        // A substitution from the font itself takes precedence over the presentation form.
        if (m_vertical.count(c)) continue;
        const char16_t form = VerticalPresentationForm(static_cast<char16_t>(c));
        if (form == 0) continue;
        if (const uint32_t g = Glyph(form)) m_vertical[c] = g;
    }
}

uint32_t TTextFace::VerticalGlyph(char16_t c) {
    if (!m_verticalMapBuilt) BuildVerticalMap();
    auto it = m_vertical.find(c);
    return it == m_vertical.end() ? 0 : it->second;
}

namespace {

// The derived fonts registered with the font database, by family: registered once for the
// process (each thread that draws text has faces of its own, all over the same font data).
std::mutex g_derivedMutex;
std::map<QString, bool> g_derivedRegistered;

}  // namespace

QRawFont TTextFace::DerivedFont(bool vertical) {
    const int k = vertical ? 1 : 0;
    // A failed attempt is remembered as well: later calls return the invalid font at once, and
    // DrawingFont falls back to the original.
    if (m_derivedTried[k]) return m_derived[k];
    m_derivedTried[k] = true;
    // registerDerived reads m_vertical directly, so the map has to be complete before it runs.
    if (vertical && !m_verticalMapBuilt) BuildVerticalMap();
    const QString family = m_family + kDerivedSuffix[k];
    {
        // Held during the registration itself, so that two threads cannot both register the same
        // family. The outcome is stored even when it is false, and is not tried again.
        std::lock_guard lock(g_derivedMutex);
        auto known = g_derivedRegistered.find(family);
        if (known == g_derivedRegistered.end()) known = g_derivedRegistered.emplace(family, registerDerived(vertical, family)).first;
        if (!known->second) return m_derived[k];
    }
    QFont font(family);
    font.setPixelSize(100);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setKerning(false);
    QRawFont raw = QRawFont::fromFont(font);
    // Qt may answer a request for one family with another; the font is accepted only if it carries
    // the derived name.
    if (raw.isValid() && raw.familyName() == family) m_derived[k] = raw;
    return m_derived[k];
}

bool TTextFace::registerDerived(bool vertical, const QString& family) {
    std::map<uint32_t, uint32_t> cmap;
    hb_set_t* unicodes = hb_set_create();
    hb_face_collect_unicodes(m_hbFace, unicodes);
    for (hb_codepoint_t c = HB_SET_VALUE_INVALID; hb_set_next(unicodes, &c);) {
        uint32_t g = Glyph(c);
        if (vertical) {
            auto it = m_vertical.find(c);
            if (it != m_vertical.end()) g = it->second;
        }
        // Characters without a glyph stay out of the map, so the copy reports them as missing too.
        if (g != 0) cmap[c] = g;
    }
    hb_set_destroy(unicodes);
    // Vertical writing draws "－" as the hyphen's vertical form: that glyph copies out as "－",
    // the character the document holds.
    std::unordered_map<uint32_t, uint32_t> forced;
    if (vertical) {
        auto hyphen = m_vertical.find(0x2010);
        if (hyphen != m_vertical.end()) {
            // The glyph now stands under both 0x2010 and 0xFF0D. The forced entry makes
            // KeepPreferredCharacters drop 0x2010 and keep 0xFF0D.
            cmap[0xFF0D] = hyphen->second;
            forced[hyphen->second] = 0xFF0D;
        }
    }
    KeepPreferredCharacters(cmap, forced);

    QString postscript = PostScriptName(m_raw);
    // Without a stored name the family serves with its spaces removed: "Some Font" gives
    // "SomeFont", and "SomeFont-Vert" for the vertical copy.
    if (postscript.isEmpty()) postscript = QString(m_family).remove(QLatin1Char(' '));
    if (vertical) postscript += QStringLiteral("-Vert");
    const QByteArray bytes = FontDataWithCmap(m_raw, cmap, family, postscript);

    // Registered with the font database (not only loaded as a raw font), so that PDF output
    // embeds it as text with its character map.
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    return id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(family);
}

QRawFont TTextFace::DrawingFont(bool vertical, qreal pixelSize) {
    const int k = vertical ? 1 : 0;
    // Sizes are rounded to 1/64 pixel so that nearly equal ones share a font: 10.51 gives key 673
    // and is drawn at 10.515625.
    const int64_t key = std::llround(pixelSize * 64);
    auto it = m_sized[k].find(key);
    if (it != m_sized[k].end()) return it->second;
    QRawFont base = DerivedFont(vertical);
    if (!base.isValid()) base = m_raw;
    base.setPixelSize(key / 64.0);
    // Keeps the cache small when many sizes are used: with 65 entries present it is emptied before
    // the next is added. The font is returned by value, so earlier results stay valid.
    if (m_sized[k].size() > 64) m_sized[k].clear();
    m_sized[k].emplace(key, base);
    return base;
}

const TCharGlyph& TTextFontSet::Resolve(char16_t c, bool verticalForms) const {
    auto& cache = m_cache[verticalForms ? 1 : 0];
    auto it = cache.find(c);
    if (it != cache.end()) return it->second;

    TCharGlyph g;
    g.Face = m_primary;
    // A byte kept from undecodable text shows as the mark, measured and drawn like it.
    const char16_t stored = c;
    if (cp932::IsKeptByte(c)) c = cp932::kKeptByteMark;
    g.Glyph = m_primary->Glyph(c);
    // The fallback is asked only for characters the primary lacks. If both lack it, the primary's
    // glyph 0 stays and is drawn from that face.
    if (g.Glyph == 0 && m_fallback && m_fallback != m_primary) {
        if (const uint32_t f = m_fallback->Glyph(c)) {
            g.Face = m_fallback;
            g.Glyph = f;
        }
    }
    // A full-width character with a vertical glyph stands upright with that glyph. Without one it
    // keeps its normal glyph and stands upright unless it is a character that turns. Others keep
    // the horizontal form and advance.
    if (verticalForms && IsFullWidthChar(c)) {
        if (const uint32_t v = g.Face->VerticalGlyph(c)) {
            g.Glyph = v;
            g.Upright = true;
        } else {
            g.Upright = !TurnsInVertical(c);
        }
    }
    if (g.Upright) {
        g.Advance = g.Face->VAdvance(g.Glyph);
        g.VOrigin = g.Face->VOrigin(g.Glyph);
    } else {
        g.Advance = g.Face->HAdvance(g.Glyph);
    }
    // Stored under the original character, not the mark that replaced a kept byte, so that the
    // lookup at the top finds it next time.
    return cache.emplace(stored, g).first->second;
}

double TTextFontSet::EmMm(double height) const {
    // A negative height is the em size itself, a positive one the height of the cell. With a cell
    // of 1.25 em, -10 gives 10 and 10 gives 8.
    if (height < 0) return -height;
    const double cell = m_primary->CellHeight();
    return cell > 0 ? height / cell : height;
}

double TTextFontSet::Stretch(double height, double width) const {
    if (width == 0) return 1.0;
    // The requested width is compared with the font's average character width at this size: an
    // average of 0.5 em at an em of 8 is 4, so a width of 2 gives a factor of 0.5. Width 0 asks
    // for no stretching.
    const double natural = m_primary->AvgCharWidth() * EmMm(height);
    return natural > 0 ? std::fabs(width) / natural : 1.0;
}

namespace {

// faces owns the objects; byFamily and the sets refer to them by plain pointer, so a face must
// stay in the list as long as the cache lives.
struct TFaceCache {
    std::vector<std::unique_ptr<TTextFace>> faces;
    QHash<QString, TTextFace*> byFamily;           // resolved family → face (nullptr: unusable)
    std::unordered_map<QString, std::unique_ptr<TTextFontSet>> sets;  // document name → set
};

TFaceCache& Cache() {
    // Per thread: faces, their sized fonts and the glyph tables are built and used by one
    // thread only (pages may be drawn on several threads at once).
    thread_local TFaceCache cache;
    return cache;
}

// The face Qt finds for an installed family, nullptr when it has no usable tables.
TTextFace* FaceForFamily(const QString& family) {
    TFaceCache& cache = Cache();
    auto it = cache.byFamily.find(family.toLower());
    if (it != cache.byFamily.end()) return it.value();
    QFont font(family);
    font.setPixelSize(100);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoFontMerging);
    std::unique_ptr<TTextFace> face = TTextFace::Load(QRawFont::fromFont(font));
    // The pointer is taken before ownership moves into the list. It stays valid when the vector
    // grows, since only the owning pointers are moved. A null result is cached too, so an unusable
    // family is loaded only once.
    TTextFace* result = face.get();
    if (face) cache.faces.push_back(std::move(face));
    cache.byFamily.insert(family.toLower(), result);
    return result;
}

bool IsInstalled(const QString& family) {
    // The answer is kept for the life of the thread, so a family added after the first question is
    // not noticed here.
    thread_local QHash<QString, bool> known;
    auto it = known.find(family.toLower());
    if (it != known.end()) return *it;
    bool found = false;
    for (const QString& f : QFontDatabase::families())
        if (f.compare(family, Qt::CaseInsensitive) == 0) found = true;
    known.insert(family.toLower(), found);
    return found;
}

}  // namespace

const TTextFontSet& TextFontSet(const QString& family) {
    SetUpFonts();
    TFaceCache& cache = Cache();
    auto it = cache.sets.find(family);
    if (it != cache.sets.end()) return *it->second;

    TTextFace* japanese = FaceForFamily(QString::fromLatin1(kJapaneseFallbackFamily));
    const QString resolved = ResolveFontFamily(family);
    // The installed check comes first because Qt also returns some font for an unknown name, which
    // would otherwise pass as the requested one.
    TTextFace* primary = IsInstalled(resolved) ? FaceForFamily(resolved) : nullptr;
    if (!primary) {
        // Not installed: what fontconfig offers when it writes Japanese, else IPAGothic.
        TTextFace* matched = resolved.isEmpty() ? nullptr : FaceForFamily(resolved);
        primary = matched && matched->HasJapanese() ? matched : japanese;
    }
    // Last resort when neither the requested nor the Japanese font is usable; if this fails too,
    // there is nothing to measure with and the call throws.
    if (!primary) primary = FaceForFamily(QFont().defaultFamily());
    if (!primary) throw Exception(QStringLiteral("TextFontSet"));
    // Without a Japanese face the primary is its own fallback, and Resolve skips the second lookup
    // when both are the same.
    auto set = std::make_unique<TTextFontSet>(primary, japanese ? japanese : primary);
    // The set lives on the heap and is not removed from the cache, so the reference holds when the
    // map grows, for as long as the calling thread runs.
    const TTextFontSet& result = *set;
    cache.sets.emplace(family, std::move(set));
    return result;
}

bool IsDerivedTextFamily(const QString& family) {
    return family.endsWith(kDerivedSuffix[0]) || family.endsWith(kDerivedSuffix[1]);
}
