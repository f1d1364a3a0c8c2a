/*
 * Matches key events against hot letters by folding both to upper case, trying the Alt key code
 * first and then the typed character.
 */
#include "drivers/hotletter.h"

#include <unicode/uchar.h>

namespace korvane {

char16_t UpCaseChar(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return char16_t(c - u'a' + u'A');
    if (c < 0x80 || (c >= 0xD800 && c <= 0xDFFF))
        return c;
    const UChar32 up = u_toupper(UChar32(c));
    return up <= 0xFFFF ? char16_t(up) : c;
}

char16_t HotKeyChar(std::u16string_view text)
{
    const size_t p = text.find(u'~');
    if (p == std::u16string_view::npos || p + 1 >= text.size() || text[p + 1] == u'~')
        return 0;
    return UpCaseChar(text[p + 1]);
}

char16_t KeyTypedChar(const TEvent& event)
{
    return UpCaseChar(event.UnicodeChar ? char16_t(event.UnicodeChar) : char16_t(event.CharCode));
}

// Zero means "no hot letter" or "no Alt code", so neither may match a key code of 0.
bool IsAltHotKey(uint16_t keyCode, char16_t hot)
{
    if (hot == 0)
        return false;
    const uint16_t alt = GetAltCode(hot);
    return alt != 0 && keyCode == alt;
}

bool IsAltHotKey(const TEvent& event, char16_t hot)
{
    if (hot == 0)
        return false;
    if (IsAltHotKey(event.KeyCode, hot))
        return true;
    const char16_t c = GetAltChar(event);
    // Only the event's side is folded here, so hot must already be upper case, as HotKeyChar
    // returns it.
    return c >= 0x80 && UpCaseChar(c) == hot;
}

} // namespace korvane
