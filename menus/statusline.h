#pragma once
// The status line: the one-row view at the bottom of the application that
// shows the keys in force for the current help context, turns those keys
// and clicks on their labels into commands, and can show a hint text.

#include <cstdint>
#include <functional>
#include <string>

#include "menus/menus.h"
#include "views/view.h"

namespace korvane {

class TStatusLine : public TView {
public:
    TStatusItem* Items = nullptr; // keys of the definition in force
    TStatusDef* Defs = nullptr;   // owned

    // Takes over defs; the help context starts at 0.
    TStatusLine(const TRect& bounds, TStatusDef* defs);

    void Done() override;
    PPalette GetPalette() const override;
    void Draw() override;
    void HandleEvent(TEvent& event) override;

    // Gives the hint for a help context when set, so that a live text (a
    // count, a clock) needs no subclass; call DrawView to show a change.
    std::function<std::u16string(uint16_t helpCtx)> HintFunction;

    // Text shown after the keys for a help context: HintFunction's, or
    // empty without one.
    virtual std::u16string Hint(uint16_t helpCtx);
    // Follows the help context of the top view.
    virtual void Update();

protected:
    // Items := the keys of the first definition whose range holds HelpCtx.
    void FindItems();
    // Draws the row with item (or nothing) highlighted.
    void DrawSelect(TStatusItem* selected);
    // The visible key under a position in the view's coordinates.
    TStatusItem* ItemMouseIsIn(TPoint mouse);
};

} // namespace korvane
