#pragma once
// A QPrinter as the pipeline's printer: a CUPS queue, or a PDF file written by Qt's printer.
// A queue's job is drawn into a PDF with the printer's page layout and resolution and handed
// to CUPS when it ends, so an aborted job never reaches the printer.
// Printing to a file keeps one painter open for the whole run, so a job split by the question
// before the paper is turned over goes on in the same file instead of starting it again; the
// file is written beside the target and put in place by Finish (an aborted run leaves the old
// file as it was).

#include "printing/PrinterDevice.h"

#include <QPrinter>
#include <QSizeF>

#include <memory>

class QPainter;
class QTemporaryFile;

class TQtPrinterDevice : public IPrinterDevice {
public:
    // A queue by name (empty: the default printer); Exception when there is no such printer.
    static std::unique_ptr<TQtPrinterDevice> ForQueue(const QString& queue, QSizeF paperMm);
    // A PDF file written through QPrinter.
    static std::unique_ptr<TQtPrinterDevice> ForPdfFile(const QString& fileName, QSizeF paperMm);
    // A printer set up elsewhere (the print dialog); not owned. A printer told to write a PDF
    // file writes it as ForPdfFile does (call Finish).
    explicit TQtPrinterDevice(QPrinter& printer);
    ~TQtPrinterDevice() override;

    QPrinter& Printer() { return *m_printer; }
    // The paper as it lies in the printer (portrait), in millimetres.
    void SetPaper(QSizeF paperMm);
    // Puts a PDF file in place; Exception with the system's message when it cannot. Nothing
    // to do for a queue.
    bool Finish();

    // A run split into several jobs names the later ones "title (2)", "title (3)"….
    void SetTitle(const QString& title) override;
    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() override;
    // The printer takes a copy count only between jobs; one given while a job is open (a PDF
    // file stays open for the whole run) is handed on when it closes.
    void SetCopies(int copies) override;
    int Copies() const override { return m_copies; }
    QSize Resolution() const override;
    QPoint PhysicalOffset() const override;
    // The paper in tenths of a millimetre when it is one of the printer's papers, else (0, 0).
    QSize PaperSizeTenths() const override;
    QSize PaperPixels() const override;
    QSize PagePixels() const override;
    TCanvas& Canvas() override;
    void DrawImage(int x, int y, const QImage& image) override;

private:
    TQtPrinterDevice(std::unique_ptr<QPrinter> owned, const QString& target);
    void writeFileBesideTarget();
    [[noreturn]] void failPainter() const;

    std::unique_ptr<QPrinter> m_owned;
    QPrinter* m_printer;
    QString m_target;  // the PDF file to put in place, or empty
    bool m_started = false;
    bool m_aborted = false;
    bool m_open = false;
    int m_jobs = 0;
    int m_copies = 1;
    QString m_title;
    std::unique_ptr<QPrinter> m_spool;  // a queue's job, written as PDF until it ends
    std::unique_ptr<QTemporaryFile> m_spoolFile;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<TCanvas> m_canvas;
};
