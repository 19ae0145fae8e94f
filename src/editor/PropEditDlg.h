#pragma once
// The object settings dialog "オブジェクト設定": one tab per property panel of the object's
// kind, a live preview of the object and the check box "印刷しない". The program makes one at
// start-up, after the kinds have registered their panel forms, and frees it at shutdown before
// the forms (PropPanelRegistry().ReleaseForms()).

#include "document/objects/DrawObjManager.h"
#include "editor/PropEditor.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QPushButton;
class QScrollArea;
class QTabBar;
class TPaintablePanel;

class TPropEditDlg : public QDialog {
    Q_OBJECT
public:
    // The panel sets are those rows of the registry whose class is in the object registry and
    // whose panels are all offered by registered forms. context (not owned, may be none) is the
    // main control's drawing context.
    explicit TPropEditDlg(TDrawingContext* context = nullptr, TPropPanelRegistry& registry = PropPanelRegistry(),
                          QWidget* parent = nullptr);
    ~TPropEditDlg() override;

    // Runs the dialog for an object of the card shown under that coordinate system (the card
    // editor's); true when it was closed with OK. Failures are shown to the user.
    bool Edit(TCardObject& card, const TCoordSystem& coordSystem, TDrawObject& object);

    TPropEditDlgCtrl& Controller() const { return *m_controller; }

    // Event handlers.
    void OKBtnClick();
    void CancelBtnClick();

private:
    QFrame* m_tabPanel;
    QTabBar* m_tabs;
    QFrame* m_tabClient;
    QScrollArea* m_previewBox;
    TPaintablePanel* m_preview;
    QWidget* m_notebook;
    QFrame* m_buttonPanel;
    QPushButton* m_okBtn;
    QPushButton* m_cancelBtn;
    QCheckBox* m_noPrint;
    std::unique_ptr<TPropEditDlgCtrl> m_controller;
};

// The rows of the dialog: the tabs of each class of object, in order.
void RegisterStandardPanelSets(TPropPanelRegistry& registry);

// The registry's property-editing service: refuses a locked object with "ロックされています",
// otherwise opens the dialog for the card shown in the current card editor.
class TPropEditDelegate : public IPropertyDelegate {
public:
    // Answers the current card and its coordinate system; false when no card editor is shown.
    using TCurrentView = std::function<bool(TCardObject*& card, TCoordSystem& coordSystem)>;

    TPropEditDelegate(TPropEditDlg& dialog, TCurrentView currentView)
        : m_dialog(dialog), m_currentView(std::move(currentView)) {}
    void EditObjectProperties(TDrawObject& object) override;

private:
    TPropEditDlg& m_dialog;
    TCurrentView m_currentView;
};
