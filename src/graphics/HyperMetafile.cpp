/*
 * Checks a metafile once when it is loaded, then plays its records from the kept bytes at each
 * drawing. THyperMetafile adds clipping and background around the shared TMetafileImage, so copies
 * need no second load.
 */
#include "graphics/HyperMetafile.h"

#include <QPainter>

std::shared_ptr<TMetafileImage> TMetafileImage::LoadFromBytes(const QByteArray& data) {
    if (data.isEmpty()) throw EHyperGraphicException(EmptyImageMessage());
    auto image = std::make_shared<TMetafileImage>();
    // The records are read in place: keep them 4-byte aligned in memory of our own.
    image->m_bytes = reinterpret_cast<uintptr_t>(data.constData()) % 4 == 0 && data.isDetached()
                         ? data
                         : QByteArray(data.constData(), data.size());
    // ReadHeader must succeed first: it fills m_header, from which the pixel size is computed
    // below.
    if (!TMetafilePlayer::ReadHeader(image->m_bytes, image->m_header) || !TMetafilePlayer::CheckRecords(image->m_bytes))
        throw EHyperGraphicException(UndecodableImageMessage());
    image->m_size = MetafilePixelSize(image->m_header);
    if (image->m_size.width() <= 0 || image->m_size.height() <= 0) throw EHyperGraphicException(UndecodableImageMessage());
    return image;
}

TMetafilePlayStats TMetafileImage::Play(QPainter& painter, const QRectF& dest) const {
    return TMetafilePlayer::Play(painter, m_bytes, dest);
}

THyperMetafile::THyperMetafile(std::shared_ptr<TMetafileImage> image) : m_image(std::move(image)) {}

std::unique_ptr<THyperMetafile> THyperMetafile::LoadFromBytes(const QByteArray& data) {
    return std::make_unique<THyperMetafile>(TMetafileImage::LoadFromBytes(data));
}

void THyperMetafile::Draw(QPainter& painter, const TImageDrawRequest& request) {
    // Reversed corners are swapped, so such a rectangle draws upright, not mirrored.
    const QRect dest = request.Dest.ToQRect().normalized();
    if (dest.isEmpty()) return;
    QRect visible = request.Visible.ToQRect().normalized() & dest;
    if (visible.isEmpty()) return;
    painter.save();
    if (request.Clip) painter.setClipRegion(*request.Clip, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    // Narrows whatever clip is already set, including the one from the request; only an unclipped
    // painter takes the rectangle as its whole clip.
    painter.setClipRect(visible, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    if (!Transparent()) painter.fillRect(visible, Qt::white);
    // Plays into the whole of dest, not visible: repainting a 50-pixel strip of a 200-pixel
    // picture keeps the 200-pixel scale.
    m_image->Play(painter, QRectF(dest));
    painter.restore();
}

std::unique_ptr<THyperGraphic> THyperMetafile::Clone() const {
    auto copy = std::make_unique<THyperMetafile>(m_image);
    copy->m_transparent = m_transparent;
    return copy;
}
