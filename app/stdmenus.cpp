/*
 * Builds each list by nested calls that are evaluated from the inside out: the last entry is made
 * first and takes next as its successor, and the outermost call yields the head. Nothing is kept
 * here between calls, so the order of the nesting alone decides the order on screen.
 */
#include "app/stdmenus.h"

#include "drivers/commands.h"
#include "drivers/event.h"

namespace korvane {

TMenuItem* StdFileMenuItems(TMenuItem* next)
{
    // Tildes enclose the letter that picks an entry, and the letters must differ within a menu:
    // Save has S, so Save as takes a and Save all takes l.
    return NewItem(u"~N~ew", u"", kbNoKey, cmNew, hcNew,
           NewItem(u"~O~pen...", u"F3", kbF3, cmOpen, hcOpen,
           NewItem(u"~S~ave", u"F2", kbF2, cmSave, hcSave,
           NewItem(u"S~a~ve as...", u"", kbNoKey, cmSaveAs, hcSaveAs,
           NewItem(u"Save a~l~l", u"", kbNoKey, cmSaveAll, hcSaveAll,
           NewLine(
           NewItem(u"~C~hange dir...", u"", kbNoKey, cmChangeDir, hcChangeDir,
           NewItem(u"OS shell", u"", kbNoKey, cmDosShell, hcDosShell,
           NewItem(u"E~x~it", u"Alt+X", kbAltX, cmQuit, hcExit,
           next)))))))));
}

TMenuItem* StdEditMenuItems(TMenuItem* next)
{
    return NewItem(u"~U~ndo", u"", kbAltBack, cmUndo, hcUndo,
           NewLine(
           NewItem(u"Cu~t~", u"Shift+Del", kbShiftDel, cmCut, hcCut,
           NewItem(u"~C~opy", u"Ctrl+Ins", kbCtrlIns, cmCopy, hcCopy,
           NewItem(u"~P~aste", u"Shift+Ins", kbShiftIns, cmPaste, hcPaste,
           NewItem(u"C~l~ear", u"Ctrl+Del", kbCtrlDel, cmClear, hcClear,
           next))))));
}

TMenuItem* StdWindowMenuItems(TMenuItem* next)
{
    // Close has C, so Cascade takes a and Close all takes o.
    return NewItem(u"~T~ile", u"", kbNoKey, cmTile, hcTile,
           NewItem(u"C~a~scade", u"", kbNoKey, cmCascade, hcCascade,
           NewItem(u"Cl~o~se all", u"", kbNoKey, cmCloseAll, hcCloseAll,
           NewLine(
           NewItem(u"~S~ize/Move", u"Ctrl+F5", kbCtrlF5, cmResize, hcResize,
           NewItem(u"~Z~oom", u"F5", kbF5, cmZoom, hcZoom,
           NewItem(u"~N~ext", u"F6", kbF6, cmNext, hcNext,
           NewItem(u"~P~revious", u"Shift+F6", kbShiftF6, cmPrev, hcPrev,
           NewItem(u"~C~lose", u"Alt+F3", kbAltF3, cmClose, hcClose,
           next)))))))));
}

TStatusItem* StdStatusKeys(TStatusItem* next)
{
    // Apart from F10, these pair the same keys and commands as the File and Window entries above,
    // so change both together.
    return NewStatusKey(u"", kbAltX, cmQuit,
           NewStatusKey(u"", kbF10, cmMenu,
           NewStatusKey(u"", kbAltF3, cmClose,
           NewStatusKey(u"", kbF5, cmZoom,
           NewStatusKey(u"", kbCtrlF5, cmResize,
           NewStatusKey(u"", kbF6, cmNext,
           NewStatusKey(u"", kbShiftF6, cmPrev,
           next)))))));
}

} // namespace korvane
