#pragma once
// The fonts behind the text layout. A TTextFace is one installed face read through its
// OpenType tables: metrics in design units (unhinted, without kerning, the same at every
// resolution), the nominal and vertical glyphs of each character, and the faces it is drawn
// with. A TTextFontSet is what a document's font name stands for: the face the name resolves
// to, plus IPAGothic for Japanese characters that face does not have.
//
// Text is drawn as glyph runs in two derived copies of each face that differ from it only in
// their character maps: the horizontal copy maps each glyph back to the one character a
// document holds (where several characters share a glyph), the vertical copy maps characters
// to their vertical forms. PDF output takes its text from these maps, so text drawn either way
// copies out as the characters that were drawn.
//
// Faces and font sets are cached for the program's life and used from the user-interface
// thread only.

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>

struct hb_face_t;
struct hb_font_t;

class TTextFace {
public:
    // Reads the face behind raw; nullptr when it has no OpenType tables to work with.
    static std::unique_ptr<TTextFace> Load(const QRawFont& raw);
    ~TTextFace();
    TTextFace(const TTextFace&) = delete;
    TTextFace& operator=(const TTextFace&) = delete;

    QString Family() const { return m_family; }

    // Metrics in ems (fractions of the em square).
    double Ascent() const { return m_ascent; }    // above the baseline
    double Descent() const { return m_descent; }  // below the baseline, positive
    double CellHeight() const { return m_ascent + m_descent; }
    double AvgCharWidth() const { return m_avgCharWidth; }
    double UnderlinePosition() const { return m_underlinePosition; }  // below the baseline, positive
    double UnderlineThickness() const { return m_underlineThickness; }

    // The nominal glyph of c, 0 when the face has none.
    uint32_t Glyph(char32_t c) const;
    bool HasGlyph(char32_t c) const { return Glyph(c) != 0; }
    bool HasJapanese() const { return m_japanese; }
    // The vertical form of c: the "vert" substitution, else the glyph of its vertical
    // presentation form; 0 when there is none.
    uint32_t VerticalGlyph(char16_t c);
    double HAdvance(uint32_t glyph) const;
    double VAdvance(uint32_t glyph) const;
    // The vertical origin (top centre of the glyph's vertical em box) relative to its
    // horizontal origin, in ems with y growing downwards: x to the right, y above the baseline
    // as a negative value.
    QPointF VOrigin(uint32_t glyph) const;

    // The face to draw with at pixelSize: the horizontal or the vertical derived copy (see
    // above), or the face itself when a copy could not be made.
    QRawFont DrawingFont(bool vertical, qreal pixelSize);
    double UnitsPerEm() const { return m_upem; }

private:
    TTextFace() = default;
    void BuildVerticalMap();
    QRawFont DerivedFont(bool vertical);
    // Builds the derived copy's font data and registers it as family; false when it failed.
    bool registerDerived(bool vertical, const QString& family);

    QRawFont m_raw;
    QString m_family;
    hb_face_t* m_hbFace = nullptr;
    hb_font_t* m_hbFont = nullptr;
    double m_upem = 1000;
    double m_ascent = 0.88, m_descent = 0.12, m_avgCharWidth = 0.5;
    double m_underlinePosition = 0.1, m_underlineThickness = 0.05;
    bool m_japanese = false;
    bool m_verticalMapBuilt = false;
    std::unordered_map<uint32_t, uint32_t> m_vertical;  // code point → vertical glyph
    bool m_derivedTried[2] = {false, false};
    QRawFont m_derived[2];
    std::unordered_map<int64_t, QRawFont> m_sized[2];  // by pixel size in 1/64 pixel
};

// How one character of a text is drawn.
struct TCharGlyph {
    TTextFace* Face = nullptr;
    uint32_t Glyph = 0;
    bool Upright = false;  // stands upright in a vertical line (drawn with the vertical copy)
    double Advance = 0;    // along the line, ems
    QPointF VOrigin;       // of an upright glyph, see TTextFace::VOrigin
};

class TTextFontSet {
public:
    TTextFontSet(TTextFace* primary, TTextFace* fallback) : m_primary(primary), m_fallback(fallback) {}
    TTextFace& Primary() const { return *m_primary; }
    // How c is drawn; verticalForms: the line is vertical writing, where full-width characters
    // stand upright in their vertical forms.
    const TCharGlyph& Resolve(char16_t c, bool verticalForms) const;

    // The em in millimetres for a character height in the sign convention of the layout:
    // positive is the height of the character cell, negative the height of the em.
    double EmMm(double height) const;
    // The horizontal stretch for a character width in millimetres (0: none).
    double Stretch(double height, double width) const;

private:
    TTextFace* m_primary;
    TTextFace* m_fallback;
    mutable std::unordered_map<char16_t, TCharGlyph> m_cache[2];
};

// The font set for a font name (without "@"): the alias table first, then the installed
// families, then fontconfig; a name that resolves to no installed family with Japanese
// characters gets IPAGothic. Font sets live for the program's life.
const TTextFontSet& TextFontSet(const QString& family);

// True for the family names of the derived copies (kept out of font lists).
bool IsDerivedTextFamily(const QString& family);

// The font data of source with the character map cmap (code point → glyph) and the given
// family and PostScript names, less the tables named in dropTables. The derived copies are
// made with it; so are test fonts.
QByteArray FontDataWithCmap(const QRawFont& source, const std::map<uint32_t, uint32_t>& cmap, const QString& family,
                            const QString& postscript, const QList<QByteArray>& dropTables = {});

// The PostScript name in source's "name" table (empty when it has none).
QString PostScriptName(const QRawFont& source);
