#pragma once
// THyperImage: one decoded raster picture with the bytes it came from, shared by every copy
// of its bitmap. The decoded pixels exist only while some cache (a view that draws the
// picture) needs them: when the last cache goes, the pixels are freed and decoded again from
// the kept bytes on the next drawing.

#include "graphics/HyperGraphic.h"

#include <memory>
#include <vector>

class BinaryWriter;
class TImageCache;

class THyperImage : public std::enable_shared_from_this<THyperImage> {
public:
    // Decodes data, exactly the picture's bytes, of kind BMP, icon, JPEG, GIF or TIFF. Raises
    // "サポートしていない画像形式です" for data that does not decode and "サポートされていない
    // 画像形式です" for other kinds.
    static std::shared_ptr<THyperImage> LoadFromBytes(const QByteArray& data);
    // A bitmap made from pixels (pasted or scanned): kind BMP, stored with 24 bits per pixel
    // (or 1, 4, 8 for an indexed image whose colour table fits).
    static std::shared_ptr<THyperImage> FromBitmap(const QImage& image);

    THyperImage(const THyperImage&) = delete;
    THyperImage& operator=(const THyperImage&) = delete;
    ~THyperImage();

    TImageType Kind() const { return m_kind; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Transparent() const { return m_transparent; }
    uint32_t TransparentColor() const { return m_transparentColor; }
    // For BMP: the depth the bitmap is saved with (1, 4, 8 or 24).
    int StoredBits() const { return m_storedBits; }
    // The source file's bytes; empty for BMP, whose pixels are the data.
    const QByteArray& SourceBytes() const { return m_sourceBytes; }

    // The decoded pixels, decoding them again when they were freed. Raises "NO BITMAP" when
    // there is nothing to decode from.
    const QImage& Bitmap();
    bool IsDecoded() const { return !m_bitmap.isNull(); }
    // How often the picture was decoded (the first load counts).
    int DecodeCount() const { return m_decodeCount; }

    // The cache for one transparent key (kOpaqueKey for an opaque drawing), made on first
    // request; one per key while it is held.
    std::shared_ptr<TImageCache> GetCache(uint32_t key);
    int CacheCount() const { return static_cast<int>(m_caches.size()); }
    // Called by a cache when it goes; raises "THyperImage.CacheRemoved" for a cache that is
    // not in the list.
    void CacheRemoved(TImageCache* cache);

    // The bytes that are stored: the source bytes, or the bitmap as a BMP file in its stored
    // depth. Raises "THyperImage.SaveToStream" when there is neither.
    QByteArray SaveData() const;
    void SaveToStream(BinaryWriter& writer) const;

private:
    THyperImage() = default;
    void Decode();
    void TakeDecoded(TDecodedImage decoded);

    TImageType m_kind = TImageType::Bmp;
    QImage m_bitmap;
    QByteArray m_sourceBytes;
    int m_width = 0, m_height = 0;
    bool m_transparent = false;
    uint32_t m_transparentColor = 0;
    int m_storedBits = 24;
    int m_decodeCount = 0;
    struct TCacheEntry {
        TImageCache* Cache;
        std::weak_ptr<TImageCache> Ref;
    };
    std::vector<TCacheEntry> m_caches;
};
