#include "app/msgtext.h"

#include "drivers/commands.h"

namespace korvane {

namespace {

// The message boxes' texts. The string resources are settings: a program
// replaces them before the application is constructed, and no start-up
// changes them. The table is run-time: InitMsgBox fills it from the
// resources at every start. ResetMsgBoxTexts puts both back as at program
// start.
struct TMsgBoxTexts {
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
};
TMsgBoxTexts Mt;

} // namespace

std::u16string& sWarning = Mt.sWarning;
std::u16string& sError = Mt.sError;
std::u16string& sInformation = Mt.sInformation;
std::u16string& sConfirm = Mt.sConfirm;
std::u16string& sYes = Mt.sYes;
std::u16string& sNo = Mt.sNo;
std::u16string& sOk = Mt.sOk;
std::u16string& sCancel = Mt.sCancel;

std::u16string (&MsgBoxTitle)[4] = Mt.MsgBoxTitle;
std::u16string (&MsgBoxButtonLabel)[4] = Mt.MsgBoxButtonLabel;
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

void ResetMsgBoxTexts() { Mt = TMsgBoxTexts{}; }

} // namespace korvane
