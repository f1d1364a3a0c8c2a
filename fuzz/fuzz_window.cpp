// Feeds arbitrary text and events to a window holding a static text, a
// button and a label, on a screen in memory: every layout must end, every
// mouse position (far off the screen included) and key must be survived,
// and the mouse and keyboard loops of dragging and tracking must end when
// their input does. After the events the screen must be what a fresh,
// full redraw of the same views draws: a view that changed without
// drawing itself, or drew what it is not, shows up as a cell that differs.
//
// Input layout: the static text's width and height (1 + byte % 80, 1 + byte
// % 25), one byte n, n bytes of UTF-8 for the static text (also the
// button's and the label's title), then events of 7 bytes each: kind, x and
// y (signed 16-bit, scaled so that some land far outside the screen and
// beyond what a terminal reports) and a 16-bit key code (its low byte is
// also the character and the command).
#include <cstdint>
#include <cstdio>
#include <string>

#include "dialogs/button.h"
#include "dialogs/label.h"
#include "dialogs/statictext.h"
#include "support.h"
#include "terminal/unicode.h"
#include "views/window.h"

using namespace korvane;
using korvane::fuzz::DecodeEvent;
using korvane::fuzz::EventBytes;
using korvane::fuzz::TFuzzRoot;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    korvane::fuzz::UseMemoryScreen();
    if (size < 3)
        return 0;
    const int w = 1 + data[0] % 80, h = 1 + data[1] % 25;
    size_t n = data[2];
    if (3 + n > size)
        n = size - 3;
    const std::u16string text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data + 3), n));

    TFuzzRoot* root = new TFuzzRoot;
    for (size_t i = 3 + n; i + EventBytes <= size; i += EventBytes)
        root->events.push_back(DecodeEvent(data + i));
    TWindow* window = new TWindow(TRect(5, 2, 75, 23), text, 1);
    window->Flags = wfMove | wfGrow | wfZoom; // closing would free it under the loop
    window->Insert(new TStaticText(TRect(1, 1, 1 + w, 1 + h), text));
    TButton* button = new TButton(TRect(2, 15, 14, 17), text, cmOK, bfDefault | bfGrabFocus);
    window->Insert(button);
    window->Insert(new TLabel(TRect(20, 15, 40, 16), text, button));
    // Beneath it all a plain view, so that every cell is drawn by some view.
    root->Insert(new TView(TRect(0, 0, TFuzzRoot::W, TFuzzRoot::H)));
    root->Insert(window);
    root->Redraw();
    root->RunEvents();

    const TEnhancedVideoBuf shown = EnhancedVideoBuf;
    TEnhancedVideoCell stale;
    stale.SetText(u"\u00A4");
    EnhancedVideoBuf.assign(EnhancedVideoBuf.size(), stale);
    root->Redraw();
    for (size_t i = 0; i < shown.size(); ++i)
        if (!(shown[i] == EnhancedVideoBuf[i])) {
            std::fprintf(stderr, "cell (%zu, %zu) differs from a full redraw\n", i % TFuzzRoot::W, i / TFuzzRoot::W);
            korvane::fuzz::Check(false, "the screen after the events is not what the views draw");
        }
    TObject::Free(root);
    return 0;
}
