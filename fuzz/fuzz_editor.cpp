// Drives an editor with random inserts, deletes, caret moves, selections,
// typed and pasted keys, undo and redo, and checks it against a model of
// the bytes: edits of the selection change exactly the selected bytes;
// moves never change the text and keep the caret inside it; Backspace and
// Del remove one run of bytes beside the caret; undo then redo gives back
// the same text; undoing everything gives the text loaded and redoing it
// all the furthest text reached. The line index kept through the edits equals one
// built afresh, and the text saved to a file and read back is byte-exact.
//
// The caret's column always equals that of a fresh layout of its line
// (long lines are laid out from checkpoints).
//
// Input: a choice of starting text, then steps of one operation byte and
// its arguments.
#include <unistd.h>

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/filesave.h"
#include "support.h"
#include "views/editor.h"

using namespace korvane;
using korvane::fuzz::Check;
using korvane::fuzz::TByteReader;

namespace {

// Pieces of text that the buffer and the layout treat specially.
const char* const kPieces[] = {
    "a", "Z", " ", "\n", "\r", "\r\n", "\t", "\xff", "\xc3", "\xc3\xa9", "\xe6\x89\x93", "e\xcc\x81", "\xcc\x81",
    "\xf0\x9f\x98\x80", "\xed\xa0\x80", "" /* a NUL byte */, "word", "\xef\xbb\xbf",
};
const char* const kStarts[] = {"", "one\ntwo\n", "a\r\nb\r\n", "cr\rcr\r", "no end", "\xff\xfe\t\xe6\x89\x93\n", ""};

// A line long enough for the editor's column checkpoints.
std::string LongLine()
{
    std::string s;
    while (s.size() < 9000)
        s += "ab\t\xe6\x89\x93" "e\xcc\x81 ";
    return s + "\nshort\n";
}

std::string Piece(TByteReader& in)
{
    const unsigned k = in.Below(sizeof kPieces / sizeof kPieces[0]);
    return k == 15 ? std::string(1, '\0') : std::string(kPieces[k]);
}

const uint16_t kMoves[] = {kbLeft,   kbRight, kbUp,       kbDown,     kbHome,     kbEnd,      kbPgUp,
                           kbPgDn,   kbCtrlLeft, kbCtrlRight, kbCtrlHome, kbCtrlEnd, kbCtrlPgUp, kbCtrlPgDn};

void Key(TEditor& e, uint16_t code, uint8_t shift, char16_t ch = 0)
{
    TEvent ev;
    ev.What = evKeyDown;
    ev.KeyCode = code;
    ev.KeyShift = shift;
    ev.UnicodeChar = ch;
    e.HandleEvent(ev);
}

// The index kept through edits against one built from the bytes.
void CheckIndex(TEditor& e)
{
    TEditBuffer fresh;
    fresh.Assign(e.Buffer.Bytes());
    Check(fresh.LineCount() == e.Buffer.LineCount(), "line count");
    for (size_t i = 0; i < fresh.LineCount(); ++i)
        Check(fresh.LineStart(i) == e.Buffer.LineStart(i), "line start");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TByteReader in(data, size);
    const unsigned which = in.Below(sizeof kStarts / sizeof kStarts[0]);
    const std::string start = which == 6 ? LongLine() : kStarts[which];
    TEditor* e = new TEditor(TRect(0, 0, 20, 6), nullptr, nullptr, nullptr);
    e->SetText(start);
    std::string model = start;
    for (int steps = 0; !in.AtEnd() && steps < 400; ++steps) {
        const std::string before = e->Text();
        const size_t a = e->SelStart(), b = e->SelEnd();
        switch (in.Below(9)) {
        case 0: { // insert over the selection
            std::string text;
            for (unsigned n = in.Below(4) + 1; n > 0; --n)
                text += Piece(in);
            e->InsertText(text);
            model.replace(a, b - a, text);
            Check(e->CurPos == a + text.size() && !e->HasSelection(), "caret after an insert");
            break;
        }
        case 1:
            e->DeleteSelection();
            model.erase(a, b - a);
            break;
        case 2: { // a selection anywhere, even inside a character
            const size_t anchor = in.Word() % (model.size() + 1), caret = in.Word() % (model.size() + 1);
            e->SetSelection(anchor, caret);
            Check(e->Anchor == anchor && e->CurPos == caret, "selection set");
            break;
        }
        case 3: { // a movement, with or without Shift
            Key(*e, kMoves[in.Below(sizeof kMoves / sizeof kMoves[0])], in.Below(2) ? kbLeftShift : 0);
            Check(e->Text() == before, "a move changed the text");
            Check(e->CurPos <= model.size() && e->Anchor <= model.size(), "caret inside the text");
            break;
        }
        case 4: { // Backspace or Del: one run of bytes beside the caret goes
            const bool back = in.Below(2);
            const size_t caret = e->CurPos;
            Key(*e, back ? kbBack : kbDel, 0);
            const std::string after = e->Text();
            const size_t gone = before.size() - after.size();
            Check(after.size() <= before.size(), "deleting grew the text");
            if (a != b) {
                Check(after == std::string(before).erase(a, b - a), "deleting the selection");
            } else if (gone > 0) {
                const size_t from = back ? caret - gone : caret;
                Check(from <= caret && after == std::string(before).erase(from, gone), "deleting beside the caret");
            }
            model = after;
            break;
        }
        case 5: { // a typed character
            const char16_t typed[] = {u'x', u' ', 0x00E9, 0x6253, 0x0301};
            const char16_t c = typed[in.Below(5)];
            Key(*e, c < 0x80 ? uint16_t(0x3900 | c) : uint16_t(0x353F), 0, c); // a scan code: typed, not pasted
            std::string bytes;
            AppendUtf8(bytes, std::u16string_view(&c, 1));
            Check(e->Text() == std::string(before).replace(a, b - a, bytes), "typing");
            model = e->Text();
            break;
        }
        case 6: { // a pasted character: a line break becomes the file's
            const char16_t pasted[] = {u'p', u'\n', u'\t', 0x00E9};
            const char16_t c = pasted[in.Below(4)];
            Key(*e, c < 0x80 ? uint16_t(c) : uint16_t('?'), 0, c);
            std::string bytes;
            if (c == u'\n')
                bytes = std::string(e->Buffer.EndingBytes());
            else
                AppendUtf8(bytes, std::u16string_view(&c, 1));
            Check(e->Text() == std::string(before).replace(a, b - a, bytes), "pasting");
            model = e->Text();
            break;
        }
        case 7: // undo, then redo gives the same text back
            if (e->History.CanUndo()) {
                e->Undo();
                const std::string undone = e->Text();
                e->Redo();
                Check(e->Text() == before, "redo after undo");
                e->Undo();
                Check(e->Text() == undone, "undo again");
                model = undone;
            }
            break;
        case 8:
            if (e->History.CanRedo()) {
                e->Redo();
                model = e->Text();
            }
            break;
        }
        Check(e->Text() == model, "text and model differ");
        // The caret's column, however the checkpoints stand, is that of a
        // fresh layout of its line.
        const size_t line = e->Buffer.LineOf(e->CurPos), ls = e->Buffer.LineStart(line);
        const std::string text = e->Buffer.Text(ls, e->Buffer.LineEnd(line));
        Check(e->ColumnOf(e->CurPos) == ColumnOfByte(text, std::min(e->CurPos - ls, text.size()), e->TabSize),
              "caret column");
        Check(e->CurPos <= model.size() && e->Anchor <= model.size(), "caret outside the text");
    }
    CheckIndex(*e);
    // Saved and read back byte-exact.
    static const std::string path = "/tmp/korvane-fuzz-editor-" + std::to_string(getpid());
    Check(SaveFileAtomically(path, {e->Buffer.Front(), e->Buffer.Back()}) == 0, "save");
    std::vector<char> back;
    Check(ReadWholeFile(path, back) == 0 && std::string(back.begin(), back.end()) == model, "reload");
    unlink(path.c_str());
    // All the way back and forth through the history (steps undone at the
    // end redone first).
    while (e->History.CanRedo())
        e->Redo();
    const std::string last = e->Text();
    while (e->History.CanUndo())
        e->Undo();
    Check(e->Text() == start, "undoing everything");
    while (e->History.CanRedo())
        e->Redo();
    Check(e->Text() == last, "redoing everything");
    TObject::Free(e);
    return 0;
}
