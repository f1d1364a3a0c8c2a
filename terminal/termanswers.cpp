#include "terminal/termanswers.h"

#include <cstdint>
#include <termios.h>

#include "terminal/bytesource.h"
#include "terminal/keyboard.h"
#include "terminal/profile.h"
#include "terminal/rowdiff.h"
#include "terminal/termdriver.h"
#include "terminal/termio.h"
#include "terminal/termquery.h"

namespace korvane {

namespace output {

namespace {

// Switched on at start-up after the terminal's answers: the kitty keyboard
// protocol's push and focus reports; undone at shut-down. Run-time state of
// the driver, put back by ForgetLearnedModes (at the start and the stop).
struct TLearnedModes {
    bool KittyPushed = false;
    bool FocusReportsOn = false;
};
TLearnedModes Lm;
bool& kittyPushed = Lm.KittyPushed;
bool& focusReportsOn = Lm.FocusReportsOn;

} // namespace

// What the update relies on beyond the family's table: whether erasing
// fills with the current background (the profile knows), and whether the
// terminal knows synchronized output (mode 2026) and left and right margins
// (mode 69), which it is asked in the query batch (terminal/termquery.h)
// with the rest of what the profile takes from answers. Only where the
// profile says the terminal answers mode requests, and only while the input
// does not echo, so that an answer never shows up on the screen. Then the
// kitty keyboard protocol where the terminal answered its query, and focus
// reports where the profile has them.
bool LearnTerminalFeatures()
{
    const TTerminalProfile& profile = TerminalProfile();
    backColourErase = TerminalKind == tmOrdinary && profile.BackColourErase;
    if (!profile.ModeRequests || TerminalKind != tmOrdinary)
        return false;
    termios t{};
    if (tcgetattr(TerminalInputFd, &t) != 0 || (t.c_lflag & ECHO))
        return false;
    TermWrite(kTerminalQueryBatch);
    AwaitTerminalAnswers(kTerminalQueryWaitMs);
    std::string on;
    if (profile.KittyKeyboard) {
        on += kKittyKeyboardPush;
        kittyPushed = true;
    }
    if (profile.WantsFocusReports()) {
        on += kFocusReportsOn;
        focusReportsOn = true;
    }
    if (on.empty())
        return false;
    TermWrite(on);
    return true;
}

std::string UnlearnBytes()
{
    std::string off;
    if (focusReportsOn)
        off += kFocusReportsOff;
    if (kittyPushed)
        off += kKittyKeyboardPop;
    return off;
}

void ForgetLearnedModes() { Lm = TLearnedModes{}; }

} // namespace output

void TerminalModeAnswer(unsigned mode, unsigned state) { TerminalProfileModeAnswer(mode, state); }

bool SynchronizedOutput() { return TerminalProfile().SynchronizedOutput; }
bool LeftRightMarginsUsable()
{
    const TTerminalProfile& profile = TerminalProfile();
    return profile.LeftRightMargins != 0 && profile.MarginsRequest;
}

void DecodeTerminalAnswer()
{
    // After "\e[?": parameter bytes, intermediate bytes, one final byte.
    unsigned params[2] = {0, 0};
    int index = 0;
    bool dollar = false;
    for (int length = 0; length < 64; ++length) {
        uint8_t c;
        if (!KeyboardReadByte(c, kTerminalAnswerWaitMs))
            return; // cut off: dropped
        if (c >= '0' && c <= '9') {
            if (index < 2 && params[index] < 100000)
                params[index] = params[index] * 10 + unsigned(c - '0');
        } else if (c == ';') {
            ++index;
        } else if (c >= 0x3C && c <= 0x3F) {
            // other parameter bytes: not part of an answer we asked for
            index = 2;
        } else if (c >= 0x20 && c <= 0x2F) {
            dollar = c == '$';
        } else if (c >= 0x40 && c <= 0x7E) {
            if (c == 'y' && dollar && index == 1)
                TerminalModeAnswer(params[0], params[1]);
            else if (c == 'u' && !dollar && index == 0)
                TerminalProfileKittyAnswer(params[0]);
            else if (c == 'c' && !dollar)
                TerminalProfileAttributesAnswer();
            return;
        } else {
            KeyboardPutBackByte(c); // not part of a control sequence
            return;
        }
    }
}

} // namespace korvane
