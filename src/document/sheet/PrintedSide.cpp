/*
 * Turns one side of a sheet into drawing commands and those commands into a bitmap.
 * RecordPrintedSide runs the sheet's own printing into a recorder, and RenderPrintedSide replays
 * that recording at a chosen dpi, so one recording serves several resolutions. The size functions
 * share one rounding rule, which keeps the dpi limit and the size check in agreement.
 */
#include "document/sheet/PrintedSide.h"

#include "document/sheet/SheetObject.h"
#include "graphics/Canvas.h"
#include "paper/PaperDef.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Rounded to whole pixels, at least one: 210 mm at 300 dpi is 2480.3, so 2480.
int64_t pixels(qreal mm, int dpi) {
    return std::max<int64_t>(1, static_cast<int64_t>(std::nearbyint(mm * dpi / static_cast<double>(kMmPerInch))));
}

int64_t imageBytes(const QSizeF& paperMm, int dpi) { return pixels(paperMm.width(), dpi) * pixels(paperMm.height(), dpi) * 4; }

}  // namespace

int MaxPrintedImageDpi(const QSizeF& paperMm) {
    // From the area's square root, then corrected for the rounding of each side.
    const double areaInches = paperMm.width() * paperMm.height() / (double(kMmPerInch) * kMmPerInch);
    // A4 gives about 1178.3, cut to 1178. The loops then step down or up until this dpi fits and
    // the next does not.
    int dpi = static_cast<int>(std::sqrt(double(kMaxPrintedImageBytes / 4) / std::max(areaInches, 1e-9)));
    while (dpi > 1 && imageBytes(paperMm, dpi) > kMaxPrintedImageBytes) --dpi;
    while (imageBytes(paperMm, dpi + 1) <= kMaxPrintedImageBytes) ++dpi;
    return dpi;
}

QSize PrintedImageSize(const QSizeF& paperMm, int dpi) {
    const int64_t w = pixels(paperMm.width(), dpi), h = pixels(paperMm.height(), dpi);
    if (w * h * 4 > kMaxPrintedImageBytes)
        throw Exception(QStringLiteral(u"画像が大きすぎます（%1 × %2 ピクセル、%3 MiB まで）。この用紙の画像は %4 dpi までです")
                            .arg(w)
                            .arg(h)
                            .arg(kMaxPrintedImageBytes >> 20)
                            .arg(MaxPrintedImageDpi(paperMm)));
    // Both sides are at least 1 and their product is at most 2^27 here, so neither cast can
    // overflow.
    return QSize(static_cast<int>(w), static_cast<int>(h));
}

QSizeF PrintedPaperSize(const TSheetObject& sheet) {
    const TPaperType& paper = *sheet.PaperType();
    QSizeF mm(paper.Size.X.Value / 100.0, paper.Size.Y.Value / 100.0);
    if (sheet.Landscape) mm.transpose();
    return mm;
}

int32_t PrintedItemCount(const TSheetObject& sheet) {
    if (!sheet.HasMergeData() && !sheet.SeparateFaces) return sheet.PaperType()->LabelCount();
    return sheet.PrintingInfo.itemCount;
}

std::unique_ptr<TGraphicsRecorder> RecordPrintedSide(TSheetObject& sheet, bool backSide, int k, bool printFrames) {
    const int32_t savedCount = sheet.PrintingInfo.itemCount;
    // PrintSheet takes its count from the sheet, so the count is swapped for the call and put back
    // on both ways out.
    sheet.PrintingInfo.itemCount = PrintedItemCount(sheet);
    auto recording = std::make_unique<TGraphicsRecorder>();
    try {
        sheet.PrintSheet(*recording, printFrames, k, backSide);
    } catch (...) {
        sheet.PrintingInfo.itemCount = savedCount;
        throw;
    }
    sheet.PrintingInfo.itemCount = savedCount;
    return recording;
}

QImage RenderPrintedSide(IGraphicsPlayback& recording, const QSizeF& paperMm, int dpi) {
    QImage image(PrintedImageSize(paperMm, dpi), QImage::Format_RGB32);
    if (image.isNull()) throw Exception(QStringLiteral(u"メモリが足りません"));
    // A new QImage holds undefined pixels, and the recording need not cover the whole paper.
    image.fill(Qt::white);
    QPainter painter(&image);
    TCanvas canvas(painter, true);
    canvas.SetResolution(dpi, dpi);
    recording.playBack(canvas, TDeviceScale{float(dpi), float(dpi)}, nullptr, TFloatPoint{0, 0});
    return image;
}
