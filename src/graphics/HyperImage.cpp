/*
 * Decodes raster data by kind and keeps the result for all bitmaps that share it. The image lists
 * its caches without owning them; when the last one reports its removal, pixels that can be
 * decoded again are dropped, and the next Bitmap() call restores them. Pictures of kind BMP keep
 * no source bytes, so their pixels stay and are encoded when saved.
 */
#include "graphics/HyperImage.h"

#include "foundation/Stream.h"
#include "graphics/BmpCodec.h"
#include "graphics/GifBitmap.h"
#include "graphics/IconBitmap.h"
#include "graphics/ImageCache.h"
#include "graphics/JpegBitmap.h"
#include "graphics/TiffBitmap.h"

#include <QPainter>

#include <algorithm>

namespace {
TDecodedImage DecodeKind(TImageType kind, QByteArrayView data) {
    switch (kind) {
    case TImageType::Bmp: {
        TDecodedImage d;
        d.Bitmap = ReadBmp(data, &d.StoredBits);
        return d;
    }
    case TImageType::Icon: return TIconBitmap::Load(data);
    case TImageType::Jpeg: return TJpegBitmap::Load(data);
    case TImageType::Gif: return TGifBitmap::Load(data);
    case TImageType::Tiff: return TTiffBitmap::Load(data);
    default: throw EHyperGraphicException(UnsupportedFormatMessage());
    }
}
}  // namespace

THyperImage::~THyperImage() = default;

std::shared_ptr<THyperImage> THyperImage::LoadFromBytes(const QByteArray& data) {
    if (data.isEmpty()) throw EHyperGraphicException(EmptyImageMessage());
    TImageType kind = DetectImageType(data);
    if (!IsBitmapType(kind)) throw EHyperGraphicException(UnsupportedFormatMessage());
    // The constructor is private, out of reach of make_shared. The shared_ptr must own the image
    // before GetCache can use shared_from_this.
    std::shared_ptr<THyperImage> image(new THyperImage());
    image->m_kind = kind;
    image->TakeDecoded(DecodeKind(kind, data));
    if (kind != TImageType::Bmp) image->m_sourceBytes = data;
    return image;
}

std::shared_ptr<THyperImage> THyperImage::FromBitmap(const QImage& source) {
    if (source.isNull()) throw EHyperGraphicException(UnsupportedGraphicMessage());
    // Widened before multiplying: 70000 × 70000 is 4,900,000,000, which overflows a 32-bit int.
    if (static_cast<int64_t>(source.width()) * source.height() > ImagePixelLimit())
        throw EHyperGraphicException(UndecodableImageMessage());
    std::shared_ptr<THyperImage> image(new THyperImage());
    image->m_kind = TImageType::Bmp;
    TDecodedImage d;
    if (source.format() == QImage::Format_Indexed8 && source.colorCount() <= 256) {
        d.Bitmap = source;
        // The smallest depth whose colour table fits: 2 colours take 1 bit, 5 take 4 bits, 17 take
        // 8 bits.
        d.StoredBits = source.colorCount() <= 2 ? 1 : source.colorCount() <= 16 ? 4 : 8;
    } else if (source.hasAlphaChannel()) {
        // A bitmap has no alpha: what is transparent shows white.
        QImage white(source.size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        QPainter p(&white);
        p.drawImage(0, 0, source);
        p.end();
        d.Bitmap = white;
    } else {
        d.Bitmap = source.convertToFormat(QImage::Format_RGB32);
    }
    image->TakeDecoded(std::move(d));
    return image;
}

// Width and height are kept apart from the pixels, so they remain known after the pixels are
// freed.
void THyperImage::TakeDecoded(TDecodedImage decoded) {
    m_bitmap = std::move(decoded.Bitmap);
    m_width = m_bitmap.width();
    m_height = m_bitmap.height();
    m_transparent = decoded.Transparent;
    // Without a transparent colour of its own a bitmap answers the colour of its bottom-left
    // pixel, the usual background of a picture.
    m_transparentColor = decoded.Transparent || m_bitmap.isNull() ? decoded.TransparentColor
                                                                  : RgbToStoredColor(m_bitmap.pixel(0, m_height - 1));
    m_storedBits = decoded.StoredBits;
    ++m_decodeCount;
}

// Restores only the pixels; size and transparency stay as the first load set them. Without source
// bytes there is nothing to decode, hence the exception.
void THyperImage::Decode() {
    if (m_sourceBytes.isEmpty()) throw EHyperGraphicException(QStringLiteral("NO BITMAP"));
    TDecodedImage d = DecodeKind(m_kind, m_sourceBytes);
    m_bitmap = std::move(d.Bitmap);
    ++m_decodeCount;
}

const QImage& THyperImage::Bitmap() {
    if (m_bitmap.isNull()) Decode();
    return m_bitmap;
}

// Returns the live cache for the key if there is one. An entry whose weak reference has expired is
// passed over and a new cache is made.
std::shared_ptr<TImageCache> THyperImage::GetCache(uint32_t key) {
    for (const TCacheEntry& e : m_caches)
        if (e.Cache->Key() == key)
            if (auto held = e.Ref.lock()) return held;
    auto cache = std::make_shared<TImageCache>(shared_from_this(), key);
    // The weak reference keeps this list from holding the cache alive. The raw pointer still
    // identifies the entry in CacheRemoved, when the weak reference can no longer be locked.
    m_caches.push_back({cache.get(), cache});
    return cache;
}

// May empty m_bitmap, so a reference obtained earlier from Bitmap() can then show a null image.
void THyperImage::CacheRemoved(TImageCache* cache) {
    auto it = std::find_if(m_caches.begin(), m_caches.end(), [cache](const TCacheEntry& e) { return e.Cache == cache; });
    if (it == m_caches.end()) throw EHyperGraphicException(QStringLiteral("THyperImage.CacheRemoved"));
    m_caches.erase(it);
    // No view needs the pixels any more: free them when they can be decoded again. A BMP's
    // pixels are its only data and stay.
    if (m_caches.empty() && !m_sourceBytes.isEmpty()) m_bitmap = QImage();
}

QByteArray THyperImage::SaveData() const {
    // Source bytes come first: a JPEG is saved unchanged, even while its pixels are freed.
    if (!m_sourceBytes.isEmpty()) return m_sourceBytes;
    if (!m_bitmap.isNull()) return WriteBmp(m_bitmap, m_storedBits);
    throw EHyperGraphicException(QStringLiteral("THyperImage.SaveToStream"));
}

void THyperImage::SaveToStream(BinaryWriter& writer) const { writer.WriteBytes(SaveData()); }
