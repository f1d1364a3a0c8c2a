#pragma once
// TEditor: a scrolling view over a text held as bytes (TEditBuffer). One
// grapheme cluster per cell, wide characters in two, tabs to the next stop,
// lines of any length scrolled sideways; the caret moves by cluster, word,
// line and page, Shift with a movement extends the selection, the mouse
// places the caret, drags a selection, selects a word with a double click
// and scrolls with the wheel. Edits go into an undo history (a run of typing
// or one paste is one step). The clipboard commands (cmCut, cmCopy,
// cmPaste, cmClear) and cmUndo, cmRedo are enabled while the editor is
// focused and they can act. All positions are byte offsets into the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "views/editbuffer.h"
#include "views/edithistory.h"
#include "views/indicator.h"
#include "views/scroller.h"
#include "views/textlayout.h"

namespace korvane {

// Search options (TEditor::Search and the find and replace dialogs).
enum : uint16_t {
    efCaseSensitive = 0x0001,
    efWholeWordsOnly = 0x0002,
    efPromptOnReplace = 0x0004,
    efReplaceAll = 0x0008,
    efDoReplace = 0x0010,
};

// The questions and messages an editor needs answered, with what info
// points at. The program installs a function that shows dialogs; the
// default answers cmCancel to all, so an editor without one never blocks.
enum : int {
    edReadError,     // TEditorFileError*: a file could not be read
    edWriteError,    // TEditorFileError*: a file could not be saved
    edSaveAs,        // std::string*: the path to save under (in and out); a
                     // file there is replaced: the dialog has asked first
    edSaveModify,    // std::string*: save the changes? cmYes, cmNo, cmCancel
    edChangedOnDisk, // std::string*: the file changed on disk; cmYes overwrites
    edFind,          // TFindDialogRec*
    edReplace,       // TFindDialogRec*
    edReplacePrompt, // TPoint*: the match's place on the screen; cmYes, cmNo, cmCancel
    edSearchFailed,  // nullptr
    edGotoLine,      // std::u16string*: the line number typed
};
struct TEditorFileError {
    std::string Path;
    std::string Reason;
};
struct TFindDialogRec {
    std::u16string Find;
    std::u16string Replace;
    uint16_t Options = 0;
};
using TEditorDialog = uint16_t (*)(int dialog, void* info);
uint16_t DefaultEditorDialog(int dialog, void* info);
extern TEditorDialog& EditorDialog;
// What the last find or replace looked for, for cmSearchAgain; a program's
// construction (with no other program there) forgets it.
extern TFindDialogRec& EditorSearch;
// DefaultEditorDialog back in EditorDialog and no search remembered
// (ResetViewState calls this).
void ResetEditorState();

class TEditor : public TScroller {
public:
    // indicator may be nullptr.
    TEditor(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar, TIndicator* aIndicator);

    TEditBuffer Buffer;
    TEditHistory History;
    TIndicator* Indicator = nullptr;
    size_t CurPos = 0; // the caret
    size_t Anchor = 0; // the other end of the selection
    int TabSize = DefaultTabSize;
    bool AutoIndent = true; // Enter repeats the blanks that start the line
    bool TabIsText = true;  // Tab types a tab (a memo leaves it to the dialog)

    // ---- Overrides ----
    void Draw() override;
    void HandleEvent(TEvent& event) override;
    // Focus enables the edit commands that can act; losing it disables them.
    void SetState(uint16_t aState, bool enable) override;
    void ChangeBounds(const TRect& bounds) override;

    // ---- Text ----
    // Replaces the text (a file just loaded): no history, not modified.
    void SetText(std::string_view bytes);
    void AdoptText(std::vector<char>&& bytes);
    std::string Text() const { return Buffer.Bytes(); }
    bool Modified() const { return History.Modified(); }
    // The text as it is now has been saved.
    void MarkSaved();

    // ---- Caret and selection ----
    size_t SelStart() const { return CurPos < Anchor ? CurPos : Anchor; }
    size_t SelEnd() const { return CurPos < Anchor ? Anchor : CurPos; }
    bool HasSelection() const { return CurPos != Anchor; }
    void SetSelection(size_t anchor, size_t caret);
    // Line and column of the caret, counted from 0.
    size_t CaretLine() const { return Buffer.LineOf(CurPos); }
    int CaretColumn();

    // ---- Editing ----
    // Replaces the selection with bytes (the caret after them).
    void InsertText(std::string_view bytes, TEditKind kind = ekOther);
    void DeleteSelection();
    void Undo();
    void Redo();
    bool ClipCopy();
    bool ClipCut();
    bool ClipPaste();

    // ---- Search ----
    // The next match of text after the caret (wrapping round once); selects
    // it and returns true, or false when there is none.
    bool Search(std::string_view text, uint16_t options);
    // Finds or replaces as EditorSearch says: the next match, or with
    // efDoReplace the next one replaced, or with efReplaceAll every match
    // from the start of the text on (each asked about with
    // efPromptOnReplace); text put in is never searched again.
    void DoSearchReplace();
    // Moves to the start of the line (counted from 1, clamped).
    void GotoLine(size_t line);

    // Enables cmCut, cmCopy, cmClear, cmPaste, cmUndo and cmRedo by what can
    // act now (disables them all with enable false).
    virtual void UpdateCommands(bool enable = true);

    // The column of a position, and the position of the cell that covers a
    // column of a line (the line's end beyond it).
    int ColumnOf(size_t pos);
    size_t PosAtColumn(size_t line, int column);

protected:
    // After every action: scroll the caret into view, update the limits,
    // the cursor, the indicator and the commands, and redraw.
    void Update(bool redraw = true);

private:
    // A line longer than this gets column checkpoints, so that drawing and
    // moving in it start near where they are needed. They are laid down as
    // far as they have been needed, and an edit drops only those after it.
    static constexpr size_t LongLine = 4096;
    struct TCheckpoints {
        size_t start = size_t(-1); // the line's first byte; -1: none
        int tabSize = 0;
        bool done = false;         // laid down to the end of the line
        int width = 0;             // of the whole line, once done
        std::vector<std::pair<size_t, int>> points; // byte in the line, column
    };
    TCheckpoints check_;
    int desiredColumn_ = -1; // kept by vertical moves
    int widest_ = 0;         // widest line seen, for the horizontal limit
    bool runOpen_ = false;   // a typing or paste run may grow its step
    bool pasteBreak_ = false; // a paste brought line breaks: its Enter follows
    char16_t pendingHigh_ = 0; // the first half of a surrogate pair typed

    void Replace(size_t a, size_t e, std::string_view bytes, TEditKind kind, bool continueRun);
    // Checkpoints of the line, laid down at least past the byte and the
    // column given (or to the line's end).
    const TCheckpoints& Checkpoints(size_t line, std::string_view text, size_t byte, int column);
    // The text changed from byte pos on.
    void Edited(size_t pos);
    TLineCells CellsFrom(size_t line, std::string_view text, int column);
    TLineCells CellsBefore(size_t line, std::string_view text, size_t byte);
    size_t PrevCell(size_t pos);
    size_t NextCell(size_t pos);
    size_t WordLeft(size_t pos);
    size_t WordRight(size_t pos);
    bool IsWordByte(size_t pos);
    std::pair<size_t, size_t> WordAt(size_t pos);
    size_t PosAtMouse(TPoint where);
    size_t FindFrom(std::string_view text, size_t from, uint16_t options);
    bool HandleSearchCommand(uint16_t command);
    void MoveCaret(size_t pos, bool extend, bool keepColumn = false);
    void VerticalMove(int64_t lines, bool extend);
    void TypeText(std::string_view bytes);
    void Paste(TEvent& event);
    void NewLine();
    bool HandleKey(TEvent& event);
    bool TypeKey(const TEvent& event);
    bool HandleCommand(uint16_t command);
    void HandleMouse(TEvent& event);
};

} // namespace korvane
