#pragma once
// The printer as the print pipeline sees it: job control, copies, resolution, the printable
// area and a canvas to draw on. The program prints through a QPrinter (printing_qt), the
// command-line tool and benchmarks to a PDF file (PdfPrinterDevice), tests to a recording
// raster fake (RecordingPrinterDevice).

#include "graphics/Canvas.h"
#include "graphics/GraphicsOpe.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

class IPrinterDevice {
public:
    virtual ~IPrinterDevice() = default;

    virtual void SetTitle(const QString& title) = 0;
    // Opens a print job; the first page begins with it.
    virtual void BeginDoc() = 0;
    // Ends the page drawn so far and begins the next one.
    virtual void NewPage() = 0;
    // Closes the job: its pages leave for the printer.
    virtual void EndDoc() = 0;
    // Drops the open job.
    virtual void Abort() = 0;

    virtual void SetCopies(int copies) = 0;
    virtual int Copies() const = 0;

    // Dots per inch, horizontally and vertically.
    virtual QSize Resolution() const = 0;
    // Where the printable area begins on the paper, in device dots (0, 0 when the printer
    // cannot tell).
    virtual QPoint PhysicalOffset() const = 0;
    // The paper size in tenths of a millimetre in the printer's current orientation, or
    // (0, 0) when the paper is not one of the printer's papers.
    virtual QSize PaperSizeTenths() const = 0;
    // The whole paper in device pixels (the printer's page rectangle).
    virtual QSize PaperPixels() const = 0;
    // The printable area in device pixels.
    virtual QSize PagePixels() const = 0;

    // The canvas of the current page; device (0, 0) is the printable area's top-left.
    // Valid while a job is open.
    virtual TCanvas& Canvas() = 0;
    // Puts a bitmap onto the current page at (x, y) of the printable area, one image pixel
    // per device pixel.
    virtual void DrawImage(int x, int y, const QImage& image) = 0;
    // Plays a page's recording onto the current page (device pixels per inch, offset in
    // millimetres). By default at once on Canvas(); a device may keep the recording and play
    // it later, on another thread.
    virtual void PlayPage(const std::shared_ptr<IGraphicsPlayback>& page, TDeviceScale scale, TFloatPoint offset) {
        page->playBack(Canvas(), scale, nullptr, offset);
    }
};
