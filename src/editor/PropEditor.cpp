/*
 * Runs an editing session on one drawn object: editors write into a working copy, each change is
 * mirrored into the real object for live display, and the end of the session restores the object
 * before applying the result. The calls go BeginEdit, then any number of editor and tab events,
 * then FinishEdit; m_object being non-null marks the session as running, and events outside it are
 * ignored. Pages belong to lazily made forms in the registry and are lent to the dialog's notebook
 * for the controller's lifetime, so the controller must be destroyed before the forms are
 * released.
 */
#include "editor/PropEditor.h"

#include "document/sheet/CardObject.h"
#include "document/objects/DrawObjManager.h"
#include "document/objects/DrawingContext.h"
#include "foundation/UserPrompt.h"
#include "foundation/ui/PaintablePanel.h"
#include "graphics/Canvas.h"
#include "graphics/GraphicsOpe.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>

#include <algorithm>

namespace {

// Runs a handler called from the event loop: an exception must not pass through Qt, so it is
// shown to the user instead.
template <class F>
void Guarded(F&& f) {
    try {
        f();
    } catch (const Exception& e) {
        UserPrompt().Error(e.Message());
    } catch (const std::exception& e) {
        UserPrompt().Error(QString::fromLocal8Bit(e.what()));
    }
}

// Looks the property up by the class's own name, and the result may be null, so callers test it
// before use.
TObjProperty* PropertyOf(const TDrawObject& object, const TPropertyClass& cls) {
    return FindProperty(object, QString::fromLatin1(cls.ClassName));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TPropEditor

void TPropEditor::Changed() {
    Modified = true;
    if (OnChange) OnChange(*this);
}

// card may be null, in which case the sizes and offsets stay 0.
void TPropEditor::Load(TObjProperty& property, TCardObject* card, TPropEditControl* controller) {
    Property = &property;
    Card = card;
    DialogController = controller;
    // Editors are reused from one edit to the next, so the previous card's figures must not
    // survive into an edit without a card.
    CardWidth = CardHeight = CardInnerX = CardInnerY = 0;
    if (card) {
        TLabelGeometry g;
        card->GetGeometry(g);
        CardWidth = g.Width;
        CardHeight = g.Height;
        CardInnerX = g.InnerX;
        CardInnerY = g.InnerY;
    }
    // Cleared here in the base. An override that fills its controls after calling this, and
    // thereby triggers Changed, would leave the editor marked as modified before the user has
    // touched it.
    Modified = false;
}

// ---------------------------------------------------------------------------------------------
// TPropEditorPanel

TPropEditorPanel::~TPropEditorPanel() { Uninstall(); }

// The range test comes before the cast to size_t, since a negative index would turn into a huge
// unsigned one.
TPropEditor* TPropEditorPanel::Editors(int index) const {
    if (index < 0 || index >= EditorCount()) throw EListError();
    return m_editors[static_cast<size_t>(index)].get();
}

void TPropEditorPanel::Install(QWidget& parent, TPropChangeHandler handler, TPropEditControl* controller) {
    if (!m_page) throw Exception(QStringLiteral("TPropEditorPanel.Install"));
    // The home is taken only on the first of several Install calls; otherwise a second call would
    // record the notebook as home and Uninstall could no longer return the page to its form.
    if (!m_installed) m_home = m_page->parentWidget();
    m_page->hide();
    m_page->setParent(&parent);
    // Every page goes into the same cell, so they lie on top of one another and ShowTab picks the
    // visible one. Without a grid the page gets the parent's present size once and does not follow
    // later resizing.
    if (auto* grid = qobject_cast<QGridLayout*>(parent.layout()))
        grid->addWidget(m_page, 0, 0);
    else
        m_page->setGeometry(parent.rect());
    m_installed = true;
    for (const auto& editor : m_editors) {
        editor->OnChange = handler;
        editor->Controller = controller;
    }
}

// Does nothing when not installed, so the controller's destructor and the panel's own destructor
// may both call it.
void TPropEditorPanel::Uninstall() {
    if (!m_installed) return;
    m_installed = false;
    for (const auto& editor : m_editors) {
        // The handler captures the controller's this pointer; dropping it keeps an editor that
        // outlives the dialog from calling into a destroyed controller.
        editor->OnChange = nullptr;
        editor->Controller = nullptr;
    }
    if (!m_page) return;
    m_page->hide();
    m_page->setParent(m_home);
}

// ---------------------------------------------------------------------------------------------
// TPropPanelForm

TPropPanelForm::TPropPanelForm() : m_form(std::make_unique<QWidget>()) {}

// A page still lent out is a child of the notebook. Clearing the panels first brings it back under
// the form, whose deletion then destroys it with its other children.
TPropPanelForm::~TPropPanelForm() {
    m_panels.clear();
    m_form.reset();
}

TPropEditorPanel& TPropPanelForm::AddPanel(const QString& name, QWidget* page) {
    if (!page) throw Exception(QStringLiteral("TPropPanelForm.AddPanel"));
    page->setParent(m_form.get());
    page->hide();
    m_panels.push_back(std::make_unique<TPropEditorPanel>(name, page));
    return *m_panels.back();
}

// The comparison is exact, so the padding spaces in the caption constants count.
TPropEditorPanel* TPropPanelForm::FindPanel(const QString& name) const {
    for (const auto& panel : m_panels)
        if (panel->Name == name) return panel.get();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TPropPanelRegistry

TPropPanelRegistry::~TPropPanelRegistry() {
    // Widgets may only be destroyed while the application exists; a registry that outlives it
    // (the program's, at exit) lets the process take its forms.
    if (QCoreApplication::instance())
        ReleaseForms();
    else
        for (Source& s : m_sources) (void)s.Form.release();
}

// All captions are checked before anything is stored, so a refused registration leaves the
// registry as it was. The form itself is not made here.
void TPropPanelRegistry::RegisterForm(const QStringList& captions, TFormFactory create) {
    for (const Source& s : m_sources)
        for (const QString& c : captions)
            if (s.Captions.contains(c)) throw Exception(QStringLiteral("TPropPanelRegistry.RegisterForm"));
    m_sources.push_back({captions, std::move(create), nullptr});
}

void TPropPanelRegistry::RegisterPanelSet(const QString& className, const QStringList& captions) {
    for (Row& row : m_rows)
        if (row.ClassName == className) {
            // The row is replaced in place, so the class keeps its position in PanelSets().
            row.Captions = captions;
            return;
        }
    m_rows.push_back({className, captions});
}

TPropEditorPanel* TPropPanelRegistry::Panel(const QString& caption) {
    for (Source& s : m_sources) {
        if (!s.Captions.contains(caption)) continue;
        // A factory that answers null leaves Form empty, and the next request for one of its
        // captions calls the factory again.
        if (!s.Form) s.Form = s.Create();
        return s.Form ? s.Form->FindPanel(caption) : nullptr;
    }
    return nullptr;
}

void TPropPanelRegistry::ReleaseForms() {
    // Only the forms go; captions and factories stay, so a later Panel call makes a new form.
    // Panel pointers handed out earlier are dangling after this.
    for (Source& s : m_sources) s.Form.reset();
}

bool IsGeometryPropertyClass(const TPropertyClass& propertyClass) {
    // The kind is tested on a throwaway instance, so classes derived from TGeometryProperty count
    // as geometry too.
    const auto sample = propertyClass.Create();
    return dynamic_cast<const TGeometryProperty*>(sample.get()) != nullptr;
}

// ---------------------------------------------------------------------------------------------
// TPropEditControl

TPropEditor* TPropEditControl::FindEditor(const std::type_info&) const { return nullptr; }

// ---------------------------------------------------------------------------------------------
// TPropEditDlgCtrl

TPropEditDlgCtrl::TPropEditDlgCtrl(TDrawingContext* context, QPushButton* defaultButton, QCheckBox* noPrint,
                                   TPaintablePanel* preview, QWidget* notebook, QTabBar* tabs, QDialog* dialog,
                                   std::vector<std::unique_ptr<TPropEditorPanelSet>> panelSets,
                                   std::vector<const TDrawObjectClass*> classes)
    : m_context(context), m_defaultButton(defaultButton), m_noPrint(noPrint), m_preview(preview), m_notebook(notebook),
      m_tabs(tabs), m_dialog(dialog), m_panelSets(std::move(panelSets)), m_classes(std::move(classes)) {
    // The two lists are matched by index in GetDrawObjPanelSet, so a shorter set list would be
    // read past its end.
    if (m_panelSets.size() != m_classes.size()) throw Exception(QStringLiteral("Programming error"));
    if (!m_context) {
        m_ownContext = std::make_unique<TDrawingContext>();
        m_context = m_ownContext.get();
    }
    if (m_notebook && !m_notebook->layout()) {
        auto* grid = new QGridLayout(m_notebook);
        grid->setContentsMargins(0, 0, 0, 0);
    }
    const TPropChangeHandler handler = [this](TPropEditor& editor) { Guarded([&] { EditorChanged(editor); }); };
    for (const auto& set : m_panelSets)
        for (TPropEditorPanel* panel : set->Panels) {
            // A panel shared by several sets is installed once and recorded once in m_installed,
            // which ShowTab and the destructor walk.
            if (!panel || std::find(m_installed.begin(), m_installed.end(), panel) != m_installed.end()) continue;
            if (m_notebook) panel->Install(*m_notebook, handler, this);
            m_installed.push_back(panel);
        }
    // The tab bar is also the connection's context object, because the controller is not a
    // QObject; the destructor uses the same pair to disconnect.
    if (m_tabs) QObject::connect(m_tabs, &QTabBar::currentChanged, m_tabs, [this](int index) { Guarded([&] { TabChanged(index); }); });
    if (m_preview) {
        m_preview->OnPaint = [this](TPaintablePanel&, QPainter& painter) { PaintPreview(painter); };
    }
}

TPropEditDlgCtrl::~TPropEditDlgCtrl() {
    if (m_tabs) QObject::disconnect(m_tabs, nullptr, m_tabs, nullptr);
    if (m_preview) m_preview->OnPaint = nullptr;
    Clear();
    for (TPropEditorPanel* panel : m_installed) panel->Uninstall();
}

TPropEditor* TPropEditDlgCtrl::FindEditor(const std::type_info& editorClass) const {
    if (!m_panelSet) return nullptr;
    for (TPropEditorPanel* panel : m_panelSet->Panels)
        for (int i = 0; i < panel->EditorCount(); ++i) {
            TPropEditor* editor = panel->Editors(i);
            // typeid must match exactly: an editor of a class derived from the requested one is
            // not found, which keeps the static_cast in the template version valid.
            if (typeid(*editor) == editorClass) return editor;
        }
    return nullptr;
}

TPropEditorPanelSet& TPropEditDlgCtrl::GetDrawObjPanelSet(const TDrawObject& object) const {
    // Class descriptors are compared by address, so an object of a derived class does not fall
    // back to its base's set.
    for (size_t i = 0; i < m_classes.size(); ++i)
        if (m_classes[i] == &object.GetClass()) return *m_panelSets[i];
    throw Exception(QStringLiteral("GetDrawObjPanelSet"));
}

void TPropEditDlgCtrl::Clear() {
    // The working copy was given the object's card in BeginEdit and is detached from it before
    // being freed.
    if (m_workCopy) m_workCopy->SetCard(nullptr);
    m_workCopy.reset();
    m_backup.reset();
    m_object = nullptr;
    m_panelSet = nullptr;
    m_card = nullptr;
    m_tabPanels.clear();
    m_currentTab = -1;
}

void TPropEditDlgCtrl::BeginEdit(TCardObject& card, const TCoordSystem& coordSystem, TDrawObject& object) {
    // This and the next two checks stand outside the try block: a second call during an edit
    // raises without clearing the edit that is already running.
    if (Editing()) throw Exception(QStringLiteral("TPropEditDlg.Edit"));
    if (object.Card() && object.Card() != &card) throw Exception(QStringLiteral("TPropEditDlg.Edit"));
    TPropEditorPanelSet& set = GetDrawObjPanelSet(object);
    try {
        int32_t width = 0, height = 0;
        card.GetDrawingSize(width, height);
        m_cardSize = TCoordPoint(width, height);
        m_coordSystem = coordSystem;
        m_card = &card;
        m_object = &object;
        m_panelSet = &set;
        m_workCopy = CloneObject(object);
        m_workCopy->SetCard(object.Card());
        m_backup = CloneObject(object);
        if (m_dialog) m_dialog->setWindowTitle(set.Name + QStringLiteral(u"設定"));

        // A locked object keeps its place and size: its geometry pages are not offered.
        const bool locked = object.FlagProperty().Locked;
        for (TPropEditorPanel* panel : set.Panels) {
            // Only the panel's first editor decides. With three panels of which one is geometry, a
            // locked object gets two tabs; a panel without editors is always offered.
            if (locked && panel->EditorCount() > 0 && IsGeometryPropertyClass(panel->Editors(0)->PropertyClass())) continue;
            m_tabPanels.push_back(panel);
        }
        if (m_tabs) {
            // Editing() is already true here, so the index changes caused by removing and adding
            // tabs would otherwise reach TabChanged before the editors are loaded.
            const QSignalBlocker block(m_tabs);
            while (m_tabs->count() > 0) m_tabs->removeTab(0);
            for (TPropEditorPanel* panel : m_tabPanels) m_tabs->addTab(panel->Name);
        }
        // Goes through the whole set, not just the offered tabs, because FinishEdit stores every
        // editor of the set; a skipped one would still point into an earlier, freed working copy.
        for (TPropEditorPanel* panel : set.Panels)
            for (int i = 0; i < panel->EditorCount(); ++i) {
                TPropEditor* editor = panel->Editors(i);
                TObjProperty* property = m_workCopy->FindPublishedProperty(editor->PropertyClass().PublishedName());
                if (!property) throw Exception(QStringLiteral("Property not Published ???"));
                editor->Load(*property, &card, this);
            }
        if (m_tabs) {
            const QSignalBlocker block(m_tabs);
            m_tabs->setCurrentIndex(0);
        }
        // Called directly because the signal was blocked above. With no tabs, -1 hides all pages.
        ShowTab(m_tabPanels.empty() ? -1 : 0);
        ResizePreview();
        if (m_noPrint) m_noPrint->setChecked(m_workCopy->FlagProperty().NoPrint);
    } catch (...) {
        Clear();
        throw;
    }
}

void TPropEditDlgCtrl::ShowTab(int index) {
    // Hides the pages of all sets, since the page left showing may belong to the class of object
    // edited before.
    for (TPropEditorPanel* panel : m_installed)
        if (panel->Panel()) panel->Panel()->hide();
    m_currentTab = index;
    if (index < 0 || index >= static_cast<int>(m_tabPanels.size())) return;
    TPropEditorPanel* panel = m_tabPanels[static_cast<size_t>(index)];
    for (int i = 0; i < panel->EditorCount(); ++i) panel->Editors(i)->Show();
    if (panel->Panel()) panel->Panel()->show();
    if (m_defaultButton) m_defaultButton->setDefault(true);
}

bool TPropEditDlgCtrl::ValidateTab(int index) const {
    // An index without a tab counts as valid, so a dialog with no tabs can still be closed with
    // OK.
    if (index < 0 || index >= static_cast<int>(m_tabPanels.size())) return true;
    const TPropEditorPanel* panel = m_tabPanels[static_cast<size_t>(index)];
    for (int i = 0; i < panel->EditorCount(); ++i)
        if (!panel->Editors(i)->Validate()) return false;
    return true;
}

bool TPropEditDlgCtrl::ValidateCurrentTab() const { return ValidateTab(m_currentTab); }

void TPropEditDlgCtrl::TabChanged(int index) {
    if (!Editing() || index == m_currentTab) return;
    if (!ValidateTab(m_currentTab)) {
        // The input on the current tab is not acceptable: stay there.
        const QSignalBlocker block(m_tabs);
        // The bar has already moved when the signal arrives, while m_currentTab still names the
        // tab being left, so the bar is set back to it.
        m_tabs->setCurrentIndex(m_currentTab);
        return;
    }
    ShowTab(index);
}

void TPropEditDlgCtrl::EditorChanged(TPropEditor& editor) {
    if (!Editing()) return;
    const TPropertyClass& cls = editor.PropertyClass();
    IDrawObjectCard* card = m_object->Card();
    // Copy the change into the edited object at once, so the card shows it while the dialog is up.
    if (card) card->ObjectChanged(*m_object);
    // Only the property of the editor's class is copied; the object's other properties are left
    // alone.
    TObjProperty* target = PropertyOf(*m_object, cls);
    const TObjProperty* source = PropertyOf(*m_workCopy, cls);
    if (target && source) target->Assign(*source);
    // The card is told before and after the assignment, so it hears of the object in its old state
    // as well as its new one.
    if (card) card->ObjectChanged(*m_object);
    ResizePreview();
    // A move alone does not change what the preview shows.
    if (m_preview && !IsGeometryPropertyClass(cls)) m_preview->update();
}

void TPropEditDlgCtrl::ResizePreview() {
    if (!m_preview || !m_workCopy) return;
    TRect box;
    try {
        m_workCopy->GetBoundingBox(m_coordSystem, box);
    } catch (const Exception&) {
        box = {};
    }
    // A flat object still gets a usable size: a horizontal line with Top and Bottom both 40 gives
    // a height of 0, raised to 1.
    m_preview->resize(std::max(1, box.Right - box.Left), std::max(1, box.Bottom - box.Top));
}

void TPropEditDlgCtrl::PaintPreview(QPainter& painter) {
    if (!m_workCopy) return;
    try {
        TRect box;
        m_workCopy->GetBoundingBox(m_coordSystem, box);
        float rx = 0, ry = 0;
        m_coordSystem.GetResolution(rx, ry);
        TCanvas canvas(painter, false);
        // The working copy's top-left lands on the panel's top-left.
        const TRect origin{-box.Left, -box.Top, -box.Left + (box.Right - box.Left), -box.Top + (box.Bottom - box.Top)};
        // For a box of Left 30, Top 20, Right 130, Bottom 60, origin is -30, -20, 70, 20: shifted
        // by the top-left corner, with the 100 by 40 size that ResizePreview gave the panel.
        TCanvasWrapper output(canvas, origin, TDeviceScale{rx, ry}, nullptr);
        m_workCopy->PrintOn(output, TFloatPoint{0, 0}, *m_context);
    } catch (const std::exception&) {
        // An object that cannot draw itself leaves the preview empty; painting never fails.
    }
}

void TPropEditDlgCtrl::FinishEdit(bool ok) {
    if (!Editing()) return;
    // Clears the session on every return and on exceptions. It must not happen earlier, because
    // the changed list points into the working copy until ChangeProperties returns.
    struct TEnd {
        TPropEditDlgCtrl& c;
        ~TEnd() { c.Clear(); }
    } end{*this};

    // Stores on cancel too, and before the restore, so that anything a Store sends through the
    // change handler into the object is undone with the rest.
    for (TPropEditorPanel* panel : m_panelSet->Panels)
        for (int i = 0; i < panel->EditorCount(); ++i) panel->Editors(i)->Store();
    // Undo the live preview: the change, if any, comes back as one operation.
    m_object->Assign(*m_backup, false);
    IDrawObjectCard* onCard = m_object->Card();
    if (onCard) onCard->ObjectChanged(*m_object);
    if (!ok) return;

    const bool noPrint = m_noPrint ? m_noPrint->isChecked() : m_workCopy->FlagProperty().NoPrint;
    if (!onCard) {
        m_workCopy->FlagProperty().NoPrint = noPrint;
        // Without a card there is no operation to record, so the whole working copy is taken over.
        m_object->Assign(*m_workCopy, false);
        return;
    }
    std::vector<const TObjProperty*> changed;
    std::set<const TPropertyClass*> classes;
    for (TPropEditorPanel* panel : m_panelSet->Panels)
        for (int i = 0; i < panel->EditorCount(); ++i) {
            const TPropEditor* editor = panel->Editors(i);
            const TPropertyClass& cls = editor->PropertyClass();
            // The order of the tests matters: a class is entered only once a modified editor is
            // found. If two editors share a class and just the second was modified, the property
            // is still listed, and if both were, it is listed once.
            if (!editor->Modified || !PropertyOf(*m_object, cls) || !classes.insert(&cls).second) continue;
            changed.push_back(PropertyOf(*m_workCopy, cls));
        }
    TFlagProperty& flags = m_workCopy->FlagProperty();
    if (flags.NoPrint != noPrint) {
        flags.NoPrint = noPrint;
        // If an editor has already put the flag property in the list, it is not added a second
        // time.
        if (classes.insert(&TFlagProperty::Class()).second) changed.push_back(&flags);
    }
    // Closing with OK without any change records no operation on the card.
    if (!changed.empty()) m_card->ChangeProperties(*m_object, changed);
}
