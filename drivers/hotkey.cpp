/*
 * Finds a display string's hot letter and folds single UTF-16 units to upper case.
 */
#include "drivers/hotkey.h"

#include <unicode/uchar.h>

namespace korvane {

char16_t UpCase(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return char16_t(c - u'a' + u'A');
    if (c < 0x80 || (c >= 0xD800 && c <= 0xDFFF))
        return c;
    const UChar32 up = u_toupper(UChar32(c));
    return up <= 0xFFFF ? char16_t(up) : c;
}

char16_t HotLetter(std::u16string_view text)
{
    const size_t p = text.find(u'~');
    if (p == std::u16string_view::npos || p + 1 >= text.size() || text[p + 1] == u'~')
        return 0;
    // Returned in the case it was written, so a caller ignoring case must fold both sides.
    return text[p + 1];
}

} // namespace korvane
