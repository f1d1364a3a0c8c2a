#pragma once
// The set of enabled commands: codes 0..255, one bit each. Codes from 256 up
// are never members and always count as enabled.
#include <cstdint>
#include <initializer_list>

namespace korvane {

class TCommandSet {
public:
    constexpr TCommandSet() = default;
    constexpr TCommandSet(std::initializer_list<uint32_t> commands)
    {
        for (uint32_t c : commands)
            Enable(c);
    }
    // Every command 0..255.
    static constexpr TCommandSet All()
    {
        TCommandSet s;
        for (uint8_t& b : s.bits_)
            b = 0xFF;
        return s;
    }

    // Membership; false for codes above 255.
    constexpr bool Has(uint32_t command) const
    {
        return command < 256 && (bits_[command >> 3] & (1u << (command & 7)));
    }
    constexpr bool Contains(uint32_t command) const { return Has(command); }
    // Codes above 255 are ignored.
    constexpr void Enable(uint32_t command)
    {
        if (command < 256)
            bits_[command >> 3] |= uint8_t(1u << (command & 7));
    }
    constexpr void Disable(uint32_t command)
    {
        if (command < 256)
            bits_[command >> 3] &= uint8_t(~(1u << (command & 7)));
    }
    // Inclusive range; the part above 255 is ignored.
    void EnableRange(uint32_t from, uint32_t to);
    void DisableRange(uint32_t from, uint32_t to);

    void Enable(const TCommandSet& s);
    void Disable(const TCommandSet& s);
    bool IsEmpty() const;

    TCommandSet& operator+=(uint32_t command) { Enable(command); return *this; }
    TCommandSet& operator-=(uint32_t command) { Disable(command); return *this; }
    TCommandSet& operator+=(const TCommandSet& s) { Enable(s); return *this; }
    TCommandSet& operator-=(const TCommandSet& s) { Disable(s); return *this; }
    TCommandSet& operator&=(const TCommandSet& s);
    friend TCommandSet operator+(TCommandSet a, const TCommandSet& b) { return a += b; }
    friend TCommandSet operator-(TCommandSet a, const TCommandSet& b) { return a -= b; }
    friend TCommandSet operator&(TCommandSet a, const TCommandSet& b) { return a &= b; }
    friend bool operator==(const TCommandSet& a, const TCommandSet& b);

    // The 32 bytes: bit n of byte n / 8 (least significant first) is command n.
    const uint8_t* Bytes() const { return bits_; }

private:
    uint8_t bits_[32] = {};
};

// The enabled commands: at start-up everything except cmClose, cmZoom,
// cmResize, cmNext and cmPrev.
extern TCommandSet& CurCommandSet;
// Set when CurCommandSet changed since the last cmCommandSetChanged
// broadcast; the application's idle step clears it.
extern bool& CommandSetChanged;
// Puts the start-up set back (every command enabled but the five window
// commands) and clears CommandSetChanged.
void ResetCommandSet();

// True for codes above 255 and for members of CurCommandSet.
bool CommandEnabled(uint32_t command);
void EnableCommands(const TCommandSet& commands);
void DisableCommands(const TCommandSet& commands);
void SetCommands(const TCommandSet& commands);
void GetCommands(TCommandSet& commands);
void SetCmdState(const TCommandSet& commands, bool enable);

} // namespace korvane
