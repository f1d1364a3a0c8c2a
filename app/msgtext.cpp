#include "app/msgtext.h"

#include "drivers/commands.h"

namespace korvane {

std::u16string sWarning = u"Warning";
std::u16string sError = u"Error";
std::u16string sInformation = u"Information";
std::u16string sConfirm = u"Confirm";
std::u16string sYes = u"~Y~es";
std::u16string sNo = u"~N~o";
std::u16string sOk = u"O~k~";
std::u16string sCancel = u"Cancel";

std::u16string MsgBoxTitle[4];
std::u16string MsgBoxButtonLabel[4];
const uint16_t MsgBoxButtonCommand[4] = {cmYes, cmNo, cmOK, cmCancel};

void InitMsgBox()
{
    MsgBoxTitle[0] = sWarning;
    MsgBoxTitle[1] = sError;
    MsgBoxTitle[2] = sInformation;
    MsgBoxTitle[3] = sConfirm;
    MsgBoxButtonLabel[0] = sYes;
    MsgBoxButtonLabel[1] = sNo;
    MsgBoxButtonLabel[2] = sOk;
    MsgBoxButtonLabel[3] = sCancel;
}

} // namespace korvane
