#pragma once
// Colour values of cells: the terminal's own default, a palette index
// (0..15 the sixteen colours in PC order, 16..255 the 256-colour palette)
// or a 24-bit RGB colour; their down-conversion to smaller palettes; and
// the colour theme that gives application palette entries RGB colours.
#include <array>
#include <cstdint>

namespace korvane {

// A colour as one 32-bit code: bits 0..23 the value, bits 24..25 the kind.
// Index codes are the index itself, so a code below 256 is an index.
struct TColour {
    enum TKind : uint8_t { ckIndex = 0, ckRgb = 1, ckDefault = 2 };
    uint32_t Code = 0;

    static constexpr TColour Index(uint8_t i) { return TColour{i}; }
    static constexpr TColour Rgb(uint8_t r, uint8_t g, uint8_t b)
    {
        return TColour{uint32_t(ckRgb) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b};
    }
    static constexpr TColour Rgb(uint32_t rgb) { return TColour{uint32_t(ckRgb) << 24 | (rgb & 0xFFFFFF)}; }
    static constexpr TColour Default() { return TColour{uint32_t(ckDefault) << 24}; }

    constexpr TKind Kind() const { return TKind(Code >> 24); }
    constexpr bool IsIndex() const { return Code < 256; }
    constexpr bool IsRgb() const { return Kind() == ckRgb; }
    constexpr bool IsDefault() const { return Kind() == ckDefault; }
    constexpr uint8_t IndexValue() const { return uint8_t(Code); }
    constexpr uint32_t RgbValue() const { return Code & 0xFFFFFF; }
    constexpr uint8_t Red() const { return uint8_t(Code >> 16); }
    constexpr uint8_t Green() const { return uint8_t(Code >> 8); }
    constexpr uint8_t Blue() const { return uint8_t(Code); }
    constexpr bool operator==(const TColour&) const = default;
};

// The RGB value a palette index shows as (xterm's default palette; the
// sixteen in PC order: bit 0 blue, 1 green, 2 red, 3 bright).
uint32_t PaletteRgb(uint8_t index);
// The nearest entry of the 6x6x6 cube and the grey ramp (16..255).
uint8_t Nearest256(uint32_t rgb);
// The nearest of the sixteen colours (PC order), or of the first eight when
// `bright` is false.
uint8_t Nearest16(uint32_t rgb, bool bright = true);
// A colour as a PC index for screens of sixteen colours (a background among
// the first eight); the default foreground is light grey and the default
// background black.
uint8_t Colour16(TColour c, bool foreground);

// An application colour table: gives the cells of an attribute byte (the
// byte a view's palette resolves to) an RGB foreground and background.
class TColourTheme {
public:
    struct TEntry {
        bool set = false;
        TColour fg, bg;
    };
    void Set(uint8_t attr, TColour fg, TColour bg) { entries_[attr] = TEntry{true, fg, bg}; }
    void Clear(uint8_t attr) { entries_[attr] = TEntry{}; }
    void ClearAll() { entries_ = {}; }
    const TEntry& Entry(uint8_t attr) const { return entries_[attr]; }

private:
    std::array<TEntry, 256> entries_{};
};

// The theme cells take their colours from when set by attribute byte;
// nullptr (the default) for none. The program keeps the theme alive while
// it is in force.
extern const TColourTheme* ActiveColourTheme;
inline void SetColourTheme(const TColourTheme* theme) { ActiveColourTheme = theme; }

} // namespace korvane
