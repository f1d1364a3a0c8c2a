// Screen check: starts the screen, draws mixed-script text in 16 and 256
// colours, shows the keys and clicks it gets until Alt+X, and restores the
// terminal.
#include <cstdio>
#include <string>

#include "drivers/event.h"
#include "drivers/screen.h"
#include "terminal/keyboard.h"
#include "terminal/termio.h"
#include "terminal/unicode.h"
#include "terminal/video.h"

using namespace korvane;

namespace {

// Writes text cluster by cluster from (x, y); returns the next column.
int Put(int x, int y, std::u16string_view text, uint8_t fg, uint8_t bg, uint16_t attrs = 0)
{
    ForEachCluster(text, [&](std::u16string_view cluster) {
        int w = ExtendedGraphemeClusterDisplayWidth(cluster);
        if (x < 0 || y < 0 || y >= ScreenHeight || x + w > ScreenWidth)
            return;
        auto& cell = EnhancedVideoBuf[CellIndex(unsigned(x), unsigned(y))];
        cell.SetText(cluster);
        cell.SetForegroundColor(fg);
        cell.SetBackgroundColor(bg);
        cell.SetAttributes(attrs);
        if (w == 2) {
            auto& next = EnhancedVideoBuf[CellIndex(unsigned(x + 1), unsigned(y))];
            next = cell;
        }
        x += w;
    });
    return x;
}

void Draw()
{
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            auto& c = EnhancedVideoBuf[CellIndex(unsigned(x), unsigned(y))];
            c.SetUnit(u' ');
            c.SetLegacyAttribute(0x17);
        }
    Put(2, 1, u"┌──────────────────────────────────────┐", 15, 1);
    Put(2, 2, u"│ Korvane screen check                 │", 15, 1);
    Put(2, 3, u"└──────────────────────────────────────┘", 15, 1);
    Put(2, 5, u"Latin: Grüße, façade, Ångström", 14, 1);
    Put(2, 6, u"Cyrillic: Пъ́тя, За́ек, жёлтый", 11, 1);
    Put(2, 7, u"CJK: 打开文件 한국어 日本語", 10, 1);
    Put(2, 8, u"Emoji: 😀 🎉 👍🏽", 13, 1);
    Put(2, 9, u"Box: ╔═╦═╗ ║ ║ ║ ╚═╩═╝ ░▒▓█", 7, 1);
    int x = 2;
    for (int c = 0; c < 16; ++c)
        x = Put(x, 11, u"  ", 15, uint8_t(c));
    Put(2, 12, u"16 colours", 7, 1);
    for (int row = 0; row < 4; ++row) {
        x = 2;
        for (int c = 0; c < 60; ++c) {
            int index = 16 + row * 60 + c;
            if (index > 255)
                break;
            x = Put(x, 13 + row, u" ", 0, uint8_t(index));
        }
    }
    Put(2, 17, u"256 colours", 7, 1);
    Put(2, 19, u"Bold", 15, 1, evaBold);
    Put(8, 19, u"Underline", 15, 1, evaUnderlined);
    Put(19, 19, u"Inverse", 15, 1, evaInverse);
    CursorX = 0;
    CursorY = 0;
}

// The last event, shown on row 22.
void ShowEvent(const std::u16string& text)
{
    for (int x = 2; x < ScreenWidth; ++x)
        Put(x, 22, u" ", 15, 1);
    Put(2, 22, text, 15, 1);
}

std::u16string Ascii(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

} // namespace

int main()
{
    InitDrivers();
    InitKeyboard();
    if (!InitScreenDriver()) {
        DoneKeyboard();
        std::puts("Video initialization failed.");
        return 1;
    }
    InitEvents();
    SetCursorType(crHidden);
    Draw();
    ShowEvent(u"Press keys or click; Alt+X leaves.");
    DriverUpdateScreen(false);
    for (;;) {
        TEvent e;
        GetMouseEvent(e);
        if (e.What == evNothing)
            GetKeyEvent(e);
        if (e.What == evNothing)
            GetSystemEvent(e);
        char line[96];
        if (e.What == evKeyDown) {
            if (e.KeyCode == kbAltX)
                break;
            std::snprintf(line, sizeof line, "Key: code %04X shift %02X char U+%04X", e.KeyCode, e.KeyShift,
                          unsigned(e.UnicodeChar));
            std::u16string text = Ascii(line);
            if (e.UnicodeChar >= 0x20) {
                text += u" \"";
                text += char16_t(e.UnicodeChar);
                text += u"\"";
            }
            ShowEvent(text);
        } else if (e.What & evMouse) {
            std::snprintf(line, sizeof line, "Mouse: what %04X buttons %u at %d,%d%s", e.What, e.Buttons,
                          e.Where.X, e.Where.Y, e.Double ? " double" : "");
            ShowEvent(Ascii(line));
        } else if (e.What == evCommand && e.Command == cmScreenResized) {
            TVideoMode m{uint16_t(e.Id), e.InfoWord, true};
            SetVideoMode(m);
            Draw();
            ShowEvent(u"Screen resized.");
        } else if (e.What == evNothing) {
            GiveUpTimeSlice();
            continue;
        }
        DriverUpdateScreen(false);
    }
    DoneEvents();
    DoneScreenDriver();
    DoneKeyboard();
    return 0;
}
