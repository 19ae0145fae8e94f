#pragma once
// The background of a card: nothing, a colour or an image, and whether it is printed.
//
// Stored form (inside the card record and the label-library entry):
//   Word   bit 15 PrintBackground, bits 0-1 Kind
//   then   kind 1: Integer colour; kind 2: the image's own record; kind 0: nothing

#include "foundation/Geometry.h"
#include "graphics/Color.h"

#include <cstdint>
#include <memory>

class BinaryReader;
class BinaryWriter;
class TCanvas;
class TIllust;

class TCardBackImage {
public:
    enum : uint8_t { kNone = 0, kColor = 1, kImage = 2 };

    TCardBackImage() = default;
    TCardBackImage(const TCardBackImage&) = delete;
    TCardBackImage& operator=(const TCardBackImage&) = delete;
    virtual ~TCardBackImage();

    uint8_t Kind() const { return m_kind; }
    TColor Color() const { return m_color; }
    const std::shared_ptr<TIllust>& Image() const { return m_image; }
    // True for a new background: the background is printed.
    bool PrintBackground = true;

    // Lets go of the image; kind 0.
    void Clear();
    // Kind 1 with that colour.
    void SetColor(TColor color);
    // Kind 2 with that image; none clears the background.
    void SetImage(std::shared_ptr<TIllust> image);
    // Takes the other's kind, colour, image (shared) and print flag.
    virtual void AssignFrom(const TCardBackImage& other);
    // A new background of the program's background class with the same settings.
    std::unique_ptr<TCardBackImage> Copy() const;

    // Paints into a device rectangle: white for kind 0, the colour for kind 1, the image
    // stretched into the rectangle for kind 2 (clipped to the canvas's clip).
    virtual void Paint(TCanvas& canvas, const TRect& rect) const;
    // Tells the image to let go of what it keeps for drawing.
    void ReleaseResources();
    // Same kind, then the same colour or the same image (identity), then the same print flag.
    bool SameAs(const TCardBackImage& other) const;

    // A kind other than 0, 1 and 2 raises EDataFileException "TCardBackImage.LoadFromStream".
    virtual void LoadFromStream(BinaryReader& r);
    virtual void SaveToStream(BinaryWriter& w) const;

private:
    uint8_t m_kind = kNone;
    TColor m_color = clWhite;
    std::shared_ptr<TIllust> m_image;
};
