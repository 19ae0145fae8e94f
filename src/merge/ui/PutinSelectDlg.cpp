/*
 * Builds the merge item dialog and the functions that run it modally. The widgets hand their
 * changes to m_logic, which holds the choice: a field row directly, an option row through
 * chooseOption(), which also brings up that wizard's panel. A panel's Built signal leads to
 * showMacro(), which shows the wizard's lines and their result or error. accept() closes the
 * dialog only if the logic agrees, and the Execute functions then read the choice from it. The
 * easy-click service at the end offers these functions to the merge objects.
 */
#include "merge/ui/PutinSelectDlg.h"

#include "document/objects/DrawRectShape.h"
#include "foundation/UserPrompt.h"
#include "merge/objects/PutinProperty.h"
#include "merge/ui/MacroWizardPanels.h"

#include "merge/ui/DialogParts.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

// When only options are edited the two mode buttons are not created and their pointers stay null,
// so later code has to test them before use.
TPutinSelectDlg::TPutinSelectDlg(TPutinInfo* info, IUserPrompt& prompt, bool editOptions, QWidget* parent)
    : QDialog(parent), m_logic(info, prompt, editOptions) {
    setObjectName(QStringLiteral("PutinSelectDlg"));
    setWindowTitle(QStringLiteral(u"差込項目選択"));
    auto* layout = new QVBoxLayout(this);
    const QStringList modes = TPutinItemSelection::ModeNames();
    if (!editOptions) {
        auto* modeRow = new QHBoxLayout;
        m_fieldMode = new QRadioButton(modes[0], this);
        m_fieldMode->setObjectName(QStringLiteral("FieldModeRadio"));
        m_optionMode = new QRadioButton(modes[1], this);
        m_optionMode->setObjectName(QStringLiteral("OptionModeRadio"));
        modeRow->addWidget(m_fieldMode);
        modeRow->addWidget(m_optionMode);
        modeRow->addStretch();
        layout->addLayout(modeRow);
    }

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("ModePages"));
    auto* fieldPage = new QGroupBox(QStringLiteral(u"ﾌｨｰﾙﾄﾞ"), this);
    auto* fieldLayout = new QVBoxLayout(fieldPage);
    m_fields = new QListWidget(fieldPage);
    m_fields->setObjectName(QStringLiteral("FieldList"));
    m_fields->addItems(m_logic.Fields());
    // The row is set before currentRowChanged is connected, so the starting row is not sent back
    // to the logic as a user's change.
    m_fields->setCurrentRow(m_logic.FieldIndex());
    fieldLayout->addWidget(m_fields);
    m_pages->addWidget(fieldPage);

    auto* optionPage = new QWidget(this);
    auto* optionLayout = new QHBoxLayout(optionPage);
    optionLayout->setContentsMargins(0, 0, 0, 0);
    auto* optionBox = new QGroupBox(QStringLiteral(u"ｵﾌﾟｼｮﾝ項目"), optionPage);
    auto* optionBoxLayout = new QVBoxLayout(optionBox);
    m_options = new QListWidget(optionBox);
    m_options->setObjectName(QStringLiteral("OptionList"));
    m_options->addItems(m_logic.OptionNames());
    // The width is measured from the items, so the list has to be filled first.
    m_options->setMinimumWidth(m_options->sizeHintForColumn(0) + 24);
    m_options->setMaximumWidth(m_options->sizeHintForColumn(0) + 40);
    optionBoxLayout->addWidget(m_options);
    optionLayout->addWidget(optionBox);
    auto* wizardSide = new QVBoxLayout;
    m_description = new QLabel(optionPage);
    m_description->setObjectName(QStringLiteral("DescriptionLabel"));
    m_description->setWordWrap(true);
    m_description->setMinimumHeight(m_description->fontMetrics().height() * 4);
    m_description->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    wizardSide->addWidget(m_description);
    m_panelStack = new QStackedWidget(optionPage);
    m_panelStack->setObjectName(QStringLiteral("WizardPanels"));
    // This empty page takes position 0, which puts the panel of option i on page i + 1;
    // chooseOption() counts on that shift.
    m_panelStack->addWidget(new QWidget(m_panelStack));  // nothing chosen
    // Panels are made in the order of the option names, so a row of the option list is also the
    // index into m_panels.
    for (int i = 0; i < m_logic.OptionNames().size(); ++i) {
        TMacroWizardPanel* panel = MakeMacroWizardPanel(m_logic.Wizards(), i, m_panelStack);
        m_panels << panel;
        m_panelStack->addWidget(panel);
        connect(panel, &TMacroWizardPanel::Built, this, &TPutinSelectDlg::showMacro);
    }
    wizardSide->addWidget(m_panelStack, 1);
    auto* macroLabel = new QLabel(QStringLiteral(u"マクロ"), optionPage);
    wizardSide->addWidget(macroLabel);
    m_macro = new QPlainTextEdit(optionPage);
    m_macro->setObjectName(QStringLiteral("MacroView"));
    m_macro->setReadOnly(true);
    m_macro->setFixedHeight(m_macro->fontMetrics().height() * 4 + 12);
    wizardSide->addWidget(m_macro);
    m_result = new QLabel(optionPage);
    m_result->setObjectName(QStringLiteral("ResultLabel"));
    m_result->setWordWrap(true);
    wizardSide->addWidget(m_result);
    optionLayout->addLayout(wizardSide, 1);
    m_pages->addWidget(optionPage);
    layout->addWidget(m_pages, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* ok = OkButton(this);
    QPushButton* cancel = CancelButton(this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // The button is checked before the connection is made, so the slot does not run during
    // construction and the starting page is set separately below. One connection serves both
    // buttons: they share a parent and exclude each other, so choosing the option mode switches
    // this one off and the slot receives false.
    if (m_fieldMode) {
        m_fieldMode->setChecked(true);
        connect(m_fieldMode, &QRadioButton::toggled, this, [this](bool on) {
            m_logic.SetMode(on ? TPutinItemSelection::mdField : TPutinItemSelection::mdOption);
            m_pages->setCurrentIndex(on ? 0 : 1);
        });
    }
    m_pages->setCurrentIndex(editOptions ? 1 : 0);
    connect(m_fields, &QListWidget::currentRowChanged, this, [this](int row) { m_logic.SetFieldIndex(row); });
    connect(m_fields, &QListWidget::itemDoubleClicked, this, &TPutinSelectDlg::accept);
    connect(m_options, &QListWidget::currentRowChanged, this, &TPutinSelectDlg::chooseOption);
    connect(ok, &QPushButton::clicked, this, &TPutinSelectDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(720, 480);
}

// The logic has to take the index first, since Wizard() is asked for the result of that choice.
// For index 2 with a wizard, page 3 is shown and m_panels[2] is loaded; without a wizard, as when
// the list has no current row (-1), the empty page 0 is shown and m_panels is not indexed.
void TPutinSelectDlg::chooseOption(int index) {
    m_logic.ChooseOption(index);
    TMacroWizard* w = m_logic.Wizard();
    // The description separates its lines with carriage returns, which are turned into line feeds
    // for the label.
    m_description->setText(w ? w->Description().replace(QLatin1Char('\r'), QLatin1Char('\n')) : QString());
    m_panelStack->setCurrentIndex(w ? index + 1 : 0);
    // Loading comes before showMacro(), so the macro shown is the one that stands after the panel
    // has loaded.
    if (w) m_panels[index]->Load();
    showMacro();
}

// The result label has three states: blank without a wizard or without lines, the check result
// when the macro is valid, and the error text otherwise. Results "A" and "B" appear as "結果: A /
// B". Carriage returns in the error become spaces, replaced in a copy so that the wizard keeps its
// own text.
void TPutinSelectDlg::showMacro() {
    TMacroWizard* w = m_logic.Wizard();
    m_macro->setPlainText(w ? w->Lines().join(QLatin1Char('\n')) : QString());
    if (!w || w->Lines().isEmpty()) m_result->clear();
    else if (w->Valid()) m_result->setText(QStringLiteral(u"結果: ") + w->CheckResult().join(QStringLiteral(" / ")));
    else m_result->setText(QString(w->CheckError()).replace(QLatin1Char(0x0d), QLatin1Char(0x20)));
}

// When Ok() returns false the dialog stays open with its entries, so the user can correct them. A
// double click on a field takes the same path as the OK button.
void TPutinSelectDlg::accept() {
    if (m_logic.Ok()) QDialog::accept();
}

std::optional<TPutinItemChoice> ExecuteMergeItemChoice(TPutinInfo* info, QWidget* parent) {
    TPutinSelectDlg dlg(info, UserPrompt(), false, parent);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    // The returned value is built before dlg, which owns the logic, is destroyed.
    return dlg.Logic().Choice();
}

std::unique_ptr<TDrawRectShape> ExecuteMergeItemSelection(TPutinInfo* info, QWidget* parent) {
    std::optional<TPutinItemChoice> choice = ExecuteMergeItemChoice(info, parent);
    return choice ? MakePutinObject(*choice) : nullptr;
}

// The macro parameter is written only after OK; cancelling leaves the caller's lines as they were.
bool ExecuteMergeOptions(TPutinInfo* info, QStringList& macro, QWidget* parent) {
    TPutinSelectDlg dlg(info, UserPrompt(), true, parent);
    if (dlg.exec() != QDialog::Accepted) return false;
    macro = dlg.Logic().Choice().macro;
    return true;
}

std::unique_ptr<TDrawRectShape> TPutinSelectEasyClick::NewPutinObject(TPutinInfo* info) {
    return ExecuteMergeItemSelection(info, QApplication::activeWindow());
}

// Works on a copy of the lines, so a cancelled dialog leaves the property unchanged. After OK the
// macro flag and the lines are set together.
bool TPutinSelectEasyClick::EditPutinOptions(TPutinProperty& property, TPutinInfo* info) {
    QStringList macro = property.macro;
    if (!ExecuteMergeOptions(info, macro, QApplication::activeWindow())) return false;
    property.useMacro = true;
    property.macro = macro;
    return true;
}

void InstallMergeDialogs() {
    // The registry receives a bare address, so the service is static and still exists after this
    // function returns.
    static TPutinSelectEasyClick service;
    TDrawPutinPlugins::Instance().SetEasyClick(&service);
}
