/*
 * Drives a QPrinter through one of two paths, chosen by whether m_target is empty. With a target,
 * BeginDoc opens one painter on a temporary file, later jobs only add pages to it, and Finish
 * closes it and renames it into place. Without one, each job gets its own painter on a spooled
 * PDF, which EndDoc hands to CUPS. The canvas draws with the painter, and the painter writes to
 * the printer or spool, so they are taken down in that order everywhere. Abort ends either path
 * without delivering anything, and the destructor cleans up whatever is still open.
 */
#include "printing/device/QtPrinterDevice.h"

#include "foundation/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cups/cups.h>

#include <cmath>

TQtPrinterDevice::TQtPrinterDevice(QPrinter& printer) : m_printer(&printer), m_copies(printer.copyCount()) {
    // Only a PDF printer with a file name takes the file path; otherwise m_target stays empty and
    // the jobs go to the queue. The absolute path keeps the target fixed if the working directory
    // changes during the run.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        m_target = QFileInfo(printer.outputFileName()).absoluteFilePath();
        writeFileBesideTarget();
    }
}

TQtPrinterDevice::TQtPrinterDevice(std::unique_ptr<QPrinter> owned, const QString& target)
    : m_owned(std::move(owned)), m_printer(m_owned.get()), m_target(target) {
    if (!m_target.isEmpty()) writeFileBesideTarget();
}

// Written beside the target and renamed at the end, so a failed run leaves the old file.
void TQtPrinterDevice::writeFileBesideTarget() {
    const QFileInfo fi(m_target);
    // For example, out.pdf is written as .out.pdf.printing in the same directory, so the final
    // rename stays within one file system.
    m_printer->setOutputFileName(fi.absolutePath() + QStringLiteral("/.%1.printing").arg(fi.fileName()));
}

TQtPrinterDevice::~TQtPrinterDevice() {
    // A queue job still open here is dropped with its spool file and never sent. For a file run
    // that Finish did not complete, the partial file is deleted and the printer gets its original
    // file name back, which matters when the printer belongs to the caller. After a successful
    // Finish m_target is empty, so the finished file is left alone.
    m_canvas.reset();
    if (m_painter && m_painter->isActive()) m_painter->end();
    m_spool.reset();
    m_spoolFile.reset();
    if (!m_target.isEmpty()) {
        QFile::remove(m_printer->outputFileName());
        m_printer->setOutputFileName(m_target);
    }
}

std::unique_ptr<TQtPrinterDevice> TQtPrinterDevice::ForQueue(const QString& queue, QSizeF paperMm) {
    const QPrinterInfo info = queue.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(queue);
    if (info.isNull()) throw Exception(QStringLiteral(u"プリンタ「%1」が見つかりません").arg(queue));
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    // Plain new, because the constructor is private and std::make_unique cannot reach it. The
    // empty target selects the queue path.
    std::unique_ptr<TQtPrinterDevice> device(new TQtPrinterDevice(std::move(printer), QString()));
    device->SetPaper(paperMm);
    return device;
}

std::unique_ptr<TQtPrinterDevice> TQtPrinterDevice::ForPdfFile(const QString& fileName, QSizeF paperMm) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Set explicitly, since the temporary name ends in .printing and Qt could not tell the format
    // from it.
    printer->setOutputFormat(QPrinter::PdfFormat);
    std::unique_ptr<TQtPrinterDevice> device(new TQtPrinterDevice(std::move(printer), QFileInfo(fileName).absoluteFilePath()));
    device->SetPaper(paperMm);
    return device;
}

void TQtPrinterDevice::SetPaper(QSizeF paperMm) {
    // A paper wider than high lies in the printer turned: its portrait size in landscape.
    const bool landscape = paperMm.width() > paperMm.height();
    const QSizeF portrait = landscape ? paperMm.transposed() : paperMm;
    // A known size keeps its name (and so the printer's own paper and tray).
    const QPageSize size(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    if (!m_printer->setPageSize(size)) m_printer->setPageSize(QPageSize(portrait, QPageSize::Millimeter));
    m_printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    m_printer->setFullPage(false);
}

void TQtPrinterDevice::failPainter() const {
    QString reason;
    if (!m_target.isEmpty()) {
        // Opening the output file again is only a way to get the system's reason for the message.
        // The reason follows a carriage return and stays empty when the file does open.
        QFile probe(m_printer->outputFileName());
        if (!probe.open(QIODevice::WriteOnly)) reason = probe.errorString();
        probe.close();
        throw Exception(QStringLiteral(u"ファイル %1 を書き込めません").arg(m_target) + QLatin1Char('\r') + reason);
    }
    throw Exception(QStringLiteral(u"プリンタ「%1」で印刷を開始できません").arg(m_printer->printerName()));
}

void TQtPrinterDevice::SetCopies(int copies) {
    m_copies = copies;
    // While a painter is active the count is only remembered. EndDoc passes it on for a queue,
    // Finish for a file.
    if (!m_painter || !m_painter->isActive()) m_printer->setCopyCount(copies);
}

void TQtPrinterDevice::SetTitle(const QString& title) {
    m_title = title;
    m_printer->setDocName(title);
}

void TQtPrinterDevice::BeginDoc() {
    // An aborted file run cannot be resumed, because Abort has deleted the pages written so far. A
    // queue may start another job after an abort.
    if (m_aborted && !m_target.isEmpty()) throw Exception(QStringLiteral("TQtPrinterDevice.BeginDoc"));
    // EndDoc left the painter and canvas open for a file, so nothing is set up again here and
    // m_jobs does not grow.
    if (!m_target.isEmpty() && m_started) {
        // The same file goes on: a new job is a new page.
        if (!m_printer->newPage()) failPainter();
        m_open = true;
        return;
    }
    ++m_jobs;
    // The first job keeps the plain title; a second one titled "Report" is sent as "Report (2)".
    const QString docName = m_jobs > 1 ? QStringLiteral("%1 (%2)").arg(m_title).arg(m_jobs) : m_title;
    m_printer->setDocName(docName);
    QPaintDevice* target = m_printer;
    if (m_target.isEmpty()) {
        // A queue: the job is spooled to a PDF of our own with the printer's page layout and
        // resolution, and handed to CUPS only when it ends (Qt's printer cannot drop a job: its
        // end always sends what was drawn).
        m_spoolFile = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/moribantera-job-XXXXXX.pdf"));
        if (!m_spoolFile->open()) throw Exception(QStringLiteral(u"プリンタ「%1」で印刷を開始できません").arg(m_printer->printerName()) +
                                                  QLatin1Char('\r') + m_spoolFile->errorString());
        // Closing keeps the file and its unique name until the QTemporaryFile is destroyed; the
        // spool printer then writes to it by name.
        m_spoolFile->close();
        m_spool = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_spool->setOutputFormat(QPrinter::PdfFormat);
        m_spool->setOutputFileName(m_spoolFile->fileName());
        m_spool->setResolution(m_printer->resolution());
        m_spool->setFullPage(false);
        m_spool->setPageLayout(m_printer->pageLayout());
        m_spool->setDocName(docName);
        target = m_spool.get();
    }
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(target)) {
        // The painter is dropped before the throw, so a failed start leaves no inactive painter
        // for SetCopies or Abort to meet, and m_open stays as it was.
        m_painter.reset();
        failPainter();
    }
    m_canvas = std::make_unique<TCanvas>(*m_painter, true);
    // Read from m_printer even when the painter draws on the spool, which was given the same
    // resolution above.
    const QSize dpi = Resolution();
    m_canvas->SetResolution(dpi.width(), dpi.height());
    m_started = true;
    m_open = true;
}

void TQtPrinterDevice::NewPage() {
    if (!m_open) throw Exception(QStringLiteral("TQtPrinterDevice.NewPage"));
    // m_spool exists only during a queue's job, so its presence picks the device that the painter
    // is drawing on.
    if (!(m_spool ? m_spool->newPage() : m_printer->newPage())) failPainter();
}

void TQtPrinterDevice::EndDoc() {
    if (!m_open) throw Exception(QStringLiteral("TQtPrinterDevice.EndDoc"));
    // Closed before anything can fail, so after an exception the job counts as ended and NewPage
    // or Canvas refuse to go on.
    m_open = false;
    if (!m_target.isEmpty()) return;  // the file is finished by Finish
    m_canvas.reset();
    // Ending the painter completes the PDF, so this must come before the file is handed to CUPS.
    const bool ok = m_painter->end();
    m_painter.reset();
    m_printer->setCopyCount(m_copies);
    const QString queue = m_printer->printerName();
    if (!ok) throw Exception(QStringLiteral(u"プリンタ「%1」に送れませんでした").arg(queue));
    // The options Qt's own CUPS printer sends with a job.
    const QPageLayout layout = m_printer->pageLayout();
    std::vector<std::pair<QByteArray, QByteArray>> options{{"media", layout.pageSize().key().toUtf8()}};
    if (m_copies > 1) options.emplace_back("copies", QByteArray::number(m_copies));
    if (m_copies > 1 && m_printer->collateCopies()) options.emplace_back("Collate", "True");
    if (layout.orientation() == QPageLayout::Landscape) options.emplace_back("landscape", "");
    std::vector<cups_option_t> cupsOptions;
    // The entries borrow pointers into the byte arrays of options, which must therefore stay
    // unchanged until cupsPrintFile2 returns.
    for (auto& [name, value] : options) cupsOptions.push_back({name.data(), value.data()});
    // CUPS wants the bare queue name, so an instance suffix is cut off: "office/draft" prints to
    // "office". The result is the job number, or 0 on failure.
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.section(QLatin1Char('/'), 0, 0).toUtf8().constData(),
                                   QFile::encodeName(m_spoolFile->fileName()).constData(), m_spool->docName().toUtf8().constData(),
                                   static_cast<int>(cupsOptions.size()), cupsOptions.data());
    m_spool.reset();
    m_spoolFile.reset();
    if (job == 0)
        throw Exception(QStringLiteral(u"プリンタ「%1」に送れませんでした").arg(queue) + QLatin1Char('\r') +
                        QString::fromUtf8(cupsLastErrorString()));
}

void TQtPrinterDevice::Abort() {
    m_open = false;
    // Never reset: from here on Finish returns false, for a queue as well as for a file.
    m_aborted = true;
    m_canvas.reset();
    if (m_painter && m_painter->isActive()) m_painter->end();
    m_painter.reset();
    // A spooled job is dropped before it reaches the queue.
    m_spool.reset();
    m_spoolFile.reset();
    if (!m_target.isEmpty()) QFile::remove(m_printer->outputFileName());
}

bool TQtPrinterDevice::Finish() {
    if (m_target.isEmpty()) return !m_aborted;
    // Nothing was begun or the run was aborted, so the target is not touched. Past this line the
    // painter exists, since BeginDoc made it and EndDoc keeps it for a file.
    if (m_aborted || !m_started) return false;
    m_canvas.reset();
    const bool ended = m_painter->end();
    m_painter.reset();
    m_printer->setCopyCount(m_copies);
    const QString temp = m_printer->outputFileName();
    if (!ended) throw Exception(QStringLiteral(u"ファイル %1 を書き込めません").arg(m_target));
    // QFile::rename refuses to overwrite, so an existing target has to go first.
    QFile::remove(m_target);
    if (!QFile::rename(temp, m_target)) {
        QFile f(temp);
        const QString reason = f.errorString();
        QFile::remove(temp);
        throw Exception(QStringLiteral(u"ファイル %1 を書き込めません").arg(m_target) + QLatin1Char('\r') + reason);
    }
    m_printer->setOutputFileName(m_target);
    // Marks the file as delivered: the destructor no longer deletes anything, and another call to
    // Finish takes the queue branch and returns true.
    m_target.clear();
    return true;
}

QSize TQtPrinterDevice::Resolution() const {
    return QSize(m_printer->logicalDpiX(), m_printer->logicalDpiY());
}

QPoint TQtPrinterDevice::PhysicalOffset() const {
    const QRectF paint = m_printer->pageRect(QPrinter::DevicePixel);
    const QRectF paper = m_printer->paperRect(QPrinter::DevicePixel);
    // The left and top margins in device pixels. A printable area starting 0.25 inch into the
    // paper at 600 dpi gives 150.
    return QPoint(static_cast<int>(std::lround(paint.left() - paper.left())), static_cast<int>(std::lround(paint.top() - paper.top())));
}

QSize TQtPrinterDevice::PaperSizeTenths() const {
    const QPageLayout layout = m_printer->pageLayout();
    const QPageSize page = layout.pageSize();
    bool listed = !m_target.isEmpty();  // a PDF takes any paper
    if (m_target.isEmpty()) {
        const QPrinterInfo info(*m_printer);
        // Custom sizes share one id, so for them the size in points must match too; for a named
        // size the id is enough.
        for (const QPageSize& s : info.supportedPageSizes())
            if (s.id() == page.id() && (page.id() != QPageSize::Custom || s.sizePoints() == page.sizePoints())) listed = true;
    }
    if (!listed) return QSize(0, 0);
    QSizeF mm = page.size(QPageSize::Millimeter);
    // QPageSize is stored upright, so landscape swaps the sides: A4 gives 2100 × 2970 in portrait
    // and 2970 × 2100 in landscape.
    if (layout.orientation() == QPageLayout::Landscape) mm.transpose();
    return QSize(static_cast<int>(std::nearbyint(mm.width() * 10)), static_cast<int>(std::nearbyint(mm.height() * 10)));
}

QSize TQtPrinterDevice::PaperPixels() const { return m_printer->paperRect(QPrinter::DevicePixel).size().toSize(); }

QSize TQtPrinterDevice::PagePixels() const { return m_printer->pageRect(QPrinter::DevicePixel).size().toSize(); }

TCanvas& TQtPrinterDevice::Canvas() {
    if (!m_open || !m_canvas) throw Exception(QStringLiteral("TQtPrinterDevice.Canvas"));
    return *m_canvas;
}

void TQtPrinterDevice::DrawImage(int x, int y, const QImage& image) { Canvas().Painter().drawImage(QPoint(x, y), image); }
