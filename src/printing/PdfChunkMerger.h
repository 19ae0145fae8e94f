#pragma once
// TPdfChunkMerger joins PDF files written by QPdfWriter (one per run of consecutive pages) into
// one PDF, streaming: each part's objects are renumbered and written as the part arrives, only
// the offsets and the page list are kept; Finish writes the page tree, the catalogue, the
// cross-reference table and the trailer. A part's streams (page contents, embedded font
// subsets) are copied byte for byte. Every part embeds its own font subsets.
//
// Parts must have the layout QPdfWriter gives them: a classic cross-reference table, object 1
// the document information, 2 the catalogue, 3 the page tree with its /Kids in page order.
// Anything else raises Exception("TPdfChunkMerger.AddPart").

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <vector>

class TPdfChunkMerger {
public:
    // write: appends bytes to the output and answers false when it cannot.
    explicit TPdfChunkMerger(std::function<bool(const QByteArray&)> write) : m_write(std::move(write)) {}

    // Adds the pages of one part after those added so far; false when the output failed.
    bool AddPart(const QByteArray& pdf);
    // Writes the document's closing parts (the first part's information dictionary).
    bool Finish();

    int PageCount() const { return static_cast<int>(m_pages.size()); }

private:
    bool put(const QByteArray& bytes);

    std::function<bool(const QByteArray&)> m_write;
    std::vector<int64_t> m_offsets{0, 0, 0, 0};  // by object number; 1–3 written last
    std::vector<int> m_pages;                    // page objects, in order
    QByteArray m_info;                           // the first part's information dictionary
    int64_t m_written = 0;
    bool m_started = false;
};
