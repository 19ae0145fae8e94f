#pragma once
// The program's window for now: opens documents and shows the sheet view of each side (every
// label framed, the current card marked, rulers, zoom and grab scrolling; card designs copied by
// dragging one label onto another), with the settings dialog and the stored window placement.
// A double click on a label opens that card in the card editor, which shares the central place
// with the sheet view (表示 → シート表示 / カード編集); the draw-mode bar holds the creation tools.

#include <QMainWindow>

#include <memory>

class QAction;
class QLabel;
class QPrinter;
class QStackedWidget;
class QToolBar;
class TCardEditor;
class TCardObject;
class TEnviron;
class TInterfacedSheetEditor;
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
    // Prints the open document with its print settings on a printer set up by Qt's print
    // dialog (a queue or a PDF file); answers the pages printed per copy and side, 0 after a
    // failure (shown) or a cancel.
    int PrintOn(QPrinter& printer);
    TInterfacedSheetEditor* SheetView() const { return m_sheetView; }
    TCardEditor* CardEditor() const { return m_cardEditor; }
    // Shows the card in the card editor / goes back to the sheet view.
    void ShowCardEditor(TCardObject* card);
    void ShowSheetView();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void openClicked();
    // Prints the open document with its print settings on the printer chosen in Qt's dialog.
    void printClicked();
    void newClicked();
    void showSide();
    void setZoom(int magnification);
    void showStatus();
    void buildDrawModeBar();
    friend class TShellEditingUnit;

    TEnviron& m_environ;
    std::unique_ptr<TSheetObject> m_sheet;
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
    bool m_showBack = false;
};
