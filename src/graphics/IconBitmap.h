#pragma once
// Icons: Qt's icon reader. The icon of the standard size (32 × 32, else the largest) is
// drawn on white; white is its transparent colour.

#include "graphics/HyperGraphic.h"

class TIconBitmap {
public:
    // Decodes exactly the given bytes; an unreadable icon raises "サポートしていない画像形式です".
    static TDecodedImage Load(QByteArrayView data);
};
