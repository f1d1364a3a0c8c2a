#include "terminal/termquery.h"

#include <cstdint>

#include "terminal/bytesource.h"
#include "terminal/controlsequence.h"
#include "terminal/keycodes.h"
#include "terminal/profile.h"
#include "terminal/termdriver.h"

namespace korvane {

namespace {

// Gives back the bytes read, the last one read first.
void GiveBack(const uint8_t* bytes, int n)
{
    while (n > 0)
        KeyboardPutBackByte(bytes[--n]);
}

// One answer at the front of the input: true when it was one (and taken),
// false when the bytes were given back.
bool TakeAnswer(int waitMs)
{
    uint8_t b[3];
    if (!KeyboardReadByte(b[0], waitMs))
        return false;
    if (b[0] != kEscByte || !KeyboardReadByte(b[1], SequenceWaitMs)) {
        GiveBack(b, 1);
        return false;
    }
    if (b[1] == 'P') {
        // A device control string (XTVERSION's answer), or Alt+P.
        if (SkipDeviceControlString())
            return true;
        GiveBack(b, 2);
        return false;
    }
    if (b[1] != '[' || !KeyboardReadByte(b[2], SequenceWaitMs)) {
        GiveBack(b, 2);
        return false;
    }
    if (b[2] != '?') {
        GiveBack(b, 3);
        return false;
    }
    DecodeTerminalAnswer();
    return true;
}

} // namespace

void AwaitTerminalAnswers(int waitMs)
{
    const int64_t end = KeyboardClockMs() + waitMs;
    while (!TerminalProfile().AttributesAnswered) {
        const int64_t left = end - KeyboardClockMs();
        if (left <= 0 || !TakeAnswer(int(left)))
            return;
    }
}

} // namespace korvane
