#pragma once
// THyperBitmap: a raster picture (BMP, icon, JPEG, GIF, TIFF). Copies share one THyperImage;
// each bitmap holds the cache for the key it draws with.

#include "graphics/HyperGraphic.h"

#include <memory>

class THyperImage;
class TImageCache;

MB_DECLARE_EXCEPTION(EHyperBitmapException, EHyperGraphicException)

class THyperBitmap : public THyperGraphic {
public:
    explicit THyperBitmap(std::shared_ptr<THyperImage> image);
    ~THyperBitmap() override;
    // Decodes data, exactly the picture's bytes.
    static std::unique_ptr<THyperBitmap> LoadFromBytes(const QByteArray& data);

    TImageType ImageType() const override;
    int Width() const override;
    int Height() const override;
    bool CanTransparent() const override;
    void SetTransparent(bool value) override;
    uint32_t TransparentColor() const override { return m_transparentColor; }
    void SetTransparentColor(uint32_t color) override;
    // The key the bitmap draws with: its transparent colour, or kOpaqueKey.
    uint32_t DrawKey() const;

    void Draw(QPainter& painter, const TImageDrawRequest& request) override;
    QByteArray SaveData() const override;
    std::unique_ptr<THyperGraphic> Clone() const override;

    // Palettes belong to the display of old; a bitmap cannot take one.
    [[noreturn]] void SetPalette();
    // Lets go of the drawing cache (the view no longer shows the picture); when no other
    // view holds one, the decoded pixels are freed.
    void ReleaseCache();

    const std::shared_ptr<THyperImage>& Image() const { return m_image; }
    const std::shared_ptr<TImageCache>& Cache() const { return m_cache; }

private:
    std::shared_ptr<THyperImage> m_image;
    std::shared_ptr<TImageCache> m_cache;
    uint32_t m_transparentColor = 0;
};
