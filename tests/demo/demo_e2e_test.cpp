// The real demo program in a tmux pane: what it draws, how it answers keys
// and clicks, and that it leaves the terminal as it found it. Every test runs
// its own tmux server (a socket of its own) and kills it at the end; screens
// are polled with a bounded wait.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "demo/about_box.h"

extern char** environ;

namespace {

using Screen = std::vector<std::string>;

// Runs argv (looked up in PATH) and returns its standard output when asked
// to (not for a command that starts the tmux server: the server would keep
// the pipe open).
std::string Run(const std::vector<std::string>& args, bool capture)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (capture)
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    else
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    std::string text;
    if (rc == 0) {
        char buf[4096];
        ssize_t n;
        while ((n = read(out[0], buf, sizeof buf)) > 0)
            text.append(buf, size_t(n));
        int st;
        waitpid(pid, &st, 0);
    }
    close(out[0]);
    return text;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Repeat(const std::string& s, int n)
{
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

// How long a poll waits for what it expects: ample for a slow machine
// running the sanitized build beside other tests; it only runs out when the
// test is failing anyway.
constexpr auto kPatience = std::chrono::seconds(30);

// Asks done every 20 ms until it answers true; false after kPatience.
bool PollUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string Dump(const Screen& s)
{
    std::string d;
    for (size_t i = 0; i < s.size(); ++i)
        d += std::to_string(i) + ": " + s[i] + "\n";
    return d;
}

// The demo started from a script in a tmux pane of its own: the script notes
// the pane's terminal settings before and after the run and the exit status.
class DemoPane {
public:
    DemoPane(const std::string& term, const std::string& lang, bool outputToFile = false)
    {
        static int serial = 0;
        socket_ = "korvane-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
        char dir[] = "/tmp/korvane-e2e-XXXXXX";
        if (mkdtemp(dir))
            dir_ = dir;
        std::ofstream script(dir_ + "/run.sh");
        script << "cd '" << dir_ << "'\n"
               << "stty -g > before\n"
               << "env -u COLORTERM -u ZEM_DISABLE_SGR_EXT_MODE_MOUSE -u LC_ALL -u LC_CTYPE TERM='" << term
               << "' LANG='" << lang << "' '" << KORVANE_DEMO_PATH << "'" << (outputToFile ? " > out" : "")
               << "\n"
               << "echo $? > status.tmp\n"
               << "stty -g > after\n"
               << "mv status.tmp status\n"
               << "exec sleep 600\n";
        script.close();
        Tmux({"-f", "/dev/null", "new-session", "-d", "-s", "demo", "-x", "80", "-y", "25",
              "sh " + dir_ + "/run.sh"});
    }
    ~DemoPane()
    {
        Tmux({"kill-server"});
        for (const char* f : {"run.sh", "before", "after", "status", "status.tmp", "out"})
            unlink((dir_ + "/" + f).c_str());
        rmdir(dir_.c_str());
    }

    std::string Tmux(std::vector<std::string> args, bool capture = false)
    {
        args.insert(args.begin(), {"tmux", "-L", socket_});
        return Run(args, capture);
    }

    // The pane's rows, trailing blanks removed.
    Screen Rows()
    {
        Screen rows;
        std::stringstream in(Tmux({"capture-pane", "-p", "-t", "demo"}, true));
        std::string line;
        while (std::getline(in, line)) {
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            rows.push_back(line);
        }
        rows.resize(25);
        return rows;
    }

    // Polls until test accepts the screen; false on time-out. Either way
    // the last screen goes to last.
    bool WaitFor(const std::function<bool(const Screen&)>& test, Screen* last = nullptr)
    {
        Screen s;
        const bool accepted = PollUntil([&] {
            s = Rows();
            return test(s);
        });
        if (last)
            *last = s;
        return accepted;
    }
    bool WaitForRow(int y, const std::string& text, Screen* last = nullptr)
    {
        return WaitFor([&](const Screen& s) { return s[size_t(y)] == text; }, last);
    }

    void Keys(std::initializer_list<std::string> keys)
    {
        std::vector<std::string> args{"send-keys", "-t", "demo"};
        args.insert(args.end(), keys.begin(), keys.end());
        Tmux(args);
    }
    // Bytes typed into the pane as they are.
    void Type(const std::string& bytes) { Tmux({"send-keys", "-t", "demo", "-l", bytes}); }
    // A left click as SGR mouse reports; x and y count from 1.
    void Click(int x, int y)
    {
        const std::string at = std::to_string(x) + ";" + std::to_string(y);
        Type("\x1b[<0;" + at + "M");
        Type("\x1b[<0;" + at + "m");
    }

    // The demo's exit status once it has ended, or -1 on time-out.
    int ExitStatus()
    {
        const std::string status = dir_ + "/status";
        if (!PollUntil([&] { return access(status.c_str(), F_OK) == 0; }))
            return -1;
        return std::atoi(ReadFile(status).c_str());
    }
    std::string File(const char* name) { return ReadFile(dir_ + "/" + name); }
    void ExpectSettingsKept()
    {
        const std::string before = File("before");
        EXPECT_FALSE(before.empty());
        EXPECT_EQ(File("after"), before);
        // The terminal's own modes are back as a new pane has them: normal
        // screen, cursor shown, wrap on, no mouse tracking.
        EXPECT_EQ(Tmux({"display", "-p", "-t", "demo",
                        "alternate=#{alternate_on} cursor=#{cursor_flag} wrap=#{wrap_flag} "
                        "mouse=#{mouse_any_flag}#{mouse_button_flag}#{mouse_standard_flag}#{mouse_sgr_flag}"},
                       true),
                  "alternate=0 cursor=1 wrap=1 mouse=0000\n");
    }

private:
    std::string socket_;
    std::string dir_;
};

const std::string kBar = " 打开  Edit  Help";
const std::string kStatus = " F1 По пъ́тя  F2 打开  F3 Отваряне  F4 Νέος  Alt+F3 Zavřít  Alt-X Exit";
const std::string kStatusF6 = " F6 Next  Shift+F6 Pref";
const std::string kPattern = Repeat("░", 80);

bool IsStartScreen(const Screen& s)
{
    if (s[0] != kBar || s[24] != kStatus)
        return false;
    for (int y = 1; y < 24; ++y)
        if (s[size_t(y)] != kPattern)
            return false;
    return true;
}

// The drop-down box of the first bar entry, with the pattern right of it.
const std::string kBoxA[] = {
    " ┌──────────────────────────┐ ",
    " │ Нов打тест по пъ́тя    Еф2 │ ",
    " │ Open                  💩 │ ",
    " ├──────────────────────────┤ ",
    " │ Exit               ъ́ъ́ъ́打 │ ",
    " └──────────────────────────┘ ",
};

bool ShowsBoxA(const Screen& s)
{
    for (int i = 0; i < 6; ++i)
        if (s[size_t(1 + i)] != kBoxA[i] + Repeat("░", 50))
            return false;
    return true;
}

bool RowHas(const Screen& s, int y, const std::string& text) { return s[size_t(y)].find(text) != std::string::npos; }

TEST(DemoE2E, DrawsBarStatusLineAndDesktopAndQuitsOnAltX)
{
    DemoPane pane("xterm-256color", "C.UTF-8");
    Screen s;
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);

    // Keys nobody binds, F1 (cmHelp, acted on by nothing) and F6 (the other
    // status definition is not in force) change nothing. The Help menu,
    // opened after them, shows they have been read.
    pane.Keys({"q", "F1", "F6", "S-F6", "Enter", "M-h"});
    ASSERT_TRUE(pane.WaitFor([](const Screen& s) { return RowHas(s, 2, "About..."); }, &s)) << Dump(s);
    pane.Keys({"Escape", "Escape"}); // ESC alone waits for the next key
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);

    pane.Keys({"M-x"});
    EXPECT_EQ(pane.ExitStatus(), 0);
    pane.ExpectSettingsKept();
}

TEST(DemoE2E, AltEAndAltHOpenTheirMenus)
{
    DemoPane pane("xterm-256color", "C.UTF-8");
    Screen s;
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    const struct {
        const char* key;
        const char* item;
    } cases[] = {{"M-e", "│ Window 3"}, {"M-h", "│ About..."}};
    for (const auto& c : cases) {
        pane.Keys({c.key});
        ASSERT_TRUE(pane.WaitFor(
            [&](const Screen& s) { return RowHas(s, 1, "┌") && RowHas(s, 2, c.item) && RowHas(s, 3, "└"); }, &s))
            << c.key << "\n" << Dump(s);
        EXPECT_EQ(s[0], kBar);
        EXPECT_EQ(s[4], kPattern);
        pane.Keys({"Escape", "Escape"}); // ESC alone waits for the next key
        ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    }
    pane.Keys({"M-x"});
    EXPECT_EQ(pane.ExitStatus(), 0);
}

TEST(DemoE2E, ClickOpensTheFirstMenuWhoseFirstItemsSwitchTheStatusLine)
{
    DemoPane pane("xterm-256color", "C.UTF-8");
    Screen s;
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);

    pane.Click(3, 1); // on 打
    ASSERT_TRUE(pane.WaitFor([](const Screen& s) { return ShowsBoxA(s) && s[24] == kStatusF6; }, &s)) << Dump(s);
    EXPECT_EQ(s[0], kBar);
    EXPECT_EQ(s[7], kPattern);

    pane.Keys({"Down"}); // "Open": still the F6 keys
    pane.Keys({"Down"}); // past the line to "Exit": the common keys again
    ASSERT_TRUE(pane.WaitForRow(24, kStatus, &s)) << Dump(s);
    EXPECT_TRUE(ShowsBoxA(s)) << Dump(s);
    pane.Keys({"Up"}); // back over the line to "Open"
    ASSERT_TRUE(pane.WaitForRow(24, kStatusF6, &s)) << Dump(s);
    pane.Keys({"Down"});
    ASSERT_TRUE(pane.WaitForRow(24, kStatus, &s)) << Dump(s);

    pane.Keys({"Enter"}); // Exit
    EXPECT_EQ(pane.ExitStatus(), 0);
    pane.ExpectSettingsKept();
}

TEST(DemoE2E, ClickOnTheAltXStatusKeyQuits)
{
    DemoPane pane("xterm-256color", "C.UTF-8");
    Screen s;
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    // " Alt-X Exit " takes columns 58 to 69 (counting from 0).
    pane.Click(60, 25);
    EXPECT_EQ(pane.ExitStatus(), 0);
    pane.ExpectSettingsKept();
}

TEST(DemoE2E, OutputToAFileCannotStartTheScreen)
{
    DemoPane pane("xterm-256color", "C.UTF-8", true);
    EXPECT_EQ(pane.ExitStatus(), 1);
    EXPECT_EQ(pane.File("out"), "Video initialization failed.\n");
    pane.ExpectSettingsKept();
}

TEST(DemoE2E, OtherTerminalsAndSingleByteOutputStartDrawAndQuit)
{
    const struct {
        const char* term;
        const char* lang;
    } cases[] = {{"xterm-256color", "C"}, {"linux", "C.UTF-8"}, {"vt100", "C.UTF-8"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " " + c.lang);
        DemoPane pane(c.term, c.lang);
        Screen s;
        // The desktop rows each hold one pattern character 80 times, however
        // this terminal shows it.
        const bool drawn = pane.WaitFor(
            [](const Screen& s) {
                if (!RowHas(s, 0, "Edit  Help") || !RowHas(s, 24, "Alt-X Exit") || s[1].empty())
                    return false;
                for (int y = 1; y < 24; ++y)
                    if (s[size_t(y)] != s[1])
                        return false;
                return s[1].size() % 80 == 0 && s[1] == Repeat(s[1].substr(0, s[1].size() / 80), 80);
            },
            &s);
        ASSERT_TRUE(drawn) << Dump(s);
        pane.Keys({"M-h"});
        ASSERT_TRUE(pane.WaitFor([](const Screen& s) { return RowHas(s, 2, "About..."); }, &s)) << Dump(s);
        pane.Keys({"Escape", "Escape"}); // ESC alone waits for the next key
        ASSERT_TRUE(pane.WaitFor([](const Screen& s) { return !RowHas(s, 2, "About..."); }, &s)) << Dump(s);
        pane.Keys({"M-x"});
        EXPECT_EQ(pane.ExitStatus(), 0);
        pane.ExpectSettingsKept();
    }
}

// The About box on the start screen: the desktop pattern left and right of
// it, the rest of the screen unchanged.
bool ShowsAboutBox(const Screen& s)
{
    if (s[0] != kBar || s[24] != kStatus)
        return false;
    using korvane::test::kAboutBox;
    using korvane::test::kAboutTop;
    for (int y = 1; y < 24; ++y) {
        const int i = y - kAboutTop;
        const std::string want = i >= 0 && i < 9 ? Repeat("░", 20) + kAboutBox[i] + Repeat("░", 20) : kPattern;
        if (s[size_t(y)] != want)
            return false;
    }
    return true;
}

TEST(DemoE2E, AboutBoxOpensFromTheHelpMenuAndEveryWayOfClosingRestoresTheScreen)
{
    DemoPane pane("xterm-256color", "C.UTF-8");
    Screen s;
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    // Rows 8 to 17, colours included: the box and its shadow cover them.
    auto under = [&] { return pane.Tmux({"capture-pane", "-p", "-e", "-t", "demo", "-S", "8", "-E", "17"}, true); };
    const std::string before = under();
    const struct {
        const char* name;
        std::function<void()> close;
    } ways[] = {
        {"Enter", [&] { pane.Keys({"Enter"}); }},
        {"Space", [&] { pane.Keys({"Space"}); }},
        {"Alt+K", [&] { pane.Keys({"M-k"}); }},
        {"Esc Esc", [&] { pane.Keys({"Escape", "Escape"}); }}, // ESC alone waits for the next key
        {"click on the button", [&] { pane.Click(40, 15); }},
        {"click on its shadow row", [&] { pane.Click(36, 16); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.name);
        pane.Keys({"M-h"});
        ASSERT_TRUE(pane.WaitFor([](const Screen& s) { return RowHas(s, 2, "About..."); }, &s)) << Dump(s);
        pane.Keys({"Enter"});
        ASSERT_TRUE(pane.WaitFor(ShowsAboutBox, &s)) << Dump(s);
        // Keys the box does not know change nothing.
        pane.Keys({"x", "F6"});
        w.close();
        ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
        EXPECT_EQ(under(), before);
    }
    pane.Keys({"M-x"});
    EXPECT_EQ(pane.ExitStatus(), 0);
    pane.ExpectSettingsKept();
}

} // namespace
