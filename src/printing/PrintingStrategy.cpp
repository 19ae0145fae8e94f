/*
 * Draws a page on the printer, either by playing its recording straight onto the device or by
 * painting it in horizontal bitmap bands. For bands, the constructor works out the layout from the
 * paper, then PrintPage goes down the page, letting RenderBand fill the shared band image and
 * SendBand pass it to the printer. The mirrored and reversed strategies keep that loop but shift
 * the drawing differently and rearrange the band's pixels after painting. The origin, in
 * millimetres, joins the user's adjustment with the printer's unprintable edge.
 */
#include "printing/PrintingStrategy.h"

#include "printing/PrintCommander.h"
#include "printing/PrinterDevice.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Rnd: nearest, halves to the even neighbour.
int64_t rnd(long double x) { return static_cast<int64_t>(std::nearbyintl(x)); }

// Negative values become 0 and values too large for an int become the largest one, so the cast
// cannot overflow.
int clampInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, INT32_MAX)); }

TFloatPoint physicalOffsetMm(const IPrinterDevice& printer) {
    const QPoint dots = printer.PhysicalOffset();
    const QSize dpi = printer.Resolution();
    // A printer that reports no resolution gets the default point instead of a division by zero.
    if (dpi.width() <= 0 || dpi.height() <= 0) return {};
    return {static_cast<float>(dots.x() * kMmPerInch / dpi.width()), static_cast<float>(dots.y() * kMmPerInch / dpi.height())};
}

int bandHeightFor(int width, int pageHeight) {
    // A row takes three bytes a pixel, so 5000 pixels need 15,000 bytes. A width of 0 counts as 1
    // to keep the divisor above zero.
    const int64_t rows = rnd(static_cast<long double>(kBandBytes) / (static_cast<int64_t>(std::max(width, 1)) * 3));
    // A band is no taller than the page but has at least one row, so the loop in PrintPage always
    // advances.
    return std::max(1, static_cast<int>(std::min<int64_t>(rows, pageHeight)));
}

}  // namespace

TBandLayout BandLayoutFromPaper(int resolution, double widthMm, double heightMm) {
    TBandLayout l;
    // The width is rounded while the height below is cut off: A4 at 600 dpi gives 4960.6, so 4961
    // pixels, and 7015.7, so 7015 rows.
    l.Width = clampInt(rnd(static_cast<long double>(resolution) * widthMm / kMmPerInch));
    l.PageHeight = clampInt(static_cast<int64_t>(heightMm / kMmPerInch * resolution));
    l.BandHeight = bandHeightFor(l.Width, l.PageHeight);
    return l;
}

TBandLayout BandLayoutFromPixels(int width, int height) {
    TBandLayout l;
    l.Width = std::max(width, 0);
    l.PageHeight = std::max(height, 0);
    l.BandHeight = bandHeightFor(l.Width, l.PageHeight);
    return l;
}

QSizeF PrinterPaperMm(const IPrinterDevice& printer) {
    const QSize tenths = printer.PaperSizeTenths();
    // The listed paper size is preferred; the pixel rectangle, converted with each axis's own
    // resolution, is the fallback.
    if (tenths.width() > 0 && tenths.height() > 0) return QSizeF(tenths.width() / 10.0, tenths.height() / 10.0);
    const QSize px = printer.PaperPixels();
    const QSize dpi = printer.Resolution();
    if (dpi.width() <= 0 || dpi.height() <= 0) return {};
    return QSizeF(static_cast<double>(px.width() * kMmPerInch / dpi.width()),
                  static_cast<double>(px.height() * kMmPerInch / dpi.height()));
}

// ---------------------------------------------------------------------------------------------
// Band pixel operations

int BandBytesPerPixel(const QImage& band) {
    switch (band.depth()) {
    case 8: return 1;
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: throw Exception(QStringLiteral("MirrorBitmap"));
    }
}

void ClearBand(QImage& band) {
    // Called for its exception alone: an unsupported depth is refused before a byte is written.
    BandBytesPerPixel(band);
    // Filling with 255 makes an RGB band white; the padding at the end of the rows is filled too.
    for (int y = 0; y < band.height(); ++y) std::memset(band.scanLine(y), 255, static_cast<size_t>(band.bytesPerLine()));
}

namespace {

// Copies row src into row dst with the pixels in reverse order (src and dst may be the same).
void mirrorRow(uchar* dst, const uchar* src, int width, int bpp, std::vector<uchar>& scratch) {
    // The source is copied first, since writing in place would overwrite pixels still to be read.
    scratch.assign(src, src + static_cast<size_t>(width) * bpp);
    // Whole pixels change places, so the bytes within a pixel keep their order: A B C becomes C B
    // A.
    for (int i = 0; i < width; ++i) std::memcpy(dst + static_cast<size_t>(i) * bpp, scratch.data() + static_cast<size_t>(width - 1 - i) * bpp, bpp);
}

}  // namespace

void MirrorBand(QImage& band) {
    const int bpp = BandBytesPerPixel(band);
    std::vector<uchar> scratch;
    for (int y = 0; y < band.height(); ++y) mirrorRow(band.scanLine(y), band.scanLine(y), band.width(), bpp, scratch);
}

// Turns the band by 180 degrees by exchanging rows from the outside in and reversing each: rows
// ABC and DEF become FED and CBA.
void TurnBand(QImage& band) {
    const int bpp = BandBytesPerPixel(band);
    const int w = band.width(), h = band.height();
    std::vector<uchar> scratch, upper;
    for (int i = 0; i < h / 2; ++i) {
        uchar* top = band.scanLine(i);
        uchar* bottom = band.scanLine(h - 1 - i);
        // The upper row is saved because the next call overwrites it with the lower one.
        upper.assign(top, top + static_cast<size_t>(w) * bpp);
        mirrorRow(top, bottom, w, bpp, scratch);
        mirrorRow(bottom, upper.data(), w, bpp, scratch);
    }
    // With an odd height the middle row has no partner and is reversed in place.
    if (h % 2 == 1) mirrorRow(band.scanLine(h / 2), band.scanLine(h / 2), w, bpp, scratch);
}

// ---------------------------------------------------------------------------------------------
// Strategies

TPrintingStrategy::TPrintingStrategy(TPrintCommander& commander, TFloatPoint adjustment)
    : commander(commander), printer(commander.Printer()) {
    const QSize dpi = printer.Resolution();
    // The lower resolution serves both axes, so a 300 x 600 dpi printer is drawn at 300 and shapes
    // keep their proportions.
    resolution = std::min(dpi.width(), dpi.height());
    const TFloatPoint offset = physicalOffsetMm(printer);
    // The canvas begins at the printable area, not at the paper's corner, so the offset is taken
    // off: an adjustment of 2 mm with an offset of 4 mm gives -2.
    origin = {adjustment.X - offset.X, adjustment.Y - offset.Y};
}

void TNormalPrintingStrategy::PrintPage(IGraphicsPlayback& page) {
    const float r = static_cast<float>(resolution);
    page.playBack(printer.Canvas(), TDeviceScale{r, r}, nullptr, origin);
}

// Passes the shared pointer on, unlike PrintPage, so that a device which plays the recording later
// can keep it alive.
void TNormalPrintingStrategy::PrintShared(const std::shared_ptr<IGraphicsPlayback>& page) {
    const float r = static_cast<float>(resolution);
    printer.PlayPage(page, TDeviceScale{r, r}, origin);
}

TBitmapPrintingStrategy::TBitmapPrintingStrategy(TPrintCommander& commander, TFloatPoint adjustment)
    : TPrintingStrategy(commander, adjustment) {
    // A paper the printer does not list has no size of its own: the page rectangle gives it.
    const QSize tenths = printer.PaperSizeTenths();
    if (tenths.width() > 0 && tenths.height() > 0) {
        layout = BandLayoutFromPaper(resolution, tenths.width() / 10.0, tenths.height() / 10.0);
    } else {
        const QSize px = printer.PaperPixels();
        const QSize dpi = printer.Resolution();
        // The page rectangle is in device pixels of each axis; the bands are square at resolution.
        layout = BandLayoutFromPixels(static_cast<int>(rnd(static_cast<long double>(px.width()) * resolution / std::max(dpi.width(), 1))),
                                      static_cast<int>(rnd(static_cast<long double>(px.height()) * resolution / std::max(dpi.height(), 1))));
    }
    pageHeight = layout.PageHeight;
    // Without a width the band stays null, and PrintPage then returns without drawing.
    if (layout.Width > 0) {
        band = QImage(layout.Width, layout.BandHeight, QImage::Format_RGB888);
        if (band.isNull()) throw Exception(QStringLiteral(u"印刷用のメモリが足りません"));
    }
}

void TBitmapPrintingStrategy::PrintPage(IGraphicsPlayback& page) {
    if (band.isNull()) return;
    int top = 0;
    while (top < pageHeight) {
        // The last band is cut to the rows left: 250 rows in bands of 100 go out as 100, 100 and
        // 50, with progress 40, 80 and 100.
        if (pageHeight - top < band.height()) band = band.copy(0, 0, band.width(), pageHeight - top);
        const TRect clip{0, 0, band.width(), band.height()};
        RenderBand(page, top, clip);
        SendBand(0, BandY(top));
        top += band.height();
        commander.DoBitmapProgress(static_cast<int>(rnd(static_cast<long double>(top) * 100 / pageHeight)), 100);
        // KeepPrinting is asked after each band, but a stop breaks off the page only when
        // StopWithinPage is set; otherwise the remaining bands still go out.
        if (!commander.KeepPrinting() && commander.StopWithinPage) break;
    }
    // The next page starts with full bands again.
    if (band.height() != layout.BandHeight) band = QImage(layout.Width, layout.BandHeight, QImage::Format_RGB888);
}

void TBitmapPrintingStrategy::PlayBand(IGraphicsPlayback& page, int top, const TRect& clip, float offsetX) {
    // The image still holds the previous band, which would show through wherever the recording
    // draws nothing.
    ClearBand(band);
    // The painter ends when this method returns, so callers can rearrange the pixels afterwards.
    QPainter painter(&band);
    TCanvas canvas(painter, true);
    canvas.SetResolution(resolution, resolution);
    const float r = static_cast<float>(resolution);
    // The drawing is moved up by the rows already done: at 600 dpi, a band starting at row 600
    // moves it by one inch.
    page.playBack(canvas, TDeviceScale{r, r}, &clip,
                  TFloatPoint{offsetX, static_cast<float>(origin.Y - top * kMmPerInch / resolution)});
}

void TBitmapPrintingStrategy::RenderBand(IGraphicsPlayback& page, int top, const TRect& clip) {
    PlayBand(page, top, clip, origin.X);
}

void TBitmapPrintingStrategy::SendBand(int x, int y) { printer.DrawImage(x, y, band); }

void TMirrorPrintingStrategy::RenderBand(IGraphicsPlayback& page, int top, const TRect& clip) {
    // Mirroring swaps left and right, so the shift is negated beforehand: to end 2 mm to the
    // right, the drawing is first moved 2 mm to the left.
    PlayBand(page, top, clip, -origin.X);
    MirrorBand(band);
}

TReversePrintingStrategy::TReversePrintingStrategy(TPrintCommander& commander, TFloatPoint adjustment)
    : TBitmapPrintingStrategy(commander, adjustment) {
    const QSizeF paper = PrinterPaperMm(printer);
    const TFloatPoint offset = physicalOffsetMm(printer);
    printablePageHeight = printer.PagePixels().height();
    // The unprintable strip at the bottom edge, millimetres.
    const long double bottom = paper.height() - offset.Y - printablePageHeight * kMmPerInch / std::max(resolution, 1);
    // After the half turn the bottom strip takes the part of the top offset. With 297 mm paper, a
    // 4 mm offset and 287 mm printable, the strip is 6 mm, so an adjustment of 1 mm gives -5.
    origin.Y = static_cast<float>(adjustment.Y - bottom);
    // RenderBand negates this, so the drawing is shifted by the adjustment plus the offset before
    // it is turned.
    origin.X = -adjustment.X - offset.X;
}

void TReversePrintingStrategy::RenderBand(IGraphicsPlayback& page, int top, const TRect& clip) {
    PlayBand(page, top, clip, -origin.X);
    // This turns the pixels within one band; where the band lands on the page is settled by the y
    // given to SendBand.
    TurnBand(band);
}
