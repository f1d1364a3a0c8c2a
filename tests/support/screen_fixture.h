#pragma once
// View trees over an in-memory screen. MemoryScreen sizes the terminal
// layer's cell buffers without starting a terminal and installs a recording
// video driver (screen updates counted, cursor position and shape kept), so
// views draw exactly as they do in a program and tests read the cells back
// as rows of text and of attribute letters. TestRoot is the root group:
// exposed, drawing into the screen buffer, and feeding modal loops from a
// scripted list of events.
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "drivers/event.h"
#include "objects/stringcollection.h"
#include "terminal/video.h"
#include "views/commandset.h"
#include "views/group.h"
#include "views/view.h"

namespace korvane::test {

class MemoryScreen {
public:
    MemoryScreen(int columns, int rows);
    ~MemoryScreen();
    MemoryScreen(const MemoryScreen&) = delete;
    MemoryScreen& operator=(const MemoryScreen&) = delete;

    // Every cell: a space in attribute 0x07.
    void Clear(uint8_t attr = 0x07);

    // The texts of row y as a terminal shows them: the cell after a wide
    // cluster is its right half and adds nothing, so "A打B" reads as written.
    std::u16string Text(int y) const;
    // The attribute bytes of row y, each turned into a letter by legend
    // ('?' for a byte the legend lacks).
    std::string Attrs(int y, const std::map<char, uint8_t>& legend) const;
    const TEnhancedVideoCell& Cell(int x, int y) const;

    // Recorded by the driver.
    int Updates() const;
    int ForcedUpdates() const;
    void ResetCounts();
    uint16_t CursorType() const;
    TPoint CursorPos() const;

private:
    TVideoDriver saved_;
};

// The texts of w cells of row y from column x, read like MemoryScreen::Text
// (the right half of a wide cluster adds nothing).
std::u16string Columns(const MemoryScreen& screen, int x, int y, int w);

// A view that fills itself with one character in one attribute byte and
// counts its Draw calls.
class FillView : public TView {
public:
    FillView(const TRect& r, char16_t ch, uint8_t attr) : TView(r), ch(ch), attr(attr) {}
    void Draw() override;
    char16_t ch;
    uint8_t attr;
    int draws = 0;
};

// A view whose rows are given as text (display strings without tildes),
// drawn in one attribute.
class TextView : public TView {
public:
    TextView(const TRect& r, std::vector<std::u16string> rows, uint8_t attr)
        : TView(r), rows_(std::move(rows)), attr_(attr)
    {
    }
    void Draw() override;

private:
    std::vector<std::u16string> rows_;
    uint8_t attr_;
};

// Starts from the start-up set of enabled commands and puts the set and
// the changed flag back as they were.
struct CommandStateGuard {
    TCommandSet saved = CurCommandSet;
    bool changed = CommandSetChanged;
    CommandStateGuard() { ResetCommandSet(); }
    ~CommandStateGuard()
    {
        CurCommandSet = saved;
        CommandSetChanged = changed;
    }
};

// A new string collection holding texts in this order (not sorted).
TUnicodeStringCollection* Strings(std::initializer_list<const char16_t*> texts);

// Event builders.
// A key as the keyboard delivers it: a code given as a bare character (no
// scan code) gets the scan code of that character's key, as every typed key
// has one; UnicodeChar is the low byte.
TEvent KeyDown(uint16_t keyCode, uint8_t shift = 0);
// A character typed on the keyboard: the scan code of its key (that of "?"
// beyond ASCII, where the low byte is "?" too) and the character.
TEvent TypedKey(char16_t ch);
// The same character pasted: no scan code and the paste mark, as bracketed
// paste delivers it.
TEvent PastedKey(char16_t ch);
TEvent CommandEvent(uint16_t command, void* info = nullptr);
TEvent BroadcastEvent(uint16_t command, void* info = nullptr);
TEvent Mouse(uint32_t what, int x, int y, uint8_t buttons = mbLeftButton, bool dbl = false);

// The root of a test tree: the whole screen, buffered by the screen's cells,
// exposed, selected, focused and modal as a program's root is. GetEvent hands out the scripted events in order, first any
// put-back event; when the script has run dry it reports a test failure and
// ends the innermost modal loop with cmCancel.
class TestRoot : public TGroup {
public:
    TestRoot();
    explicit TestRoot(const TRect& bounds);
    void Script(std::initializer_list<TEvent> events);
    void Script(const TEvent& event) { script_.push_back({event, nullptr}); }
    // A step that runs action when it is reached (to look at the screen in
    // the middle of a modal run) and hands out no event.
    void Do(std::function<void()> action) { script_.push_back({TEvent(), std::move(action)}); }
    size_t Remaining() const { return script_.size(); }
    // The put-back event, taken out of its slot (What = evNothing: none).
    TEvent TakePending();

    void GetEvent(TEvent& event) override;
    void PutEvent(TEvent& event) override;

    // Unhandled events that climbed to the root.
    std::vector<TEvent> unhandled;
    void EventUnhandled(TEvent& event) override { unhandled.push_back(event); }

private:
    struct Step {
        TEvent event;
        std::function<void()> action;
    };
    std::deque<Step> script_;
    TEvent pending_;
    int dry_ = 0;
};

// A memory screen with a root and a desktop-like group covering it (not
// buffered, so the siblings in it clip each other). Freed on destruction.
class ViewScene {
public:
    ViewScene(int columns, int rows);
    ~ViewScene();
    ViewScene(const ViewScene&) = delete;
    ViewScene& operator=(const ViewScene&) = delete;

    // Inserts v into the desk (in front) and returns it.
    template <class T>
    T* Add(T* v)
    {
        desk->Insert(v);
        return v;
    }
    // A full-size background of '.' in attribute 0x17 at the back of the desk.
    FillView* AddBackground();

    // Row texts and attribute letters of the whole screen.
    std::vector<std::u16string> Texts() const;
    std::vector<std::string> AttrRows(const std::map<char, uint8_t>& legend) const;
    // Empty when the screen equals what a full redraw onto a blank screen
    // gives, else a description of the first difference.
    std::string DiffFromFullRedraw();

    MemoryScreen screen;
    TestRoot* root;
    TGroup* desk;
};

} // namespace korvane::test
