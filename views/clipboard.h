#pragma once
// The clipboard shared by the editors and the input lines of a program: one
// text, held as UTF-8 bytes as an editor's text is (so bytes that are not
// valid UTF-8 survive a cut and paste between editors). Setting or clearing
// it enables or disables cmPaste, so the Edit menu offers Paste only when
// there is something to paste. On terminals of the xterm family a text set
// also goes to the terminal's own clipboard (OSC 52).
#include <string>
#include <string_view>

namespace korvane {

const std::string& ClipboardText();
bool ClipboardHasText();
void SetClipboardText(std::string_view bytes);
void SetClipboardText(std::u16string_view text);
// The text as UTF-16, every invalid byte U+FFFD.
std::u16string ClipboardTextUtf16();
// Empties the clipboard (programs' tests start from it).
void ClearClipboard();
// Empties the clipboard without touching the command set: the construction
// of a program (when no other is there) and ResetViewState call this, so a
// program starts with an empty clipboard whatever an earlier one in the
// process left. The editors set cmPaste from the clipboard when they take
// the focus.
void ResetClipboardState();

} // namespace korvane
