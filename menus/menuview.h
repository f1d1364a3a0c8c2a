#pragma once
// Menu views: the one-row menu bar, the framed drop-down box a bar or box
// opens for a sub-menu, and the free-standing pop-up menu. They share
// TMenuView, whose modal Execute runs the whole interaction, nested boxes
// included, and returns the chosen command. While idle, a bar watches the
// key stream (it pre-processes events) for Alt letters, shortcut keys and
// cmMenu.

#include <cstdint>

#include "menus/menus.h"
#include "views/view.h"

namespace korvane {

class TMenuView : public TView {
public:
    TMenuView* ParentMenu = nullptr; // the menu view that opened this one
    TMenu* Menu = nullptr;
    TMenuItem* Current = nullptr;    // highlighted entry while Execute runs
    TMenuItem* OldItem = nullptr;    // previous highlight, during one redraw

    explicit TMenuView(const TRect& bounds);

    uint16_t Execute() override;
    uint16_t GetHelpCtx() override;
    PPalette GetPalette() const override;
    void HandleEvent(TEvent& event) override;

    // A drop-down box for a sub-menu; Execute asks the outermost menu view.
    virtual TMenuView* NewSubView(const TRect& bounds, TMenu* menu, TMenuView* parentMenu);
    // Calls GetItemRect.
    virtual void ForwardItemRect(TMenuItem* item, TRect& r);
    // The entry's rectangle in the view's coordinates; the base leaves r.
    virtual void GetItemRect(TMenuItem* item, TRect& r);

    // The enabled entry of this menu (no sub-menus) whose hot letter is ch,
    // compared case-insensitively.
    TMenuItem* FindItem(char16_t ch);
    // The first enabled command entry of the whole tree with this shortcut.
    TMenuItem* HotKey(uint16_t keyCode);
    // The view reached by following ParentMenu to its end.
    TMenuView* TopMenu();

protected:
    // Runs this view modally with the current event put back first and
    // issues the command it returns.
    void DoSelect(TEvent& event);

private:
    // What one event asks of Execute's loop.
    enum TMenuAction { maNothing, maSelect, maReturn };
    // The loop's state across events.
    struct TExecuteState {
        bool isBar = false;
        bool autoSelect = false;
        bool mouseActive = false;
        uint16_t result = 0;
    };
    TMenuAction ExecuteEvent(TEvent& e, TExecuteState& s);
    TMenuAction ExecuteMouse(TEvent& e, TExecuteState& s);
    TMenuAction ExecuteKey(TEvent& e, TExecuteState& s);
    TMenuAction ExecuteLetter(TEvent& e, TExecuteState& s);
    void ExecuteChosen(TMenuAction action, TEvent& e, TExecuteState& s);

    void TrackMouse(TEvent& event, bool& mouseActive);
    void TrackKey(bool forwards);
    void NextItem();
    void PrevItem();
    bool MouseInOwner(TEvent& event);
    bool MouseInMenus(TEvent& event);
};

// Updates Disabled of every command entry of the tree from the enabled
// command set; true when some entry changed.
bool UpdateMenu(TMenu* menu);

class TMenuBar : public TMenuView {
public:
    // Takes over menu.
    TMenuBar(const TRect& bounds, TMenu* menu);

    void Done() override;
    void Draw() override;
    void GetItemRect(TMenuItem* item, TRect& r) override;
};

class TMenuBox : public TMenuView {
public:
    // Sizes itself to the menu inside bounds: it starts at bounds.A when it
    // fits and is pushed left or up to end at bounds.B otherwise. Does not
    // take over menu.
    TMenuBox(const TRect& bounds, TMenu* menu, TMenuView* parentMenu);

    void Draw() override;
    void GetItemRect(TMenuItem* item, TRect& r) override;
};

class TMenuPopup : public TMenuBox {
public:
    // Takes over menu.
    TMenuPopup(const TRect& bounds, TMenu* menu);

    void Done() override;
    void HandleEvent(TEvent& event) override;
};

} // namespace korvane
