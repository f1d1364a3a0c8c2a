// Console number detection from /proc stat lines, and the console-access
// program found in PATH.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <ostream>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console_fixture.h"
#include "support/pty_terminal.h"
#include "terminal/console.h"
#include "terminal/consoleaccess.h"

using namespace korvane;
using korvane::test::ScopedEnv;
using korvane::testing::TScopedConsole;
using korvane::testing::TTempDir;

namespace {

// ---- Stat lines -------------------------------------------------------------------

struct StatCase {
    // Also becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    const char* line;
    bool ok;
    // Parent and tty keep their zeros in the cases that fail, where they are not compared.
    long parent = 0;
    long tty = 0;
};

// Lets a failure message show the case by name; without it GoogleTest would print the bytes of the
// struct.
std::ostream& operator<<(std::ostream& os, const StatCase& c) { return os << c.name; }

// After the name in parentheses come state, parent, process group, session and terminal number.
// The name may itself hold spaces, digits and parentheses, so only the last closing one ends it:
// in "77 (a) 5 6 7 1027) R 12 77 77 34817" the parent is 12 and the terminal 34817. Terminal
// numbers here are major * 256 + minor, so 1027 is 4 * 256 + 3, tty3.
const StatCase StatCases[] = {
    {"ShellOnTty3", "1234 (bash) S 1000 1234 1234 1027 1234 4194560 3185 0 0 0 1 2 0 0 20 0 1 0 9912 8839168 1287 "
                    "18446744073709551615 1 1 0 0 0 0 65536 3686404 1266761467 0 0 0 17 3 0 0 0 0 0",
     true, 1000, 1027},
    {"NameWithSpaces", "4321 (Web Content) S 4000 3990 3990 0 -1 4194560 9 0 0 0", true, 4000, 0},
    {"NameWithDigitsAndParenthesis", "77 (a) 5 6 7 1027) R 12 77 77 34817 77 0 0 0", true, 12, 34817},
    {"NameEndingInStateLikeText", "78 (x) S 9 9 9 1025) D 3 78 78 1090 -1 0", true, 3, 1090},
    {"LoginShellWithDash", "900 (-bash) S 899 900 900 1025 900 4194560", true, 899, 1025},
    {"NegativeFieldsAfter", "88 (kworker/0:1-events) I 2 0 0 0 -1 69238880 0 0 0 0 0 0 0 0 20 0", true, 2, 0},
    {"InitHasParentZero", "1 (systemd) S 0 1 1 0 -1 4194560", true, 0, 0},
    {"Empty", "", false},
    {"Truncated", "1234 (bash) S 1000 1234", false},
    {"TruncatedInName", "1234 (ba", false},
    {"NoClosingParenthesis", "1234 bash S 1000 1234 1234 1027 1234", false},
    {"NoStateLetter", "1 2 3 4 5 6", false},
    {"StateGluedToNumber", "5 (a) S1 2 3 1027 5", false},
};

class StatLine : public ::testing::TestWithParam<StatCase> {};

TEST_P(StatLine, ParsedFromTheEnd)
{
    const StatCase& c = GetParam();
    // No case expects -7, so a parser that reports success without filling in a value is noticed.
    long parent = -7, tty = -7;
    ASSERT_EQ(c.ok, ParseStatLine(c.line, parent, tty));
    if (c.ok) {
        EXPECT_EQ(c.parent, parent);
        EXPECT_EQ(c.tty, tty);
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, StatLine, ::testing::ValuesIn(StatCases),
                         [](const ::testing::TestParamInfo<StatCase>& i) { return std::string(i.param.name); });

// ---- Detection over a made-up /proc -----------------------------------------------

class ProcTree {
public:
    // A process with its parent and terminal number; raw replaces the line.
    void Add(long pid, long parent, long tty, const char* name = "sh")
    {
        // The pid also serves as process group and session, which puts the terminal number in the
        // fifth place after the name, counting the state as the first.
        Write(pid, std::to_string(pid) + " (" + name + ") S " + std::to_string(parent) + " " + std::to_string(pid) +
                       " " + std::to_string(pid) + " " + std::to_string(tty) + " -1 4194560 0 0 0 0 1 1\n");
    }
    void Write(long pid, const std::string& line)
    {
        std::string dir = root_ / std::to_string(pid);
        mkdir(dir.c_str(), 0755);
        // The temporary stream is closed at the end of this statement, so the line is on file
        // before anything reads it. Writing the same pid again replaces its line.
        std::ofstream(dir + "/stat") << line;
    }
    // The pointer belongs to root_ and is good only while this tree lives.
    const char* Root() const { return root_.Path().c_str(); }

private:
    TTempDir root_;
};

struct ChainCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; they get the
    // tree to fill as their argument.
    void (*build)(ProcTree&);
    long start;
    int expected;
};

std::ostream& operator<<(std::ostream& os, const ChainCase& c) { return os << c.name; }

// Consoles are major 4 with minors 0 to 63, that is 1024 to 1087, and the result is the number
// minus 1024. 1088 is minor 64, the first serial line. Numbers from 34816 (136 * 256) are
// pseudo-terminals, and 0 means no terminal. The parents are there to tempt the search: several
// sit on a real console, yet the answer must come from the starting process alone.
const ChainCase ChainCases[] = {
    {"OwnTerminalIsTty3", [](ProcTree& p) { p.Add(500, 400, 1027); }, 500, 3},
    // A pseudo-terminal is the program's terminal, whatever its parents run on.
    {"PseudoTerminalUnderAConsoleShellIsNoConsole",
     [](ProcTree& p) {
         p.Add(500, 400, 34817, "my prog (2)"); // a pseudo-terminal
         p.Add(400, 300, 34817);
         // The shell two steps up is on tty5 (1029 - 1024), which must not become the answer.
         p.Add(300, 1, 1029, "-bash");
     },
     500, -1},
    {"XtermStartedFromStartxOnTty1IsNoConsole",
     [](ProcTree& p) {
         p.Add(900, 800, 34818, "prog");  // in the xterm: /dev/pts/2
         p.Add(800, 700, 0, "xterm");     // no terminal of its own
         p.Add(700, 600, 1025, "xinit");  // tty1
         p.Add(600, 1, 1025, "-bash");
     },
     900, -1},
    {"Tty0", [](ProcTree& p) { p.Add(10, 1, 1024); }, 10, 0},
    {"Tty63", [](ProcTree& p) { p.Add(10, 1, 1087); }, 10, 63},
    {"Minor64IsASerialLineNotAConsole",
     [](ProcTree& p) {
         p.Add(10, 9, 1088);
         p.Add(9, 1, 1026);
     },
     10, -1},
    {"NoTerminalOfItsOwnUnderAConsole",
     [](ProcTree& p) {
         // Having no terminal is an answer too; the parent's tty2 is not borrowed.
         p.Add(10, 9, 0);
         p.Add(9, 1, 1026);
     },
     10, -1},
    {"GraphicalTerminalHasNone",
     [](ProcTree& p) {
         p.Add(700, 600, 34816);
         p.Add(600, 1, 0); // the emulator has no terminal
         p.Add(1, 0, 1025);
     },
     700, -1},
    {"ParentMissing", [](ProcTree& p) { p.Add(10, 9, 34816); }, 10, -1},
    {"OwnParent", [](ProcTree& p) { p.Add(10, 10, 34816); }, 10, -1},
    {"ParentMinusOne", [](ProcTree& p) { p.Add(10, -1, 34816); }, 10, -1},
    {"LoopOfParents",
     [](ProcTree& p) {
         // Each process is the other's parent, so code that followed parents without a limit would
         // never end here.
         p.Add(10, 11, 34816);
         p.Add(11, 10, 34816);
     },
     10, -1},
    {"TruncatedLineInTheChain",
     [](ProcTree& p) {
         // The starting line is whole and names a pseudo-terminal; the broken line belongs to the
         // parent and must do no harm.
         p.Add(10, 9, 34816);
         p.Write(9, "9 (sh) S 1");
     },
     10, -1},
    {"EmptyStatFile",
     [](ProcTree& p) { p.Write(10, ""); },
     10, -1},
};

class ConsoleChain : public ::testing::TestWithParam<ChainCase> {};

TEST_P(ConsoleChain, OnlyTheProcesssOwnConsoleCounts)
{
    // Its destructor calls ResetConsoleState, so the made-up ProcRoot set below does not reach
    // later tests.
    TScopedConsole scoped(-1);
    ProcTree proc;
    GetParam().build(proc);
    ConsoleSystem.ProcRoot = proc.Root();
    EXPECT_EQ(GetParam().expected, DetectConsoleNumber(pid_t(GetParam().start)));
}

INSTANTIATE_TEST_SUITE_P(Chains, ConsoleChain, ::testing::ValuesIn(ChainCases),
                         [](const ::testing::TestParamInfo<ChainCase>& i) { return std::string(i.param.name); });

TEST(ConsoleDetection, UnreadableProcFindsNone)
{
    TScopedConsole scoped(-1);
    ConsoleSystem.ProcRoot = "/nonexistent/proc";
    EXPECT_EQ(-1, DetectConsoleNumber(1));
}

// The reset for tests: the console number found at start and the real
// system calls, for the console and for the access step.
TEST(ConsoleDetection, ResetPutsBackTheNumberFoundAndTheRealCalls)
{
    const int found = DetectConsoleNumber(getpid());
    // Picks a number that differs from the one found, whatever that is; otherwise a reset that did
    // nothing could pass.
    ConsoleNumber = found == 5 ? 6 : 5;
    ConsoleSystem.ProcRoot = "/nonexistent/proc";
    ConsoleSystem.Open = [](const char*, int) { return -1; };
    ConsoleAccessSystem.ProgramOwner = 4321;
    ConsoleAccessSystem.GetUid = [] { return uid_t(4321); };
    ResetConsoleState();
    EXPECT_EQ(found, ConsoleNumber);
    EXPECT_STREQ(RealConsoleSystem().ProcRoot, ConsoleSystem.ProcRoot);
    // Function pointers are compared by address, which shows that the replacement lambda is gone
    // without making a real call.
    EXPECT_EQ(RealConsoleSystem().Open, ConsoleSystem.Open);
    EXPECT_EQ(RealConsoleAccessSystem().ProgramOwner, ConsoleAccessSystem.ProgramOwner);
    EXPECT_EQ(RealConsoleAccessSystem().GetUid, ConsoleAccessSystem.GetUid);
}

// ---- The access program ----------------------------------------------------------------

class AccessProgram : public ::testing::Test {
protected:
    // The programs the tests write belong to whoever runs the tests.
    AccessProgram() { ConsoleAccessSystem.ProgramOwner = geteuid(); }
    // Puts back the whole struct, so a test may replace any of its members, and this also happens
    // when an ASSERT ends the test early.
    ~AccessProgram() override { ConsoleAccessSystem = RealConsoleAccessSystem(); }
    // A ttyperm in dir that records how it was started into record and
    // ends with status.
    void Program(const std::string& dir, const std::string& record, int status, mode_t mode = 0755)
    {
        mkdir(dir.c_str(), 0755);
        std::string path = dir + "/ttyperm";
        // The first echo starts the record afresh and cat appends the environment the shell was
        // started with. With an empty one nothing follows, so the whole record is "args=0". The
        // path /bin/cat is absolute because no PATH can be counted on.
        std::ofstream(path) << "#!/bin/sh\n"
                            << "echo \"args=$#\" > " << record << "\n"
                            << "/bin/cat /proc/$$/environ >> " << record << "\n"
                            << "exit " << status << "\n";
        // A file made by a stream has no execute permission, and chmod, unlike a mode given at
        // creation, is not cut down by the umask.
        chmod(path.c_str(), mode);
    }
    static bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
    static std::string Read(const std::string& path)
    {
        // A missing file reads as an empty string, so tests that need to tell the two apart use
        // Exists.
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    TTempDir tmp;
};

TEST_F(AccessProgram, RunsTheFirstFoundWithoutArgumentsOrEnvironmentAndStopsAtSuccess)
{
    std::string a = tmp / "a", b = tmp / "b", c = tmp / "c";
    mkdir(a.c_str(), 0755); // holds no ttyperm
    Program(b, tmp / "b.log", 0);
    Program(c, tmp / "c.log", 0);
    ScopedEnv secret("KORVANE_SECRET", "must-not-reach-the-child");
    // Folder a is skipped, b ends with 0 and stops the search, so c must leave no record.
    EXPECT_TRUE(RunConsoleAccessProgram((a + ":" + b + ":" + c).c_str()));
    // No arguments, an empty environment.
    EXPECT_EQ("args=0\n", Read(tmp / "b.log"));
    EXPECT_FALSE(Exists(tmp / "c.log"));
}

TEST_F(AccessProgram, GoesOnAfterFailureAndAfterAProgramThatCannotStart)
{
    std::string a = tmp / "a", b = tmp / "b", c = tmp / "c";
    Program(a, tmp / "a.log", 3);
    Program(b, tmp / "b.log", 0, 0644); // not executable: its child ends with 255
    Program(c, tmp / "c.log", 0);
    // Status 3 from a and the failed start of b both move the search on, and the success of c
    // decides the result.
    EXPECT_TRUE(RunConsoleAccessProgram((a + ":" + b + ":" + c).c_str()));
    EXPECT_TRUE(Exists(tmp / "a.log"));
    EXPECT_FALSE(Exists(tmp / "b.log"));
    EXPECT_TRUE(Exists(tmp / "c.log"));
}

TEST_F(AccessProgram, NoneSucceedsOrNoneFound)
{
    std::string a = tmp / "a";
    Program(a, tmp / "a.log", 1);
    // Four ways to end with false: a program that ends with 1, a folder that does not exist, an
    // empty PATH and no PATH at all.
    EXPECT_FALSE(RunConsoleAccessProgram(a.c_str()));
    EXPECT_FALSE(RunConsoleAccessProgram((tmp / "nothing-here").c_str()));
    EXPECT_FALSE(RunConsoleAccessProgram(""));
    EXPECT_FALSE(RunConsoleAccessProgram(nullptr));
}

TEST_F(AccessProgram, EmptyAndRelativeEntriesAreNeverSearched)
{
    // A ttyperm in the current directory and in a relative one: neither
    // may run, whatever PATH says.
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(0, chdir(tmp.Path().c_str()));
    Program(tmp.Path(), tmp / "cwd.log", 0);
    Program(tmp / "rel", tmp / "rel.log", 0);
    // The entries are an empty one, ".", "rel", "./rel" and two more empty ones. An empty PATH
    // entry traditionally means the current directory, so each of them would lead to one of the
    // two programs just written.
    bool ran = RunConsoleAccessProgram(":.:rel:./rel::");
    // Goes back before the checks on the result, so the later tests and the removal of the folder
    // do not run from inside it.
    ASSERT_EQ(0, chdir(saved));
    EXPECT_FALSE(ran);
    EXPECT_FALSE(Exists(tmp / "cwd.log"));
    EXPECT_FALSE(Exists(tmp / "rel.log"));
}

// ---- What the access program gets, and which files may run ---------------------------

// The recording stand-in copied into dir as its ttyperm, ending with status.
void Recorder(const std::string& dir, int status = 0, mode_t mode = 0755)
{
    mkdir(dir.c_str(), 0755);
    std::ifstream in(KORVANE_TTYPERM_RECORDER, std::ios::binary);
    // The stream must be closed before the copy is started, since Linux refuses to execute a file
    // that is open for writing. As a temporary it closes at the end of the statement.
    std::ofstream(dir + "/ttyperm", std::ios::binary) << in.rdbuf();
    chmod((dir + "/ttyperm").c_str(), mode);
    std::ofstream(dir + "/ttyperm.status") << status;
}

TEST_F(AccessProgram, ChildHasOnlyTheStandardDescriptorsAndItsPathAsName)
{
    std::string a = tmp / "a";
    Recorder(a);
    // Descriptors of the program's own, one of them without close-on-exec.
    int open = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // dup does not carry over close-on-exec, so this descriptor would survive into the child
    // unless it is closed there on purpose.
    int inherited = dup(open);
    // Above 2, it cannot be mistaken for one of the three standard descriptors expected in the
    // record.
    ASSERT_GT(inherited, 2);
    bool ran = RunConsoleAccessProgram(a.c_str());
    // Both are closed before the result is asserted, so a failure does not leave them open for
    // later tests.
    close(open);
    close(inherited);
    ASSERT_TRUE(ran);
    // The recorder leaves its log beside itself. The child sees its full path as argv[0], no
    // further argument, no environment variable, the same user and group IDs as the test, and
    // descriptors 0, 1 and 2.
    EXPECT_EQ("argv0=" + a + "/ttyperm\nargc=1\nenv=0\nids=" + std::to_string(getuid()) + "," +
                  std::to_string(geteuid()) + "," + std::to_string(getgid()) + "," + std::to_string(getegid()) +
                  "\nfds=0,1,2\n",
              Read(a + "/ttyperm.log"));
}

// A candidate that may not run is passed over like a missing one: the
// search goes on to the next folder.
struct RefusedCase {
    const char* name;
    // Gets the path of a program that could run until then and makes it unfit in one respect.
    void (*spoil)(const std::string& path);
};

std::ostream& operator<<(std::ostream& os, const RefusedCase& c) { return os << c.name; }

// 0775 and 0757 each add one write bit to the usual 0755. Giving a file to another user needs
// privileges, so the owner case changes the expected owner and leaves the file alone.
const RefusedCase RefusedCases[] = {
    {"GroupWritable", [](const std::string& p) { chmod(p.c_str(), 0775); }},
    {"OthersWritable", [](const std::string& p) { chmod(p.c_str(), 0757); }},
    {"OwnedBySomeoneElse", [](const std::string&) { ConsoleAccessSystem.ProgramOwner = geteuid() + 1; }},
    {"ADirectory",
     [](const std::string& p) {
         unlink(p.c_str());
         mkdir(p.c_str(), 0755);
     }},
    {"AFifo",
     [](const std::string& p) {
         // The name must be free before mkfifo can take it. Opening a FIFO for reading normally
         // waits for a writer, so a search that did so without care would hang here.
         unlink(p.c_str());
         mkfifo(p.c_str(), 0755);
     }},
};

// AccessProgram is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class AccessProgramRefused : public AccessProgram, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(AccessProgramRefused, IsNotRunAndTheSearchGoesOn)
{
    std::string bad = tmp / "bad", good = tmp / "good";
    Recorder(bad);
    Recorder(good);
    GetParam().spoil(bad + "/ttyperm");
    // The expected owner holds for both folders, so in this case the good program is refused as
    // well and nothing may run. In the other cases the search must reach it and succeed.
    const bool ownerCase = ConsoleAccessSystem.ProgramOwner != geteuid();
    EXPECT_EQ(!ownerCase, RunConsoleAccessProgram((bad + ":" + good).c_str()));
    EXPECT_FALSE(Exists(bad + "/ttyperm.log"));
    EXPECT_EQ(!ownerCase, Exists(good + "/ttyperm.log"));
}

INSTANTIATE_TEST_SUITE_P(Files, AccessProgramRefused, ::testing::ValuesIn(RefusedCases),
                         [](const ::testing::TestParamInfo<RefusedCase>& i) { return std::string(i.param.name); });

TEST_F(AccessProgram, SymbolicLinkRunsTheFileItPointsTo)
{
    std::string real = tmp / "real", a = tmp / "a";
    Recorder(real);
    mkdir(a.c_str(), 0755);
    // PATH will name only the folder with the link, while the log is expected beside the real
    // file.
    ASSERT_EQ(0, symlink((real + "/ttyperm").c_str(), (a + "/ttyperm").c_str()));
    EXPECT_TRUE(RunConsoleAccessProgram(a.c_str()));
    EXPECT_TRUE(Exists(real + "/ttyperm.log"));
}

// Raised privileges: a set-user-ID or set-group-ID start, or the kernel's
// secure-execution flag. The program is never run then.
struct PrivilegeCase {
    const char* name;
    TConsoleAccessSystem system;
};

std::ostream& operator<<(std::ostream& os, const PrivilegeCase& c) { return os << c.name; }

unsigned long NotSecure(unsigned long) { return 0; }
// Answers 1 for AT_SECURE and 0 for other types, in the manner of getauxval.
unsigned long Secure(unsigned long type) { return type == AT_SECURE; }
uid_t Id1000() { return 1000; }
uid_t Id0() { return 0; }
gid_t Gid1000() { return 1000; }
gid_t Gid5() { return 5; } // tty

// Each case raises one sign and keeps the others quiet: group IDs 1000 and 5, user IDs 1000 and 0,
// or equal IDs with the secure flag set. This way each check has to work by itself. The last
// member, the owner, is replaced in the test.
const PrivilegeCase PrivilegeCases[] = {
    {"SetGroupIdTty", {NotSecure, Id1000, Id1000, Gid1000, Gid5, 0}},
    {"SetUserIdRoot", {NotSecure, Id1000, Id0, Gid1000, Gid1000, 0}},
    {"SecureExecution", {Secure, Id1000, Id1000, Gid1000, Gid1000, 0}},
};

class AccessProgramPrivileged : public AccessProgram, public ::testing::WithParamInterface<PrivilegeCase> {};

TEST_P(AccessProgramPrivileged, NeverRunsTheProgram)
{
    std::string a = tmp / "a";
    Recorder(a);
    ConsoleAccessSystem = GetParam().system;
    // The assignment above also overwrote the owner. With the tester as owner again the program
    // would be fit to run, so the refusal can come only from the privileges.
    ConsoleAccessSystem.ProgramOwner = geteuid();
    EXPECT_TRUE(RunsWithRaisedPrivileges());
    EXPECT_FALSE(RunConsoleAccessProgram(a.c_str()));
    EXPECT_FALSE(Exists(a + "/ttyperm.log"));
}

INSTANTIATE_TEST_SUITE_P(Starts, AccessProgramPrivileged, ::testing::ValuesIn(PrivilegeCases),
                         [](const ::testing::TestParamInfo<PrivilegeCase>& i) { return std::string(i.param.name); });

TEST_F(AccessProgram, SameIdsAreNoRaisedPrivileges)
{
    ConsoleAccessSystem = {NotSecure, Id1000, Id1000, Gid1000, Gid1000, 0};
    EXPECT_FALSE(RunsWithRaisedPrivileges());
}

} // namespace
