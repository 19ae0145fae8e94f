#pragma once
// Picture files made by the tests: raster files through Qt's writers and our own encoders,
// metafiles through libuemf's record constructors.

#include <QByteArray>
#include <QColor>
#include <QImage>

#include <vector>

// A 64 × 48 picture of four flat quadrants: red, green, blue, yellow (clockwise from the top left).
QImage QuadrantImage(int width = 64, int height = 48);
QByteArray EncodeWith(const QImage& image, const char* format, int quality = -1);
// A GIF of an indexed image; transparentIndex < 0: no transparency.
QByteArray EncodeGif(const QImage& indexed, int transparentIndex);
// A BMP of 16 bits per pixel (5-5-5), written by hand: Qt writes no such files.
QByteArray EncodeBmp16(const QImage& image);
// A BMP of 32 bits per pixel (BI_RGB).
QByteArray EncodeBmp32(const QImage& image);
// An indexed 8-bit copy with a palette of at most colours entries.
QImage Indexed(const QImage& image, int colors);

// The colour of a pixel within tolerance (JPEG is lossy).
bool Near(QRgb actual, QRgb expected, int tolerance = 24);

// Metafile records as libuemf makes them, appended to one buffer.
class TEmfBuilder {
public:
    // Frame in millimetres; reference device 96 dpi.
    TEmfBuilder(int widthMm, int heightMm);
    ~TEmfBuilder();
    void Add(char* record);  // takes a record made by a U_EMR*_set function (freed here)
    void AddRaw(const QByteArray& record);
    uint32_t Brush(QRgb color);
    uint32_t Pen(QRgb color, int width);
    QByteArray Finish();  // appends EOF
    // Device pixels per millimetre of the reference device.
    double PxPerMm() const { return 96.0 / 25.4; }

private:
    QByteArray m_bytes;
    struct EmfHandles* m_handles = nullptr;
};

class TWmfBuilder {
public:
    // A placeable WMF whose box is (0, 0, width, height) logical units at unitsPerInch.
    TWmfBuilder(int width, int height, int unitsPerInch);
    void Add(char* record);
    void AddRaw(const QByteArray& record);
    int Brush(QRgb color);  // index of the new object in the object table
    int Pen(QRgb color, int width);
    QByteArray Finish();

private:
    QByteArray m_records;
    int m_width, m_height, m_inch;
    int m_objects = 0;
};
