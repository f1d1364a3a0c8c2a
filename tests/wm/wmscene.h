#pragma once
// The window-manager test program's set-up, shared by the program itself
// and by the in-memory copy its end-to-end test compares it with: a "Window"
// menu with the standard window entries, a status line with the window
// keys, and four numbered, tileable windows on the desktop.
#include "app/desktop.h"
#include "menus/menuview.h"
#include "menus/statusline.h"
#include "objects/rect.h"

namespace korvane::test {

TMenuBar* NewWmMenuBar(const TRect& bounds);
TStatusLine* NewWmStatusLine(const TRect& bounds);
// Windows 1 to 4, overlapping; the last one opened is selected.
void OpenWmWindows(TDeskTop* desktop);

} // namespace korvane::test
