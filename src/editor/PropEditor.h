#pragma once
// The property-editing framework of the object settings dialog.
//
// A property editor edits one property object of a draw object through the controls of a page.
// A panel is one such page (one tab of the dialog) with its editors. The pages live on hidden
// forms of the kinds' own units (TPropPanelForm); the registry makes each form on first use of
// one of its panels and keeps it until the program ends. A panel set lists the panels, in tab
// order, that one class of draw object shows; a panel may belong to several sets.
//
// The dialog controller loads the editors from a working copy of the edited object, copies
// every change into the object at once (live preview on the card and in the dialog's preview),
// and on OK applies every change as one undoable operation of the card.

#include "foundation/Coordinate.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <set>
#include <typeinfo>
#include <vector>

class TCardObject;
class QCheckBox;
class QDialog;
class QPainter;
class QPushButton;
class QTabBar;
class TDrawObject;
struct TDrawObjectClass;
class TDrawingContext;
class TObjProperty;
class TPaintablePanel;
class TPropEditControl;
class TPropEditor;
struct TPropertyClass;

// Called by an editor whose controls changed the property.
using TPropChangeHandler = std::function<void(TPropEditor&)>;

class TPropEditor {
public:
    explicit TPropEditor(const TPropertyClass& propertyClass) : m_propertyClass(propertyClass) {}
    TPropEditor(const TPropEditor&) = delete;
    TPropEditor& operator=(const TPropEditor&) = delete;
    virtual ~TPropEditor() = default;

    // The property class the editor edits.
    const TPropertyClass& PropertyClass() const { return m_propertyClass; }

    // Given by the panel's Install.
    TPropChangeHandler OnChange;
    TPropEditControl* Controller = nullptr;
    // Given by Load.
    TCardObject* Card = nullptr;
    int32_t CardWidth = 0, CardHeight = 0;  // the card's drawing area, hundredths of a mm
    int32_t CardInnerX = 0, CardInnerY = 0;  // the label's offset inside it (the bleed)
    bool Modified = false;
    TObjProperty* Property = nullptr;  // the property being edited, not owned
    TPropEditControl* DialogController = nullptr;

    // Sets Modified and tells the change handler. Editors call it after writing a control's
    // value into Property.
    virtual void Changed();
    // Stores the three, takes the card's geometry and clears Modified; kinds extend it to fill
    // their controls from the property.
    virtual void Load(TObjProperty& property, TCardObject* card, TPropEditControl* controller);
    // Moves whatever the controls still hold into Property.
    virtual void Store() {}
    // Called whenever the editor's tab is shown.
    virtual void Show() {}
    // False keeps the tab from being left and the dialog from closing with OK; an editor that
    // answers false tells the user why.
    virtual bool Validate() { return true; }

private:
    const TPropertyClass& m_propertyClass;
};

// One page of the dialog: a tab caption, the page widget of a kind's form and its editors.
class TPropEditorPanel {
public:
    // The page stays the form's; it is lent to the dialog's notebook while installed.
    TPropEditorPanel(const QString& name, QWidget* page) : Name(name), m_page(page) {}
    TPropEditorPanel(const TPropEditorPanel&) = delete;
    TPropEditorPanel& operator=(const TPropEditorPanel&) = delete;
    ~TPropEditorPanel();

    const QString Name;  // the tab caption, spaces included
    QWidget* Panel() const { return m_page; }

    // Takes the editor; answers it.
    template <class E>
    E& AddEditor(std::unique_ptr<E> editor) {
        E& ref = *editor;
        m_editors.push_back(std::move(editor));
        return ref;
    }
    int EditorCount() const { return static_cast<int>(m_editors.size()); }
    TPropEditor* Editors(int index) const;

    // Makes the page a hidden child of parent filling it (parent has a grid layout, all pages in
    // its one cell) and gives every editor the change handler and the controller.
    void Install(QWidget& parent, TPropChangeHandler handler, TPropEditControl* controller);
    // Hands the page back to its form.
    void Uninstall();
    bool Installed() const { return m_installed; }

private:
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_home;
    bool m_installed = false;
    std::vector<std::unique_ptr<TPropEditor>> m_editors;
};

// The panels one class of object shows, in tab order (not owned).
struct TPropEditorPanelSet {
    QString Name;  // the kind's name in the object registry
    std::vector<TPropEditorPanel*> Panels;
};

// A hidden form of a kind's unit that holds property panels. Kinds derive from it, build their
// pages as children of Form() in the constructor and add each with AddPanel.
class TPropPanelForm {
public:
    TPropPanelForm();
    TPropPanelForm(const TPropPanelForm&) = delete;
    TPropPanelForm& operator=(const TPropPanelForm&) = delete;
    virtual ~TPropPanelForm();

    QWidget& Form() const { return *m_form; }
    // Makes page a child of the form and answers the new panel (owned by the form).
    TPropEditorPanel& AddPanel(const QString& name, QWidget* page);
    TPropEditorPanel* FindPanel(const QString& name) const;

private:
    std::unique_ptr<QWidget> m_form;
    // Destroyed before the form widget, so the pages are handed back to it first.
    std::vector<std::unique_ptr<TPropEditorPanel>> m_panels;
};

// Which forms offer which panels, and which panels each class of object shows.
class TPropPanelRegistry {
public:
    using TFormFactory = std::function<std::unique_ptr<TPropPanelForm>()>;
    struct Row {
        QString ClassName;    // "TDrawRectangle"
        QStringList Captions;  // the tabs in order
    };

    TPropPanelRegistry() = default;
    TPropPanelRegistry(const TPropPanelRegistry&) = delete;
    TPropPanelRegistry& operator=(const TPropPanelRegistry&) = delete;
    // Frees the forms (see ReleaseForms).
    ~TPropPanelRegistry();

    // A kind's unit registers its form with the captions of the panels the form holds. A caption
    // that another form offers already raises "TPropPanelRegistry.RegisterForm".
    void RegisterForm(const QStringList& captions, TFormFactory create);
    // The tabs of one class of object; a later row for the same class replaces the earlier one.
    void RegisterPanelSet(const QString& className, const QStringList& captions);
    const std::vector<Row>& PanelSets() const { return m_rows; }

    // The panel with that caption, making its form on first use; none when no form offers it
    // or the form does not hold it.
    TPropEditorPanel* Panel(const QString& caption);
    // Frees every form made so far. Call it after the dialogs that use the panels are gone.
    void ReleaseForms();

private:
    struct Source {
        QStringList Captions;
        TFormFactory Create;
        std::unique_ptr<TPropPanelForm> Form;
    };
    std::vector<Source> m_sources;
    std::vector<Row> m_rows;
};

// The tab captions of the panels (spaces included); the form that offers each is named.
inline constexpr char16_t kPanelLineArrow[] = u"  線種／矢印   ";  // the line kind's form
inline constexpr char16_t kPanelStartEnd[] = u"  始点／終点   ";  // the line kind's form
inline constexpr char16_t kPanelCharacter[] = u"   文字設定    ";  // the text kind's form
inline constexpr char16_t kPanelMarginRound[] = u" 文字余白／丸み";  // the text kind's form
inline constexpr char16_t kPanelStrList[] = u"  文字再編集   ";  // the text kind's form
inline constexpr char16_t kPanelFillLine[] = u"塗り込み／枠線 ";  // the rectangle kind's form
inline constexpr char16_t kPanelRound[] = u"     丸み      ";  // the rectangle kind's form
inline constexpr char16_t kPanelPositionSize[] = u" 位置／サイズ  ";  // the rectangle kind's form
inline constexpr char16_t kPanelIllust[] = u"   画像設定    ";  // the illustration kind's form
inline constexpr char16_t kPanelPutinIllust[] = u"   差込画像   ";  // the merge-image kind's form
inline constexpr char16_t kPanelPutin[] = u"     差込     ";  // the program's own panels form
inline constexpr char16_t kPanelBarCode[] = u"〒ｶｽﾀﾏﾊﾞｰｺｰﾄﾞ";  // the program's own panels form
inline constexpr char16_t kPanelNumbering[] = u"  ナンバリング ";  // the program's own panels form

// The program's registry, holding the rows of the object settings dialog.
TPropPanelRegistry& PropPanelRegistry();

// True when the property class holds an object's geometry (TGeometryProperty and its kinds).
bool IsGeometryPropertyClass(const TPropertyClass& propertyClass);

class TPropEditControl {
public:
    virtual ~TPropEditControl() = default;
    // The first editor of exactly that class in the current panel set, or none.
    virtual TPropEditor* FindEditor(const std::type_info& editorClass) const;
    template <class E>
    E* FindEditor() const {
        return static_cast<E*>(FindEditor(typeid(E)));
    }
};

// The controller of the object settings dialog.
class TPropEditDlgCtrl : public TPropEditControl {
public:
    // classes[i] shows panelSets[i]; lists of different lengths raise "Programming error". Every
    // panel of every set is installed into the notebook (a grid layout is given to it when it
    // has none). context (may be none) is the drawing context the preview prints with.
    TPropEditDlgCtrl(TDrawingContext* context, QPushButton* defaultButton, QCheckBox* noPrint, TPaintablePanel* preview,
                     QWidget* notebook, QTabBar* tabs, QDialog* dialog,
                     std::vector<std::unique_ptr<TPropEditorPanelSet>> panelSets,
                     std::vector<const TDrawObjectClass*> classes);
    ~TPropEditDlgCtrl() override;

    using TPropEditControl::FindEditor;
    TPropEditor* FindEditor(const std::type_info& editorClass) const override;
    // The set of the object's exact class; none raises "GetDrawObjPanelSet".
    TPropEditorPanelSet& GetDrawObjPanelSet(const TDrawObject& object) const;

    // Starts editing an object of the card (or of no card): makes the working copy and the
    // backup, fills the tabs and loads the editors. An object of another card raises
    // "TPropEditDlg.Edit"; an editor whose property the object lacks raises
    // "Property not Published ???". Nothing is left half begun when it raises.
    void BeginEdit(TCardObject& card, const TCoordSystem& coordSystem, TDrawObject& object);
    // True when every editor of the current tab accepts its input (OK may close the dialog).
    bool ValidateCurrentTab() const;
    // Ends the edit: stores every editor, restores the object, and with ok applies the changes
    // (one change-properties operation on the card, or for an object without a card a copy of
    // the working copy). The working copy and the backup are freed in every case.
    void FinishEdit(bool ok);

    bool Editing() const { return m_object != nullptr; }
    TDrawObject* Object() const { return m_object; }
    TDrawObject* WorkCopy() const { return m_workCopy.get(); }
    TPropEditorPanelSet* PanelSet() const { return m_panelSet; }
    // The panels behind the tabs, in tab order.
    const std::vector<TPropEditorPanel*>& TabPanels() const { return m_tabPanels; }
    const TCoordPoint& CardSize() const { return m_cardSize; }

private:
    void EditorChanged(TPropEditor& editor);
    void TabChanged(int index);
    void ShowTab(int index);
    bool ValidateTab(int index) const;
    void ResizePreview();
    void PaintPreview(QPainter& painter);
    void Clear();

    TDrawingContext* m_context;
    std::unique_ptr<TDrawingContext> m_ownContext;
    QPointer<QPushButton> m_defaultButton;
    QPointer<QCheckBox> m_noPrint;
    QPointer<TPaintablePanel> m_preview;
    QPointer<QWidget> m_notebook;
    QPointer<QTabBar> m_tabs;
    QPointer<QDialog> m_dialog;
    std::vector<std::unique_ptr<TPropEditorPanelSet>> m_panelSets;
    std::vector<const TDrawObjectClass*> m_classes;
    std::vector<TPropEditorPanel*> m_installed;

    TCoordSystem m_coordSystem;
    TCoordPoint m_cardSize;
    TDrawObject* m_object = nullptr;
    TPropEditorPanelSet* m_panelSet = nullptr;
    TCardObject* m_card = nullptr;
    std::unique_ptr<TDrawObject> m_workCopy;
    std::unique_ptr<TDrawObject> m_backup;
    std::vector<TPropEditorPanel*> m_tabPanels;
    int m_currentTab = -1;
};
