// hello: the shortest whole Korvane program. A menu bar, a status line and
// one command of the program's own, which switches the screen between the
// colour and the black-and-white palette. Alt+X (or Hello, Exit) quits.
#include <korvane/korvane.h>

using namespace korvane;

// Commands 100..255 and from 1000 up belong to the application; the
// framework keeps the others. Only commands below 256 can be disabled.
enum : uint16_t { cmSwitchColours = 1000 };

class THelloApp : public TApplication {
public:
    // The views are made here, once this object's overrides are in place.
    THelloApp() { InitViews(); }

    void InitMenuBar() override
    {
        TRect r = GetExtent();
        r.B.Y = r.A.Y + 1;
        // The menu bar takes the menu over and frees it.
        MenuBar = new TMenuBar(r, NewMenu(
            NewSubMenu(u"~H~ello", hcNoContext, NewMenu(
                NewItem(u"~C~olours", u"F2", kbF2, cmSwitchColours, hcNoContext,
                NewLine(
                NewItem(u"E~x~it", u"Alt+X", kbAltX, cmQuit, hcNoContext, nullptr)))),
            nullptr)));
    }

    void InitStatusLine() override
    {
        TRect r = GetExtent();
        r.A.Y = r.B.Y - 1;
        // One definition for every help context; StdStatusKeys adds the
        // invisible standard keys (F10 opens the menu, ...).
        StatusLine = new TStatusLine(r, NewStatusDef(0, 0xFFFF,
            NewStatusKey(u"~F2~ Colours", kbF2, cmSwitchColours,
            NewStatusKey(u"~Alt+X~ Exit", kbAltX, cmQuit,
            StdStatusKeys(nullptr))),
            nullptr));
    }

    void HandleEvent(TEvent& event) override
    {
        TApplication::HandleEvent(event);
        if (event.What == evCommand && event.Command == cmSwitchColours) {
            AppPalette = AppPalette == apColor ? apBlackWhite : apColor;
            Redraw();
            ClearEvent(event);
        }
    }
};

int main()
{
    // Driven by events alone: the loop waits for input without waking.
    IdleWaitMs = -1;
    THelloApp app;
    app.Run();
    app.Done();
    return 0;
}
