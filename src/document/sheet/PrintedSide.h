#pragma once
// One printed side of a sheet as the printer would receive it, for the command-line renderer
// and the program's preview: recorded once through the sheet's PrintSheet, played back at any
// resolution.

#include "foundation/Exceptions.h"
#include "graphics/GraphicsOpe.h"

#include <QImage>
#include <QSize>
#include <QSizeF>

#include <memory>

class TSheetObject;

// The paper as it lies in the printer, in millimetres: turned when the sheet is landscape.
QSizeF PrintedPaperSize(const TSheetObject& sheet);

// The item count a print starts with: the sheet's own, except that a sheet without merge data
// with one card for all labels fills every label of the page.
int32_t PrintedItemCount(const TSheetObject& sheet);

// Records side k (from 0) of the front or back with the settings a user starts printing with:
// the sheet's own, except that a sheet without merge data with one card for all labels fills
// every label of the page. The sheet's own settings are left as they were.
std::unique_ptr<TGraphicsRecorder> RecordPrintedSide(TSheetObject& sheet, bool backSide, int k, bool printFrames);

// Images of a whole paper are held in memory whole: 512 MiB at most (A4 up to 1178 dpi).
inline constexpr int64_t kMaxPrintedImageBytes = int64_t(512) << 20;
// The highest resolution at which an image of the paper stays within that bound.
int MaxPrintedImageDpi(const QSizeF& paperMm);
// The pixel size of an image of the paper at dpi (32 bits a pixel). Raises "画像が大きすぎます…"
// with the highest resolution the paper allows when the image would pass the bound.
QSize PrintedImageSize(const QSizeF& paperMm, int dpi);

// The recording played back onto a white image of the whole paper at dpi, drawn as on a
// printer (images and hatches take the printer's path); the size is checked as above.
QImage RenderPrintedSide(IGraphicsPlayback& recording, const QSizeF& paperMm, int dpi);
