#pragma once
// The barcode element: draws one symbol (encoded from the data handed to it) into its box:
// module width chosen from the box and bounded, quiet zones, bars, the human-readable text in
// OCR-B, four rotations, the sample with "SAMPLE" for empty data on the screen, the red cross
// for bad data. The plain barcode and the merge barcode differ only in where the data comes
// from; both hand it here.

#include "document/barcode/BarcodeEncoder.h"
#include "foundation/Environ.h"
#include "graphics/Color.h"
#include "graphics/GraphicsOpe.h"

// The settings value "MinBarCodeWidth" (hundredths of a millimetre): the smallest module width
// drawing may use; 0 when missing or unreadable. Loading also makes it the program's current
// value, which new barcode elements take.
class TEnvBarcodeExt : public TExtensionImpl<TEnvBarcodeExt, TEnvironExtension> {
public:
    int32_t MinBarCodeWidth = 0;

    void LoadSettings(QSettings& settings) override;
    void SaveSettings(QSettings& settings) override;

    static int32_t CurrentMinBarCodeWidth();
    static void SetCurrentMinBarCodeWidth(int32_t value);
};

class TBarcodeGraphicsElement : public TRectGraphicsElement {
public:
    // printing: whether the output is a printer (or a recording for one): empty data then draws
    // nothing, on the screen a sample.
    TBarcodeGraphicsElement(const TFloatRect& box, int wideClass, QChar stopChar, QChar startChar, bool checkDigit,
                            bool showText, const QString& data, TColor backColor, int rotation, int symbology,
                            bool printing);

    void drawOn(IGraphicsContext& context) override;
    bool PlaysOnAnyThread() const override { return true; }

    int Symbology;
    int Rotation;  // 0..3: 0°, 90°, 180°, 270°
    TColor BackColor;  // clNone for none
    QString Data;
    bool ShowText;
    bool CheckDigit;
    QChar StartChar, StopChar;
    int WideClass;  // 0..4
    int QrLevel = qrM;
    int QrQuietZone = 4;  // modules
    bool QrUtf8 = false;
    bool Printing;
    int32_t MinBarCodeWidth;  // taken from the program's setting when made

    // Set by drawOn: whether the module width had to be raised to its lower bound (grey bars)
    // and whether the red cross was drawn. For tests and the property page.
    bool DrewGrey = false;
    bool DrewCross = false;
};

// The colour of bars and text drawn with a module wider than their box wants.
inline constexpr TColor kBarcodeGrey = 0x808080;
