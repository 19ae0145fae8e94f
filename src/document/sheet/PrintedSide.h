#pragma once
// One printed side of a sheet as the printer would receive it, for the command-line renderer
// and the program's preview: recorded once through the sheet's PrintSheet, played back at any
// resolution.

#include "foundation/Exceptions.h"
#include "graphics/GraphicsOpe.h"

#include <QImage>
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

// The recording played back onto a white image of the whole paper at dpi, drawn as on a
// printer (images and hatches take the printer's path). Raises "画像が大きすぎます…" when
// the image would pass 1 GiB.
QImage RenderPrintedSide(IGraphicsPlayback& recording, const QSizeF& paperMm, int dpi);
