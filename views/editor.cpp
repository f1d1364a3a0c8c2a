/*
 * Edits a text held as bytes and shows it as rows of cells. Positions are byte offsets into
 * Buffer; columns are worked out by laying out a line's cells, from cached checkpoints when the
 * line is long. An edit runs in a fixed order: change Buffer, trim the checkpoints with Edited,
 * set the caret, then call Update, which sets the limits, scrolls the caret into view and redraws.
 * Moving the caret other than vertically drops desiredColumn_, where -1 means none is remembered.
 */
#include "views/editor.h"

#include <algorithm>

#include "views/clipboard.h"

namespace korvane {

TEditor::TEditor(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar, TIndicator* aIndicator)
    : TScroller(bounds, aHScrollBar, aVScrollBar), Indicator(aIndicator)
{
    GrowMode = gfGrowHiX | gfGrowHiY;
    Options |= ofFirstClick;
    ShowCursor();
    // An empty buffer still has one line, so the limit starts at one row.
    SetLimit(0, 1);
}

// ---- Text ---------------------------------------------------------------------

void TEditor::SetText(std::string_view bytes)
{
    std::vector<char> v;
    // The spare room becomes the buffer's gap: Adopt resizes up to the capacity, so it need not
    // reallocate.
    v.reserve(bytes.size() + 64 * 1024);
    v.assign(bytes.begin(), bytes.end());
    AdoptText(std::move(v));
}

void TEditor::AdoptText(std::vector<char>&& bytes)
{
    Buffer.Adopt(std::move(bytes));
    History.Clear();
    // No line starts at size_t(-1), so the checkpoints count as empty. Left in place, those of the
    // old line at 0 would be taken for the new first line's.
    check_.start = size_t(-1);
    CurPos = Anchor = 0;
    widest_ = 0;
    desiredColumn_ = -1;
    runOpen_ = pasteBreak_ = false;
    ScrollTo(0, 0);
    Update();
}

void TEditor::MarkSaved()
{
    History.MarkSaved();
    runOpen_ = false;
    Update(false);
}

// ---- Cells of a line ------------------------------------------------------------

// Every 256th cell boundary of a long line with its column.
const TEditor::TCheckpoints& TEditor::Checkpoints(size_t line, std::string_view text, size_t byte, int column)
{
    // One line is cached, keyed by its start and the tab size. Layout resumes at the last point
    // and stops at the first stored boundary past both byte and column, or at the line's end,
    // where done and width are set.
    TCheckpoints& cp = check_;
    const size_t start = Buffer.LineStart(line);
    if (cp.start != start || cp.tabSize != TabSize) {
        cp.start = start;
        cp.tabSize = TabSize;
        cp.done = false;
        // The point {0, 0} stays for as long as the line is cached, so back() is valid and a
        // search finds a point to start from.
        cp.points.assign(1, {0, 0});
    }
    if (cp.done || (cp.points.back().first > byte && cp.points.back().second > column))
        return cp;
    TLineCells cells(text, cp.points.back().first, cp.points.back().second, TabSize);
    TLayoutCell c;
    int end = cp.points.back().second;
    for (size_t n = 1; cells.Next(c); ++n) {
        end = c.Column + c.Width;
        if (n % 256 == 0) {
            cp.points.push_back({c.End, end});
            if (c.End > byte && end > column)
                return cp;
        }
    }
    cp.done = true;
    cp.width = end;
    return cp;
}

void TEditor::Edited(size_t pos)
{
    if (check_.start == size_t(-1))
        return;
    if (pos < check_.start) {
        check_.start = size_t(-1); // the line may have moved
        return;
    }
    // A boundary at or after the edit may be one no longer (a combining
    // mark put in after it, say); those before it stay.
    const size_t at = pos - check_.start;
    // With points at bytes 0, 256 and 512, an edit at byte 300 of the line drops 512 and keeps
    // 256. The next lookup lays out again from there.
    while (check_.points.size() > 1 && check_.points.back().first >= at)
        check_.points.pop_back();
    check_.done = false;
}

TLineCells TEditor::CellsFrom(size_t line, std::string_view text, int column)
{
    if (text.size() <= LongLine)
        return TLineCells(text, 0, 0, TabSize);
    // The search finds the first point past column, and the step back gives the last one at or
    // before it: column 600 with points at columns 0, 256 and 512 starts at 512. The column must
    // be 0 or more, or there is no point to step back to.
    const auto& pts = Checkpoints(line, text, 0, column).points;
    auto it = std::upper_bound(pts.begin(), pts.end(), column,
                               [](int col, const std::pair<size_t, int>& p) { return col < p.second; });
    --it;
    return TLineCells(text, it->first, it->second, TabSize);
}

TLineCells TEditor::CellsBefore(size_t line, std::string_view text, size_t byte)
{
    if (text.size() <= LongLine)
        return TLineCells(text, 0, 0, TabSize);
    // Column -1 is passed by any cell, so only byte decides how far the layout goes.
    const auto& pts = Checkpoints(line, text, byte, -1).points;
    auto it = std::upper_bound(pts.begin(), pts.end(), byte,
                               [](size_t b, const std::pair<size_t, int>& p) { return b < p.first; });
    if (it != pts.begin())
        --it;
    // A checkpoint at byte itself would leave nothing before it to step back to.
    if (it != pts.begin() && it->first == byte)
        --it;
    return TLineCells(text, it->first, it->second, TabSize);
}

// A position inside a cell gives that cell's column, and one inside a CR LF counts as the end of
// the text. In "ab", position 1 gives column 1, and position 2 runs out of cells and gives 2, the
// end of the last one.
int TEditor::ColumnOf(size_t pos)
{
    const size_t line = Buffer.LineOf(pos);
    const size_t start = Buffer.LineStart(line);
    const std::string_view text = Buffer.Line(line);
    const size_t at = std::min(pos - start, text.size());
    TLineCells cells = CellsBefore(line, text, at);
    TLayoutCell c;
    int column = -1;
    while (cells.Next(c)) {
        if (column < 0)
            column = c.Column;
        if (c.End > at)
            return c.Column;
        column = c.Column + c.Width;
    }
    if (column < 0) // nothing from the checkpoint on: at its column
        column = text.size() <= LongLine ? 0 : Checkpoints(line, text, at, -1).points.back().second;
    return column;
}

// A column inside a wide cell or a tab gives the byte where that cell begins. One past the text
// gives its end, before the break: column 10 of "abc" is start + 3.
size_t TEditor::PosAtColumn(size_t line, int column)
{
    const size_t start = Buffer.LineStart(line);
    const std::string_view text = Buffer.Line(line);
    TLineCells cells = CellsFrom(line, text, column);
    TLayoutCell c;
    while (cells.Next(c))
        if (column < c.Column + c.Width)
            return start + c.Begin;
    return start + text.size();
}

int TEditor::CaretColumn() { return ColumnOf(CurPos); }

// The cell boundary before pos; the end of the line before from a line's start.
size_t TEditor::PrevCell(size_t pos)
{
    const size_t line = Buffer.LineOf(pos);
    const size_t start = Buffer.LineStart(line);
    // Going to the line's end rather than one byte back crosses a CR LF in a single step.
    if (pos == start)
        return line == 0 ? 0 : Buffer.LineEnd(line - 1);
    const std::string_view text = Buffer.Line(line);
    const size_t at = std::min(pos - start, text.size());
    TLineCells cells = CellsBefore(line, text, at);
    TLayoutCell c;
    size_t prev = 0;
    while (cells.Next(c) && c.Begin < at)
        prev = c.Begin;
    return start + prev;
}

// The cell boundary after pos; the next line's start from a line's end.
size_t TEditor::NextCell(size_t pos)
{
    const size_t line = Buffer.LineOf(pos);
    const size_t start = Buffer.LineStart(line);
    const size_t end = Buffer.LineEnd(line);
    // From the end of the last line LineNext is the text's length, so the position stays there.
    if (pos >= end)
        return Buffer.LineNext(line);
    const std::string_view text = Buffer.Line(line);
    TLineCells cells = CellsBefore(line, text, pos - start);
    TLayoutCell c;
    while (cells.Next(c))
        if (c.End > pos - start)
            return start + c.End;
    return end;
}

// ---- Words ----------------------------------------------------------------------

// Letters, digits, the underscore and every byte of a character beyond ASCII
// belong to words.
bool TEditor::IsWordByte(size_t pos)
{
    if (pos >= Buffer.Length())
        return false;
    const uint8_t b = uint8_t(Buffer.At(pos));
    // Setting bit 0x20 folds the capitals onto the small letters: 'A' is 0x41 and becomes 0x61.
    return b >= 0x80 || b == '_' || (b >= '0' && b <= '9') || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z');
}

// The first step back is taken whatever is there, so a caret at a word's start leaves that word.
// In "foo bar" position 7 goes to 6, then back to 4, as position 3 is a space.
size_t TEditor::WordLeft(size_t pos)
{
    size_t p = PrevCell(pos);
    while (p > 0 && !IsWordByte(p))
        p = PrevCell(p);
    while (p > 0) {
        const size_t q = PrevCell(p);
        if (!IsWordByte(q) || Buffer.LineOf(q) != Buffer.LineOf(p))
            break;
        p = q;
    }
    return p;
}

// Stops at the start of the next word, not at the end of this one: in "foo bar" position 0 runs to
// 3, then over the space to 4. The second loop crosses line breaks and ends at the length if no
// word follows.
size_t TEditor::WordRight(size_t pos)
{
    const size_t len = Buffer.Length();
    size_t p = pos;
    const size_t line = Buffer.LineOf(p);
    while (p < len && IsWordByte(p) && Buffer.LineOf(p) == line)
        p = NextCell(p);
    while (p < len && !IsWordByte(p))
        p = NextCell(p);
    return p;
}

std::pair<size_t, size_t> TEditor::WordAt(size_t pos)
{
    // Off a word the result is the single cell at pos, or an empty range at a line's end, so that
    // the break is not taken in.
    if (!IsWordByte(pos))
        return {pos, NextCell(pos) > Buffer.LineEnd(Buffer.LineOf(pos)) ? pos : NextCell(pos)};
    const size_t line = Buffer.LineOf(pos);
    size_t a = pos, e = pos;
    while (a > Buffer.LineStart(line) && IsWordByte(PrevCell(a)))
        a = PrevCell(a);
    while (e < Buffer.LineEnd(line) && IsWordByte(e))
        e = NextCell(e);
    return {a, e};
}

// ---- Drawing ----------------------------------------------------------------------

void TEditor::Draw()
{
    const uint8_t normal = uint8_t(GetColor(1));
    const uint8_t selected = uint8_t(GetColor(2));
    const size_t selA = SelStart(), selB = SelEnd();
    std::vector<TEnhancedVideoCell> row(size_t(std::max(Size.X, 0)));
    const int left = Delta.X, right = Delta.X + Size.X;
    for (int y = 0; y < Size.Y; ++y) {
        for (auto& cell : row) {
            cell.SetUnit(u' ');
            cell.SetLegacyAttribute(normal);
        }
        const size_t line = size_t(Delta.Y) + size_t(y);
        if (line < Buffer.LineCount()) {
            const size_t start = Buffer.LineStart(line);
            const std::string_view text = Buffer.Line(line);
            TLineCells cells = CellsFrom(line, text, left);
            TLayoutCell c;
            int end = 0;
            while (cells.Next(c)) {
                end = c.Column + c.Width;
                if (end <= left)
                    continue;
                if (c.Column >= right)
                    break;
                // A cell is selected by its first byte, and selB itself is outside.
                const bool sel = start + c.Begin >= selA && start + c.Begin < selB;
                const uint8_t color = sel ? selected : normal;
                for (int x = std::max(c.Column, left); x < std::min(end, right); ++x)
                    row[size_t(x - left)].SetLegacyAttribute(color);
                // A wide cell cut by either edge shows as blanks.
                if (!c.Tab && c.Column >= left && end <= right)
                    row[size_t(c.Column - left)].SetText(c.Text);
            }
            // A long line counts as far as it has been laid out.
            if (text.size() <= LongLine)
                widest_ = std::max(widest_, end);
            else if (check_.start == start)
                widest_ = std::max(widest_, check_.done ? check_.width : check_.points.back().second);
            // A selected line break shows as one selected cell.
            const size_t next = Buffer.LineNext(line);
            // LineNext lies past the text only when the line has a break, so the last line gets no
            // such cell.
            if (next > start + text.size() && start + text.size() >= selA && start + text.size() < selB &&
                end >= left && end < right)
                row[size_t(end - left)].SetLegacyAttribute(selected);
        }
        WriteLine(0, y, Size.X, 1, row.data());
    }
}

// ---- Caret and scrolling ----------------------------------------------------------

void TEditor::Update(bool redraw)
{
    const size_t line = CaretLine();
    const int column = ColumnOf(CurPos);
    // The caret can stand after the last cell and needs one of its own: at column 10 of a ten-cell
    // line the width becomes 11. Draw also raises widest_, and that reaches the limit at the next
    // Update.
    widest_ = std::max(widest_, column + 1);
    const int32_t lines = ClampToInt32(int64_t(Buffer.LineCount()));
    if (Limit.X != widest_ || Limit.Y != lines)
        SetLimit(widest_, lines);
    int32_t dx = Delta.X, dy = Delta.Y;
    const int64_t l = int64_t(line);
    if (l < dy)
        dy = int32_t(l);
    else if (l >= int64_t(dy) + Size.Y)
        dy = ClampToInt32(l - Size.Y + 1);
    if (column < dx)
        dx = column;
    else if (column >= dx + Size.X)
        dx = column - Size.X + 1;
    ++DrawLock;
    ScrollTo(dx, dy);
    --DrawLock;
    // The scroll bars may not be there to take the offset: keep it here.
    Delta = TPoint{HScrollBar ? HScrollBar->Value : dx, VScrollBar ? VScrollBar->Value : dy};
    SetCursor(column - Delta.X, ClampToInt32(l - Delta.Y));
    // Clears what ScrollTo may have asked for under the lock; the DrawView below comes after Delta
    // and the cursor are set, so it shows both as they now are.
    DrawFlag = false;
    if (redraw)
        DrawView();
    if (Indicator)
        Indicator->SetValue(TPoint{column, ClampToInt32(l)}, Modified());
    // The command set is shared by the whole program, so an editor without these states must not
    // write its own selection and history into it.
    if (GetState(sfSelected | sfActive))
        UpdateCommands();
}

void TEditor::SetSelection(size_t anchor, size_t caret)
{
    const size_t len = Buffer.Length();
    Anchor = std::min(anchor, len);
    CurPos = std::min(caret, len);
    desiredColumn_ = -1;
    runOpen_ = false;
    Update();
}

// Only sets the fields; unlike SetSelection it does not call Update, which is left to the caller.
void TEditor::MoveCaret(size_t pos, bool extend, bool keepColumn)
{
    CurPos = std::min(pos, Buffer.Length());
    if (!extend)
        Anchor = CurPos;
    if (!keepColumn)
        desiredColumn_ = -1;
    runOpen_ = false;
}

void TEditor::VerticalMove(int64_t lines, bool extend)
{
    // The column is remembered at the first vertical move and kept through the next ones. From
    // column 20 over a line of 5 cells the caret stands at 5, then returns to 20 on a longer line.
    if (desiredColumn_ < 0)
        desiredColumn_ = ColumnOf(CurPos);
    const int64_t last = int64_t(Buffer.LineCount()) - 1;
    const int64_t line = std::clamp(int64_t(CaretLine()) + lines, int64_t(0), last);
    MoveCaret(PosAtColumn(size_t(line), desiredColumn_), extend, true);
}

void TEditor::ChangeBounds(const TRect& bounds)
{
    TScroller::ChangeBounds(bounds);
    // The new size may leave the caret outside the view, so it is scrolled in again.
    Update();
}

void TEditor::SetState(uint16_t aState, bool enable)
{
    TScroller::SetState(aState, enable);
    // The state after the change decides, since the enable argument tells only of the bits just
    // changed.
    if (aState & (sfActive | sfSelected))
        UpdateCommands(GetState(sfActive | sfSelected));
}

void TEditor::UpdateCommands(bool enable)
{
    SetCmdState({cmCut, cmCopy, cmClear}, enable && HasSelection());
    // Paste depends on the clipboard alone, so it is not turned off with the others when enable is
    // false.
    SetCmdState({cmPaste}, ClipboardHasText());
    SetCmdState({cmUndo}, enable && History.CanUndo());
    SetCmdState({cmRedo}, enable && History.CanRedo());
    SetCmdState({cmFind, cmReplace, cmSearchAgain, cmGotoLine}, enable);
}

// ---- Editing ----------------------------------------------------------------------

void TEditor::Replace(size_t a, size_t e, std::string_view bytes, TEditKind kind, bool continueRun)
{
    // The removed bytes, caret and anchor must be taken before the buffer changes, as undo
    // restores them. Needs a <= e. Does not call Update; the callers do. Replacing bytes 1 to 3 of
    // "abcd" with "X" records "bc" and "X" at 1 and puts the caret at 2.
    TEditStep step;
    step.Pos = a;
    step.Removed = Buffer.Text(a, e);
    step.Inserted.assign(bytes);
    step.Kind = kind;
    step.CaretBefore = CurPos;
    step.AnchorBefore = Anchor;
    Buffer.Replace(a, e - a, bytes);
    Edited(a);
    History.Record(std::move(step), continueRun);
    CurPos = Anchor = a + bytes.size();
    desiredColumn_ = -1;
}

void TEditor::InsertText(std::string_view bytes, TEditKind kind)
{
    Replace(SelStart(), SelEnd(), bytes, kind, false);
    runOpen_ = false;
    Update();
}

void TEditor::DeleteSelection()
{
    if (!HasSelection())
        return;
    Replace(SelStart(), SelEnd(), {}, ekOther, false);
    runOpen_ = false;
    Update();
}

void TEditor::Undo()
{
    if (!History.CanUndo())
        return;
    // The reference stays valid because the step remains in the list for redo until a later Record
    // or Clear. For a run joined into one step, CaretBefore is the caret from before the whole
    // run.
    const TEditStep& s = History.Undo();
    Buffer.Replace(s.Pos, s.Inserted.size(), s.Removed);
    Edited(s.Pos);
    CurPos = s.CaretBefore;
    Anchor = s.AnchorBefore;
    desiredColumn_ = -1;
    runOpen_ = false;
    Update();
}

void TEditor::Redo()
{
    if (!History.CanRedo())
        return;
    const TEditStep& s = History.Redo();
    Buffer.Replace(s.Pos, s.Removed.size(), s.Inserted);
    Edited(s.Pos);
    CurPos = Anchor = s.Pos + s.Inserted.size();
    desiredColumn_ = -1;
    runOpen_ = false;
    Update();
}

bool TEditor::ClipCopy()
{
    if (!HasSelection())
        return false;
    // The temporary string lives until the call returns, so the view is valid throughout it.
    SetClipboardText(std::string_view(Buffer.Text(SelStart(), SelEnd())));
    // The clipboard has changed, so the commands may need setting again; the text has not, so no
    // redraw is asked for.
    Update(false);
    return true;
}

bool TEditor::ClipCut()
{
    // Copying comes first, since the deletion empties the selection. With nothing selected the
    // text is left alone.
    if (!ClipCopy())
        return false;
    DeleteSelection();
    return true;
}

bool TEditor::ClipPaste()
{
    if (!ClipboardHasText())
        return false;
    InsertText(ClipboardText());
    return true;
}

} // namespace korvane
