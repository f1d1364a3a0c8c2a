/*
 * Runs a program in a tmux server of its own, so end-to-end tests can type into it and read what
 * it shows. The constructor writes a shell script that records terminal settings, pid and exit
 * status as files in a temporary directory, then starts it in a detached session. Everything after
 * that goes through the tmux command line or those files. As the program runs on its own time, the
 * waiting methods poll through PollUntil instead of reading once.
 */
#include "support/tmux_pane.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace korvane::test {

// Runs args[0], looked up on PATH, and waits for it to end. The result is its standard output when
// capture is set; it is empty otherwise, and also when the pipe or the spawn fails. The exit
// status is not reported.
std::string RunCommand(const std::vector<std::string>& args, bool capture)
{
    int out[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 makes as descriptor
    // 1 stays open there.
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
    // The parent's write end has to be closed before reading, or read would never see end of file.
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

// A file that cannot be opened reads as an empty string, which the polling callers take as not
// there yet.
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

// The condition is tested before the clock, so it runs at least once and a true one returns
// without sleeping. Gives up after 30 seconds.
bool PollUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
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

TmuxPane::TmuxPane(const std::string& program, const std::string& term, const std::string& lang, bool outputToFile)
    : TmuxPane(program, term, lang, [&] {
          // A delegating constructor has to pass the options as an expression, so a lambda builds
          // them with the one field changed.
          PaneOptions o;
          o.outputToFile = outputToFile;
          return o;
      }())
{
}

TmuxPane::TmuxPane(const std::string& program, const std::string& term, const std::string& lang,
                   const PaneOptions& options)
    : rows_(options.rows)
{
    static int serial = 0;
    // Process id and serial keep servers apart between test processes and between panes of one
    // process, so kill-server in the destructor ends just this one.
    socket_ = "korvane-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    char dir[] = "/tmp/korvane-e2e-XXXXXX";
    if (mkdtemp(dir))
        dir_ = dir;
    // The order of the script's steps matters. The settings after the run are saved before status
    // appears, and status is renamed into place, so once ExitStatus sees it both files are
    // complete. The final sleep keeps the pane open, so its screen and modes can still be read
    // after the program has ended.
    std::ofstream script(dir_ + "/run.sh");
    // The program is exec'd by a shell that notes its own pid first, so the
    // pid file names the program itself.
    script << "cd '" << dir_ << "'\n"
           << "stty -g > before\n"
           << options.prelude << "\n"
           << "env -u COLORTERM -u ZEM_DISABLE_SGR_EXT_MODE_MOUSE -u KORVANE_DISABLE_SGR_MOUSE -u LC_ALL -u LC_CTYPE -u KORVANE_ESC_DELAY TERM='"
           << term << "' LANG='" << lang << "' " << options.env << " sh -c 'echo $$ > pid; exec \"$0\"' '" << program
           << "'" << (options.outputToFile ? " > out" : "") << "\n"
           << "echo $? > status.tmp\n"
           << "stty -g > after\n"
           << "mv status.tmp status\n"
           << "exec sleep 600\n";
    // Closing flushes the script to disk before tmux starts a shell that reads it.
    script.close();
    // A shell with an empty environment still has TMUX, as every pane has:
    // programs learn from it what tmux can show.
    const std::string shell = options.jobControl ? "env -i PATH=/usr/bin:/bin TMUX=\"$TMUX\" PS1='$ ' bash --norc --noprofile -i"
                                                 : "sh " + dir_ + "/run.sh";
    Tmux({"-f", "/dev/null", "new-session", "-d", "-s", "demo", "-x", std::to_string(options.columns), "-y",
          std::to_string(options.rows), shell});
    // Here the pane holds an interactive bash, so the script is started by typing its command
    // line, which makes it a job of that shell.
    if (options.jobControl)
        Keys({"sh " + dir_ + "/run.sh", "Enter"});
}

TmuxPane::~TmuxPane()
{
    Tmux({"kill-server"});
    // A killed server may leave its socket file behind.
    const char* tmpdir = std::getenv("TMUX_TMPDIR");
    unlink((std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/tmux-" + std::to_string(getuid()) + "/" + socket_)
               .c_str());
    // rmdir removes only an empty directory, so a file newly written by run.sh has to be added to
    // this list.
    for (const char* f : {"run.sh", "before", "after", "status", "status.tmp", "out", "pid"})
        unlink((dir_ + "/" + f).c_str());
    rmdir(dir_.c_str());
}

std::string TmuxPane::Tmux(std::vector<std::string> args, bool capture)
{
    args.insert(args.begin(), {"tmux", "-L", socket_});
    return RunCommand(args, capture);
}

Screen TmuxPane::Rows()
{
    Screen rows;
    std::stringstream in(Tmux({"capture-pane", "-p", "-t", "demo"}, true));
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        rows.push_back(line);
    }
    // Gives the full number of rows even when tmux printed fewer or nothing, so the waiting
    // methods can index any row below rows_.
    rows.resize(size_t(rows_));
    return rows;
}

std::string TmuxPane::ColouredRows(int first, int last)
{
    return Tmux({"capture-pane", "-p", "-e", "-t", "demo", "-S", std::to_string(first), "-E", std::to_string(last)},
                true);
}

// Takes a fresh capture for each try. last receives the final one whether or not it was accepted,
// so a failed test can print it.
bool TmuxPane::WaitFor(const std::function<bool(const Screen&)>& test, Screen* last)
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

bool TmuxPane::WaitForRow(int y, const std::string& text, Screen* last)
{
    return WaitFor([&](const Screen& s) { return s[size_t(y)] == text; }, last);
}

namespace {

bool AnyRowHas(const Screen& s, const std::string& text)
{
    for (const std::string& row : s)
        if (row.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace

bool TmuxPane::Shows(const std::string& text, Screen* last)
{
    return WaitFor([&](const Screen& s) { return AnyRowHas(s, text); }, last);
}

bool TmuxPane::RowShows(int y, const std::string& text, Screen* last)
{
    return WaitFor([&](const Screen& s) { return s[size_t(y)].find(text) != std::string::npos; }, last);
}

// Succeeds at once if the text has not appeared yet, so wait for it with Shows first.
bool TmuxPane::Gone(const std::string& text, Screen* last)
{
    return WaitFor([&](const Screen& s) { return !AnyRowHas(s, text); }, last);
}

void TmuxPane::Keys(std::initializer_list<std::string> keys) { Keys(std::vector<std::string>(keys)); }

// tmux looks each argument up as a key name, so "Enter" presses the key; Type passes -l to send
// the bytes literally.
void TmuxPane::Keys(const std::vector<std::string>& keys)
{
    std::vector<std::string> args{"send-keys", "-t", "demo"};
    args.insert(args.end(), keys.begin(), keys.end());
    Tmux(args);
}

void TmuxPane::Type(const std::string& bytes) { Tmux({"send-keys", "-t", "demo", "-l", bytes}); }

void TmuxPane::Click(int x, int y)
{
    // These are SGR mouse reports, with 0 for the left button, M for press and m for release.
    // Their coordinates count from 1, so Click(1, 1) hits the top left cell.
    const std::string at = std::to_string(x) + ";" + std::to_string(y);
    Type("\x1b[<0;" + at + "M");
    Type("\x1b[<0;" + at + "m");
}

// Waits for the program to end; -1 means it had not done so within PollUntil's limit.
int TmuxPane::ExitStatus()
{
    const std::string status = dir_ + "/status";
    if (!PollUntil([&] { return access(status.c_str(), F_OK) == 0; }))
        return -1;
    return std::atoi(ReadFile(status).c_str());
}

std::string TmuxPane::File(const char* name) { return ReadFile(dir_ + "/" + name); }

void TmuxPane::ExpectSettingsKept()
{
    const std::string before = File("before");
    // Without this check, two missing files would compare as equal.
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(File("after"), before);
    EXPECT_EQ(Modes(), kModesRestored);
}

std::string TmuxPane::Modes()
{
    return Tmux({"display", "-p", "-t", "demo",
                 "alternate=#{alternate_on} cursor=#{cursor_flag} wrap=#{wrap_flag} "
                 "mouse=#{mouse_any_flag}#{mouse_button_flag}#{mouse_standard_flag}#{mouse_sgr_flag}"},
                true);
}

void TmuxPane::Resize(int columns, int rows)
{
    // Rows pads or cuts to this height, so it has to follow the window.
    rows_ = rows;
    Tmux({"resize-window", "-t", "demo", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

bool TmuxPane::Signal(int sig)
{
    const std::string file = dir_ + "/pid";
    pid_t pid = 0;
    // A missing or still empty pid file reads as 0 and polling goes on. That value must not reach
    // kill, where 0 would signal the test's own process group.
    if (!PollUntil([&] { return (pid = std::atoi(ReadFile(file).c_str())) > 0; }))
        return false;
    return kill(pid, sig) == 0;
}

std::string TmuxPane::Settings()
{
    std::string tty = Tmux({"display", "-p", "-t", "demo", "#{pane_tty}"}, true);
    // tmux ends its output with a newline, which would otherwise become part of the device path
    // given to stty.
    while (!tty.empty() && tty.back() == '\n')
        tty.pop_back();
    return RunCommand({"stty", "-g", "-F", tty}, true);
}

} // namespace korvane::test
