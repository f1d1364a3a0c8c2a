// TEditor's find, replace and go-to-line.
#include <algorithm>

#include "terminal/unicode.h"
#include "views/editor.h"

namespace korvane {

uint16_t DefaultEditorDialog(int, void*) { return cmCancel; }

namespace {

// The editors' shared search. EditorDialog is a setting (the hook a program
// installs for the editors' dialogs); EditorSearch is run-time, what the
// last find or replace asked for, which the next one offers again.
// ResetEditorState puts both back as at program start.
struct TEditorSearchState {
    TEditorDialog EditorDialog = DefaultEditorDialog;
    TFindDialogRec EditorSearch;
};
TEditorSearchState Es;

} // namespace

TEditorDialog& EditorDialog = Es.EditorDialog;
TFindDialogRec& EditorSearch = Es.EditorSearch;

void ResetEditorState() { Es = TEditorSearchState{}; }

namespace {

std::string Utf8(std::u16string_view s)
{
    std::string out;
    AppendUtf8(out, s);
    return out;
}

} // namespace

// The first match at or after from, whole words only when asked.
size_t TEditor::FindFrom(std::string_view text, size_t from, uint16_t options)
{
    for (size_t p = from;;) {
        const size_t at = Buffer.Find(text, p, options & efCaseSensitive);
        if (at == TEditBuffer::npos)
            return at;
        if (!(options & efWholeWordsOnly) ||
            ((at == 0 || !IsWordByte(at - 1)) && !IsWordByte(at + text.size())))
            return at;
        p = at + 1;
    }
}

bool TEditor::Search(std::string_view text, uint16_t options)
{
    if (text.empty())
        return false;
    // From the caret (past a selected match) to the end, then from the start.
    const size_t from = HasSelection() ? SelStart() + 1 : CurPos;
    size_t at = FindFrom(text, from, options);
    if (at == TEditBuffer::npos) {
        at = FindFrom(text, 0, options);
        if (at != TEditBuffer::npos && at >= from)
            at = TEditBuffer::npos;
    }
    if (at == TEditBuffer::npos)
        return false;
    SetSelection(at, at + text.size());
    return true;
}

void TEditor::DoSearchReplace()
{
    const std::string find = Utf8(EditorSearch.Find);
    const uint16_t options = EditorSearch.Options;
    if (find.empty())
        return;
    if (!(options & (efDoReplace | efReplaceAll))) {
        if (!Search(find, options))
            EditorDialog(edSearchFailed, nullptr);
        return;
    }
    const std::string replace = Utf8(EditorSearch.Replace);
    const bool all = options & efReplaceAll;
    bool found = false;
    // One replacement from the caret (a selected match first, wrapping
    // round), or all of them from the start.
    size_t pos = all ? 0 : SelStart();
    for (bool wrapped = all;;) {
        const size_t at = FindFrom(find, pos, options);
        if (at == TEditBuffer::npos) {
            if (wrapped)
                break;
            wrapped = true;
            pos = 0;
            continue;
        }
        found = true;
        SetSelection(at, at + find.size());
        uint16_t answer = cmYes;
        if (options & efPromptOnReplace) {
            TPoint where = MakeGlobal(Cursor);
            answer = EditorDialog(edReplacePrompt, &where);
        }
        if (answer == cmCancel)
            break;
        if (answer == cmYes) {
            InsertText(replace);
            pos = CurPos;
        } else {
            pos = at + find.size();
        }
        if (!all)
            break;
    }
    if (!found)
        EditorDialog(edSearchFailed, nullptr);
}

bool TEditor::HandleSearchCommand(uint16_t command)
{
    switch (command) {
    case cmFind:
    case cmReplace: {
        TFindDialogRec rec = EditorSearch;
        if (HasSelection() && SelEnd() - SelStart() < 256 && Buffer.LineOf(SelStart()) == Buffer.LineOf(SelEnd()))
            rec.Find = DecodeBytes(Buffer.Text(SelStart(), SelEnd())); // what is selected, to look for
        if (EditorDialog(command == cmFind ? edFind : edReplace, &rec) == cmCancel)
            return true;
        EditorSearch = rec;
        if (command == cmFind)
            EditorSearch.Options &= uint16_t(~(efDoReplace | efReplaceAll));
        else
            EditorSearch.Options |= efDoReplace;
        DoSearchReplace();
        return true;
    }
    case cmSearchAgain:
        DoSearchReplace();
        return true;
    case cmGotoLine: {
        std::u16string s;
        if (EditorDialog(edGotoLine, &s) == cmCancel)
            return true;
        size_t line = 0;
        for (char16_t c : s) {
            if (c < u'0' || c > u'9' || line > size_t(1) << 48)
                break;
            line = line * 10 + size_t(c - u'0');
        }
        if (line > 0)
            GotoLine(line);
        return true;
    }
    default:
        return false;
    }
}

void TEditor::GotoLine(size_t line)
{
    line = std::clamp<size_t>(line, 1, Buffer.LineCount()) - 1;
    SetSelection(Buffer.LineStart(line), Buffer.LineStart(line));
}

} // namespace korvane
