// TEditor's events: keys, pasted text, the mouse and the edit commands.
#include <algorithm>

#include "terminal/unicode.h"
#include "views/editor.h"

namespace korvane {

namespace {

bool Shifted(const TEvent& event) { return event.KeyShift & (kbLeftShift | kbRightShift); }

} // namespace

void TEditor::HandleEvent(TEvent& event)
{
    TScroller::HandleEvent(event);
    switch (event.What) {
    case evMouseDown:
        if (!IsWheelOnly(event))
            HandleMouse(event);
        break;
    case evKeyDown:
        if (HandleKey(event))
            ClearEvent(event);
        break;
    case evCommand:
        if (HandleCommand(uint16_t(event.Command)))
            ClearEvent(event);
        break;
    default:
        break;
    }
}

bool TEditor::HandleCommand(uint16_t command)
{
    switch (command) {
    case cmCut: ClipCut(); return true;
    case cmCopy: ClipCopy(); return true;
    case cmPaste: ClipPaste(); return true;
    case cmClear: DeleteSelection(); return true;
    case cmUndo: Undo(); return true;
    case cmRedo: Redo(); return true;
    default: return HandleSearchCommand(command);
    }
}

void TEditor::TypeText(std::string_view bytes)
{
    size_t a = SelStart(), e = SelEnd();
    // Overwrite mode replaces the cell under the caret, never a line break.
    if (a == e && (State & sfCursorIns) && CurPos < Buffer.LineEnd(CaretLine()))
        e = NextCell(CurPos);
    Replace(a, e, bytes, ekTyping, runOpen_);
    runOpen_ = true;
    Update();
}

// Enter: the file's line break, then the blanks the line starts with (those
// before the caret) when auto-indenting.
void TEditor::NewLine()
{
    std::string text(Buffer.EndingBytes());
    if (AutoIndent) {
        const size_t start = Buffer.LineStart(CaretLine());
        for (size_t p = start; p < SelStart() && (Buffer.At(p) == ' ' || Buffer.At(p) == '\t'); ++p)
            text.push_back(Buffer.At(p));
    }
    InsertText(text);
}

// A bracketed paste comes one key per character: this key and those queued
// behind it go in as one text, verbatim, each line break as the file's line
// break. Later parts of the same paste join its undo step.
void TEditor::Paste(TEvent& event)
{
    std::u16string units;
    bool breaks = false;
    auto take = [&](const TEvent& e) {
        if (e.UnicodeChar == u'\n' || e.CharCode == '\n')
            breaks = true;
        units.push_back(e.UnicodeChar ? char16_t(e.UnicodeChar) : char16_t(e.CharCode));
    };
    take(event);
    ClearEvent(event);
    for (;;) {
        TEvent next;
        GetEvent(next);
        if (IsPastedKey(next)) {
            take(next);
            continue;
        }
        if (next.What != evNothing)
            PutEvent(next);
        break;
    }
    std::string bytes;
    size_t from = 0;
    for (size_t i = 0; i <= units.size(); ++i) {
        if (i == units.size() || units[i] == u'\n') {
            AppendUtf8(bytes, std::u16string_view(units).substr(from, i - from));
            if (i < units.size())
                bytes += Buffer.EndingBytes();
            from = i + 1;
        }
    }
    pasteBreak_ = pasteBreak_ || breaks;
    Replace(SelStart(), SelEnd(), bytes, ekPaste, runOpen_);
    runOpen_ = true;
    Update();
}

// A key that types its character (Ctrl+Y deletes the line); false for one
// that types nothing.
bool TEditor::TypeKey(const TEvent& event)
{
    if (GetAltChar(event) != 0)
        return false; // a hot key, never typing
    const char16_t ch = event.UnicodeChar;
    if (ch == 0x19) { // Ctrl+Y: the line goes
        const size_t line = CaretLine();
        Replace(Buffer.LineStart(line), Buffer.LineNext(line), {}, ekOther, false);
        runOpen_ = false;
        Update();
        return true;
    }
    if (ch < 0x20 || ch == 0x7F)
        return false;
    if (ch >= 0xD800 && ch < 0xDC00) {
        pendingHigh_ = ch; // the rest of the pair comes as the next key
        return true;
    }
    char16_t units[2] = {ch, 0};
    size_t n = 1;
    if (ch >= 0xDC00 && ch < 0xE000 && pendingHigh_) {
        units[0] = pendingHigh_;
        units[1] = ch;
        n = 2;
    }
    pendingHigh_ = 0;
    std::string bytes;
    AppendUtf8(bytes, std::u16string_view(units, n));
    TypeText(bytes);
    return true;
}

bool TEditor::HandleKey(TEvent& event)
{
    if (IsPastedKey(event)) {
        Paste(event);
        return true;
    }
    // The keyboard ends a paste that held line breaks with an Enter of its
    // own; the breaks are in the text already.
    const bool afterPasteBreak = pasteBreak_;
    pasteBreak_ = false;
    if (afterPasteBreak && event.KeyCode == kbEnter)
        return true;
    const bool shift = Shifted(event);
    const uint16_t key = CtrlToArrow(event.KeyCode);
    const size_t line = CaretLine();
    const size_t last = Buffer.LineCount() - 1;
    switch (key) {
    case kbLeft:
        MoveCaret(HasSelection() && !shift ? SelStart() : PrevCell(CurPos), shift);
        break;
    case kbRight:
        MoveCaret(HasSelection() && !shift ? SelEnd() : NextCell(CurPos), shift);
        break;
    case kbCtrlLeft: MoveCaret(WordLeft(CurPos), shift); break;
    case kbCtrlRight: MoveCaret(WordRight(CurPos), shift); break;
    case kbUp: VerticalMove(-1, shift); break;
    case kbDown: VerticalMove(1, shift); break;
    case kbHome: MoveCaret(Buffer.LineStart(line), shift); break;
    case kbEnd: MoveCaret(Buffer.LineEnd(line), shift); break;
    case kbCtrlHome: MoveCaret(0, shift); break;
    case kbCtrlEnd: MoveCaret(Buffer.Length(), shift); break;
    case kbPgUp:
    case kbPgDn: {
        const int32_t page = std::max(Size.Y - 1, 1) * (key == kbPgUp ? -1 : 1);
        ++DrawLock;
        ScrollTo(Delta.X, ClampToInt32(int64_t(Delta.Y) + page));
        --DrawLock;
        if (!VScrollBar)
            Delta.Y = std::clamp<int32_t>(Delta.Y + page, 0, ClampToInt32(int64_t(last)));
        VerticalMove(page, shift);
        break;
    }
    case kbCtrlPgUp:
    case kbCtrlPgDn: {
        if (desiredColumn_ < 0)
            desiredColumn_ = ColumnOf(CurPos);
        const int64_t row = key == kbCtrlPgUp ? Delta.Y : int64_t(Delta.Y) + Size.Y - 1;
        MoveCaret(PosAtColumn(size_t(std::clamp<int64_t>(row, 0, int64_t(last))), desiredColumn_), shift, true);
        break;
    }
    case kbBack:
        if (HasSelection())
            DeleteSelection();
        else if (CurPos > 0)
            Replace(PrevCell(CurPos), CurPos, {}, ekOther, false);
        runOpen_ = false;
        break;
    case kbDel:
        if (HasSelection())
            DeleteSelection();
        else if (CurPos < Buffer.Length())
            Replace(CurPos, NextCell(CurPos), {}, ekOther, false);
        runOpen_ = false;
        break;
    case kbEnter: NewLine(); return true;
    case kbIns: SetState(sfCursorIns, !(State & sfCursorIns)); return true;
    case kbShiftDel: ClipCut(); return true;
    case kbCtrlIns: ClipCopy(); return true;
    case kbShiftIns: ClipPaste(); return true;
    case kbCtrlDel: DeleteSelection(); return true;
    case kbAltBack:
        if (shift)
            Redo();
        else
            Undo();
        return true;
    case kbTab:
        if (!TabIsText)
            return false;
        TypeText("\t");
        return true;
    default:
        return TypeKey(event);
    }
    Update();
    return true;
}

size_t TEditor::PosAtMouse(TPoint where)
{
    const TPoint m = MakeLocal(where);
    const int64_t last = int64_t(Buffer.LineCount()) - 1;
    const int64_t line = std::clamp<int64_t>(int64_t(Delta.Y) + m.Y, 0, last);
    return PosAtColumn(size_t(line), std::max(0, Delta.X + m.X));
}

// A press places the caret (Shift extends the selection), dragging selects
// (scrolling when the pointer leaves the view), a double click selects the
// word under the pointer.
void TEditor::HandleMouse(TEvent& event)
{
    if (!(event.Buttons & mbLeftButton)) {
        ClearEvent(event);
        return;
    }
    if (event.Double) {
        const auto [a, e] = WordAt(PosAtMouse(event.Where));
        Anchor = a;
        MoveCaret(e, true);
        Update();
        ClearEvent(event);
        return;
    }
    MoveCaret(PosAtMouse(event.Where), Shifted(event));
    Update();
    while (MouseEvent(event, evMouseMove | evMouseAuto)) {
        MoveCaret(PosAtMouse(event.Where), true);
        Update();
    }
    ClearEvent(event);
}

} // namespace korvane
