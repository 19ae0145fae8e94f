#pragma once
// TIllust: the picture of an illustration object, a background, a scan or a database image
// (one THyperGraphic), shared by counted reference between the objects that show it.
//
// Stream form: Word image type, Word version 0, Integer length, the picture's bytes. Reading
// ignores the stored type and detects the format from the bytes again; the bytes are read
// as exactly one sub-buffer of the stated length, so the records after it stay untouched.
// A record whose length is intact but whose picture does not decode is still read: the picture
// becomes a damaged one (TDamagedGraphic) that keeps the stored bytes and type word, draws as a
// red cross and is written back unchanged; the reader notes it at its place.

#include "graphics/GraphicsOpe.h"
#include "graphics/HyperGraphic.h"

#include <memory>

class BinaryReader;
class BinaryWriter;

class TIllust : public IDrawableImage {
public:
    TIllust();
    explicit TIllust(std::unique_ptr<THyperGraphic> graphic);
    ~TIllust() override;

    // A picture file. A missing file raises EFOpenError; its content as CreateGraphicFromBytes.
    static std::shared_ptr<TIllust> FromFile(const QString& fileName);
    // The stream form (a picture that does not decode is kept as a damaged one, see above).
    static std::shared_ptr<TIllust> FromStream(BinaryReader& reader);
    // A pasted or scanned picture (a bitmap).
    static std::shared_ptr<TIllust> FromImage(const QImage& image);

    void LoadFromFile(const QString& fileName);
    void LoadFromStream(BinaryReader& reader);
    void SaveToStream(BinaryWriter& writer) const;
    // Takes a picture handed over by the platform (clipboard, scanner).
    void Assign(const QImage& image);
    void SetGraphic(std::unique_ptr<THyperGraphic> graphic);

    bool IsEmpty() const { return !m_graphic; }
    // The picture was read from a stream but does not decode: it draws as a red cross, keeps
    // its bytes and has no size.
    bool IsDamaged() const;
    // The decoder's message for a damaged picture ("" otherwise).
    QString DamageReason() const;
    THyperGraphic* Graphic() const { return m_graphic.get(); }
    int Width() const;
    int Height() const;
    TImageType ImageType() const;
    // A metafile always; a bitmap when its image has a transparent colour.
    bool CanTransparent() const;
    uint32_t TransparentColor() const;
    void SetTransparentColor(uint32_t color);

    // The picture's bytes as they are stored (the source file for every kind but BMP).
    QByteArray Data() const;
    // Writes Data() to a file (through a temporary file, so a failure leaves an existing
    // file intact); raises EFCreateError on failure.
    void SaveDataToFile(const QString& fileName) const;

    // Draws stretched into dest; transparent draws the transparent colour (metafiles: the
    // unpainted background) as transparent when the picture can be transparent.
    void Draw(QPainter& painter, const TRect& dest, const QRegion* clip, bool transparent, const TRect& visible,
              TCanvasKind canvas);
    // The drawing interface of graphics elements: option is the transparency flag.
    void DrawImage(TCanvas& canvas, const TRect& dest, const std::optional<QRegion>& clip, uint8_t option,
                   const TRect& visible) override;

    // Clipboard: a transparent-capable picture also offers a vector flavour.
    bool OffersVectorFlavor() const { return CanTransparent(); }
    // A bitmap of the picture at its own size (clipboard bitmap flavour).
    QImage ToImage() const;

private:
    std::unique_ptr<THyperGraphic> m_graphic;
};

// The canvas kind for a TCanvas: printer, a vector device (a picture, SVG), or the screen.
TCanvasKind CanvasKindOf(const TCanvas& canvas);
