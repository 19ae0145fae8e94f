#pragma once
// A printer that records what it is told (job control, copies, pages) as lines of a log and
// paints every page onto an image of its printable area: the device of the pipeline's tests
// and a raster device to compare strategies pixel by pixel.

#include "printing/PrinterDevice.h"

#include <QImage>
#include <QPainter>
#include <QStringList>

#include <memory>
#include <vector>

class TRecordingPrinterDevice : public IPrinterDevice {
public:
    struct TPage {
        int Job;  // from 1, counting BeginDoc calls
        QImage Image;
    };

    // log: where the lines go (may be shared with a prompt that logs its questions).
    explicit TRecordingPrinterDevice(QStringList* log = nullptr);
    ~TRecordingPrinterDevice() override;

    // The printer's description (set before printing).
    QSize DotsPerInch{96, 96};
    QPoint Offset{0, 0};
    QSize PaperTenths{0, 0};
    QSize Paper{10, 10};
    QSize Printable{10, 10};
    // When set, the next EndDoc / NewPage / BeginDoc throws Exception(FailMessage).
    QString FailOn, FailMessage;
    // Adds a line "band x,y w×h" for every bitmap put on a page.
    bool LogBands = false;

    // "title …", "begin", "page", "end", "abort", "copies N".
    QStringList& Log() { return *m_log; }
    const std::vector<TPage>& Pages() const { return m_pages; }
    // The pages of jobs that ended (not aborted), in order.
    std::vector<QImage> PrintedPages() const;
    bool JobOpen() const { return m_open; }

    void SetTitle(const QString& title) override;
    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() override;
    void SetCopies(int copies) override;
    int Copies() const override { return m_copies; }
    QSize Resolution() const override { return DotsPerInch; }
    QPoint PhysicalOffset() const override { return Offset; }
    QSize PaperSizeTenths() const override { return PaperTenths; }
    QSize PaperPixels() const override { return Paper; }
    QSize PagePixels() const override { return Printable; }
    TCanvas& Canvas() override;
    void DrawImage(int x, int y, const QImage& image) override;

private:
    void failIf(const char* what);
    void startPage();
    void endPage();

    QStringList m_ownLog;
    QStringList* m_log;
    std::vector<TPage> m_pages;
    std::vector<int> m_abortedJobs;
    int m_job = 0;
    int m_copies = 1;
    bool m_open = false;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<TCanvas> m_canvas;
};
