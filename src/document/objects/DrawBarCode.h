#pragma once
// Barcode objects. TDrawBarCode carries the barcode settings and an optional outline; it draws
// a barcode element from data its subclass supplies (BarcodeData), then the outline. The plain
// barcode holds its data itself; the merge barcode takes it from the merge record.

#include "document/objects/DrawRectShape.h"
#include "document/properties/BarCodeProperty.h"
#include "document/properties/LineProperty.h"

class TBarcodeGraphicsElement;

class TDrawBarCode : public TDrawRectShape {
public:
    TLineProperty& LineProperty() const { return m_lineProperty; }
    TBarCodeProperty& BarCodeProperty() const { return m_barCodeProperty; }

    // The barcode element with the data for this card (see BarcodeData), then the outline when
    // its style is not none.
    void PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext& context) override;
    // Part 0 the background colour (none included), 1 the outline; others nothing.
    std::unique_ptr<TColorUndoInfo> ChangeColor(TColor color, int part) override;
    void RestoreColor(const TColorUndoInfo& undo, int part) override;

    // The element this object draws for the data (box = rectangle shifted by offset).
    std::unique_ptr<TBarcodeGraphicsElement> MakeElement(TFloatPoint offset, const QString& data, bool printing) const;

protected:
    // A new object's outline is none.
    TDrawBarCode();
    // The data drawn for the card being printed; empty draws nothing on paper and a sample on
    // the screen.
    virtual QString BarcodeData(const TDrawingContext& context) const = 0;
    // The barcode element for data, then the outline (what PrintOn draws).
    void PrintBarcode(IGraphicsOutput& output, TFloatPoint offset, const QString& data);

private:
    TLineProperty& m_lineProperty;
    TBarCodeProperty& m_barCodeProperty;
};

// A barcode that holds its own data (a fixed JAN code, a QR code on a business card).
class TDrawPlainBarCode : public TDrawBarCode {
public:
    TDrawPlainBarCode();
    static const TDrawObjectClass& Class();
    const TDrawObjectClass& GetClass() const override { return Class(); }

    TBarCodeDataProperty& BarCodeDataProperty() const { return m_dataProperty; }

protected:
    QString BarcodeData(const TDrawingContext&) const override { return m_dataProperty.Data; }

private:
    TBarCodeDataProperty& m_dataProperty;
};
