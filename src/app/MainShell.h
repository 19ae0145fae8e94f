#pragma once
// The program's window for now: opens documents and shows each printed side as the printer
// would receive it, with the settings dialog and the stored window placement. The sheet view
// and the card editor take the central place as they are built.

#include <QMainWindow>

#include <memory>

class QAction;
class QLabel;
class QScrollArea;
class TEnviron;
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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void openClicked();
    // The sheet print dialog for the open document.
    void printClicked();
    // The print preview of the open document with its print settings.
    void previewClicked();
    void showSide();
    void setZoom(int percent);

    TEnviron& m_environ;
    std::unique_ptr<TSheetObject> m_sheet;
    QScrollArea* m_scroll;
    QLabel* m_view;
    QLabel* m_paperLabel;
    QAction* m_front;
    QAction* m_back;
    QAction* m_print;
    QAction* m_preview;
    bool m_showBack = false;
    int m_zoomPercent = 100;
};
