/*
 * Provides one panel of controls for each macro wizard. A control's signal writes its value into
 * the wizard and calls changed(), which builds the macro, loads the controls again from the wizard
 * and then emits Built. Load goes the other way, from wizard to controls, and must not set off the
 * first path, so it works with blocked signals. The constructors do not call Load, so a new panel
 * shows the wizard's values only after its owner has called it.
 */
#include "merge/ui/MacroWizardPanels.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {
// Returns the widget with its own type, so that creating and naming it fit into one expression.
template <class W>
W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Replaces the items and restores the choice without telling the panel, since clear() and
// addItems() would otherwise report texts the user never chose and overwrite the wizard's value.
void fill(QComboBox* combo, const QStringList& items, const QString& current) {
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(items);
    const int at = static_cast<int>(items.indexOf(current));
    // addItems() makes the first item current, so a value that is not in the list needs explicit
    // treatment. With items A and B and the value C, an editable list shows C as text, and a plain
    // one shows nothing instead of pretending that A was chosen.
    if (at >= 0) combo->setCurrentIndex(at);
    else if (combo->isEditable()) combo->setEditText(current);
    else combo->setCurrentIndex(-1);
}

// An editable list whose typed text counts as the choice.
QComboBox* editableCombo(QWidget* parent, const char* name, const QStringList& items) {
    auto* c = named(new QComboBox(parent), name);
    c->setEditable(true);
    // Enter in the edit keeps the typed text as the choice but does not add it to the list.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    return c;
}
}  // namespace

TMacroWizardPanel::TMacroWizardPanel(TMacroWizard& wizard, QWidget* parent) : QGroupBox(wizard.Title(), parent), m_wizard(wizard) {}

// The common end of the panels' edits. The loading flag stops a signal raised during Load from
// building again. It does not protect the wizard's values, because the slots assign theirs before
// they call this; that is why the Load methods block signals as well.
void TMacroWizardPanel::changed() {
    if (loading) return;
    m_wizard.Build();
    loading = true;
    Load();
    loading = false;
    // Sent last, when the macro is built and the controls already show the wizard's state.
    emit Built();
}

// Two lists with buttons that move fields between them. The handlers change the field list only;
// the widgets are refreshed when the panel answers Changed with changed(), whose Load ends in Load
// here.
TFieldJoinControls::TFieldJoinControls(TFieldJoinList& list, QWidget* parent) : QWidget(parent), m_list(list) {
    m_available = named(new QListWidget(this), "AvailableList");
    m_joined = named(new QListWidget(this), "JoinedList");
    for (QListWidget* l : {m_available, m_joined}) l->setMinimumSize(150, 120);
    auto* add = named(new QPushButton(QStringLiteral(u"＞"), this), "AddBtn");
    auto* remove = named(new QPushButton(QStringLiteral(u"＜"), this), "RemoveBtn");
    auto* removeAll = named(new QPushButton(QStringLiteral("<<"), this), "RemoveAllBtn");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral(u"使用できるフィールド"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral(u"連結されるフィールド"), this), 0, 2);
    grid->addWidget(m_available, 1, 0);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {add, remove, removeAll}) {
        // Keeps Enter from pressing these buttons when the panel sits in a dialog.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(m_joined, 1, 2);
    connect(add, &QPushButton::clicked, this, [this] {
        // Changed is emitted only when Add reports success, so a click without effect builds no
        // macro. With no current row the index passed is -1.
        if (m_list.Add(m_available->currentRow())) emit Changed();
    });
    // A double click goes through the button, so both ways of adding share one handler.
    connect(m_available, &QListWidget::itemDoubleClicked, add, &QPushButton::click);
    connect(remove, &QPushButton::clicked, this, [this] {
        if (m_list.Remove(m_joined->currentRow())) emit Changed();
    });
    connect(m_joined, &QListWidget::itemDoubleClicked, remove, &QPushButton::click);
    connect(removeAll, &QPushButton::clicked, this, [this] {
        m_list.RemoveAll();
        emit Changed();
    });
}

// Fills both lists from the field list. The position in the available list is kept so that several
// fields can be added in a row; the joined list starts again without a restored selection.
void TFieldJoinControls::Load() {
    const int a = m_available->currentRow();
    m_available->clear();
    m_available->addItems(m_list.Available());
    // The old row may be past the new end: if five rows became four, row 4 turns into 3 while row
    // 2 stays. An empty list gives -1, which means no current row.
    m_available->setCurrentRow(std::min(a, m_available->count() - 1));
    m_joined->clear();
    m_joined->addItems(m_list.Joined());
}

// Edits the name wizard: two fields, the separator between them and an honorific that may also be
// typed.
TConcatNamePanel::TConcatNamePanel(TConcatNameMacroWizard& w, QWidget* parent) : TMacroWizardPanel(w, parent), m_w(w) {
    setObjectName(QStringLiteral("NameWizard"));
    m_family = named(new QComboBox(this), "FamilyCombo");
    m_given = named(new QComboBox(this), "GivenCombo");
    m_separator = named(new QComboBox(this), "SeparatorCombo");
    m_separator->addItems(TConcatNameMacroWizard::SeparatorNames());
    m_honorific = editableCombo(this, "HonorificCombo", TConcatNameMacroWizard::Honorifics());
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral(u"姓フィールド"), this), 0, 0);
    grid->addWidget(m_family, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral(u"名フィールド"), this), 1, 0);
    grid->addWidget(m_given, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral(u"姓・名の間"), this), 2, 0);
    grid->addWidget(m_separator, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral(u"敬称"), this), 3, 0);
    grid->addWidget(m_honorific, 3, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);
    // Connected after the separator and honorific lists have their items, so the first entries
    // that became current during construction did not overwrite the wizard's values.
    connect(m_family, &QComboBox::currentTextChanged, this, [this](const QString& t) { m_w.familyField = t; changed(); });
    connect(m_given, &QComboBox::currentTextChanged, this, [this](const QString& t) { m_w.givenField = t; changed(); });
    connect(m_separator, &QComboBox::currentIndexChanged, this, [this](int i) { m_w.separator = i; changed(); });
    connect(m_honorific, &QComboBox::currentTextChanged, this, [this](const QString& t) { m_w.honorific = t; changed(); });
}

void TConcatNamePanel::Load() {
    fill(m_family, m_w.Fields(), m_w.familyField);
    fill(m_given, m_w.Fields(), m_w.givenField);
    const QSignalBlocker b1(m_separator), b2(m_honorific);
    m_separator->setCurrentIndex(m_w.separator);
    // While the user types, the text already equals the wizard's value and is left alone; setting
    // it again would move the text cursor to the end after each key.
    if (m_honorific->currentText() != m_w.honorific) {
        const int at = m_honorific->findText(m_w.honorific);
        if (at >= 0) m_honorific->setCurrentIndex(at);
        else m_honorific->setEditText(m_w.honorific);
    }
}

TConcatAddrPanel::TConcatAddrPanel(TConcatAddrMacroWizard& w, QWidget* parent) : TMacroWizardPanel(w, parent), m_w(w) {
    setObjectName(QStringLiteral("AddrWizard"));
    m_join = new TFieldJoinControls(w.join, this);
    const QStringList names = TConcatAddrMacroWizard::JoinNames();
    m_oneLine = named(new QRadioButton(names[0], this), "OneLineRadio");
    m_lineEach = named(new QRadioButton(names[1], this), "LineEachRadio");
    auto* how = new QGroupBox(QStringLiteral(u"連結方法"), this);
    auto* howLayout = new QHBoxLayout(how);
    howLayout->addWidget(m_oneLine);
    howLayout->addWidget(m_lineEach);
    howLayout->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_join, 1);
    layout->addWidget(how);
    // No value is assigned here, since the join controls have already changed the field list
    // themselves.
    connect(m_join, &TFieldJoinControls::Changed, this, [this] { changed(); });
    // The two radio buttons exclude each other, so this one toggles whichever of them is clicked.
    // Listening to it alone gives one build per change instead of two.
    connect(m_lineEach, &QRadioButton::toggled, this, [this](bool on) { m_w.lineEach = on; changed(); });
}

void TConcatAddrPanel::Load() {
    m_join->Load();
    // Both need the block, because checking one unchecks the other, and that also emits toggled.
    const QSignalBlocker b1(m_oneLine), b2(m_lineEach);
    (m_w.lineEach ? m_lineEach : m_oneLine)->setChecked(true);
}

TZip7Panel::TZip7Panel(TZip7MacroWizard& w, QWidget* parent) : TMacroWizardPanel(w, parent), m_w(w) {
    setObjectName(QStringLiteral("ZipWizard"));
    m_zip = named(new QComboBox(this), "ZipCombo");
    auto* formatBox = new QGroupBox(QStringLiteral(u"郵便番号の書式"), this);
    auto* formatLayout = new QVBoxLayout(formatBox);
    const QStringList names = TZip7MacroWizard::FormatNames();
    auto* formatGroup = new QButtonGroup(this);
    for (int i = 0; i < names.size(); ++i) {
        auto* r = new QRadioButton(names[i], formatBox);
        r->setObjectName(QStringLiteral("FormatRadio%1").arg(i));
        // The id is the index in FormatNames(), which the click handler passes to SetFormat and
        // Load compares with the wizard's format.
        formatGroup->addButton(r, i);
        formatLayout->addWidget(r);
        m_formats << r;
    }
    auto* markBox = new QGroupBox(QStringLiteral(u"〒マークの付与"), this);
    auto* markLayout = new QVBoxLayout(markBox);
    m_markOff = named(new QRadioButton(TZip7MacroWizard::MarkNames()[0], markBox), "MarkOffRadio");
    m_markOn = named(new QRadioButton(TZip7MacroWizard::MarkNames()[1], markBox), "MarkOnRadio");
    markLayout->addWidget(m_markOff);
    markLayout->addWidget(m_markOn);
    markLayout->addStretch();
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral(u"郵便番号（７桁）ﾌｨｰﾙﾄﾞ"), this), 0, 0);
    grid->addWidget(m_zip, 0, 1);
    grid->addWidget(formatBox, 1, 0);
    grid->addWidget(markBox, 1, 1);
    grid->setRowStretch(2, 1);
    connect(m_zip, &QComboBox::currentTextChanged, this, [this](const QString& t) { m_w.zipField = t; changed(); });
    // idClicked comes from clicks only, not from setChecked(), so Load cannot trigger it.
    connect(formatGroup, &QButtonGroup::idClicked, this, [this](int id) { m_w.SetFormat(id); changed(); });
    connect(m_markOn, &QRadioButton::toggled, this, [this](bool on) { m_w.mark = on; changed(); });
}

void TZip7Panel::Load() {
    fill(m_zip, m_w.Fields(), m_w.zipField);
    for (int i = 0; i < m_formats.size(); ++i) {
        const QSignalBlocker b(m_formats[i]);
        // Qt ignores unchecking the checked button of an exclusive group. Going from format 0 to
        // 2, the call for button 0 does nothing, and checking button 2 then clears it.
        m_formats[i]->setChecked(i == m_w.format);
    }
    const QSignalBlocker b1(m_markOff), b2(m_markOn);
    (m_w.mark ? m_markOn : m_markOff)->setChecked(true);
    // Read again on each Load, and therefore after each change made in this panel. A disabled pair
    // still shows the wizard's current mark.
    m_markOff->setEnabled(m_w.MarkEnabled());
    m_markOn->setEnabled(m_w.MarkEnabled());
}

TPrecSuccPanel::TPrecSuccPanel(TPrecSuccMacroWizard& w, QWidget* parent) : TMacroWizardPanel(w, parent), m_w(w) {
    setObjectName(QStringLiteral("PrecSuccWizard"));
    m_field = named(new QComboBox(this), "FieldCombo");
    m_before = editableCombo(this, "BeforeCombo", TPrecSuccMacroWizard::BeforeTexts());
    m_after = editableCombo(this, "AfterCombo", TPrecSuccMacroWizard::AfterTexts());
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral(u"フィールド"), this), 0, 0);
    grid->addWidget(m_field, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral(u"前に付加する文字"), this), 1, 0);
    grid->addWidget(m_before, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral(u"後に付加する文字"), this), 2, 0);
    grid->addWidget(m_after, 2, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
    connect(m_field, &QComboBox::currentTextChanged, this, [this](const QString& t) { m_w.field = t; changed(); });
    // Fires for each typed character as well as for a choice from the list, so the macro is
    // rebuilt while the user types.
    connect(m_before, &QComboBox::currentTextChanged, this, [this](const QString& t) { m_w.before = t; changed(); });
    connect(m_after, &QComboBox::currentTextChanged, this, [this](const QString& t) { m_w.after = t; changed(); });
}

void TPrecSuccPanel::Load() {
    fill(m_field, m_w.Fields(), m_w.field);
    // Handles both editable lists alike: an unchanged text is skipped to keep the text cursor in
    // place, a listed text is selected, and any other is shown as typed text.
    for (auto [combo, text] : {std::pair{m_before, m_w.before}, std::pair{m_after, m_w.after}}) {
        if (combo->currentText() == text) continue;
        const QSignalBlocker b(combo);
        const int at = combo->findText(text);
        if (at >= 0) combo->setCurrentIndex(at);
        else combo->setEditText(text);
    }
}

// Combines a postal code field with an address made of joined fields. The join controls edit the
// wizard's address list directly, so their signal only has to start the build.
TCustomerPanel::TCustomerPanel(TCustomerMacroWizard& w, QWidget* parent) : TMacroWizardPanel(w, parent), m_w(w) {
    setObjectName(QStringLiteral("CustomerWizard"));
    m_zip = named(new QComboBox(this), "ZipCombo");
    m_address = new TFieldJoinControls(w.address, this);
    auto* layout = new QVBoxLayout(this);
    auto* zipRow = new QHBoxLayout;
    zipRow->addWidget(new QLabel(QStringLiteral(u"郵便番号ﾌｨｰﾙﾄﾞ（５桁/７桁）"), this));
    zipRow->addWidget(m_zip, 1);
    layout->addLayout(zipRow);
    layout->addWidget(new QLabel(QStringLiteral(u"住所ﾌｨｰﾙﾄﾞ"), this));
    layout->addWidget(m_address, 1);
    connect(m_zip, &QComboBox::currentTextChanged, this, [this](const QString& t) { m_w.zipField = t; changed(); });
    connect(m_address, &TFieldJoinControls::Changed, this, [this] { changed(); });
}

void TCustomerPanel::Load() {
    // The choices come from ZipChoices() and not from Fields() as in the other panels, so the
    // value to restore is looked up in that list.
    fill(m_zip, m_w.ZipChoices(), m_w.zipField);
    m_address->Load();
}

// Pairs an index with a wizard of the set and its panel. Indexes 0 to 3 are fixed here, and any
// other value, negative ones included, gives the customer panel, so a new wizard needs its own
// case before the default. The parent, if given, owns the panel.
TMacroWizardPanel* MakeMacroWizardPanel(TMacroWizardSet& set, int i, QWidget* parent) {
    switch (i) {
    case 0: return new TConcatNamePanel(set.Name(), parent);
    case 1: return new TConcatAddrPanel(set.Address(), parent);
    case 2: return new TZip7Panel(set.Zip7(), parent);
    case 3: return new TPrecSuccPanel(set.PrecSucc(), parent);
    default: return new TCustomerPanel(set.Customer(), parent);
    }
}
