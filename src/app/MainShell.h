#pragma once
// The program's window for now: opens documents and shows each printed side as the printer
// would receive it, with the settings dialog and the stored window placement. The sheet view
// and the card editor take the central place as they are built.

#include <QMainWindow>

#include <memory>
#include <vector>

class QAction;
class QLabel;
class QPrinter;
class QScrollArea;
class TEnviron;
class TCardObject;
class TSheetObject;

class TMainShell : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainShell(TEnviron& environ);
    ~TMainShell() override;

    // Opens the document; a failure has been shown to the user when it answers false.
    bool OpenDocument(const QString& fileName);
    const TSheetObject* Sheet() const { return m_sheet.get(); }
    TSheetObject* Sheet() { return m_sheet.get(); }
    // Prints the open document with its print settings on a printer set up by Qt's print
    // dialog (a queue or a PDF file); answers the pages printed per copy and side, 0 after a
    // failure (shown) or a cancel.
    int PrintOn(QPrinter& printer);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void openClicked();
    // Prints the open document with its print settings on the printer chosen in Qt's dialog.
    void printClicked();
    void showSide();
    void setZoom(int percent);
    // The card the edit menu's dialogs act on.
    TCardObject* currentCard();

    TEnviron& m_environ;
    std::unique_ptr<TSheetObject> m_sheet;
    QScrollArea* m_scroll;
    QLabel* m_view;
    QLabel* m_paperLabel;
    QAction* m_front;
    QAction* m_back;
    QAction* m_print;
    std::vector<QAction*> m_cardActions;
    bool m_showBack = false;
    int m_zoomPercent = 100;
};
