// window: windows made from a menu command. Window, New (F4) opens a
// numbered window with a frame: drag its title to move it and its bottom
// right corner to resize it, click its icons to close or zoom it, or use
// the keys on the status line. Inside, a scroller shows fifty numbered
// lines and follows the scroll bars along the window's right and bottom
// borders; the arrow keys and PgUp/PgDn scroll it. Alt+X quits.
#include <korvane/korvane.h>

#include <string>

using namespace korvane;

enum : uint16_t { cmNewWindow = 1000 }; // from 1000 up, commands are the program's

// The window's content: line y of the text is "Line y" followed by dots,
// shown from the scroll offset Delta that the scroll bars set.
class TLines : public TScroller {
public:
    TLines(const TRect& bounds, TScrollBar* h, TScrollBar* v) : TScroller(bounds, h, v)
    {
        GrowMode = gfGrowHiX | gfGrowHiY; // grows with the window
        SetLimit(60, 50);                 // 60 columns, 50 lines of content
    }

    void Draw() override
    {
        // A scroller's colour 1 is the window's normal scroller text.
        const uint8_t colour = uint8_t(GetColor(1));
        for (int y = 0; y < Size.Y; ++y) {
            TDrawBuffer b;
            MoveChar(b, 0, u" ", colour, uint16_t(Size.X));
            const int line = Delta.Y + y;
            if (line < Limit.Y) {
                std::u16string text = u"Line " + std::u16string(line < 9 ? u" " : u"");
                for (char c : std::to_string(line + 1))
                    text += char16_t(c);
                text += u" " + std::u16string(size_t(Limit.X - 8), u'.');
                // The text is ASCII, so one code unit is one cell.
                if (Delta.X < int(text.size()))
                    MoveStr(b, 0, std::u16string_view(text).substr(size_t(Delta.X)), colour);
            }
            WriteLine(0, y, Size.X, 1, b);
        }
    }
};

class TWindowApp : public TApplication {
public:
    TWindowApp() { InitViews(); }

    void InitMenuBar() override
    {
        TRect r = GetExtent();
        r.B.Y = r.A.Y + 1;
        MenuBar = new TMenuBar(r, NewMenu(
            NewSubMenu(u"~W~indow", hcNoContext, NewMenu(
                NewItem(u"~N~ew", u"F4", kbF4, cmNewWindow, hcNoContext,
                NewItem(u"~T~ile", u"", kbNoKey, cmTile, hcNoContext,
                NewItem(u"C~a~scade", u"", kbNoKey, cmCascade, hcNoContext,
                NewLine(
                // The window commands below are enabled only while a window
                // is selected; the menu greys them out meanwhile.
                NewItem(u"~Z~oom", u"F5", kbF5, cmZoom, hcNoContext,
                NewItem(u"N~e~xt", u"F6", kbF6, cmNext, hcNoContext,
                NewItem(u"~C~lose", u"Alt+F3", kbAltF3, cmClose, hcNoContext,
                NewLine(
                NewItem(u"E~x~it", u"Alt+X", kbAltX, cmQuit, hcNoContext, nullptr)))))))))),
            nullptr)));
    }

    void InitStatusLine() override
    {
        TRect r = GetExtent();
        r.A.Y = r.B.Y - 1;
        StatusLine = new TStatusLine(r, NewStatusDef(0, 0xFFFF,
            NewStatusKey(u"~F4~ New", kbF4, cmNewWindow,
            NewStatusKey(u"~F5~ Zoom", kbF5, cmZoom,
            NewStatusKey(u"~Alt+F3~ Close", kbAltF3, cmClose,
            NewStatusKey(u"~Alt+X~ Exit", kbAltX, cmQuit,
            StdStatusKeys(nullptr))))),
            nullptr));
    }

    void HandleEvent(TEvent& event) override
    {
        // The application handles Tile, Cascade and Quit, the desktop Next
        // and Previous, the selected window Zoom, Close and Size/Move.
        TApplication::HandleEvent(event);
        if (event.What == evCommand && event.Command == cmNewWindow) {
            NewWindow();
            ClearEvent(event);
        }
    }

private:
    void NewWindow()
    {
        // Numbers 1..9 are shown in the frame, and Alt+digit selects the
        // window; later windows have none.
        ++count_;
        const int number = count_ <= 9 ? count_ : wnNoNumber;
        TRect r(0, 0, 40, 12);
        r.Move((count_ - 1) % 8 * 3, (count_ - 1) % 8);
        std::u16string title = u"Window ";
        for (char c : std::to_string(count_))
            title += char16_t(c);
        auto* w = new TWindow(r, title, number);
        w->Options |= ofTileable; // Tile and Cascade arrange it
        // Bars inside the right and bottom border. sbHandleKeyboard lets
        // them take the arrow keys the scroller leaves alone.
        TScrollBar* v = w->StandardScrollBar(sbVertical | sbHandleKeyboard);
        TScrollBar* h = w->StandardScrollBar(sbHorizontal | sbHandleKeyboard);
        TRect inside = w->GetExtent();
        inside.Grow(-1, -1);
        w->Insert(new TLines(inside, h, v));
        // InsertWindow inserts the window into the desktop, or frees it when
        // it is not valid.
        InsertWindow(w);
    }

    int count_ = 0;
};

int main()
{
    // Driven by events alone: the loop waits for input without waking.
    IdleWaitMs = -1;
    TWindowApp app;
    app.Run();
    app.Done();
    return 0;
}
