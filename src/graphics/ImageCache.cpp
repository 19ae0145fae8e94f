/*
 * Draws an image through two cached stages: pixels with the key colour already removed, and a copy
 * scaled to the size last shown on screen. Draw first reduces the request to the part that can be
 * seen and returns early if nothing is left, so neither stage is built for a hidden picture. The
 * prepared pixels are built once and kept for the life of the cache.
 */
#include "graphics/ImageCache.h"

#include "graphics/HyperImage.h"

#include <QPainter>

namespace {
// Above this size on screen the picture is drawn from the full-resolution pixels rather than
// from a scaled copy (a copy of a strongly zoomed picture would be huge).
constexpr int64_t kMaxScreenCopyPixels = 4096LL * 4096;

// Accepts rectangles with swapped edges: Left 50 and Right 10 give x 10 and width 40.
QRect Normalized(const TRect& r) {
    return QRect(QPoint(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom)),
                 QSize(std::abs(r.Right - r.Left), std::abs(r.Bottom - r.Top)));
}
}  // namespace

TImageCache::TImageCache(std::shared_ptr<THyperImage> image, uint32_t key) : m_image(std::move(image)), m_key(key) {}

TImageCache::~TImageCache() {
    try {
        // The shared pointer keeps the image alive during this call. The exception is caught
        // because it must not leave a destructor.
        m_image->CacheRemoved(this);
    } catch (const Exception&) {
        Q_ASSERT_X(false, "TImageCache", "cache not registered with its image");
    }
}

const QImage& TImageCache::Prepared() {
    if (!m_prepared.isNull()) return m_prepared;
    QImage rgb = m_image->Bitmap();
    if (rgb.format() != QImage::Format_RGB32) rgb = rgb.convertToFormat(QImage::Format_RGB32);
    if (m_key == kOpaqueKey) {
        m_prepared = rgb;
        return m_prepared;
    }
    const QRgb key = StoredColorToRgb(m_key) & 0x00FFFFFFu;
    QImage keyed(rgb.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        // Both sides are compared without their top byte. A match becomes 0, which is transparent
        // in premultiplied form; other pixels get full alpha.
        for (int x = 0; x < rgb.width(); ++x) dst[x] = (src[x] & 0x00FFFFFFu) == key ? 0u : (src[x] | 0xFF000000u);
    }
    m_prepared = keyed;
    return m_prepared;
}

void TImageCache::Draw(QPainter& painter, const TImageDrawRequest& request) {
    const QRect dest = Normalized(request.Dest);
    if (dest.isEmpty()) return;
    QRect visible = Normalized(request.Visible).intersected(dest);
    if (request.Clip) visible &= request.Clip->boundingRect();
    if (painter.hasClipping()) visible &= painter.clipBoundingRect().toAlignedRect();
    if (visible.isEmpty()) return;

    const QImage& image = Prepared();
    if (image.isNull()) return;
    painter.save();
    if (request.Clip && !painter.hasClipping()) painter.setClipRegion(*request.Clip);
    const bool screenCopy =
        request.Canvas == TCanvasKind::Screen && static_cast<int64_t>(dest.width()) * dest.height() <= kMaxScreenCopyPixels;
    if (screenCopy) {
        if (m_screenSize != dest.size() || m_screenCopy.isNull()) {
            m_screenCopy = dest.size() == image.size()
                               ? image
                               : image.scaled(dest.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            m_screenSize = dest.size();
        }
        // The copy has its origin at dest's corner: with dest at (100, 50) and visible at (150,
        // 60), reading starts at (50, 10).
        painter.drawImage(visible.topLeft(), m_screenCopy, visible.translated(-dest.topLeft()));
    } else {
        // Maps the visible part back to image pixels: an 800-pixel image in a 200-wide dest gives
        // 4, so an offset of 50 reads from 200.
        const double sx = static_cast<double>(image.width()) / dest.width();
        const double sy = static_cast<double>(image.height()) / dest.height();
        const QRectF source((visible.left() - dest.left()) * sx, (visible.top() - dest.top()) * sy, visible.width() * sx,
                            visible.height() * sy);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRectF(visible), image, source);
    }
    painter.restore();
}
