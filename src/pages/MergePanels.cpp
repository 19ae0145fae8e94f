/*
 * Builds the pages for merge fields, the merged bar code and the merged picture, and registers the
 * two forms that hold them. TPutinPropEditor serves both forms: with macros it switches between a
 * field list and a macro text, without them it shows the list alone. Refresh moves values from the
 * loaded property to the widgets, and edits in the widgets go back through UserEdit. Field names,
 * checks and the options dialog depend on the sheet's merge info, which Info looks up anew at each
 * use.
 */
#include "pages/MergePanels.h"
#include "pages/PageLayout.h"

#include "controls/ColorBox.h"
#include "document/properties/BarCodeProperty.h"
#include "document/properties/IllustProperty.h"
#include "document/sheet/CardObject.h"
#include "foundation/UserPrompt.h"
#include "graphics/Color.h"
#include "merge/PutinInfo.h"
#include "merge/objects/DrawPutinPlugins.h"
#include "merge/objects/PutinProperty.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QString Caption(const char16_t* caption) { return QString::fromUtf16(caption); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TPutinPropEditor

TPutinPropEditor::TPutinPropEditor(QWidget* parent, bool withMacro)
    : TShapePropEditor(TPutinProperty::Class()), m_withMacro(withMacro) {
    QGroupBox* group = MakePanelGroup(parent, withMacro ? QStringLiteral(u"差込") : QStringLiteral(u"差込設定"), "PutinGroup");
    auto* layout = new QVBoxLayout(group);
    // Made before the branch because both layouts use the list; with macros it is moved to the
    // field page below.
    m_fields = new QListWidget(group);
    m_fields->setObjectName(QStringLiteral("FieldList"));
    if (withMacro) {
        auto* modes = new QWidget(group);
        auto* row = new QHBoxLayout(modes);
        row->setContentsMargins(0, 0, 0, 0);
        m_fieldMode = new QRadioButton(QStringLiteral(u"差込"), modes);
        m_fieldMode->setObjectName(QStringLiteral("FieldModeRadio"));
        m_macroMode = new QRadioButton(QStringLiteral(u"差込ｵﾌﾟｼｮﾝ指定"), modes);
        m_macroMode->setObjectName(QStringLiteral("MacroModeRadio"));
        m_mode = new QButtonGroup(group);
        // The ids equal the page numbers in m_pages, where the field page is added first and the
        // macro page second: id 1 means macro mode and page 1.
        m_mode->addButton(m_fieldMode, 0);
        m_mode->addButton(m_macroMode, 1);
        row->addWidget(m_fieldMode);
        row->addWidget(m_macroMode);
        row->addStretch(1);
        layout->addWidget(modes);

        m_pages = new QStackedWidget(group);
        m_pages->setObjectName(QStringLiteral("PutinPages"));
        QGroupBox* fieldPage = MakePanelGroup(m_pages, QStringLiteral(u"ﾌｨｰﾙﾄﾞ差込"), "FieldPage");
        auto* fieldLayout = new QVBoxLayout(fieldPage);
        m_fields->setParent(fieldPage);
        fieldLayout->addWidget(m_fields);
        QGroupBox* macroPage = MakePanelGroup(m_pages, QStringLiteral(u"マクロ指定"), "MacroPage");
        auto* macroLayout = new QVBoxLayout(macroPage);
        m_macro = new QPlainTextEdit(macroPage);
        m_macro->setObjectName(QStringLiteral("MacroMemo"));
        m_macro->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_option = new QPushButton(QStringLiteral(u"差込ｵﾌﾟｼｮﾝ指定"), macroPage);
        m_option->setObjectName(QStringLiteral("OptionBtn"));
        macroLayout->addWidget(m_macro, 1);
        macroLayout->addWidget(m_option, 0, Qt::AlignLeft);
        m_pages->addWidget(fieldPage);
        m_pages->addWidget(macroPage);
        layout->addWidget(m_pages, 1);

        QObject::connect(m_mode, &QButtonGroup::idClicked, Context(),
                         [this](int id) { UserEdit([this, id] { SetMacroMode(id == 1); }); });
        QObject::connect(m_macro, &QPlainTextEdit::textChanged, Context(), [this] {
            // One list entry per line: the text a, newline, b gives two entries, and Refresh joins
            // them with the same character. An empty memo gives a list of one empty string, not an
            // empty list.
            UserEdit([this] { Putin().macro = m_macro->toPlainText().split(QLatin1Char('\n')); });
        });
        QObject::connect(m_option, &QPushButton::clicked, Context(), [this] { EditOptions(); });
    } else {
        layout->addWidget(m_fields);
    }
    SetWidget(group);
    QObject::connect(m_fields, &QListWidget::currentTextChanged, Context(), [this](const QString& name) {
        // Clearing the list in Refresh can report an empty name; ignoring it keeps the stored
        // field name from being wiped.
        if (!name.isEmpty()) UserEdit([this, name] { Putin().fieldName = name; });
    });
}

TPutinProperty& TPutinPropEditor::Putin() const { return static_cast<TPutinProperty&>(*Property); }

TPutinInfo* TPutinPropEditor::Info() const { return SheetPutinInfo(Card ? Card->Sheet() : nullptr); }

void TPutinPropEditor::SetMacroMode(bool on) {
    Putin().useMacro = on;
    // The constructor makes m_pages only for the macro variant, hence the test.
    if (m_pages) m_pages->setCurrentIndex(on ? 1 : 0);
}

void TPutinPropEditor::Refresh() {
    const TPutinProperty& p = Putin();
    TPutinInfo* info = Info();
    m_fields->clear();
    m_fields->addItems(PutinFieldNames(info, p.allowedCategories));
    // A stored name that the list does not offer leaves no row selected, and no other name is put
    // in its place here.
    const QList<QListWidgetItem*> current = m_fields->findItems(p.fieldName, Qt::MatchExactly);
    if (!current.isEmpty()) m_fields->setCurrentItem(current.first());
    if (!m_withMacro) return;
    (p.useMacro ? m_macroMode : m_fieldMode)->setChecked(true);
    // Set by hand because setChecked does not fire idClicked, so the line above does not lead to
    // SetMacroMode.
    m_pages->setCurrentIndex(p.useMacro ? 1 : 0);
    m_macro->setPlainText(p.macro.join(QLatin1Char('\n')));
    m_option->setEnabled(info != nullptr);
}

bool TPutinPropEditor::Validate() {
    if (!Property) return true;
    const bool macro = m_withMacro && Putin().useMacro;
    // The check works on a copy, so the property itself is not altered. In the variant without
    // macros useMacro is forced off there: a property that arrives with it set is checked as a
    // plain field merge.
    TPutinProperty checked;
    checked.Assign(Putin());
    checked.useMacro = macro;
    const QString message = CheckPutinProperty(checked, Info());
    if (message.isEmpty()) return true;
    UserPrompt().Error(message);
    return false;
}

void TPutinPropEditor::EditOptions() {
    if (!Property) return;
    TDrawPutinPlugins& plugins = TDrawPutinPlugins::Instance();
    // HasEasyClick has to be asked before EasyClick() is used; with none installed the user gets a
    // message and the property stays as it is.
    if (!plugins.HasEasyClick()) {
        UserPrompt().Error(QStringLiteral(u"差込ｵﾌﾟｼｮﾝを指定できません"));
        return;
    }
    if (!plugins.EasyClick().EditPutinOptions(Putin(), Info())) return;
    {
        // Refresh sets widget values, which fires textChanged among other signals; the loading
        // mark covers just that. The block ends before Changed(), so the change is announced with
        // the mark gone.
        TScopedLoading loading(*this);
        Refresh();
    }
    Changed();
}

// ---------------------------------------------------------------------------------------------
// TPutinBarCodePropEditor

TPutinBarCodePropEditor::TPutinBarCodePropEditor(QWidget* parent) : TShapePropEditor(TBarCodeProperty::Class()) {
    QGroupBox* group = MakePanelGroup(parent, QStringLiteral(u"カスタマバーコード"), "PutinBarCodeGroup");
    QGridLayout* g = MakePanelGrid(group);
    m_backColor = new TColorBox(group);
    m_backColor->setObjectName(QStringLiteral("BackColorBox"));
    m_backColor->SetAllowNone(true);
    AddPanelRow(g, 0, QStringLiteral(u"背景色(&C)"), m_backColor);
    m_rotation = new QComboBox(group);
    m_rotation->setObjectName(QStringLiteral("RotationList"));
    m_rotation->addItems({QStringLiteral(u"0度"), QStringLiteral(u"90度"), QStringLiteral(u"180度"), QStringLiteral(u"270度")});
    AddPanelRow(g, 1, QStringLiteral(u"回転(&R)"), m_rotation);
    SetWidget(group);
    QObject::connect(m_backColor, &TColorBox::Changed, Context(), [this] {
        // None is tested first and stored as clNone; Refresh makes the same distinction the other
        // way round.
        UserEdit([this] { BarCode().BackColor = m_backColor->IsNone() ? clNone : QColorToColor(m_backColor->Color()); });
    });
    // activated fires for the user's choice, not for setCurrentIndex in Refresh. The stored value
    // is the list index, so 1 is 90度 and 3 is 270度.
    QObject::connect(m_rotation, &QComboBox::activated, Context(),
                     [this](int i) { UserEdit([this, i] { BarCode().Rotation = i; }); });
}

TBarCodeProperty& TPutinBarCodePropEditor::BarCode() const { return static_cast<TBarCodeProperty&>(*Property); }

void TPutinBarCodePropEditor::Refresh() {
    const TBarCodeProperty& p = BarCode();
    if (p.BackColor == clNone)
        m_backColor->SetNone();
    else
        m_backColor->SetColor(ColorToQColor(p.BackColor));
    // The mask folds any number into the four entries: 5 selects index 1, 90度. The property keeps
    // its 5.
    m_rotation->setCurrentIndex(p.Rotation & 3);
}

// ---------------------------------------------------------------------------------------------
// TPutinIllustPropEditor

TPutinIllustPropEditor::TPutinIllustPropEditor(QWidget* parent) : TShapePropEditor(TIllustProperty::Class()) {
    QGroupBox* group = MakePanelGroup(parent, QStringLiteral(u"画像設定"), "PutinIllustGroup");
    auto* layout = new QVBoxLayout(group);
    m_transparent = new QCheckBox(QStringLiteral(u"背景色を透過にする(可能な場合)"), group);
    m_transparent->setObjectName(QStringLiteral("TransparentCheck"));
    m_keepAspect = new QCheckBox(QStringLiteral(u"縦横比を保持する"), group);
    m_keepAspect->setObjectName(QStringLiteral("KeepAspectCheck"));
    layout->addWidget(m_transparent);
    layout->addWidget(m_keepAspect);
    SetWidget(group);
    QObject::connect(m_transparent, &QCheckBox::toggled, Context(),
                     [this](bool on) { UserEdit([this, on] { Illust().TransparentBack = on; }); });
    // Unlike TIllustPropEditor, this only stores the flag; no rectangle is re-fitted.
    QObject::connect(m_keepAspect, &QCheckBox::toggled, Context(),
                     [this](bool on) { UserEdit([this, on] { Illust().KeepAspect = on; }); });
}

TIllustProperty& TPutinIllustPropEditor::Illust() const { return static_cast<TIllustProperty&>(*Property); }

void TPutinIllustPropEditor::Refresh() {
    m_transparent->setChecked(Illust().TransparentBack);
    m_keepAspect->setChecked(Illust().KeepAspect);
}

// ---------------------------------------------------------------------------------------------

TVemdorPropPanels::TVemdorPropPanels() {
    QWidget* putinPage = MakePanelPage(Form(), "PutinPage");
    auto putin = std::make_unique<TPutinPropEditor>(putinPage, true);
    // The stretch of 1 gives the merge group the page's spare height, whereas the bar code page
    // below keeps its groups at the top with addStretch.
    static_cast<QVBoxLayout*>(putinPage->layout())->addWidget(putin->Widget(), 1);
    PutinEditor = &AddPanel(Caption(kPanelPutin), putinPage).AddEditor(std::move(putin));

    QWidget* barcodePage = MakePanelPage(Form(), "PutinBarCodePage");
    auto barcode = std::make_unique<TPutinBarCodePropEditor>(barcodePage);
    auto frame = std::make_unique<TLinePropEditor>(barcodePage, true);
    barcodePage->layout()->addWidget(barcode->Widget());
    barcodePage->layout()->addWidget(frame->Widget());
    static_cast<QVBoxLayout*>(barcodePage->layout())->addStretch(1);
    TPropEditorPanel& panel = AddPanel(Caption(kPanelBarCode), barcodePage);
    BarCodeEditor = &panel.AddEditor(std::move(barcode));
    FrameEditor = &panel.AddEditor(std::move(frame));
}

TPutinIllustPropPanels::TPutinIllustPropPanels() {
    QWidget* page = MakePanelPage(Form(), "PutinIllustPage");
    auto putin = std::make_unique<TPutinPropEditor>(page, false);
    auto illust = std::make_unique<TPutinIllustPropEditor>(page);
    static_cast<QVBoxLayout*>(page->layout())->addWidget(putin->Widget(), 1);
    page->layout()->addWidget(illust->Widget());
    // One panel takes two editors bound to different property classes, TPutinProperty and
    // TIllustProperty, which together make up the page.
    TPropEditorPanel& panel = AddPanel(Caption(kPanelPutinIllust), page);
    PutinEditor = &panel.AddEditor(std::move(putin));
    IllustEditor = &panel.AddEditor(std::move(illust));
}

void RegisterMergePanelForms(TPropPanelRegistry& registry) {
    // One form is registered under two captions because it builds both pages. They have to be the
    // captions its constructor passes to AddPanel.
    registry.RegisterForm({Caption(kPanelPutin), Caption(kPanelBarCode)}, [] { return std::make_unique<TVemdorPropPanels>(); });
    registry.RegisterForm({Caption(kPanelPutinIllust)}, [] { return std::make_unique<TPutinIllustPropPanels>(); });
}

void RegisterMergePanelForms() { RegisterMergePanelForms(PropPanelRegistry()); }
