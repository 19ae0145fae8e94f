#pragma once
// Barcode encoders: data → the symbol's bars or modules, its human-readable text and what is
// wrong with the data. Pure functions without any drawing; TBarcodeGraphicsElement turns a
// TBarcodeSymbol into bars in a box.

#include <QChar>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

// The stored symbology codes.
enum TBarcodeSymbology : int {
    bsJAN8 = 0,
    bsJAN13 = 1,
    bsITF = 2,
    bsNW7 = 3,
    bsCode39 = 4,
    bsCode128 = 5,
    bsUPCA = 6,
    bsUPCE = 7,
    bsCustomer = 8,  // Japan Post customer barcode (4-state)
    bsQRCode = 9,
};
inline constexpr int kSymbologyCount = 10;
inline constexpr int kWideClassCount = 5;

// The names offered to the user, by code; the wide-element class names by index.
const QStringList& SymbologyNames();
const QStringList& WideClassNames();

enum class TBarcodeFamily { EanUpc, TwoWidth, Code128, Customer, Matrix };
TBarcodeFamily FamilyOf(int symbology);

// QR Code error-correction levels (L 7 %, M 15 %, Q 25 %, H 30 %).
enum TQrLevel : int { qrL = 0, qrM = 1, qrQ = 2, qrH = 3 };

// What is encoded: the data and the settings that change the symbol.
struct TBarcodeRequest {
    int Symbology = bsJAN8;
    QString Data;
    bool CheckDigit = false;  // ITF, NW-7, Code 39
    QChar StartChar;          // NW-7 start character, Code 128 start set; null for none
    QChar StopChar;           // NW-7 stop character
    int QrLevel = qrM;
    bool QrUtf8 = false;  // QR: UTF-8 bytes with an ECI header instead of Shift-JIS (Kanji mode)
};

struct TBarcodeSymbol {
    TBarcodeFamily Family = TBarcodeFamily::EanUpc;
    // Only the red cross is drawn (wrong length, bad start/stop character or set, a number that
    // cannot be zero-suppressed, a wrong given check digit, data beyond the symbol's limit).
    bool Refused = false;
    // A character outside the set was replaced: the symbol is drawn, then the red cross.
    bool BadChars = false;

    // EanUpc: one '1' (dark) or '0' per module, the whole symbol with its quiet zones
    // (113 modules for JAN13, 81 JAN8, 113 UPC-A, 65 UPC-E).
    std::string Modules;
    // TwoWidth: 1 narrow, 2 wide; Code128: widths in modules (1 to 4). Bars and spaces
    // alternate, starting with a bar; the quiet zones are not included.
    std::vector<uint8_t> Widths;
    // Customer: one entry per position: 0 blank, 1 long, 2 upper half, 3 lower half, 4 timing.
    std::vector<uint8_t> Bars;
    // Matrix: MatrixRows × MatrixColumns modules, row by row, 1 dark.
    int MatrixRows = 0, MatrixColumns = 0;
    std::vector<uint8_t> Matrix;

    // Human-readable characters, one per text cell.
    QString Text;
};

// Encodes the request by its symbology. Never throws: every problem is in the result.
TBarcodeSymbol EncodeBarcode(const TBarcodeRequest& request);

// The request drawn on the screen in place of empty data.
TBarcodeRequest SampleRequest(const TBarcodeRequest& request);

// Check characters (exposed for the property page and the tests).
// Modulo 10 with weights 3 and 1 from the rightmost digit (EAN/UPC, ITF).
int Modulo10CheckDigit(const QString& digits);
// UPC-E zero suppression of an 11-digit UPC-A number (number system first, no check digit):
// the six UPC-E digits, or empty when the number has no UPC-E form that expands back to it.
QString SuppressUpcE(const QString& upcA11);
// The UPC-A number (11 digits without check) that a number system and six UPC-E digits stand for.
QString ExpandUpcE(QChar numberSystem, const QString& six);

// The bar patterns of the sets, exposed so the element can tell guard modules.
// Modules (1-based) of the guard bars that reach down to 8 modules above the bottom edge.
bool IsGuardModule(int symbology, int module);
// Module (1-based) where each text cell starts, by symbology, in text order.
const std::vector<int>& EanTextCells(int symbology);
// Modules per symbol used for the module width (N).
int EanModuleCount(int symbology);
