#pragma once
// A scripted byte source for the key reader: chunks of bytes with arrival
// times on a clock of its own. Waiting advances that clock instead of
// sleeping, so decoding that depends on pauses runs without a terminal and
// without real time passing. Used by the tests, the fuzzer and the
// benchmarks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/bytesource.h"
#include "terminal/keyboard.h"

namespace korvane {

class TScriptedInput {
public:
    // Appends a chunk that arrives pauseMs after the previous one (0: with
    // it, so both are taken by one read).
    void Add(std::string_view bytes, int pauseMs = 0);
    // Forgets all chunks and resets the clock.
    void Clear();

    // The source for SetKeyboardInputSource; valid while this object lives.
    TKeyboardInputSource Source();

    // Clock in milliseconds.
    int64_t Now() const { return now_; }
    // True when every byte has been handed out.
    bool Exhausted() const { return next_ >= chunks_.size(); }
    // Number of Read calls that returned data.
    size_t Reads() const { return reads_; }

    // After the last chunk a wait without limit finds the end of input; a
    // wait with a limit times out.
    ssize_t Read(uint8_t* buf, size_t count);
    int Wait(int timeoutMs);

private:
    struct Chunk {
        std::string bytes;
        int64_t at;
    };
    std::vector<Chunk> chunks_;
    size_t next_ = 0;   // chunk being handed out
    size_t offset_ = 0; // bytes of it already handed out
    int64_t now_ = 0;
    int64_t last_ = 0;  // arrival time of the last chunk added
    size_t reads_ = 0;
};

} // namespace korvane
