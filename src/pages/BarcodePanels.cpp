/*
 * Builds the barcode property pages and ties their controls to the barcode and data properties. A
 * user's change goes through UserEdit() into the property, while Refresh() copies the property
 * back into the controls. Picking a symbology or refreshing also runs UpdateState(), which adjusts
 * the dependent controls and asks the data editor to check its text again. The two editors find
 * each other through DialogController, so each copes with the other being absent.
 * TBarcodePropPanels lays both out on two pages, and the registration functions make the form
 * known to the registry.
 */
#include "pages/BarcodePanels.h"
#include "pages/PageLayout.h"

#include "controls/ColorBox.h"
#include "document/barcode/BarcodeEncoder.h"
#include "document/properties/BarCodeProperty.h"
#include "editor/PropEditor.h"
#include "graphics/Color.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QStyle>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QComboBox* MakeList(QWidget* parent, const char* name, const QStringList& items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    return box;
}

// A disabled list gets the window-face colour.
void EnableList(QComboBox* box, bool enabled) {
    box->setEnabled(enabled);
    QPalette p = box->palette();
    // Both colours come from the style's standard palette, not from the box's own, whose Base may
    // already have been replaced by an earlier call.
    p.setColor(QPalette::Base, enabled ? box->style()->standardPalette().color(QPalette::Base)
                                       : box->style()->standardPalette().color(QPalette::Window));
    box->setPalette(p);
}

void SetItems(QComboBox* box, const QStringList& items) {
    // A list that already has the same texts is left alone, so it is not emptied and refilled at
    // each update.
    if (box->count() == items.size()) {
        bool same = true;
        for (int i = 0; i < items.size(); ++i) same &= box->itemText(i) == items.at(i);
        if (same) return;
    }
    box->clear();
    box->addItems(items);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TBarCodePropEditor

TBarCodePropEditor::TBarCodePropEditor(QWidget* parent) : TShapePropEditor(TBarCodeProperty::Class()) {
    QGroupBox* group = MakePanelGroup(parent, QStringLiteral(u"バーコード"), "BarCodeGroup");
    QGridLayout* g = MakePanelGrid(group);
    // The chosen index is stored directly as Symbology, so the order of SymbologyNames() has to
    // follow the bs constants.
    m_symbology = MakeList(group, "SymbologyList", SymbologyNames());
    AddPanelRow(g, 0, QStringLiteral(u"種類(&K)"), m_symbology);
    // The index is the stored rotation in quarter turns, so 2 means 180 degrees.
    m_rotation = MakeList(group, "RotationList",
                          {QStringLiteral(u"0度"), QStringLiteral(u"90度"), QStringLiteral(u"180度"), QStringLiteral(u"270度")});
    AddPanelRow(g, 1, QStringLiteral(u"回転(&R)"), m_rotation);
    m_backColor = new TColorBox(group);
    m_backColor->setObjectName(QStringLiteral("BackColorBox"));
    m_backColor->SetAllowNone(true);
    AddPanelRow(g, 2, QStringLiteral(u"背景色(&C)"), m_backColor);
    m_showText = new QCheckBox(QStringLiteral(u"OCR文字(&O)"), group);
    m_showText->setObjectName(QStringLiteral("ShowTextCheck"));
    g->addWidget(m_showText, 3, 1);
    m_checkDigit = new QCheckBox(QStringLiteral(u"ﾁｪｯｸｷｬﾗｸﾀ自動計算(&D)"), group);
    m_checkDigit->setObjectName(QStringLiteral("CheckDigitCheck"));
    g->addWidget(m_checkDigit, 4, 1);
    auto* startStop = new QWidget(group);
    auto* ss = new QHBoxLayout(startStop);
    ss->setContentsMargins(0, 0, 0, 0);
    // Both lists start empty; UpdateState() fills them, as their letters depend on the symbology.
    m_start = MakeList(startStop, "StartCharList", {});
    m_stop = MakeList(startStop, "StopCharList", {});
    ss->addWidget(m_start);
    ss->addWidget(m_stop);
    AddPanelRow(g, 5, QStringLiteral(u"ｽﾀｰﾄ･ｽﾄｯﾌﾟ(&S)"), startStop);
    m_wide = MakeList(group, "WideClassList", WideClassNames());
    AddPanelRow(g, 6, QStringLiteral(u"線太さ(&W)"), m_wide);
    // Only the main group becomes this editor's widget. The QR group built below is reached
    // through QrGroup(), and the form places it separately.
    SetWidget(group);
    // QR Code's own settings, in a group of their own below.
    QGroupBox* qr = MakePanelGroup(parent, QStringLiteral(u"QRコード"), "QrGroup");
    QGridLayout* q = MakePanelGrid(qr);
    // The position in this list is the stored QrLevel: 0 for L up to 3 for H. Reordering the items
    // would change the meaning of stored values.
    m_qrLevel = MakeList(qr, "QrLevelList",
                         {QStringLiteral("L (7%)"), QStringLiteral("M (15%)"), QStringLiteral("Q (25%)"), QStringLiteral("H (30%)")});
    AddPanelRow(q, 0, QStringLiteral(u"誤り訂正(&E)"), m_qrLevel);
    m_qrQuiet = new QSpinBox(qr);
    m_qrQuiet->setObjectName(QStringLiteral("QrQuietZoneSpin"));
    m_qrQuiet->setRange(0, 15);
    m_qrQuiet->setSuffix(QStringLiteral(u" ｾﾙ"));
    AddPanelRow(q, 1, QStringLiteral(u"余白(&Q)"), m_qrQuiet);
    m_qrMode = MakeList(qr, "QrModeList", {QStringLiteral("Shift-JIS"), QStringLiteral("UTF-8")});
    AddPanelRow(q, 2, QStringLiteral(u"文字コード(&M)"), m_qrMode);
    m_qrGroup = qr;

    // QComboBox emits activated when the user picks an item, not on setCurrentIndex(), so
    // Refresh() does not come back through these handlers. The symbology is stored before
    // UpdateState(), which reads it from the property.
    QObject::connect(m_symbology, &QComboBox::activated, Context(), [this](int i) {
        UserEdit([this, i] {
            BarCode().Symbology = i;
            UpdateState();
        });
    });
    QObject::connect(m_rotation, &QComboBox::activated, Context(),
                     [this](int i) { UserEdit([this, i] { BarCode().Rotation = i; }); });
    QObject::connect(m_backColor, &TColorBox::Changed, Context(), [this] {
        // An empty colour box is stored as clNone, the value Refresh() turns back into SetNone().
        UserEdit([this] { BarCode().BackColor = m_backColor->IsNone() ? clNone : QColorToColor(m_backColor->Color()); });
    });
    // The clicked signal, unlike toggled, is not emitted by setChecked(), so loading the property
    // does not count as a click.
    QObject::connect(m_showText, &QCheckBox::clicked, Context(),
                     [this](bool on) { UserEdit([this, on] { BarCode().ShowText = on; }); });
    QObject::connect(m_checkDigit, &QCheckBox::clicked, Context(),
                     [this](bool on) { UserEdit([this, on] { BarCode().CheckDigit = on; }); });
    QObject::connect(m_start, &QComboBox::activated, Context(), [this](int i) {
        // Each item is a single letter, so its first character is the whole value.
        UserEdit([this, i] { BarCode().StartChar = m_start->itemText(i).at(0); });
    });
    QObject::connect(m_stop, &QComboBox::activated, Context(), [this](int i) {
        UserEdit([this, i] { BarCode().StopChar = m_stop->itemText(i).at(0); });
    });
    QObject::connect(m_wide, &QComboBox::activated, Context(),
                     [this](int i) { UserEdit([this, i] { BarCode().WideClass = i; }); });
    QObject::connect(m_qrLevel, &QComboBox::activated, Context(),
                     [this](int i) { UserEdit([this, i] { BarCode().QrLevel = i; }); });
    // QSpinBox emits valueChanged for setValue() as well, so this handler also runs when Refresh()
    // shows a different number.
    QObject::connect(m_qrQuiet, &QSpinBox::valueChanged, Context(),
                     [this](int v) { UserEdit([this, v] { BarCode().QrQuietZone = v; }); });
    QObject::connect(m_qrMode, &QComboBox::activated, Context(),
                     [this](int i) { UserEdit([this, i] { BarCode().QrUtf8 = i == 1; }); });
}

// The cast depends on the constructor having named TBarCodeProperty as the edited class. Property
// must be set before this is called.
TBarCodeProperty& TBarCodePropEditor::BarCode() const { return static_cast<TBarCodeProperty&>(*Property); }

void TBarCodePropEditor::Refresh() {
    const TBarCodeProperty& p = BarCode();
    m_symbology->setCurrentIndex(p.Symbology);
    // The mask keeps the index within the four items: a stored 5 shows as 1, 90 degrees.
    m_rotation->setCurrentIndex(p.Rotation & 3);
    if (p.BackColor == clNone) m_backColor->SetNone();
    else m_backColor->SetColor(ColorToQColor(p.BackColor));
    m_showText->setChecked(p.ShowText);
    m_checkDigit->setChecked(p.CheckDigit);
    m_qrLevel->setCurrentIndex(p.QrLevel);
    m_qrQuiet->setValue(p.QrQuietZone);
    m_qrMode->setCurrentIndex(p.QrUtf8 ? 1 : 0);
    // Comes last because it fills the start and stop lists and selects the line width, which the
    // lines above leave out.
    UpdateState();
}

void TBarCodePropEditor::UpdateState() {
    TBarCodeProperty& p = BarCode();
    const int s = p.Symbology;
    m_showText->setEnabled(s != bsCustomer && s != bsQRCode);
    m_checkDigit->setEnabled(s == bsITF || s == bsNW7 || s == bsCode39);
    const QStringList abcd{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    // The start list: the stored character is selected, or the first item, which is stored.
    auto bindList = [](QComboBox* box, const QStringList& items, QChar& stored) {
        SetItems(box, items);
        int index = stored.isNull() ? -1 : items.indexOf(QString(stored.toUpper()));
        if (index < 0) index = 0;
        box->setCurrentIndex(index);
        stored = items.at(index).at(0);
        EnableList(box, true);
    };
    if (s == bsNW7 || s == bsCode128) {
        bindList(m_start, s == bsNW7 ? abcd : abcd.mid(0, 3), p.StartChar);
    } else {
        // Only the list is emptied. The stored character stays in the property and is looked up
        // again when a symbology with start characters returns.
        m_start->clear();
        EnableList(m_start, false);
    }
    if (s == bsNW7) {
        bindList(m_stop, abcd, p.StopChar);
    } else {
        m_stop->clear();
        EnableList(m_stop, false);
    }
    const bool wide = s == bsITF || s == bsCode39;
    EnableList(m_wide, wide);
    // Index -1 shows a blank box while WideClass keeps its value, so returning to ITF or Code39
    // shows the earlier width again.
    m_wide->setCurrentIndex(wide ? p.WideClass : -1);
    const bool qr = s == bsQRCode;
    EnableList(m_qrLevel, qr);
    m_qrQuiet->setEnabled(qr);
    EnableList(m_qrMode, qr);
    // The message under the data depends on the symbology and the start and stop characters, so it
    // is renewed after those have settled. Without a controller or a data editor there is nothing
    // to update.
    if (auto* data = DialogController ? DialogController->FindEditor<TBarCodeDataPropEditor>() : nullptr)
        data->UpdateCheck();
}

// ---------------------------------------------------------------------------------------------
// TBarCodeDataPropEditor

TBarCodeDataPropEditor::TBarCodeDataPropEditor(QWidget* parent) : TShapePropEditor(TBarCodeDataProperty::Class()) {
    QGroupBox* group = MakePanelGroup(parent, QStringLiteral(u"データ"), "BarCodeDataGroup");
    auto* layout = new QVBoxLayout(group);
    m_edit = new QLineEdit(group);
    m_edit->setObjectName(QStringLiteral("DataEdit"));
    m_check = new QLabel(group);
    m_check->setObjectName(QStringLiteral("DataCheckLabel"));
    m_check->setStyleSheet(QStringLiteral("color: #c00000"));
    layout->addWidget(m_edit);
    layout->addWidget(m_check);
    SetWidget(group);
    // QLineEdit emits textEdited for the user's typing but not for setText(), so Refresh() does
    // not store the text again. The new text goes into the property first, because UpdateCheck()
    // reads it from there.
    QObject::connect(m_edit, &QLineEdit::textEdited, Context(), [this](const QString& text) {
        UserEdit([this, text] {
            Data().Data = text;
            UpdateCheck();
        });
    });
}

TBarCodeDataProperty& TBarCodeDataPropEditor::Data() const { return static_cast<TBarCodeDataProperty&>(*Property); }

void TBarCodeDataPropEditor::Refresh() {
    m_edit->setText(Data().Data);
    UpdateCheck();
}

QString TBarCodeDataPropEditor::CheckMessage(int symbology, const QString& data, bool checkDigit, QChar start,
                                             QChar stop) {
    // Empty data gets its own message and never reaches the encoder.
    if (data.isEmpty()) return QStringLiteral(u"データがありません（印刷されません）");
    // Runs the real encoder on a request holding just the values that were passed in; the
    // remaining fields keep their defaults.
    TBarcodeRequest r;
    r.Symbology = symbology;
    r.Data = data;
    r.CheckDigit = checkDigit;
    r.StartChar = start;
    r.StopChar = stop;
    const TBarcodeSymbol s = EncodeBarcode(r);
    // Refusal is tested before bad characters, so data with both results shows the stronger
    // message.
    if (s.Refused) return QStringLiteral(u"このデータはバーコードにできません");
    if (s.BadChars) return QStringLiteral(u"使えない文字が含まれています");
    return {};
}

void TBarCodeDataPropEditor::UpdateCheck() {
    // The settings editor can call this while no data property is attached, and Data() would then
    // dereference null.
    if (!Property) return;
    const auto* settings = DialogController ? DialogController->FindEditor<TBarCodePropEditor>() : nullptr;
    // Without a settings editor that has a property there is no symbology to check against, and
    // the label is cleared.
    const TBarCodeProperty* p = settings && settings->Property ? &settings->BarCode() : nullptr;
    m_check->setText(p ? CheckMessage(p->Symbology, Data().Data, p->CheckDigit, p->StartChar, p->StopChar) : QString());
}

// ---------------------------------------------------------------------------------------------

TBarcodePropPanels::TBarcodePropPanels() {
    // The settings and the data on the first page (the preview beside them shows the symbol as
    // it is typed); QR Code's settings and the outline on the second.
    QWidget* page = MakePanelPage(Form(), "PlainBarCodePage");
    QWidget* more = MakePanelPage(Form(), "BarCodeDetailPage");
    auto settings = std::make_unique<TBarCodePropEditor>(page);
    auto data = std::make_unique<TBarCodeDataPropEditor>(page);
    auto outline = std::make_unique<TLinePropEditor>(more, true);
    page->layout()->addWidget(settings->Widget());
    page->layout()->addWidget(data->Widget());
    static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
    // The settings editor created this group on the first page; it moves to the second here, while
    // the editor still handles its signals.
    settings->QrGroup()->setParent(more);
    more->layout()->addWidget(settings->QrGroup());
    more->layout()->addWidget(outline->Widget());
    static_cast<QVBoxLayout*>(more->layout())->addStretch(1);
    TPropEditorPanel& panel = AddPanel(QString::fromUtf16(kPanelPlainBarCode), page);
    // AddEditor() takes over the unique_ptr, which is empty afterwards, so the widgets had to be
    // laid out before this. The members keep plain pointers to the editors and do not own them.
    BarCodeEditor = &panel.AddEditor(std::move(settings));
    DataEditor = &panel.AddEditor(std::move(data));
    OutlineEditor = &AddPanel(QString::fromUtf16(kPanelBarCodeDetail), more).AddEditor(std::move(outline));
}

void RegisterBarcodePanelForms(TPropPanelRegistry& registry) {
    // The names are the same constants the form's constructor passes to AddPanel(), so both places
    // must change together. The lambda makes a new form at each call.
    registry.RegisterForm({QString::fromUtf16(kPanelPlainBarCode), QString::fromUtf16(kPanelBarCodeDetail)},
                          [] { return std::make_unique<TBarcodePropPanels>(); });
    // Lists the tabs for this object class in order. The last, position and size, is not one of
    // the panels TBarcodePropPanels adds.
    registry.RegisterPanelSet(QStringLiteral("TDrawPlainBarCode"),
                              {QString::fromUtf16(kPanelPlainBarCode), QString::fromUtf16(kPanelBarCodeDetail),
                               QString::fromUtf16(kPanelPositionSize)});
}

void RegisterBarcodePanelForms() { RegisterBarcodePanelForms(PropPanelRegistry()); }
