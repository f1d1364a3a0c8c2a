#pragma once
// One screen cell: an extended grapheme cluster, two colour indices and a
// set of text attributes.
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
// reference-counted string. The screen runs on one thread, so the count is
// a plain integer.
class TEnhancedVideoCell {
public:
    TEnhancedVideoCell() = default;
    TEnhancedVideoCell(const TEnhancedVideoCell& o) noexcept
        : attributes_(o.attributes_), fg_(o.fg_), bg_(o.bg_)
    {
        if (attributes_ & kStringBit) {
            str_ = o.str_;
            ++str_->refs;
        } else {
            unit_ = o.unit_;
        }
    }
    TEnhancedVideoCell(TEnhancedVideoCell&& o) noexcept
        : attributes_(o.attributes_), fg_(o.fg_), bg_(o.bg_)
    {
        if (attributes_ & kStringBit) {
            str_ = o.str_;
            o.attributes_ &= ~kStringBit;
            o.unit_ = 0;
        } else {
            unit_ = o.unit_;
        }
    }
    TEnhancedVideoCell& operator=(const TEnhancedVideoCell& o) noexcept
    {
        if (this == &o)
            return *this;
        if (o.attributes_ & kStringBit)
            ++o.str_->refs;
        Release();
        attributes_ = o.attributes_;
        fg_ = o.fg_;
        bg_ = o.bg_;
        if (attributes_ & kStringBit)
            str_ = o.str_;
        else
            unit_ = o.unit_;
        return *this;
    }
    TEnhancedVideoCell& operator=(TEnhancedVideoCell&& o) noexcept
    {
        if (this != &o) {
            Release();
            attributes_ = o.attributes_;
            fg_ = o.fg_;
            bg_ = o.bg_;
            if (attributes_ & kStringBit) {
                str_ = o.str_;
                o.attributes_ &= ~kStringBit;
                o.unit_ = 0;
            } else {
                unit_ = o.unit_;
            }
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
            return str_->text;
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
        TClusterString* s = new TClusterString{1, std::u16string(text)};
        Release();
        attributes_ |= kStringBit;
        str_ = s;
    }
    void SetUnit(char16_t unit)
    {
        Release();
        unit_ = unit;
    }
    // Shares another cell's text (no copy of the string).
    void SetTextFrom(const TEnhancedVideoCell& o)
    {
        if (o.attributes_ & kStringBit) {
            TClusterString* s = o.str_; // o may be this cell
            ++s->refs;
            Release();
            attributes_ |= kStringBit;
            str_ = s;
        } else {
            SetUnit(o.unit_);
        }
    }
    bool HoldsString() const { return attributes_ & kStringBit; }
    // True when the text is exactly the one code unit c.
    bool IsUnit(char16_t c) const
    {
        if (!(attributes_ & kStringBit))
            return unit_ == c;
        return str_->text.size() == 1 && str_->text[0] == c;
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
        if (!((a.attributes_ | b.attributes_) & kStringBit))
            return a.unit_ == b.unit_;
        if ((a.attributes_ & b.attributes_ & kStringBit) && a.str_ == b.str_)
            return true;
        return a.TextView() == b.TextView();
    }

    // Builds a cell whose one-unit text is held as a string; only for
    // checking that storage does not change equality.
    static TEnhancedVideoCell WithStringStorage(std::u16string_view text);

private:
    static constexpr uint16_t kStringBit = 0x8000;
    struct TClusterString {
        int refs;
        std::u16string text;
    };
    void Release()
    {
        if (attributes_ & kStringBit) {
            if (--str_->refs == 0)
                delete str_;
            attributes_ &= ~kStringBit;
        }
        unit_ = 0;
    }

    uint16_t attributes_ = 0;
    uint8_t fg_ = 0;
    uint8_t bg_ = 0;
    union {
        char16_t unit_ = 0;
        TClusterString* str_;
    };
};

using TEnhancedVideoBuf = std::vector<TEnhancedVideoCell>;

} // namespace korvane
