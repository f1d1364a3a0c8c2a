#pragma once
// A program object over an in-memory screen, for tests of the application
// layer: the real TProgram (menu bar, desktop, status line, palettes) with
// its events taken from a script instead of the drivers. Script steps are
// events or actions; before an action runs, the program idles once, as the
// real one does when its input has run out, so an action sees the screen
// the terminal would show. When the script has run dry the innermost modal
// loop is ended with cmCancel and a test failure reported.
//
// Header-only: only the application layer's tests include it.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <initializer_list>
#include <utility>

#include "app/msgtext.h"
#include "app/program.h"
#include "dialogs/dialogstate.h"
#include "drivers/postevent.h"
#include "drivers/screen.h"
#include "support/screen_fixture.h"
#include "views/commandset.h"

namespace korvane::test {

class TScriptedProgram : public TProgram {
public:
    TScriptedProgram() = default;

    void Script(std::initializer_list<TEvent> events)
    {
        for (const TEvent& e : events)
            steps_.push_back({e, nullptr});
    }
    void Script(const TEvent& e) { steps_.push_back({e, nullptr}); }
    void Do(std::function<void()> action) { steps_.push_back({TEvent(), std::move(action)}); }
    size_t Remaining() const { return steps_.size(); }

    void GetEvent(TEvent& event) override
    {
        if (PendingEvent.What != evNothing) {
            event = PendingEvent;
            PendingEvent.What = evNothing;
            return;
        }
        // As the real loop does: due timers, then one posted event.
        DeliverTimers();
        if (TakePostedEvent(event))
            return;
        while (!steps_.empty()) {
            Step step = std::move(steps_.front());
            steps_.pop_front();
            if (step.action) {
                Idle();
                step.action();
                continue;
            }
            event = step.event;
            return;
        }
        event.What = evNothing;
        Idle();
        if (dry_++ == 0)
            ADD_FAILURE() << "the scripted events ran out";
        if (dry_ > 10000)
            std::abort(); // a loop that never ends
        if (TGroup* top = dynamic_cast<TGroup*>(TopView()))
            top->EndState = top == this ? uint16_t(cmQuit) : uint16_t(cmCancel);
    }

    // The idle step without its pause.
    void Idle() override
    {
        if (StatusLine)
            StatusLine->Update();
        if (CommandSetChanged) {
            CommandSetChanged = false;
            Message(this, evBroadcast, cmCommandSetChanged, nullptr);
        }
    }

private:
    struct Step {
        TEvent event;
        std::function<void()> action;
    };
    std::deque<Step> steps_;
    int dry_ = 0;
};

// A memory screen with a scripted program of its size on it, views made by
// InitViews and the message-box texts loaded; the globals the program sets
// are put back afterwards, the view layer's, the program's and the dialogs'
// state as at program start.
template <class Program = TScriptedProgram>
class ProgramScene {
public:
    ProgramScene(int columns = 80, int rows = 25) : screen(columns, rows)
    {
        savedWidth_ = DriverScreenWidth;
        savedHeight_ = DriverScreenHeight;
        savedColor_ = ScreenColor;
        DriverScreenWidth = uint16_t(columns);
        DriverScreenHeight = uint16_t(rows);
        ScreenColor = true;
        PendingEvent.What = evNothing;
        program = new Program;
        program->InitViews();
        InitMsgBox(); // as the application's constructor does
    }
    ~ProgramScene()
    {
        TObject::Free(program);
        PendingEvent.What = evNothing;
        DriverScreenWidth = savedWidth_;
        DriverScreenHeight = savedHeight_;
        ScreenColor = savedColor_;
        ResetViewState();
        ResetProgramState();
        ResetDialogState();
    }
    ProgramScene(const ProgramScene&) = delete;
    ProgramScene& operator=(const ProgramScene&) = delete;

    // The whole screen as row texts.
    std::vector<std::u16string> Texts() const
    {
        std::vector<std::u16string> rows;
        for (int y = 0; y < ScreenHeight; ++y)
            rows.push_back(screen.Text(y));
        return rows;
    }

    CommandStateGuard guard;
    MemoryScreen screen;
    Program* program;

private:
    uint16_t savedWidth_ = 0, savedHeight_ = 0;
    bool savedColor_ = false;
};

} // namespace korvane::test
