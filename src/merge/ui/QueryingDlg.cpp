/*
 * Shows a cancel window during a long query and carries the user's wish to stop back to the
 * caller. Begin() starts the clock, repeated Poll() calls open the window after the delay and
 * handle events, and End() takes it down. Poll() returns true once the dialog has noted a stop
 * request. show() and close() form a pair: the windows disabled by the one are enabled again by
 * the other.
 */
#include "merge/ui/QueryingDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TQueryingDlg::TQueryingDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("QueryingDlg"));
    setWindowTitle(QStringLiteral(u"問合せ実行中"));
    setMinimumWidth(280);  // room for the caption
    auto* text = new QLabel(QStringLiteral(u"ﾃﾞｰﾀﾍﾞｰｽに対する問合せを実行中です"), this);
    text->setObjectName(QStringLiteral("MessageLabel"));
    auto* cancel = new QPushButton(QStringLiteral(u"ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this, cancel] {
        m_stop = true;
        cancel->setEnabled(false);  // asked once; the query ends at its next check
    });
}

// The base class is not called, because it would hide the window while the query still runs.
void TQueryingDlg::reject() {
    m_stop = true;
    if (auto* cancel = findChild<QPushButton*>(QStringLiteral("CancelBtn"))) cancel->setEnabled(false);
}

void TQueryingDlg::closeEvent(QCloseEvent* event) {
    reject();
    event->ignore();
}

TQueryingDlgProgress::TQueryingDlgProgress(int delayMs) : m_delayMs(delayMs) {}

TQueryingDlgProgress::~TQueryingDlgProgress() { close(); }

void TQueryingDlgProgress::Begin() {
    // Clears up after a run that was not ended, so its windows do not stay disabled.
    close();
    m_running.start();
}

bool TQueryingDlgProgress::Poll() {
    if (!m_running.isValid()) return false;
    if (!m_dlg && m_running.elapsed() >= m_delayMs) show();
    if (!m_dlg) return false;
    // Handled now and then so that the window paints and its button answers; the other windows
    // are disabled, so nothing else can start meanwhile.
    if (m_lastEvents.elapsed() >= 30) {
        QCoreApplication::processEvents();
        m_lastEvents.start();
    }
    // The dialog is tested again because an event handled above may have ended the run.
    return m_dlg && m_dlg->StopRequested();
}

void TQueryingDlgProgress::End() {
    close();
    m_running.invalidate();
}

void TQueryingDlgProgress::show() {
    // Done before the dialog exists, so it is not disabled too. Windows already disabled are not
    // recorded and so stay disabled afterwards.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isEnabled()) {
            w->setEnabled(false);
            m_disabled.emplace_back(w);
        }
    m_dlg = std::make_unique<TQueryingDlg>();
    m_dlg->show();
    m_dlg->raise();
    QCoreApplication::processEvents();  // once, so that it paints
    m_lastEvents.start();
}

void TQueryingDlgProgress::close() {
    m_dlg.reset();
    for (const QPointer<QWidget>& w : m_disabled)
        if (w) w->setEnabled(true);
    m_disabled.clear();
}
