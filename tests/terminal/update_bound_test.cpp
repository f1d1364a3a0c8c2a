// The lower bound of bench/least_bytes.h is a bound: the screen driver never
// sends fewer bytes for a frame, on the comparison benchmark's frame sets
// and on adversarial ones (a row moving every frame, scrolls up and down
// by turns, one changed cell in every row).
#include <gtest/gtest.h>

#include <string>

#include "output_fixture.h"
#include "bench/frame_sets.h"
#include "support/pty_terminal.h"
#include "support/vterm_terminal.h"
#include "terminal/termdriver.h"
#include "terminal/video.h"

using namespace korvane;
using bench::Cell;
using bench::LowerBoundBytes;
using bench::Screen;

TEST(UpdateLowerBound, CountsWhatNoShiftOrEraseCanMake)
{
    const int w = 8, h = 3;
    auto screen = [&](const char16_t* rows[3]) {
        Screen s(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                s[size_t(y) * w + size_t(x)].text = std::u16string(1, rows[y][x]);
        return s;
    };
    const char16_t* base[3] = {u"abcdefgh", u"        ", u"ijklmnop"};
    struct Case {
        const char* name;
        const char16_t* rows[3];
        size_t bound;
    } cases[] = {
        {"unchanged", {u"abcdefgh", u"        ", u"ijklmnop"}, 0},
        {"rows swapped: shifts can do it", {u"ijklmnop", u"        ", u"abcdefgh"}, 1},
        {"blanked: erasing can do it", {u"        ", u"        ", u"ijklmnop"}, 1},
        {"one new letter", {u"abcdefgh", u"   z    ", u"ijklmnop"}, 1},
        {"a run of one letter: a print and a repeat", {u"abcdefgh", u"zzzzzzzz", u"ijklmnop"}, 4},
        {"two letters", {u"abcdefgh", u"  zy    ", u"ijklmnop"}, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bound, LowerBoundBytes(screen(base), screen(const_cast<const char16_t**>(c.rows)), w, h))
            << c.name;
    // Looks: each one printed cells are in needs the rendition set, but one.
    Screen now = screen(base);
    now[size_t(w) + 1].text = u"z";
    now[size_t(w) + 1].fg = 2;
    now[size_t(w) + 3].text = u"y";
    now[size_t(w) + 3].bg = 4;
    EXPECT_EQ(2u + 4u, LowerBoundBytes(screen(base), now, w, h));
    // A wide cluster's UTF-8 bytes.
    now = screen(base);
    now[size_t(w)].text = u"打";
    now[size_t(w) + 1].filler = true;
    EXPECT_EQ(3u, LowerBoundBytes(screen(base), now, w, h));
}

TEST(UpdateLowerBound, TheDriverNeverSendsLessOnAnyFrameSet)
{
    test::ScopedEnv term("TERM", "xterm-256color"), lang("LANG", "C.UTF-8");
    // The sets are drawn for screens 240 columns wide and 40 rows or more.
    for (const auto& size : {std::pair{240, 40}, std::pair{240, 61}}) {
        bench::W = size.first;
        bench::H = size.second;
        test::OutputStateGuard output;
        test::DrainedPty pty(bench::W, bench::H);
        InitEnhancedVideo();
        ASSERT_EQ(bench::W, ScreenWidth);
        ASSERT_EQ(bench::H, ScreenHeight);
        pty.Collect();
        Screen previous(size_t(bench::W) * size_t(bench::H));
        for (const bench::FrameSet& set : bench::MakeFrameSets(previous)) {
            int frame = 0;
            for (const bench::Frame& f : set.frames) {
                bench::DrawKorvane(previous, f.screen);
                UpdateScreen(false);
                const size_t sent = pty.Collect().size();
                EXPECT_GE(sent, LowerBoundBytes(previous, f.screen, bench::W, bench::H))
                    << set.name << ", frame " << frame << " at " << bench::W << " x " << bench::H;
                previous = f.screen;
                ++frame;
            }
        }
        DoneEnhancedVideo();
    }
    bench::W = 240;
    bench::H = 60;
}
