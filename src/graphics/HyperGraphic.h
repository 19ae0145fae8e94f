#pragma once
// The pictures held by illustrations, backgrounds, scans and database images. Every picture
// keeps the bytes of its source file (a JPEG stays a JPEG, a metafile stays a metafile) and
// is decoded only when it must be drawn.
//
// THyperGraphic is the common base of the raster picture (THyperBitmap) and the Windows
// metafile (THyperMetafile).

#include "foundation/Exceptions.h"
#include "foundation/Geometry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QRegion>

#include <cstdint>
#include <memory>

class QPainter;
class BinaryReader;

MB_DECLARE_EXCEPTION(EHyperGraphicException, Exception)

// Image type codes, found from the first bytes of the data.
enum class TImageType : uint8_t {
    PlaceableWmf = 0,  // D7 CD C6 9A
    Emf = 1,           // 01 00 00 00
    Bmp = 2,           // "BM"
    Icon = 3,          // 00 00 t 00, t < 2
    Jpeg = 4,          // FF D8
    Gif = 5,           // "GIF"
    Tiff = 6,          // "II" 2A 00 or "MM" 00 2A
    Unsupported = 255,
};

// The type of the data by its signature; an empty array is Unsupported (callers check for
// emptiness first, which has its own message).
TImageType DetectImageType(QByteArrayView data);
bool IsBitmapType(TImageType t);
bool IsMetafileType(TImageType t);

// The file-type name shown for an image type ("WMF", "EMF", "BMP", "ICO", "JPG", "GIF",
// "TIF"); empty for Unsupported.
QString ImageTypeName(TImageType t);

// Messages of the image units.
QString EmptyImageMessage();          // "ファイルが空です"
QString UnsupportedFormatMessage();   // "サポートされていない画像形式です" (unknown signature)
QString UndecodableImageMessage();    // "サポートしていない画像形式です" (known kind, bad data)
QString UnsupportedGraphicMessage();  // "サポートされていないグラフィックタイプです"

// Stored colours are 0x00BBGGRR; drawing needs 0xAARRGGBB.
inline QRgb StoredColorToRgb(uint32_t c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline uint32_t RgbToStoredColor(QRgb c) {
    return static_cast<uint32_t>(qRed(c)) | (static_cast<uint32_t>(qGreen(c)) << 8) | (static_cast<uint32_t>(qBlue(c)) << 16);
}

// The largest decoded picture accepted, in pixels (width × height). Larger ones are refused
// before anything is allocated. The default holds an A3 page scanned at 600 dpi.
int64_t ImagePixelLimit();
void SetImagePixelLimit(int64_t pixels);
// The largest image data accepted from a file, a stream or a database field, in bytes.
inline constexpr int64_t kMaxImageBytes = 512LL * 1024 * 1024;

// What kind of canvas an image draws on; chooses between the screen copy and the
// full-resolution path.
enum class TCanvasKind { Screen, Printer, Other };

// One drawing request in device pixels.
struct TImageDrawRequest {
    TRect Dest;                      // the image is stretched into this rectangle
    TRect Visible;                   // the part of Dest that needs painting
    const QRegion* Clip = nullptr;   // the current clip region, or none
    TCanvasKind Canvas = TCanvasKind::Screen;
};

class THyperGraphic {
public:
    virtual ~THyperGraphic();

    virtual TImageType ImageType() const = 0;
    // Size in pixels (metafiles: their frame at 96 pixels per inch).
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // A metafile always; a bitmap when its image has a transparent colour.
    virtual bool CanTransparent() const = 0;
    virtual bool Transparent() const { return m_transparent; }
    virtual void SetTransparent(bool value) { m_transparent = value; }
    virtual uint32_t TransparentColor() const = 0;
    virtual void SetTransparentColor(uint32_t color) = 0;

    // Draws stretched into request.Dest, transparently when Transparent() is set.
    virtual void Draw(QPainter& painter, const TImageDrawRequest& request) = 0;
    // The bytes that represent the picture in a stream or a file.
    virtual QByteArray SaveData() const = 0;
    // A copy sharing the decoded image (and its caches).
    virtual std::unique_ptr<THyperGraphic> Clone() const = 0;
    // A raster rendering at the given size (clipboard bitmaps, thumbnails).
    QImage RenderImage(QSize size, QRgb background = qRgb(255, 255, 255));

protected:
    bool m_transparent = false;
};

// Builds the graphic for one complete image held in data (exactly the image's bytes).
// Empty data raises "ファイルが空です"; an unknown signature that is no embedded database
// image raises "サポートされていない画像形式です"; data of a known kind that cannot be
// decoded raises "サポートしていない画像形式です".
std::unique_ptr<THyperGraphic> CreateGraphicFromBytes(const QByteArray& data);
// The same for the rest of a stream (the remainder is bounded by kMaxImageBytes).
std::unique_ptr<THyperGraphic> CreateGraphicFromStream(BinaryReader& stream);
// A graphic for a picture handed over by the platform (a pasted or scanned QImage becomes a
// bitmap); a null image raises "サポートされていないグラフィックタイプです".
std::unique_ptr<THyperGraphic> CreateGraphicFrom(const QImage& image);

// A decoded raster picture as the loaders deliver it.
struct TDecodedImage {
    QImage Bitmap;                 // RGB32, ARGB32 (icons) or Indexed8 (bitmaps of 1, 4, 8 bits)
    bool Transparent = false;      // the picture has a transparent colour (GIF, icons)
    uint32_t TransparentColor = 0; // stored colour 0x00BBGGRR
    int StoredBits = 24;           // for bitmaps: the depth the picture is saved with
};
