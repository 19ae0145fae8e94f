/*
 * Implements the small document and editor pieces that the property-dialog tests run on. A spin
 * box signal makes an editor write into the property it was loaded with and call Changed, which
 * passes the edit on to the dialog's controller; Load goes the other way and mutes that signal
 * meanwhile. The box prints its fill property as one solid rectangle, so a colour change can be
 * seen in a rendered picture. The card registers itself as an observer of the card object for as
 * long as it lives.
 */
#include "PropEditTestKit.h"

#include "common/LabelSheet.h"
#include "document/properties/RectProperty.h"
#include "graphics/GraphicsOpe.h"

#include <QVBoxLayout>

namespace {

class TFillElement : public TRectGraphicsElement {
public:
    TFillElement(const TFloatRect& box, TColor color) : TRectGraphicsElement(box), m_color(color) {}
    void drawOn(IGraphicsContext& context) override {
        TCanvas& canvas = context.getCanvas();
        // The box is held in millimetres and converted only here, so the same element serves any
        // output scale.
        canvas.Brush = {m_color, TBrushStyle::Solid};
        canvas.FillRect(context.toDeviceRect(box));
    }

private:
    TColor m_color;
};

}  // namespace

const TPropertyClass& TTestFill::Class() {
    // Both tables are function statics: they are built on first use and keep one address, by which
    // classes are compared.
    static const TPropertyField fields[] = {property_fields::Value<&TTestFill::Color>("Color")};
    static const TPropertyClass cls{"TTestFill", true, &property_fields::Make<TTestFill>, fields};
    return cls;
}

const TDrawObjectClass& TTestBox::Class() {
    static const TDrawObjectClass cls{"TTestBox", &ConstructDrawObject<TTestBox>};
    return cls;
}

void TTestBox::PrintOn(IGraphicsOutput& output, TFloatPoint offset, const TDrawingContext&) {
    TFloatRect box = RectProperty().Rect.GetMillimeterRect();
    // The offset is in millimetres like the rectangle, so it is added after the conversion from
    // the card's units.
    OffsetFloatRect(box, offset.X, offset.Y);
    output.addElement(std::make_unique<TFillElement>(box, m_fill.Color));
}

const TDrawObjectClass& TTestPlain::Class() {
    static const TDrawObjectClass cls{"TTestPlain", &ConstructDrawObject<TTestPlain>};
    return cls;
}

TTestCard::TTestCard() {
    m_sheet = NewLabelSheet();
    // The pointer is borrowed from the sheet, which m_sheet keeps alive.
    m_card = &m_sheet->FrontCards().Items(0);
    m_card->AddObserver(this);
}

// The destructor's body runs before m_sheet is destroyed, so the card still exists when the
// observer is removed.
TTestCard::~TTestCard() { m_card->RemoveObserver(this); }

TTestBox* TTestCard::Put(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    auto box = std::make_unique<TTestBox>();
    box->RectProperty().Rect = TCoordRect(left, top, right, bottom);
    // The raw pointer is taken before the move empties the unique_ptr. The card owns the box from
    // then on.
    TTestBox* raw = box.get();
    m_card->Objects().Add(std::move(box));
    raw->SetCard(m_card);
    return raw;
}

TTestFillEditor::TTestFillEditor(QSpinBox* color, QCheckBox* valid)
    : TPropEditor(TTestFill::Class()), m_color(color), m_valid(valid) {
    // The spin box is also the context object, so the connection ends with it.
    QObject::connect(color, &QSpinBox::valueChanged, color, [this](int value) {
        // Ignores signals raised by Load and those that arrive while no property is attached.
        if (m_loading || !Property) return;
        static_cast<TTestFill*>(Property)->Color = static_cast<TColor>(value);
        Changed();
    });
}

void TTestFillEditor::Load(TObjProperty& property, TCardObject* card, TPropEditControl* controller) {
    TPropEditor::Load(property, card, controller);
    // setValue emits valueChanged when the number differs. Without the flag, merely opening the
    // dialog would count as a change by the user.
    m_loading = true;
    m_color->setValue(static_cast<int>(static_cast<TTestFill&>(property).Color));
    m_loading = false;
}

TTestLeftEditor::TTestLeftEditor(QSpinBox* left) : TPropEditor(TRectProperty::Class()), m_left(left) {
    QObject::connect(left, &QSpinBox::valueChanged, left, [this](int value) {
        if (m_loading || !Property) return;
        TCoordRect& r = static_cast<TRectProperty*>(Property)->Rect;
        // Shifts both edges by the difference: with the left edge at 1000, typing 1500 gives an
        // offset of 500, so the width is kept.
        r.Offset(value - r.Left().Value, 0);
        Changed();
    });
}

void TTestLeftEditor::Load(TObjProperty& property, TCardObject* card, TPropEditControl* controller) {
    TPropEditor::Load(property, card, controller);
    // Muted for the same reason as in the fill editor; here the signal would also shift the
    // rectangle.
    m_loading = true;
    m_left->setValue(static_cast<TRectProperty&>(property).Rect.Left().Value);
    m_loading = false;
}

TTestPanels::TTestPanels() {
    ++Made;
    auto* fillPage = new QWidget(&Form());
    auto* fillLayout = new QVBoxLayout(fillPage);
    auto* color = new QSpinBox(fillPage);
    color->setObjectName(QStringLiteral("ColorSpin"));
    // A spin box stops at 99 by default, which would clamp colours. This range takes every 24-bit
    // value.
    color->setRange(0, 0xFFFFFF);
    auto* valid = new QCheckBox(QStringLiteral(u"正しい入力"), fillPage);
    valid->setObjectName(QStringLiteral("ValidCheck"));
    valid->setChecked(true);
    fillLayout->addWidget(color);
    fillLayout->addWidget(valid);
    fillLayout->addStretch(1);
    // AddEditor takes ownership and returns the editor, so the member is only a borrowed pointer.
    FillEditor = &AddPanel(kFillCaption, fillPage).AddEditor(std::make_unique<TTestFillEditor>(color, valid));

    auto* posPage = new QWidget(&Form());
    auto* posLayout = new QVBoxLayout(posPage);
    auto* left = new QSpinBox(posPage);
    left->setObjectName(QStringLiteral("LeftSpin"));
    // Allows negative positions, since an object may start left of the card's origin.
    left->setRange(-100000, 100000);
    posLayout->addWidget(left);
    posLayout->addStretch(1);
    LeftEditor = &AddPanel(QString::fromUtf16(kPanelPositionSize), posPage).AddEditor(std::make_unique<TTestLeftEditor>(left));
}

void RegisterTestPanels(TPropPanelRegistry& registry) {
    // Only the names and a factory are handed over, so the widgets are not built until a panel is
    // needed.
    registry.RegisterForm({kFillCaption, QString::fromUtf16(kPanelPositionSize)}, [] { return std::make_unique<TTestPanels>(); });
}
