// Feeds arbitrary text and events to a window holding a static text, a
// button and a label, on a screen in memory: every layout must end, every
// mouse position (far off the screen included) and key must be survived,
// and the mouse and keyboard loops of dragging and tracking must end when
// their input does.
//
// Input layout: the static text's width and height (1 + byte % 80, 1 + byte
// % 25), one byte n, n bytes of UTF-8 for the static text (also the
// button's and the label's title), then events of 7 bytes each: kind, x and
// y (signed 16-bit, scaled so that some land far outside the screen and
// beyond what a terminal reports) and a 16-bit key code (its low byte is
// also the character and the command).
#include <cstdint>
#include <string>

#include "dialogs/button.h"
#include "dialogs/label.h"
#include "dialogs/statictext.h"
#include "terminal/unicode.h"
#include "terminal/video.h"
#include "views/window.h"

using namespace korvane;

namespace {

constexpr int W = 80, H = 25;

// Hands out the fuzzed events; once they run out, alternately a mouse
// release and Enter, which end every tracking and dragging loop.
class Root : public TGroup {
public:
    Root() : TGroup(TRect(0, 0, W, H))
    {
        Buffer = &EnhancedVideoBuf;
        State |= sfExposed | sfSelected | sfFocused | sfModal;
    }
    void GetEvent(TEvent& event) override
    {
        if (next < events.size()) {
            event = events[next++];
            return;
        }
        event = TEvent();
        if (++dry % 2) {
            event.What = evMouseUp;
        } else {
            event.What = evKeyDown;
            event.KeyCode = kbEnter;
        }
    }
    void PutEvent(TEvent&) override {}
    std::vector<TEvent> events;
    size_t next = 0;
    unsigned dry = 0;
};

TEvent Decode(const uint8_t* p)
{
    TEvent e;
    const int32_t x = int16_t(p[1] | (p[2] << 8)), y = int16_t(p[3] | (p[4] << 8));
    // Small values stay near the screen; large ones go far beyond what a
    // terminal's mouse report can reach (0 .. 65535).
    auto place = [](int32_t v) { return (v >= -128 && v < 128) ? v : v * 32; };
    switch (p[0] % 6) {
    case 0: e.What = evMouseDown; break;
    case 1: e.What = evMouseMove; break;
    case 2: e.What = evMouseUp; break;
    case 3: e.What = evMouseAuto; break;
    case 4: e.What = evKeyDown; break;
    default: e.What = evBroadcast; break;
    }
    e.Buttons = uint8_t(p[0] >> 3);
    e.Double = p[0] & 4;
    e.Where = TPoint{place(x), place(y)};
    e.KeyCode = uint16_t(p[5] | (p[6] << 8));
    e.UnicodeChar = p[5];
    e.Command = p[5];
    return e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        SetVideoDriver(TVideoDriver{}); // updates and cursor calls do nothing
        ScreenWidth = W;
        ScreenHeight = H;
        EnhancedVideoBuf.assign(size_t(W) * H, TEnhancedVideoCell());
        OldEnhancedVideoBuf.assign(size_t(W) * H, TEnhancedVideoCell());
        return true;
    }();
    (void)ready;
    if (size < 3)
        return 0;
    const int w = 1 + data[0] % 80, h = 1 + data[1] % 25;
    size_t n = data[2];
    if (3 + n > size)
        n = size - 3;
    const std::u16string text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data + 3), n));

    Root* root = new Root;
    for (size_t i = 3 + n; i + 7 <= size; i += 7)
        root->events.push_back(Decode(data + i));
    TWindow* window = new TWindow(TRect(5, 2, 75, 23), text, 1);
    window->Flags = wfMove | wfGrow | wfZoom; // closing would free it under the loop
    window->Insert(new TStaticText(TRect(1, 1, 1 + w, 1 + h), text));
    TButton* button = new TButton(TRect(2, 15, 14, 17), text, cmOK, bfDefault | bfGrabFocus);
    window->Insert(button);
    window->Insert(new TLabel(TRect(20, 15, 40, 16), text, button));
    root->Insert(window);
    while (root->next < root->events.size()) {
        TEvent e = root->events[root->next++];
        root->HandleEvent(e);
    }
    TObject::Free(root);
    return 0;
}
