#pragma once
// The program's window for now: opens documents and shows the sheet view of each side (every
// label framed, the current card marked, rulers, zoom and grab scrolling; card designs copied by
// dragging one label onto another), with the settings dialog and the stored window placement.
// A double click on a label opens that card in the card editor, which shares the central place
// with the sheet view (表示 → シート表示 / カード編集); the draw-mode bar holds the creation tools.

#include "app/MainControl.h"

#include <QMainWindow>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QLabel;
class QStackedWidget;
class QToolBar;
class TCardEditor;
class TCardObject;
class TEnviron;
class TInterfacedSheetEditor;
class TSheetObject;
class TShellEditingUnit;

class TMainShell : public QMainWindow, private IMainControlView {
    Q_OBJECT
public:
    explicit TMainShell(TEnviron& environ);
    ~TMainShell() override;

    // Opens the document beside the open ones; a failure has been shown to the user when it
    // answers false.
    bool OpenDocument(const QString& fileName);
    // Adds a sheet made in the program (a new document) and makes it current.
    void ShowDocument(std::unique_ptr<TSheetObject> sheet);
    // The current document.
    const TSheetObject* Sheet() const { return m_control->CurrentSheet(); }
    TSheetObject* Sheet() { return m_control->CurrentSheet(); }
    TMainControl& Control() { return *m_control; }
    // A command line handed over by a second start (EncodeCommandLine); the window comes to
    // the front and opens the files, later when a modal dialog is open.
    void ReceiveCommandLine(const QByteArray& block);
    TInterfacedSheetEditor* SheetView() const { return m_sheetView; }
    TCardEditor* CardEditor() const { return m_cardEditor; }
    // Shows the card in the card editor / goes back to the sheet view.
    void ShowCardEditor(TCardObject* card);
    void ShowSheetView();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // IMainControlView
    QString AskSaveFileName(const QString& folder, const QString& fileName) override;
    QString AskOpenFileName(const QString& folder) override;
    void ShowSheet(TSheetObject* sheet, bool inCardEditor, int cardIndex) override;
    void UpdateCommands() override;
    void BringToFront() override;
    void fillDocumentMenu();
    void processPending();
    QString documentFolder() const;

    // Prints the open document with its print settings on the printer chosen in Qt's dialog.
    void printClicked();
    void newClicked();
    void showSide();
    void setZoom(int magnification);
    void showStatus();
    // The print preview of the open document with its print settings.
    void previewClicked();
    // The card the edit menu's dialogs act on.
    TCardObject* currentCard();
    void buildDrawModeBar();
    friend class TShellEditingUnit;

    TEnviron& m_environ;
    std::unique_ptr<TShellEditingUnit> m_unit;
    TInterfacedSheetEditor* m_sheetView;
    QStackedWidget* m_views;
    TCardEditor* m_cardEditor;
    QToolBar* m_drawModeBar = nullptr;
    QAction* m_sheetAction = nullptr;
    QAction* m_cardAction = nullptr;
    QLabel* m_paperLabel;
    QAction* m_front;
    QAction* m_back;
    QAction* m_print;
    QAction* m_preview;
    std::vector<QAction*> m_cardActions;
    QAction* m_save;
    QAction* m_saveAs;
    QMenu* m_documents;
    std::unique_ptr<TMainControl> m_control;
    QStringList m_pendingFiles;
    bool m_showBack = false;
};
