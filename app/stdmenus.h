#pragma once
// Ready-made menu entries and status keys for the commands every application
// has. Each builder puts its own entries in front of the list it is given
// and returns the head, so lists join by nesting calls:
//
//   NewMenu(StdEditMenuItems(NewLine(StdWindowMenuItems(nullptr))))

#include <cstdint>

#include "menus/menus.h"

namespace korvane {

// Help contexts of the standard entries.
enum : uint16_t {
    hcNew = 0xFF01,
    hcOpen = 0xFF02,
    hcSave = 0xFF03,
    hcSaveAs = 0xFF04,
    hcSaveAll = 0xFF05,
    hcChangeDir = 0xFF06,
    hcDosShell = 0xFF07,
    hcExit = 0xFF08,

    hcUndo = 0xFF10,
    hcCut = 0xFF11,
    hcCopy = 0xFF12,
    hcPaste = 0xFF13,
    hcClear = 0xFF14,

    hcTile = 0xFF20,
    hcCascade = 0xFF21,
    hcCloseAll = 0xFF22,
    hcResize = 0xFF23,
    hcZoom = 0xFF24,
    hcNext = 0xFF25,
    hcPrev = 0xFF26,
    hcClose = 0xFF27,
};

// New, Open, Save, Save as, Save all, a line, Change dir, OS shell, Exit.
TMenuItem* StdFileMenuItems(TMenuItem* next);
// Undo, a line, Cut, Copy, Paste, Clear.
TMenuItem* StdEditMenuItems(TMenuItem* next);
// Tile, Cascade, Close all, a line, Size/Move, Zoom, Next, Previous, Close.
TMenuItem* StdWindowMenuItems(TMenuItem* next);
// Invisible keys: Alt+X quit, F10 menu, Alt+F3 close, F5 zoom, Ctrl+F5
// resize, F6 next, Shift+F6 previous.
TStatusItem* StdStatusKeys(TStatusItem* next);

} // namespace korvane
