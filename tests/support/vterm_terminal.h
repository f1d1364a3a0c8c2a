#pragma once
// A terminal emulator for tests: a libvterm screen that is fed the bytes a
// program wrote and answers what each cell shows, and a pseudo-terminal whose
// master side is read continuously, so that output of any size can be
// collected frame by frame.
#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace korvane::test {

// What one cell of the emulated terminal shows.
struct VtermCell {
    std::u16string text; // the cluster; empty for the right half of a wide one
    int width = 1;       // 2 for the left half of a wide character
    // Palette index 0..255 as the terminal holds it, kDefaultColour, or a
    // direct colour as RgbCellColour gives it.
    int fg = 0, bg = 0;
    bool bold = false, italic = false, blink = false, reverse = false, strike = false;
    int underline = 0; // 0 none, 1 single, 2 double
};
constexpr int kDefaultColour = -1; // the terminal's default colour
// A direct colour (0xRRGGBB) as a cell colour: above every palette index.
constexpr int RgbCellColour(uint32_t rgb) { return int(0x1000000 | (rgb & 0xFFFFFF)); }

class VtermScreen {
public:
    VtermScreen(int columns, int rows, bool utf8 = true);
    ~VtermScreen();
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    void Feed(std::string_view bytes);
    VtermCell Cell(int column, int row) const;
    // The cursor, 0-based.
    int CursorColumn() const;
    int CursorRow() const;
    // What the emulated terminal answered to requests in the bytes fed so
    // far (mode reports, device attributes), taken once.
    std::string TakeAnswers();
    bool AltScreen() const { return altScreen_; }
    bool CursorVisible() const { return cursorVisible_; }
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    // The terminal window changes size (what is shown is kept where it fits).
    void Resize(int columns, int rows);
    // Row y as text, a cluster per cell (the right half of a wide one adds
    // nothing).
    std::u16string RowText(int y) const;

private:
    static int SetTermProp(int prop, void* value, void* user);
    static void Output(const char* bytes, size_t length, void* user);
    VTerm* vt_;
    VTermScreen* screen_;
    VTermState* state_;
    int columns_, rows_;
    bool altScreen_ = false;
    bool cursorVisible_ = true;
    std::string answers_;
};

// What a UTF-8 terminal shows for a cell holding text that is `width`
// columns wide, when the screen driver writes it: the glyph of a first
// control character (C1 controls become U+FFFD) and nothing of the
// controls after it, U+FFFD for a lone surrogate, a no-break space under a
// text that starts with a zero-width character, and a blank for a wide
// cluster in the last column. The cell's width comes back in width.
std::u16string ShownCellText(std::u16string_view text, int& width, bool lastColumn);

// libvterm, once told that G1 is the line-drawing set (as the driver does
// on every family but linux), no longer joins a mark to the character
// before it in the last column: true for a text the driver writes there as
// more than one code point.
bool LostInLastColumn(std::u16string_view text);

// Moves rows [y0, y1) of columns [x0, x1) of EnhancedVideoBuf by n rows up
// or down, as an application scrolls its text; the n rows it leaves keep
// what they held until the caller draws them.
void ShiftScreenRows(int x0, int x1, int y0, int y1, int n, bool up);

// A pseudo-terminal of a given size whose slave is the terminal of the
// screen driver (TerminalInputFd and TerminalOutputFd point at it, restored
// on destruction). The slave is in raw mode so bytes pass unchanged, and a
// thread reads the master all the time so that a large update never blocks
// on a full pty buffer.
class DrainedPty {
public:
    DrainedPty(int columns, int rows);
    ~DrainedPty();
    DrainedPty(const DrainedPty&) = delete;
    DrainedPty& operator=(const DrainedPty&) = delete;

    int Slave() const { return slave_; }
    // The terminal window changes size.
    void Resize(int columns, int rows);
    // Writes bytes as typed at the terminal.
    void Type(std::string_view bytes);
    // Every byte written to the slave before this call and not yet
    // collected. Waits for them by sending a marker through the pty.
    std::string Collect();
    // Like Collect, but only counts the bytes (no copy kept).
    size_t CollectCount();

private:
    void Reader();
    size_t WaitForMarker(std::string* out);

    int master_ = -1, slave_ = -1;
    int savedIn_, savedOut_;
    std::thread reader_;
    std::mutex lock_;
    std::condition_variable arrived_;
    std::string pending_;  // bytes read, not yet collected
    bool keep_ = true;     // keep the bytes (false: count only)
    size_t counted_ = 0;   // bytes read while not keeping
    unsigned markers_ = 0; // markers seen so far
    unsigned sent_ = 0;
    std::atomic<bool> stop_{false};
};

} // namespace korvane::test
