#pragma once
// A second emulator for tests: the headless xterm.js terminal (the one VS
// Code's terminal is built on), run by node as a child process with the
// script tests/support/xtermjs/screen.js. It is fed the bytes a program
// wrote and answers what each cell shows, like VtermScreen, so the same
// checks run against both.
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "support/vterm_terminal.h"

namespace korvane::test {

class XtermJsScreen {
public:
    // Starts the emulator; throws std::runtime_error when node or the
    // package cannot be started (scripts/install-deps test installs them).
    XtermJsScreen(int columns, int rows);
    ~XtermJsScreen();
    XtermJsScreen(const XtermJsScreen&) = delete;
    XtermJsScreen& operator=(const XtermJsScreen&) = delete;

    void Feed(std::string_view bytes);
    // The terminal window changes size.
    void Resize(int columns, int rows);
    // Reads the screen as it is after everything fed so far; the accessors
    // below answer from the last read.
    void Read();
    VtermCell Cell(int column, int row) const;
    std::u16string RowText(int y) const;
    int CursorColumn() const { return cursorX_; }
    int CursorRow() const { return cursorY_; }
    bool AltScreen() const { return altScreen_; }
    bool CursorVisible() const { return cursorVisible_; }
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    // What the terminal answered to requests in the bytes fed so far, taken
    // once.
    std::string TakeAnswers();

private:
    void Send(char command, std::string_view payload);
    std::string ReadLine();

    pid_t pid_ = -1;
    int toChild_ = -1, fromChild_ = -1;
    std::string inbox_; // read from the child, not yet taken as lines
    int columns_, rows_;
    int cursorX_ = 0, cursorY_ = 0;
    bool altScreen_ = false, cursorVisible_ = true;
    std::vector<VtermCell> cells_;
};

} // namespace korvane::test
