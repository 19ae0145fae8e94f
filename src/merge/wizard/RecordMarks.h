#pragma once
// The marks of the record selection for printing ("差込データ選択"): one row per position of the
// merge information's selection (a record used three times has three rows). Marks are kept as
// ranges of positions, so a selection of thousands of millions of positions costs nothing.
//
// A click on an unmarked row marks only that row; Ctrl+click toggles a row; Shift+click marks
// exactly the rows from the last clicked row to this one. The result keeps one position per
// marked row, so a record marked on two of its rows is printed twice.

#include <QString>

#include <cstdint>
#include <map>
#include <memory>

class TPutinRecordSelection;

class TRecordMarks {
public:
    enum TClick { ckPlain, ckCtrl, ckShift };

    // rows: the number of positions; every row starts marked.
    explicit TRecordMarks(int64_t rows);

    int64_t RowCount() const { return m_rows; }
    bool IsMarked(int64_t row) const;
    int64_t MarkedCount() const { return m_marked; }
    int64_t LastClicked() const { return m_last; }
    bool AllMarked() const { return m_marked == m_rows; }

    void Click(int64_t row, TClick kind);
    // "全マーク設定", "全マーク解除".
    void MarkAll();
    void ClearAll();

    // The print selection for the marks: none when every row is marked (the whole data prints,
    // records added later included), else the record of every marked position, in order.
    std::unique_ptr<TPutinRecordSelection> BuildSelection(const TPutinRecordSelection& full) const;

    // "選択数: N".
    QString CountText() const;

private:
    void setRange(int64_t first, int64_t last, bool marked);
    void recount();

    int64_t m_rows;
    int64_t m_last = 0;
    int64_t m_marked = 0;
    std::map<int64_t, int64_t> m_ranges;  // first → last row of each marked run, disjoint, not touching
};
