/*
 * Recognises picture data by its leading bytes and hands it to the metafile or bitmap loader,
 * trying embedded database data when no signature fits. The stream entry checks the size and then
 * joins the byte entry; a QImage goes straight to a bitmap. RenderImage paints any graphic into
 * memory through its virtual Draw. The pixel limit is shared by the whole process.
 */
#include "graphics/HyperGraphic.h"

#include "foundation/Stream.h"
#include "graphics/HyperBitmap.h"
#include "graphics/HyperImage.h"
#include "graphics/HyperMetafile.h"
#include "graphics/OleImage.h"

#include <QPainter>

namespace {
// 7016 × 9921 is 69,605,736, just under this limit of 71,000,000.
int64_t g_pixelLimit = 7100LL * 10000;  // A3 at 600 dpi is 7016 × 9921 pixels

// Data shorter than the signature does not match. Bytes are compared unsigned: 0xD7 in a signed
// char would be -41 and never equal 0xD7.
bool StartsWith(QByteArrayView d, std::initializer_list<int> sig) {
    if (d.size() < static_cast<qsizetype>(sig.size())) return false;
    qsizetype i = 0;
    for (int b : sig)
        if (static_cast<uint8_t>(d[i++]) != b) return false;
    return true;
}
}  // namespace

int64_t ImagePixelLimit() { return g_pixelLimit; }
// Zero or a negative value becomes 1, so the limit stays positive.
void SetImagePixelLimit(int64_t pixels) { g_pixelLimit = pixels > 0 ? pixels : 1; }

QString EmptyImageMessage() { return QStringLiteral(u"ファイルが空です"); }
QString UnsupportedFormatMessage() { return QStringLiteral(u"サポートされていない画像形式です"); }
QString UndecodableImageMessage() { return QStringLiteral(u"サポートしていない画像形式です"); }
QString UnsupportedGraphicMessage() { return QStringLiteral(u"サポートされていないグラフィックタイプです"); }

TImageType DetectImageType(QByteArrayView d) {
    if (StartsWith(d, {0xD7, 0xCD, 0xC6, 0x9A})) return TImageType::PlaceableWmf;
    if (StartsWith(d, {0x01, 0x00, 0x00, 0x00})) return TImageType::Emf;
    if (StartsWith(d, {'B', 'M'})) return TImageType::Bmp;
    // The cast matters where char is signed: a third byte of 0xFF would otherwise be -1 and pass
    // as less than 2.
    if (d.size() >= 4 && d[0] == 0 && d[1] == 0 && static_cast<uint8_t>(d[2]) < 2 && d[3] == 0) return TImageType::Icon;
    if (StartsWith(d, {0xFF, 0xD8})) return TImageType::Jpeg;
    if (StartsWith(d, {'G', 'I', 'F'})) return TImageType::Gif;
    if (StartsWith(d, {'I', 'I', 0x2A, 0x00}) || StartsWith(d, {'M', 'M', 0x00, 0x2A})) return TImageType::Tiff;
    return TImageType::Unsupported;
}

// Relies on the raster codes being contiguous, 2 to 6; a new raster type numbered outside that
// range would not be loaded as a bitmap.
bool IsBitmapType(TImageType t) { return t >= TImageType::Bmp && t <= TImageType::Tiff; }
bool IsMetafileType(TImageType t) { return t == TImageType::PlaceableWmf || t == TImageType::Emf; }

QString ImageTypeName(TImageType t) {
    static const char* const names[] = {"WMF", "EMF", "BMP", "ICO", "JPG", "GIF", "TIF"};
    const int i = static_cast<int>(t);
    return i >= 0 && i <= 6 ? QString::fromLatin1(names[i]) : QString();
}

THyperGraphic::~THyperGraphic() = default;

QImage THyperGraphic::RenderImage(QSize size, QRgb background) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    // A size with no area gives a null image, on which a painter cannot begin.
    if (size.isEmpty()) return image;
    QPainter p(&image);
    TImageDrawRequest request;
    request.Dest = {0, 0, size.width(), size.height()};
    request.Visible = request.Dest;
    request.Canvas = TCanvasKind::Other;
    Draw(p, request);
    p.end();
    return image;
}

std::unique_ptr<THyperGraphic> CreateGraphicFromBytes(const QByteArray& data) {
    if (data.isEmpty()) throw EHyperGraphicException(EmptyImageMessage());
    const TImageType type = DetectImageType(data);
    if (IsMetafileType(type)) return THyperMetafile::LoadFromBytes(data);
    if (IsBitmapType(type)) return THyperBitmap::LoadFromBytes(data);
    // A null result means the data holds no embedded picture either, and control falls through to
    // the exception.
    if (auto embedded = CreateGraphicFromOleData(data)) return embedded;
    throw EHyperGraphicException(UnsupportedFormatMessage());
}

std::unique_ptr<THyperGraphic> CreateGraphicFromStream(BinaryReader& stream) {
    const int64_t n = stream.Remaining();
    if (n <= 0) throw EHyperGraphicException(EmptyImageMessage());
    // Checked before reading, so an oversized remainder raises without being read into memory.
    // Exactly 536,870,912 bytes still pass.
    if (n > kMaxImageBytes) throw EHyperGraphicException(FileStructureMessage());
    return CreateGraphicFromBytes(stream.ReadBytes(n));
}

std::unique_ptr<THyperGraphic> CreateGraphicFrom(const QImage& image) {
    if (image.isNull()) throw EHyperGraphicException(UnsupportedGraphicMessage());
    return std::make_unique<THyperBitmap>(THyperImage::FromBitmap(image));
}
