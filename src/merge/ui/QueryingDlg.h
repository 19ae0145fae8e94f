#pragma once
// The window shown while a query runs ("問合せ実行中"), and the progress that shows it for the
// merge model: only a query that takes longer than a short delay shows it, every other window
// of the program is disabled while it is up, and its ｷｬﾝｾﾙ button (or Esc, or closing it) asks
// the engine to stop.

#include "merge/QueryProgress.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

#include <memory>
#include <vector>

class TQueryingDlg : public QDialog {
    Q_OBJECT
public:
    explicit TQueryingDlg(QWidget* parent = nullptr);
    bool StopRequested() const { return m_stop; }

protected:
    // Esc and closing ask to stop; the window goes when the query has ended.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_stop = false;
};

class TQueryingDlgProgress : public IQueryProgress {
public:
    // delayMs: how long a query runs before the window shows.
    explicit TQueryingDlgProgress(int delayMs = 400);
    ~TQueryingDlgProgress() override;

    void Begin() override;
    bool Poll() override;
    void End() override;

    // The window while it is shown, else null.
    TQueryingDlg* Dialog() const { return m_dlg.get(); }

private:
    void show();
    void close();

    int m_delayMs;
    QElapsedTimer m_running;   // since Begin
    QElapsedTimer m_lastEvents;  // since pending events were last handled
    std::unique_ptr<TQueryingDlg> m_dlg;
    std::vector<QPointer<QWidget>> m_disabled;  // the windows to enable again
};
