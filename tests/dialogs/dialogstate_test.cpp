// ResetDialogState: the hooks an application installs, the directory
// seam and a pending button press come back as at program start.
#include "dialogs/dialogstate.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include "dialogs/button.h"
#include "dialogs/dirlist.h"
#include "dialogs/filedialog.h"
#include "dialogs/validator.h"
#include "support/screen_fixture.h"

using namespace korvane;
using namespace korvane::test;

namespace {

// Changes the global dialog state, calls ResetDialogState and checks that nothing of the change is
// left, first for the hooks and then for a button press not yet delivered.
void NoErrorBox(const std::u16string&) {}
bool AlwaysYes(const std::u16string&) { return true; }
void* NoDirectory(const char*) { return nullptr; }

TEST(DialogState, ResetTakesTheHooksAwayAndPutsTheRealDirectoriesBack)
{
    // Makes the test independent of hooks set earlier in the process.
    ResetDialogState();
    ASSERT_EQ(ErrorBoxHook, nullptr);
    ASSERT_EQ(ConfirmBoxHook, nullptr);
    TDirListing listing;
    ASSERT_TRUE(ReadDirectory("/", TDirOptions{}, listing));

    ErrorBoxHook = NoErrorBox;
    ConfirmBoxHook = AlwaysYes;
    OpenDirHook = NoDirectory;
    // Fails only because the stub returns null, which proves the hook was in use before the reset.
    ASSERT_FALSE(ReadDirectory("/", TDirOptions{}, listing));
    ResetDialogState();
    EXPECT_EQ(ErrorBoxHook, nullptr);
    EXPECT_EQ(ConfirmBoxHook, nullptr);
    EXPECT_TRUE(ReadDirectory("/", TDirOptions{}, listing)) << "the real opening is back";
}

TEST(DialogState, ResetForgetsAPendingPress)
{
    ViewScene s(20, 4);
    TButton* b = s.Add(new TButton(TRect(0, 0, 10, 2), u"O~K~", cmOK, bfNormal));
    int presses = 0;
    b->OnPress = [&] { ++presses; };
    b->Press();
    // Built by hand with the button's command and the button as sender, so that the pending press
    // would be found if the reset had kept it.
    TEvent e = CommandEvent(cmOK, b);
    ResetDialogState();
    EXPECT_FALSE(TakePressCallback(e));
    s.root->TakePending();
    EXPECT_EQ(presses, 0);
}

} // namespace
