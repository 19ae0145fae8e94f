/*
 * Plays the printer in memory: job calls append a line to the log and switch a flag that says
 * whether a job is open, while drawing lands on a white image kept for the page. BeginDoc must
 * come before NewPage, EndDoc and Canvas, which otherwise throw. A page keeps its job's number, so
 * a later Abort hides it from PrintedPages though Pages still holds it.
 */
#include "printing/RecordingPrinterDevice.h"

#include "foundation/Exceptions.h"

#include <algorithm>

TRecordingPrinterDevice::TRecordingPrinterDevice(QStringList* log) : m_log(log ? log : &m_ownLog) {}

TRecordingPrinterDevice::~TRecordingPrinterDevice() { endPage(); }

std::vector<QImage> TRecordingPrinterDevice::PrintedPages() const {
    std::vector<QImage> out;
    for (const TPage& p : m_pages)
        if (std::find(m_abortedJobs.begin(), m_abortedJobs.end(), p.Job) == m_abortedJobs.end()) out.push_back(p.Image);
    return out;
}

// Fires once: FailOn is cleared before the throw, so a repeated call is not stopped here again.
// Callers run it first, so a forced failure leaves the log and the job state unchanged.
void TRecordingPrinterDevice::failIf(const char* what) {
    if (FailOn == QLatin1String(what)) {
        FailOn.clear();
        throw Exception(FailMessage);
    }
}

void TRecordingPrinterDevice::SetTitle(const QString& title) { m_log->append(QStringLiteral("title ") + title); }

void TRecordingPrinterDevice::BeginDoc() {
    failIf("begin");
    if (m_open) throw Exception(QStringLiteral("TRecordingPrinterDevice.BeginDoc"));
    m_log->append(QStringLiteral("begin"));
    m_open = true;
    ++m_job;
    startPage();
}

void TRecordingPrinterDevice::NewPage() {
    failIf("page");
    if (!m_open) throw Exception(QStringLiteral("TRecordingPrinterDevice.NewPage"));
    m_log->append(QStringLiteral("page"));
    endPage();
    startPage();
}

void TRecordingPrinterDevice::EndDoc() {
    failIf("end");
    if (!m_open) throw Exception(QStringLiteral("TRecordingPrinterDevice.EndDoc"));
    m_log->append(QStringLiteral("end"));
    endPage();
    m_open = false;
}

void TRecordingPrinterDevice::Abort() {
    m_log->append(QStringLiteral("abort"));
    endPage();
    m_abortedJobs.push_back(m_job);
    m_open = false;
}

void TRecordingPrinterDevice::SetCopies(int copies) {
    m_log->append(QStringLiteral("copies %1").arg(copies));
    m_copies = copies;
}

void TRecordingPrinterDevice::startPage() {
    // At least 1 by 1, as a painter cannot begin on a null image.
    QImage image(std::max(Printable.width(), 1), std::max(Printable.height(), 1), QImage::Format_RGB32);
    image.fill(Qt::white);
    m_pages.push_back({m_job, image});
}

void TRecordingPrinterDevice::endPage() {
    // The canvas goes before the painter it draws with, and both before startPage grows m_pages,
    // which may move the images in memory.
    m_canvas.reset();
    m_painter.reset();
}

TCanvas& TRecordingPrinterDevice::Canvas() {
    if (!m_open || m_pages.empty()) throw Exception(QStringLiteral("TRecordingPrinterDevice.Canvas"));
    // Made at the first drawing and kept until endPage, so a blank page never gets a painter.
    if (!m_canvas) {
        m_painter = std::make_unique<QPainter>(&m_pages.back().Image);
        m_canvas = std::make_unique<TCanvas>(*m_painter, true);
        m_canvas->SetResolution(DotsPerInch.width(), DotsPerInch.height());
    }
    return *m_canvas;
}

void TRecordingPrinterDevice::DrawImage(int x, int y, const QImage& image) {
    if (LogBands) m_log->append(QStringLiteral("band %1,%2 %3x%4").arg(x).arg(y).arg(image.width()).arg(image.height()));
    Canvas().Painter().drawImage(QPoint(x, y), image);
}
