/*
 * Turns a barcode object's properties into drawing elements for an output. PrintOn asks the
 * subclass for the data and passes it to PrintBarcode, which adds the barcode element from
 * MakeElement and then, unless the line style is clear, an outline over the same shifted box.
 * Colour changes and their undo are routed by part number to the property concerned.
 */
#include "document/objects/DrawBarCode.h"

#include "document/barcode/BarcodeGraphicsElement.h"
#include "document/objects/DrawRectangle.h"
#include "document/properties/FillProperty.h"

TDrawBarCode::TDrawBarCode()
    : m_lineProperty(AddProperty<TLineProperty>()), m_barCodeProperty(AddProperty<TBarCodeProperty>()) {
    m_lineProperty.Style = TPenStyle::Clear;
}

std::unique_ptr<TBarcodeGraphicsElement> TDrawBarCode::MakeElement(TFloatPoint offset, const QString& data,
                                                                   bool printing) const {
    TFloatRect box = RectProperty().Rect.GetMillimeterRect();
    OffsetFloatRect(box, offset.X, offset.Y);
    const TBarCodeProperty& p = m_barCodeProperty;
    auto e = std::make_unique<TBarcodeGraphicsElement>(box, p.WideClass, p.StopChar, p.StartChar, p.CheckDigit,
                                                       p.ShowText, data, p.BackColor, p.Rotation, p.Symbology,
                                                       printing);
    // The constructor does not take the QR settings; without these lines the element would keep
    // its defaults.
    e->QrLevel = p.QrLevel;
    e->QrQuietZone = p.QrQuietZone;
    e->QrUtf8 = p.QrUtf8;
    return e;
}

void TDrawBarCode::PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext& context) {
    PrintBarcode(output, offset, BarcodeData(context));
}

void TDrawBarCode::PrintBarcode(IGraphicsOutput& output, TFloatPoint offset, const QString& data) {
    // Added before the outline so that the barcode's background cannot cover the line.
    output.addElement(MakeElement(offset, data, output.isPrinting()));
    if (m_lineProperty.Style == TPenStyle::Clear) return;
    // The outline: the box moved inwards by half the width, no filling.
    TFloatRect box = RectProperty().Rect.GetMillimeterRect();
    OffsetFloatRect(box, offset.X, offset.Y);
    TFillProperty noFill;
    noFill.Kind = TFillKind::Brush;
    noFill.BrushStyle = TBrushStyle::Clear;
    output.addElement(std::make_unique<TRectangleElement>(box, 0.0f, 0.0f, m_lineProperty, noFill, output.isPrinting()));
}

std::unique_ptr<TColorUndoInfo> TDrawBarCode::ChangeColor(TColor color, int part) {
    if (part == 0) return m_barCodeProperty.ChangeColor(color);
    if (part == 1) return m_lineProperty.ChangeColor(color);
    // An unknown part changes nothing and yields no undo record.
    return nullptr;
}

void TDrawBarCode::RestoreColor(const TColorUndoInfo& undo, int part) {
    if (part == 0) {
        // The record has to come from ChangeColor with the same part. A record of another type
        // makes the pointer cast null and throws before any colour is touched.
        const auto* record = dynamic_cast<const TBarColorUndoInfo*>(&undo);
        if (!record) throw EInvalidCast();
        m_barCodeProperty.RestoreColor(*record);
    } else if (part == 1) {
        const auto* record = dynamic_cast<const TLineColorUndoInfo*>(&undo);
        if (!record) throw EInvalidCast();
        m_lineProperty.RestoreColor(*record);
    }
}

TDrawPlainBarCode::TDrawPlainBarCode() : m_dataProperty(AddProperty<TBarCodeDataProperty>()) {}

const TDrawObjectClass& TDrawPlainBarCode::Class() {
    // Built on first use and kept, so each call returns the same object and its address can
    // identify the class.
    static const TDrawObjectClass cls{"TDrawPlainBarCode", &ConstructDrawObject<TDrawPlainBarCode>};
    return cls;
}
