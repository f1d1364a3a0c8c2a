#include "views/clipboard.h"

#include "terminal/unicode.h"
#include "drivers/commands.h"
#include "terminal/termdriver.h"
#include "views/commandset.h"
#include "views/textlayout.h"

namespace korvane {

namespace {

// Run-time state: the text cut or copied last, for one program run: a
// program's construction empties it (ResetClipboardState), as does
// ResetViewState.
struct TClipboardState {
    std::string text;
};

std::string& Text()
{
    static TClipboardState clipboard;
    return clipboard.text;
}

void Changed()
{
    if (ClipboardHasText())
        EnableCommands({cmPaste});
    else
        DisableCommands({cmPaste});
}

} // namespace

const std::string& ClipboardText() { return Text(); }

bool ClipboardHasText() { return !Text().empty(); }

void SetClipboardText(std::string_view bytes)
{
    Text().assign(bytes);
    Changed();
    // Other programs can paste it too where the terminal keeps a clipboard.
    if (!bytes.empty())
        SendTerminalClipboard(bytes);
}

void SetClipboardText(std::u16string_view text)
{
    std::string bytes;
    AppendUtf8(bytes, text);
    SetClipboardText(std::string_view(bytes));
}

std::u16string ClipboardTextUtf16() { return DecodeBytes(Text()); }

void ResetClipboardState() { Text().clear(); }

void ClearClipboard()
{
    Text().clear();
    Changed();
}

} // namespace korvane
