#include "printing/PdfPrinterDevice.h"

#include "foundation/Exceptions.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

void SetUpPdfWriter(QPdfWriter& writer, const QString& title, QSizeF paperMm, int dpi) {
    writer.setTitle(title);
    writer.setCreator(QStringLiteral(u"モリバンテラ２"));
    writer.setResolution(dpi);
    writer.setPageLayout(QPageLayout(QPageSize(paperMm, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
}

QSize PdfPagePixels(QSizeF paperMm, int dpi) {
    return QSize(static_cast<int>(std::nearbyint(paperMm.width() / 25.4 * dpi)),
                 static_cast<int>(std::nearbyint(paperMm.height() / 25.4 * dpi)));
}

QSize PdfPaperTenths(QSizeF paperMm) {
    return QSize(static_cast<int>(std::nearbyint(paperMm.width() * 10)), static_cast<int>(std::nearbyint(paperMm.height() * 10)));
}

TPdfPrinterDevice::TPdfPrinterDevice(const QString& fileName, QSizeF paperMm, int dpi)
    : m_fileName(fileName), m_paperMm(paperMm), m_dpi(dpi), m_pixels(PdfPagePixels(paperMm, dpi)) {}

TPdfPrinterDevice::~TPdfPrinterDevice() {
    // Not finished: the old file stays.
    m_canvas.reset();
    if (m_painter && m_painter->isActive()) m_painter->end();
    // An uncommitted safe file is discarded; the writer goes first, it writes into the file.
    m_painter.reset();
    m_writer.reset();
    m_file.reset();
}

QSize TPdfPrinterDevice::PaperSizeTenths() const { return PdfPaperTenths(m_paperMm); }

void TPdfPrinterDevice::fail() const {
    throw Exception(QStringLiteral(u"ファイル %1 を書き込めません").arg(m_fileName) + QLatin1Char('\r') +
                    (m_file ? m_file->Reason() : QString()));
}

void TPdfPrinterDevice::BeginDoc() {
    if (m_aborted) throw Exception(QStringLiteral("TPdfPrinterDevice.BeginDoc"));
    if (!m_file) {
        m_file = std::make_unique<TSafeSaveFile>(m_fileName);
        if (!m_file->Open()) fail();
        m_writer = std::make_unique<QPdfWriter>(m_file.get());
        SetUpPdfWriter(*m_writer, m_title, m_paperMm, m_dpi);
    }
    // The first page of this job begins when something is drawn on it.
    m_open = true;
    m_needPage = true;
}

void TPdfPrinterDevice::NewPage() {
    if (!m_open) throw Exception(QStringLiteral("TPdfPrinterDevice.NewPage"));
    // A page nothing was drawn on still counts.
    if (m_needPage) ensurePage();
    m_needPage = true;
}

void TPdfPrinterDevice::EndDoc() {
    if (!m_open) throw Exception(QStringLiteral("TPdfPrinterDevice.EndDoc"));
    m_open = false;
}

void TPdfPrinterDevice::Abort() {
    m_open = false;
    m_aborted = true;
    if (KeepPagesOnAbort) return;  // Finish writes the pages done
    m_canvas.reset();
    if (m_painter && m_painter->isActive()) m_painter->end();
    // An uncommitted safe file is discarded; the writer goes first, it writes into the file.
    m_painter.reset();
    m_writer.reset();
    m_file.reset();
}

void TPdfPrinterDevice::ensurePage() {
    if (!m_needPage) return;
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_writer.get())) fail();
        m_canvas = std::make_unique<TCanvas>(*m_painter);
        m_canvas->SetResolution(m_dpi, m_dpi);
    } else {
        if (!m_writer->newPage()) fail();
        // A new page starts with the painter's state reset by the PDF engine; the canvas keeps its own.
    }
    m_needPage = false;
    ++m_pages;
}

TCanvas& TPdfPrinterDevice::Canvas() {
    if (!m_open) throw Exception(QStringLiteral("TPdfPrinterDevice.Canvas"));
    ensurePage();
    return *m_canvas;
}

void TPdfPrinterDevice::DrawImage(int x, int y, const QImage& image) {
    Canvas().Painter().drawImage(QPoint(x, y), image);
}

bool TPdfPrinterDevice::Finish() {
    if ((m_aborted && !KeepPagesOnAbort) || !m_file || m_pages == 0) return false;
    m_canvas.reset();
    if (m_painter) m_painter->end();
    m_painter.reset();
    m_writer.reset();
    if (!m_file->Commit()) fail();
    m_file.reset();
    return true;
}
