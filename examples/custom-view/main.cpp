// custom-view: a view of one's own. TKeyView draws a box that shows the last
// key it was given (code, character, display width) and a marker that the
// arrow keys and mouse clicks move. Alt+X quits.
#include <korvane/korvane.h>

#include <string>

using namespace korvane;

class TKeyView : public TView {
public:
    explicit TKeyView(const TRect& bounds) : TView(bounds)
    {
        // Selectable views take part in the focus chain: the desktop makes
        // this one current, so key events reach it. ofCentered puts it in
        // the middle of the group it is inserted into.
        Options |= ofSelectable | ofCentered;
    }

    // Colours. A view draws with small indices, here 1 (text), 2 (the
    // "~" part of the heading) and 3 (values and the box). Its palette maps
    // index i to entry i of its owner's palette, that one through its own
    // owner's, and so on up to the application's palette, whose entries are
    // the attribute bytes. This view lies on the desktop, which has no
    // palette (indices pass through it unchanged), so the entries below are
    // entries of the application palette: the colours of a blue window's
    // scroller text (13), selected scroller text (14) and active frame (9).
    // Switching the application palette (AppPalette) recolours the view
    // without a change here.
    PPalette GetPalette() const override
    {
        static const uint8_t palette[] = {3, 13, 14, 9};
        return palette;
    }

    void Draw() override
    {
        const uint8_t text = uint8_t(GetColor(1));
        const uint8_t value = uint8_t(GetColor(3));
        TDrawBuffer b;
        for (int y = 0; y < Size.Y; ++y) {
            const bool edge = y == 0 || y == Size.Y - 1;
            MoveChar(b, 0, edge ? u"─" : u" ", edge ? value : text, uint16_t(Size.X));
            MoveChar(b, 0, y == 0 ? u"┌" : y == Size.Y - 1 ? u"└" : u"│", value, 1);
            MoveChar(b, Size.X - 1, y == 0 ? u"┐" : y == Size.Y - 1 ? u"┘" : u"│", value, 1);
            if (y == 1)
                // Low byte: colour of plain text; high byte: colour of the
                // text between "~" pairs.
                MoveCStr(b, 2, u"~Arrows~ or a ~click~ move ◆", GetColor(0x0201));
            else if (y == 2)
                MoveStr(b, 2, KeyLine(), value);
            else if (y == marker_.Y)
                MoveChar(b, marker_.X, u"◆", value, 1);
            WriteLine(0, y, Size.X, 1, b);
        }
    }

    void HandleEvent(TEvent& event) override
    {
        // The base class selects the view when it is clicked.
        TView::HandleEvent(event);
        if (event.What == evKeyDown) {
            if (!TakeKey(event))
                return; // not ours: the event goes on to the views after us
        } else if (event.What == evMouseDown && !IsWheelOnly(event)) {
            MoveMarker(MakeLocal(event.Where));
        } else {
            return;
        }
        DrawView();
        ClearEvent(event); // handled: no other view sees it
    }

private:
    bool TakeKey(const TEvent& event)
    {
        const std::u16string typed = typed_;
        typed_.clear();
        switch (event.KeyCode) {
        case kbLeft:
            MoveMarker({marker_.X - 1, marker_.Y});
            break;
        case kbRight:
            MoveMarker({marker_.X + 1, marker_.Y});
            break;
        case kbUp:
            MoveMarker({marker_.X, marker_.Y - 1});
            break;
        case kbDown:
            MoveMarker({marker_.X, marker_.Y + 1});
            break;
        default:
            // Keys that type text carry their UTF-16 code unit in
            // UnicodeChar. A character beyond U+FFFF arrives as two key
            // events, the high surrogate first.
            if (event.UnicodeChar < 0x20 || (event.KeyShift & kbAltShift)) {
                typed_ = typed;
                return false;
            }
            if ((event.UnicodeChar & 0xFC00) == 0xDC00 && pending_.size() == 1)
                typed_ = pending_ + char16_t(event.UnicodeChar);
            else
                typed_ = std::u16string(1, char16_t(event.UnicodeChar));
            pending_ = (event.UnicodeChar & 0xFC00) == 0xD800 ? typed_ : u"";
        }
        keyCode_ = event.KeyCode;
        return true;
    }

    // The marker stays inside the box, below the two text rows.
    void MoveMarker(TPoint p)
    {
        if (p.X >= 1 && p.X < Size.X - 1 && p.Y >= 3 && p.Y < Size.Y - 1)
            marker_ = p;
    }

    // "Key 0x2D00" and, for a typed character, the character, its code point
    // and the cells it takes (2 for East Asian wide characters).
    std::u16string KeyLine() const
    {
        std::u16string line;
        const TFormatSlot code[] = {keyCode_};
        FormatStr(line, u"Key 0x%04x", code);
        if (typed_.empty() || !pending_.empty())
            return line;
        char32_t cp = typed_[0];
        if (typed_.size() == 2)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (typed_[1] - 0xDC00);
        std::u16string rest;
        const TFormatSlot slots[] = {TFormatSlot(cp), TextWidth(typed_)};
        // A width cuts longer numbers, so only four-digit ones get one.
        FormatStr(rest, cp > 0xFFFF ? u"  U+%x, %d cell(s): " : u"  U+%04x, %d cell(s): ", slots);
        return line + rest + typed_;
    }

    uint16_t keyCode_ = 0;
    std::u16string typed_;   // the last character typed, one or two code units
    std::u16string pending_; // a high surrogate waiting for its other half
    TPoint marker_{2, 4};
};

class TCustomViewApp : public TApplication {
public:
    TCustomViewApp()
    {
        // The default menu bar (empty) and status line ("Alt-X Exit").
        InitViews();
        // The desktop owns the view from here on and frees it when it is
        // freed itself.
        Desktop->Insert(new TKeyView(TRect(0, 0, 44, 8)));
    }
};

int main()
{
    // Driven by events alone: the loop waits for input without waking.
    IdleWaitMs = -1;
    TCustomViewApp app;
    app.Run();
    app.Done();
    return 0;
}
