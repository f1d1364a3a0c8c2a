#pragma once
// TInputLine: the one-row text editor of dialogs. It shows the part of its
// text that fits between two scroll arrows and lets the user move a caret,
// select with Shift or the mouse, insert or overwrite, and delete. Positions
// count UTF-16 code units; the caret moves and deletes by extended grapheme
// cluster, so a character with combining marks, a surrogate pair or an emoji
// sequence is always stepped over and removed whole. Shift+Del, Ctrl+Ins and
// Shift+Ins (and cmCut, cmCopy, cmPaste) cut, copy and paste through the
// program's clipboard. An optional validator
// filters each edit and checks the text before the dialog accepts it.
#include <cstdint>
#include <string>
#include <string_view>

#include "dialogs/validator.h"
#include "terminal/utf8.h"
#include "views/view.h"

namespace korvane {

// Five entries into the dialog palette: text, focused text, selected text,
// scroll arrows, text of a line that is not selectable.
inline constexpr uint8_t cpInputLine[] = {5, 19, 19, 20, 21, 14};

class TInputLine : public TView {
public:
    // The cursor is shown, insert mode; the text is empty.
    TInputLine(const TRect& bounds, int32_t maxLen);
    ~TInputLine() override;

    // ---- Fields, in declaration order ----
    int32_t MaxLen = 0;   // most code units the text may hold
    int32_t CurPos = 0;   // caret, 0 .. length
    int32_t FirstPos = 0; // first code unit shown
    int32_t SelStart = 0; // selection [SelStart, SelEnd)
    int32_t SelEnd = 0;
    std::u16string Data;
    TValidator* Validator = nullptr; // owned

    // ---- Overrides of TView ----
    // Frees the validator.
    void Done() override;
    // The value: the validator's type when it transfers the data
    // (Transfer's size, TransferAlign), else one std::u16string.
    uint32_t DataSize() override;
    uint32_t DataAlign() override;
    PPalette GetPalette() const override;
    // A non-empty text of an enabled line with a validator must pass it:
    // cmValid asks whether the validator is well formed, every command but
    // cmCancel checks the text (showing the validator's error and selecting
    // the line when it fails).
    bool Valid(uint16_t command) override;
    void Draw() override;
    void DrawCursor() override;
    // Being selected selects the whole text; losing it clears the selection.
    void SetState(uint16_t aState, bool enable) override;
    // rec points at a constructed std::u16string (or the validator's value).
    void GetData(void* rec) override;
    void SetData(void* rec) override;
    void HandleEvent(TEvent& event) override;

    // ---- Operations ----
    // Frees the current validator and keeps v.
    void SetValidator(TValidator* v);
    // The text as UTF-8, and a new text from UTF-8, cut to MaxLen and
    // selected whole as SetData does (the validator is not asked: the text
    // goes in as it stands).
    std::string TextUtf8() const { return ToUtf8(Data); }
    void SetTextUtf8(std::string_view text);
    // Caret and scroll to the start; the whole text selected when enable.
    void SelectAll(bool enable);
    // delta < 0: text hidden on the left; delta > 0: text hidden on the right.
    bool CanScroll(int delta);
    // Asks the validator about the text after an edit; a refusal restores
    // the state from before the key.
    bool CheckValid(bool noAutoFill);
    // s cut to MaxLen code units, never between the halves of a pair.
    void CutToMaxLen(std::u16string& s) const;

private:
    struct TSavedState {
        std::u16string data;
        int32_t curPos = 0, firstPos = 0, selStart = 0, selEnd = 0;
        bool append = false;   // the caret was at the end: the edit appends
        bool restored = false; // the validator refused this key
    };
    TSavedState saved_;
    // The first half of a surrogate pair typed by its own key event; the
    // pair goes into the text when its second half arrives.
    char16_t pendingHigh_ = 0;

    int32_t Length() const { return int32_t(Data.size()); }
    void SaveState();
    void RestoreState();
    void DeleteSelect();
    void AdjustSelectBlock(int32_t anchor);
    void Type(std::u16string_view units);
    void TypeUnit(char16_t ch, char16_t pending);
    void MakeCaretVisible();
    void KeepInRange();
    int CaretColumn();
    int32_t MousePos(int x);
    int MouseDelta(int x) const;
    void HandleMouse(TEvent& event);
    void HandleKey(TEvent& event);
    // A key that types: false when HandleKey ends there, the event left
    // for others or, for the first half of a pair, cleared.
    bool TypeKey(TEvent& event, bool extend, char16_t pending);
    bool ClipKey(uint16_t key);
    void UpdateClipCommands();
};

} // namespace korvane
