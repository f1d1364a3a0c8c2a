#pragma once
// Finding bands of rows that moved between what the terminal shows and the
// cells to be shown, so that the terminal can shift them with a scroll
// region instead of being sent every cell of them again.
#include <cstdint>
#include <vector>

#include "terminal/cell.h"

namespace korvane {

// Rows [Top, Bottom) and columns [Left, Right) (0-based) that, once moved,
// show what the terminal showed Shift rows further down (Shift > 0, the
// content moves up) or -Shift rows further up (Shift < 0, it moves down).
struct TScrollBand {
    int Top = 0, Bottom = 0;
    int Left = 0, Right = 0;
    int Shift = 0;

    // The rows the scroll region spans: the band and the rows it comes from.
    int RegionTop() const { return Shift > 0 ? Top : Top + Shift; }
    int RegionBottom() const { return Shift > 0 ? Bottom + Shift : Bottom; }
    // The rows of the region the move leaves blank.
    int VacatedTop() const { return Shift > 0 ? Bottom : Top + Shift; }
    int VacatedBottom() const { return Shift > 0 ? Bottom + Shift : Top; }
    bool operator==(const TScrollBand&) const = default;
};

// Rough price in bytes of one move, weighed against the cells it saves.
constexpr int kFullWidthScrollCost = 14;
constexpr int kMarginScrollCost = 40;

class TScrollFinder {
public:
    // now and shown are width x height cells, row-major: the cells to show
    // and what the terminal shows. changed[r] is 0 for the rows whose bytes
    // are equal in both. wideStart marks the cells of shown where a wide
    // cluster starts. With margins, bands narrower than the screen are
    // considered too. Fills bands with moves whose regions do not overlap,
    // each worth more than it costs; empty when none is.
    // marksCombine tells how the terminal draws letters with marks (see
    // ClusterWidthUncertain); no band narrower than the screen has an edge
    // near a cluster of uncertain width, whose true extent is not known.
    // shownSignatures holds RowSignature of each row of shown, where
    // shownKnown is set; the others are worked out and filled in.
    void Find(const TEnhancedVideoCell* now, const TEnhancedVideoCell* shown, int width, int height,
              const uint8_t* changed, const uint8_t* wideStart, bool margins, bool marksCombine,
              uint64_t* shownSignatures, uint8_t* shownKnown, std::vector<TScrollBand>& bands);

    // What rows are told apart by: a hash of a few cells spread over them.
    static uint64_t RowSignature(const TEnhancedVideoCell* row, int width) { return Signature(row, 0, width); }

private:
    struct TCandidate {
        int shift = 0;
        int votes = 0;
    };

    const TEnhancedVideoCell* Row(const TEnhancedVideoCell* cells, int r) const { return cells + size_t(r) * width_; }
    static uint64_t Signature(const TEnhancedVideoCell* row, int left, int right);
    bool Free(int row, int left, int right) const;
    // A cluster of uncertain width in the columns just before edge.
    bool UncertainNear(const TEnhancedVideoCell* row, int edge) const;
    // Shifts voted for by rows whose sampled cells are found at exactly one
    // other row of the terminal; the two with the most votes.
    void Vote(const std::vector<int>& rows, int left, int right, std::vector<TCandidate>& best);
    // The best band for shift over columns [left, right); false when none
    // gains more than it costs.
    bool Evaluate(int shift, int left, int right, int cost, TScrollBand& band, int& net);
    void FindFullWidth();
    void FindWithMargins();
    // The steps of FindWithMargins: the changed span of each densely
    // changed row (false when there is none), the columns a group of such
    // rows changed, the bands of the group and the best band of one run of
    // changed columns (false once there are as many bands as may be).
    bool MarkDenseSpans();
    void MarkGroupColumns(int g0, int g1);
    bool FindInGroup(int g0, int g1, std::vector<TCandidate>& candidates);
    bool AddMarginBand(int left, int right, std::vector<TCandidate>& candidates);

    const TEnhancedVideoCell* now_ = nullptr;
    const TEnhancedVideoCell* shown_ = nullptr;
    const uint8_t* changed_ = nullptr;
    const uint8_t* wideStart_ = nullptr;
    int width_ = 0, height_ = 0;
    bool marksCombine_ = true;
    std::vector<TScrollBand>* bands_ = nullptr;
    uint64_t* shownSignatures_ = nullptr;
    uint8_t* shownKnown_ = nullptr;
    long net_ = 0; // what the bands found save, beyond their price
    std::vector<TScrollBand> fullBands_;
    // Scratch, kept between calls so an update allocates nothing.
    std::vector<uint64_t> sigNow_, sigShown_;
    std::vector<int> same_, gain_;
    std::vector<long> prefix_; // running sums of gain_ within a run of rows
    std::vector<int> rows_;
    std::vector<uint8_t> columnChanged_;
    std::vector<int> unmarked_;
    std::vector<int> first_, last_;
};

} // namespace korvane
