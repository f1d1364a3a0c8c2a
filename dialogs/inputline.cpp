/*
 * Holds one line of UTF-16 text and edits it by keys and mouse, stepping by whole clusters so that
 * a surrogate pair or a combined character acts as one. The caret, scroll and selection positions
 * are code-unit offsets into Data; drawing and mouse hits convert them to columns through one
 * shared cluster walk. A key first saves the state, then edits, lets the validator accept or roll
 * back, and finally clamps the offsets, scrolls to the caret and redraws. Edit commands are turned
 * into keys and take the same path.
 */
#include "dialogs/inputline.h"

#include <algorithm>
#include "drivers/commands.h"
#include "drivers/drawbuf.h"
#include "drivers/event.h"
#include "terminal/keyboard.h"
#include "terminal/unicode.h"
#include "views/clipboard.h"
#include "views/group.h"

namespace korvane {

namespace {

inline bool HighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool LowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

using TBoundaries = TClusterBoundaries;

// Calls f(offset, end, column, width) for each cluster the line draws: from
// the first cluster that starts at or after firstPos, placed from column 1,
// until one would reach past column size - 2. f returns false to stop.
// True when the walk stopped at a cluster that did not fit.
template <class F>
bool ForDrawnClusters(TBoundaries& b, size_t length, int32_t firstPos, int size, F&& f)
{
    // A firstPos inside a cluster moves on to the next cluster start, so no partial cluster is
    // drawn.
    size_t p = b.StartAtOrAfter(size_t(std::max(firstPos, 0)));
    int col = 1;
    while (p < length) {
        size_t q;
        const int w = b.Cluster(p, q);
        // With size 10 the text has columns 1 to 8: a cluster two columns wide still fits at
        // column 7, but at column 8 it ends the walk.
        if (col + w - 1 > size - 2)
            return true;
        if (!f(p, q, col, w))
            return false;
        col += w;
        p = q;
    }
    return false;
}

} // namespace

TInputLine::TInputLine(const TRect& bounds, int32_t maxLen) : TView(bounds)
{
    State |= sfCursorVis;
    Options |= ofSelectable | ofFirstClick | ofVersion20;
    MaxLen = std::max(maxLen, 0);
}

TInputLine::~TInputLine()
{
    Destroy(Validator);
}

void TInputLine::Done()
{
    // The line owns its validator; SetValidator destroys it and leaves null, so the destructor
    // finds no stale pointer.
    SetValidator(nullptr);
    TView::Done();
}

uint32_t TInputLine::DataSize()
{
    if (Validator) {
        // Transfer takes the text by non-const reference, so a size query gets a copy and can't
        // alter Data.
        std::u16string text = Data;
        if (const uint16_t n = Validator->Transfer(text, nullptr, vtDataSize))
            return n;
    }
    return sizeof(std::u16string);
}

uint32_t TInputLine::DataAlign()
{
    if (Validator) {
        std::u16string text = Data;
        if (Validator->Transfer(text, nullptr, vtDataSize) != 0)
            return Validator->TransferAlign();
    }
    return alignof(std::u16string);
}

PPalette TInputLine::GetPalette() const
{
    return cpInputLine;
}

bool TInputLine::Valid(uint16_t command)
{
    if (!Validator || Data.empty() || (State & sfDisabled))
        return true;
    if (command == cmValid)
        return Validator->Status == vsOk;
    if (command == cmCancel)
        return true;
    bool ok = true;
    std::u16string text = Data;
    // With voOnAppend, edits in the middle of the text pass unchecked while typing, so the input
    // test is made up for here when the caret isn't at the end.
    if ((Validator->Options & voOnAppend) && CurPos != Length() && !Validator->IsValidInput(text, true)) {
        Validator->Error();
        ok = false;
    } else if (!Validator->Validate(Data)) {
        ok = false;
    }
    if (!ok)
        Select();
    return ok;
}

bool TInputLine::CanScroll(int delta)
{
    if (delta < 0)
        return FirstPos > 0;
    if (delta == 0)
        return false;
    // The outer columns are kept for the arrows. With Size.X 10, text 9 columns wide from FirstPos
    // can scroll right, 8 columns can't.
    const int room = Size.X - 2;
    TBoundaries b(Data);
    return b.Width(size_t(std::clamp(FirstPos, 0, Length())), Data.size(), room) > room;
}

void TInputLine::Draw()
{
    const bool selectable = (Options & ofSelectable) != 0;
    const bool focused = selectable && (State & sfFocused);
    uint8_t color;
    if (!selectable)
        color = uint8_t(GetColor(5));
    else if (State & sfFocused)
        color = uint8_t(GetColor(2));
    else
        color = uint8_t(GetColor(1));
    const uint8_t selected = uint8_t(GetColor(3));
    const int width = std::clamp(int(Size.X), 0, MaxViewWidth);

    TDrawBuffer buf;
    MoveChar(buf, 0, u" ", color, uint16_t(width));
    TBoundaries b(Data);
    int caret = 1;
    const bool more = ForDrawnClusters(b, Data.size(), FirstPos, Size.X, [&](size_t p, size_t q, int col, int w) {
        if (col + w > MaxViewWidth)
            return false; // the row buffer ends here
        TEnhancedVideoCell& cell = buf[col];
        cell.SetText(std::u16string_view(Data).substr(p, q - p));
        const bool inSel = focused && int32_t(p) >= SelStart && int32_t(p) < SelEnd;
        cell.SetLegacyAttribute(inSel ? selected : color);
        // The caret follows the last drawn cluster that ends at or before CurPos, so an offset
        // inside a cluster shows at that cluster's start. CaretColumn must keep to the same rule.
        if (size_t(CurPos) >= q)
            caret = col + w;
        return true;
    });
    // Whether text lies beyond the right edge: the walk answers it when it
    // started at FirstPos itself.
    const bool right = b.IsBoundary(size_t(std::clamp(FirstPos, 0, Length()))) ? more : CanScroll(1);
    if (right)
        MoveChar(buf, Size.X - 1, u">", uint8_t(GetColor(4)), 1);
    if (focused && CanScroll(-1))
        MoveChar(buf, 0, u"<", uint8_t(GetColor(4)), 1);
    WriteLine(0, 0, Size.X, Size.Y, buf);
    // DrawView places the terminal cursor after drawing.
    if (focused && (Cursor.X != caret || Cursor.Y != 0)) {
        Cursor = TPoint{caret, 0};
        CursorChanged();
    }
}

int TInputLine::CaretColumn()
{
    TBoundaries b(Data);
    int column = 1;
    ForDrawnClusters(b, Data.size(), FirstPos, Size.X, [&](size_t, size_t q, int col, int w) {
        if (size_t(CurPos) < q)
            return false;
        column = col + w;
        return true;
    });
    return column;
}

void TInputLine::DrawCursor()
{
    if (State & sfFocused) {
        Cursor = TPoint{CaretColumn(), 0};
        ResetCursor();
    }
}

void TInputLine::SetState(uint16_t aState, bool enable)
{
    TView::SetState(aState, enable);
    // Losing the selected state also goes through SelectAll, which puts caret and scroll back to
    // 0. A change of sfActive counts only while the line is selected.
    if (aState == sfSelected || (aState == sfActive && (State & sfSelected)))
        SelectAll(enable);
    if (aState == sfFocused)
        DrawView();
    if (aState & (sfFocused | sfSelected | sfActive))
        UpdateClipCommands();
}

void TInputLine::UpdateClipCommands()
{
    SetCmdState({cmCut, cmCopy}, (State & sfFocused) && SelStart < SelEnd);
}

// The clipboard keys: Shift+Del cuts the selection, Ctrl+Ins copies it,
// Shift+Ins types the clipboard's first line (as much as fits).
bool TInputLine::ClipKey(uint16_t key)
{
    const bool selection = SelStart < SelEnd;
    // The copy must come before the deletion below. Without a selection the clipboard keeps its
    // content.
    if ((key == kbShiftDel || key == kbCtrlIns) && selection)
        SetClipboardText(std::u16string_view(Data).substr(size_t(SelStart), size_t(SelEnd - SelStart)));
    if (key == kbShiftDel) {
        DeleteSelect();
        CheckValid(true);
    } else if (key == kbShiftIns) {
        std::u16string text = ClipboardTextUtf16();
        text = text.substr(0, text.find_first_of(u"\r\n"));
        // Selected units count as free: with MaxLen 10, 8 units of text and 3 of them selected,
        // room is 10 - 5 = 5. The min stops the unsigned subtraction from wrapping when the text
        // is already longer than MaxLen.
        const size_t room = size_t(MaxLen) - std::min(size_t(MaxLen), Data.size() - size_t(SelEnd - SelStart));
        if (text.size() > room) {
            text.resize(room);
            // The cut may fall inside a surrogate pair; the lone first half is dropped too.
            if (!text.empty() && text.back() >= 0xD800 && text.back() < 0xDC00)
                text.pop_back();
        }
        if (!text.empty())
            Type(text);
    } else if (key != kbCtrlIns) {
        return false;
    }
    return true;
}

void TInputLine::SelectAll(bool enable)
{
    // All offsets are reset whatever enable says, which is why this follows a replacement of Data:
    // the old ones could lie past the new end.
    CurPos = 0;
    FirstPos = 0;
    SelStart = 0;
    SelEnd = enable && !Data.empty() ? Length() : 0;
    DrawView();
    UpdateClipCommands();
}

void TInputLine::CutToMaxLen(std::u16string& s) const
{
    if (s.size() <= size_t(MaxLen))
        return;
    // s[n] below exists because the text is longer than MaxLen. With MaxLen 3 and a pair at units
    // 2 and 3, two units remain.
    size_t n = size_t(MaxLen);
    // Never keep the first half of a pair without its second.
    if (n > 0 && HighSurrogate(s[n - 1]) && LowSurrogate(s[n]))
        --n;
    s.resize(n);
}

void TInputLine::GetData(void* rec)
{
    // A nonzero result means the validator has filled the record. Otherwise rec must point to a
    // constructed std::u16string, as it is assigned to; SetData decides in the same way.
    if (Validator && Validator->Transfer(Data, rec, vtGetData) != 0)
        return;
    *static_cast<std::u16string*>(rec) = Data;
}

void TInputLine::SetData(void* rec)
{
    if (!Validator || Validator->Transfer(Data, rec, vtSetData) == 0)
        Data = *static_cast<const std::u16string*>(rec);
    CutToMaxLen(Data);
    SelectAll(true);
}

void TInputLine::SetTextUtf8(std::string_view text)
{
    Data = FromUtf8(text);
    CutToMaxLen(Data);
    SelectAll(true);
}

void TInputLine::SetValidator(TValidator* v)
{
    Destroy(Validator);
    Validator = v;
}

// ---- Editing -------------------------------------------------------------------

void TInputLine::SaveState()
{
    if (!Validator)
        return;
    saved_.data = Data;
    saved_.curPos = CurPos;
    saved_.firstPos = FirstPos;
    saved_.selStart = SelStart;
    saved_.selEnd = SelEnd;
    // Notes whether the caret stood at the end before the key; CheckValid needs this to tell
    // appending from editing in the middle.
    saved_.append = CurPos == Length() || Data.empty();
    saved_.restored = false;
}

void TInputLine::RestoreState()
{
    // Tells HandleKey to leave the restored selection alone.
    saved_.restored = true;
    Data = saved_.data;
    CurPos = saved_.curPos;
    FirstPos = saved_.firstPos;
    SelStart = saved_.selStart;
    SelEnd = saved_.selEnd;
}

bool TInputLine::CheckValid(bool noAutoFill)
{
    if (!Validator)
        return true;
    const int32_t oldLen = Length();
    // Without voOnAppend every call checks; with it, only when the caret was at the end before the
    // key and still is. The validator may complete the text, so it works on a copy that replaces
    // Data only on acceptance.
    if (!(Validator->Options & voOnAppend) || (saved_.append && CurPos == oldLen)) {
        std::u16string text = Data;
        if (!Validator->IsValidInput(text, noAutoFill)) {
            RestoreState();
            return false;
        }
        CutToMaxLen(text);
        Data = std::move(text);
        // A caret at the end follows text the validator has added: if "12" comes back as "12/", it
        // moves from 2 to 3.
        if (CurPos >= oldLen && Length() > oldLen)
            CurPos = Length();
        KeepInRange();
        return true;
    }
    // Reached with voOnAppend when the caret has come to the end from elsewhere. A failure is
    // reported but not rolled back, and any completion of the copy is dropped.
    if (CurPos == oldLen && !Data.empty()) {
        std::u16string text = Data;
        if (!Validator->IsValidInput(text, false)) {
            Validator->Error();
            return false;
        }
    }
    return true;
}

void TInputLine::KeepInRange()
{
    const int32_t n = Length();
    CurPos = std::clamp(CurPos, 0, n);
    FirstPos = std::clamp(FirstPos, 0, n);
    SelStart = std::clamp(SelStart, 0, n);
    // Clamped against the already corrected SelStart, so that 0 <= SelStart <= SelEnd <= n holds
    // and the casts to size_t can't wrap.
    SelEnd = std::clamp(SelEnd, SelStart, n);
}

void TInputLine::DeleteSelect()
{
    if (SelStart < SelEnd) {
        Data.erase(size_t(SelStart), size_t(SelEnd - SelStart));
        // SelStart and SelEnd keep their old values; the end of HandleKey puts them right.
        CurPos = SelStart;
    }
}

void TInputLine::AdjustSelectBlock(int32_t anchor)
{
    SelStart = std::min(anchor, CurPos);
    SelEnd = std::max(anchor, CurPos);
}

void TInputLine::Type(std::u16string_view units)
{
    // With sfCursorIns clear, typing inserts and replaces the selection; with it set, typing
    // overwrites.
    if (!(State & sfCursorIns)) {
        DeleteSelect();
    } else if (CurPos < Length()) {
        // Overwrite replaces the cluster at the caret, unless what is typed
        // joins the cluster before it (a combining mark, say).
        TBoundaries b(Data);
        bool joins = false;
        if (CurPos > 0) {
            const size_t p = b.Prev(size_t(CurPos));
            // Counts the clusters of the preceding one plus the typed units. An "e" followed by a
            // combining accent gives one, so nothing is erased.
            std::u16string joined = Data.substr(p, size_t(CurPos) - p);
            joined += units;
            int clusters = 0;
            ForEachCluster(joined, [&](std::u16string_view) { ++clusters; });
            joins = clusters == 1;
        }
        if (!joins)
            Data.erase(size_t(CurPos), b.Next(size_t(CurPos)) - size_t(CurPos));
    }
    // The deletion is checked by itself first; if it is refused, nothing is inserted. Units that
    // would exceed MaxLen are dropped whole, not shortened.
    if (CheckValid(true)) {
        if (Data.size() + units.size() <= size_t(MaxLen)) {
            if (CurPos < FirstPos)
                FirstPos = CurPos;
            Data.insert(size_t(CurPos), units);
            CurPos += int32_t(units.size());
        }
        CheckValid(false);
    }
}

void TInputLine::TypeUnit(char16_t ch, char16_t pending)
{
    // A character such as U+1F600 arrives as two keys, 0xD83D and 0xDE00. The first is only
    // stored; the second reaches Type together with it, so the validator never sees half a pair.
    if (HighSurrogate(ch)) {
        pendingHigh_ = ch;
        return;
    }
    if (LowSurrogate(ch)) {
        // Half a pair on its own is never put into the text.
        if (pending) {
            const char16_t pair[2] = {pending, ch};
            Type(std::u16string_view(pair, 2));
        }
        return;
    }
    Type(std::u16string_view(&ch, 1));
}

void TInputLine::MakeCaretVisible()
{
    if (CurPos < FirstPos)
        FirstPos = CurPos;
    // The first shown position moves on by whole clusters until the text
    // from it up to the caret fits between the arrows.
    const int room = Size.X - 1 - 2;
    // With Size.X 10, room is 7, leaving column 8 for the caret after the text, and near is 22,
    // the limit between stepping forwards and walking back.
    const int near = 2 * std::max(room, 0) + 8;
    TBoundaries b(Data);
    const size_t cur = size_t(CurPos);
    size_t p = size_t(FirstPos);
    int rest = b.Width(p, cur, near);
    if (rest <= room)
        return;
    if (rest <= near) {
        // A little too wide, as after typing at the end: step forwards.
        if (!b.IsBoundary(p)) {
            // Capped at the caret, which FirstPos must not pass.
            const size_t q = std::min(b.Next(p), cur);
            rest -= b.Width(p, q, near);
            p = q;
        }
        while (rest > room && p < cur) {
            size_t q;
            rest -= b.Cluster(p, q);
            p = std::min(q, cur);
        }
    } else {
        // Far too wide, as after End in a long text: walk back from the caret.
        p = cur;
        int w = 0;
        while (p > size_t(FirstPos)) {
            const size_t before = b.Prev(p);
            // From a FirstPos inside a cluster, Prev can land before it; the view must not scroll
            // back here.
            if (before < size_t(FirstPos))
                break;
            const int cw = b.Width(before, p, room);
            // With room 7 and clusters two columns wide, three take 6 and a fourth would make 8,
            // so the view starts three clusters before the caret.
            if (w + cw > room)
                break;
            w += cw;
            p = before;
        }
    }
    FirstPos = int32_t(p);
}

bool TInputLine::TypeKey(TEvent& event, bool extend, char16_t pending)
{
    char16_t ch = 0;
    // An Alt key that kept its character (Alt with a letter beyond
    // ASCII) is a hot key, never typing.
    if (!extend && GetAltChar(event) == 0)
        ch = event.UnicodeChar != 0 ? event.UnicodeChar
                                    : (event.CharCode < 0x80 ? char16_t(event.CharCode) : u'\0');
    // A ch of 0 fails here as well, which covers Alt keys, shifted cursor keys and keys without a
    // character.
    if (ch < 0x19 || (ch >= 0x1A && ch < 0x20))
        return false; // not ours: the event stays
    if (ch == 0x19) {
        Data.clear();
        CurPos = 0;
    } else {
        TypeUnit(ch, pending);
        // HandleKey has zeroed this before the call, so it is set only if TypeUnit has just stored
        // a first half.
        if (pendingHigh_) {
            ClearEvent(event); // the rest of the pair is on its way
            return false;
        }
    }
    return true;
}

void TInputLine::HandleKey(TEvent& event)
{
    SaveState();
    uint16_t key = CtrlToArrow(event.KeyCode);
    const uint8_t scan = uint8_t(key >> 8);
    bool extend = false;
    int32_t anchor = 0;
    if ((scan == 0x47 || scan == 0x4B || scan == 0x4D || scan == 0x4F || scan == 0x73 || scan == 0x74) &&
        (event.KeyShift & (kbLeftShift | kbRightShift))) {
        key &= 0xFF00;
        extend = true;
        // The anchor is the end of the selection away from the caret: with 2 to 5 selected and the
        // caret at 5 it is 2, with the caret at 2 it is 5.
        anchor = CurPos == SelEnd ? SelStart : SelEnd;
    }
    // A first half of a pair waits for the very next key only.
    const char16_t pending = pendingHigh_;
    pendingHigh_ = 0;
    TBoundaries b(Data);
    switch (key) {
    case kbCtrlIns: // a copy changes nothing here
        ClipKey(key);
        ClearEvent(event);
        // Returning here skips the steps after the switch, which would collapse the selection.
        return;
    case kbShiftDel:
    case kbShiftIns:
        ClipKey(key);
        break;
    case kbBack:
        if (!Data.empty() && CurPos > 0) {
            const size_t p = b.Prev(size_t(CurPos));
            Data.erase(p, size_t(CurPos) - p);
            if (FirstPos > 0) {
                // The boundaries in b belong to the text before the erase, so new ones are needed.
                // Scrolling back one cluster keeps some text visible before the caret.
                TBoundaries after(Data);
                FirstPos = int32_t(after.Prev(std::min(size_t(FirstPos), p)));
            }
            // Must precede CheckValid, which compares CurPos with the new length.
            CurPos = int32_t(p);
            CheckValid(true);
        }
        break;
    case kbHome:
        CurPos = 0;
        break;
    case kbLeft:
        if (CurPos > 0)
            CurPos = int32_t(b.Prev(size_t(CurPos)));
        break;
    case kbRight:
        if (CurPos < Length()) {
            CurPos = int32_t(b.Next(size_t(CurPos)));
            CheckValid(true);
        }
        break;
    case kbEnd:
        CurPos = Length();
        // With voOnAppend, reaching the end is the moment when text edited in the middle gets
        // checked.
        CheckValid(true);
        break;
    case kbIns:
        SetState(sfCursorIns, !(State & sfCursorIns));
        break;
    case kbDel:
        if (!Data.empty()) {
            // Without a selection the cluster at the caret is selected, so both cases share one
            // deletion.
            if (SelStart == SelEnd && CurPos < Length()) {
                SelStart = CurPos;
                SelEnd = int32_t(b.Next(size_t(CurPos)));
            }
            DeleteSelect();
            CheckValid(true);
        }
        break;
    default:
        if (!TypeKey(event, extend, pending))
            return;
        break;
    }
    // Comes before the scrolling, which uses the offsets as unsigned positions.
    KeepInRange();
    // A key the validator refused is undone whole, the selection included.
    if (!(Validator && saved_.restored)) {
        if (extend)
            AdjustSelectBlock(anchor);
        else
            SelStart = SelEnd = CurPos;
    }
    MakeCaretVisible();
    DrawView();
    UpdateClipCommands();
    ClearEvent(event);
}

// ---- Mouse -----------------------------------------------------------------------

int TInputLine::MouseDelta(int x) const
{
    // With Size.X 10, columns up to 0 give -1, 1 to 8 give 0, and 9 or more give 1.
    if (x < 1)
        return -1;
    if (x < Size.X - 1)
        return 0;
    return 1;
}

int32_t TInputLine::MousePos(int x)
{
    int c = std::max(x, 1);
    TBoundaries b(Data);
    size_t pos = b.StartAtOrAfter(size_t(std::clamp(FirstPos, 0, Length())));
    ForDrawnClusters(b, Data.size(), FirstPos, Size.X, [&](size_t p, size_t q, int, int w) {
        // c counts down the columns left to the click. At x 3 with single-column clusters it goes
        // 2, 1, 0 and stops at the start of the third. A click beyond the text ends after the last
        // drawn cluster.
        c -= w;
        if (c < 1) {
            pos = p;
            return false;
        }
        pos = q;
        return true;
    });
    return std::clamp(int32_t(pos), 0, Length());
}

void TInputLine::HandleMouse(TEvent& event)
{
    auto scroll = [this](int delta) {
        if (!CanScroll(delta))
            return false;
        TBoundaries b(Data);
        FirstPos = int32_t(delta < 0 ? b.Prev(size_t(FirstPos)) : b.Next(size_t(FirstPos)));
        return true;
    };
    TPoint m = MakeLocal(event.Where);
    const int delta = MouseDelta(m.X);
    if (CanScroll(delta)) {
        // Until the release; wheel steps meanwhile are skipped.
        do {
            if (!IsWheelOnly(event) && scroll(delta))
                DrawView();
        } while (MouseEvent(event, evMouseAuto) || IsWheelOnly(event));
    } else if (event.Double) {
        SelectAll(true);
    } else {
        const int32_t anchor = MousePos(m.X);
        do {
            // In a do loop, continue jumps to the condition, so the next event is still fetched.
            if (IsWheelOnly(event))
                continue;
            m = MakeLocal(event.Where);
            // Only the repeat events of a held button scroll; mere movement past the edge doesn't.
            if (event.What == evMouseAuto)
                scroll(MouseDelta(m.X));
            CurPos = MousePos(m.X);
            AdjustSelectBlock(anchor);
            DrawView();
        } while (MouseEvent(event, evMouseMove | evMouseAuto) || IsWheelOnly(event));
    }
    ClearEvent(event);
}

void TInputLine::HandleEvent(TEvent& event)
{
    if (IsWheelOnly(event))
        return;
    TView::HandleEvent(event);
    if (!(State & sfSelected))
        return;
    if (event.What == evMouseDown)
        HandleMouse(event);
    else if (event.What == evKeyDown)
        HandleKey(event);
    else if (event.What == evCommand &&
             (event.Command == cmCut || event.Command == cmCopy || event.Command == cmPaste)) {
        // The Edit menu's commands act as their keys.
        TEvent key = event;
        key.What = evKeyDown;
        key.KeyCode = event.Command == cmCut ? kbShiftDel : event.Command == cmCopy ? kbCtrlIns : kbShiftIns;
        // A Shift key held while the command was chosen must not count as part of the key.
        key.KeyShift = 0;
        HandleKey(key);
        // HandleKey has cleared only its copy.
        ClearEvent(event);
    }
}

} // namespace korvane
