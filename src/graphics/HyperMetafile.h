#pragma once
// THyperMetafile: a Windows metafile (placeable WMF or EMF), kept as its bytes and played
// through TMetafilePlayer whenever it is drawn. Copies share one TMetafileImage.

#include "graphics/HyperGraphic.h"
#include "graphics/MetafilePlayer.h"

#include <memory>

class TMetafileImage {
public:
    // Checks the header and walks the records; a metafile that cannot be walked to its end
    // raises "サポートしていない画像形式です".
    static std::shared_ptr<TMetafileImage> LoadFromBytes(const QByteArray& data);

    TImageType Kind() const { return m_header.Kind; }
    const QByteArray& Bytes() const { return m_bytes; }
    const TMetafileHeader& Header() const { return m_header; }
    QSize PixelSize() const { return m_size; }
    TMetafilePlayStats Play(QPainter& painter, const QRectF& dest) const;

private:
    QByteArray m_bytes;
    TMetafileHeader m_header;
    QSize m_size;
};

class THyperMetafile : public THyperGraphic {
public:
    explicit THyperMetafile(std::shared_ptr<TMetafileImage> image);
    static std::unique_ptr<THyperMetafile> LoadFromBytes(const QByteArray& data);

    TImageType ImageType() const override { return m_image->Kind(); }
    int Width() const override { return m_image->PixelSize().width(); }
    int Height() const override { return m_image->PixelSize().height(); }
    // Whatever the records do not paint is transparent.
    bool CanTransparent() const override { return true; }
    uint32_t TransparentColor() const override { return 0x00FFFFFF; }
    void SetTransparentColor(uint32_t) override {}

    // Opaque: the destination is filled white first. The drawing is clipped to the
    // destination (and to the visible part and the clip region of the request).
    void Draw(QPainter& painter, const TImageDrawRequest& request) override;
    QByteArray SaveData() const override { return m_image->Bytes(); }
    std::unique_ptr<THyperGraphic> Clone() const override;

    const std::shared_ptr<TMetafileImage>& Image() const { return m_image; }

private:
    std::shared_ptr<TMetafileImage> m_image;
};
