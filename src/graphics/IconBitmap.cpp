/*
 * Picks one entry from an icon directory, decodes it with Qt and flattens it onto white. The entry
 * is chosen from the directory bytes alone, so just that image is decoded. Failures leave through
 * one exception.
 */
#include "graphics/IconBitmap.h"

#include "graphics/ImageBytes.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

using namespace imagebytes;

namespace {
[[noreturn]] void Undecodable() { throw EHyperGraphicException(UndecodableImageMessage()); }
}  // namespace

TDecodedImage TIconBitmap::Load(QByteArrayView data) {
    // ICONDIR: reserved 0, type 1 (icon) or 2 (cursor), count; then 16-byte entries.
    if (data.size() < 6 || U16(data, 0) != 0) Undecodable();
    const int count = U16(data, 4);
    if (count == 0 || count > 256 || data.size() < 6 + 16LL * count) Undecodable();
    int chosen = 0, bestArea = -1;
    for (int i = 0; i < count; ++i) {
        // The size bytes cannot hold 256, so 0 stands for it: entries 16, 48 and 0 give areas 256,
        // 2304 and 65536, and the third is chosen.
        int w = U8(data, 6 + 16 * i), h = U8(data, 7 + 16 * i);
        if (w == 0) w = 256;
        if (h == 0) h = 256;
        if (w == 32 && h == 32) {
            chosen = i;
            break;
        }
        if (w * h > bestArea) {
            bestArea = w * h;
            chosen = i;
        }
    }
    // No copy is made, so the caller's bytes must outlive the reader.
    QByteArray bytes = QByteArray::fromRawData(data.data(), data.size());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    if (chosen > 0 && !reader.jumpToImage(chosen)) Undecodable();
    QImage icon;
    if (!reader.read(&icon) || icon.isNull() || icon.width() > 1024 || icon.height() > 1024) Undecodable();
    TDecodedImage result;
    result.Bitmap = QImage(icon.size(), QImage::Format_RGB32);
    result.Bitmap.fill(Qt::white);
    QPainter p(&result.Bitmap);
    p.drawImage(0, 0, icon);
    p.end();
    result.Transparent = true;
    result.TransparentColor = 0x00FFFFFF;
    return result;
}
