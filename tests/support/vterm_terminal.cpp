#include "support/vterm_terminal.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

#include <vterm.h>

#include "terminal/termio.h"
#include "terminal/unicode.h"
#include "terminal/video.h"

namespace korvane::test {

namespace {

int ColourIndex(const VTermColor& c, bool foreground)
{
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c))
        return kDefaultColour;
    if (VTERM_COLOR_IS_INDEXED(&c))
        return c.indexed.idx;
    return RgbCellColour(uint32_t(c.rgb.red) << 16 | uint32_t(c.rgb.green) << 8 | c.rgb.blue);
}

void AppendUtf16(std::u16string& out, uint32_t cp)
{
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(char16_t(0xD800 + (cp >> 10)));
        out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(char16_t(cp));
    }
}

} // namespace

VtermScreen::VtermScreen(int columns, int rows, bool utf8) : columns_(columns), rows_(rows)
{
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, utf8 ? 1 : 0);
    screen_ = vterm_obtain_screen(vt_);
    state_ = vterm_obtain_state(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    static const VTermScreenCallbacks callbacks = {
        nullptr, nullptr, nullptr,
        [](VTermProp prop, VTermValue* value, void* user) {
            return SetTermProp(int(prop), value, user);
        },
        nullptr, nullptr, nullptr, nullptr,
    };
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_output_set_callback(vt_, Output, this);
    vterm_screen_reset(screen_, 1);
    // Bold stays an attribute; colours stay palette indices.
    vterm_state_set_bold_highbright(state_, 0);
}

VtermScreen::~VtermScreen()
{
    vterm_free(vt_);
}

int VtermScreen::SetTermProp(int prop, void* value, void* user)
{
    auto* self = static_cast<VtermScreen*>(user);
    auto* v = static_cast<VTermValue*>(value);
    if (prop == VTERM_PROP_ALTSCREEN)
        self->altScreen_ = v->boolean;
    else if (prop == VTERM_PROP_CURSORVISIBLE)
        self->cursorVisible_ = v->boolean;
    return 1;
}

void VtermScreen::Output(const char* bytes, size_t length, void* user)
{
    static_cast<VtermScreen*>(user)->answers_.append(bytes, length);
}

std::string VtermScreen::TakeAnswers()
{
    std::string out;
    out.swap(answers_);
    return out;
}

void VtermScreen::Feed(std::string_view bytes)
{
    while (!bytes.empty()) {
        size_t n = vterm_input_write(vt_, bytes.data(), bytes.size());
        if (n == 0)
            break;
        bytes.remove_prefix(n);
    }
    vterm_screen_flush_damage(screen_);
}

VtermCell VtermScreen::Cell(int column, int row) const
{
    VTermScreenCell c{};
    VTermPos pos{row, column};
    vterm_screen_get_cell(screen_, pos, &c);
    VtermCell out;
    if (c.chars[0] == uint32_t(-1)) {
        out.width = 0; // right half of a wide character
    } else {
        out.width = c.width;
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i]; ++i)
            AppendUtf16(out.text, c.chars[i]);
        if (out.text.empty())
            out.text.assign(1, u' '); // never written: shows as a blank
    }
    out.fg = ColourIndex(c.fg, true);
    out.bg = ColourIndex(c.bg, false);
    out.bold = c.attrs.bold;
    out.italic = c.attrs.italic;
    out.blink = c.attrs.blink;
    out.reverse = c.attrs.reverse;
    out.strike = c.attrs.strike;
    out.underline = c.attrs.underline;
    return out;
}

void VtermScreen::Resize(int columns, int rows)
{
    vterm_set_size(vt_, rows, columns);
    vterm_screen_flush_damage(screen_);
    columns_ = columns;
    rows_ = rows;
}

std::u16string VtermScreen::RowText(int y) const
{
    std::u16string text;
    for (int x = 0; x < columns_; ++x)
        text += Cell(x, y).text;
    return text;
}

int VtermScreen::CursorColumn() const
{
    VTermPos pos;
    vterm_state_get_cursorpos(state_, &pos);
    return pos.col;
}

int VtermScreen::CursorRow() const
{
    VTermPos pos;
    vterm_state_get_cursorpos(state_, &pos);
    return pos.row;
}

std::u16string ShownCellText(std::u16string_view text, int& width, bool lastColumn)
{
    if (width == 0)
        width = 1; // an empty text still takes its column
    if (width == 2 && lastColumn) {
        width = 1;
        return u" ";
    }
    auto control = [](char16_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); };
    if (!text.empty() && control(text[0])) {
        char16_t c = text[0];
        return std::u16string(1, c < 0x20 ? ControlCodeGlyphs[c] : c == 0x7F ? GlyphDel : char16_t(0xFFFD));
    }
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (i > 0 && control(c))
            continue;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            out += c;
            out += text[++i];
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out += char16_t(0xFFFD);
        } else {
            out += c;
        }
    }
    if (out.empty() || IsZeroWidthCodePoint(FirstCodePoint(out)))
        out.insert(out.begin(), char16_t(0x00A0));
    return out;
}

bool LostInLastColumn(std::u16string_view text)
{
    int width = ExtendedGraphemeClusterDisplayWidth(text);
    std::u16string shown = ShownCellText(text, width, true);
    size_t points = 0;
    for (size_t i = 0; i < shown.size(); ++i)
        points += !(i > 0 && shown[i] >= 0xDC00 && shown[i] <= 0xDFFF);
    return points > 1;
}

void ShiftScreenRows(int x0, int x1, int y0, int y1, int n, bool up)
{
    for (int k = 0; k < y1 - y0 - n; ++k) {
        int y = up ? y0 + k : y1 - 1 - k, from = up ? y + n : y - n;
        for (int x = x0; x < x1; ++x)
            EnhancedVideoBuf[CellIndex(unsigned(x), unsigned(y))] = EnhancedVideoBuf[CellIndex(unsigned(x), unsigned(from))];
    }
}

// ---- DrainedPty ----

namespace {
// An application program command, which terminals ignore; never part of
// the driver's output.
constexpr std::string_view kMarker = "\x1b_korvane-sync\x1b\\";
} // namespace

DrainedPty::DrainedPty(int columns, int rows) : savedIn_(TerminalInputFd), savedOut_(TerminalOutputFd)
{
    winsize ws{};
    ws.ws_col = (unsigned short)columns;
    ws.ws_row = (unsigned short)rows;
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0)
        throw std::runtime_error("openpty failed");
    termios t{};
    tcgetattr(slave_, &t);
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
    ioctl(slave_, TIOCSWINSZ, &ws);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    TerminalInputFd = slave_;
    TerminalOutputFd = slave_;
    reader_ = std::thread([this] { Reader(); });
}

DrainedPty::~DrainedPty()
{
    TerminalInputFd = savedIn_;
    TerminalOutputFd = savedOut_;
    stop_ = true;
    reader_.join();
    close(slave_);
    close(master_);
}

void DrainedPty::Reader()
{
    char buf[65536];
    std::string scan; // bytes that may begin a marker
    while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0)
            continue;
        ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0)
            continue;
        std::lock_guard guard(lock_);
        scan.append(buf, size_t(n));
        size_t at;
        while ((at = scan.find(kMarker)) != std::string::npos) {
            if (keep_)
                pending_.append(scan, 0, at);
            else
                counted_ += at;
            scan.erase(0, at + kMarker.size());
            ++markers_;
        }
        // Hand on everything that cannot be the start of a marker.
        size_t keepFrom = scan.size();
        for (size_t k = 1; k < kMarker.size() && k <= scan.size(); ++k)
            if (scan.compare(scan.size() - k, k, kMarker, 0, k) == 0)
                keepFrom = scan.size() - k;
        if (keep_)
            pending_.append(scan, 0, keepFrom);
        else
            counted_ += keepFrom;
        scan.erase(0, keepFrom);
        arrived_.notify_all();
    }
}

size_t DrainedPty::WaitForMarker(std::string* out)
{
    unsigned target;
    {
        std::lock_guard guard(lock_);
        keep_ = out != nullptr;
        target = ++sent_;
    }
    const char* p = kMarker.data();
    size_t left = kMarker.size();
    while (left > 0) {
        ssize_t n = write(slave_, p, left);
        if (n > 0) {
            p += n;
            left -= size_t(n);
        } else if (!(n < 0 && errno == EINTR)) {
            throw std::runtime_error("cannot write to the pty");
        }
    }
    std::unique_lock guard(lock_);
    arrived_.wait(guard, [&] { return markers_ >= target; });
    size_t count = pending_.size() + counted_;
    if (out)
        out->swap(pending_);
    pending_.clear();
    counted_ = 0;
    return count;
}

void DrainedPty::Resize(int columns, int rows)
{
    winsize ws{};
    ws.ws_col = (unsigned short)columns;
    ws.ws_row = (unsigned short)rows;
    ioctl(master_, TIOCSWINSZ, &ws);
}

void DrainedPty::Type(std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n > 0)
            bytes.remove_prefix(size_t(n));
        else if (n < 0 && errno == EAGAIN)
            poll(nullptr, 0, 1);
        else if (!(n < 0 && errno == EINTR))
            throw std::runtime_error("cannot write to the pty");
    }
}

std::string DrainedPty::Collect()
{
    std::string out;
    WaitForMarker(&out);
    return out;
}

size_t DrainedPty::CollectCount()
{
    return WaitForMarker(nullptr);
}

} // namespace korvane::test
