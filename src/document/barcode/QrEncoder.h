#pragma once
// QR Code through libzint: the module matrix of the data (UTF-8 in memory). Shift-JIS mode lets
// the encoder put Japanese text in Kanji mode (what most phone readers expect); UTF-8 mode writes
// the UTF-8 bytes behind an ECI 26 header.

#include "document/barcode/BarcodeEncoder.h"

TBarcodeSymbol EncodeQrCode(const TBarcodeRequest& request);
