// The demo in tmux: a terminal resize while the mouse button is held on the
// test dialog's title row or on its scroll bar's thumb is fitted at once,
// before the button is released, and after it.
#include <gtest/gtest.h>

#include <string>

#include "demo/demo_pane.h"

using namespace korvane::test;

namespace {

// An SGR mouse report of the left button: pressed, moved while held, or
// released; x and y count from 1.
std::string Sgr(int code, int x, int y, char end = 'M')
{
    return "\x1b[<" + std::to_string(code) + ";" + std::to_string(x) + ";" + std::to_string(y) + end;
}

bool StatusOnLastRow(const Screen& s, size_t rows)
{
    return s.size() == rows && s[rows - 1].rfind(" F1 По пъ́тя", 0) == 0;
}

TEST(DemoDragResizeE2E, AResizeWhileTheButtonIsHeldIsFittedAtOnce)
{
    // The test dialog's title row is screen row 3 (1-based: 4); the thumb of
    // its horizontal bar (value 50 of 0..100) is at column 44, row 5.
    const struct {
        const char* name;
        int x, y, toX, toY;
    } cases[] = {
        {"title drag", 61, 4, 50, 6},
        {"thumb drag", 45, 6, 48, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DemoPane pane("xterm-256color", "C.UTF-8");
        Screen s;
        ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
        pane.Keys({"M-e", "Enter"}); // Window 3: the test dialog
        ASSERT_TRUE(pane.WaitFor([](const Screen& s) { return RowHas(s, 3, "테스트 대화 상자"); }, &s)) << Dump(s);

        pane.Type(Sgr(0, c.x, c.y));
        pane.Type(Sgr(32, c.toX, c.toY));
        pane.Resize(60, 20);
        EXPECT_TRUE(pane.WaitFor([](const Screen& s) { return StatusOnLastRow(s, 20); }, &s)) << Dump(s);
        pane.Type(Sgr(32, c.toX + 1, c.toY));
        pane.Type(Sgr(0, c.toX + 1, c.toY, 'm'));
        pane.Resize(70, 22);
        EXPECT_TRUE(pane.WaitFor([](const Screen& s) { return StatusOnLastRow(s, 22); }, &s)) << Dump(s);
        pane.Keys({"M-x"});
        EXPECT_EQ(pane.ExitStatus(), 0);
    }
}

} // namespace
