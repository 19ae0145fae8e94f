#pragma once
// A PDF file as a printer whose pages are drawn on several threads. Pages arrive as
// recordings (PlayPage); every run of kPagesPerPart consecutive pages becomes a part that a
// worker draws into a PDF of its own, and the parts are joined in page order into the file as
// they are done (TPdfChunkMerger), so the file grows while the job runs and only a bounded
// window of parts (recordings and their PDF bytes) is held at any time. Parts are cut at the
// same pages whatever the number of threads, so every thread count writes the same pages (the
// bytes may differ only in the order in which Qt writes a part's embedded fonts).
//
// A part holding a recording that may not play on another thread (pictures) is drawn on the
// calling thread. Only the normal strategy prints here: Canvas and DrawImage are refused.
// As with TPdfPrinterDevice, one file serves the whole run (a job split in two goes on in it),
// it is written through TSafeSaveFile and put in place by Finish; after an abort, an error, or
// when Finish is never reached, the old file is left as it was.

#include "printing/PrinterDevice.h"

#include "foundation/FileUtils.h"

#include <QSizeF>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TPdfChunkMerger;

class TParallelPdfPrinterDevice : public IPrinterDevice {
public:
    static constexpr int kPagesPerPart = 8;

    // threads: the workers drawing parts (0: one per core of the machine, at most
    // kDefaultThreads: more add memory and gain little, the PDF writing of a part being the
    // same work on every thread).
    static constexpr int kDefaultThreads = 8;
    TParallelPdfPrinterDevice(const QString& fileName, QSizeF paperMm, int dpi = 600, int threads = 0);
    ~TParallelPdfPrinterDevice() override;

    // Waits for the parts still being drawn and puts the file in place; raises Exception with
    // the system's message when it cannot. False (nothing written) when the run printed no
    // page or was aborted.
    bool Finish();
    int PageCount() const { return m_pages; }
    int Threads() const { return static_cast<int>(m_workers.size()); }
    // Parts held at most (drawn, being drawn or waiting) before PlayPage waits for the oldest.
    int Window() const { return m_window; }
    // The most parts held at once during the run.
    int MostPartsHeld() const { return m_mostHeld; }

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
    void PlayPage(const std::shared_ptr<IGraphicsPlayback>& page, TDeviceScale scale, TFloatPoint offset) override;

private:
    struct TPlay {
        std::shared_ptr<IGraphicsPlayback> page;
        TDeviceScale scale;
        TFloatPoint offset;
    };
    struct TPart {
        std::vector<std::vector<TPlay>> pages;
        bool anyThread = true;
        bool done = false;
        QByteArray pdf;
        QString error;
    };

    void ensurePage();
    void submit();
    void drawPart(TPart& part);
    void workerLoop();
    // Writes the parts done at the head of the window; with wait, waits for the oldest first.
    void writeDone(bool wait);
    void stopWorkers();
    void discard();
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
    int m_window = 2;
    int m_mostHeld = 0;
    std::unique_ptr<TSafeSaveFile> m_file;
    std::unique_ptr<TPdfChunkMerger> m_merger;
    std::unique_ptr<TPart> m_current;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<TPart>> m_held;  // in page order, the oldest first
    std::deque<TPart*> m_queue;                 // waiting for a worker
    bool m_stop = false;
    std::vector<std::thread> m_workers;
};
