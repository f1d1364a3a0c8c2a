#pragma once
// A root group for menu and status-line tests: an exposed, modal group that
// draws into its own cell buffer and reads events from a script (use it
// with a MemoryScreen, so that screen updates reach no terminal). Script
// steps are events or actions run when the step is reached (to look at the
// screen in the middle of a modal run). PutEvent keeps one event, like the
// application's put-back slot.

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <string>

#include "drivers/event.h"
#include "support/screen_fixture.h"
#include "views/group.h"

namespace korvane::test {

inline TEvent Key(uint16_t keyCode, char16_t unicode = 0)
{
    TEvent e;
    e.What = evKeyDown;
    e.KeyCode = keyCode;
    e.UnicodeChar = unicode ? unicode : char16_t(keyCode & 0xFF);
    e.KeyShift = 0;
    return e;
}

// A wheel step's press or release as the event layer delivers it: only the
// wheel bit.
inline TEvent Wheel(uint32_t what, int x, int y, uint8_t wheel)
{
    TEvent e = Mouse(what, x, y);
    e.Buttons = wheel;
    return e;
}

inline TEvent Command(uint16_t command, uint32_t what = evCommand)
{
    TEvent e;
    e.What = what;
    e.Command = command;
    e.InfoPtr = nullptr;
    return e;
}

class TScriptRoot : public TGroup {
public:
    TScriptRoot(int width, int height)
        : TGroup(TRect(0, 0, width, height)), cells(size_t(width * height))
    {
        Buffer = &cells;
        State |= sfExposed | sfSelected | sfFocused | sfActive | sfModal;
    }

    TEnhancedVideoBuf cells;
    struct Step {
        bool isAction;
        TEvent event;
        std::function<void()> action;
    };
    std::deque<Step> script;
    bool hasPending = false;
    TEvent pending;
    int ranOut = 0;

    void Push(const TEvent& e) { script.push_back({false, e, nullptr}); }
    void Do(std::function<void()> f) { script.push_back({true, TEvent(), std::move(f)}); }

    void GetEvent(TEvent& e) override
    {
        if (hasPending) {
            e = pending;
            hasPending = false;
            return;
        }
        while (!script.empty()) {
            Step s = script.front();
            script.pop_front();
            if (s.isAction) {
                s.action();
                continue;
            }
            e = s.event;
            return;
        }
        // Out of script inside a modal run: fail, then release every loop
        // (mouse loops end on a release, menus on Esc).
        if (ranOut == 0)
            ADD_FAILURE() << "event script ran out during a modal run";
        if (++ranOut > 1000)
            std::abort();
        e = (ranOut & 1) ? Mouse(evMouseUp, -100, -100, 0) : Key(kbEsc);
    }

    void PutEvent(TEvent& e) override
    {
        pending = e;
        hasPending = true;
    }

    // Takes the put-back event, if any.
    bool TakePending(TEvent& e)
    {
        if (!hasPending)
            return false;
        e = pending;
        hasPending = false;
        return true;
    }

    const TEnhancedVideoCell& Cell(int x, int y) const { return cells[size_t(y * Size.X + x)]; }
    uint8_t Attr(int x, int y) const
    {
        const TEnhancedVideoCell& c = Cell(x, y);
        return uint8_t(c.ForegroundColor() | (c.BackgroundColor() << 4));
    }
    // The text of columns x .. x + count - 1 of row y (a wide cluster's
    // second cell adds nothing).
    std::u16string Text(int y, int x = 0, int count = -1) const
    {
        if (count < 0)
            count = Size.X - x;
        std::u16string s;
        for (int i = x; i < x + count; ++i) {
            const TEnhancedVideoCell& c = Cell(i, y);
            if (!c.IsUnit(0))
                s += c.TextView();
        }
        return s;
    }
    // Routes one event through the root as the application loop would.
    TEvent Route(TEvent e)
    {
        HandleEvent(e);
        return e;
    }
    // The put-back slot holds exactly this command.
    void ExpectCommand(uint16_t command)
    {
        TEvent e;
        ASSERT_TRUE(TakePending(e)) << "no command was put back";
        EXPECT_EQ(e.What, evCommand);
        EXPECT_EQ(e.Command, command);
        EXPECT_EQ(e.InfoPtr, nullptr);
    }
    void ExpectNothingPending()
    {
        TEvent e;
        EXPECT_FALSE(TakePending(e)) << "unexpected event " << e.What;
    }
    // Marks every cell of rows y0 .. y1 - 1 with '#', to see what is redrawn.
    void Scribble(int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < Size.X; ++x)
                cells[size_t(y * Size.X + x)].SetText(u"#");
    }
};

} // namespace korvane::test
