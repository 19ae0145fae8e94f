/*
 * Assembles the object settings dialog and runs it modally for one object at a time. A static
 * table maps each object class to an ordered list of panel captions; the constructor resolves
 * these into panel sets and hands them, with the widgets, to a controller that does the actual
 * editing. Edit then brackets the modal loop with the controller's BeginEdit and FinishEdit. The
 * delegate is the way in from outside: it refuses locked objects and fetches the current card and
 * view before calling Edit.
 */
#include "editor/PropEditDlg.h"

#include "document/sheet/CardObject.h"
#include "foundation/UserPrompt.h"
#include "foundation/ui/PaintablePanel.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

QString Caption(const char16_t* text) { return QString::fromUtf16(text); }

// The class of that name in the object registry, or none.
const TDrawObjectClass* RegisteredClass(const QString& className) {
    // A linear search by exact class name that skips empty slots in the registry.
    const TDrawObjManager& registry = DrawObjManager();
    for (int kind = 0; kind < registry.Count(); ++kind) {
        const TDrawObjectClass* cls = registry.ClassAt(kind);
        if (cls && className == QLatin1String(cls->ClassName)) return cls;
    }
    return nullptr;
}

}  // namespace

// Class names here must equal those of the object registry, and captions those the panels are
// registered under, because the dialog's constructor joins both by text. The order of the captions
// is the order in which the panels enter a set.
void RegisterStandardPanelSets(TPropPanelRegistry& registry) {
    const QString position = Caption(kPanelPositionSize);
    const QString fillLine = Caption(kPanelFillLine);
    const QString character = Caption(kPanelCharacter);
    const QString marginRound = Caption(kPanelMarginRound);
    registry.RegisterPanelSet(QStringLiteral("TDrawLine"), {Caption(kPanelLineArrow), Caption(kPanelStartEnd)});
    registry.RegisterPanelSet(QStringLiteral("TDrawCharacter"),
                              {character, marginRound, fillLine, Caption(kPanelStrList), position});
    registry.RegisterPanelSet(QStringLiteral("TDrawRectangle"), {fillLine, Caption(kPanelRound), position});
    registry.RegisterPanelSet(QStringLiteral("TDrawEllipse"), {fillLine, position});
    registry.RegisterPanelSet(QStringLiteral("TDrawIllust"), {Caption(kPanelIllust), position});
    registry.RegisterPanelSet(QStringLiteral("TDrawNumbering"),
                              {Caption(kPanelNumbering), character, marginRound, fillLine, position});
    registry.RegisterPanelSet(QStringLiteral("TDrawPutin"), {Caption(kPanelPutin), character, marginRound, fillLine, position});
    registry.RegisterPanelSet(QStringLiteral("TDrawPutinBarCode"), {Caption(kPanelBarCode), position});
    registry.RegisterPanelSet(QStringLiteral("TDrawPutinIllust"), {Caption(kPanelPutinIllust), position});
}

TPropPanelRegistry& PropPanelRegistry() {
    static TPropPanelRegistry registry;
    // The initialiser of a function-local static runs once, on the first call, so the standard
    // rows are entered a single time however often the registry is requested.
    static const bool filled = (RegisterStandardPanelSets(registry), true);
    (void)filled;
    return registry;
}

TPropEditDlg::TPropEditDlg(TDrawingContext* context, TPropPanelRegistry& registry, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PropEditDlg"));
    setWindowTitle(QStringLiteral(u"オブジェクト設定"));
    resize(502, 402);
    setMinimumSize(500, 400);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Above: the tab control, 8 pixels in from the left, top and right.
    m_tabPanel = new QFrame(this);
    m_tabPanel->setObjectName(QStringLiteral("TabPanel"));
    auto* tabPanelLayout = new QVBoxLayout(m_tabPanel);
    tabPanelLayout->setContentsMargins(8, 8, 8, 0);
    tabPanelLayout->setSpacing(0);
    m_tabs = new QTabBar(m_tabPanel);
    m_tabs->setObjectName(QStringLiteral("Tabs"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabClient = new QFrame(m_tabPanel);
    m_tabClient->setObjectName(QStringLiteral("TabClient"));
    m_tabClient->setFrameShape(QFrame::StyledPanel);
    tabPanelLayout->addWidget(m_tabs);
    tabPanelLayout->addWidget(m_tabClient, 1);

    // Inside the tab control: the pages of the current tab and the preview of the object.
    auto* clientLayout = new QHBoxLayout(m_tabClient);
    clientLayout->setContentsMargins(8, 8, 8, 8);
    clientLayout->setSpacing(8);
    m_notebook = new QWidget(m_tabClient);
    m_notebook->setObjectName(QStringLiteral("Notebook"));
    auto* pages = new QGridLayout(m_notebook);
    pages->setContentsMargins(0, 0, 0, 0);
    m_previewBox = new QScrollArea(m_tabClient);
    m_previewBox->setObjectName(QStringLiteral("PreviewScrollBox"));
    m_previewBox->setWidgetResizable(false);
    m_previewBox->setAlignment(Qt::AlignCenter);
    // The preview keeps this width while the notebook, added with stretch 1 below, takes all extra
    // space.
    m_previewBox->setFixedWidth(150);
    m_previewBox->setBackgroundRole(QPalette::Base);
    // Made without a parent, because setWidget passes ownership to the scroll area.
    m_preview = new TPaintablePanel;
    m_preview->setObjectName(QStringLiteral("Preview"));
    m_preview->setFrameShape(QFrame::NoFrame);
    m_preview->SetColor(Qt::white);
    m_previewBox->setWidget(m_preview);
    clientLayout->addWidget(m_notebook, 1);
    clientLayout->addWidget(m_previewBox);

    // Below: the button panel.
    m_buttonPanel = new QFrame(this);
    m_buttonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    auto* buttons = new QHBoxLayout(m_buttonPanel);
    buttons->setContentsMargins(8, 8, 8, 8);
    m_noPrint = new QCheckBox(QStringLiteral(u"印刷しない"), m_buttonPanel);
    m_noPrint->setObjectName(QStringLiteral("NoPrint"));
    m_okBtn = new QPushButton(QStringLiteral("OK"), m_buttonPanel);
    m_okBtn->setObjectName(QStringLiteral("OKBtn"));
    m_okBtn->setDefault(true);
    m_cancelBtn = new QPushButton(QStringLiteral(u"ｷｬﾝｾﾙ"), m_buttonPanel);
    m_cancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(m_noPrint);
    buttons->addStretch(1);
    buttons->addWidget(m_okBtn);
    buttons->addWidget(m_cancelBtn);

    outer->addWidget(m_tabPanel, 1);
    outer->addWidget(m_buttonPanel);

    connect(m_okBtn, &QPushButton::clicked, this, &TPropEditDlg::OKBtnClick);
    connect(m_cancelBtn, &QPushButton::clicked, this, &TPropEditDlg::CancelBtnClick);

    // The rows whose class is registered and whose panels are all offered.
    std::vector<std::unique_ptr<TPropEditorPanelSet>> sets;
    // Runs parallel to sets: the class at an index belongs to the set at the same index. Both grow
    // only after the last check in the loop, which keeps them aligned when a row is skipped.
    std::vector<const TDrawObjectClass*> classes;
    for (const TPropPanelRegistry::Row& row : registry.PanelSets()) {
        const TDrawObjectClass* cls = RegisteredClass(row.ClassName);
        if (!cls) continue;
        auto set = std::make_unique<TPropEditorPanelSet>();
        set->Name = DrawObjManager().NameOf(*cls);
        // Captions without a panel add nothing, so the sizes differ afterwards. If one of the two
        // captions of TDrawLine is not offered, 1 != 2 drops the whole row rather than showing
        // half of it.
        for (const QString& caption : row.Captions)
            if (TPropEditorPanel* panel = registry.Panel(caption)) set->Panels.push_back(panel);
        if (set->Panels.size() != static_cast<size_t>(row.Captions.size())) continue;
        sets.push_back(std::move(set));
        classes.push_back(cls);
    }
    // Comes last because the controller receives pointers to widgets that must already exist.
    m_controller = std::make_unique<TPropEditDlgCtrl>(context, m_okBtn, m_noPrint, m_preview, m_notebook, m_tabs, this,
                                                      std::move(sets), std::move(classes));
}

TPropEditDlg::~TPropEditDlg() {
    // The pages go back to their forms while the notebook still exists.
    m_controller.reset();
}

// Returns true only when the user confirmed and the controller finished without an exception. A
// failure in BeginEdit is reported before the dialog is ever shown, and FinishEdit is then not
// called.
bool TPropEditDlg::Edit(TCardObject& card, const TCoordSystem& coordSystem, TDrawObject& object) {
    try {
        m_controller->BeginEdit(card, coordSystem, object);
    } catch (const Exception& e) {
        UserPrompt().Error(e.Message());
        return false;
    }
    // Centres on the primary screen's available area, by the dialog's size without its window
    // frame.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    const bool ok = exec() == QDialog::Accepted;
    try {
        // Called after a cancel too, with false, so that each successful BeginEdit gets its
        // counterpart.
        m_controller->FinishEdit(ok);
    } catch (const Exception& e) {
        UserPrompt().Error(e.Message());
        return false;
    }
    return ok;
}

void TPropEditDlg::OKBtnClick() {
    // A failed validation leaves the dialog open on the current tab. Cancelling goes straight to
    // reject and validates nothing.
    if (m_controller->ValidateCurrentTab()) accept();
}

void TPropEditDlg::CancelBtnClick() { reject(); }

void TPropEditDelegate::EditObjectProperties(TDrawObject& object) {
    // Checked before the view is asked for, so a locked object gets the message even when no view
    // is current.
    if (object.FlagProperty().Locked) {
        UserPrompt().Information(QStringLiteral(u"ロックされています"));
        return;
    }
    TCardObject* card = nullptr;
    TCoordSystem coordSystem;
    // Gives up silently when no callback is set, when it returns false or when it leaves the card
    // null.
    if (!m_currentView || !m_currentView(card, coordSystem) || !card) return;
    // Edit blocks until the dialog closes, so the local coordinate system lives long enough to be
    // passed by reference. The outcome is not passed on to the caller.
    m_dialog.Edit(*card, coordSystem, object);
}
