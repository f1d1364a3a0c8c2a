#pragma once
// The titles and button labels of message boxes.
//
// The texts are string resources: a program may replace them (to translate
// them, say) before the application is constructed, whose constructor copies
// them once into the table through InitMsgBox.

#include <cstdint>
#include <string>

namespace korvane {

// String resources, with their built-in values.
extern std::u16string& sWarning;     // "Warning"
extern std::u16string& sError;       // "Error"
extern std::u16string& sInformation; // "Information"
extern std::u16string& sConfirm;     // "Confirm"
extern std::u16string& sYes;         // "~Y~es"
extern std::u16string& sNo;          // "~N~o"
extern std::u16string& sOk;          // "O~k~"
extern std::u16string& sCancel;      // "Cancel"

// Titles by the low two bits of the message-box flags: warning, error,
// information, confirmation.
extern std::u16string (&MsgBoxTitle)[4];
// Buttons by button bit, 0 for 0x0100 up to 3 for 0x0800: Yes, No, OK,
// Cancel. The commands are fixed; the labels come from the resources.
extern std::u16string (&MsgBoxButtonLabel)[4];
extern const uint16_t MsgBoxButtonCommand[4];

// Copies the current string resources into the table.
void InitMsgBox();
// The built-in texts back in the resources and the table empty, as at
// program start (ResetProgramState calls this).
void ResetMsgBoxTexts();

} // namespace korvane
