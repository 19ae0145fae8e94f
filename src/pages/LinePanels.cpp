/*
 * Builds the two pages of the line form: the stroke with the arrowheads, and the two end points.
 * Each editor works on the Property loaded into it: Refresh shows its values, and the handlers
 * write back to it. End points are additionally held to the card's extent by Cap. The form's
 * constructor creates the editors, places their widgets, then hands them to panels and keeps plain
 * pointers.
 */
#include "pages/LinePanels.h"
#include "pages/PageLayout.h"

#include "document/properties/ArrowProperty.h"
#include "document/properties/StEdProperty.h"
#include "foundation/ui/CoordEditor.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Only an upper limit: with an extent of 900, a value of 1000 becomes 900, while smaller values,
// negatives included, stay. An extent of 0 or less means no limit, so 1000 stays 1000.
void CapValue(TCoordValue& v, int32_t extent) {
    if (extent > 0 && v.Value > extent) v.Value = extent;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TStEdPropEditor

TStEdPropEditor::TStEdPropEditor(QWidget* parent) : TShapePropEditor(TStEdProperty::Class()) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("StEdEditor"));
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // All four rows get the same callback, and each run of it checks both points, not just one
    // coordinate.
    const auto cap = [this] { Cap(); };

    QGroupBox* start = MakePanelGroup(widget, QStringLiteral(u"始点位置"), "StartGroup");
    QGridLayout* g = MakePanelGrid(start);
    m_startX = AddLength(g, 0, QStringLiteral(u"左から(&L)"), "StartXPanel", cap);
    m_startY = AddLength(g, 1, QStringLiteral(u"上から(&T)"), "StartYPanel", cap);
    QGroupBox* end = MakePanelGroup(widget, QStringLiteral(u"終点位置"), "EndGroup");
    g = MakePanelGrid(end);
    m_endX = AddLength(g, 0, QStringLiteral(u"左から(&R)"), "EndXPanel", cap);
    m_endY = AddLength(g, 1, QStringLiteral(u"上から(&B)"), "EndYPanel", cap);
    layout->addWidget(start);
    layout->addWidget(end);
    SetWidget(widget);
}

TStEdProperty& TStEdPropEditor::StEd() const { return static_cast<TStEdProperty&>(*Property); }

void TStEdPropEditor::Refresh() {
    TStEdProperty& p = StEd();
    // The editors are given the addresses of the property's own coordinates, which is why StEd()
    // is held by non-const reference.
    m_startX->SetValue(&p.Start.X);
    m_startY->SetValue(&p.Start.Y);
    m_endX->SetValue(&p.End.X);
    m_endY->SetValue(&p.End.Y);
}

void TStEdPropEditor::Cap() {
    TStEdProperty& p = StEd();
    CapValue(p.Start.X, CardWidth);
    CapValue(p.End.X, CardWidth);
    CapValue(p.Start.Y, CardHeight);
    CapValue(p.End.Y, CardHeight);
    // Comes after the four caps so that the lengths are shown with their final values.
    ShowLengths();
}

// ---------------------------------------------------------------------------------------------
// TArrowPropEditor

TArrowPropEditor::TArrowPropEditor(QWidget* parent) : TShapePropEditor(TArrowProperty::Class()) {
    auto* widget = MakePanelGroup(parent, QStringLiteral(u"矢印設定"), "ArrowEditor");
    QGridLayout* g = MakePanelGrid(widget);
    auto* kinds = new QHBoxLayout;
    kinds->setSpacing(10);
    m_kind = new QButtonGroup(widget);
    // The position in this table becomes the button id, which is cast straight to TArrowKind, so
    // the order has to match the enum's values. Id 2, for example, is 終点.
    const struct {
        const char16_t* caption;
        const char* name;
    } radios[] = {{u"なし", "ArrowNone"}, {u"始点", "ArrowStart"}, {u"終点", "ArrowEnd"}, {u"両方", "ArrowBoth"}};
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf16(radios[i].caption), widget);
        radio->setObjectName(QString::fromLatin1(radios[i].name));
        m_kind->addButton(radio, i);
        kinds->addWidget(radio);
    }
    kinds->addStretch(1);
    g->addLayout(kinds, 0, 0, 1, 3);
    m_length = AddLength(g, 1, QStringLiteral(u"長さ(&L)"), "ArrowLengthPanel", nullptr);

    auto* angleLabel = new QLabel(QStringLiteral(u"角度(&A)"), widget);
    auto* angleRow = new QHBoxLayout;
    angleRow->setSpacing(4);
    m_angle = new QSpinBox(widget);
    m_angle->setObjectName(QStringLiteral("ArrowAngleSpin"));
    m_angle->setRange(0, 180);
    m_angle->setFixedWidth(64);
    angleLabel->setBuddy(m_angle);
    m_angleLabel = new QLabel(QStringLiteral(u"度"), widget);
    angleRow->addWidget(m_angle);
    angleRow->addWidget(m_angleLabel);
    angleRow->addStretch(1);
    g->addWidget(angleLabel, 2, 0);
    g->addLayout(angleRow, 2, 1);

    QObject::connect(m_kind, &QButtonGroup::idClicked, Context(), [this](int id) {
        // Clicking the kind already chosen is not an edit. Refresh does not come through here,
        // because idClicked reports clicks and not setChecked.
        if (!Property || Arrow().ArrowKind == static_cast<TArrowKind>(id)) return;
        UserEdit([&] {
            Arrow().ArrowKind = static_cast<TArrowKind>(id);
            UpdateEnabled();
        });
    });
    QObject::connect(m_angle, &QSpinBox::valueChanged, Context(), [this](int value) {
        UserEdit([&] { Arrow().ArrowAngle = value; });
    });
    SetWidget(widget);
}

TArrowProperty& TArrowPropEditor::Arrow() const { return static_cast<TArrowProperty&>(*Property); }

void TArrowPropEditor::Refresh() {
    TArrowProperty& arrow = Arrow();
    // button() gives null for a kind outside the four ids, and the radios then stay as they were.
    if (QAbstractButton* radio = m_kind->button(static_cast<int>(arrow.ArrowKind))) radio->setChecked(true);
    m_length->SetValue(&arrow.ArrowLength);
    m_angle->setValue(arrow.ArrowAngle);
    UpdateEnabled();
}

void TArrowPropEditor::UpdateEnabled() {
    const bool arrows = Property && Arrow().ArrowKind != TArrowKind::None;
    m_length->SetEnabled(arrows);
    m_angle->setEnabled(arrows);
    m_angleLabel->setEnabled(arrows);
}

// ---------------------------------------------------------------------------------------------
// TLinePropPanels

TLinePropPanels::TLinePropPanels() {
    QWidget* linePage = MakePanelPage(Form(), "LineArrowPage");
    auto line = std::make_unique<TLinePropEditor>(linePage, false, QStringLiteral(u"線"));
    auto arrow = std::make_unique<TArrowPropEditor>(linePage);
    auto* layout = static_cast<QVBoxLayout*>(linePage->layout());
    layout->addWidget(line->Widget());
    layout->addWidget(arrow->Widget());
    auto* defaults = new QPushButton(QStringLiteral(u"既定値に戻す"), linePage);
    defaults->setObjectName(QStringLiteral("DefaultBtn"));
    layout->addWidget(defaults, 0, Qt::AlignRight);
    layout->addStretch(1);
    TPropEditorPanel& panel = AddPanel(QString::fromUtf16(kPanelLineArrow), linePage);
    LineEditor = &panel.AddEditor(std::move(line));
    ArrowEditor = &panel.AddEditor(std::move(arrow));
    // The button is the connection's context, so the connection ends with it; the captured panel
    // has to live at least as long. Only this panel is passed, so the end points, which sit in
    // another panel, are not handed over.
    QObject::connect(defaults, &QPushButton::clicked, defaults, [&panel] { RestoreDefaultStyles(panel); });

    QWidget* stEdPage = MakePanelPage(Form(), "StartEndPage");
    auto stEd = std::make_unique<TStEdPropEditor>(stEdPage);
    stEdPage->layout()->addWidget(stEd->Widget());
    // addStretch belongs to the box layout and not to QLayout, so the cast relies on MakePanelPage
    // giving the page a QVBoxLayout.
    static_cast<QVBoxLayout*>(stEdPage->layout())->addStretch(1);
    StEdEditor = &AddPanel(QString::fromUtf16(kPanelStartEnd), stEdPage).AddEditor(std::move(stEd));
}
