#include "terminal/scrollbands.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "terminal/unicode.h"

namespace korvane {

namespace {

// Cells of a and b whose bytes differ, of n. Equal texts share their
// string, so this counts the cells that differ (a one-unit text held as a
// string, which only tests make, aside); the counts only weigh moves.
int CountDiff(const TEnhancedVideoCell* a, const TEnhancedVideoCell* b, int n)
{
    static_assert(sizeof(TEnhancedVideoCell) == 16);
    int d = 0;
    for (int i = 0; i < n; ++i) {
        uint64_t x[2], y[2];
        std::memcpy(x, static_cast<const void*>(a + i), 16);
        std::memcpy(y, static_cast<const void*>(b + i), 16);
        d += ((x[0] ^ y[0]) | (x[1] ^ y[1])) != 0;
    }
    return d;
}

// At most an eighth of n cells of a and b differ; stops counting past that.
bool NearlySame(const TEnhancedVideoCell* a, const TEnhancedVideoCell* b, int n)
{
    int allowed = n / 8;
    for (int i = 0; i < n; ++i)
        if (!a[i].SameBytes(b[i]) && !(a[i] == b[i]) && --allowed < 0)
            return false;
    return true;
}

inline bool SameCell(const TEnhancedVideoCell& a, const TEnhancedVideoCell& b)
{
    return a.SameBytes(b) || a == b;
}

// The first and the last of n cells in which a and b differ (n when none),
// skipping runs of equal bytes eight cells at a time.
constexpr int kChunk = 8;

int FirstDifference(const TEnhancedVideoCell* a, const TEnhancedVideoCell* b, int n)
{
    int i = 0;
    for (; i + kChunk <= n; i += kChunk) {
        if (std::memcmp(static_cast<const void*>(a + i), static_cast<const void*>(b + i),
                        kChunk * sizeof(TEnhancedVideoCell)) == 0)
            continue;
        for (int k = i; k < i + kChunk; ++k)
            if (!SameCell(a[k], b[k]))
                return k;
    }
    for (; i < n; ++i)
        if (!SameCell(a[i], b[i]))
            return i;
    return n;
}

int LastDifference(const TEnhancedVideoCell* a, const TEnhancedVideoCell* b, int n)
{
    int i = n;
    for (; i - kChunk >= 0; i -= kChunk) {
        if (std::memcmp(static_cast<const void*>(a + i - kChunk), static_cast<const void*>(b + i - kChunk),
                        kChunk * sizeof(TEnhancedVideoCell)) == 0)
            continue;
        for (int k = i - 1; k >= i - kChunk; --k)
            if (!SameCell(a[k], b[k]))
                return k;
    }
    for (--i; i >= 0; --i)
        if (!SameCell(a[i], b[i]))
            return i;
    return n;
}

// What a move must save, beyond its own price, to be made.
constexpr int kLeastGain = 8;
// Changed rows looked at before giving up when none of them is found
// elsewhere on the terminal.
constexpr size_t kRowsBeforeGivingUp = 8;
constexpr size_t kMaxBands = 4;
// Narrower bands do not pay for their margins.
constexpr int kLeastMarginWidth = 8;

} // namespace

uint64_t TScrollFinder::Signature(const TEnhancedVideoCell* row, int left, int right)
{
    const int n = right - left;
    const int samples = std::min(n, 12);
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < samples; ++i) {
        int c = samples > 1 ? left + int(int64_t(i) * (n - 1) / (samples - 1)) : left;
        h = (h + row[c].HashKey()) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    return h;
}

bool TScrollFinder::UncertainNear(const TEnhancedVideoCell* row, int edge) const
{
    // Terminals draw such a cluster at most six columns wide.
    for (int c = std::max(0, edge - 6); c < edge && c < width_; ++c) {
        const TEnhancedVideoCell& cell = row[c];
        if ((cell.HoldsString() || cell.FirstUnit() >= 0x300) &&
            ClusterWidthUncertain(cell.TextView(), marksCombine_))
            return true;
    }
    return false;
}

bool TScrollFinder::Free(int row, int left, int right) const
{
    if (row < 0 || row >= height_)
        return false;
    for (const TScrollBand& b : *bands_)
        if (row >= b.RegionTop() && row < b.RegionBottom() && left < b.Right && b.Left < right)
            return false;
    return true;
}

void TScrollFinder::Vote(const std::vector<int>& rows, int left, int right, std::vector<TCandidate>& best)
{
    best.clear();
    sigShown_.resize(size_t(height_));
    const bool fullWidth = left == 0 && right == width_;
    for (int r = 0; r < height_; ++r) {
        if (!fullWidth) {
            sigShown_[size_t(r)] = Signature(Row(shown_, r), left, right);
        } else {
            // Kept from the updates before, where the rows were written.
            if (!shownKnown_[r]) {
                shownSignatures_[r] = Signature(Row(shown_, r), 0, width_);
                shownKnown_[r] = 1;
            }
            sigShown_[size_t(r)] = shownSignatures_[r];
        }
    }
    std::vector<TCandidate> votes; // few entries: a linear search is enough
    size_t examined = 0;
    for (int r : rows) {
        ++examined;
        if (examined > kRowsBeforeGivingUp && votes.empty())
            break;
        const uint64_t sig = Signature(Row(now_, r), left, right);
        if (sig == sigShown_[size_t(r)])
            continue; // changed in place, not moved
        int match = -1, count = 0;
        for (int r2 = 0; r2 < height_ && count < 2; ++r2)
            if (r2 != r && sigShown_[size_t(r2)] == sig && Free(r2, left, right)) {
                match = r2;
                ++count;
            }
        if (count != 1)
            continue; // nowhere else, or too common to tell where it came from
        int shift = match - r;
        auto it = std::find_if(votes.begin(), votes.end(), [&](const TCandidate& c) { return c.shift == shift; });
        // The first votes for a shift are checked on the whole row, in
        // case only the sampled cells agree.
        if ((it == votes.end() || it->votes < 3) &&
            !NearlySame(Row(now_, r) + left, Row(shown_, match) + left, right - left))
            continue;
        if (it == votes.end())
            votes.push_back({shift, 1});
        else
            ++it->votes;
    }
    std::sort(votes.begin(), votes.end(), [](const TCandidate& a, const TCandidate& b) { return a.votes > b.votes; });
    for (size_t i = 0; i < votes.size() && i < 2; ++i)
        best.push_back(votes[i]);
}

bool TScrollFinder::Evaluate(int shift, int left, int right, int cost, TScrollBand& band, int& net)
{
    const int n = right - left;
    gain_.assign(size_t(height_), INT_MIN);
    for (int r = 0; r < height_; ++r) {
        const int from = r + shift;
        if (!Free(r, left, right) || !Free(from, left, right))
            continue;
        gain_[size_t(r)] = same_[size_t(r)] - CountDiff(Row(now_, r) + left, Row(shown_, from) + left, n);
    }
    // The band with the largest net gain: the cells its rows save, less the
    // cells of the rows it leaves, which must then be written in full
    // (they would have cost their changed cells anyway). Within each run of
    // rows that can move, prefix sums of the gains give every band's gain;
    // the vacated rows depend on one end only (the bottom when the content
    // moves up, the top when it moves down), so the other end is the best
    // one seen so far.
    const auto vacatedCost = [&](int first, int last) {
        long c = 0;
        for (int r = std::max(first, 0); r < last && r < height_; ++r)
            c += n - same_[size_t(r)];
        return c;
    };
    long best = LONG_MIN;
    int bestTop = 0, bestBottom = 0;
    prefix_.resize(size_t(height_) + 1);
    for (int a = 0; a < height_;) {
        if (gain_[size_t(a)] == INT_MIN) {
            ++a;
            continue;
        }
        int b = a;
        prefix_[size_t(a)] = 0;
        while (b < height_ && gain_[size_t(b)] != INT_MIN) {
            prefix_[size_t(b) + 1] = prefix_[size_t(b)] + gain_[size_t(b)];
            ++b;
        }
        if (shift > 0) {
            int top = a;
            for (int bottom = a + 1; bottom <= b; ++bottom) {
                if (prefix_[size_t(bottom) - 1] < prefix_[size_t(top)])
                    top = bottom - 1;
                const long net = prefix_[size_t(bottom)] - prefix_[size_t(top)] - vacatedCost(bottom, bottom + shift);
                if (net > best) {
                    best = net;
                    bestTop = top;
                    bestBottom = bottom;
                }
            }
        } else {
            int bottom = b;
            for (int top = b - 1; top >= a; --top) {
                if (prefix_[size_t(top) + 1] > prefix_[size_t(bottom)])
                    bottom = top + 1;
                const long net = prefix_[size_t(bottom)] - prefix_[size_t(top)] - vacatedCost(top + shift, top);
                if (net > best) {
                    best = net;
                    bestTop = top;
                    bestBottom = bottom;
                }
            }
        }
        a = b;
    }
    if (best == LONG_MIN || best - cost <= kLeastGain)
        return false;
    TScrollBand b{bestTop, bestBottom, left, right, shift};
    for (int r = b.RegionTop(); r < b.RegionBottom(); ++r)
        if (!Free(r, left, right))
            return false;
    // A band narrower than the screen must not cut through a wide cluster
    // the terminal shows at either edge, nor come close after a cluster the
    // terminal may have drawn wider than its cells.
    if (left > 0 || right < width_)
        for (int r = b.RegionTop(); r < b.RegionBottom(); ++r) {
            const uint8_t* wide = wideStart_ + size_t(r) * width_;
            if ((left > 0 && wide[left - 1]) || (right < width_ && wide[right - 1]))
                return false;
            if (UncertainNear(Row(shown_, r), left) || UncertainNear(Row(shown_, r), right))
                return false;
        }
    const long total = best - cost;
    band = b;
    net = int(std::min<long>(total, INT_MAX));
    return true;
}

void TScrollFinder::FindFullWidth()
{
    std::vector<TCandidate> candidates;
    bool counted = false;
    while (bands_->size() < kMaxBands) {
        rows_.clear();
        for (int r = 0; r < height_; ++r)
            if (changed_[r] && (!counted || same_[size_t(r)] > 0) && Free(r, 0, width_))
                rows_.push_back(r);
        if (rows_.size() < 2)
            return;
        Vote(rows_, 0, width_, candidates);
        if (candidates.empty())
            return;
        if (!counted) {
            // Only now, with a move in sight, are the changed rows counted.
            same_.assign(size_t(height_), 0);
            for (int r = 0; r < height_; ++r)
                if (changed_[r])
                    same_[size_t(r)] = CountDiff(Row(now_, r), Row(shown_, r), width_);
            counted = true;
        }
        TScrollBand best;
        int bestNet = 0;
        for (const TCandidate& c : candidates) {
            TScrollBand band;
            int net = 0;
            if (Evaluate(c.shift, 0, width_, kFullWidthScrollCost, band, net) && net > bestNet) {
                best = band;
                bestNet = net;
            }
        }
        if (bestNet == 0)
            return;
        bands_->push_back(best);
        net_ += bestNet;
    }
}

bool TScrollFinder::MarkDenseSpans()
{
    // The changed span of each row that is still free. Changes scattered
    // over eight changed rows in a row, before any row changed densely,
    // end the search.
    first_.assign(size_t(height_), -1);
    last_.assign(size_t(height_), -1);
    bool anyDense = false;
    int sparseInARow = 0;
    for (int r = 0; r < height_; ++r) {
        if (!changed_[r] || !Free(r, 0, width_))
            continue;
        if (!anyDense && sparseInARow >= 8)
            break;
        const TEnhancedVideoCell* a = Row(now_, r);
        const TEnhancedVideoCell* b = Row(shown_, r);
        const int f = FirstDifference(a, b, width_);
        if (f == width_)
            continue;
        const int l = LastDifference(a, b, width_);
        // Text moved in a window differs in most of its cells; a few
        // changes scattered over a row are no move.
        int sampled = 0, differing = 0;
        for (int k = 0; k < 16; ++k) {
            int c = f + (l - f) * k / 15;
            ++sampled;
            differing += !SameCell(a[c], b[c]);
        }
        if (2 * differing < sampled) {
            ++sparseInARow;
            continue;
        }
        anyDense = true;
        sparseInARow = 0;
        first_[size_t(r)] = f;
        last_[size_t(r)] = l;
    }
    return anyDense;
}

void TScrollFinder::MarkGroupColumns(int g0, int g1)
{
    // Columns changed in any row of the group; windows side by side are
    // told apart by the unchanged columns between them. Each row only
    // looks at the columns no row before it changed.
    columnChanged_.assign(size_t(width_), 0);
    unmarked_.clear();
    for (int c = 0; c < width_; ++c)
        unmarked_.push_back(c);
    for (int r = g0; r < g1 && !unmarked_.empty(); ++r) {
        const TEnhancedVideoCell* a = Row(now_, r);
        const TEnhancedVideoCell* b = Row(shown_, r);
        size_t kept = 0;
        for (int c : unmarked_) {
            if (c >= first_[size_t(r)] && c <= last_[size_t(r)] && !SameCell(a[c], b[c]))
                columnChanged_[size_t(c)] = 1;
            else
                unmarked_[kept++] = c;
        }
        unmarked_.resize(kept);
    }
    rows_.clear();
    for (int r = g0; r < g1; ++r)
        rows_.push_back(r);
}

bool TScrollFinder::AddMarginBand(int left, int right, std::vector<TCandidate>& candidates)
{
    Vote(rows_, left, right, candidates);
    if (!candidates.empty()) {
        same_.assign(size_t(height_), 0);
        for (int r = 0; r < height_; ++r)
            if (changed_[r])
                same_[size_t(r)] = CountDiff(Row(now_, r) + left, Row(shown_, r) + left, right - left);
    }
    TScrollBand best;
    int bestNet = 0;
    for (const TCandidate& c : candidates) {
        TScrollBand band;
        int net = 0;
        if (Evaluate(c.shift, left, right, kMarginScrollCost, band, net) && net > bestNet) {
            best = band;
            bestNet = net;
        }
    }
    if (bestNet > 0) {
        bands_->push_back(best);
        net_ += bestNet;
        if (bands_->size() >= kMaxBands)
            return false;
    }
    return true;
}

bool TScrollFinder::FindInGroup(int g0, int g1, std::vector<TCandidate>& candidates)
{
    MarkGroupColumns(g0, g1);
    for (int left = 0; left < width_;) {
        if (!columnChanged_[size_t(left)]) {
            ++left;
            continue;
        }
        int right = left + 1;
        // A single unchanged column inside a window's text does not
        // split it.
        while (right < width_ && (columnChanged_[size_t(right)] ||
                                  (right + 1 < width_ && columnChanged_[size_t(right + 1)])))
            ++right;
        if (right - left >= kLeastMarginWidth && right - left < width_ && !AddMarginBand(left, right, candidates))
            return false;
        left = right;
    }
    return true;
}

void TScrollFinder::FindWithMargins()
{
    std::vector<TCandidate> candidates;
    if (!MarkDenseSpans())
        return;
    for (int g0 = 0; g0 < height_;) {
        if (first_[size_t(g0)] < 0) {
            ++g0;
            continue;
        }
        int g1 = g0;
        while (g1 < height_ && first_[size_t(g1)] >= 0)
            ++g1;
        if (g1 - g0 < 3) {
            g0 = g1;
            continue; // too few rows to be worth margins
        }
        if (!FindInGroup(g0, g1, candidates))
            return;
        g0 = g1;
    }
}

void TScrollFinder::Find(const TEnhancedVideoCell* now, const TEnhancedVideoCell* shown, int width, int height,
                         const uint8_t* changed, const uint8_t* wideStart, bool margins, bool marksCombine,
                         uint64_t* shownSignatures, uint8_t* shownKnown, std::vector<TScrollBand>& bands)
{
    shownSignatures_ = shownSignatures;
    shownKnown_ = shownKnown;
    marksCombine_ = marksCombine;
    bands.clear();
    if (width < 1 || height < 2)
        return;
    now_ = now;
    shown_ = shown;
    width_ = width;
    height_ = height;
    changed_ = changed;
    wideStart_ = wideStart;
    bands_ = &bands;
    int changedRows = 0;
    for (int r = 0; r < height && changedRows < 2; ++r)
        changedRows += changed[r] != 0;
    if (changedRows < 2)
        return;
    net_ = 0;
    FindFullWidth();
    if (!margins || width <= 2)
        return;
    // Bands as wide as the screen, then narrower ones beside them; or
    // narrower ones alone, where windows side by side move apart.
    const bool fullWidthFound = !bands.empty();
    FindWithMargins();
    if (!fullWidthFound)
        return;
    const long combined = net_;
    fullBands_ = bands;
    bands.clear();
    net_ = 0;
    FindWithMargins();
    if (net_ <= combined)
        bands.swap(fullBands_);
}

} // namespace korvane
