#include "document/sheet/PrintedSide.h"

#include "document/sheet/SheetObject.h"
#include "graphics/Canvas.h"
#include "paper/PaperDef.h"

#include <QPainter>

#include <cmath>

namespace {
constexpr int64_t kMaxImageBytes = int64_t(1) << 30;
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
    const auto pixels = [dpi](qreal mm) {
        return static_cast<int64_t>(std::nearbyint(mm * dpi / static_cast<double>(kMmPerInch)));
    };
    const int64_t w = std::max<int64_t>(1, pixels(paperMm.width())), h = std::max<int64_t>(1, pixels(paperMm.height()));
    if (w * h * 4 > kMaxImageBytes)
        throw Exception(QStringLiteral(u"画像が大きすぎます（%1 × %2 ピクセル）。解像度を下げてください").arg(w).arg(h));
    QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TCanvas canvas(painter, true);
    canvas.SetResolution(dpi, dpi);
    recording.playBack(canvas, TDeviceScale{float(dpi), float(dpi)}, nullptr, TFloatPoint{0, 0});
    return image;
}
