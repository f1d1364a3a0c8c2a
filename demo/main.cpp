// Screen check: starts the screen, draws mixed-script text in 16 and 256
// colours, waits for a key and restores the terminal.
#include <cstdio>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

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
    Put(2, 21, u"Press any key to leave.", 14, 1);
    CursorX = 0;
    CursorY = 0;
}

} // namespace

int main()
{
    InitEnhancedVideo();
    if (ErrorCode != 0) {
        std::puts("Video initialization failed.");
        return 1;
    }
    termios saved{}, raw{};
    bool haveSaved = tcgetattr(TerminalInputFd, &saved) == 0;
    if (haveSaved) {
        raw = saved;
        cfmakeraw(&raw);
        raw.c_oflag = saved.c_oflag;
        tcsetattr(TerminalInputFd, TCSANOW, &raw);
    }
    SetCursorType(crHidden);
    Draw();
    UpdateScreen(false);
    pollfd p{TerminalInputFd, POLLIN, 0};
    while (poll(&p, 1, -1) < 0) {
    }
    char byte;
    (void)!read(TerminalInputFd, &byte, 1);
    ClearScreen();
    DoneEnhancedVideo();
    if (haveSaved)
        tcsetattr(TerminalInputFd, TCSANOW, &saved);
    return 0;
}
