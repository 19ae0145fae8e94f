#pragma once
// Pictures stored in database OLE fields: the OLE object header a desktop database puts in
// front (signature word 0x1C15), then OLE 1 object records. A "PBrush" object gives a
// bitmap, a "METAFILEPICT" presentation a metafile, a "DIB" presentation a packed bitmap.

#include "graphics/HyperGraphic.h"

// The picture inside the field data, or none when the data holds no picture this program
// reads. Every length is checked against the data; a broken record ends the search.
std::unique_ptr<THyperGraphic> CreateGraphicFromOleData(QByteArrayView data);
