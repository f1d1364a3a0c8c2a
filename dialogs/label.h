#pragma once
// TLabel: a one-row static text with a "~" hot letter, bound to another
// control (its link). Clicking the label or pressing its hot key focuses the
// link, and the label lights up while the link has the focus.
#include <string>
#include <string_view>

#include "dialogs/statictext.h"
#include "terminal/utf8.h"

namespace korvane {

class TLabel : public TStaticText {
public:
    // Pre- and post-processing, hears broadcasts. The link is not owned.
    TLabel(const TRect& bounds, std::u16string text, TView* link);
    // The same with a UTF-8 text.
    TLabel(const TRect& bounds, std::string_view text, TView* link) : TLabel(bounds, FromUtf8(text), link) {}

    bool Light = false;
    TView* Link = nullptr;

    // Four entries into the dialog palette: normal, selected, shortcut
    // (twice).
    PPalette GetPalette() const override;
    // The text from column 1 with "~" highlighting; with ShowMarkers a
    // marker in column 0 while lit.
    void Draw() override;
    // Mouse press and hot key focus the link; focus broadcasts update the
    // light.
    void HandleEvent(TEvent& event) override;

private:
    void FocusLink(TEvent& event);
};

} // namespace korvane
