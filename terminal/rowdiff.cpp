#include "terminal/rowdiff.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <unicode/utf16.h>

#include "terminal/bandscroll.h"
#include "terminal/clusterout.h"
#include "terminal/cursormoves.h"
#include "terminal/profile.h"
#include "terminal/scrollbands.h"
#include "terminal/termdriver.h"
#include "terminal/termio.h"
#include "terminal/unicode.h"
#include "terminal/video.h"

namespace korvane::output {

namespace {

// What the update carries from one update to the next, by design: the
// terminal state it knows, the layout and the row signatures of what the
// terminal shows, what a scroll left unknown, and its buffers, reused so
// that they keep their capacity (the bytes are cleared at each update).
// All run-time state of a started driver, put back by ResetUpdateState
// when the driver starts.
struct TUpdateState {
    struct TCarried {
        TKnownState Known;
        bool BackColourErase = false;
        std::vector<uint8_t> OldLayout;
        std::vector<uint64_t> ShownSignatures;
        std::vector<uint8_t> ShownSignatureKnown;
        TScrollFinder ScrollFinder;
        std::vector<TScrollBand> ScrollBands;
        std::vector<uint8_t> RowChanged;
        std::vector<int> UnknownFrom, UnknownTo;
    } Carried;
    TOut UpdateBytes;

    void Reset()
    {
        Carried = TCarried{};
        UpdateBytes.clear();
    }
};
TUpdateState Us;

} // namespace

TKnownState& known = Us.Carried.Known;
bool& backColourErase = Us.Carried.BackColourErase;
std::vector<uint8_t>& oldLayout = Us.Carried.OldLayout;

void ResetUpdateState() { Us.Reset(); }

namespace {

// Answers to the mode requests sent at start-up, kept in the profile: mode 2026 (synchronized
// output) confirmed; 1 or 2 when mode 69 (left and right margins) is known.
const bool& syncOutput = ActiveTerminalProfile.SynchronizedOutput;
const int& marginAnswer = ActiveTerminalProfile.LeftRightMargins;


constexpr std::string_view kSyncBegin = "\e[?2026h";
constexpr std::string_view kSyncEnd = "\e[?2026l";

// ---- the update ----

// The state of one update: made afresh for each, so that nothing but the
// terminal state in `known` carries over from one update to the next.
struct TUpdate {
    explicit TUpdate(TOut& buffer) : out(buffer) { out.clear(); }
    TUpdate(const TUpdate&) = delete;
    TUpdate& operator=(const TUpdate&) = delete;

    TOut& out;
    const TRepeatChars repeat = TerminalProfile().Repeat;
    bool mustSetPosition = true;
    int pendingBreaks = 0;
    // Pending run of blanks.
    int runLength = 0;
    TLook runLook;

    void BeginItem()
    {
        if (pendingBreaks > 0)
            AppendBreaks();
    }
    void AppendBreaks()
    {
        for (; pendingBreaks > 0; --pendingBreaks) {
            out += "\r\n";
            known.x = 1;
            if (known.y > 0)
                ++known.y;
        }
    }
    void SetLook(const TLook& look)
    {
        if (known.lookKnown && look == known.look)
            return;
        BeginItem();
        AppendAttributes(out, known.lookKnown ? &known.look : nullptr, look);
        known.look = look;
        known.lookKnown = true;
    }
    void WrapOff()
    {
        if (known.wrapOff)
            return;
        BeginItem();
        out += "\e[?7l";
        known.wrapOff = true;
    }
    // Writes the pending blanks, which end before column c of row r. With
    // toLineEnd every cell from them to the end of the line is a blank of
    // their look; with moveFollows the next item moves the cursor anyway.
    // Returns true when they were erased to the end of the line.
    // next is the look of the cell written right after them, if any.
    bool FlushRun(int c, int r, bool toLineEnd = false, bool moveFollows = true, const TLook* next = nullptr)
    {
        if (runLength <= 0)
            return false;
        // Short runs in the look the terminal has: spaces, nothing else.
        if (runLength < 3 && pendingBreaks == 0 && known.lookKnown && known.wrapOff &&
            BlankJoins(known.look, runLook)) {
            out.append(size_t(runLength), ' ');
            known.x = c;
            known.y = r;
            runLength = 0;
            return false;
        }
        return FlushRunSlowly(c, r, toLineEnd, moveFollows, next);
    }
    bool FlushRunSlowly(int c, int r, bool toLineEnd, bool moveFollows, const TLook* next)
    {
        TLook look = runLook;
        // The foreground of a blank is not seen, so the known one can stay
        // (after a reset, the usual one), unless that would move the
        // background to the other colour path. When the look must change
        // anyway, the blanks take the foreground of the cell after them, so
        // that it needs no change of its own.
        if (!(look.attrs & kForegroundVisibleInBlank)) {
            const uint32_t keep = known.lookKnown ? known.look.fg : 7u;
            const bool samePath = Path16(keep, look.bg) == Path16(look.fg, look.bg);
            TLook kept = look;
            kept.fg = keep;
            if (samePath && known.lookKnown && kept == known.look) {
                look = kept;
            } else if (next && next->bg == look.bg && next->attrs == look.attrs &&
                       Path16(next->fg, look.bg) == Path16(look.fg, look.bg)) {
                look.fg = next->fg;
            } else if (samePath) {
                look = kept;
            }
        }
        const int start = c - runLength;
        const bool erasable = backColourErase && Erasable(look);
        if (erasable && toLineEnd && runLength >= 3) {
            SetLook(look);
            BeginItem();
            out += "\e[K"; // the cursor stays where the blanks start
            known.x = start;
            known.y = r;
            runLength = 0;
            return true;
        }
        if (erasable && runLength >= (moveFollows ? 6 : 10)) {
            SetLook(look);
            BeginItem();
            out += "\e[";
            AppendNumber(out, unsigned(runLength));
            out += 'X';
            known.x = start;
            known.y = r;
            runLength = 0;
            if (!moveFollows)
                MoveTo(c, r);
            return false;
        }
        WrapOff();
        SetLook(look);
        BeginItem();
        out.append(size_t(runLength), ' ');
        known.x = c;
        known.y = r;
        runLength = 0;
        return false;
    }
    // The bytes of printing cell once where REP may repeat it after it is
    // printed; 0 where it may not: blanks (erased instead), wide, combined
    // or uncertain clusters, and anything beyond ASCII on terminals that
    // repeat only that, or when the text is not sent as UTF-8.
    int repeatBytes(const TEnhancedVideoCell& cell) const
    {
        if (repeat == rcNone || cell.HoldsString())
            return 0;
        const char16_t c = cell.FirstUnit();
        if (c > 0x20 && c < 0x7F)
            return 1;
        if (repeat != rcAny || OutputCodePage != cpUtf8 || c < 0xA0 || U16_IS_SURROGATE(c) ||
            IsZeroWidthCodePoint(c) || CellWidth(cell) != 1 || UncertainCell(cell))
            return 0;
        return c < 0x800 ? 2 : 3;
    }
    void MoveTo(int x, int y)
    {
        BeginItem();
        AppendMove(out, known.x, known.y, x, y);
        known.x = x;
        known.y = y;
    }
};

TOut& updateBytes = Us.UpdateBytes;

// Writes one non-blank cell at the current position; true when the
// terminal's cursor column is not known after it.
bool WriteCell(TUpdate& u, const TEnhancedVideoCell& cell)
{
    u.WrapOff();
    u.SetLook(LookOf(cell));
    u.BeginItem();
    return AppendCluster(u.out, cell.TextView());
}

// The old cells take the new ones' bytes where these differ.
void CopyCells(TEnhancedVideoCell* to, const TEnhancedVideoCell* from, int count)
{
    for (int i = 0; i < count; ++i)
        if (!to[i].SameBytes(from[i]))
            to[i] = from[i];
}

// The cell as it can be written where its second half has no room: a wide
// cluster becomes a blank.
TEnhancedVideoCell NarrowCell(const TEnhancedVideoCell& cell)
{
    TEnhancedVideoCell c = cell;
    if (CellWidth(c) == 2)
        c.SetUnit(u' ');
    return c;
}

// The scroll finder's signature of each row of OldEnhancedVideoBuf, where
// known: worked out when the row is written, while its cells are at hand.
std::vector<uint64_t>& shownSignatures = Us.Carried.ShownSignatures;
std::vector<uint8_t>& shownSignatureKnown = Us.Carried.ShownSignatureKnown;

void RebuildOldLayout(size_t cells)
{
    std::fill(shownSignatureKnown.begin(), shownSignatureKnown.end(), uint8_t(0));
    oldLayout.assign(cells, 0);
    const int width = ScreenWidth;
    for (size_t row = 0; width > 0 && row * width < cells; ++row) {
        for (int c = 0; c + 1 < width; ++c) {
            size_t i = row * width + c;
            if (CellWidth(OldEnhancedVideoBuf[i]) == 2) {
                oldLayout[i] = 1;
                ++c;
            }
        }
    }
}

// ---- moving bands of rows with a scroll region ----

TScrollFinder& scrollFinder = Us.Carried.ScrollFinder;
std::vector<TScrollBand>& scrollBands = Us.Carried.ScrollBands;
// Per row: 0 when its bytes are equal in both buffers, 1 when they differ,
// kRowRecheck after a scroll moved it.
std::vector<uint8_t>& rowChanged = Us.Carried.RowChanged;
constexpr uint8_t kRowRecheck = 2;
// Per row, the columns [from, to) whose content the terminal shows is not
// known (left blank by a scroll): written whatever the cells hold.
std::vector<int>& unknownFrom = Us.Carried.UnknownFrom;
std::vector<int>& unknownTo = Us.Carried.UnknownTo;

// Shifts a band on the terminal, the cheaper way counting the move to the
// first row it leaves, where writing goes on.
void AppendScroll(TUpdate& u, const TScrollBand& b)
{
    u.BeginItem();
    const int first = b.VacatedTop() + 1;
    TOut region;
    int x = known.x, y = known.y;
    AppendRegionScroll(region, b, x, y);
    AppendMove(region, x, y, 1, first);
    if (b.Left == 0 && b.Right == ScreenWidth && TerminalProfile().LineEditing) {
        TOut lines;
        const int row = AppendLineScroll(lines, b);
        AppendMove(lines, -1, row, 1, first);
        if (lines.size() < region.size()) {
            u.out += lines;
            known.x = 1;
            known.y = first;
            return;
        }
    }
    u.out += region;
    known.x = 1;
    known.y = first;
}

// Moves the band in OldEnhancedVideoBuf and the layout as the terminal just
// did; the rows it leaves are not known until written.
void ShiftShown(const TScrollBand& b)
{
    const size_t width = ScreenWidth;
    TEnhancedVideoCell* ob = OldEnhancedVideoBuf.data();
    const size_t left = size_t(b.Left), count = size_t(b.Right - b.Left);
    auto swapRows = [&](int r, int from) {
        TEnhancedVideoCell* a = ob + size_t(r) * width + left;
        TEnhancedVideoCell* s = ob + size_t(from) * width + left;
        std::swap_ranges(a, a + count, s);
        uint8_t* la = oldLayout.data() + size_t(r) * width + left;
        uint8_t* ls = oldLayout.data() + size_t(from) * width + left;
        std::swap_ranges(la, la + count, ls);
    };
    if (b.Shift > 0)
        for (int r = b.Top; r < b.Bottom; ++r)
            swapRows(r, r + b.Shift);
    else
        for (int r = b.Bottom - 1; r >= b.Top; --r)
            swapRows(r, r + b.Shift);
    for (int r = b.VacatedTop(); r < b.VacatedBottom(); ++r) {
        std::fill_n(oldLayout.data() + size_t(r) * width + left, count, uint8_t(0));
        if (unknownTo[size_t(r)] <= unknownFrom[size_t(r)]) {
            unknownFrom[size_t(r)] = b.Left;
            unknownTo[size_t(r)] = b.Right;
        } else {
            unknownFrom[size_t(r)] = std::min(unknownFrom[size_t(r)], b.Left);
            unknownTo[size_t(r)] = std::max(unknownTo[size_t(r)], b.Right);
        }
    }
    for (int r = b.RegionTop(); r < b.RegionBottom(); ++r) {
        rowChanged[size_t(r)] = kRowRecheck;
        shownSignatureKnown[size_t(r)] = 0;
    }
}

// Finds the bands that moved and shifts them on the terminal.
void ScrollMovedBands(TUpdate& u)
{
    const int width = ScreenWidth, height = ScreenHeight;
    const TEnhancedVideoCell* nb = EnhancedVideoBuf.data();
    const TEnhancedVideoCell* ob = OldEnhancedVideoBuf.data();
    const TTerminalProfile& profile = TerminalProfile();
    const bool margins = profile.MarginsRequest && marginAnswer != 0;
    scrollFinder.Find(nb, ob, width, height, rowChanged.data(), oldLayout.data(), margins, profile.MarksCombine,
                      shownSignatures.data(), shownSignatureKnown.data(), scrollBands);
    for (const TScrollBand& b : scrollBands) {
        AppendScroll(u, b);
        ShiftShown(b);
    }
}

} // namespace

bool ScrollRegionsUsable()
{
    return TerminalKind == tmOrdinary && TerminalProfile().ScrollRegions;
}

namespace {

// One row of an update: the cells to show against those the terminal
// shows, written cell by cell. Its state lives while the row is written;
// what carries over is in the update (the pending line breaks) and in
// `known`.
class TRowDiff {
public:
    TRowDiff(TUpdate& u, int row, int count, bool force, const TEnhancedVideoCell* now, TEnhancedVideoCell* shown,
             uint8_t* layout, int unknownFrom, int unknownTo)
        : u_(u), r_(row), count_(count), width_(ScreenWidth), force_(force), nrow_(now), orow_(shown),
          layout_(layout), uFrom_(unknownFrom), uTo_(unknownTo)
    {
        FindTrailingBlanks();
    }

    void Write()
    {
        u_.runLength = 0;
        for (int c = 1; c <= count_; ++c)
            if (!Cell(c))
                break;
        if (u_.runLength > 0)
            u_.FlushRun(count_ + 1, r_, ToLineEnd(count_ + 1));
    }

private:
    // The blanks of one look the row ends in, from column trailFrom_
    // (1-based): they can be erased to the end of the line.
    void FindTrailingBlanks()
    {
        trailFrom_ = count_ + 1;
        if (backColourErase && count_ == width_ && nrow_[width_ - 1].IsUnit(u' ')) {
            trailLook_ = LookOf(nrow_[width_ - 1]);
            trailFrom_ = width_;
            while (trailFrom_ > 1 && nrow_[trailFrom_ - 2].IsUnit(u' ') &&
                   BlankJoins(trailLook_, LookOf(nrow_[trailFrom_ - 2])))
                --trailFrom_;
        }
    }
    bool ToLineEnd(int c) const { return c >= trailFrom_ && BlankJoins(u_.runLook, trailLook_); }
    bool InUnknown(int c) const { return c > uFrom_ && c <= uTo_; }
    bool ChangedAt(int c) const { return force_ || InUnknown(c) || !(nrow_[c - 1] == orow_[c - 1]); }

    // Column c (1-based); false when the rest of the row is done.
    bool Cell(int c)
    {
        const TEnhancedVideoCell& n = nrow_[c - 1];
        const TEnhancedVideoCell& o = orow_[c - 1];
        if (c <= repeatedUntil_)
            return true;
        const bool oldWideHere = layout_[c - 1];
        if (skipNext_) {
            // The second column of a wide cluster.
            skipNext_ = false;
            layout_[c - 1] = 0;
            if (!o.SameBytes(n))
                orow_[c - 1] = n;
            return true;
        }
        int w = CellWidth(n);
        // A wide cluster with no room for its second half is a blank.
        const bool wideInLastColumn = w == 2 && c == width_;
        if (wideInLastColumn)
            w = 1;
        layout_[c - 1] = w == 2;
        if (!force_ && c != forceColumn_ && c > sentUntil_ && !InUnknown(c) && Unchanged(c, w)) {
            if (u_.runLength > 0 && u_.FlushRun(c, r_, ToLineEnd(c))) {
                // Erased to the end of the line: the rest of the row is
                // blanks of that look.
                std::fill(layout_ + c - 1, layout_ + width_, uint8_t(0));
                CopyCells(orow_ + c - 1, nrow_ + c - 1, width_ - c + 1);
                return false;
            }
            if (!o.SameBytes(n))
                orow_[c - 1] = n; // equal cells take the new bytes too
            u_.mustSetPosition = true;
            if (w == 2)
                skipNext_ = true;
            return true;
        }
        WriteChanged(c, w, wideInLastColumn, oldWideHere);
        return true;
    }

    // Whether cell c, of width w, can be left as the terminal shows it.
    bool Unchanged(int c, int w)
    {
        bool unchanged = nrow_[c - 1] == orow_[c - 1];
        if (unchanged && w >= 2 && c < width_)
            unchanged = nrow_[c] == orow_[c];
        // Before a changed cell of uncertain width (in what it shows or
        // what it showed) this one is written again: the terminal may have
        // drawn part of that cluster over it.
        if (unchanged && c + w <= count_ && ChangedAt(c + w)) {
            const TEnhancedVideoCell& next = nrow_[c + w - 1];
            const TEnhancedVideoCell& shownNext = orow_[c + w - 1];
            if ((next.HoldsString() || next.FirstUnit() >= 0x300 || shownNext.HoldsString() ||
                 shownNext.FirstUnit() >= 0x300) &&
                (UncertainCell(next) || UncertainCell(shownNext)))
                unchanged = false;
        }
        if (unchanged && !u_.mustSetPosition && known.lookKnown)
            unchanged = !FillsAhead(c);
        return unchanged;
    }

    // Up to three cheap cells (printable ASCII or blanks that need no
    // change of look) before the next changed cell cost less than a cursor
    // movement: true when they are sent again, from column c on.
    bool FillsAhead(int c)
    {
        // The blanks sent would join the pending run, or start one in the
        // look of the first of them.
        bool runPending = u_.runLength > 0;
        TLook runLook = runPending ? u_.runLook : known.look;
        for (int j = c; j <= count_ && j < c + 3; ++j) {
            const TEnhancedVideoCell& g = nrow_[j - 1];
            const char16_t unit = g.FirstUnit();
            if (g.HoldsString() || layout_[j - 1] || unit < 0x20 || unit > 0x7E)
                break;
            const TLook look = LookOf(g);
            if (unit == u' ' ? !BlankJoins(runLook, look) : (runPending || !(look == known.look)))
                break;
            if (unit == u' ' && !runPending) {
                runPending = true;
                runLook = look;
            }
            if (j < count_ && ChangedAt(j + 1)) {
                fillUntil_ = j;
                sentUntil_ = std::max(sentUntil_, j);
                break;
            }
        }
        return fillUntil_ >= c;
    }

    // Writes cell c, of width w, which differs from what the terminal
    // shows (or must be sent again).
    void WriteChanged(int c, int w, bool wideInLastColumn, bool oldWideHere)
    {
        const TEnhancedVideoCell& n = nrow_[c - 1];
        if (u_.mustSetPosition) {
            u_.MoveTo(c, r_);
            u_.mustSetPosition = false;
        }
        // The last column this cell covers; if an old wide cluster starts
        // there, the column after it needs writing.
        if (w == 2) {
            if (c < width_ && layout_[c])
                forceColumn_ = c + 2;
        } else if (oldWideHere) {
            forceColumn_ = c + 1;
        }
        if (wideInLastColumn || n.IsUnit(u' ')) {
            TLook look = LookOf(n);
            if (u_.runLength > 0 && !BlankJoins(u_.runLook, look))
                u_.FlushRun(c, r_, false, false, &look);
            if (u_.runLength == 0)
                u_.runLook = look;
            ++u_.runLength;
            orow_[c - 1] = n;
            return;
        }
        if (u_.runLength > 0) {
            const TLook nextLook = LookOf(n);
            u_.FlushRun(c, r_, false, false, &nextLook);
        }
        const bool uncertain = WriteCell(u_, n);
        orow_[c - 1] = n;
        if (w == 2) {
            known.x = c + 2 > width_ ? -1 : c + 2;
            skipNext_ = true;
        } else {
            known.x = c + 1 + Repeat(c, n);
        }
        known.y = r_;
        if (uncertain) {
            // Terminals draw this cluster at differing widths: the next cell
            // is placed absolutely, and the cells the cluster may have
            // covered are written again.
            known.x = -1;
            u_.mustSetPosition = true;
            overhangUntil_ = std::max(overhangUntil_, c + w - 1 + UncertainOverhang(n.TextView()));
            sentUntil_ = std::max(sentUntil_, overhangUntil_);
        }
    }

    // After cell c, just written as n: the cells after it that hold the
    // same, sent with REP when that is shorter than printing them. Returns
    // how many; the terminal and the shown row then hold them.
    int Repeat(int c, const TEnhancedVideoCell& n)
    {
        const int bytes = u_.repeatBytes(n);
        if (bytes == 0 || c >= count_ || !(nrow_[c] == n))
            return 0;
        int last = c + 1;
        while (last < count_ && nrow_[last] == n)
            ++last;
        // Equal cells at the end of the run that the terminal shows
        // already are left alone.
        while (last > c && !ChangedAt(last))
            --last;
        const int m = last - c;
        if (m <= 0 || RepeatLength(unsigned(m)) >= size_t(m) * size_t(bytes))
            return 0;
        AppendControl(u_.out, unsigned(m), 'b');
        // A cell written over the left half of an old wide cluster blanks
        // its right half, which is written again unless the run covers it.
        if (layout_[last - 1])
            forceColumn_ = last + 1;
        for (int j = c + 1; j <= last; ++j) {
            layout_[j - 1] = 0;
            if (!orow_[j - 1].SameBytes(n))
                orow_[j - 1] = n;
        }
        repeatedUntil_ = last;
        return m;
    }
    static size_t RepeatLength(unsigned m) { return m == 1 ? 3 : m < 10 ? 4 : m < 100 ? 5 : m < 1000 ? 6 : 7; }

    TUpdate& u_;
    const int r_, count_, width_;
    const bool force_;
    const TEnhancedVideoCell* const nrow_;
    TEnhancedVideoCell* const orow_;
    uint8_t* const layout_;
    // Columns (1-based, (from, to]) whose shown content is not known.
    const int uFrom_, uTo_;
    int trailFrom_ = 0;
    TLook trailLook_;
    bool skipNext_ = false;
    // A cell written over the left half of an old wide cluster makes the
    // terminal blank its right half, which must then be written again even
    // when unchanged.
    int forceColumn_ = 0;
    // Unchanged cells up to this column are sent again, being cheaper than
    // moving over them.
    int fillUntil_ = 0;
    // After a cluster of uncertain width, the cells it may have been drawn
    // over, up to this column, are written again.
    int overhangUntil_ = 0;
    int sentUntil_ = 0; // the later of the two
    // The cells up to this column were sent with REP.
    int repeatedUntil_ = 0;
};

// Which rows can differ: after an update both buffers hold the same bytes
// (see TerminalUpdate), so only the rows written into either since then.
// Cells have no undefined bytes: a row with the same bytes is unchanged,
// and so is its layout.
void FindChangedRows(const TEnhancedVideoBuf& now, const TEnhancedVideoBuf& shown, int width, int height)
{
    const size_t rowBytes = size_t(width) * sizeof(TEnhancedVideoCell);
    rowChanged.resize(size_t(height));
    if (shownSignatures.size() != size_t(height)) {
        shownSignatures.assign(size_t(height), 0);
        shownSignatureKnown.assign(size_t(height), 0);
    }
    unknownFrom.assign(size_t(height), 0);
    unknownTo.assign(size_t(height), known.cellsKnown ? 0 : width);
    known.cellsKnown = true;
    for (int r = 0; r < height; ++r)
        rowChanged[size_t(r)] = (now.RowMarked(size_t(r)) || shown.RowMarked(size_t(r))) &&
                                std::memcmp(static_cast<const void*>(now.data() + size_t(r) * width),
                                            static_cast<const void*>(shown.data() + size_t(r) * width),
                                            rowBytes) != 0;
}

// On cons terminals, which scroll when the last cell is written: the last
// two cells, written without that (see TerminalUpdate).
void WriteConsTail(TUpdate& u, const TEnhancedVideoCell* now, size_t cells)
{
    u.MoveTo(ScreenWidth, ScreenHeight);
    u.out += '\b';
    WriteCell(u, NarrowCell(now[cells - 1]));
    u.out += "\b\e[1@";
    WriteCell(u, NarrowCell(now[cells - 2]));
    known.x = known.y = -1;
}

} // namespace

void TerminalUpdate(bool force)
{
    TUpdate u(updateBytes);

    const int width = ScreenWidth, height = ScreenHeight;
    const size_t cells = size_t(width) * height;
    if (cells == 0 || EnhancedVideoBuf.size() < cells || OldEnhancedVideoBuf.size() < cells)
        return;
    TEnhancedVideoBuf& newBuf = EnhancedVideoBuf;
    TEnhancedVideoBuf& oldBuf = OldEnhancedVideoBuf;
    // Nothing written since the last update and the cursor where it was:
    // nothing to send, and nothing to look at.
    if (!force && known.cellsKnown && !newBuf.AnyMarked() && !oldBuf.AnyMarked() && oldLayout.size() == cells &&
        newBuf.Columns() == unsigned(width) && oldBuf.Columns() == unsigned(width) && known.x == CursorX + 1 &&
        known.y == CursorY + 1)
        return;
    if (syncOutput)
        u.out += kSyncBegin;
    const size_t empty = u.out.size();
    if (oldLayout.size() != cells)
        RebuildOldLayout(cells);
    // Marks counted in another row length say nothing about these rows.
    if (newBuf.Columns() != unsigned(width))
        newBuf.SetColumns(unsigned(width));
    if (oldBuf.Columns() != unsigned(width))
        oldBuf.SetColumns(unsigned(width));
    FindChangedRows(newBuf, oldBuf, width, height);
    const TEnhancedVideoCell* nb = std::as_const(newBuf).data();
    TEnhancedVideoCell* ob = oldBuf.data(); // the marks are cleared below
    if (!force && ScrollRegionsUsable() && unknownTo[0] == 0)
        ScrollMovedBands(u);

    const size_t rowBytes = size_t(width) * sizeof(TEnhancedVideoCell);
    const bool consTail = TerminalKind == tmCons && width >= 2 && height >= 1 && !(nb[cells - 2] == ob[cells - 2]);
    for (int r = 1; r <= height; ++r) {
        const int count = (TerminalKind == tmCons && r == height) ? width - 2 : width;
        const TEnhancedVideoCell* nrow = nb + size_t(r - 1) * width;
        TEnhancedVideoCell* orow = ob + size_t(r - 1) * width;
        const int uFrom = unknownFrom[size_t(r - 1)], uTo = unknownTo[size_t(r - 1)];
        const uint8_t changed = rowChanged[size_t(r - 1)];
        if (!force && uTo <= uFrom &&
            (!changed || (changed == kRowRecheck && std::memcmp(static_cast<const void*>(nrow),
                                                                  static_cast<const void*>(orow), rowBytes) == 0))) {
            u.mustSetPosition = true;
            continue;
        }
        TRowDiff(u, r, count, force, nrow, orow, oldLayout.data() + size_t(r - 1) * width, uFrom, uTo).Write();
        if (force)
            ++u.pendingBreaks;
        else
            u.mustSetPosition = true;
        // The terminal now shows this row (the cons tail below).
        if (count < width)
            CopyCells(orow + count, nrow + count, width - count);
        shownSignatures[size_t(r - 1)] = TScrollFinder::RowSignature(orow, width);
        shownSignatureKnown[size_t(r - 1)] = 1;
    }
    u.pendingBreaks = 0;
    // Every row of the old buffer now has the new one's bytes.
    newBuf.ClearMarks();
    oldBuf.ClearMarks();

    if (consTail)
        WriteConsTail(u, nb, cells);
    u.MoveTo(CursorX + 1, CursorY + 1);
    if (u.out.size() == empty)
        return; // nothing changed and the cursor is where it was
    if (syncOutput)
        u.out += kSyncEnd;
    TermWrite(u.out);
}

} // namespace korvane::output
