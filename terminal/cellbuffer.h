#pragma once
// A screen's worth of cells that remembers which rows were written since
// the marks were last cleared, so that the screen update compares only
// those rows and an unchanged screen costs nothing per cell.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "terminal/cell.h"

namespace korvane {

// Row-major cells, vector-like. Every way of getting at a cell for writing
// marks what it may change: operator[] its row, WriteCells the rows of a
// span, and data(), the non-const iterators, assign, resize and copying
// into the buffer every row. Reading through const access marks nothing.
// Marks need the row length (SetColumns); without it every write marks the
// whole buffer.
class TEnhancedVideoBuf {
public:
    using value_type = TEnhancedVideoCell;
    using iterator = std::vector<TEnhancedVideoCell>::iterator;
    using const_iterator = std::vector<TEnhancedVideoCell>::const_iterator;

    TEnhancedVideoBuf() = default;
    explicit TEnhancedVideoBuf(size_t count) : cells_(count) {}
    TEnhancedVideoBuf(size_t count, const TEnhancedVideoCell& cell) : cells_(count, cell) {}
    TEnhancedVideoBuf(const TEnhancedVideoBuf& o) : cells_(o.cells_), columns_(o.columns_) { MarkAll(); }
    TEnhancedVideoBuf(TEnhancedVideoBuf&& o) noexcept : cells_(std::move(o.cells_)), columns_(o.columns_)
    {
        MarkAll();
        o.MarkAll();
    }
    TEnhancedVideoBuf& operator=(const TEnhancedVideoBuf& o)
    {
        cells_ = o.cells_;
        MarkAll();
        return *this;
    }
    TEnhancedVideoBuf& operator=(TEnhancedVideoBuf&& o) noexcept
    {
        cells_ = std::move(o.cells_);
        MarkAll();
        o.MarkAll();
        return *this;
    }

    size_t size() const { return cells_.size(); }
    bool empty() const { return cells_.empty(); }

    const TEnhancedVideoCell& operator[](size_t i) const { return cells_[i]; }
    TEnhancedVideoCell& operator[](size_t i)
    {
        MarkCell(i);
        return cells_[i];
    }
    const TEnhancedVideoCell* data() const { return cells_.data(); }
    TEnhancedVideoCell* data()
    {
        MarkAll();
        return cells_.data();
    }
    // Cells [first, first + count) for writing; marks their rows only.
    TEnhancedVideoCell* WriteCells(size_t first, size_t count)
    {
        MarkCells(first, count);
        return cells_.data() + first;
    }

    const_iterator begin() const { return cells_.begin(); }
    const_iterator end() const { return cells_.end(); }
    iterator begin()
    {
        MarkAll();
        return cells_.begin();
    }
    iterator end() { return cells_.end(); }

    void assign(size_t count, const TEnhancedVideoCell& cell)
    {
        cells_.assign(count, cell);
        MarkAll();
    }
    void resize(size_t count)
    {
        cells_.resize(count);
        MarkAll();
    }
    iterator erase(const_iterator at)
    {
        MarkAll();
        return cells_.erase(at);
    }
    void clear()
    {
        cells_.clear();
        MarkAll();
    }
    void swap(TEnhancedVideoBuf& o) noexcept
    {
        cells_.swap(o.cells_);
        MarkAll();
        o.MarkAll();
    }

    friend bool operator==(const TEnhancedVideoBuf& a, const TEnhancedVideoBuf& b) { return a.cells_ == b.cells_; }

    // ---- change marks ----

    // The row length the marks count in; marks every row.
    void SetColumns(unsigned columns)
    {
        columns_ = columns;
        MarkAll();
    }
    unsigned Columns() const { return columns_; }
    // True when row may have been written since the marks were cleared.
    bool RowMarked(size_t row) const { return allMarked_ || (row < rowMarks_.size() && rowMarks_[row]); }
    // True when any row may have been.
    bool AnyMarked() const { return allMarked_ || anyMarked_; }
    void MarkAll() { allMarked_ = true; }
    void MarkRow(size_t row)
    {
        if (allMarked_)
            return;
        if (row >= rowMarks_.size())
            GrowMarks(row);
        rowMarks_[row] = 1;
        anyMarked_ = true;
    }
    void MarkCell(size_t i)
    {
        if (columns_ == 0)
            MarkAll();
        else
            MarkRow(i / columns_);
    }
    void MarkCells(size_t first, size_t count)
    {
        if (count == 0)
            return;
        if (columns_ == 0) {
            MarkAll();
            return;
        }
        for (size_t r = first / columns_, last = (first + count - 1) / columns_; r <= last; ++r)
            MarkRow(r);
    }
    // Forgets every mark: the buffer now counts as unwritten.
    void ClearMarks();

private:
    void GrowMarks(size_t row);

    std::vector<TEnhancedVideoCell> cells_;
    unsigned columns_ = 0;
    bool allMarked_ = true;
    bool anyMarked_ = false;
    std::vector<uint8_t> rowMarks_;
};

} // namespace korvane
