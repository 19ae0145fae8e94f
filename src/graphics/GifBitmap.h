#pragma once
// GIF decoding: Qt's GIF reader for the pixels of the first frame; the transparent colour
// comes from the file's own graphic control extension and colour table.

#include "graphics/HyperGraphic.h"

class TGifBitmap {
public:
    // Decodes exactly the given bytes. Transparent pixels take the transparent colour (the
    // palette entry of the transparent index), and the result is marked transparent.
    // A file whose first frame is incomplete raises "サポートしていない画像形式です".
    static TDecodedImage Load(QByteArrayView data);
};
