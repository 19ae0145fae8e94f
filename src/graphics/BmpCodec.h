#pragma once
// Windows bitmap files: reading through Qt's BMP reader (with the header checked first, so
// that sizes from the file are bounded before anything is allocated), writing in the bit
// depths a bitmap is stored with (1, 4, 8 or 24 bits per pixel), and packed
// device-independent bitmaps as the clipboard and the scanner deliver them.

#include "foundation/Exceptions.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

struct TBmpHeader {
    int Width = 0;
    int Height = 0;      // positive, whatever the row order of the file
    int BitCount = 0;    // bits per pixel as stored
    uint32_t Compression = 0;
};

// Checks the file and info headers of a BMP file; false when they are not a bitmap this
// program can read (unknown header size, zero or oversized dimensions, bad bit depth).
bool ReadBmpHeader(QByteArrayView data, TBmpHeader& header);

// Decodes exactly the bytes given. Raises EHyperGraphicException with
// "サポートしていない画像形式です" for data that is not a readable bitmap. storedBits receives
// the depth the bitmap keeps when it is saved again: 1, 4 and 8 stay, everything else is 24.
QImage ReadBmp(QByteArrayView data, int* storedBits = nullptr);

// The depth a bitmap of the given source depth is saved with.
int StoredBmpDepth(int sourceBits);

// Writes a BMP file (BITMAPFILEHEADER, BITMAPINFOHEADER, palette, bottom-up rows). bits 1, 4
// and 8 need an indexed image whose colour table fits; otherwise (and for bits 24) the
// pixels are written as 24-bit colour.
QByteArray WriteBmp(const QImage& image, int bits);

// A packed device-independent bitmap (BITMAPINFOHEADER, colour table, bits) as a BMP file,
// by putting a 14-byte file header in front of it. Empty data raises a plain Exception
// "Could not get DIB memory"; a header that cannot be a bitmap raises
// "サポートしていない画像形式です".
QByteArray PackedDibToBmpFile(QByteArrayView packed);
// LoadDIB: the packed bitmap decoded.
QImage LoadDIB(QByteArrayView packed, int* storedBits = nullptr);
