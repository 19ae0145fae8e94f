/*
 * Keeps the marked rows as a map of disjoint runs and turns them into a print selection. Clicks go
 * through setRange(), which cuts and rejoins the runs and then recounts m_marked; BuildSelection()
 * relies on the runs being in ascending order.
 */
#include "merge/wizard/RecordMarks.h"

#include "merge/PutinInfo.h"

#include <QString>

#include <algorithm>

TRecordMarks::TRecordMarks(int64_t rows) : m_rows(std::max<int64_t>(rows, 0)) { MarkAll(); }

bool TRecordMarks::IsMarked(int64_t row) const {
    // Finds the first run starting after the row, then steps back to the one that could hold it.
    // With runs 0–4 and 8–9, row 6 steps back to 0–4 and is unmarked because 6 > 4.
    auto it = m_ranges.upper_bound(row);
    if (it == m_ranges.begin()) return false;
    --it;
    return row <= it->second;
}

void TRecordMarks::MarkAll() {
    m_ranges.clear();
    if (m_rows > 0) m_ranges[0] = m_rows - 1;
    m_marked = m_rows;
}

void TRecordMarks::ClearAll() {
    m_ranges.clear();
    m_marked = 0;
}

void TRecordMarks::setRange(int64_t first, int64_t last, bool marked) {
    // Shift+click above the last clicked row passes the ends in reverse order.
    if (first > last) std::swap(first, last);
    first = std::max<int64_t>(first, 0);
    last = std::min(last, m_rows - 1);
    if (first > last) return;
    // Cut [first, last] out of every run, then add it back as one run when marking.
    std::map<int64_t, int64_t> kept;
    for (const auto& [a, b] : m_ranges) {
        if (b < first || a > last) {
            kept[a] = b;
            continue;
        }
        // What sticks out on either side survives: unmarking 3–5 in a run 0–9 leaves 0–2 and 6–9.
        if (a < first) kept[a] = first - 1;
        if (b > last) kept[last + 1] = b;
    }
    if (marked) kept[first] = last;
    // Join runs that touch.
    m_ranges.clear();
    for (const auto& [a, b] : kept) {
        // The + 1 also joins neighbours without overlap, so 0–2 and 3–3 become 0–3.
        if (!m_ranges.empty() && std::prev(m_ranges.end())->second + 1 >= a)
            std::prev(m_ranges.end())->second = std::max(std::prev(m_ranges.end())->second, b);
        else
            m_ranges[a] = b;
    }
    recount();
}

void TRecordMarks::recount() {
    m_marked = 0;
    for (const auto& [a, b] : m_ranges) m_marked += b - a + 1;
}

void TRecordMarks::Click(int64_t row, TClick kind) {
    if (row < 0 || row >= m_rows) return;
    switch (kind) {
    case ckPlain:
        if (!IsMarked(row)) {
            ClearAll();
            setRange(row, row, true);
        }
        break;
    case ckCtrl:
        setRange(row, row, !IsMarked(row));
        break;
    case ckShift:
        ClearAll();
        // ClearAll() leaves m_last alone, so it still serves as the anchor here; it moves to the
        // clicked row afterwards.
        setRange(m_last, row, true);
        break;
    }
    m_last = row;
}

std::unique_ptr<TPutinRecordSelection> TRecordMarks::BuildSelection(const TPutinRecordSelection& full) const {
    if (AllMarked()) return nullptr;
    auto selection = std::make_unique<TPutinRecordSelection>();
    // Walk the entries of the full selection (record, uses) beside the marked runs: each marked
    // part of an entry's positions keeps that many uses of its record.
    int entry = 0;
    int64_t entryStart = 0;
    for (const auto& [a, b] : m_ranges) {
        int64_t pos = a;
        while (pos <= b && entry < full.EntryCount()) {
            const auto& [record, uses] = full.Entry(entry);
            const int64_t entryEnd = entryStart + uses - 1;
            // The entry and its start carry over between runs, since both sequences ascend. With
            // uses 3 and 2, a marked run 2–3 takes one use from the first entry (positions 0–2)
            // and one from the second (3–4).
            if (pos > entryEnd) {
                entryStart += uses;
                ++entry;
                continue;
            }
            const int64_t until = std::min(b, entryEnd);
            selection->Add(record, until - pos + 1);
            pos = until + 1;
        }
    }
    return selection;
}

QString TRecordMarks::CountText() const { return QStringLiteral(u"選択数: ") + QString::number(m_marked); }
