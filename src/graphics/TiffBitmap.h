#pragma once
// TIFF decoding through libtiff, opened over the bytes in memory (TIFFClientOpen): the
// first page, converted to colour by TIFFReadRGBAImageOriented.

#include "graphics/HyperGraphic.h"

class TTiffBitmap {
public:
    // Decodes exactly the given bytes. A file libtiff cannot read, or a picture larger than
    // ImagePixelLimit(), raises "サポートしていない画像形式です".
    static TDecodedImage Load(QByteArrayView data);
    // The library's message for the last refused file on this thread (for diagnostics).
    static QString LastLibraryMessage();
};
