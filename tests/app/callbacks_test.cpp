// Callbacks bound to commands and to button presses run where a command
// handler of the application would: after the command has gone through the
// views unhandled, in the order of the events; a view that handles the
// command keeps its callback from running. The status line takes its hint
// from a function of the help context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/msgbox.h"
#include "dialogs/button.h"
#include "dialogs/dialog.h"
#include "support/scripted_program.h"

using namespace korvane;
using namespace korvane::test;

namespace {

enum : uint16_t { cmFirst = 1001, cmSecond = 1002, cmTaken = 1003, cmPress = 1004 };

// Sees every command and key after the focused views and handles cmTaken.
class TRecorder : public TView {
public:
    TRecorder(std::vector<std::string>& log) : TView(TRect(0, 0, 0, 0)), log_(log)
    {
        Options |= ofPostProcess;
        EventMask |= evCommand | evKeyDown;
    }
    void HandleEvent(TEvent& event) override
    {
        if (event.What == evCommand)
            log_.push_back("view " + std::to_string(event.Command));
        else if (event.What == evKeyDown)
            log_.push_back("key");
        if (event.What == evCommand && event.Command == cmTaken)
            ClearEvent(event);
    }

private:
    std::vector<std::string>& log_;
};

TEST(Callbacks, CommandCallbacksRunAfterTheViewsInEventOrder)
{
    ProgramScene<> p;
    std::vector<std::string> log;
    p.program->Insert(new TRecorder(log));
    p.program->OnCommand(cmFirst, [&] {
        log.push_back("callback first");
        // Rebinding from inside a callback is safe and takes effect next time.
        p.program->OnCommand(cmFirst, [&] { log.push_back("callback first again"); });
    });
    p.program->OnCommand(cmTaken, [&] { log.push_back("callback taken"); });
    p.program->OnCommand(cmQuit, [&] { log.push_back("callback quit"); });
    p.program->OnCommand(cmSecond, [&] { log.push_back("callback second"); });
    p.program->OnCommand(cmSecond, nullptr); // unbound again
    p.program->Script({CommandEvent(cmFirst), KeyDown(u'x'), CommandEvent(cmTaken), CommandEvent(cmSecond),
                       CommandEvent(cmFirst), CommandEvent(cmQuit)});
    p.program->Do([&] { log.push_back("still running"); });
    p.program->Script(KeyDown(kbEsc));
    // Unbound, cmQuit ends the loop again.
    p.program->Do([&] { p.program->OnCommand(cmQuit, nullptr); });
    p.program->Script(CommandEvent(cmQuit));
    EXPECT_EQ(p.program->Execute(), cmQuit);
    EXPECT_EQ(log, (std::vector<std::string>{"view 1001", "callback first", "key", "view 1003", "view 1002",
                                             "view 1001", "callback first again", "view 1", "callback quit",
                                             "still running", "key", "view 1"}));
}

TEST(Callbacks, ButtonPressRunsAfterItsCommandPassedTheDialog)
{
    ProgramScene<> p;
    std::vector<std::string> log;
    auto* d = new TDialog(TRect(0, 0, 30, 8), u"Box");
    d->Insert(new TRecorder(log));
    auto* press = new TButton(TRect(2, 2, 14, 4), u"~P~ress", cmPress, bfNormal);
    auto* ok = new TButton(TRect(15, 2, 27, 4), u"O~K~", cmOK, bfDefault);
    press->OnPress = [&] { log.push_back("pressed"); };
    ok->OnPress = [&] { log.push_back("ok callback"); };
    d->Insert(press);
    d->Insert(ok);
    // Alt+P presses it; the dialog leaves cmPress alone, so the callback
    // runs in the dialog's loop, before the key after it. The dialog
    // handles cmOK itself (it ends), so OK's callback never runs.
    p.program->Script({KeyDown(GetAltCode(u'p')), KeyDown(u'y')});
    p.program->Do([&] { log.push_back("between"); });
    p.program->Script(KeyDown(GetAltCode(u'k')));
    EXPECT_EQ(p.program->ExecuteDialog(d, nullptr), cmOK);
    EXPECT_EQ(log, (std::vector<std::string>{"view 1004", "pressed", "key", "between", "view 10"}));
    EXPECT_FALSE(TakePressCallback(CommandEvent(cmOK)));
}

TEST(Callbacks, BroadcastButtonRunsRightAfterTheBroadcast)
{
    ProgramScene<> p;
    auto* d = new TDialog(TRect(0, 0, 30, 8), u"Box");
    auto* b = new TButton(TRect(2, 2, 14, 4), u"~P~ress", cmPress, bfBroadcast);
    int pressed = 0;
    b->OnPress = [&] { ++pressed; };
    d->Insert(b);
    b->Press();
    EXPECT_EQ(pressed, 1);
    TObject::Free(d);
}

TEST(Callbacks, StatusLineHintFollowsTheHelpContext)
{
    ProgramScene<> p;
    StatusLine->HintFunction = [](uint16_t ctx) { return ctx == 0 ? u"3 contacts" : u"other"; };
    StatusLine->DrawView();
    EXPECT_NE(p.screen.Text(24).find(u"│ 3 contacts"), std::u16string::npos) << ToUtf8(p.screen.Text(24));
    EXPECT_EQ(StatusLine->Hint(7), u"other");
    StatusLine->HintFunction = nullptr;
    EXPECT_EQ(StatusLine->Hint(0), u"");
}

} // namespace
