#include "support/xtermjs_pane.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/pty_terminal.h"

namespace korvane::test {

XtermJsPane::XtermJsPane(const std::string& program, const std::string& term, const std::string& lang, int columns,
                         int rows)
    : screen_(columns, rows)
{
    winsize ws{};
    ws.ws_col = uint16_t(columns);
    ws.ws_row = uint16_t(rows);
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &ws) != 0)
        throw std::runtime_error("xterm.js pane: no pseudo-terminal");
    pid_ = fork();
    if (pid_ == 0) {
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        close(master_);
        UseAsChildTerminal(slave, true, term.c_str(), lang.c_str());
        if (slave > 2)
            close(slave);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(slave);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

XtermJsPane::~XtermJsPane()
{
    if (pid_ > 0 && status_ < 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    close(master_);
}

void XtermJsPane::Pump()
{
    std::string bytes;
    char buf[65536];
    for (;;) {
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) {
            bytes.append(buf, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // EAGAIN: nothing more for now; EIO: the program has gone
    }
    screen_.Feed(bytes);
    const std::string answers = screen_.TakeAnswers();
    if (!answers.empty())
        Type(answers);
}

const XtermJsScreen& XtermJsPane::Screen()
{
    Pump();
    screen_.Read();
    return screen_;
}

void XtermJsPane::Type(const std::string& bytes)
{
    std::string_view rest = bytes;
    while (!rest.empty()) {
        const ssize_t n = write(master_, rest.data(), rest.size());
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                pollfd p{master_, POLLOUT, 0};
                poll(&p, 1, 100);
                continue;
            }
            return;
        }
        rest.remove_prefix(size_t(n));
    }
}

void XtermJsPane::Keys(std::initializer_list<std::string> keys)
{
    for (const std::string& k : keys)
        Type(XtermKeyBytes(k));
}

int XtermJsPane::ExitStatus()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (status_ < 0 && std::chrono::steady_clock::now() < end) {
        Pump(); // keeps the pty drained so the program's last writes go out
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status_;
}

std::string XtermKeyBytes(const std::string& name)
{
    bool shift = false, alt = false, ctrl = false;
    std::string key = name;
    while (key.size() > 2 && key[1] == '-') {
        switch (key[0]) {
        case 'S': shift = true; break;
        case 'M': alt = true; break;
        case 'C': ctrl = true; break;
        default: throw std::invalid_argument("key name: " + name);
        }
        key.erase(0, 2);
    }
    // Modifier parameter of xterm's modified keys.
    const int mod = 1 + (shift ? 1 : 0) + (alt ? 2 : 0) + (ctrl ? 4 : 0);
    if (key.size() == 1) {
        std::string bytes = key;
        if (ctrl) // Ctrl with a letter
            bytes = std::string(1, char(key[0] & 0x1F));
        return alt ? "\x1b" + bytes : bytes;
    }
    const struct {
        const char* name;
        const char* tilde; // "\e[<n>~" form, or
        char final;        // "\e[<final>" / "\e[1;<m><final>" form
    } keys[] = {
        {"Up", nullptr, 'A'},     {"Down", nullptr, 'B'},   {"Right", nullptr, 'C'}, {"Left", nullptr, 'D'},
        {"Home", nullptr, 'H'},   {"End", nullptr, 'F'},    {"F1", nullptr, 'P'},    {"F2", nullptr, 'Q'},
        {"F3", nullptr, 'R'},     {"F4", nullptr, 'S'},     {"F5", "15", 0},         {"F6", "17", 0},
        {"F7", "18", 0},          {"F8", "19", 0},          {"F9", "20", 0},         {"F10", "21", 0},
        {"F11", "23", 0},         {"F12", "24", 0},         {"IC", "2", 0},          {"DC", "3", 0},
        {"PPage", "5", 0},        {"NPage", "6", 0},
    };
    if (key == "Enter")
        return alt ? "\x1b\r" : "\r";
    if (key == "Tab")
        return shift ? "\x1b[Z" : "\t";
    if (key == "Escape")
        return "\x1b";
    if (key == "BSpace")
        return alt ? "\x1b\x7f" : "\x7f";
    for (const auto& k : keys) {
        if (key != k.name)
            continue;
        const std::string m = mod > 1 ? ";" + std::to_string(mod) : "";
        if (k.tilde)
            return "\x1b[" + std::string(k.tilde) + m + "~";
        const bool ss3 = k.final >= 'P' && k.final <= 'S';
        if (mod == 1)
            return std::string(ss3 ? "\x1bO" : "\x1b[") + k.final;
        return "\x1b[1" + m + k.final;
    }
    throw std::invalid_argument("key name: " + name);
}

} // namespace korvane::test
