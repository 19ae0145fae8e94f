/*
 * Runs one print job behind a modal progress window. RunPrint fills the labels, queues the job and
 * enters the dialog's event loop; the queued job calls the commander, whose callbacks move the two
 * gauges, and then closes the window, so that RunPrint can return the commander's result. The
 * m_running flag decides what closing means: during the job it asks the commander to stop,
 * otherwise the window closes as a plain dialog.
 */
#include "edition/ui/PrintingDlg.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cmath>

TPrintingDlg::TPrintingDlg(IPrinterDevice& printer, IUserPrompt& prompt, QWidget* parent)
    : QDialog(parent), m_commander(printer, prompt) {
    setObjectName(QStringLiteral("PrintingDlg"));
    setWindowTitle(QStringLiteral(u"印刷実行中"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("PageLabel"));
    m_copiesLabel = new QLabel(this);
    m_copiesLabel->setObjectName(QStringLiteral("CopiesLabel"));
    m_panel = new QLabel(this);
    m_panel->setObjectName(QStringLiteral("ProgressPanel"));
    m_panel->setAlignment(Qt::AlignCenter);
    m_pageGauge = new QProgressBar(this);
    m_pageGauge->setObjectName(QStringLiteral("PageGauge"));
    m_pageGauge->setRange(0, 100);
    m_bitmapLabel = new QLabel(QStringLiteral(u"ﾋﾞｯﾄﾏｯﾌﾟ処理進捗率"), this);
    m_bitmapLabel->setObjectName(QStringLiteral("BitmapLabel"));
    m_bitmapGauge = new QProgressBar(this);
    m_bitmapGauge->setObjectName(QStringLiteral("BitmapGauge"));
    m_bitmapGauge->setRange(0, 100);
    m_cancel = new QPushButton(QStringLiteral(u"ｷｬﾝｾﾙ"), this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    grid->addWidget(m_pageLabel, 0, 0);
    grid->addWidget(m_copiesLabel, 0, 1);
    grid->addWidget(m_pageGauge, 1, 0, 1, 2);
    grid->addWidget(m_panel, 2, 0, 1, 2);
    grid->addWidget(m_bitmapLabel, 3, 0, 1, 2);
    grid->addWidget(m_bitmapGauge, 4, 0, 1, 2);
    grid->addWidget(m_cancel, 5, 1, Qt::AlignRight);
    setMinimumWidth(360);
    connect(m_cancel, &QPushButton::clicked, this, &TPrintingDlg::reject);
    m_commander.OnProgress = [this](TPrintCommander&, int64_t done, int64_t total) { progress(done, total); };
    m_commander.OnBitmapProgress = [this](TPrintCommander&, int percent, int) { m_bitmapGauge->setValue(percent); };
}

TPrintingDlg::~TPrintingDlg() = default;

int TPrintingDlg::RunPrint(IPrintDocument& document) {
    const TPrintingInfo& info = document.GetPrintingInfo();
    const bool bitmap = info.reverse || info.mirror || info.bitmapMode;
    m_bitmapLabel->setVisible(bitmap);
    m_bitmapGauge->setVisible(bitmap);
    m_pageLabel->setText(QStringLiteral(u"ページ数: %1").arg(document.GetPageCount()));
    m_copiesLabel->setText(QStringLiteral(u"　　部数: %1").arg(info.copies));
    m_pageGauge->setValue(0);
    m_panel->clear();
    m_result = 0;
    // The run starts once the window is up; it closes the window when it ends.
    QTimer::singleShot(0, this, [this, &document] {
        // The flag covers exactly the Print call, so a Cancel click handled while Print is working
        // reaches QueryAbort instead of closing the window under the job.
        m_running = true;
        m_result = m_commander.Print(document);
        m_running = false;
        done(QDialog::Accepted);
    });
    // The return value of exec() is not used, since the job's outcome is in m_result.
    exec();
    return m_result;
}

// The gauge shows done/total as a rounded percentage, while the text shows done + 1, capped at
// total. With done 2 of 3 the gauge stands at 67 and the text reads "3 / 3"; at 3 of 3 the gauge
// reaches 100 and the text stays. A total of 0 gives 0 percent without dividing.
void TPrintingDlg::progress(int64_t done, int64_t total) {
    const int percent = total > 0 ? static_cast<int>(std::nearbyint(double(done) / double(total) * 100)) : 0;
    m_pageGauge->setValue(std::clamp(percent, 0, 100));
    m_panel->setText(QStringLiteral("%1 / %2").arg(std::min(done + 1, total)).arg(total));
    if (OnProgressShown) OnProgressShown(done, total);
}

void TPrintingDlg::reject() {
    // While the run goes on, a stop is asked for; the run closes the window when it ends.
    if (m_running) {
        m_commander.QueryAbort();
        return;
    }
    QDialog::reject();
}

void TPrintingDlg::closeEvent(QCloseEvent* event) {
    if (m_running) {
        event->ignore();
        m_commander.QueryAbort();
        return;
    }
    QDialog::closeEvent(event);
}
