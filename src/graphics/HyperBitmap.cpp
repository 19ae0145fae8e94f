/*
 * Turns drawing requests for a raster picture into calls on a cache obtained from the shared
 * THyperImage. The transparency settings belong to this object and give the key. Draw compares
 * that key with the held cache and asks the image for another only when they differ. With no
 * image, size queries answer 0, but drawing and saving raise.
 */
#include "graphics/HyperBitmap.h"

#include "graphics/HyperImage.h"
#include "graphics/ImageCache.h"

// Starts from the image's transparency; later setter calls change this bitmap alone, not the image
// it shares.
THyperBitmap::THyperBitmap(std::shared_ptr<THyperImage> image) : m_image(std::move(image)) {
    if (m_image) {
        m_transparent = m_image->Transparent();
        m_transparentColor = m_image->TransparentColor();
    }
}

THyperBitmap::~THyperBitmap() = default;

std::unique_ptr<THyperBitmap> THyperBitmap::LoadFromBytes(const QByteArray& data) {
    return std::make_unique<THyperBitmap>(THyperImage::LoadFromBytes(data));
}

TImageType THyperBitmap::ImageType() const { return m_image ? m_image->Kind() : TImageType::Bmp; }
int THyperBitmap::Width() const { return m_image ? m_image->Width() : 0; }
int THyperBitmap::Height() const { return m_image ? m_image->Height() : 0; }
bool THyperBitmap::CanTransparent() const { return m_image && m_image->Transparent(); }

// A change of key replaces the cache at the next drawing: the new cache is taken before the
// old one goes, so that switching keys never frees and decodes the pixels in between.
void THyperBitmap::SetTransparent(bool value) { m_transparent = value; }
// Dropping the top byte makes 0xFF0000FF and 0x000000FF the same key, 0x000000FF.
void THyperBitmap::SetTransparentColor(uint32_t color) { m_transparentColor = color & 0x00FFFFFFu; }

uint32_t THyperBitmap::DrawKey() const { return m_transparent ? m_transparentColor : kOpaqueKey; }

void THyperBitmap::Draw(QPainter& painter, const TImageDrawRequest& request) {
    if (!m_image) throw EHyperBitmapException(QStringLiteral("THyperBitmap.DrawClipped"));
    const uint32_t key = DrawKey();
    if (!m_cache || m_cache->Key() != key) {
        auto next = m_image->GetCache(key);
        m_cache = std::move(next);
    }
    m_cache->Draw(painter, request);
}

void THyperBitmap::ReleaseCache() { m_cache.reset(); }

QByteArray THyperBitmap::SaveData() const {
    if (!m_image) throw EHyperBitmapException(QStringLiteral("THyperImage.SaveToStream"));
    return m_image->SaveData();
}

// The constructor takes the image's settings, so this bitmap's own are copied over them. Sharing
// m_cache lets the copy draw with the same key without asking the image again.
std::unique_ptr<THyperGraphic> THyperBitmap::Clone() const {
    auto copy = std::make_unique<THyperBitmap>(m_image);
    copy->m_transparent = m_transparent;
    copy->m_transparentColor = m_transparentColor;
    copy->m_cache = m_cache;
    return copy;
}

void THyperBitmap::SetPalette() { throw EHyperBitmapException(QStringLiteral("THyperBitmap.setPalette not supported")); }
