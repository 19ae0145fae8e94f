/*
 * Edits the geometry, fill, outline and corner rounding of an object, and builds the rectangle's
 * property form from those editors. Load attaches a property and Refresh copies it into the
 * controls while a loading flag is set. A change by the user goes through UserEdit, which writes
 * it into the property, brings dependent controls in line and then reports Changed. Length fields
 * are bound by pointer to the coordinates they show, so their callbacks only correct what depends
 * on the typed number, and Refresh has to bind them again on each load.
 */
#include "pages/RectPanels.h"
#include "pages/PageLayout.h"

#include "controls/ColorBox.h"
#include "document/objects/DrawObjManager.h"
#include "document/properties/FillProperty.h"
#include "document/properties/LineProperty.h"
#include "document/properties/RectProperty.h"
#include "document/properties/RoundProperty.h"
#include "pages/ShapeSamples.h"
#include "foundation/ui/CoordEditor.h"
#include "foundation/ui/PaintablePanel.h"
#include "graphics/Color.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

constexpr QSize kLengthHost{116, 26};
constexpr QSize kPenSample{64, 12};
constexpr QSize kBrushSample{44, 14};

// Differences and sums of coordinates are worked out in 64 bits and brought back here: 2000000000
// - (-2000000000) is 4000000000 and becomes 2147483647 instead of wrapping to a negative number.
int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

QString NoneItem() { return QStringLiteral(u"  なし"); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TShapePropEditor

TShapePropEditor::~TShapePropEditor() {
    // The length fields belong to the form's widgets and can outlive this editor, while their
    // OnChange holds a pointer to it, so the callback is removed here. A QPointer is null when the
    // field went first.
    for (const QPointer<TCoordEditor>& length : m_lengths)
        if (length) length->OnChange = nullptr;
}

// The base call comes first because Refresh reads through Property. The guard makes UserEdit
// ignore the signals the controls send while they are filled, so loading is not reported as an
// edit.
void TShapePropEditor::Load(TObjProperty& property, TCardObject* card, TPropEditControl* controller) {
    TPropEditor::Load(property, card, controller);
    const TScopedLoading loading(*this);
    Refresh();
}

bool TShapePropEditor::Validate() {
    for (const QPointer<TCoordEditor>& length : m_lengths)
        if (length && length->Value() && !length->Validate()) return false;
    return true;
}

// The way in for edits by the user. It does nothing while controls are being filled or before a
// property is attached. The inner block ends before Changed, so the guard is already off when the
// edit is reported.
void TShapePropEditor::UserEdit(const std::function<void()>& edit) {
    if (m_loading || !Property) return;
    {
        const TScopedLoading loading(*this);  // what edit shows in the controls is no new edit
        edit();
    }
    Changed();
}

// Keeps a QPointer to the new field for Validate, ShowLengths and the destructor. When onChange
// runs, the new number is already in the bound coordinate. An empty onChange is allowed: the edit
// is still reported through UserEdit.
TCoordEditor* TShapePropEditor::AddLength(QGridLayout* grid, int row, const QString& caption, const char* hostName,
                                          std::function<void()> onChange) {
    auto* host = new QFrame(grid->parentWidget());
    host->setObjectName(QString::fromLatin1(hostName));
    host->setFixedSize(kLengthHost);
    auto* editor = new TCoordEditor(host);
    editor->OnChange = [this, onChange = std::move(onChange)](TCoordEditor&) {
        UserEdit([&] {
            if (onChange) onChange();
        });
    };
    AddPanelRow(grid, row, caption, host);
    m_lengths.emplace_back(editor);
    return editor;
}

// Giving a field its own value pointer again makes it show the number that is there now. This is
// needed after code has changed a coordinate the field is bound to.
void TShapePropEditor::ShowLengths() {
    for (const QPointer<TCoordEditor>& length : m_lengths)
        if (length) length->SetValue(length->Value());
}

// ---------------------------------------------------------------------------------------------
// TRectPropEditor

TRectPropEditor::TRectPropEditor(QWidget* parent) : TShapePropEditor(TRectProperty::Class()) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("RectEditor"));
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    QGroupBox* topLeft = MakePanelGroup(widget, QStringLiteral(u"左上位置"), "TopLeftGroup");
    QGridLayout* g = MakePanelGrid(topLeft);
    m_left = AddLength(g, 0, QStringLiteral(u"左から(&L)"), "LeftPanel", [this] { Horizontal(TEdited::Start); });
    m_top = AddLength(g, 1, QStringLiteral(u"上から(&T)"), "TopPanel", [this] { Vertical(TEdited::Start); });

    QGroupBox* bottomRight = MakePanelGroup(widget, QStringLiteral(u"右下位置"), "BottomRightGroup");
    g = MakePanelGrid(bottomRight);
    m_right = AddLength(g, 0, QStringLiteral(u"左から(&R)"), "RightPanel", [this] { Horizontal(TEdited::End); });
    m_bottom = AddLength(g, 1, QStringLiteral(u"上から(&B)"), "BottomPanel", [this] { Vertical(TEdited::End); });

    QGroupBox* size = MakePanelGroup(widget, QStringLiteral(u"サイズ"), "SizeGroup");
    g = MakePanelGrid(size);
    m_widthEd = AddLength(g, 0, QStringLiteral(u"幅(&W)"), "WidthPanel", [this] { Horizontal(TEdited::Size); });
    m_heightEd = AddLength(g, 1, QStringLiteral(u"高さ(&H)"), "HeightPanel", [this] { Vertical(TEdited::Size); });

    layout->addWidget(topLeft);
    layout->addWidget(bottomRight);
    layout->addWidget(size);
    SetWidget(widget);
}

TRectProperty& TRectPropEditor::Rect() const { return static_cast<TRectProperty&>(*Property); }

// Four fields write straight into the property's rectangle. Width and height live in m_width and
// m_height, so an edit of them reaches the rectangle through AdjustAxis. The pointers must be set
// again when another property is loaded.
void TRectPropEditor::Bind() {
    TCoordRect& r = Rect().Rect;
    m_left->SetValue(&r.Left());
    m_top->SetValue(&r.Top());
    m_right->SetValue(&r.Right());
    m_bottom->SetValue(&r.Bottom());
    m_widthEd->SetValue(&m_width);
    m_heightEd->SetValue(&m_height);
}

void TRectPropEditor::Refresh() {
    const TCoordRect& r = Rect().Rect;
    m_width.Value = Clamp32(int64_t(r.Right().Value) - r.Left().Value);
    m_height.Value = Clamp32(int64_t(r.Bottom().Value) - r.Top().Value);
    Bind();
}

namespace {

// One axis of the position page: start (left or top), size, end (right or bottom), bounded by
// the card's extent on that axis (no bound without a card).
void AdjustAxis(TCoordValue& start, TCoordValue& size, TCoordValue& end, int64_t extent, int edited) {
    // These numbers must match the order of TEdited, which the callers cast to int.
    enum { kStart, kSize, kEnd };
    // A typed end leaves the start alone and changes the size. With start 1000 and extent 9100, an
    // end of 9500 becomes 9100 with size 8100, and an end of 800 becomes 1000 with size 0.
    if (edited == kEnd) {
        int64_t e = end.Value;
        if (e < start.Value) e = start.Value;
        if (extent > 0 && e > extent) e = extent;
        end.Value = Clamp32(e);
        size.Value = Clamp32(int64_t(end.Value) - start.Value);
        return;
    }
    int64_t s = start.Value, n = size.Value;
    // If start plus size passes the extent, a typed start is moved back and the size kept, while a
    // typed size is cut and the start kept. With extent 9100, start 8000 and size 2000 this gives
    // start 7100 or size 1100; the end is 9100 either way. A typed start is not moved back below
    // 0, so a size larger than the extent still reaches past it.
    if (extent > 0 && s + n > extent) {
        if (edited == kStart)
            s = std::max<int64_t>(0, extent - n);
        else
            n = std::max<int64_t>(0, extent - s);
    }
    start.Value = Clamp32(s);
    size.Value = Clamp32(n);
    end.Value = Clamp32(s + n);
}

}  // namespace

void TRectPropEditor::Horizontal(TEdited edited) {
    TCoordRect& r = Rect().Rect;
    AdjustAxis(r.Left(), m_width, r.Right(), CardWidth, static_cast<int>(edited));
    ShowLengths();
}

void TRectPropEditor::Vertical(TEdited edited) {
    TCoordRect& r = Rect().Rect;
    AdjustAxis(r.Top(), m_height, r.Bottom(), CardHeight, static_cast<int>(edited));
    ShowLengths();
}

// ---------------------------------------------------------------------------------------------
// TFillPropEditor

const TBrushStyle TFillPropEditor::kBrushOrder[8] = {
    TBrushStyle::Solid,     TBrushStyle::Horizontal, TBrushStyle::Vertical, TBrushStyle::FDiagonal,
    TBrushStyle::BDiagonal, TBrushStyle::Cross,      TBrushStyle::DiagCross, TBrushStyle::Clear,
};

namespace {

// Row of a style in the pattern list, such as 2 for Vertical. A style that is not in kBrushOrder
// gets row 7, the row of Clear.
int BrushIndex(TBrushStyle style) {
    const auto* end = std::end(TFillPropEditor::kBrushOrder);
    const auto* it = std::find(std::begin(TFillPropEditor::kBrushOrder), end, style);
    return it == end ? 7 : static_cast<int>(it - std::begin(TFillPropEditor::kBrushOrder));
}

QToolButton* MakeSpeedButton(QWidget* parent, const QString& caption, const char* name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setCheckable(true);
    // Auto-exclusive buttons under one parent release each other. A click on the button that is
    // already down still sends clicked, which is why the handlers compare the kind first.
    b->setAutoExclusive(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(96);
    return b;
}

}  // namespace

TFillPropEditor::TFillPropEditor(QWidget* parent) : TShapePropEditor(TFillProperty::Class()) {
    auto* widget = MakePanelGroup(parent, QString(), "FillEditor");
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    m_plainBtn = MakeSpeedButton(widget, QStringLiteral(u"塗り込み"), "PlainBtn");
    m_gradBtn = MakeSpeedButton(widget, QStringLiteral(u"グラデーション"), "GradBtn");
    buttons->addWidget(m_plainBtn);
    buttons->addWidget(m_gradBtn);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    m_pages = new QStackedWidget(widget);
    m_pages->setObjectName(QStringLiteral("FillPages"));
    layout->addWidget(m_pages);

    // The plain page.
    auto* plain = new QWidget(m_pages);
    plain->setObjectName(QStringLiteral("PlainPage"));
    auto* pg = MakePanelGrid(plain);
    pg->setContentsMargins(0, 4, 0, 0);
    m_color = new TColorBox(plain);
    m_color->setObjectName(QStringLiteral("FillColorBox"));
    m_color->SetAllowNone(true);
    m_color->setFixedWidth(96);
    AddPanelRow(pg, 0, QStringLiteral(u"色(&F)"), m_color);
    m_brush = new QComboBox(plain);
    m_brush->setObjectName(QStringLiteral("BrushList"));
    m_brush->setIconSize(kBrushSample);
    // Rows 0 to 6 follow kBrushOrder and the added row 7 stands for its last entry, Clear.
    // BrushChanged and BrushIndex turn rows into styles and back by this order.
    for (int i = 0; i < 7; ++i) m_brush->addItem(QIcon(BrushSample(kBrushOrder[i], kBrushSample)), QString());
    m_brush->addItem(NoneItem());
    m_brush->setFixedWidth(96);
    AddPanelRow(pg, 1, QStringLiteral(u"パターン(&B)"), m_brush);
    pg->setRowStretch(2, 1);
    m_pages->addWidget(plain);

    // The gradient page.
    auto* grad = new QWidget(m_pages);
    grad->setObjectName(QStringLiteral("GradientPage"));
    auto* gl = new QGridLayout(grad);
    gl->setContentsMargins(0, 4, 0, 0);
    gl->setHorizontalSpacing(6);
    gl->setVerticalSpacing(4);
    m_startColor = new TColorBox(grad);
    m_startColor->setObjectName(QStringLiteral("StartColorBox"));
    m_startColor->setFixedWidth(76);
    m_endColor = new TColorBox(grad);
    m_endColor->setObjectName(QStringLiteral("EndColorBox"));
    m_endColor->setFixedWidth(76);
    auto* colors = new QHBoxLayout;
    colors->setSpacing(6);
    for (auto [caption, box] : {std::pair{QStringLiteral(u"開始色(&T)"), m_startColor},
                                std::pair{QStringLiteral(u"終了色(&E)"), m_endColor}}) {
        auto* label = new QLabel(caption, grad);
        label->setBuddy(box);
        colors->addWidget(label);
        colors->addWidget(box);
    }
    colors->addStretch(1);
    gl->addLayout(colors, 0, 0, 1, 2);
    auto* patterns = MakePanelGroup(grad, QStringLiteral(u"パターン(&P)"), "GradPatternGroup");
    auto* rl = new QGridLayout(patterns);
    rl->setContentsMargins(6, 2, 6, 4);
    rl->setHorizontalSpacing(6);
    rl->setVerticalSpacing(0);
    m_pattern = new QButtonGroup(patterns);
    const QString names[] = {QStringLiteral(u"垂直"), QStringLiteral(u"水平"), QStringLiteral(u"右斜め"),
                             QStringLiteral(u"左斜め"), QStringLiteral(u"放射"), QStringLiteral(u"同心円")};
    // The button id is the number of the TGradPattern value and the handler casts it back, so the
    // captions must follow that type's order. Id 4 lands in row 1, column 1.
    for (int i = 0; i < 6; ++i) {
        auto* radio = new QRadioButton(names[i], patterns);
        radio->setObjectName(QStringLiteral("GradPattern%1").arg(i));
        m_pattern->addButton(radio, i);
        rl->addWidget(radio, i / 3, i % 3);
    }
    gl->addWidget(patterns, 1, 0);
    m_gradPreview = new TPaintablePanel(grad);
    m_gradPreview->setObjectName(QStringLiteral("GradPreview"));
    m_gradPreview->setFrameShape(QFrame::NoFrame);
    m_gradPreview->setFixedSize(40, 40);
    m_gradPreview->SetColor(Qt::white);
    m_gradPreview->OnPaint = [this](TPaintablePanel& panel, QPainter& painter) {
        if (Property) PaintFillSample(painter, panel.rect(), Fill());
    };
    gl->addWidget(m_gradPreview, 1, 1, Qt::AlignCenter);
    gl->setColumnStretch(0, 1);
    m_pages->addWidget(grad);

    // Connected last, because the first item added to the pattern list already makes row 0 current
    // and sends a signal.
    QObject::connect(m_plainBtn, &QToolButton::clicked, Context(), [this] { PlainClicked(); });
    QObject::connect(m_gradBtn, &QToolButton::clicked, Context(), [this] { GradientClicked(); });
    QObject::connect(m_color, &TColorBox::Changed, Context(), [this] { ColorChanged(); });
    QObject::connect(m_brush, &QComboBox::currentIndexChanged, Context(), [this](int index) { BrushChanged(index); });
    // The start colour and the plain page's colour are the same field, Fill().Color. PlainClicked
    // shows it on the plain page when the user goes there.
    QObject::connect(m_startColor, &TColorBox::Changed, Context(), [this] {
        UserEdit([this] { Fill().Color = QColorToColor(m_startColor->Color()); });
        m_gradPreview->update();
    });
    QObject::connect(m_endColor, &TColorBox::Changed, Context(), [this] {
        UserEdit([this] { Fill().Color2 = QColorToColor(m_endColor->Color()); });
        m_gradPreview->update();
    });
    QObject::connect(m_pattern, &QButtonGroup::idClicked, Context(), [this](int id) {
        if (Property && Fill().GradPattern == static_cast<TGradPattern>(id)) return;
        UserEdit([&] { Fill().GradPattern = static_cast<TGradPattern>(id); });
        m_gradPreview->update();
    });
    SetWidget(widget);
}

TFillPropEditor::~TFillPropEditor() {
    // The preview stays with the form; it must not paint through a gone editor.
    if (m_gradPreview) m_gradPreview->OnPaint = nullptr;
}

TFillProperty& TFillPropEditor::Fill() const { return static_cast<TFillProperty&>(*Property); }

void TFillPropEditor::Refresh() {
    const bool gradient = Fill().Kind == TFillKind::Gradient;
    m_plainBtn->setChecked(!gradient);
    m_gradBtn->setChecked(gradient);
    m_pages->setCurrentIndex(gradient ? 1 : 0);
    ShowPlain();
    ShowGradient();
}

// A Clear brush is shown as no colour, but fill.Color keeps its last value and comes back when a
// pattern is chosen.
void TFillPropEditor::ShowPlain() {
    const TFillProperty& fill = Fill();
    m_brush->setCurrentIndex(BrushIndex(fill.BrushStyle));
    if (fill.BrushStyle == TBrushStyle::Clear)
        m_color->SetNone();
    else
        m_color->SetColor(ColorToQColor(fill.Color));
}

void TFillPropEditor::ShowGradient() {
    const TFillProperty& fill = Fill();
    m_startColor->SetColor(ColorToQColor(fill.Color));
    m_endColor->SetColor(ColorToQColor(fill.Color2));
    if (QAbstractButton* radio = m_pattern->button(static_cast<int>(fill.GradPattern))) radio->setChecked(true);
    m_gradPreview->update();
}

void TFillPropEditor::PlainClicked() {
    if (!Property || Fill().Kind == TFillKind::Brush) return;
    UserEdit([this] {
        Fill().Kind = TFillKind::Brush;
        m_pages->setCurrentIndex(0);
        ShowPlain();
    });
}

void TFillPropEditor::GradientClicked() {
    if (!Property || Fill().Kind == TFillKind::Gradient) return;
    UserEdit([this] {
        Fill().Kind = TFillKind::Gradient;
        // The gradient takes the place of a hatch or empty pattern, so a later return to the plain
        // page starts from a solid brush in the start colour.
        Fill().BrushStyle = TBrushStyle::Solid;
        m_pages->setCurrentIndex(1);
        ShowPlain();
        ShowGradient();
    });
}

// Keeps colour and pattern in step: no colour means Clear, and a colour picked while the pattern
// is Clear makes it Solid, while a hatch stays a hatch. Setting the pattern row here can call
// BrushChanged, but the guard of the running UserEdit stops a second edit.
void TFillPropEditor::ColorChanged() {
    UserEdit([this] {
        TFillProperty& fill = Fill();
        if (m_color->IsNone()) {
            // No colour: the "なし" pattern.
            fill.BrushStyle = TBrushStyle::Clear;
        } else {
            fill.Color = QColorToColor(m_color->Color());
            if (fill.BrushStyle == TBrushStyle::Clear) fill.BrushStyle = TBrushStyle::Solid;
        }
        m_brush->setCurrentIndex(BrushIndex(fill.BrushStyle));
        m_startColor->SetColor(ColorToQColor(fill.Color));
    });
}

// The counterpart of ColorChanged. The list sends -1 when it has no current row, which is ignored.
// Going from red to none and then to Cross shows red again, since only the style was changed in
// between.
void TFillPropEditor::BrushChanged(int index) {
    if (index < 0 || index > 7) return;
    UserEdit([&] {
        TFillProperty& fill = Fill();
        fill.BrushStyle = kBrushOrder[index];
        if (fill.BrushStyle == TBrushStyle::Clear)
            m_color->SetNone();
        else if (m_color->IsNone())
            m_color->SetColor(ColorToQColor(fill.Color));
    });
}

// ---------------------------------------------------------------------------------------------
// TLinePropEditor

TLinePropEditor::TLinePropEditor(QWidget* parent, bool allowNone, const QString& title)
    : TShapePropEditor(TLineProperty::Class()), m_allowNone(allowNone) {
    auto* widget = MakePanelGroup(parent, title, "LineEditor");
    QGridLayout* g = MakePanelGrid(widget);
    m_width = AddLength(g, 0, QStringLiteral(u"太さ(&W)"), "LineWidthPanel", [this] { WidthChanged(); });
    m_style = new QComboBox(widget);
    m_style->setObjectName(QStringLiteral("PenStyleList"));
    m_style->setIconSize(kPenSample);
    // The row number is the number of the TPenStyle value, and row 5, which SetNoneItem adds and
    // removes, stands for Clear. StyleChanged casts the row back, so the two orders must agree.
    for (int s = 0; s <= 4; ++s) m_style->addItem(QIcon(PenStyleSample(static_cast<TPenStyle>(s), kPenSample)), QString());
    m_style->setFixedWidth(kLengthHost.width());
    AddPanelRow(g, 1, QStringLiteral(u"線種(&P)"), m_style);
    m_color = new TColorBox(widget);
    m_color->setObjectName(QStringLiteral("LineColorBox"));
    m_color->SetAllowNone(allowNone);
    m_color->setFixedWidth(kLengthHost.width());
    AddPanelRow(g, 2, QStringLiteral(u"色(&C)"), m_color);
    SetNoneItem(allowNone);

    QObject::connect(m_style, &QComboBox::currentIndexChanged, Context(), [this](int index) { StyleChanged(index); });
    QObject::connect(m_color, &TColorBox::Changed, Context(), [this] { ColorChanged(); });
    SetWidget(widget);
}

TLineProperty& TLinePropEditor::Line() const { return static_cast<TLineProperty&>(*Property); }

// The count tells whether the none row is there, 5 rows without it and 6 with it, so a repeated
// call changes nothing. The guard is needed because removing the current row selects another one,
// which would look like a choice by the user.
void TLinePropEditor::SetNoneItem(bool present) {
    const TScopedLoading loading(*this);
    if (present && m_style->count() == 5) m_style->addItem(NoneItem());
    if (!present && m_style->count() == 6) m_style->removeItem(5);
}

void TLinePropEditor::Refresh() {
    const TLineProperty& line = Line();
    const bool none = line.Style == TPenStyle::Clear;
    // A line that is Clear needs the row even in an editor that does not offer it, or the list
    // could not show the line's state. The next Refresh with a visible style takes it away again.
    SetNoneItem(m_allowNone || none);
    m_style->setCurrentIndex(std::min(static_cast<int>(line.Style), 5));
    if (m_allowNone && none)
        m_color->SetNone();
    else
        m_color->SetColor(ColorToQColor(line.Color));
    m_width->SetValue(&Line().Width);
    UpdateWidthEnabled();
}

void TLinePropEditor::UpdateWidthEnabled() { m_width->SetEnabled(Property && Line().Style == TPenStyle::Solid); }

void TLinePropEditor::WidthChanged() {
    // The thinnest outline is 0.01 mm.
    if (Line().Width.Value <= 0) Line().Width.Value = 1;
    ShowLengths();
}

// Index -1 means no current row. Choosing Clear leaves line.Color as it is, so picking a visible
// style afterwards puts the old colour back into the colour box.
void TLinePropEditor::StyleChanged(int index) {
    if (index < 0 || index > 5) return;
    UserEdit([&] {
        TLineProperty& line = Line();
        line.Style = static_cast<TPenStyle>(index);
        if (m_allowNone && line.Style == TPenStyle::Clear)
            m_color->SetNone();
        else if (m_color->IsNone())
            m_color->SetColor(ColorToQColor(line.Color));
        UpdateWidthEnabled();
    });
}

// A colour picked on a Clear line makes it Solid; other styles stay as they are. The width field
// is updated too, as it is open for solid lines only.
void TLinePropEditor::ColorChanged() {
    UserEdit([this] {
        TLineProperty& line = Line();
        if (m_color->IsNone()) {
            line.Style = TPenStyle::Clear;
        } else {
            line.Color = QColorToColor(m_color->Color());
            if (line.Style == TPenStyle::Clear) line.Style = TPenStyle::Solid;
        }
        m_style->setCurrentIndex(static_cast<int>(line.Style));
        UpdateWidthEnabled();
    });
}

// ---------------------------------------------------------------------------------------------
// TRoundPropEditor

TRoundPropEditor::TRoundPropEditor(QWidget* parent) : TShapePropEditor(TRoundProperty::Class()) {
    auto* widget = MakePanelGroup(parent, QStringLiteral(u"丸み"), "RoundEditor");
    QGridLayout* g = MakePanelGrid(widget);
    // With the box ticked the typed value is copied to the other direction, so 300 across also
    // gives 300 down. m_same is created further below; the callback reads it only when an edit
    // arrives.
    m_x = AddLength(g, 0, QStringLiteral(u"横(&W)"), "CornerXPanel", [this] {
        if (m_same->isChecked()) Round().Corner.Y = Round().Corner.X;
        ShowLengths();
    });
    m_y = AddLength(g, 1, QStringLiteral(u"縦(&H)"), "CornerYPanel", [this] {
        if (m_same->isChecked()) Round().Corner.X = Round().Corner.Y;
        ShowLengths();
    });
    m_same = new QCheckBox(QStringLiteral(u"縦・横を同じ値にする"), widget);
    m_same->setObjectName(QStringLiteral("SameCheck"));
    g->addWidget(m_same, 2, 0, 1, 3);
    m_zero = new QPushButton(QStringLiteral(u"０に戻す"), widget);
    m_zero->setObjectName(QStringLiteral("ZeroBtn"));
    g->addWidget(m_zero, 3, 0, 1, 2, Qt::AlignLeft);

    // Ticking the box makes the vertical value equal to the horizontal one. Unticking changes no
    // length and only sets Independent, so both values go on from where they are.
    QObject::connect(m_same, &QCheckBox::toggled, Context(), [this](bool checked) {
        UserEdit([&] {
            Round().Independent = !checked;
            if (checked) Round().Corner.Y = Round().Corner.X;
            ShowLengths();
        });
    });
    QObject::connect(m_zero, &QPushButton::clicked, Context(), [this] {
        if (!Property || (Round().Corner.X.Value == 0 && Round().Corner.Y.Value == 0)) return;
        UserEdit([this] {
            // The assignment happens in place, so the two fields stay bound to the same
            // coordinates and need only be shown again.
            Round().Corner = TCoordPoint(0, 0);
            ShowLengths();
        });
    });
    SetWidget(widget);
}

TRoundProperty& TRoundPropEditor::Round() const { return static_cast<TRoundProperty&>(*Property); }

void TRoundPropEditor::Refresh() {
    // This can send toggled. Load's guard makes UserEdit ignore it; otherwise ticking the box
    // would copy X over Y in a property that is only being shown.
    m_same->setChecked(!Round().Independent);
    m_x->SetValue(&Round().Corner.X);
    m_y->SetValue(&Round().Corner.Y);
}

// ---------------------------------------------------------------------------------------------

bool RestoreDefaultStyles(TPropEditorPanel& panel) {
    bool restored = false;
    for (int i = 0; i < panel.EditorCount(); ++i) {
        TPropEditor* editor = panel.Editors(i);
        const auto* controller = dynamic_cast<const TPropEditDlgCtrl*>(editor->DialogController);
        if (!editor->Property || !controller || !controller->WorkCopy()) continue;
        const TDrawObject* defaults = DrawObjManager().DefaultObject(controller->WorkCopy()->GetClass());
        if (!defaults) continue;
        const TObjProperty* source = FindProperty(*defaults, QString::fromLatin1(editor->PropertyClass().ClassName));
        if (!source || !source->IsStyleProperty()) continue;
        editor->Property->Assign(*source);
        // Load fills the controls under the guard and so reports no edit, which is why Changed is
        // called separately.
        editor->Load(*editor->Property, editor->Card, editor->DialogController);
        editor->Changed();
        restored = true;
    }
    return restored;
}

// ---------------------------------------------------------------------------------------------
// TRectanglePropPanels

TRectanglePropPanels::TRectanglePropPanels() {
    QWidget* fillPage = MakePanelPage(Form(), "FillLinePage");
    // As on the pages below, the widgets go into the layout before the editors are moved into the
    // panel, because the local pointers are empty afterwards.
    auto fill = std::make_unique<TFillPropEditor>(fillPage);
    auto line = std::make_unique<TLinePropEditor>(fillPage, true);
    fillPage->layout()->addWidget(fill->Widget());
    fillPage->layout()->addWidget(line->Widget());
    auto* defaults = new QPushButton(QStringLiteral(u"既定値に戻す"), fillPage);
    defaults->setObjectName(QStringLiteral("DefaultBtn"));
    static_cast<QVBoxLayout*>(fillPage->layout())->addWidget(defaults, 0, Qt::AlignRight);
    static_cast<QVBoxLayout*>(fillPage->layout())->addStretch(1);
    TPropEditorPanel& fillPanel = AddPanel(QString::fromUtf16(kPanelFillLine), fillPage);
    FillEditor = &fillPanel.AddEditor(std::move(fill));
    LineEditor = &fillPanel.AddEditor(std::move(line));
    // The lambda holds a reference to the panel while more panels are added below, so it relies on
    // the panel keeping its address. The button is the receiver, so the connection ends with it.
    QObject::connect(defaults, &QPushButton::clicked, defaults, [&fillPanel] { RestoreDefaultStyles(fillPanel); });

    QWidget* roundPage = MakePanelPage(Form(), "RoundPage");
    auto round = std::make_unique<TRoundPropEditor>(roundPage);
    roundPage->layout()->addWidget(round->Widget());
    static_cast<QVBoxLayout*>(roundPage->layout())->addStretch(1);
    RoundEditor = &AddPanel(QString::fromUtf16(kPanelRound), roundPage).AddEditor(std::move(round));

    QWidget* rectPage = MakePanelPage(Form(), "PositionPage");
    auto rect = std::make_unique<TRectPropEditor>(rectPage);
    rectPage->layout()->addWidget(rect->Widget());
    static_cast<QVBoxLayout*>(rectPage->layout())->addStretch(1);
    RectEditor = &AddPanel(QString::fromUtf16(kPanelPositionSize), rectPage).AddEditor(std::move(rect));
}
