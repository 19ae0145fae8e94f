#pragma once
// The program's window for now: opens documents and shows the sheet view of each side (every
// label framed, the current card marked, rulers, zoom and grab scrolling; card designs copied by
// dragging one label onto another), with the settings dialog and the stored window placement.
// The card editor joins the sheet view in the central place when it is built.

#include <QMainWindow>

#include <memory>
#include <vector>

class QAction;
class QLabel;
class TEnviron;
class TInterfacedSheetEditor;
class TCardObject;
class TSheetObject;
class TShellEditingUnit;

class TMainShell : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainShell(TEnviron& environ);
    ~TMainShell() override;

    // Opens the document; a failure has been shown to the user when it answers false.
    bool OpenDocument(const QString& fileName);
    // Shows a sheet made in the program (a new document) as the open document.
    void ShowDocument(std::unique_ptr<TSheetObject> sheet);
    const TSheetObject* Sheet() const { return m_sheet.get(); }
    TSheetObject* Sheet() { return m_sheet.get(); }
    TInterfacedSheetEditor* SheetView() const { return m_sheetView; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void openClicked();
    // The sheet print dialog for the open document.
    void printClicked();
    void newClicked();
    // The print preview of the open document with its print settings.
    void previewClicked();
    void showSide();
    void setZoom(int magnification);
    void showStatus();
    // The card the edit menu's dialogs act on.
    TCardObject* currentCard();

    TEnviron& m_environ;
    std::unique_ptr<TSheetObject> m_sheet;
    std::unique_ptr<TShellEditingUnit> m_unit;
    TInterfacedSheetEditor* m_sheetView;
    QLabel* m_paperLabel;
    QAction* m_front;
    QAction* m_back;
    QAction* m_print;
    std::vector<QAction*> m_cardActions;
    QAction* m_preview;
    bool m_showBack = false;
};
