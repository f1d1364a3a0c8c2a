#pragma once
// One screen cell: an extended grapheme cluster, two colour indices and a
// set of text attributes.
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

enum TEnhancedVideoAttribute : uint16_t {
    evaBold = 0x001,
    evaFaint = 0x002,
    evaItalicized = 0x004,
    evaUnderlined = 0x008,
    evaBlinkSlow = 0x010,
    evaBlinkFast = 0x020,
    evaInverse = 0x040,
    evaInvisible = 0x080,
    evaCrossedOut = 0x100,
    evaDoublyUnderlined = 0x200,
};
using TEnhancedVideoAttributes = uint16_t; // bits 0..14

// Cells hold one UTF-16 code unit in place; any other text lives in a shared,
// reference-counted string. Equal texts share one string (they are kept in
// a table while in use), so equal cells have equal bytes wherever they were
// set from. The screen runs on one thread, so the count is a plain integer.
class TEnhancedVideoCell {
public:
    TEnhancedVideoCell() = default;
    TEnhancedVideoCell(const TEnhancedVideoCell& o) noexcept
        : attributes_(o.attributes_), fg_(o.fg_), bg_(o.bg_), data_(o.data_)
    {
        if (attributes_ & kStringBit)
            ++Str()->refs;
    }
    TEnhancedVideoCell(TEnhancedVideoCell&& o) noexcept
        : attributes_(o.attributes_), fg_(o.fg_), bg_(o.bg_), data_(o.data_)
    {
        o.attributes_ &= ~kStringBit;
        o.data_ = 0;
    }
    TEnhancedVideoCell& operator=(const TEnhancedVideoCell& o) noexcept
    {
        if (this == &o)
            return *this;
        if (o.attributes_ & kStringBit)
            ++o.Str()->refs;
        Release();
        attributes_ = o.attributes_;
        fg_ = o.fg_;
        bg_ = o.bg_;
        data_ = o.data_;
        return *this;
    }
    TEnhancedVideoCell& operator=(TEnhancedVideoCell&& o) noexcept
    {
        if (this != &o) {
            Release();
            attributes_ = o.attributes_;
            fg_ = o.fg_;
            bg_ = o.bg_;
            data_ = o.data_;
            o.attributes_ &= ~kStringBit;
            o.data_ = 0;
        }
        return *this;
    }
    ~TEnhancedVideoCell() { Release(); }

    TEnhancedVideoAttributes Attributes() const { return attributes_ & ~kStringBit; }
    void SetAttributes(TEnhancedVideoAttributes a)
    {
        attributes_ = uint16_t((attributes_ & kStringBit) | (a & ~kStringBit));
    }
    uint8_t ForegroundColor() const { return fg_; }
    uint8_t BackgroundColor() const { return bg_; }
    void SetForegroundColor(uint8_t c) { fg_ = c; }
    void SetBackgroundColor(uint8_t c) { bg_ = c; }

    // The cluster without copying; valid while the cell is unchanged.
    std::u16string_view TextView() const
    {
        if (attributes_ & kStringBit)
            return Str()->text;
        return std::u16string_view(&unit_, 1);
    }
    std::u16string Text() const { return std::u16string(TextView()); }
    // One code unit goes in place; any other length is held as a string.
    void SetText(std::u16string_view text)
    {
        if (text.size() == 1) {
            SetUnit(text[0]);
            return;
        }
        TClusterString* s = Acquire(text);
        Release();
        attributes_ |= kStringBit;
        data_ = reinterpret_cast<uintptr_t>(s);
    }
    void SetUnit(char16_t unit)
    {
        Release();
        data_ = unit;
    }
    // Shares another cell's text (no copy of the string).
    void SetTextFrom(const TEnhancedVideoCell& o)
    {
        if (o.attributes_ & kStringBit) {
            uintptr_t d = o.data_; // o may be this cell
            ++o.Str()->refs;
            Release();
            attributes_ |= kStringBit;
            data_ = d;
        } else {
            SetUnit(char16_t(o.data_));
        }
    }
    bool HoldsString() const { return attributes_ & kStringBit; }
    // True when the text is exactly the one code unit c.
    bool IsUnit(char16_t c) const
    {
        if (!(attributes_ & kStringBit))
            return data_ == c;
        return Str()->text.size() == 1 && Str()->text[0] == c;
    }
    // The first code unit of the text (0 for empty text).
    char16_t FirstUnit() const
    {
        if (!(attributes_ & kStringBit))
            return char16_t(data_);
        return Str()->text.empty() ? char16_t(0) : Str()->text[0];
    }

    // Foreground from bits 0..3, background from bits 4..6, blink from bit 7.
    void SetLegacyAttribute(uint8_t attr)
    {
        fg_ = attr & 0x0F;
        bg_ = (attr >> 4) & 0x07;
        attributes_ = uint16_t((attributes_ & kStringBit) | ((attr & 0x80) ? evaBlinkSlow : 0));
    }
    // The cell as an attribute byte; how attributes fold into colours
    // depends on whether the screen has colour.
    uint8_t LegacyAttribute(bool color) const;

    bool SameLook(const TEnhancedVideoCell& o) const
    {
        return fg_ == o.fg_ && bg_ == o.bg_ && ((attributes_ ^ o.attributes_) & ~kStringBit) == 0;
    }
    friend bool operator==(const TEnhancedVideoCell& a, const TEnhancedVideoCell& b)
    {
        if (!a.SameLook(b))
            return false;
        if (a.data_ == b.data_ && ((a.attributes_ ^ b.attributes_) & kStringBit) == 0)
            return true; // the same unit, or the same shared string
        if (!((a.attributes_ | b.attributes_) & kStringBit))
            return false;
        return a.TextView() == b.TextView();
    }

    // A key for hashing: equal cells give equal keys, whatever the storage
    // of their text.
    uint64_t HashKey() const
    {
        uint64_t look = uint64_t(attributes_ & ~kStringBit) | uint64_t(fg_) << 16 | uint64_t(bg_) << 24;
        if (!(attributes_ & kStringBit))
            return look | uint64_t(data_) << 32;
        std::u16string_view t = Str()->text;
        if (t.size() == 1)
            return look | uint64_t(t[0]) << 32;
        uint64_t h = 0xCBF29CE484222325ull ^ t.size();
        for (char16_t u : t)
            h = (h ^ u) * 0x100000001B3ull;
        return look ^ (h << 26) ^ (uint64_t(1) << 63);
    }
    // True when both cells have the same bytes: the same look, storage and
    // unit or shared string.
    bool SameBytes(const TEnhancedVideoCell& o) const
    {
        return attributes_ == o.attributes_ && fg_ == o.fg_ && bg_ == o.bg_ && data_ == o.data_;
    }

    // Strings kept for cells, in use or waiting to be swept (for tests).
    static size_t ClusterStringsHeld();

    // Builds a cell whose one-unit text is held as a string; only for
    // checking that storage does not change equality.
    static TEnhancedVideoCell WithStringStorage(std::u16string_view text);

private:
    static constexpr uint16_t kStringBit = 0x8000;
    struct TClusterString {
        int refs;
        std::u16string text;
    };
    TClusterString* Str() const { return reinterpret_cast<TClusterString*>(data_); }
    // The shared string holding text, with one more reference.
    static TClusterString* Acquire(std::u16string_view text);
    // Called when a string is no longer held by any cell.
    static void Discard(TClusterString* s);
    void Release()
    {
        if (attributes_ & kStringBit) {
            TClusterString* s = Str();
            if (--s->refs == 0)
                Discard(s);
            attributes_ &= ~kStringBit;
        }
        data_ = 0;
    }

    // Every byte of a cell is defined, so two cells with the same bytes are
    // equal and rows can be compared with memcmp.
    uint16_t attributes_ = 0;
    uint8_t fg_ = 0;
    uint8_t bg_ = 0;
    [[maybe_unused]] uint32_t reserved_ = 0; // padding, kept zero for memcmp
    // The code unit (zero-extended, so unit_ reads it on this little-endian
    // layout), or the TClusterString* when bit 15 is set.
    union {
        uintptr_t data_ = 0;
        char16_t unit_;
    };
};

// Columns a cell takes: 1, or 2 for a wide cluster (a single code unit
// below U+1100 is narrow without a width lookup).
int CellWidth(const TEnhancedVideoCell& c);

static_assert(sizeof(TEnhancedVideoCell) == 16);
static_assert(std::endian::native == std::endian::little, "cells keep their code unit in the low bytes");

} // namespace korvane
