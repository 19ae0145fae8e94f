#pragma once
// JPEG decoding through libjpeg from a memory source.

#include "graphics/HyperGraphic.h"

class TJpegBitmap {
public:
    // Decodes exactly the given bytes into an RGB32 image. Truncated or corrupt data and
    // pictures larger than ImagePixelLimit() raise "サポートしていない画像形式です".
    static TDecodedImage Load(QByteArrayView data);
    // Only the size from the frame header (no decoding); false when it cannot be read.
    static bool ReadSize(QByteArrayView data, int& width, int& height);
};
