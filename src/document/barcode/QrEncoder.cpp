/*
 * Hands the data to libzint as UTF-8 and unpacks the resulting bit rows into one byte per module,
 * reporting any failure as a refused symbol instead of throwing.
 */
#include "document/barcode/QrEncoder.h"

#include <zint.h>

#include <algorithm>
#include <memory>

namespace {

// Lets unique_ptr release the libzint symbol on every return path.
struct TZintDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

}  // namespace

TBarcodeSymbol EncodeQrCode(const TBarcodeRequest& request) {
    TBarcodeSymbol s;
    s.Family = TBarcodeFamily::Matrix;
    std::unique_ptr<zint_symbol, TZintDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        s.Refused = true;
        return s;
    }
    symbol->symbology = BARCODE_QRCODE;
    symbol->input_mode = UNICODE_MODE;
    // Levels count from 0 here and from 1 in libzint, so qrM (1) becomes 2; values out of range
    // are clamped first.
    symbol->option_1 = std::clamp(request.QrLevel, 0, 3) + 1;  // 1 L … 4 H
    if (request.QrUtf8) symbol->eci = 26;
    const QByteArray bytes = request.Data.toUtf8();
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                   static_cast<int>(bytes.size()));
    // Warnings (rc below ZINT_ERROR) still give a symbol; errors (data too long, a character
    // Shift-JIS cannot hold) give none.
    if (rc >= ZINT_ERROR || symbol->rows <= 0 || symbol->width <= 0) {
        s.Refused = true;
        return s;
    }
    s.MatrixRows = symbol->rows;
    s.MatrixColumns = symbol->width;
    s.Matrix.resize(size_t(s.MatrixRows) * s.MatrixColumns);
    // libzint packs eight modules to a byte, lowest bit first: column 10 is bit 2 of byte 1.
    for (int y = 0; y < s.MatrixRows; ++y)
        for (int x = 0; x < s.MatrixColumns; ++x)
            s.Matrix[size_t(y) * s.MatrixColumns + x] = (symbol->encoded_data[y][x >> 3] >> (x & 7)) & 1;
    return s;
}
