#include "support/xtermjs_screen.h"

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "terminal/unicode.h"

extern char** environ;

namespace korvane::test {

namespace {

std::string FromHex(std::string_view hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(char(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

std::vector<std::string_view> Split(std::string_view s, char by)
{
    std::vector<std::string_view> parts;
    size_t at = 0;
    while (at <= s.size()) {
        size_t end = s.find(by, at);
        if (end == std::string_view::npos)
            end = s.size();
        parts.push_back(s.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

// "d" default, "p<n>" a palette index, "r<rrggbb>" a direct colour.
int Colour(std::string_view c)
{
    if (c == "d")
        return kDefaultColour;
    if (!c.empty() && c[0] == 'p')
        return std::atoi(std::string(c.substr(1)).c_str());
    return RgbCellColour(uint32_t(std::strtoul(std::string(c.substr(1)).c_str(), nullptr, 16)));
}

void WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("xterm.js emulator: write failed");
        }
        bytes.remove_prefix(size_t(n));
    }
}

} // namespace

XtermJsScreen::XtermJsScreen(int columns, int rows) : columns_(columns), rows_(rows)
{
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        throw std::runtime_error("xterm.js emulator: no pipes");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    for (int fd : {in[0], in[1], out[0], out[1]})
        posix_spawn_file_actions_addclose(&actions, fd);
    const std::string cols = std::to_string(columns), rowCount = std::to_string(rows);
    const char* argv[] = {"node", KORVANE_XTERMJS_SCRIPT, cols.c_str(), rowCount.c_str(), nullptr};
    const int rc = posix_spawnp(&pid_, "node", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
    if (rc != 0) {
        pid_ = -1;
        throw std::runtime_error("xterm.js emulator: node cannot be started (scripts/install-deps test)");
    }
    // A dead emulator gives an error on write, not a signal.
    signal(SIGPIPE, SIG_IGN);
    Read();
}

XtermJsScreen::~XtermJsScreen()
{
    if (toChild_ >= 0)
        close(toChild_);
    if (fromChild_ >= 0)
        close(fromChild_);
    if (pid_ > 0)
        waitpid(pid_, nullptr, 0);
}

void XtermJsScreen::Send(char command, std::string_view payload)
{
    std::string frame(1, command);
    const uint32_t n = uint32_t(payload.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        frame.push_back(char((n >> shift) & 0xFF));
    frame.append(payload);
    WriteAll(toChild_, frame);
}

std::string XtermJsScreen::ReadLine()
{
    for (;;) {
        const size_t nl = inbox_.find('\n');
        if (nl != std::string::npos) {
            std::string line = inbox_.substr(0, nl);
            inbox_.erase(0, nl + 1);
            return line;
        }
        pollfd p{fromChild_, POLLIN, 0};
        if (poll(&p, 1, 30000) <= 0)
            throw std::runtime_error("xterm.js emulator: no answer within 30 s");
        char buf[65536];
        const ssize_t n = read(fromChild_, buf, sizeof buf);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            throw std::runtime_error("xterm.js emulator: ended (is @xterm/headless installed? scripts/install-deps test)");
        }
        inbox_.append(buf, size_t(n));
    }
}

void XtermJsScreen::Feed(std::string_view bytes)
{
    if (!bytes.empty())
        Send('F', bytes);
}

void XtermJsScreen::Resize(int columns, int rows)
{
    Send('R', std::to_string(columns) + " " + std::to_string(rows));
    columns_ = columns;
    rows_ = rows;
}

void XtermJsScreen::Read()
{
    Send('D', {});
    const std::string head = ReadLine();
    const auto h = Split(head, ' ');
    if (h.size() != 7 || h[0] != "S")
        throw std::runtime_error("xterm.js emulator: bad screen header: " + head);
    columns_ = std::atoi(std::string(h[1]).c_str());
    rows_ = std::atoi(std::string(h[2]).c_str());
    cursorX_ = std::atoi(std::string(h[3]).c_str());
    cursorY_ = std::atoi(std::string(h[4]).c_str());
    altScreen_ = h[5] == "1";
    cursorVisible_ = h[6] == "1";
    cells_.assign(size_t(columns_) * size_t(rows_), VtermCell{});
    for (int y = 0; y < rows_; ++y) {
        const std::string line = ReadLine();
        const auto fields = Split(line, ' ');
        for (int x = 0; x < columns_ && size_t(x) < fields.size(); ++x) {
            const auto f = Split(fields[size_t(x)], ',');
            if (f.size() != 5)
                throw std::runtime_error("xterm.js emulator: bad cell: " + std::string(fields[size_t(x)]));
            VtermCell& c = cells_[size_t(y) * size_t(columns_) + size_t(x)];
            c.width = std::atoi(std::string(f[0]).c_str());
            c.fg = Colour(f[1]);
            c.bg = Colour(f[2]);
            for (size_t i = 0; i < f[3].size(); ++i) {
                switch (f[3][i]) {
                case 'b': c.bold = true; break;
                case 'i': c.italic = true; break;
                case 'k': c.blink = true; break;
                case 'v': c.reverse = true; break;
                case 's': c.strike = true; break;
                case 'u':
                    c.underline = i + 1 < f[3].size() ? f[3][i + 1] - '0' : 1;
                    ++i;
                    break;
                default: break;
                }
            }
            if (f[4] != "-")
                c.text = Utf8ToUtf16(FromHex(f[4]));
            else if (c.width == 1)
                c.text = u" "; // a cell never written shows a blank
        }
    }
    if (ReadLine() != "E")
        throw std::runtime_error("xterm.js emulator: screen not ended");
}

VtermCell XtermJsScreen::Cell(int column, int row) const
{
    return cells_[size_t(row) * size_t(columns_) + size_t(column)];
}

std::u16string XtermJsScreen::RowText(int y) const
{
    std::u16string text;
    for (int x = 0; x < columns_; ++x)
        text += Cell(x, y).text;
    return text;
}

std::string XtermJsScreen::TakeAnswers()
{
    Send('A', {});
    const std::string line = ReadLine();
    if (line.size() < 2 || line[0] != 'A')
        throw std::runtime_error("xterm.js emulator: bad answer line: " + line);
    const std::string_view hex = std::string_view(line).substr(2);
    return hex == "-" ? std::string() : FromHex(hex);
}

} // namespace korvane::test
