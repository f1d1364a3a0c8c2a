#include "demo/demoapp.h"

#include "app/msgbox.h"
#include "menus/menus.h"

namespace korvane {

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

const char16_t AboutText[] = u"\x03Korvane TUI Framework\r"
                             u"\x03Test/Demo Application\r"
                             u"\x03Мога да ям стъкло, то не ми вреди.\r"
                             u"\x03我能吞下玻璃而不伤身体。";

TDemoApp::TDemoApp() { InitViews(); }

void TDemoApp::HandleEvent(TEvent& event)
{
    TApplication::HandleEvent(event);
    if (event.What == evCommand) {
        // cmTestDialog opens the test dialog once the controls exist; until
        // then it passes on like any other command.
        if (event.Command == cmAbout) {
            AboutBox();
            ClearEvent(event);
        }
        return;
    }
    ClearEvent(event);
}

void TDemoApp::AboutBox()
{
    MessageBox(AboutText, nullptr, mfInformation | mfOKButton);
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
    r.A.Y = r.B.Y - 1;
    StatusLine = new TStatusLine(r, DemoStatusDefs());
}

} // namespace korvane
