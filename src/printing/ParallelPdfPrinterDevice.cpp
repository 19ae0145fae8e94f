/*
 * Collects recordings page by page in m_current, cuts them into parts, and has worker threads draw
 * each part while the calling thread appends finished ones to the file. PlayPage and NewPage fill
 * m_current through ensurePage, submit moves a full part into m_held and queues it, and writeDone
 * takes parts off the front of m_held, which keeps page order whichever worker finishes first.
 * m_held, m_queue, m_stop and a part's done flag are shared under m_mutex; the merger and the file
 * belong to the calling thread. BeginDoc comes before drawing, and Finish drains what is left and
 * commits.
 */
#include "printing/ParallelPdfPrinterDevice.h"

#include "foundation/Exceptions.h"
#include "printing/PdfChunkMerger.h"
#include "printing/PdfPrinterDevice.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <array>
#include <functional>

namespace {

// One recording is never played on two threads at once (an element may note what it drew):
// a lock per recording, shared by the recordings whose addresses fall on the same stripe.
std::mutex& PlaybackLock(const IGraphicsPlayback* page) {
    static std::array<std::mutex, 64> locks;
    return locks[std::hash<const void*>{}(page) % locks.size()];
}

}  // namespace

TParallelPdfPrinterDevice::TParallelPdfPrinterDevice(const QString& fileName, QSizeF paperMm, int dpi, int threads)
    : m_fileName(fileName), m_paperMm(paperMm), m_dpi(dpi), m_pixels(PdfPagePixels(paperMm, dpi)) {
    // hardware_concurrency may answer 0 when the count is unknown; the clamp turns that into one
    // worker.
    if (threads <= 0) threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kDefaultThreads);
    // With 8 threads the window is 10 parts, so at most 80 pages wait in m_held.
    m_window = threads + 2;
    for (int i = 0; i < threads; ++i) m_workers.emplace_back([this] { workerLoop(); });
}

TParallelPdfPrinterDevice::~TParallelPdfPrinterDevice() {
    stopWorkers();
    // Not finished: the old file stays (an uncommitted safe file is discarded).
    m_merger.reset();
    m_file.reset();
}

QSize TParallelPdfPrinterDevice::PaperSizeTenths() const { return PdfPaperTenths(m_paperMm); }

void TParallelPdfPrinterDevice::fail() const {
    throw Exception(QStringLiteral(u"ファイル %1 を書き込めません").arg(m_fileName) + QLatin1Char('\r') +
                    (m_file ? m_file->Reason() : QString()));
}

void TParallelPdfPrinterDevice::BeginDoc() {
    if (m_aborted) throw Exception(QStringLiteral("TParallelPdfPrinterDevice.BeginDoc"));
    if (!m_file) {
        m_file = std::make_unique<TSafeSaveFile>(m_fileName);
        if (!m_file->Open()) fail();
        m_merger = std::make_unique<TPdfChunkMerger>([this](const QByteArray& bytes) { return m_file->Write(bytes); });
    }
    // A second BeginDoc keeps the file, the merger and a partly filled m_current, so the next
    // job's pages follow on in the same part.
    m_open = true;
    m_needPage = true;
}

void TParallelPdfPrinterDevice::NewPage() {
    if (!m_open) throw Exception(QStringLiteral("TParallelPdfPrinterDevice.NewPage"));
    // A page nothing was drawn on still counts.
    if (m_needPage) ensurePage();
    // The page is only owed here and is added by the next ensurePage, so a NewPage at the end of a
    // job leaves no extra blank page.
    m_needPage = true;
    writeDone(false);
}

void TParallelPdfPrinterDevice::EndDoc() {
    if (!m_open) throw Exception(QStringLiteral("TParallelPdfPrinterDevice.EndDoc"));
    m_open = false;
}

void TParallelPdfPrinterDevice::Abort() {
    m_open = false;
    m_aborted = true;
    discard();
}

TCanvas& TParallelPdfPrinterDevice::Canvas() { throw Exception(QStringLiteral("TParallelPdfPrinterDevice.Canvas")); }

void TParallelPdfPrinterDevice::DrawImage(int, int, const QImage&) {
    throw Exception(QStringLiteral("TParallelPdfPrinterDevice.DrawImage"));
}

void TParallelPdfPrinterDevice::PlayPage(const std::shared_ptr<IGraphicsPlayback>& page, TDeviceScale scale, TFloatPoint offset) {
    if (!m_open) throw Exception(QStringLiteral("TParallelPdfPrinterDevice.PlayPage"));
    // This comes before the null check, so a null recording still yields a blank page.
    ensurePage();
    if (!page) return;
    m_current->pages.back().push_back({page, scale, offset});
    // One recording tied to the calling thread ties the whole part to it.
    m_current->anyThread = m_current->anyThread && page->PlaysOnAnyThread();
}

void TParallelPdfPrinterDevice::ensurePage() {
    if (!m_needPage) return;
    // A full part goes out when the next page begins: 20 pages become parts of 8, 8 and 4, the
    // last one submitted by Finish.
    if (m_current && static_cast<int>(m_current->pages.size()) == kPagesPerPart) submit();
    if (!m_current) m_current = std::make_unique<TPart>();
    m_current->pages.emplace_back();
    m_needPage = false;
    ++m_pages;
}

// Hands the current part to the workers (or draws it here), after making room in the window.
void TParallelPdfPrinterDevice::submit() {
    if (!m_current) return;
    while (true) {
        writeDone(false);
        std::unique_lock lock(m_mutex);
        if (static_cast<int>(m_held.size()) < m_window) break;
        // writeDone locks the same mutex, which is not recursive, so it must be released first.
        lock.unlock();
        writeDone(true);
    }
    // The raw pointer stays valid after the move, because m_held owns the part until writeDone
    // sees it done.
    TPart* part = m_current.get();
    const bool here = !part->anyThread || m_workers.empty();
    {
        std::lock_guard lock(m_mutex);
        m_held.push_back(std::move(m_current));
        m_mostHeld = std::max(m_mostHeld, static_cast<int>(m_held.size()));
        if (!here) m_queue.push_back(part);
    }
    if (here) {
        drawPart(*part);
        std::lock_guard lock(m_mutex);
        // No notify is needed, since the calling thread is the one that waits for done.
        part->done = true;
    } else {
        m_changed.notify_all();
    }
}

// Runs without m_mutex, on a worker or the calling thread. An exception leaving a worker would end
// the process, so its text is kept in part.error for writeDone to raise on the calling thread.
void TParallelPdfPrinterDevice::drawPart(TPart& part) {
    try {
        QBuffer buffer(&part.pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        SetUpPdfWriter(writer, m_title, m_paperMm, m_dpi);
        QPainter painter;
        if (!painter.begin(&writer)) throw Exception(QStringLiteral("TParallelPdfPrinterDevice.drawPart"));
        TCanvas canvas(painter);
        canvas.SetResolution(m_dpi, m_dpi);
        for (size_t i = 0; i < part.pages.size(); ++i) {
            // The writer already stands on its first page after begin.
            if (i > 0 && !writer.newPage()) throw Exception(QStringLiteral("TParallelPdfPrinterDevice.drawPart"));
            for (const TPlay& play : part.pages[i]) {
                std::lock_guard lock(PlaybackLock(play.page.get()));
                play.page->playBack(canvas, play.scale, nullptr, play.offset);
            }
        }
        painter.end();
    } catch (const Exception& e) {
        part.error = e.Message();
    } catch (const std::exception& e) {
        part.error = QString::fromUtf8(e.what());
    }
    // The recordings go as soon as the part is drawn.
    part.pages.clear();
}

void TParallelPdfPrinterDevice::workerLoop() {
    std::unique_lock lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop) return;
        TPart* part = m_queue.front();
        m_queue.pop_front();
        lock.unlock();
        drawPart(*part);
        lock.lock();
        part->done = true;
        m_changed.notify_all();
    }
}

void TParallelPdfPrinterDevice::writeDone(bool wait) {
    while (true) {
        std::unique_ptr<TPart> part;
        {
            std::unique_lock lock(m_mutex);
            if (m_held.empty()) return;
            if (wait) m_changed.wait(lock, [this] { return m_held.front()->done; });
            if (!m_held.front()->done) return;
            part = std::move(m_held.front());
            m_held.pop_front();
        }
        // Only the oldest part is waited for; later ones are written if they are already done.
        wait = false;
        if (!part->error.isEmpty()) throw Exception(part->error);
        if (!m_merger->AddPart(part->pdf)) fail();
    }
}

void TParallelPdfPrinterDevice::stopWorkers() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_queue.clear();
    }
    m_changed.notify_all();
    for (std::thread& t : m_workers)
        if (t.joinable()) t.join();
    m_workers.clear();
}

void TParallelPdfPrinterDevice::discard() {
    stopWorkers();
    // Clearing needs no lock and leaves no worker a dangling part, because the workers have been
    // joined.
    m_held.clear();
    m_current.reset();
    m_merger.reset();
    m_file.reset();
}

bool TParallelPdfPrinterDevice::Finish() {
    if (m_aborted || !m_file || m_pages == 0) {
        discard();
        return false;
    }
    try {
        submit();
        while (true) {
            {
                std::lock_guard lock(m_mutex);
                if (m_held.empty()) break;
            }
            writeDone(true);
        }
    } catch (...) {
        discard();
        throw;
    }
    stopWorkers();
    // The merger must write its ending before Commit puts the file in place.
    if (!m_merger->Finish() || !m_file->Commit()) fail();
    m_merger.reset();
    m_file.reset();
    return true;
}
