/*
 * Draws the merge objects from the values of the record that the drawing context stands on. Each
 * PrintOn asks its merge property for the value and passes it to the drawing code of its base
 * kind, or builds a picture element from it. Without a value it draws a placeholder, unless the
 * output is a printer. The image object also remembers the last bytes it decoded, and the install
 * function at the end ties the classes to their kind numbers.
 */
#include "merge/objects/DrawPutin.h"

#include "document/objects/DrawObjKinds.h"
#include "document/objects/DrawingContext.h"
#include "graphics/GraphicsOpe.h"
#include "graphics/HyperGraphic.h"
#include "graphics/Illust.h"
#include "merge/PutinInfo.h"

#include <algorithm>
#include <new>

namespace putin_objects {

TPutinInfo* InfoFor(const TDrawingContext& context) { return TPutinContext::InfoForRecord(context); }

// True with an empty list is possible as far as the callers are concerned: a value that exists but
// has no lines is not the same as no value, and the barcode handles the two differently.
bool FindValue(const TPutinProperty& property, const TDrawingContext& context, QStringList& lines) {
    lines.clear();
    TPutinInfo* info = InfoFor(context);
    return info && property.GetValue(*info, lines);
}

QString MacroPlaceholder() { return QStringLiteral(u"マクロ定義"); }
QString BarcodePlaceholder() { return QStringLiteral(u"差込ﾊﾞｰｺｰﾄﾞ"); }
QString ImagePlaceholder() { return QStringLiteral(u"差込画像"); }

// Compares the proportions by cross-multiplying, which avoids dividing by a box side of zero. An
// image of 300 × 100 in a box of 60 × 40 gives 12000 >= 6000, so it takes the full width, gets
// height 100 * 60 / 300 = 20 and moves down by 10. One of 100 × 200 gives 4000 < 12000, takes the
// full height, gets width 20 and moves right by 20. An image without a positive size gets the
// whole box.
TFloatRect FitKeepingRatio(const TFloatRect& box, int width, int height) {
    if (width <= 0 || height <= 0) return box;
    TFloatRect r = box;
    const double w = box.Width(), h = box.Height();
    if (double(width) * h >= double(height) * w) {
        const double fitted = double(height) * w / width;
        r.Top = static_cast<float>(box.Top + (h - fitted) / 2);
        r.Bottom = static_cast<float>(r.Top + fitted);
    } else {
        const double fitted = double(width) * h / height;
        r.Left = static_cast<float>(box.Left + (w - fitted) / 2);
        r.Right = static_cast<float>(r.Left + fitted);
    }
    return r;
}

}  // namespace putin_objects

using namespace putin_objects;

// ---------------------------------------------------------------------------------------------
// Merge text

TDrawPutin::TDrawPutin() : m_putinProperty(AddProperty<TPutinProperty>()) {}

const TDrawObjectClass& TDrawPutin::Class() {
    static const TDrawObjectClass cls{"TDrawPutin", &ConstructDrawObject<TDrawPutin>};
    return cls;
}

void TDrawPutin::PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext& context) {
    QStringList lines;
    if (FindValue(m_putinProperty, context, lines)) {
        PrintText(output, offset, context, lines);
        return;
    }
    // Runs before the printer test, so this part also reaches paper and only the placeholder is
    // held back. The call names the rectangle class directly and so bypasses any PrintOn of the
    // text base class.
    TDrawRectangle_Template::PrintOn(output, offset, context);
    if (output.isPrinting()) return;
    DrawInvalid(output, offset, m_putinProperty.useMacro ? MacroPlaceholder() : m_putinProperty.fieldName);
}

// ---------------------------------------------------------------------------------------------
// Merge barcode

TDrawPutinBarCode::TDrawPutinBarCode() : m_putinProperty(AddProperty<TPutinProperty>()) {}

const TDrawObjectClass& TDrawPutinBarCode::Class() {
    static const TDrawObjectClass cls{"TDrawPutinBarCode", &ConstructDrawObject<TDrawPutinBarCode>};
    return cls;
}

// Gives an empty string both for no value and for an empty first line. PrintOn has to tell these
// apart, so it calls FindValue itself.
QString TDrawPutinBarCode::BarcodeData(const TDrawingContext& context) const {
    QStringList lines;
    if (!FindValue(m_putinProperty, context, lines) || lines.isEmpty()) return {};
    return lines.first();
}

void TDrawPutinBarCode::PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext& context) {
    QStringList lines;
    if (FindValue(m_putinProperty, context, lines)) {
        // A value without lines is still a value: it goes on as an empty string and does not bring
        // up the placeholder.
        PrintBarcode(output, offset, lines.isEmpty() ? QString() : lines.first());
        return;
    }
    if (!output.isPrinting()) DrawInvalid(output, offset, BarcodePlaceholder());
}

// ---------------------------------------------------------------------------------------------
// Merge image

TDrawPutinIllust::TDrawPutinIllust()
    : m_illustProperty(AddProperty<TIllustProperty>()), m_putinProperty(AddProperty<TPutinProperty>()) {
    // Narrows the choice of fields to the image categories, as ImageFor reads the value as bytes
    // of a picture and not as text.
    m_putinProperty.allowedCategories = TPutinProperty::kImageCategories;
}

const TDrawObjectClass& TDrawPutinIllust::Class() {
    static const TDrawObjectClass cls{"TDrawPutinIllust", &ConstructDrawObject<TDrawPutinIllust>};
    return cls;
}

std::shared_ptr<TIllust> TDrawPutinIllust::ImageFor(const TDrawingContext& context) const {
    TPutinInfo* info = InfoFor(context);
    if (!info) return nullptr;
    const QByteArray blob = m_putinProperty.GetBlob(*info);
    if (blob.isEmpty()) return nullptr;
    // The kept image may be null: bytes that failed to decode are remembered as well, so they are
    // not tried again on each repaint.
    if (blob == m_lastBlob) return m_lastImage;
    std::shared_ptr<TIllust> image;
    try {
        image = std::make_shared<TIllust>(CreateGraphicFromBytes(blob));
        // A picture without a positive size counts as no value, so PrintOn shows the placeholder
        // for it.
        if (image->IsEmpty() || image->Width() <= 0 || image->Height() <= 0) image.reset();
    } catch (const Exception&) {  // data that is no picture we read: no value
        image.reset();
    } catch (const std::bad_alloc&) {
        image.reset();
    }
    // Bytes and picture must change together, since the comparison above takes one as proof of the
    // other. Both are mutable and written from a const method without a lock, so one object must
    // not be drawn by two threads at once.
    m_lastBlob = blob;
    m_lastImage = image;
    return image;
}

void TDrawPutinIllust::ReleaseResources() {
    TDrawImage::ReleaseResources();
    // The bytes have to go along with the picture. If they stayed, the next ImageFor for the same
    // record would match them and return the null picture instead of decoding again.
    m_lastBlob.clear();
    m_lastImage.reset();
}

void TDrawPutinIllust::PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext& context) {
    const std::shared_ptr<TIllust> image = ImageFor(context);
    if (!image) {
        if (!output.isPrinting()) DrawInvalid(output, offset, ImagePlaceholder());
        return;
    }
    TFloatRect box = RectProperty().Rect.GetMillimeterRect();
    // Moves only the local copy; the object's own rectangle keeps its place for the next drawing
    // at another offset.
    OffsetFloatRect(box, offset.X, offset.Y);
    if (m_illustProperty.KeepAspect) box = FitKeepingRatio(box, image->Width(), image->Height());
    output.addElement(std::make_unique<TRefGraphicElement>(box, image, m_illustProperty.TransparentBack ? 1 : 0));
}

// ---------------------------------------------------------------------------------------------

void InstallMergeObjectKinds() {
    // The first argument is the kind number the object is registered under, not a running count: 9
    // is not provided here.
    ProvideDrawObjKind(8, TDrawPutin::Class());
    ProvideDrawObjKind(10, TDrawPutinBarCode::Class());
    ProvideDrawObjKind(11, TDrawPutinIllust::Class());
}
