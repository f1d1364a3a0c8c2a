// The emergency restore keeps what each owner registered whole, however
// long.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "terminal/termio.h"

using namespace korvane;

namespace {

// What TermEmergencyRestore writes, with the restore slots cleared around it.
std::string Restored()
{
    int p[2];
    if (pipe(p) != 0)
        return "pipe failed";
    int saved = TerminalOutputFd;
    TerminalOutputFd = p[1];
    TermEmergencyRestore();
    TerminalOutputFd = saved;
    close(p[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(p[0], buf, sizeof buf)) > 0;)
        out.append(buf, size_t(n));
    close(p[0]);
    return out;
}

class RestoreBytes : public ::testing::Test {
protected:
    void SetUp() override { ResetTerminalIo(); }
    void TearDown() override { ResetTerminalIo(); }
};

TEST_F(RestoreBytes, LongStringsAreKeptWholeInSlotOrder)
{
    std::string mouse(1000, 'm'), screen(300, 's');
    mouse.back() = 'M';
    TermSetRestoreBytes(rsMouse, mouse);
    TermSetRestoreBytes(rsScreen, screen);
    TermSetRestoreBytes(rsKeyboard, "k");
    EXPECT_EQ(mouse + screen + "k", Restored());
    // Shorter bytes after longer ones, and longer still.
    TermSetRestoreBytes(rsMouse, "short");
    EXPECT_EQ("short" + screen + "k", Restored());
    std::string longer(5000, 'x');
    TermSetRestoreBytes(rsMouse, longer);
    TermClearRestore(rsScreen);
    EXPECT_EQ(longer + "k", Restored());
}

// The reset empties the slots but keeps storage they grew into (a handler
// may be reading it), and points the terminal at the standard descriptors.
TEST_F(RestoreBytes, ResetEmptiesTheSlotsAndPutsTheStandardDescriptorsBack)
{
    TermSetRestoreBytes(rsScreen, std::string(2000, 's'));
    TermSetRestoreBytes(rsKeyboard, "k");
    TerminalInputFd = 7;
    TerminalOutputFd = 8;
    TermWriteCalls = 42;
    ResetTerminalIo();
    EXPECT_EQ(0, TerminalInputFd);
    EXPECT_EQ(1, TerminalOutputFd);
    EXPECT_EQ(0u, TermWriteCalls);
    EXPECT_EQ("", Restored());
    const std::string longer(3000, 't');
    TermSetRestoreBytes(rsScreen, longer);
    EXPECT_EQ(longer, Restored());
}

} // namespace
