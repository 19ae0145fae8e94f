/*
 * Builds the text pages of the object settings: character attributes, margins with corner
 * rounding, and the lines of text. Refresh shows a property in the controls, and the controls'
 * handlers write the user's changes back through UserEdit. In the character editor, UpdateState
 * follows each change that affects other controls; it derives the lengths from the point size and
 * decides which controls are enabled. The text editor takes its font and direction from the
 * character editor, found through the controller, each time Show runs. TCharacterPropPanels puts
 * the editors on three pages, and RegisterTextPanelForms makes that form available by panel name.
 */
#include "pages/TextPanels.h"
#include "pages/PageLayout.h"

#include "controls/ColorBox.h"
#include "document/properties/CharProperty.h"
#include "document/properties/RoundProperty.h"
#include "editor/RichEdit.h"
#include "foundation/Codec.h"
#include "foundation/Geometry.h"
#include "foundation/UserPrompt.h"
#include "foundation/ui/CoordEditor.h"
#include "foundation/ui/FEPControl.h"
#include "graphics/Color.h"
#include "graphics/VerticalText.h"
#include "graphics/ui/FontSelector.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

// With auto-raise off the button keeps its frame, so an unpressed attribute still looks like a
// button. The parent owns it.
QToolButton* MakeToggle(QWidget* parent, const QString& caption, const char* name) {
    auto* b = new QToolButton(parent);
    b->setText(caption);
    b->setObjectName(QString::fromLatin1(name));
    b->setCheckable(true);
    b->setAutoRaise(false);
    return b;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCharPropEditor

TCharPropEditor::TCharPropEditor(QWidget* parent) : TShapePropEditor(TCharProperty::Class()) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("CharEditor"));
    SetWidget(widget);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    // One grid, compact enough for the dialog's page beside its preview: the font and its
    // size, the lengths with the attribute buttons beside them, then alignment, rotation and
    // the line rules.
    auto* g = new QGridLayout;
    g->setContentsMargins(4, 4, 4, 4);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(3);
    g->setColumnStretch(3, 1);
    layout->addLayout(g);

    auto* nameBox = new QComboBox(widget);
    nameBox->setObjectName(QStringLiteral("FontNameCombo"));
    nameBox->setMinimumWidth(160);
    nameBox->setMaximumWidth(230);
    m_fontName = new TFontNameSelector(nameBox);
    auto* nameLabel = new QLabel(QStringLiteral(u"フォント(&F)"), widget);
    nameLabel->setBuddy(nameBox);
    g->addWidget(nameLabel, 0, 0);
    g->addWidget(nameBox, 0, 1, 1, 3, Qt::AlignLeft);

    auto* modeRow = new QHBoxLayout;
    m_vertical = new QCheckBox(QStringLiteral(u"縦書き"), widget);
    m_vertical->setObjectName(QStringLiteral("VerticalCheck"));
    m_charSize = new QRadioButton(QStringLiteral(u"文字ｻｲｽﾞ優先"), widget);
    m_charSize->setObjectName(QStringLiteral("CharSizeRadio"));
    m_frameSize = new QRadioButton(QStringLiteral(u"枠ｻｲｽﾞ優先"), widget);
    m_frameSize->setObjectName(QStringLiteral("FrameSizeRadio"));
    auto* frameMode = new QButtonGroup(widget);
    // The handler below stores FixedFrame as id == 1, so the frame-first button must keep id 1.
    frameMode->addButton(m_charSize, 0);
    frameMode->addButton(m_frameSize, 1);
    modeRow->addWidget(m_vertical);
    modeRow->addSpacing(6);
    modeRow->addWidget(m_charSize);
    modeRow->addWidget(m_frameSize);
    modeRow->addStretch(1);
    g->addLayout(modeRow, 1, 0, 1, 4);

    auto* sizeRow = new QHBoxLayout;
    auto* sizeBox = new QComboBox(widget);
    sizeBox->setObjectName(QStringLiteral("FontSizeCombo"));
    sizeBox->setFixedWidth(64);
    m_fontSize = new TFontSizeSelector(sizeBox);
    auto* sizeLabel = new QLabel(QStringLiteral(u"サイズ(&S)"), widget);
    sizeLabel->setBuddy(sizeBox);
    m_color = new TColorBox(widget);
    m_color->setObjectName(QStringLiteral("FontColorBox"));
    m_color->SetAllowNone(false);
    auto* colorLabel = new QLabel(QStringLiteral(u"文字色"), widget);
    colorLabel->setBuddy(m_color);
    sizeRow->addWidget(sizeBox);
    sizeRow->addSpacing(10);
    sizeRow->addWidget(colorLabel);
    sizeRow->addWidget(m_color);
    sizeRow->addStretch(1);
    g->addWidget(sizeLabel, 2, 0);
    g->addLayout(sizeRow, 2, 1, 1, 3);

    // The width editor is bound to CharWidth itself, but the height editor to m_heightShown, a
    // copy without sign. SizeEdited therefore has to know which of the two changed.
    m_width = AddLength(g, 3, QStringLiteral(u"文字幅"), "CharWidthPanel", [this] { SizeEdited(false); });
    m_height = AddLength(g, 4, QStringLiteral(u"文字高さ"), "CharHeightPanel", [this] { SizeEdited(true); });
    // Refresh binds both interval editors to the property's own fields, and no other control
    // depends on them, so a change needs no further work here.
    m_charInterval = AddLength(g, 5, QStringLiteral(u"文字間(&C)"), "CharIntervalPanel", [] {});
    m_lineInterval = AddLength(g, 6, QStringLiteral(u"行間(&L)"), "LineIntervalPanel", [] {});
    m_bold = MakeToggle(widget, QStringLiteral(u"太字"), "BoldBtn");
    m_italic = MakeToggle(widget, QStringLiteral(u"斜体"), "ItalicBtn");
    m_underline = MakeToggle(widget, QStringLiteral(u"下線"), "UnderlineBtn");
    g->addWidget(m_bold, 3, 2);
    g->addWidget(m_italic, 4, 2);
    g->addWidget(m_underline, 5, 2);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    m_shift = new QButtonGroup(widget);
    m_shift->setExclusive(true);
    // The position in this table becomes the button id, which is cast to TCharShift when stored
    // and back when shown. The order must therefore follow the values of that enum.
    const std::pair<const char16_t*, const char*> shifts[] = {
        {u"左寄せ", "CharLeftBtn"}, {u"中央寄せ", "CharCenterBtn"}, {u"右寄せ", "CharRightBtn"}, {u"均等", "CharIntervalBtn"}};
    for (int i = 0; i < 4; ++i) {
        QToolButton* b = MakeToggle(widget, QString::fromUtf16(shifts[i].first), shifts[i].second);
        m_shift->addButton(b, i);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    g->addLayout(buttons, 7, 0, 1, 4);

    auto* rotations = new QHBoxLayout;
    rotations->addWidget(new QLabel(QStringLiteral(u"回転"), widget));
    m_rotation = new QButtonGroup(widget);
    // The id counts quarter turns, and Rotation stores the id and not the angle: "270度" is stored
    // as 3.
    const char16_t* angles[] = {u"0度", u"90度", u"180度", u"270度"};
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(QString::fromUtf16(angles[i]), widget);
        r->setObjectName(QStringLiteral("Rotation%1Radio").arg(i * 90));
        m_rotation->addButton(r, i);
        rotations->addWidget(r);
    }
    rotations->addStretch(1);
    g->addLayout(rotations, 8, 0, 1, 4);

    auto* flags = new QHBoxLayout;
    m_wrap = new QCheckBox(QStringLiteral(u"折り返し"), widget);
    m_wrap->setObjectName(QStringLiteral("WrapCheck"));
    m_forceRatio = new QCheckBox(QStringLiteral(u"長平体禁止"), widget);
    m_forceRatio->setObjectName(QStringLiteral("ForceRatioCheck"));
    flags->addWidget(m_wrap);
    flags->addSpacing(12);
    flags->addWidget(m_forceRatio);
    flags->addStretch(1);
    g->addLayout(flags, 9, 0, 1, 4);

    // Setting a control from code can emit these signals too. Refresh and UpdateState do so with
    // the loading flag set, and UserEdit then ignores them, which keeps a refresh from being
    // reported as the user's change.
    QObject::connect(m_fontName, &TFontNameSelector::Changed, Context(), [this] { FontChosen(); });
    QObject::connect(m_fontSize, &TFontSizeSelector::Changed, Context(), [this] { SizeChosen(); });
    QObject::connect(m_vertical, &QCheckBox::toggled, Context(), [this](bool on) {
        UserEdit([&] { Char().Vertical = on; });
    });
    // A choice toggles two buttons, the one released and the one pressed. Only the pressed one,
    // with on true, is stored, so a choice makes one edit. UpdateState follows because the frame
    // mode decides which controls are enabled.
    QObject::connect(frameMode, &QButtonGroup::idToggled, Context(), [this](int id, bool on) {
        if (on) UserEdit([&] { Char().FixedFrame = id == 1; UpdateState(); });
    });
    QObject::connect(m_color, &TColorBox::Changed, Context(), [this] {
        UserEdit([&] { Char().FontColor = QColorToColor(m_color->Color()); });
    });
    // Needs UpdateState as well: csInterval can switch the character interval editor off.
    QObject::connect(m_shift, &QButtonGroup::idToggled, Context(), [this](int id, bool on) {
        if (on) UserEdit([&] { Char().CharShift = static_cast<TCharShift>(id); UpdateState(); });
    });
    QObject::connect(m_bold, &QAbstractButton::toggled, Context(), [this](bool on) { UserEdit([&] { Char().Bold = on; }); });
    QObject::connect(m_italic, &QAbstractButton::toggled, Context(), [this](bool on) { UserEdit([&] { Char().Italic = on; }); });
    QObject::connect(m_underline, &QAbstractButton::toggled, Context(), [this](bool on) {
        UserEdit([&] { Char().Underline = on; });
    });
    QObject::connect(m_rotation, &QButtonGroup::idToggled, Context(), [this](int id, bool on) {
        if (on) UserEdit([&] { Char().Rotation = id; });
    });
    QObject::connect(m_wrap, &QCheckBox::toggled, Context(), [this](bool on) { UserEdit([&] { Char().WrapMode = on; }); });
    QObject::connect(m_forceRatio, &QCheckBox::toggled, Context(), [this](bool on) {
        UserEdit([&] { Char().ForceRatio = on; });
    });
}

TCharPropEditor::~TCharPropEditor() = default;

// Valid only while Property is set: the reference is taken without a check. The cast relies on the
// editor being constructed for TCharProperty::Class().
TCharProperty& TCharPropEditor::Char() const { return static_cast<TCharProperty&>(*Property); }

QString TCharPropEditor::NoVerticalFontMessage(const QString& fontName) {
    return QStringLiteral(u"「") + fontName + QStringLiteral(u"」の縦書き用フォントは存在しないため") + QLatin1Char('\r') +
           QStringLiteral(u"縦書きを解除します");
}

// Takes the chosen font if its name can be stored in code page 932, otherwise puts the old name
// back. The refusal happens outside UserEdit, so nothing is reported as changed, and the loading
// and property checks have to be made here as well.
void TCharPropEditor::FontChosen() {
    if (Loading() || !Property) return;
    const QString name = m_fontName->GetFontName();
    char32_t bad = 0;
    // An empty name is refused without a message; for other names, bad receives the character that
    // the warning names.
    if (name.isEmpty() || !cp932::CanEncode(name, &bad)) {
        // A name the document could not store: the user hears why, and the old font stays.
        if (!name.isEmpty()) UserPrompt().Warning(cp932::UnencodableMessage(bad));
        // Keeps the selector's change back to the old name from being handled as a new choice.
        const TScopedLoading loading(*this);
        m_fontName->SetFontName(Char().FontName);
        return;
    }
    UserEdit([&] {
        Char().FontName = name;
        // Vertical writing needs a vertical variant of the font. The flag is cleared before
        // UpdateState runs, so that the check box is shown unchecked and disabled.
        if (Char().Vertical && !HasVerticalVariant(name)) {
            UserPrompt().Information(NoVerticalFontMessage(name));
            Char().Vertical = false;
        }
        // Also computes the character height again, since for a given point size it depends on the
        // font.
        UpdateState();
    });
}

// Stores the size in points; UpdateState then derives height and width from it when it is above 0
// and the frame is not fixed.
void TCharPropEditor::SizeChosen() {
    UserEdit([&] {
        Char().FontSize = m_fontSize->GetFontSize();
        UpdateState();
    });
}

// Takes over a length typed by the user. The stored height may be negative while the editor shows
// its magnitude, so the old sign is kept: with -353 stored, typing 400 stores -400. A typed width
// is already in CharWidth.
void TCharPropEditor::SizeEdited(bool height) {
    TCharProperty& c = Char();
    if (height) c.CharHeight.Value = c.CharHeight.Value < 0 ? -m_heightShown.Value : m_heightShown.Value;
    // A typed length no longer matches a point size. FontSize must be 0 before UpdateState runs,
    // or the lengths would be derived from the old points again and the input lost.
    c.FontSize = 0;
    UpdateState();
}

// Sets the controls that UpdateState leaves alone, then lets it do the rest. The interval editors
// stay bound to the property, so they need no new binding after each edit.
void TCharPropEditor::Refresh() {
    const TCharProperty& c = Char();
    m_fontName->SetFontName(c.FontName);
    m_color->SetColor(ColorToQColor(c.FontColor));
    m_charInterval->SetValue(&Char().CharInterval);
    m_lineInterval->SetValue(&Char().LineInterval);
    UpdateState();
}

// Brings the derived lengths, the shown values and the enabled states in line with the property.
// It runs on a refresh and after edits, and it can write CharHeight and CharWidth.
void TCharPropEditor::UpdateState() {
    // Needed here too, because the user's handlers call this with the flag off. The old value
    // comes back at the end, so a call during loading leaves the flag set.
    const TScopedLoading loading(*this);
    TCharProperty& c = Char();
    const bool fixed = c.FixedFrame;
    (fixed ? m_frameSize : m_charSize)->setChecked(true);
    m_vertical->setEnabled(HasVerticalVariant(c.FontName));
    m_vertical->setChecked(c.Vertical);
    if (fixed) {
        // Only the selector shows 0; FontSize itself is kept. With 12 points stored, going back to
        // the character-size mode shows 12 again and derives the lengths from it.
        m_fontSize->SetFontSize(0);
        m_fontSize->SetEnabled(false);
    } else {
        // The point size takes precedence over the stored lengths. At 0 there is no point size,
        // and the lengths stay as they were typed or loaded.
        if (c.FontSize > 0) {
            c.CharHeight.Value = StoredCharHeightOfPoints(c.FontName, c.FontSize);
            c.CharWidth.Value = CharWidthOfPoints(c.FontSize);
        }
        m_fontSize->SetFontSize(c.FontSize);
        m_fontSize->SetEnabled(true);
    }
    // The editor shows the height without its sign, -353 as 353; SizeEdited puts the sign back.
    m_heightShown.Value = std::abs(c.CharHeight.Value);
    // Binding again makes the editors show the values just computed. The height copy is a member
    // because the editor keeps working on it after this method has returned.
    m_width->SetValue(&c.CharWidth);
    m_height->SetValue(&m_heightShown);
    m_width->SetEnabled(!fixed);
    m_height->SetEnabled(!fixed);
    // The interval is off in one case only: even distribution (csInterval) in the character-size
    // mode. With a fixed frame it can be edited for every alignment.
    m_charInterval->SetEnabled(fixed || c.CharShift != csInterval);
    // Wrapping can be set only in the character-size mode and the ratio rule only with a fixed
    // frame. The disabled one keeps its stored value.
    m_wrap->setEnabled(!fixed);
    m_forceRatio->setEnabled(fixed);
    ShowButtons();
}

// Must run with the loading flag set, as UpdateState does, since checking a button emits the same
// signals as a click.
void TCharPropEditor::ShowButtons() {
    const TCharProperty& c = Char();
    // The mask keeps the id within the four buttons, so an out-of-range value still selects one: 5
    // shows as button 1. The property is not altered.
    if (QAbstractButton* b = m_shift->button(static_cast<int>(c.CharShift) & 3)) b->setChecked(true);
    m_bold->setChecked(c.Bold);
    m_italic->setChecked(c.Italic);
    m_underline->setChecked(c.Underline);
    // Quarter turns wrap in the same way: 4 shows as "0度", 5 as "90度".
    if (QAbstractButton* r = m_rotation->button(c.Rotation & 3)) r->setChecked(true);
    m_wrap->setChecked(c.WrapMode);
    m_forceRatio->setChecked(c.ForceRatio);
}

// ---------------------------------------------------------------------------------------------
// TStrListPropEditor

TStrListPropEditor::TStrListPropEditor(QWidget* parent) : TShapePropEditor(TStrListProperty::Class()) {
    auto* widget = MakePanelGroup(parent, QStringLiteral(u"文字列"), "StrListEditor");
    SetWidget(widget);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(8, 6, 8, 8);
    m_edit = new TRichEdit(widget);
    m_edit->setMinimumSize(240, 200);
    layout->addWidget(m_edit, 1);
    // Each change copies the complete list of lines into the property, so the property never lags
    // behind the text shown.
    QObject::connect(m_edit, &TRichEdit::Changed, Context(), [this] { UserEdit([this] { StrList().Lines = m_edit->Lines(); }); });
}

TStrListProperty& TStrListPropEditor::StrList() const { return static_cast<TStrListProperty&>(*Property); }

void TStrListPropEditor::Refresh() { m_edit->SetLines(StrList().Lines); }

// Prepares the text editor for display. Reading the character editor's property here, and not in
// Refresh, picks up a font or direction changed on the character page since loading.
void TStrListPropEditor::Show() {
    ApplyImeMode(*m_edit, TImeMode::Open);
    TRichEditFont font;
    // A fixed 12 points, about 4.23 mm, whatever size the object uses; only name, bold, italic and
    // direction follow the object.
    font.Height = -12 * static_cast<double>(kMmPerPoint);
    // Falls back to 96 when the widget reports no usable resolution.
    font.Dpi = m_edit->logicalDpiY() > 0 ? m_edit->logicalDpiY() : 96;
    bool vertical = false;
    // Without a controller, or with a character editor that holds no property, the text is shown
    // horizontally in the default font.
    if (Controller)
        if (auto* chars = Controller->FindEditor<TCharPropEditor>(); chars && chars->Property) {
            const TCharProperty& c = chars->Char();
            vertical = c.Vertical;
            font.Name = c.FontName;
            font.Bold = c.Bold;
            font.Italic = c.Italic;
        }
    m_edit->SetTextFont(font);
    m_edit->SetVertical(vertical);
}

// ---------------------------------------------------------------------------------------------
// TMarginPropEditor

TMarginPropEditor::TMarginPropEditor(QWidget* parent) : TShapePropEditor(TMarginProperty::Class()) {
    auto* widget = MakePanelGroup(parent, QStringLiteral(u"文字余白"), "MarginEditor");
    SetWidget(widget);
    QGridLayout* g = MakePanelGrid(widget, 3);
    // The handlers are empty because Refresh binds each editor to its field of the property, and
    // the margins do not affect one another.
    m_left = AddLength(g, 0, QStringLiteral(u"左(&L)"), "MarginLeftPanel", [] {});
    m_top = AddLength(g, 1, QStringLiteral(u"上(&T)"), "MarginTopPanel", [] {});
    m_right = AddLength(g, 2, QStringLiteral(u"右(&R)"), "MarginRightPanel", [] {});
    m_bottom = AddLength(g, 3, QStringLiteral(u"下(&B)"), "MarginBottomPanel", [] {});
}

TMarginProperty& TMarginPropEditor::Margin() const { return static_cast<TMarginProperty&>(*Property); }

void TMarginPropEditor::Refresh() {
    // The bindings point into the current property, so they must be renewed whenever another
    // property is loaded.
    m_left->SetValue(&Margin().Left);
    m_top->SetValue(&Margin().Top);
    m_right->SetValue(&Margin().Right);
    m_bottom->SetValue(&Margin().Bottom);
}

// ---------------------------------------------------------------------------------------------
// TCharacterPropPanels

TCharacterPropPanels::TCharacterPropPanels() {
    QWidget* charPage = MakePanelPage(Form(), "CharPage");
    auto chars = std::make_unique<TCharPropEditor>(charPage);
    // The widget has to be fetched before the editor is moved into the panel, since the move
    // leaves chars empty. The panel then owns the editor, and CharEditor merely refers to it.
    charPage->layout()->addWidget(chars->Widget());
    static_cast<QVBoxLayout*>(charPage->layout())->addStretch(1);
    CharEditor = &AddPanel(QString::fromUtf16(kPanelCharacter), charPage).AddEditor(std::move(chars));

    QWidget* marginPage = MakePanelPage(Form(), "MarginRoundPage");
    auto margin = std::make_unique<TMarginPropEditor>(marginPage);
    auto round = std::make_unique<TRoundPropEditor>(marginPage);
    marginPage->layout()->addWidget(margin->Widget());
    marginPage->layout()->addWidget(round->Widget());
    static_cast<QVBoxLayout*>(marginPage->layout())->addStretch(1);
    // One panel holds both editors of this page, in the order in which their widgets are stacked.
    TPropEditorPanel& marginPanel = AddPanel(QString::fromUtf16(kPanelMarginRound), marginPage);
    MarginEditor = &marginPanel.AddEditor(std::move(margin));
    RoundEditor = &marginPanel.AddEditor(std::move(round));

    QWidget* linesPage = MakePanelPage(Form(), "StrListPage");
    auto lines = std::make_unique<TStrListPropEditor>(linesPage);
    // The stretch factor gives the text all the spare height, which is why this page has no
    // stretch at its end.
    static_cast<QVBoxLayout*>(linesPage->layout())->addWidget(lines->Widget(), 1);
    StrListEditor = &AddPanel(QString::fromUtf16(kPanelStrList), linesPage).AddEditor(std::move(lines));
}

void RegisterTextPanelForms(TPropPanelRegistry& registry) {
    // These names must be the ones under which the form's constructor adds its panels.
    registry.RegisterForm({QString::fromUtf16(kPanelCharacter), QString::fromUtf16(kPanelMarginRound),
                           QString::fromUtf16(kPanelStrList)},
                          [] { return std::make_unique<TCharacterPropPanels>(); });
}

void RegisterTextPanelForms() { RegisterTextPanelForms(PropPanelRegistry()); }
