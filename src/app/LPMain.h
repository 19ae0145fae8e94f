#pragma once
// The program's main window: the sheet view and the card editor sharing the central place, the
// menus, the movable object and text tool bars, the bottom panel (colour grid, home page
// button) and the three status panels, over the main control. Every command is enabled and
// checked by UpdateCommands (CommandState) from a snapshot this window takes.

#include "app/CommandState.h"
#include "app/MainControl.h"
#include "document/operations/CardEdCharExt.h"

#include <QHash>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolBar;
class QToolButton;
class TCardEditor;
class TCardObject;
class TEnviron;
class TInterfacedSheetEditor;
class TPutinInfo;
class TPutinRecNoEditor;
class TSheetObject;
class TMainEditingUnit;
class TBottomColorGrid;

// The link to the maker's page behind HomePageBtn (a setting: Settings/HomePage).
QString HomePageAddress(const TEnviron& environ);

class TLPMainForm : public QMainWindow, private IMainControlView, private ICharExtEditor {
    Q_OBJECT
public:
    explicit TLPMainForm(TEnviron& environ);
    ~TLPMainForm() override;

    // Opens the document beside the open ones; a failure has been shown when it answers false.
    bool OpenDocument(const QString& fileName);
    // Adds a sheet made in the program (a new document) and makes it current.
    void ShowDocument(std::unique_ptr<TSheetObject> sheet);
    TSheetObject* Sheet() const { return m_control->CurrentSheet(); }
    TMainControl& Control() { return *m_control; }
    // A command line handed over by a second start (EncodeCommandLine): the window comes to the
    // front and opens the files, later when a modal dialog is open.
    void ReceiveCommandLine(const QByteArray& block);
    TInterfacedSheetEditor* SheetView() const { return m_sheetView; }
    TCardEditor* CardEditor() const { return m_cardEditor; }
    void ShowCardEditor(TCardObject* card);
    void ShowSheetView();
    // The command (menu item or tool button) of that object name, or none.
    QAction* Command(const QString& name) const { return m_commands.value(name); }
    // The state the commands are computed from, and bringing every command up to date from it.
    TCommandSnapshot Snapshot() const;
    void RefreshCommands();
    // The record shown by both views (merge data), counted from 0.
    void SetRecordNumber(qint64 index);
    // The status panel's text of the mouse position.
    QString MousePositionPanelText() const;

    // Puts the file's picture on the card shown in the card editor at a point of the editor
    // (TVEMDORAppMessage's drop of a file that is not a document).
    void DropForeignFile(const QString& fileName, QPoint point);

    // The merge dialogs (the merge table settings unless replaced): the merge tools run
    // MergeSetting when the sheet has no merge information (answering whether it has some now;
    // if not, the tool falls back to selection); 差込データベース runs MergeDatabase.
    std::function<bool(TSheetObject&, QWidget*)> MergeSetting;
    std::function<void(TSheetObject&, QWidget*)> MergeDatabase;
    // Opens an address (help pages, the home page); QDesktopServices unless replaced (tests).
    std::function<bool(const QUrl&)> OpenUrl;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // IMainControlView
    QString AskSaveFileName(const QString& folder, const QString& fileName) override;
    QString AskOpenFileName(const QString& folder) override;
    void ShowSheet(TSheetObject* sheet, bool inCardEditor, int cardIndex) override;
    void UpdateCommands() override;
    void BringToFront() override;
    int EditedCardIndex() const override;
    // ICharExtEditor
    TCardObject* EditedCard() const override;
    const TDrawObjList& SelectedObjects() const override;
    void CharAttributesChanged() override;

    QAction* command(QMenu* menu, const char* name, const QString& caption, std::function<void()> run,
                     const QKeySequence& key = {});
    QAction* toolCommand(QToolBar* bar, const char* name, const QString& hint, std::function<void()> run,
                         bool checkable = false);
    void buildMenus();
    void buildToolBars();
    void buildBottomPanel();
    void fillDocumentMenu();
    void processPending();
    QString documentFolder() const;
    void scheduleRefresh();
    // Runs a card-editor command; what it raises is shown, not passed on.
    void onCard(const std::function<void(TCardEditor&)>& run);
    void chooseDrawMode(int mode);
    void choosePutinMode(int mode);
    void setZoom(int magnification);
    void showSide();
    void changePaper();
    void pasteInSheetView(bool special);
    void applyColor(uint32_t color, int part);
    void showMousePosition(int mode, int x, int y);
    void openHelp(const QString& page);
    TCardObject* currentCard();
    friend class TMainEditingUnit;

    TEnviron& m_environ;
    std::unique_ptr<TMainEditingUnit> m_unit;
    TInterfacedSheetEditor* m_sheetView;
    QStackedWidget* m_views;
    TCardEditor* m_cardEditor;
    std::unique_ptr<TMainControl> m_control;
    TCardEdCharExt m_charExt;
    QHash<QString, QAction*> m_commands;
    QHash<QString, QWidget*> m_widgets;
    QToolBar* m_objectBar = nullptr;
    QToolBar* m_textBar = nullptr;
    QWidget* m_bottomPanel = nullptr;
    TBottomColorGrid* m_colorGrid = nullptr;
    QComboBox* m_fontName = nullptr;
    QComboBox* m_fontSize = nullptr;
    TPutinRecNoEditor* m_recNo = nullptr;
    QToolButton* m_rulerGuideBtn = nullptr;
    QLabel* m_paperPanel = nullptr;
    QLabel* m_mousePanel = nullptr;
    QLabel* m_selectionPanel = nullptr;
    QAction* m_front = nullptr;
    QAction* m_back = nullptr;
    QMenu* m_documents = nullptr;
    QStringList m_pendingFiles;
    bool m_showBack = false;
    bool m_refreshQueued = false;
    bool m_updating = false;
};
