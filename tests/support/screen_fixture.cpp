/*
 * Lets views draw without a terminal and lets tests drive them with prepared input. MemoryScreen
 * installs a video driver that only records calls, and sizes the global cell buffers, from which
 * text and attributes are read back. TestRoot draws into that same buffer and hands out scripted
 * events, while ViewScene joins the screen, a root and a desktop group. The screen must exist
 * before the root, which takes its default size from it. The recorded counts and cursor state are
 * shared by the whole file and start afresh with each MemoryScreen.
 */
#include "support/screen_fixture.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "drivers/drawbuf.h"
#include "terminal/keyboard.h"

namespace korvane::test {

namespace {

// The driver hooks receive no object, so what they record lives here and the MemoryScreen getters
// read it.
int updates = 0;
int forcedUpdates = 0;
uint16_t cursorType = crUnderline;
TPoint cursorPos;

void RecUpdate(bool force)
{
    ++updates;
    if (force)
        ++forcedUpdates;
}
void RecSetCursorPos(uint16_t x, uint16_t y) { cursorPos = TPoint{x, y}; }
uint16_t RecGetCursorType() { return cursorType; }
void RecSetCursorType(uint16_t t) { cursorType = t; }

} // namespace

MemoryScreen::MemoryScreen(int columns, int rows)
{
    // Saved before the replacement, so the destructor can reinstall the earlier driver.
    GetVideoDriver(saved_);
    TVideoDriver d;
    d.UpdateScreen = RecUpdate;
    d.SetCursorPos = RecSetCursorPos;
    d.GetCursorType = RecGetCursorType;
    d.SetCursorType = RecSetCursorType;
    if (!SetVideoDriver(d))
        ADD_FAILURE() << "the screen is started; a memory screen needs it stopped";
    ScreenWidth = uint16_t(columns);
    ScreenHeight = uint16_t(rows);
    EnhancedVideoBuf.assign(size_t(columns) * rows, TEnhancedVideoCell());
    OldEnhancedVideoBuf.assign(size_t(columns) * rows, TEnhancedVideoCell());
    Clear();
    ResetCounts();
    cursorType = crUnderline;
    cursorPos = TPoint{};
}

MemoryScreen::~MemoryScreen()
{
    // Swapping with an empty temporary releases the storage as well, which clear() need not do.
    TEnhancedVideoBuf().swap(EnhancedVideoBuf);
    TEnhancedVideoBuf().swap(OldEnhancedVideoBuf);
    ScreenWidth = ScreenHeight = 0;
    SetVideoDriver(saved_);
}

void MemoryScreen::Clear(uint8_t attr)
{
    for (TEnhancedVideoCell& c : EnhancedVideoBuf) {
        c.SetUnit(u' ');
        c.SetLegacyAttribute(attr);
    }
}

// The result can have fewer characters than the screen has columns: on a 4-column row, a wide
// character followed by "ab" yields three, as the cell under its right half is skipped.
std::u16string MemoryScreen::Text(int y) const
{
    std::u16string s;
    for (int x = 0; x < ScreenWidth; ++x) {
        const TEnhancedVideoCell& c = Cell(x, y);
        s += c.TextView();
        if (ClusterWidth(c.TextView()) == 2)
            ++x; // the terminal shows the next cell as the wide one's right half
    }
    return s;
}

std::string MemoryScreen::Attrs(int y, const std::map<char, uint8_t>& legend) const
{
    std::string s;
    for (int x = 0; x < ScreenWidth; ++x) {
        const TEnhancedVideoCell& c = Cell(x, y);
        // Packs the colours as a legacy attribute byte: foreground in the low four bits,
        // background above, slow blink in bit 7. Foreground 7 on background 1 gives 0x17.
        const uint8_t a = uint8_t(c.ForegroundColor() | (c.BackgroundColor() << 4) |
                                  ((c.Attributes() & evaBlinkSlow) ? 0x80 : 0));
        // An attribute missing from the legend shows as '?'. If several letters share a value, the
        // last in map order wins.
        char letter = '?';
        for (const auto& [k, v] : legend)
            if (v == a)
                letter = k;
        s += letter;
    }
    return s;
}

const TEnhancedVideoCell& MemoryScreen::Cell(int x, int y) const
{
    // Rows are stored one after another and nothing is range-checked, so x and y must lie on the
    // screen.
    return EnhancedVideoBuf[size_t(y) * ScreenWidth + size_t(x)];
}

int MemoryScreen::Updates() const { return updates; }
int MemoryScreen::ForcedUpdates() const { return forcedUpdates; }
void MemoryScreen::ResetCounts() { updates = forcedUpdates = 0; }
uint16_t MemoryScreen::CursorType() const { return cursorType; }
TPoint MemoryScreen::CursorPos() const { return cursorPos; }

// w counts screen columns, not characters. A wide character that starts in the last column is
// returned whole, though its right half lies beyond the range.
std::u16string Columns(const MemoryScreen& screen, int x, int y, int w)
{
    std::u16string s;
    for (int c = x; c < x + w; ++c) {
        const TEnhancedVideoCell& cell = screen.Cell(c, y);
        s += cell.TextView();
        if (ClusterWidth(cell.TextView()) == 2)
            ++c;
    }
    return s;
}

void FillView::Draw()
{
    ++draws;
    TDrawBuffer b;
    const char16_t text[1] = {ch};
    MoveChar(b, 0, std::u16string_view(text, 1), attr, uint16_t(Size.X));
    WriteLine(0, 0, Size.X, Size.Y, b);
}

void TextView::Draw()
{
    for (int y = 0; y < Size.Y; ++y) {
        TDrawBuffer b;
        // The row is blanked first, so a short text is padded to the full width and rows past the
        // end of the list come out empty.
        MoveChar(b, 0, u" ", attr_, uint16_t(Size.X));
        if (size_t(y) < rows_.size())
            MoveStr(b, 0, rows_[size_t(y)], attr_);
        WriteLine(0, y, Size.X, 1, b);
    }
}

// Inserts by position, because the collection's Insert would sort the texts. The caller receives a
// new collection to free or pass on.
TUnicodeStringCollection* Strings(std::initializer_list<const char16_t*> texts)
{
    auto* c = new TUnicodeStringCollection(4, 4);
    for (const char16_t* t : texts)
        c->AtInsert(c->Count, t);
    return c;
}

TEvent KeyDown(uint16_t keyCode, uint8_t shift)
{
    TEvent e;
    e.What = evKeyDown;
    // A bare character gets its scan code in the high byte. Zero and codes that already have a
    // high byte pass unchanged; a code with a zero low byte also leaves UnicodeChar at 0.
    if (keyCode != 0 && keyCode < 0x100)
        keyCode = uint16_t(CharToScan(uint8_t(keyCode)) << 8 | keyCode);
    e.KeyCode = keyCode;
    e.UnicodeChar = keyCode & 0xFF;
    e.KeyShift = shift;
    return e;
}

TEvent TypedKey(char16_t ch)
{
    // A character outside ASCII has '?' as its key code and travels only in UnicodeChar.
    TEvent e = KeyDown(ch < 0x80 ? ch : u'?');
    e.UnicodeChar = ch;
    return e;
}

TEvent PastedKey(char16_t ch)
{
    // Starting from code 0 avoids the scan code that KeyDown would add, so a pasted 'a' has the
    // KeyCode 0x0061.
    TEvent e = KeyDown(0);
    e.KeyCode = ch < 0x80 ? ch : u'?';
    e.UnicodeChar = ch;
    e.KeyFlags = kfPasted;
    return e;
}

TEvent CommandEvent(uint16_t command, void* info)
{
    TEvent e;
    e.What = evCommand;
    e.Command = command;
    e.InfoPtr = info;
    return e;
}

TEvent BroadcastEvent(uint16_t command, void* info)
{
    TEvent e = CommandEvent(command, info);
    e.What = evBroadcast;
    return e;
}

TEvent Mouse(uint32_t what, int x, int y, uint8_t buttons, bool dbl)
{
    TEvent e;
    e.What = what;
    // A release reports no buttons, whatever the caller passed.
    e.Buttons = what == evMouseUp ? 0 : buttons;
    e.Double = dbl;
    e.Where = TPoint{x, y};
    return e;
}

TestRoot::TestRoot() : TestRoot(TRect(0, 0, ScreenWidth, ScreenHeight)) {}

TestRoot::TestRoot(const TRect& bounds) : TGroup(bounds)
{
    Buffer = &EnhancedVideoBuf;
    // Set by hand, since the root has no owner that would expose or focus it.
    State |= sfExposed | sfSelected | sfFocused | sfModal;
}

void TestRoot::Script(std::initializer_list<TEvent> events)
{
    for (const TEvent& e : events)
        script_.push_back({e, nullptr});
}

TEvent TestRoot::TakePending()
{
    TEvent e = pending_;
    pending_.What = evNothing;
    return e;
}

// An event that was put back comes first, then the script in order. Steps holding an action run on
// the way and yield no event, so a test can check state between two inputs.
void TestRoot::GetEvent(TEvent& event)
{
    if (pending_.What != evNothing) {
        event = pending_;
        pending_.What = evNothing;
        return;
    }
    while (!script_.empty()) {
        Step step = script_.front();
        // Removed before the action runs, so an action that itself asks for events continues with
        // the next step instead of repeating this one.
        script_.pop_front();
        if (step.action) {
            step.action();
            continue;
        }
        event = step.event;
        return;
    }
    event.What = evNothing;
    // Only the first call without events records a failure, which keeps a spinning loop from
    // flooding the log.
    if (dry_++ == 0)
        ADD_FAILURE() << "the scripted events ran out";
    if (dry_ > 10000)
        std::abort(); // a loop that never ends
    // Asks the top group to end, so that a modal loop waiting for input can return and the test
    // can finish.
    if (TGroup* top = dynamic_cast<TGroup*>(TopView()))
        top->EndState = cmCancel;
}

void TestRoot::PutEvent(TEvent& event)
{
    // There is a single slot: a second event put back before the next GetEvent replaces the first.
    pending_ = event;
}

ViewScene::ViewScene(int columns, int rows) : screen(columns, rows)
{
    root = new TestRoot();
    desk = new TGroup(TRect(0, 0, columns, rows));
    root->Insert(desk);
}

ViewScene::~ViewScene()
{
    // Runs before the screen member is destroyed, so the buffer the root draws into is still
    // there.
    TObject::Free(root);
}

FillView* ViewScene::AddBackground()
{
    FillView* bg = new FillView(desk->GetExtent(), u'.', 0x17);
    desk->InsertBefore(bg, nullptr);
    return bg;
}

std::vector<std::u16string> ViewScene::Texts() const
{
    std::vector<std::u16string> rows;
    for (int y = 0; y < ScreenHeight; ++y)
        rows.push_back(screen.Text(y));
    return rows;
}

std::vector<std::string> ViewScene::AttrRows(const std::map<char, uint8_t>& legend) const
{
    std::vector<std::string> rows;
    for (int y = 0; y < ScreenHeight; ++y)
        rows.push_back(screen.Attrs(y, legend));
    return rows;
}

// Compares what partial drawing left in the buffer with a complete redraw and describes the first
// differing cell, or returns an empty string. The buffer holds the full redraw afterwards.
std::string ViewScene::DiffFromFullRedraw()
{
    const TEnhancedVideoBuf incremental = EnhancedVideoBuf;
    // Wipes the old contents, so a cell the redraw fails to paint shows up as a difference instead
    // of keeping its earlier value.
    screen.Clear(0x00);
    root->Redraw();
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            const size_t i = size_t(y) * ScreenWidth + size_t(x);
            if (!(incremental[i] == EnhancedVideoBuf[i])) {
                std::string s = "cell (" + std::to_string(x) + ", " + std::to_string(y) + ") differs; row " +
                                std::to_string(y) + " incremental: ";
                for (int c = 0; c < ScreenWidth; ++c) {
                    const auto t = incremental[size_t(y) * ScreenWidth + size_t(c)].TextView();
                    // Anything but a single ASCII unit prints as '#', so each cell takes one
                    // character and positions in the message match x.
                    s += t.size() == 1 && t[0] < 0x80 ? char(t[0]) : '#';
                }
                s += " full: ";
                for (int c = 0; c < ScreenWidth; ++c) {
                    const auto t = EnhancedVideoBuf[size_t(y) * ScreenWidth + size_t(c)].TextView();
                    s += t.size() == 1 && t[0] < 0x80 ? char(t[0]) : '#';
                }
                return s;
            }
        }
    }
    return {};
}

} // namespace korvane::test
