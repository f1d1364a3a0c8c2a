#pragma once
// Input boxes: ready-made modal dialogs that ask for one line of text, with
// a label, an input line and the buttons OK and Cancel, called as plain
// functions like the message boxes.
//
//   std::u16string name = u"untitled";
//   if (InputBox(u"Save as", u"~N~ame", name, 79) == cmOK) ...
#include <cstdint>
#include <string>
#include <string_view>

#include "objects/rect.h"
#include "terminal/utf8.h"

namespace korvane {

// A box of 60 by 8 cells centred on the desktop, otherwise as InputBoxRect.
uint16_t InputBox(std::u16string_view title, std::u16string_view aLabel, std::u16string& s, int32_t limit);

// A dialog with bounds and title holding aLabel, an input line of at most
// limit code units that starts with s, and the buttons "O~K~" (the default)
// and "Cancel", run modally in the desktop (the application when there is
// no desktop) and freed. The command that ended it is returned; unless it
// is cmCancel, s receives the edited text. cmCancel, s untouched, when
// there is no application to run it in.
uint16_t InputBoxRect(const TRect& bounds, std::u16string_view title, std::u16string_view aLabel,
                      std::u16string& s, int32_t limit);
// The same with UTF-8 texts: s is read and, unless cancelled, written back
// as UTF-8; limit still counts UTF-16 code units.
uint16_t InputBox(std::string_view title, std::string_view aLabel, std::string& s, int32_t limit);
uint16_t InputBoxRect(const TRect& bounds, std::string_view title, std::string_view aLabel, std::string& s,
                      int32_t limit);

} // namespace korvane
