/*
 * Builds the menu bar, the status line and the four desktop windows. The two bars are returned to
 * the caller, while the windows go straight onto the given desktop. Menu entries and status keys
 * are nested calls: the last argument of each is the entry that follows, and nullptr ends the
 * list.
 */
#include "wm/wmscene.h"

#include <string>

#include "app/stdmenus.h"
#include "menus/menus.h"
#include "views/window.h"

namespace korvane::test {

TMenuBar* NewWmMenuBar(const TRect& bounds)
{
    return new TMenuBar(bounds, NewMenu(NewSubMenu(u"~W~indow", hcNoContext, NewMenu(StdWindowMenuItems(nullptr)),
                                                   NewItem(u"E~x~it", u"", kbAltX, cmQuit, hcNoContext, nullptr))));
}

TStatusLine* NewWmStatusLine(const TRect& bounds)
{
    return new TStatusLine(
        bounds, NewStatusDef(0, 0xFFFF,
                             NewStatusKey(u"~Alt-X~ Exit", kbAltX, cmQuit,
                             NewStatusKey(u"~F5~ Zoom", kbF5, cmZoom,
                             NewStatusKey(u"~F6~ Next", kbF6, cmNext,
                             NewStatusKey(u"~Shift+F6~ Prev", kbShiftF6, cmPrev,
                             NewStatusKey(u"~Alt+F3~ Close", kbAltF3, cmClose, StdStatusKeys(nullptr)))))),
                             nullptr));
}

void OpenWmWindows(TDeskTop* desktop)
{
    const TRect places[] = {TRect(2, 1, 32, 11), TRect(10, 4, 45, 15), TRect(30, 2, 70, 12), TRect(45, 10, 75, 20)};
    int number = 0;
    for (const TRect& r : places) {
        ++number;
        // The digit is one character, '0' plus the number, which works up to 9.
        TWindow* w = new TWindow(r, u"Window " + std::u16string(1, char16_t(u'0' + number)), number);
        w->Options |= ofTileable;
        desktop->Insert(w);
    }
}

} // namespace korvane::test
