#pragma once
// Plays Windows metafiles (placeable WMF and EMF) onto a QPainter. libuemf checks each record
// against its stated size and supplies the record layouts; the drawing is ours: lines,
// polylines, polygons, rectangles, ellipses, arcs, paths, text, bitmaps and DIB records,
// clipping, the mapping modes and the world transform. A record the player does not know is
// skipped; a record that runs past the data ends the walk.

#include "graphics/HyperGraphic.h"

#include <QRectF>

struct TMetafileHeader {
    TImageType Kind = TImageType::Unsupported;
    // The picture frame in hundredths of a millimetre (EMF: rclFrame; placeable WMF: its box
    // at its units per inch).
    QRectF FrameHmm;
    // WMF: the box in logical units (the window the records draw in).
    QRect WmfBox;
    int WmfUnitsPerInch = 0;
    // EMF: the reference device the records were made for.
    QSize DevicePixels, DeviceMillimeters;
    int ObjectCount = 0;
};

struct TMetafilePlayStats {
    int Records = 0;  // records walked (header and end included)
    int Skipped = 0;  // records without drawing meaning here, or not understood
};

class TMetafilePlayer {
public:
    // Checks the header of a placeable WMF or an EMF; false when it is neither or broken.
    static bool ReadHeader(QByteArrayView data, TMetafileHeader& header);
    // Walks every record without drawing; false when the walk meets a record that does not
    // fit in the data before the end record.
    static bool CheckRecords(QByteArrayView data);
    // Plays the metafile stretched into dest (device pixels of the painter, which must have
    // no transformation of its own beyond what dest already expresses). The painter's state
    // is restored afterwards; drawing is clipped to dest.
    static TMetafilePlayStats Play(QPainter& painter, QByteArrayView data, const QRectF& dest);
};

// The size of the picture in pixels at 96 per inch.
QSize MetafilePixelSize(const TMetafileHeader& header);

// A placeable WMF made of the metafile bits of a METAFILEPICT (mapping mode, extents in
// hundredths of a millimetre for MM_ISOTROPIC and MM_ANISOTROPIC, bits without a placeable
// header). The box is the window the records set, or the extents when they set none.
QByteArray MakePlaceableWmf(QByteArrayView wmfBits, int mapMode, int xExt, int yExt);
