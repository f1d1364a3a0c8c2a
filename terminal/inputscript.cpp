/*
 * Plays back queued chunks of bytes as keyboard input on a simulated clock. Add stamps each chunk
 * with an arrival time, Wait moves the clock towards the next one, and Read hands out what has
 * arrived. Source passes these on as callbacks with the object as their context.
 */
#include "terminal/inputscript.h"

#include <algorithm>
#include <cstring>

namespace korvane {

void TScriptedInput::Add(std::string_view bytes, int pauseMs)
{
    if (pauseMs < 0)
        pauseMs = 0;
    // Comes before the empty check, so an empty chunk still lengthens the pause before the next
    // one.
    last_ += pauseMs;
    if (bytes.empty())
        return;
    chunks_.push_back(Chunk{std::string(bytes), last_});
}

void TScriptedInput::Clear()
{
    chunks_.clear();
    next_ = 0;
    offset_ = 0;
    now_ = 0;
    last_ = 0;
    reads_ = 0;
}

ssize_t TScriptedInput::Read(uint8_t* buf, size_t count)
{
    if (Exhausted())
        return 0;
    Chunk& c = chunks_[next_];
    if (c.at > now_)
        now_ = c.at; // a blocking read waits for the chunk
    size_t n = std::min(count, c.bytes.size() - offset_);
    std::memcpy(buf, c.bytes.data() + offset_, n);
    offset_ += n;
    // Chunks that have arrived by now are taken by the same read.
    while (offset_ == chunks_[next_].bytes.size()) {
        ++next_;
        offset_ = 0;
        // A full buffer stops here with offset_ at 0, leaving the next chunk whole for a later
        // read.
        if (Exhausted() || chunks_[next_].at > now_ || n == count)
            break;
        Chunk& more = chunks_[next_];
        size_t m = std::min(count - n, more.bytes.size());
        std::memcpy(buf + n, more.bytes.data(), m);
        n += m;
        offset_ = m;
    }
    ++reads_;
    return ssize_t(n);
}

int TScriptedInput::Wait(int timeoutMs)
{
    if (Exhausted()) {
        if (timeoutMs < 0)
            return 1; // end of input
        now_ += timeoutMs;
        return 0;
    }
    int64_t at = chunks_[next_].at;
    if (at <= now_)
        return 1;
    // With the clock at 20 and a chunk due at 50, a timeout of 30 answers 1 at 50; 29 answers 0 at
    // 49.
    if (timeoutMs < 0 || at <= now_ + timeoutMs) {
        now_ = at;
        return 1;
    }
    now_ += timeoutMs;
    return 0;
}

namespace {

ssize_t ScriptRead(void* context, uint8_t* buf, size_t count)
{
    return static_cast<TScriptedInput*>(context)->Read(buf, count);
}

int ScriptWait(void* context, int timeoutMs)
{
    return static_cast<TScriptedInput*>(context)->Wait(timeoutMs);
}

int64_t ScriptNow(void* context) { return static_cast<TScriptedInput*>(context)->Now(); }

} // namespace

TKeyboardInputSource TScriptedInput::Source()
{
    TKeyboardInputSource s;
    s.Read = ScriptRead;
    s.Wait = ScriptWait;
    s.Now = ScriptNow;
    s.Context = this;
    return s;
}

} // namespace korvane
