/*
 * Shows the lines of a TTextSource in a scrolling view, with search and a follow mode. New content
 * goes through Reload, which drops the match and returns to the top; Draw then fetches the lines
 * in view one by one. Scrolling indexes the source as far as the target needs, and UpdateLimit
 * afterwards fits the scroll range to the lines known or estimated. Viewers that follow stand in
 * one shared list, which PollFollowing walks to call Poll on each.
 */
#include "views/textviewer.h"

#include <algorithm>
#include <vector>

#include "terminal/unicode.h"
#include "views/textlayout.h"

namespace korvane {

namespace {

// Lines longer than this are not measured for the horizontal range (the
// source gives out at most a megabyte of a line, so one huge line cannot
// stall drawing).
constexpr size_t MeasuredLine = 4096;

// The viewers that follow their files, polled by the program's idle step.
// Run-time state tied to the viewers' lives: each one leaves the list when
// it stops following or is freed, so nothing is left behind to reset.
std::vector<TTextViewer*>& Followers()
{
    static std::vector<TTextViewer*> v;
    return v;
}

} // namespace

TTextViewer::TTextViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar)
    : TScroller(bounds, aHScrollBar, aVScrollBar)
{
    GrowMode = gfGrowHiX | gfGrowHiY;
}

// Leaves the list of followers, so PollFollowing cannot reach a freed viewer. Doing so in Done as
// well is harmless.
TTextViewer::~TTextViewer() { SetFollow(false); }

void TTextViewer::Done()
{
    SetFollow(false);
    TScroller::Done();
}

bool TTextViewer::OpenFile(const std::string& path)
{
    const bool ok = source_.Open(path);
    Reload();
    return ok;
}

void TTextViewer::SetText(std::string text)
{
    source_.SetText(std::move(text));
    Reload();
}

void TTextViewer::SetText(std::u16string_view text)
{
    std::string bytes;
    AppendUtf8(bytes, text);
    SetText(std::move(bytes));
}

void TTextViewer::Reload()
{
    matchLine_ = size_t(-1);
    widest_ = 0;
    Delta = {0, 0};
    ScrollTo(0, 0);
    UpdateLimit();
    DrawView();
}

void TTextViewer::SetFollow(bool follow)
{
    auto& v = Followers();
    // Taken out first, so the list holds a viewer at most once however often this is called.
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    follow_ = follow;
    if (follow)
        v.push_back(this);
}

bool TTextViewer::AnyFollowing() { return !Followers().empty(); }

void TTextViewer::PollFollowing()
{
    // A copy: a poll may free or stop a viewer.
    const std::vector<TTextViewer*> v = Followers();
    // The live list is asked before each call, so a viewer freed by an earlier Poll is compared by
    // address but not used.
    for (TTextViewer* t : v)
        if (std::find(Followers().begin(), Followers().end(), t) != Followers().end())
            t->Poll();
}

bool TTextViewer::AtEnd()
{
    const size_t lines = source_.CountAll();
    return size_t(Delta.Y) + size_t(std::max(Size.Y, 1)) >= lines;
}

// force lifts the one-second wait and nothing else; a viewer that does not follow, or whose text
// has no path, still returns false.
bool TTextViewer::Poll(bool force)
{
    if (!follow_ || source_.Path().empty())
        return false;
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - lastPoll_ < std::chrono::seconds(1))
        return false;
    lastPoll_ = now;
    // Asked before Refresh, since appended lines would make the old end look like the middle.
    const bool wasAtEnd = AtEnd();
    const int32_t top = Delta.Y;
    if (!source_.Refresh())
        return false;
    if (size_t(top) >= source_.CountAll())
        matchLine_ = size_t(-1);
    UpdateLimit();
    if (wasAtEnd)
        ScrollToEnd();
    DrawView();
    return true;
}

int32_t TTextViewer::LinesForLimit()
{
    // The estimate changes as more is indexed, so the vertical range may shift until the source is
    // complete.
    const size_t lines = source_.Complete() ? source_.KnownLines() : source_.EstimatedLines();
    return ClampToInt32(int64_t(std::min<size_t>(lines, size_t(INT32_MAX))));
}

void TTextViewer::UpdateLimit()
{
    // The lines in view are measured; the widest seen sets the range.
    for (int y = 0; y < Size.Y; ++y) {
        const std::string_view line = source_.Line(size_t(Delta.Y) + size_t(y));
        if (line.size() <= MeasuredLine)
            widest_ = std::max(widest_, LineWidth(line, TabSize));
    }
    const int32_t lines = LinesForLimit();
    if (Limit.X != widest_ || Limit.Y != lines)
        SetLimit(widest_, lines);
}

void TTextViewer::ScrollToLine(size_t line)
{
    size_t top = line;
    if (!source_.HasLine(top)) {
        const size_t lines = source_.CountAll();
        top = lines > size_t(Size.Y) ? lines - size_t(Size.Y) : 0;
    }
    const int32_t y = ClampToInt32(int64_t(std::min<size_t>(top, size_t(INT32_MAX))));
    if (VScrollBar) {
        // The range takes in the newly indexed lines before the bar is asked to move there.
        UpdateLimit();
        ScrollTo(Delta.X, y);
    }
    if (!VScrollBar || Delta.Y != y) {
        Delta.Y = y;
        DrawView();
    }
    UpdateLimit();
}

void TTextViewer::ScrollToEnd()
{
    const size_t lines = source_.CountAll();
    ScrollToLine(lines > size_t(Size.Y) ? lines - size_t(Size.Y) : 0);
}

bool TTextViewer::Search(std::u16string_view text, bool backward, bool ignoreCase)
{
    std::string needle;
    AppendUtf8(needle, text);
    size_t from;
    // A repeated search goes on after the match, or before its start when backward. With no match,
    // forward starts at the top line and backward just below the last line in view, so what is on
    // screen is searched too.
    if (matchLine_ != size_t(-1))
        from = backward ? matchBegin_ : matchEnd_;
    else
        from = backward ? source_.LineStart(size_t(Delta.Y) + size_t(std::max(Size.Y, 0))) :
                          source_.LineStart(size_t(Delta.Y));
    const size_t at = backward ? source_.FindBack(needle, from, ignoreCase) : source_.Find(needle, from, ignoreCase);
    if (at == std::string_view::npos)
        return false;
    matchBegin_ = at;
    matchEnd_ = at + needle.size();
    matchLine_ = source_.LineOfOffset(at);
    if (matchLine_ < size_t(Delta.Y) || matchLine_ >= size_t(Delta.Y) + size_t(std::max(Size.Y, 1)))
        ScrollToLine(matchLine_ > size_t(Size.Y / 2) ? matchLine_ - size_t(Size.Y / 2) : 0);
    // Sideways so the match is seen.
    const size_t start = source_.LineStart(matchLine_);
    const std::string_view line = source_.Line(matchLine_);
    // Line gives out at most MaxLine bytes, so both ends are held to its length. The columns are
    // taken before UpdateLimit, whose own Line calls overwrite these bytes.
    const int a = ColumnOfByte(line, std::min(at - start, line.size()), TabSize);
    const int b = ColumnOfByte(line, std::min(matchEnd_ - start, line.size()), TabSize);
    // Moves sideways no further than needed: at width 80 and x = 0, a match in columns 100 to 110
    // gives x = 30.
    int x = Delta.X;
    if (a < x)
        x = a;
    else if (b > x + Size.X)
        x = std::max(0, b - Size.X);
    if (x != Delta.X) {
        // UpdateLimit does not measure lines over MeasuredLine, so the range is widened to the
        // match here.
        widest_ = std::max(widest_, b);
        UpdateLimit();
        if (HScrollBar)
            ScrollTo(x, Delta.Y);
        else
            Delta.X = x;
    }
    DrawView();
    return true;
}

void TTextViewer::Draw()
{
    const uint8_t normal = uint8_t(GetColor(1));
    const uint8_t selected = uint8_t(GetColor(2));
    std::vector<TEnhancedVideoCell> row(size_t(std::max(Size.X, 0)));
    const int left = Delta.X;
    for (int y = 0; y < Size.Y; ++y) {
        for (auto& cell : row) {
            cell.SetUnit(u' ');
            cell.SetLegacyAttribute(normal);
        }
        const size_t n = size_t(Delta.Y) + size_t(y);
        const size_t start = source_.LineStart(n);
        const std::string_view text = source_.Line(n);
        if (!text.empty()) {
            TLineCells cells(text, 0, 0, TabSize);
            // begin counts from the start of the line, the match from the start of the text. A
            // match that runs over a line break is marked on its first line only.
            PaintLineCells(cells, row.data(), Size.X, left, [&](size_t begin) {
                const bool match = matchLine_ == n && start + begin >= matchBegin_ && start + begin < matchEnd_;
                return match ? selected : normal;
            });
        }
        WriteLine(0, y, Size.X, 1, row.data());
    }
}

void TTextViewer::ChangeBounds(const TRect& bounds)
{
    TScroller::ChangeBounds(bounds);
    UpdateLimit();
}

void TTextViewer::HandleEvent(TEvent& event)
{
    TScroller::HandleEvent(event);
    if (event.What != evKeyDown || !GetState(sfSelected))
        return;
    const int64_t page = std::max(Size.Y - 1, 1);
    int64_t y = Delta.Y, x = Delta.X;
    switch (CtrlToArrow(event.KeyCode)) {
    case kbUp: --y; break;
    case kbDown: ++y; break;
    case kbPgUp: y -= page; break;
    case kbPgDn: y += page; break;
    case kbLeft: --x; break;
    case kbRight: ++x; break;
    case kbHome: x = 0; break;
    case kbEnd: x = widest_ - Size.X; break;
    case kbCtrlHome:
    case kbCtrlPgUp: y = 0; break;
    case kbCtrlEnd:
    case kbCtrlPgDn:
        ScrollToEnd();
        ClearEvent(event);
        return;
    default: return;
    }
    y = std::max<int64_t>(y, 0);
    x = std::clamp<int64_t>(x, 0, std::max(widest_ - Size.X, 0));
    if (x != Delta.X) {
        if (HScrollBar)
            ScrollTo(int32_t(x), Delta.Y);
        else {
            Delta.X = int32_t(x);
            DrawView();
        }
    }
    if (y != Delta.Y) {
        // Past the last line: held to the end.
        if (!source_.HasLine(size_t(y) + size_t(std::max(Size.Y, 1)) - 1) && y > Delta.Y)
            ScrollToEnd();
        else
            ScrollToLine(size_t(y));
    }
    ClearEvent(event);
}

} // namespace korvane
