#pragma once
// A PDF file as a printer (QPdfWriter): one file for the whole run. A job split in two (the
// question before the paper is turned over) goes on in the same file, so the pages stay in
// print order and the first job's pages are never overwritten. The file is written through
// TSafeSaveFile (refuses a target that is not a regular file, keeps the system reason): Finish puts it in place; after an abort, or when Finish is never reached, the old
// file is left as it was.

#include "printing/PrinterDevice.h"

#include "foundation/FileUtils.h"

#include <QSizeF>

#include <memory>

class QPainter;
class QPdfWriter;

// What every PDF file of ours shares: the page of paperMm (no margins), the drawing
// resolution, the title and the creator.
void SetUpPdfWriter(QPdfWriter& writer, const QString& title, QSizeF paperMm, int dpi);
// The page in device pixels at dpi (QPdfWriter lays pages out in points of 25.4 mm ÷ 72).
QSize PdfPagePixels(QSizeF paperMm, int dpi);
// The page in tenths of a millimetre.
QSize PdfPaperTenths(QSizeF paperMm);

class TPdfPrinterDevice : public IPrinterDevice {
public:
    // paperMm: the page size (as the paper lies in the printer); dpi: the drawing resolution.
    TPdfPrinterDevice(const QString& fileName, QSizeF paperMm, int dpi = 600);
    ~TPdfPrinterDevice() override;

    // Writes the file; raises Exception with the system's message when it cannot. Answers
    // false (and writes nothing) when the run printed no page, or was aborted while
    // KeepPagesOnAbort is false.
    bool Finish();
    // An aborted run keeps the pages begun before the abort: Finish writes them (the print
    // dialog's cancel). Off by default: the command-line tool leaves the old file on any stop.
    bool KeepPagesOnAbort = false;
    bool Aborted() const { return m_aborted; }
    int PageCount() const { return m_pages; }

    void SetTitle(const QString& title) override { m_title = title; }
    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() override;
    void SetCopies(int copies) override { m_copies = copies; }
    int Copies() const override { return m_copies; }
    QSize Resolution() const override { return QSize(m_dpi, m_dpi); }
    QPoint PhysicalOffset() const override { return QPoint(0, 0); }
    QSize PaperSizeTenths() const override;
    QSize PaperPixels() const override { return m_pixels; }
    QSize PagePixels() const override { return m_pixels; }
    TCanvas& Canvas() override;
    void DrawImage(int x, int y, const QImage& image) override;

private:
    void ensurePage();
    [[noreturn]] void fail() const;

    QString m_fileName;
    QSizeF m_paperMm;
    int m_dpi;
    QSize m_pixels;
    QString m_title;
    int m_copies = 1;
    bool m_open = false;
    bool m_needPage = false;
    bool m_aborted = false;
    int m_pages = 0;
    std::unique_ptr<TSafeSaveFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<TCanvas> m_canvas;
};
