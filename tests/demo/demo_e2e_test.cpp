// The real demo program in a tmux pane: what it draws, how it answers keys
// and clicks, and that it leaves the terminal as it found it. Every test runs
// its own tmux server (a socket of its own) and kills it at the end; screens
// are polled with a bounded wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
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

// How a pane is set up beyond TERM and LANG.
struct PaneOptions {
    int columns = 80, rows = 25;
    bool outputToFile = false;
    std::string env;     // more assignments for the demo's environment
    std::string prelude; // a shell command run before the demo
    // The script runs as a job of an interactive shell with job control
    // rather than as the pane's own process, so that a stop really stops.
    bool jobControl = false;
};

// The demo started from a script in a tmux pane of its own: the script notes
// the pane's terminal settings before and after the run and the exit status.
class DemoPane {
public:
    DemoPane(const std::string& term, const std::string& lang, bool outputToFile = false)
        : DemoPane(term, lang, [&] {
              PaneOptions o;
              o.outputToFile = outputToFile;
              return o;
          }())
    {
    }
    DemoPane(const std::string& term, const std::string& lang, const PaneOptions& options) : rows_(options.rows)
    {
        static int serial = 0;
        socket_ = "korvane-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
        char dir[] = "/tmp/korvane-e2e-XXXXXX";
        if (mkdtemp(dir))
            dir_ = dir;
        std::ofstream script(dir_ + "/run.sh");
        script << "cd '" << dir_ << "'\n"
               << "stty -g > before\n"
               << options.prelude << "\n"
               << "env -u COLORTERM -u ZEM_DISABLE_SGR_EXT_MODE_MOUSE -u LC_ALL -u LC_CTYPE -u KORVANE_ESC_DELAY TERM='"
               << term << "' LANG='" << lang << "' " << options.env << " sh -c 'echo $$ > pid; exec \"$0\"' '"
               << KORVANE_DEMO_PATH << "'" << (options.outputToFile ? " > out" : "") << "\n"
               << "echo $? > status.tmp\n"
               << "stty -g > after\n"
               << "mv status.tmp status\n"
               << "exec sleep 600\n";
        script.close();
        const std::string shell = options.jobControl ? "env -i PATH=/usr/bin:/bin PS1='$ ' bash --norc --noprofile -i"
                                                     : "sh " + dir_ + "/run.sh";
        Tmux({"-f", "/dev/null", "new-session", "-d", "-s", "demo", "-x", std::to_string(options.columns), "-y",
              std::to_string(options.rows), shell});
        if (options.jobControl)
            Keys({"sh " + dir_ + "/run.sh", "Enter"});
    }
    ~DemoPane()
    {
        Tmux({"kill-server"});
        for (const char* f : {"run.sh", "before", "after", "status", "status.tmp", "out", "pid"})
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
        rows.resize(size_t(rows_));
        return rows;
    }
    // The pane's rows with their colours, as tmux writes them.
    std::string Styled() { return Tmux({"capture-pane", "-p", "-e", "-t", "demo"}, true); }
    // The pane's modes, as ExpectSettingsKept compares them.
    std::string Modes()
    {
        return Tmux({"display", "-p", "-t", "demo",
                     "alternate=#{alternate_on} cursor=#{cursor_flag} wrap=#{wrap_flag} "
                     "mouse=#{mouse_any_flag}#{mouse_button_flag}#{mouse_standard_flag}#{mouse_sgr_flag}"},
                    true);
    }
    void Resize(int columns, int rows)
    {
        rows_ = rows;
        Tmux({"resize-window", "-t", "demo", "-x", std::to_string(columns), "-y", std::to_string(rows)});
    }
    // Sends sig to the demo's process once it is running.
    bool Signal(int sig)
    {
        const std::string file = dir_ + "/pid";
        if (!PollUntil([&] { return std::atoi(ReadFile(file).c_str()) > 0; }))
            return false;
        return kill(std::atoi(ReadFile(file).c_str()), sig) == 0;
    }
    // The settings of the pane's terminal as stty -g prints them.
    std::string Settings()
    {
        std::string tty = Tmux({"display", "-p", "-t", "demo", "#{pane_tty}"}, true);
        while (!tty.empty() && tty.back() == '\n')
            tty.pop_back();
        return Run({"stty", "-g", "-F", tty}, true);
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
        EXPECT_EQ(Modes(), kModesRestored);
    }
    static constexpr const char* kModesRestored = "alternate=0 cursor=1 wrap=1 mouse=0000\n";

private:
    std::string socket_;
    std::string dir_;
    int rows_;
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

// Opens the Help menu with Alt+H; false when it does not show.
bool OpenHelp(DemoPane& pane, Screen* s)
{
    pane.Keys({"M-h"});
    return pane.WaitFor([](const Screen& s) { return RowHas(s, 2, "About..."); }, s);
}

// Alt+X ends the demo with status 0 and the terminal as it was.
void QuitAndExpectRestored(DemoPane& pane)
{
    pane.Keys({"M-x"});
    EXPECT_EQ(pane.ExitStatus(), 0);
    pane.ExpectSettingsKept();
}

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

// ---- Terminals of today, resizing, job control, paste and Esc ----------------

// Under tmux's own TERM the demo is on the alternate screen with the mouse,
// and the shell's screen is as it was once it ends.
TEST(DemoE2E, TmuxTermUsesTheAlternateScreenAndTheMouse)
{
    PaneOptions o;
    o.prelude = "echo 'the shell was here'";
    DemoPane pane("tmux-256color", "C.UTF-8", o);
    Screen s;
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    EXPECT_EQ(pane.Modes(), "alternate=1 cursor=0 wrap=0 mouse=1001\n");
    pane.Click(3, 1); // on 打
    ASSERT_TRUE(pane.WaitFor(ShowsBoxA, &s)) << Dump(s);
    pane.Keys({"Escape", "Escape"});
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    QuitAndExpectRestored(pane);
    s = pane.Rows();
    EXPECT_EQ(s[0], "the shell was here");
    for (size_t y = 1; y < s.size(); ++y)
        EXPECT_EQ(s[y], "") << "row " << y;
}

// The locale comes from the first of LC_ALL, LC_CTYPE and LANG that is set:
// LC_ALL alone gives UTF-8 output.
TEST(DemoE2E, LcAllAloneChoosesUtf8)
{
    PaneOptions o;
    o.env = "LC_ALL=C.UTF-8";
    DemoPane pane("xterm-256color", "", o);
    Screen s;
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    QuitAndExpectRestored(pane);
}

struct PaneSize {
    int columns, rows;
};

// What a fresh start at each size shows, with colours.
std::vector<std::string> FreshScreens(const std::vector<PaneSize>& sizes)
{
    std::vector<std::string> screens;
    for (const PaneSize& z : sizes) {
        PaneOptions o;
        o.columns = z.columns;
        o.rows = z.rows;
        DemoPane fresh("xterm-256color", "C.UTF-8", o);
        Screen s;
        const bool drawn = fresh.WaitFor(
            [&](const Screen& s) { return s[0] == kBar && RowHas(s, z.rows - 1, " F1 ") && !s[1].empty(); }, &s);
        EXPECT_TRUE(drawn) << Dump(s);
        screens.push_back(fresh.Styled());
        fresh.Keys({"M-x"});
        EXPECT_EQ(fresh.ExitStatus(), 0);
    }
    return screens;
}

// A styled capture as characters with the colours and attributes they are
// shown in, one entry per code point. The foreground of a blank is not seen
// and is left out, since the screen driver keeps whichever is set.
std::string Shown(const std::string& styled)
{
    std::string shown, style = "0";
    std::string fg = "39", bg = "49", attrs;
    for (size_t i = 0; i < styled.size();) {
        if (styled.compare(i, 2, "\x1b[") == 0) {
            const size_t end = styled.find('m', i);
            if (end == std::string::npos)
                break;
            std::stringstream params(styled.substr(i + 2, end - i - 2));
            std::string p;
            while (std::getline(params, p, ';')) {
                const int n = p.empty() ? 0 : std::atoi(p.c_str());
                if (n == 0) {
                    fg = "39", bg = "49", attrs.clear();
                } else if (n == 38 || n == 48) {
                    std::string kind, index;
                    std::getline(params, kind, ';');
                    std::getline(params, index, ';');
                    (n == 38 ? fg : bg) = p + ":" + index;
                } else if ((n >= 30 && n <= 39) || (n >= 90 && n <= 97)) {
                    fg = p;
                } else if ((n >= 40 && n <= 49) || (n >= 100 && n <= 107)) {
                    bg = p;
                } else {
                    attrs += p + ",";
                }
            }
            i = end + 1;
            continue;
        }
        size_t len = 1;
        const unsigned char c = static_cast<unsigned char>(styled[i]);
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        const std::string ch = styled.substr(i, len);
        i += len;
        if (ch == "\n") {
            shown += "\n";
            continue;
        }
        shown += ch + "[" + (ch == " " ? std::string() : fg) + "/" + bg + "/" + attrs + "]";
    }
    return shown;
}

bool ShowsAfterResize(DemoPane& pane, const std::string& expected)
{
    return PollUntil([&] { return Shown(pane.Styled()) == Shown(expected); });
}

// 80x25, 120x40, 40x12 and back: each time the screen is what a fresh start
// at that size shows, with a menu open before the change (it closes) and
// without.
TEST(DemoE2E, ResizedScreensMatchAFreshStartAtThatSize)
{
    const std::vector<PaneSize> sizes = {{120, 40}, {40, 12}, {80, 25}};
    const std::vector<std::string> fresh = FreshScreens(sizes);
    DemoPane pane("xterm-256color", "C.UTF-8");
    Screen s;
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    for (bool menuOpen : {false, true}) {
        for (size_t i = 0; i < sizes.size(); ++i) {
            SCOPED_TRACE(std::to_string(sizes[i].columns) + "x" + std::to_string(sizes[i].rows) +
                         (menuOpen ? " with a menu open" : ""));
            if (menuOpen) {
                ASSERT_TRUE(OpenHelp(pane, &s)) << Dump(s);
            }
            pane.Resize(sizes[i].columns, sizes[i].rows);
            EXPECT_TRUE(ShowsAfterResize(pane, fresh[i])) << pane.Styled() << "\nfresh:\n" << fresh[i];
        }
    }
    QuitAndExpectRestored(pane);
}

// A storm of size changes down to 1x1 and up to 300x100 while the demo runs:
// back at 80x25 it shows what it shows at start and quits cleanly.
TEST(DemoE2E, ResizeStormEndsAsAFreshStart)
{
    const std::vector<std::string> fresh = FreshScreens({{80, 25}});
    DemoPane pane("xterm-256color", "C.UTF-8");
    Screen s;
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    pane.Keys({"M-h"}); // a menu open when it begins
    for (int i = 0; i < 100; ++i) {
        const PaneSize z = i % 10 == 0 ? PaneSize{1, 1} : i % 10 == 5 ? PaneSize{300, 100}
                                                                         : PaneSize{1 + (i * 37) % 300, 1 + (i * 53) % 100};
        pane.Resize(z.columns, z.rows);
    }
    pane.Resize(80, 25);
    EXPECT_TRUE(ShowsAfterResize(pane, fresh[0])) << pane.Styled();
    QuitAndExpectRestored(pane);
}

// A lone Esc waits for its key without holding the program: a resize in the
// meantime is drawn, and the key, when it comes, still completes Alt+X.
TEST(DemoE2E, LoneEscapeDoesNotStopTheProgram)
{
    const std::vector<std::string> fresh = FreshScreens({{100, 30}});
    DemoPane pane("xterm-256color", "C.UTF-8");
    Screen s;
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    pane.Keys({"Escape"});
    std::this_thread::sleep_for(std::chrono::milliseconds(700)); // past tmux's own escape time
    pane.Resize(100, 30);
    EXPECT_TRUE(ShowsAfterResize(pane, fresh[0])) << pane.Styled();
    pane.Keys({"x"});
    EXPECT_EQ(pane.ExitStatus(), 0);
    pane.ExpectSettingsKept();
}

// With KORVANE_ESC_DELAY a single Esc closes the menu once the delay has
// passed; the x after it is a plain key.
TEST(DemoE2E, EscDelayMakesALoneEscapeAnEscape)
{
    PaneOptions o;
    o.env = "KORVANE_ESC_DELAY=100";
    DemoPane pane("xterm-256color", "C.UTF-8", o);
    Screen s;
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    ASSERT_TRUE(OpenHelp(pane, &s)) << Dump(s);
    pane.Keys({"Escape"});
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    pane.Keys({"x"});
    ASSERT_TRUE(OpenHelp(pane, &s)) << Dump(s); // still running
    pane.Keys({"Escape"});
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    QuitAndExpectRestored(pane);
}

// Stopped, the demo leaves the shell's screen and settings as they were;
// continued, it has the terminal again and repaints; a quick series of
// stops and continues ends the same way.
TEST(DemoE2E, StopAndContinueHandTheTerminalBackAndTakeItAgain)
{
    PaneOptions o;
    o.jobControl = true;
    o.prelude = "echo 'before the demo'";
    DemoPane pane("xterm-256color", "C.UTF-8", o);
    Screen s;
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);

    ASSERT_TRUE(pane.Signal(SIGTSTP));
    EXPECT_TRUE(PollUntil([&] { return pane.Modes() == DemoPane::kModesRestored; })) << pane.Modes();
    EXPECT_TRUE(pane.WaitFor(
        [](const Screen& s) { return std::find(s.begin(), s.end(), "before the demo") != s.end(); }, &s))
        << Dump(s);
    EXPECT_EQ(pane.Settings(), pane.File("before"));

    ASSERT_TRUE(pane.Signal(SIGCONT));
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    EXPECT_EQ(pane.Modes(), "alternate=1 cursor=0 wrap=0 mouse=1001\n");

    for (int i = 0; i < 20; ++i) {
        pane.Signal(SIGTSTP);
        pane.Signal(SIGCONT);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pane.Signal(SIGCONT);
    ASSERT_TRUE(pane.WaitFor(
        [&](const Screen& s) { return IsStartScreen(s) && pane.Modes() == "alternate=1 cursor=0 wrap=0 mouse=1001\n"; },
        &s))
        << Dump(s);
    QuitAndExpectRestored(pane);
}

// Pasted text is text: the hot letter of an open menu, an Alt+X and a line
// break inside it neither choose an entry nor quit.
TEST(DemoE2E, PastedTextIsNeverAKeyOrAHotLetter)
{
    DemoPane pane("xterm-256color", "C.UTF-8");
    Screen s;
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    pane.Tmux({"set-buffer", "-b", "kv", "x\x1bx\rq"});
    pane.Click(3, 1); // the menu whose Exit has the hot letter x
    ASSERT_TRUE(pane.WaitFor(ShowsBoxA, &s)) << Dump(s);
    pane.Tmux({"paste-buffer", "-p", "-b", "kv", "-t", "demo"});
    pane.Keys({"Escape", "Escape"});
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    pane.Tmux({"paste-buffer", "-p", "-b", "kv", "-t", "demo"});
    ASSERT_TRUE(OpenHelp(pane, &s)) << Dump(s); // still running
    pane.Keys({"Escape", "Escape"});
    ASSERT_TRUE(pane.WaitFor(IsStartScreen, &s)) << Dump(s);
    QuitAndExpectRestored(pane);
}

} // namespace
