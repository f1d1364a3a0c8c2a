#include "terminal/cell.h"

#include <utility>

namespace korvane {

uint8_t TEnhancedVideoCell::LegacyAttribute(bool color) const
{
    unsigned f = fg_ & 0x0F;
    unsigned b = bg_ & 0x0F;
    const uint16_t a = Attributes();
    if (color) {
        if (a & (evaUnderlined | evaDoublyUnderlined))
            f = 3;
        if (a & evaItalicized)
            f = 2;
        if (a & evaInverse)
            std::swap(f, b);
        if (a & evaFaint)
            f = 8;
        if (a & evaBold)
            f |= 8;
        if (a & evaInvisible)
            f = b;
    } else {
        if (a & evaInverse)
            std::swap(f, b);
        if (a & (evaUnderlined | evaDoublyUnderlined))
            f = (f & 8) | 1;
        if (a & evaBold)
            f |= 8;
        if (a & evaInvisible)
            f = b = 0;
    }
    uint8_t result = uint8_t(((b << 4) & 0x7F) | f);
    if (a & (evaBlinkSlow | evaBlinkFast))
        result |= 0x80;
    return result;
}

TEnhancedVideoCell TEnhancedVideoCell::WithStringStorage(std::u16string_view text)
{
    TEnhancedVideoCell c;
    c.attributes_ |= kStringBit;
    c.data_ = reinterpret_cast<uintptr_t>(new TClusterString{1, std::u16string(text)});
    return c;
}

} // namespace korvane
