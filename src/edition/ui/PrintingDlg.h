#pragma once
// TPrintingDlg ("印刷実行中"): the progress window that runs one print job. It owns the
// commander, shows the page gauge (and the band gauge of the bitmap modes), and turns its
// Cancel button and every attempt to close it into the commander's QueryAbort: the window
// closes when the run has ended.

#include "printing/OnePageDoc.h"
#include "printing/PrintCommander.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class TPrintingDlg : public QDialog, public IPrintRunner {
    Q_OBJECT
public:
    TPrintingDlg(IPrinterDevice& printer, IUserPrompt& prompt, QWidget* parent = nullptr);
    ~TPrintingDlg() override;

    // Shows the window, prints the document while it is up, closes it; the commander's result.
    int RunPrint(IPrintDocument& document) override;
    TPrintCommander& Commander() { return m_commander; }
    bool Running() const { return m_running; }
    // Called after every progress report (tests watch a run through it).
    std::function<void(int64_t done, int64_t total)> OnProgressShown;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void progress(int64_t done, int64_t total);

    TPrintCommander m_commander;
    QLabel* m_pageLabel;
    QLabel* m_copiesLabel;
    QLabel* m_panel;
    QLabel* m_bitmapLabel;
    QProgressBar* m_pageGauge;
    QProgressBar* m_bitmapGauge;
    QPushButton* m_cancel;
    bool m_running = false;
    int m_result = 0;
};
