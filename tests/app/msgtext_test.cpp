/*
 * Checks that InitMsgBox copies the titles, labels and commands into its tables when it runs, so a
 * resource changed later shows only after the next call.
 */
#include "app/msgtext.h"

#include <gtest/gtest.h>

#include "drivers/commands.h"

using namespace korvane;

namespace {

TEST(MsgBoxTexts, InitCopiesTheBuiltInTexts)
{
    InitMsgBox();
    const std::u16string titles[] = {u"Warning", u"Error", u"Information", u"Confirm"};
    const std::u16string labels[] = {u"~Y~es", u"~N~o", u"O~k~", u"Cancel"};
    const uint16_t commands[] = {cmYes, cmNo, cmOK, cmCancel};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(MsgBoxTitle[i], titles[i]) << i;
        EXPECT_EQ(MsgBoxButtonLabel[i], labels[i]) << i;
        EXPECT_EQ(MsgBoxButtonCommand[i], commands[i]) << i;
    }
}

TEST(MsgBoxTexts, TableTakesTheResourcesAsTheyAreWhenInitRuns)
{
    const std::u16string savedTitle = sError, savedLabel = sCancel;
    sError = u"Chyba";
    sCancel = u"~Z~rušit";
    InitMsgBox();
    sError = u"later";
    EXPECT_EQ(MsgBoxTitle[1], u"Chyba");
    EXPECT_EQ(MsgBoxButtonLabel[3], u"~Z~rušit");
    EXPECT_EQ(MsgBoxButtonCommand[3], cmCancel);
    // Resources and tables are shared by the whole process, so both are put back, the tables by
    // another InitMsgBox.
    sError = savedTitle;
    sCancel = savedLabel;
    InitMsgBox();
    EXPECT_EQ(MsgBoxTitle[1], u"Error");
}

} // namespace
