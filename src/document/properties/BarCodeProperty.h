#pragma once
// The settings of a barcode (symbology, rotation, text, check character, start and stop
// characters, wide-element class, background colour) and, for the barcode that holds its own
// data, the data.

#include "document/objects/DrawObject.h"
#include "document/properties/ObjProperty.h"
#include "graphics/Color.h"

#include <QChar>
#include <QString>

#include <memory>

// The old background colour that a colour change replaced.
class TBarColorUndoInfo : public TColorUndoInfo {
public:
    TColor BackColor = clNone;
};

class TBarCodeProperty : public TPropertyImpl<TBarCodeProperty> {
public:
    int Symbology = 0;  // 0..9 (TBarcodeSymbology)
    int Rotation = 0;   // 0..3: 0°, 90°, 180°, 270°
    bool ShowText = true;
    bool CheckDigit = false;
    QChar StartChar;  // null for none
    QChar StopChar;
    int WideClass = 2;  // 0..4, "標準"
    TColor BackColor = clNone;
    // QR Code only (stored only for that symbology): error-correction level 0..3 (L, M, Q, H),
    // quiet zone in modules 0..15, UTF-8 instead of Shift-JIS text.
    int QrLevel = 1;
    int QrQuietZone = 4;
    bool QrUtf8 = false;

    static const TPropertyClass& Class();

    // Record (no version word): Integer flags (bits 0–3 symbology, 4–7 rotation, 8 ShowText,
    // 9 CheckDigit, 12–15 WideClass; for QR Code also bits 10–11 the level, 16–19 the quiet
    // zone, 20 UTF-8), Integer background colour, the start and the stop character each as a
    // string of one character (empty for none; a longer string gives its first character).
    // A symbology, rotation or wide class out of range is a malformed file.
    void LoadFromStream(BinaryReader& r, TSharedImageList& shared) override;
    void SaveToStream(BinaryWriter& w, TSharedImageList& shared) const override;

    // Sets the background colour (clNone included) and answers the old one.
    std::unique_ptr<TBarColorUndoInfo> ChangeColor(TColor color);
    void RestoreColor(const TBarColorUndoInfo& undo) { BackColor = undo.BackColor; }
};

// The data of a barcode that holds its own (not a style: new barcodes never copy it).
class TBarCodeDataProperty : public TPropertyImpl<TBarCodeDataProperty> {
public:
    QString Data;

    static const TPropertyClass& Class();

    // Record: Word 0 (version), the data as a string.
    void LoadFromStream(BinaryReader& r, TSharedImageList& shared) override;
    void SaveToStream(BinaryWriter& w, TSharedImageList& shared) const override;
};
