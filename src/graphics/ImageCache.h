#pragma once
// TImageCache: what one view needs to draw a THyperImage with one transparent key: the
// pixels prepared for drawing (opaque, or with the key colour made transparent) and a copy
// scaled for the screen, rebuilt only when the size on screen changes.

#include "graphics/HyperGraphic.h"

#include <memory>

class THyperImage;

// The key of an opaque drawing.
inline constexpr uint32_t kOpaqueKey = 0x1FFFFFFF;

class TImageCache {
public:
    TImageCache(std::shared_ptr<THyperImage> image, uint32_t key);
    TImageCache(const TImageCache&) = delete;
    TImageCache& operator=(const TImageCache&) = delete;
    ~TImageCache();

    uint32_t Key() const { return m_key; }
    const std::shared_ptr<THyperImage>& Image() const { return m_image; }

    // The picture ready to draw: RGB32 when opaque, ARGB32 premultiplied with the pixels of
    // the key colour fully transparent otherwise.
    const QImage& Prepared();

    // Draws the image stretched into request.Dest, painting only request.Visible (clipped
    // further to the painter's clip box). The screen draws from the scaled copy; printers
    // and other canvases get the full-resolution pixels.
    void Draw(QPainter& painter, const TImageDrawRequest& request);

private:
    std::shared_ptr<THyperImage> m_image;
    uint32_t m_key;
    QImage m_prepared;
    QImage m_screenCopy;
    QSize m_screenSize;
};
