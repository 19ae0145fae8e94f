/*
 * Builds three modal dialogs, for the grid, for the list of guides and for a single guide line,
 * each with an Edit function that runs it. The rules live in a logic object inside each dialog:
 * the widgets pass user input to it and are then set again from its state. The two sheet dialogs
 * load from the sheet and write back only through Apply after OK, so cancelling leaves the sheet
 * as it was. The single guide dialog works on a copied value and reports how it was closed. Typed
 * lengths pass the coordinate editor's Validate before OK can close a dialog.
 */
#include "editor/GuideGridDlg.h"

#include "foundation/ui/CoordEditor.h"
#include "foundation/ui/PlaceNearPoint.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {
constexpr QSize kLengthHost{130, 26};
// The focus request of the guide dialog: handled after the list has finished its own click.
const QEvent::Type kFocusRequest = static_cast<QEvent::Type>(QEvent::User);

// A fixed-size frame that serves as parent for a TCoordEditor; the object name goes on this frame,
// not on the editor.
QWidget* LengthHost(QWidget* parent, const char* name) {
    auto* host = new QFrame(parent);
    host->setObjectName(QString::fromLatin1(name));
    host->setFixedSize(kLengthHost);
    return host;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// A group box with two radio buttons; item 0 is the first.
QButtonGroup* RadioGroup(QWidget* parent, QGroupBox*& box, const char* name, const QString& caption,
                         const QString& item0, const QString& item1) {
    box = new QGroupBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    auto* group = new QButtonGroup(box);
    auto* layout = new QVBoxLayout(box);
    int id = 0;
    for (const QString& text : {item0, item1}) {
        auto* radio = new QRadioButton(text, box);
        // The names come out as "DispGridSelectItem0" and "DispGridSelectItem1".
        radio->setObjectName(QStringLiteral("%1Item%2").arg(QString::fromLatin1(name)).arg(id));
        // The explicit ids 0 and 1 are what checkedId answers in radioChanged and what Load passes
        // to button(), so the order of the two texts carries meaning.
        group->addButton(radio, id++);
        layout->addWidget(radio);
    }
    return group;
}

// Has to run after the layouts are filled, since adjustSize works from their size hints. Each side
// is taken separately: a hint of 280 × 240 with a minimum of 306 × 208 gives 306 × 240. Longer
// captions can therefore enlarge the dialog but not shrink it below the given size.
void FitAtLeast(QDialog& dialog, QSize size) {
    dialog.adjustSize();
    dialog.resize(dialog.size().expandedTo(size));
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// grid

TGridSetDlg::TGridSetDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("GridSetDlg"));
    setWindowTitle(QStringLiteral(u"グリッドの設定"));
    // Filled in by RadioGroup through its reference parameter. These two are needed only for the
    // layout below, while the style box is a member because updateControls enables and disables
    // it.
    QGroupBox* dispBox;
    QGroupBox* adjustBox;
    m_disp = RadioGroup(this, dispBox, "DispGridSelect", QStringLiteral(u"グリッドを表示(&D)"), QStringLiteral(u"表示する"),
                        QStringLiteral(u"表示しない"));
    m_adjust = RadioGroup(this, adjustBox, "AdjustGridSelect", QStringLiteral(u"グリッドに吸着(&E)"),
                          QStringLiteral(u"吸着する"), QStringLiteral(u"吸着しない"));
    m_style = RadioGroup(this, m_styleBox, "GridStyleSelect", QStringLiteral(u"ｸﾞﾘｯﾄﾞｽﾀｲﾙ(&S)"), QStringLiteral(u"点"),
                         QStringLiteral(u"点線"));
    auto* pitchBox = new QGroupBox(QStringLiteral(u"グリッド間隔(&P)"), this);
    auto* pitchLayout = new QHBoxLayout(pitchBox);
    QWidget* host = LengthHost(pitchBox, "GridSizeEdit");
    pitchLayout->addWidget(host);
    pitchLayout->addStretch();
    m_pitch = new TCoordEditor(host);
    // The editor is given the address of the logic's own field, so the logic must stay in place as
    // long as the editor may use it; as a member of the dialog it does.
    m_pitch->SetValue(&m_logic.Pitch);
    m_pitch->OnChange = [this](TCoordEditor&) {
        // When the logic answers true, the editor is given the pitch again so that it takes up the
        // value the logic now holds.
        if (m_logic.SettingChange(TGridSetLogic::TSender::Pitch)) m_pitch->SetValue(&m_logic.Pitch);
    };

    QPushButton* ok = Button(this, "OKBtn", QStringLiteral("OK"));
    QPushButton* cancel = Button(this, "CancelBtn", QStringLiteral(u"ｷｬﾝｾﾙ"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
        // A refused entry leaves the dialog open. Cancel does not validate, so it works whatever
        // has been typed.
        if (m_pitch->Validate()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(dispBox, 0, 0);
    grid->addWidget(adjustBox, 0, 1);
    grid->addWidget(m_styleBox, 1, 0);
    grid->addWidget(pitchBox, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 2);

    using S = TGridSetLogic::TSender;
    connect(m_disp, &QButtonGroup::idClicked, this, [this] { radioChanged(S::Display); });
    connect(m_adjust, &QButtonGroup::idClicked, this, [this] { radioChanged(S::Snap); });
    connect(m_style, &QButtonGroup::idClicked, this, [this] { radioChanged(S::Style); });
    FitAtLeast(*this, {306, 208});
}

void TGridSetDlg::Load(const TSheetObject& sheet) {
    m_logic.Load(sheet);
    // While this is set, radioChanged returns at once, so a half-set row of buttons is never read
    // back into the logic.
    m_loading = true;
    m_disp->button(m_logic.ShowGrid ? 0 : 1)->setChecked(true);
    m_adjust->button(m_logic.SnapToGrid ? 0 : 1)->setChecked(true);
    // The order is the reverse of the two groups above: button 0 is the dotted style and button 1
    // the lines, so true selects button 1.
    m_style->button(m_logic.GridLines ? 1 : 0)->setChecked(true);
    m_loading = false;
    m_pitch->SetValue(&m_logic.Pitch);
    updateControls();
}

void TGridSetDlg::radioChanged(TGridSetLogic::TSender sender) {
    if (m_loading) return;
    // All three groups are read whichever one was clicked; the sender then tells the logic which
    // setting the user changed. The controls are updated last, because the logic decides what is
    // enabled.
    m_logic.ShowGrid = m_disp->checkedId() == 0;
    m_logic.SnapToGrid = m_adjust->checkedId() == 0;
    m_logic.GridLines = m_style->checkedId() == 1;
    m_logic.SettingChange(sender);
    updateControls();
}

void TGridSetDlg::updateControls() {
    m_pitch->SetEnabled(m_logic.PitchEnabled());
    m_styleBox->setEnabled(m_logic.StyleEnabled());
}

bool EditGrid(TSheetObject& sheet, QWidget* parent) {
    TGridSetDlg dialog(parent);
    dialog.Load(sheet);
    if (dialog.exec() != QDialog::Accepted) return false;
    // The answer is the one Apply gives, so OK by itself does not guarantee true.
    return dialog.Logic().Apply(sheet);
}

// ---------------------------------------------------------------------------------------------
// guide list

TGuideSetDlg::TGuideSetDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("GuideSetDlg"));
    setWindowTitle(QStringLiteral(u"ｶﾞｲﾄﾞﾊﾞｰの設定"));

    auto* page = new QFrame(this);
    page->setObjectName(QStringLiteral("TabPage"));
    page->setFrameShape(QFrame::StyledPanel);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TabControl"));
    m_tabs->addTab(QStringLiteral(u"水平方向"));
    m_tabs->addTab(QStringLiteral(u"垂直方向"));
    m_tabs->setDrawBase(false);

    QWidget* host = LengthHost(page, "CoordEditorPanel");
    m_editor = new TCoordEditor(host);
    m_list = new QListWidget(page);
    m_list->setObjectName(QStringLiteral("ValueList"));
    QPushButton* add = Button(page, "AddBtn", QStringLiteral(u"追加(&A)"));
    m_delete = Button(page, "DeleteBtn", QStringLiteral(u"削除(&D)"));
    auto* pageLayout = new QGridLayout(page);
    pageLayout->addWidget(host, 0, 0);
    // The list spans three rows, the two buttons stand beside the first two of them, and the third
    // takes the spare height.
    pageLayout->addWidget(m_list, 1, 0, 3, 1);
    pageLayout->addWidget(add, 1, 1);
    pageLayout->addWidget(m_delete, 2, 1);
    pageLayout->setRowStretch(3, 1);

    QPushButton* delAll = Button(this, "DelAllBtn", QStringLiteral(u"すべて削除"));
    QPushButton* ok = Button(this, "OKBtn", QStringLiteral("OK"));
    QPushButton* cancel = Button(this, "CancelBtn", QStringLiteral(u"ｷｬﾝｾﾙ"));
    ok->setDefault(true);
    m_adjust = new QCheckBox(QStringLiteral(u"ｶﾞｲﾄﾞﾊﾞｰに吸着"), this);
    m_adjust->setObjectName(QStringLiteral("AdjustCheck"));

    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(m_tabs);
    left->addWidget(page, 1);
    auto* right = new QVBoxLayout;
    // An empty space as high as the tab bar, so that the right-hand column starts level with the
    // page and not with the tabs.
    right->addSpacing(m_tabs->sizeHint().height());
    right->addWidget(delAll);
    right->addStretch();
    right->addWidget(ok);
    right->addWidget(cancel);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addWidget(m_adjust);

    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        // currentChanged is also emitted when the index is set from code, so changes made under
        // m_refreshing are ignored here.
        if (m_refreshing) return;
        // An invalid entry keeps its page.
        if (m_logic.EditorEnabled() && !m_editor->Validate()) {
            // The tab bar has already moved to the new page, while the logic still holds the old
            // one. Setting the bar back emits the signal again, and the flag stops this slot from
            // entering itself.
            m_refreshing = true;
            m_tabs->setCurrentIndex(m_logic.Page());
            m_refreshing = false;
            return;
        }
        m_logic.ShowPage(index);
        refresh();
        postFocus();
    });
    // The slots for the list, Add and Delete follow one pattern: change the logic, show its state
    // with refresh, then ask for the focus to return to the editor.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        m_logic.Select(m_list->row(item));
        refresh();
        postFocus();
    });
    connect(add, &QPushButton::clicked, this, [this] {
        m_logic.Add();
        refresh();
        postFocus();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        m_logic.Delete();
        refresh();
        postFocus();
    });
    connect(delAll, &QPushButton::clicked, this, [this] {
        m_logic.DeleteAll();
        refresh();
    });
    // The setChecked in Load arrives here too and only stores the value that the logic already
    // has.
    connect(m_adjust, &QCheckBox::toggled, this, [this](bool on) { m_logic.SnapToGuides = on; });
    // No Validate is needed at this point: accept ends in done, which makes the test.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_editor->OnChange = [this](TCoordEditor&) {
        // refresh hands values to the editor; an OnChange raised by that must not be taken for
        // user input and start another refresh.
        if (m_refreshing) return;
        m_logic.ValueChanged();
        refresh();
        postFocus();
    };
    m_editor->OnKeyDown = [this](TCoordEditor&, int& key, Qt::KeyboardModifiers) {
        if (key != Qt::Key_Up && key != Qt::Key_Down) return;
        const int delta = key == Qt::Key_Up ? -1 : 1;
        // The key is cleared through the reference for both arrows, even when the selection then
        // stays where it is.
        key = 0;
        // Validation comes first, so an entry that is refused keeps the selection on its own line
        // and is not lost by moving away.
        if (m_editor->Validate() && m_logic.MoveSelection(delta)) refresh();
    };
    FitAtLeast(*this, {326, 273});
}

void TGuideSetDlg::Load(const TSheetObject& sheet, TCoordPoint extent, TCoordPoint origin) {
    m_logic.Load(sheet, extent, origin);
    // The flag keeps the tab slot from validating the editor and switching pages while the logic
    // has just been loaded; the refresh below shows everything in one go.
    m_refreshing = true;
    m_tabs->setCurrentIndex(0);
    m_adjust->setChecked(m_logic.SnapToGuides);
    m_refreshing = false;
    refresh();
    postFocus();
}

// Copies the logic's state to the widgets and never the other way. The flag stays set throughout,
// because setting the widgets can raise the same signals as a user's action.
void TGuideSetDlg::refresh() {
    m_refreshing = true;
    // The list is rebuilt only when its entries changed: a click that first ends an edit must
    // still find the entry it pressed.
    QStringList shown;
    for (int i = 0; i < m_list->count(); ++i) shown << m_list->item(i)->text();
    if (shown != m_logic.Items()) {
        m_list->clear();
        m_list->addItems(m_logic.Items());
    }
    m_list->setCurrentRow(m_logic.Selected());
    m_editor->SetOffset(m_logic.Offset());
    // With no entry to edit the editor gets a null pointer, so it is not left with the address of
    // a value that no longer belongs to a guide.
    m_editor->SetValue(m_logic.EditorEnabled() ? &m_logic.Value : nullptr);
    m_editor->SetEnabled(m_logic.EditorEnabled());
    m_delete->setEnabled(m_logic.DeleteEnabled());
    m_refreshing = false;
}

// Posted and not sent, so it is handled on a later turn of the event loop. The event must come
// from new, since Qt's queue takes ownership and deletes it.
void TGuideSetDlg::postFocus() { QCoreApplication::postEvent(this, new QEvent(kFocusRequest)); }

bool TGuideSetDlg::event(QEvent* event) {
    if (event->type() == kFocusRequest) {
        // Asked at delivery and not when posting, because the selection may have changed or gone
        // in the meantime.
        if (m_editor->Enabled() && m_logic.EditorEnabled()) {
            m_editor->Edit()->setFocus();
            m_editor->Edit()->selectAll();
        }
        return true;
    }
    return QDialog::event(event);
}

// accept and reject both come through here, so this one place covers every way of accepting the
// dialog. A rejection is let through without a test.
void TGuideSetDlg::done(int result) {
    // A typed position not yet accepted is taken (or refused) before OK closes.
    if (result == Accepted && m_logic.EditorEnabled() && !m_editor->Validate()) return;
    QDialog::done(result);
}

bool EditGuides(TSheetObject& sheet, TCoordPoint extent, TCoordPoint origin, QWidget* parent) {
    TGuideSetDlg dialog(parent);
    dialog.Load(sheet, extent, origin);
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.Logic().Apply(sheet);
    // True after OK even if nothing was altered, unlike EditGrid, which passes on the answer of
    // Apply.
    return true;
}

// ---------------------------------------------------------------------------------------------
// one guide line

TGuideLineDlg::TGuideLineDlg(int32_t guide, int32_t extent, int32_t origin, QWidget* parent)
    : QDialog(parent), m_logic(guide, extent, origin) {
    setObjectName(QStringLiteral("GuideLineDlg"));
    setWindowTitle(QStringLiteral(u"ガイドバー設定"));
    QWidget* host = LengthHost(this, "PosEdit");
    m_editor = new TCoordEditor(host);
    m_editor->SetOffset(origin);
    m_editor->SetValue(&m_logic.Value);
    m_editor->OnChange = [this](TCoordEditor&) {
        // As with the grid pitch, a true answer from the logic means that the editor has to be
        // given the value again.
        if (m_logic.PositionChanged()) m_editor->SetValue(&m_logic.Value);
    };
    QPushButton* ok = Button(this, "OKBtn", QStringLiteral("OK"));
    QPushButton* cancel = Button(this, "CancelBtn", QStringLiteral(u"ｷｬﾝｾﾙ"));
    QPushButton* del = Button(this, "DeleteBtn", QStringLiteral(u"削除"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
        // This dialog tests the entry in the button's slot, since it has no test in done as the
        // guide list has.
        if (m_editor->Validate()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Closes with a result code of its own and without validating, so a guide can be deleted
    // whatever the editor contains.
    connect(del, &QPushButton::clicked, this, [this] { done(kDeleteResult); });
    auto* layout = new QGridLayout(this);
    layout->addWidget(host, 0, 0, 1, 3, Qt::AlignLeft);
    layout->addWidget(ok, 1, 0);
    layout->addWidget(cancel, 1, 1);
    layout->addWidget(del, 1, 2);
    FitAtLeast(*this, {276, 98});
}

int TGuideLineDlg::GuideResult() const {
    using C = TGuideLineLogic::TClose;
    switch (result()) {
    case Accepted: return m_logic.Result(C::OK);
    case kDeleteResult: return m_logic.Result(C::Delete);
    // Closing with Escape or from the title bar gives Rejected, which lands here and counts as
    // cancelling.
    default: return m_logic.Result(C::Cancel);
    }
}

int EditGuideLine(QPoint screenPoint, TCoordValue& guide, int32_t extent, int32_t origin, QWidget* parent) {
    // The position is passed as a plain number, so the caller's guide is untouched while the
    // dialog is open.
    TGuideLineDlg dialog(guide.Value, extent, origin, parent);
    PlaceNearPoint(&dialog, screenPoint);
    dialog.exec();
    const int answer = dialog.GuideResult();
    // Only a moved guide is written back. For the other answers the guide keeps its value, and a
    // deletion is left for the caller to carry out.
    if (answer == kGuideMoved) guide = dialog.Logic().Value;
    return answer;
}
