#pragma once
// Shared set-up for the keyboard and mouse tests: a scripted byte source in
// place of the terminal, the terminal output captured on a pseudo-terminal, and TERM,
// LANG and the other variables put back afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "terminal/bytesource.h"
#include "terminal/inputscript.h"
#include "terminal/keyboard.h"
#include "terminal/mouse.h"
#include "terminal/profile.h"
#include "terminal/termio.h"

namespace korvane::testing {

class TEnvVar {
public:
    explicit TEnvVar(const char* name) : name_(name)
    {
        if (const char* v = std::getenv(name))
            saved_ = v;
    }
    ~TEnvVar()
    {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }
    void Set(const char* value)
    {
        if (value)
            setenv(name_, value, 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedIn_ = TerminalInputFd;
        savedOut_ = TerminalOutputFd;
        nullFd_ = open("/dev/null", O_RDWR);
        ASSERT_GE(nullFd_, 0);
        // The output is a terminal (its set-up bytes only go to one), read
        // back at the master side; output processing off so bytes pass as
        // they are.
        ASSERT_EQ(openpty(&outPipe_[0], &outPipe_[1], nullptr, nullptr, nullptr), 0);
        termios raw{};
        tcgetattr(outPipe_[1], &raw);
        raw.c_oflag &= ~tcflag_t(OPOST);
        tcsetattr(outPipe_[1], TCSANOW, &raw);
        fcntl(outPipe_[0], F_SETFL, O_NONBLOCK);
        fcntl(outPipe_[1], F_SETFL, O_NONBLOCK);
        TerminalInputFd = nullFd_; // not a terminal: no raw mode
        TerminalOutputFd = outPipe_[1];
        savedPrefixes_[0] = AltPrefix;
        savedPrefixes_[1] = CtrlPrefix;
        savedPrefixes_[2] = ShiftPrefix;
        // Whatever an earlier test left: the input as at program start.
        ResetMouseState();
        ResetKeyboardState();
        ResetTerminalProfile();
    }

    void TearDown() override
    {
        ResetMouseState();
        ResetKeyboardState();
        ResetTerminalProfile();
        TerminalInputFd = savedIn_;
        TerminalOutputFd = savedOut_;
        close(nullFd_);
        close(outPipe_[0]);
        close(outPipe_[1]);
        AltPrefix = savedPrefixes_[0];
        CtrlPrefix = savedPrefixes_[1];
        ShiftPrefix = savedPrefixes_[2];
    }

    // Starts the keyboard (and the mouse) on the scripted input.
    void StartKeyboard(const char* term = "xterm-256color", const char* lang = "en_US.UTF-8")
    {
        term_.Set(term);
        lang_.Set(lang);
        source_ = script_.Source();
        SetKeyboardInputSource(&source_);
        InitKeyboard();
    }

    void StartMouse(const char* term = "xterm-256color", const char* lang = "en_US.UTF-8")
    {
        colorterm_.Set(nullptr);
        sgr_.Set(nullptr);
        korvaneSgr_.Set(nullptr);
        StartKeyboard(term, lang);
        InitMouse();
    }

    // Decodes everything that is waiting; keys in order (no-key results of
    // reports and answers left out).
    std::vector<TEnhancedKeyEvent> DrainKeys()
    {
        std::vector<TEnhancedKeyEvent> keys;
        for (int guard = 0; guard < 100000; ++guard) {
            if (!KeyboardInputPending()) {
                // Let the scripted clock run on to the next chunk.
                if (script_.Exhausted() || !WaitForInput(60000))
                    break;
                continue;
            }
            TEnhancedKeyEvent e = GetEnhancedKeyEvent();
            if (!(e == NilEnhancedKeyEvent))
                keys.push_back(e);
        }
        return keys;
    }

    std::vector<TMouseEvent> DrainMouse()
    {
        std::vector<TMouseEvent> events;
        TMouseEvent e;
        while (PollTerminalMouseEvent(e)) {
            GetTerminalMouseEvent(e);
            events.push_back(e);
        }
        return events;
    }

    // What was written to the terminal since the last call.
    std::string Output()
    {
        std::string out;
        char buf[512];
        ssize_t n;
        while ((n = read(outPipe_[0], buf, sizeof buf)) > 0)
            out.append(buf, size_t(n));
        return out;
    }

    TScriptedInput script_;
    TKeyboardInputSource source_;
    TEnvVar term_{"TERM"};
    TEnvVar lang_{"LANG"};
    TEnvVar colorterm_{"COLORTERM"};
    TEnvVar sgr_{"ZEM_DISABLE_SGR_EXT_MODE_MOUSE"};
    TEnvVar korvaneSgr_{"KORVANE_DISABLE_SGR_MOUSE"};
    int nullFd_ = -1;
    int outPipe_[2] = {-1, -1};
    int savedIn_ = 0;
    int savedOut_ = 1;
    uint8_t savedPrefixes_[3] = {};
};

} // namespace korvane::testing
