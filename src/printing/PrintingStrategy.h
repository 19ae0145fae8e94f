#pragma once
// How a recorded page reaches the printer: played back on the printer's canvas (normal), or
// rendered into a 24-bit bitmap in horizontal bands of at most about 4,000,000 bytes and sent
// band by band (bitmap), optionally mirrored left to right or turned by 180 degrees.
//
// origin: where the page's origin lies against the printable area, in millimetres
// (the fine adjustment minus the printer's physical offset).

#include "foundation/Geometry.h"
#include "graphics/GraphicsOpe.h"

#include <QImage>

#include <cstdint>

class TPrintCommander;
class IPrinterDevice;

// The bytes a band holds at most.
inline constexpr int64_t kBandBytes = 4000000;

// Band sizes of a page: width and page height in printer pixels, rows per band (at least 1).
struct TBandLayout {
    int Width = 0;
    int PageHeight = 0;
    int BandHeight = 0;
    bool operator==(const TBandLayout&) const = default;
};
// From the paper in millimetres at a resolution: width = Rnd(resolution × W ÷ 25.3999),
// page height = Trunc(H ÷ 25.3999 × resolution), band = min(Rnd(4,000,000 ÷ (width × 3)),
// page height), never below 1 row.
TBandLayout BandLayoutFromPaper(int resolution, double widthMm, double heightMm);
// From the paper's size in printer pixels (a paper that is not in the printer's list).
TBandLayout BandLayoutFromPixels(int width, int height);

// The printer paper in millimetres in the current orientation: the printer's own paper size
// when the paper is in its list, else the printer's page rectangle.
QSizeF PrinterPaperMm(const IPrinterDevice& printer);

// Band pixel operations. Bytes per pixel: 8-bit formats 1, 16-bit 2, 24-bit 3, 32-bit 4; any
// other format raises Exception("MirrorBitmap").
int BandBytesPerPixel(const QImage& band);
void ClearBand(QImage& band);   // every byte 255 (white)
void MirrorBand(QImage& band);  // left to right
void TurnBand(QImage& band);    // by 180 degrees (an odd middle row is mirrored in itself)

class TPrintingStrategy {
public:
    TPrintingStrategy(TPrintCommander& commander, TFloatPoint adjustment);
    virtual ~TPrintingStrategy() = default;
    TPrintingStrategy(const TPrintingStrategy&) = delete;
    TPrintingStrategy& operator=(const TPrintingStrategy&) = delete;

    virtual void PrintPage(IGraphicsPlayback& page) = 0;
    // The commander's call: PrintPage, unless the strategy hands the recording to the printer
    // whole (the normal strategy).
    virtual void PrintShared(const std::shared_ptr<IGraphicsPlayback>& page) { PrintPage(*page); }

    int resolution;      // the smaller of the printer's two resolutions
    TFloatPoint origin;  // millimetres

protected:
    TPrintCommander& commander;
    IPrinterDevice& printer;
};

class TNormalPrintingStrategy : public TPrintingStrategy {
public:
    using TPrintingStrategy::TPrintingStrategy;
    void PrintPage(IGraphicsPlayback& page) override;
    void PrintShared(const std::shared_ptr<IGraphicsPlayback>& page) override;
};

class TBitmapPrintingStrategy : public TPrintingStrategy {
public:
    TBitmapPrintingStrategy(TPrintCommander& commander, TFloatPoint adjustment);
    void PrintPage(IGraphicsPlayback& page) override;

    const TBandLayout& Layout() const { return layout; }

protected:
    virtual void RenderBand(IGraphicsPlayback& page, int top, const TRect& clip);
    // Where the band of rows from top is sent (printable-area y).
    virtual int BandY(int top) const { return top; }
    void PlayBand(IGraphicsPlayback& page, int top, const TRect& clip, float offsetX);
    void SendBand(int x, int y);

    QImage band;
    TBandLayout layout;
    int pageHeight;
};

class TMirrorPrintingStrategy : public TBitmapPrintingStrategy {
public:
    using TBitmapPrintingStrategy::TBitmapPrintingStrategy;

protected:
    void RenderBand(IGraphicsPlayback& page, int top, const TRect& clip) override;
};

// Builds the page from the bottom of the printable area upwards, each band turned.
class TReversePrintingStrategy : public TBitmapPrintingStrategy {
public:
    TReversePrintingStrategy(TPrintCommander& commander, TFloatPoint adjustment);

protected:
    void RenderBand(IGraphicsPlayback& page, int top, const TRect& clip) override;
    int BandY(int top) const override { return printablePageHeight - top - band.height(); }

private:
    int printablePageHeight;
};
