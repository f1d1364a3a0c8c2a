/*
 * Builds a demonstration application: a menu bar, a status line, a message box and a dialog with
 * sample controls. The constructor starts the set-up, and the menu bar and status line are each
 * cut from one row of the application's extent. Menu and status entries carry command numbers;
 * HandleEvent lets the base class see an event first, then answers the two commands that open the
 * message box and the dialog. Texts in several scripts run through all of it.
 */
#include "demo/demoapp.h"

#include <new>

#include "app/desktop.h"
#include "app/msgbox.h"
#include "dialogs/button.h"
#include "dialogs/cluster.h"
#include "dialogs/inputline.h"
#include "dialogs/listbox.h"
#include "menus/menus.h"
#include "objects/stringcollection.h"
#include "views/scrollbar.h"

namespace korvane {

// Each call takes the next entry as its last argument, so a list is written front to back but
// built from its end, where nullptr closes it.
TMenu* DemoMenu()
{
    return NewMenu(
        NewSubMenu(u"打开", hcNoContext,
            NewMenu(
                NewItem(u"~Н~ов打тест по пъ́тя", u"Еф2", kbF2, cmNew, 0xFF01,
                NewItem(u"~O~pen", u"💩", kbF3, cmOpen, 0xFF02,
                NewLine(
                NewItem(u"E~x~it", u"ъ́ъ́ъ́打", kbAltX, cmQuit, hcNoContext, nullptr))))),
        NewSubMenu(u"~E~dit", hcNoContext,
            NewMenu(NewItem(u"Window ~3~", u"", kbNoKey, cmTestDialog, hcNoContext, nullptr)),
        NewSubMenu(u"~H~elp", hcNoContext,
            NewMenu(NewItem(u"~A~bout...", u"", kbNoKey, cmAbout, hcNoContext, nullptr)),
        nullptr))));
}

// The two ranges meet at 0xF000 with no gap or overlap. The contexts 0xFF01 and 0xFF02 given to
// two menu items fall in the second.
TStatusDef* DemoStatusDefs()
{
    return NewStatusDef(0, 0xEFFF,
        NewStatusKey(u"~F1~ По пъ́тя", kbF1, cmHelp,
        NewStatusKey(u"~F2~ 打开", kbF2, cmOpen,
        NewStatusKey(u"~F3~ Отваряне", kbF3, cmOpen,
        NewStatusKey(u"~F4~ Νέος", kbF4, cmNew,
        NewStatusKey(u"~Alt+F3~ Zavřít", kbAltF3, cmClose,
        NewStatusKey(u"~Alt-X~ Exit", kbAltX, cmQuit, nullptr)))))),
    NewStatusDef(0xF000, 0xFFFF,
        NewStatusKey(u"~F6~ Next", kbF6, cmDemoNext,
        NewStatusKey(u"~Shift+F6~ Pref", kbShiftF6, cmDemoPrev, nullptr)),
    nullptr));
}

// A \x escape swallows every hex digit after it, so a line beginning with 0-9 or A-F needs the
// literal split after \x03.
const char16_t AboutText[] = u"\x03Korvane TUI Framework\r"
                             u"\x03Test/Demo Application\r"
                             u"\x03Мога да ям стъкло, то не ми вреди.\r"
                             u"\x03我能吞下玻璃而不伤身体。";

// In this body the object is already a TDemoApp, so virtual calls made by InitViews reach this
// class's overrides.
TDemoApp::TDemoApp() { InitViews(); }

void TDemoApp::HandleEvent(TEvent& event)
{
    TApplication::HandleEvent(event);
    if (event.What == evCommand) {
        if (event.Command == cmAbout) {
            AboutBox();
            ClearEvent(event);
        } else if (event.Command == cmTestDialog) {
            TestDialog();
            ClearEvent(event);
        }
        // Commands not answered here go back to the caller uncleared; events of other kinds are
        // cleared below.
        return;
    }
    ClearEvent(event);
}

void TDemoApp::AboutBox()
{
    MessageBox(AboutText, nullptr, mfInformation | mfOKButton);
}

// The caller receives the dialog uninserted, or null, and must check for that.
TDialog* NewTestDialog()
{
    // The dialog and the horizontal bar may fail to be made (no memory):
    // without the dialog there is nothing, without the bar it is left out.
    TDialog* d = new (std::nothrow) TDialog(TRect(32, 2, 77, 18), u"테스트 대화 상자");
    if (!d)
        return nullptr;

    d->Insert(new TCheckBoxes(TRect(5, 5, 20, 7), NewSItem(u"Test", NewSItem(u"Item 2", nullptr))));

    if (TScrollBar* h = new (std::nothrow) TScrollBar(TRect(5, 2, 20, 3))) {
        // The range is set first, so that 50 lies within it when the value is set.
        h->SetRange(0, 100);
        h->SetValue(50);
        d->Insert(h);
    }

    d->Insert(new TInputLine(TRect(5, 10, 20, 11), 60));
    d->Insert(new TInputLine(TRect(5, 13, 20, 14), 60));

    // Made before the list, whose constructor takes it. Both span rows 8 to 13, and the bar's
    // column 40 adjoins the list's last column, 39.
    TScrollBar* v = new TScrollBar(TRect(40, 8, 41, 14));
    d->Insert(v);
    TListBox* list = new TListBox(TRect(25, 8, 40, 14), 1, v);
    d->Insert(list);

    // Inserted by position, so the list keeps this order; "За́ек" has a
    // combining acute after its first "а".
    auto* items = new TUnicodeStringCollection(10, 5);
    const char16_t* texts[] = {u"Зебра", u"林檎", u"Third", u"Peach", u"За\u0301ек",
                               u"Item six", u"Jaguar", u"Melon", u"Ninth", u"Last item"};
    // Index i equals the number of items so far, so each insert appends. The bound must match the
    // length of texts.
    for (int32_t i = 0; i < 10; ++i)
        items->AtInsert(i, texts[i]);
    list->NewList(items);

    d->Insert(new TButton(TRect(30, 2, 40, 4), u"好的", cmDemoButton, bfGrabFocus));
    return d;
}

void TDemoApp::TestDialog()
{
    // Checked before the dialog is made, so none is left without an owner.
    if (!Desktop)
        return;
    // Nothing looks for an earlier dialog: each command adds another at the same place.
    if (TDialog* d = NewTestDialog())
        Desktop->Insert(d);
}

void TDemoApp::InitMenuBar()
{
    TRect r = GetExtent();
    r.B.Y = r.A.Y + 1;
    MenuBar = new TMenuBar(r, DemoMenu());
}

void TDemoApp::InitStatusLine()
{
    TRect r = GetExtent();
    // B.Y is exclusive: with 25 rows the line takes row 24 alone.
    r.A.Y = r.B.Y - 1;
    StatusLine = new TStatusLine(r, DemoStatusDefs());
}

} // namespace korvane
