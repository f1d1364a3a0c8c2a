#pragma once
// Hot letters of display strings: the character after the first "~" of a
// control's text, which Alt+that letter (and, where the control allows it,
// the bare letter) presses or focuses. Matching ignores case.
#include <string_view>

#include "drivers/event.h"

namespace korvane {

// Upper case of one UTF-16 unit: ASCII letters, and the letters beyond
// ASCII whose upper case is one unit too; anything else unchanged.
char16_t UpCaseChar(char16_t c);
// The upper-cased character after the first "~" of text; 0 when there is
// no "~" or nothing (or another "~") follows it.
char16_t HotKeyChar(std::u16string_view text);
// The upper-cased character a key typed: UnicodeChar, else CharCode; 0 for
// keys that type nothing.
char16_t KeyTypedChar(const TEvent& event);
// True when keyCode is the Alt+letter code of hot (never for a hot letter
// that has no Alt code).
bool IsAltHotKey(uint16_t keyCode, char16_t hot);
// True when the key event is Alt+hot: by its Alt code, or, for letters
// beyond ASCII that have none, by the character the Alt key kept.
bool IsAltHotKey(const TEvent& event, char16_t hot);

} // namespace korvane
