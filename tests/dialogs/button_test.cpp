// Buttons in a dialog on the in-memory screen: their looks, pressing by
// mouse, hot key, Space and Enter, broadcasting, the default role and the
// enabled state that follows the command set.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dialogs/button.h"
#include "dialogs/dialog.h"
#include "support/screen_fixture.h"

using namespace korvane;
using namespace korvane::test;

namespace {

// With no palette above the dialog, colours come out as the grey dialog's
// application indices.
const std::map<char, uint8_t> kLegend = {{'n', 41}, {'d', 42}, {'s', 43}, {'x', 44},
                                         {'h', 45}, {'S', 46}, {'D', 33}};

// Takes the focus from the buttons; may eat one letter; records broadcasts.
class Holder : public TView {
public:
    // Row 6 is below every button these tests insert, so the holder never covers one and its own
    // cells stay out of the compared columns.
    Holder() : TView(TRect(20, 6, 22, 7))
    {
        // Without this flag Focus() could not make the holder the current view.
        Options |= ofSelectable;
        EventMask |= evBroadcast;
    }
    void HandleEvent(TEvent& e) override
    {
        // The event is copied and not cleared, so a recorded broadcast still goes on to the
        // buttons.
        if (e.What == evBroadcast)
            heard.push_back(e);
        // Testing eats first keeps the idle value 0 from matching keys that carry no character,
        // such as Alt+letter. A cleared event counts as handled, so the button does not get the
        // letter afterwards.
        if (e.What == evKeyDown && eats && e.CharCode == eats)
            ClearEvent(e);
        TView::HandleEvent(e);
    }
    char eats = 0;
    std::vector<TEvent> heard;
};

struct ButtonScene {
    // The dialog fills the 30 by 8 screen from (0, 0), so the button rectangles, the mouse
    // positions and the screen rows in the tests all use the same numbers.
    ButtonScene() : s(30, 8)
    {
        dialog = s.Add(new TDialog(TRect(0, 0, 30, 8), u""));
        // Not inserted yet: until Focus() runs, the holder belongs to this struct and not to the
        // dialog.
        holder = new Holder;
    }
    ~ButtonScene()
    {
        // Once inserted, the holder is freed along with the dialog, and freeing it here too would
        // be a double free. The body runs before the members are destroyed, so Owner can still be
        // read. The "Focused" case of Looks never calls Focus() and relies on this branch.
        if (!holder->Owner)
            TObject::Free(holder);
    }
    // Hands the button over to the dialog; the returned pointer is good only while the scene
    // lives.
    TButton* Add(TButton* b)
    {
        dialog->Insert(b);
        return b;
    }
    // The holder goes in last and takes the focus.
    void Focus()
    {
        // Call this once per scene, since a second call would insert the same view again.
        dialog->Insert(holder);
        holder->Select();
    }
    // Routes an event through the root as the event loop does.
    TEvent Route(TEvent e)
    {
        // The handler works on this function's own copy, so the caller learns the outcome from the
        // return value: What is evNothing if some view took the event.
        s.root->HandleEvent(e);
        return e;
    }
    // Declared ahead of the scene, so it is constructed before the views and destroyed after them.
    CommandStateGuard guard;
    ViewScene s;
    TDialog* dialog;
    Holder* holder;
};

TEST(Button, Looks)
{
    enum Setup { plain, focused, disabled, down };
    // Each row gives the ten columns from the button's left edge, for its top row and the row
    // below. Nine columns are face and the tenth is shadow; pressed, the face moves one column
    // right and the hot letter goes from column 5 to 6. An 11-column title loses two columns on
    // the right, a 12-column one also loses its first. Five wide characters need ten columns, so
    // only four are drawn and the ninth column stays blank. With height 1 the second row is
    // already the dialog's background.
    const struct {
        const char* name;
        std::u16string title;
        uint8_t flags;
        int height;
        Setup setup;
        std::u16string row0, row1;
        std::string attrs0, attrs1;
    } cases[] = {
        {"Normal", u"O~k~", bfNormal, 2, plain, u"    Ok   ▄", u" ▀▀▀▀▀▀▀▀▀", "nnnnnhnnnS", "SSSSSSSSSS"},
        {"Default", u"O~k~", bfDefault, 2, plain, u"    Ok   ▄", u" ▀▀▀▀▀▀▀▀▀", "dddddhdddS", "SSSSSSSSSS"},
        {"Focused", u"O~k~", bfNormal, 2, focused, u"    Ok   ▄", u" ▀▀▀▀▀▀▀▀▀", "ssssshsssS", "SSSSSSSSSS"},
        {"Disabled", u"O~k~", bfNormal, 2, disabled, u"    Ok   ▄", u" ▀▀▀▀▀▀▀▀▀", "xxxxxxxxxS", "SSSSSSSSSS"},
        {"Down", u"O~k~", bfNormal, 2, down, u"     Ok   ", u"          ", "Snnnnnhnnn", "SSSSSSSSSS"},
        {"OneRowHigh", u"O~k~", bfNormal, 1, plain, u"    Ok    ", u"          ", "nnnnnhnnnS", "DDDDDDDDDD"},
        {"LeftJustified", u"O~k~", bfLeftJust, 2, plain, u" Ok      ▄", u" ▀▀▀▀▀▀▀▀▀", "nnhnnnnnnS", "SSSSSSSSSS"},
        {"EmptyTitle", u"", bfNormal, 2, plain, u"         ▄", u" ▀▀▀▀▀▀▀▀▀", "nnnnnnnnnS", "SSSSSSSSSS"},
        {"OneColumnTooWide", u"ABCDEFGHIJK", bfNormal, 2, plain, u"ABCDEFGHI▄", u" ▀▀▀▀▀▀▀▀▀", "nnnnnnnnnS", "SSSSSSSSSS"},
        {"TwoColumnsTooWide", u"ABCDEFGHIJKL", bfNormal, 2, plain, u"BCDEFGHIJ▄", u" ▀▀▀▀▀▀▀▀▀", "nnnnnnnnnS", "SSSSSSSSSS"},
        {"WideCharacterNotIntoTheLastColumn", u"打打打打打", bfNormal, 2, plain, u"打打打打 ▄", u" ▀▀▀▀▀▀▀▀▀", "nnnnnnnnnS", "SSSSSSSSSS"},
    };
    for (const auto& c : cases) {
        ButtonScene b;
        // Below 256, so the command can really be disabled.
        const uint16_t command = 200;
        // The command set has to be settled before the button is made, because no
        // cmCommandSetChanged broadcast follows here.
        if (c.setup == disabled)
            DisableCommands({command});
        else
            EnableCommands({command});
        TButton* button = b.Add(new TButton(TRect(2, 2, 12, 2 + c.height), c.title, command, c.flags));
        // In the other cases the holder takes the focus; otherwise the button could be drawn in
        // its focused colours.
        if (c.setup == focused)
            button->Select();
        else
            b.Focus();
        // Draws the pressed look directly, with no event and no press to finish.
        if (c.setup == down)
            button->DrawState(true);
        EXPECT_EQ(Columns(b.s.screen, 2, 2, 10), c.row0) << c.name;
        EXPECT_EQ(Columns(b.s.screen, 2, 3, 10), c.row1) << c.name;
        EXPECT_EQ(b.s.screen.Attrs(2, kLegend).substr(2, 10), c.attrs0) << c.name;
        EXPECT_EQ(b.s.screen.Attrs(3, kLegend).substr(2, 10), c.attrs1) << c.name;
    }
}

TEST(Button, RowsBelowTheShadowAreBlankInTheShadowColour)
{
    ButtonScene b;
    // Rows 1 to 3: the face is on row 1, the shadow's edge on row 2, and row 3 is the extra one
    // checked here.
    b.Add(new TButton(TRect(2, 1, 12, 4), u"O~k~", cmOK, bfNormal));
    b.Focus();
    EXPECT_EQ(Columns(b.s.screen, 2, 3, 10), u"          ");
    EXPECT_EQ(b.s.screen.Attrs(3, kLegend).substr(2, 10), "SSSSSSSSSS");
    EXPECT_EQ(b.s.DiffFromFullRedraw(), "");
}

TEST(Button, MousePressTracksTheClickArea)
{
    ButtonScene b;
    TButton* button = b.Add(new TButton(TRect(2, 2, 12, 4), u"~G~o", 300, bfNormal));
    b.Focus();
    std::vector<bool> down;
    // Do queues this between the scripted mouse events, so Down is sampled in the middle of the
    // press.
    auto look = [&] { down.push_back(button->Down); };
    // Off the face but inside the click area (two columns right, one row
    // below) stays down; further off comes up; back on goes down again.
    b.s.root->Script({Mouse(evMouseMove, 13, 4)});
    b.s.root->Do(look);
    // The button spans columns 2 to 11, so column 13 still counts as on it and column 14 is
    // already off.
    b.s.root->Script({Mouse(evMouseMove, 14, 2)});
    b.s.root->Do(look);
    b.s.root->Script({Mouse(evMouseMove, 5, 2)});
    b.s.root->Do(look);
    b.s.root->Script({Mouse(evMouseUp, 5, 2)});
    // Drops what was heard while the scene was set up, so that front() below belongs to the press.
    b.holder->heard.clear();
    // This one call runs the whole press: the button takes the scripted moves and the release
    // itself, so the script must be complete beforehand.
    EXPECT_EQ(b.Route(Mouse(evMouseDown, 3, 2)).What, evNothing);
    EXPECT_EQ(down, (std::vector<bool>{true, false, true}));
    EXPECT_FALSE(button->Down);
    // The command is put back as a pending event, not delivered at once, with the button as its
    // InfoPtr.
    TEvent put = b.s.root->TakePending();
    EXPECT_EQ(put.What, evCommand);
    EXPECT_EQ(put.Command, 300u);
    EXPECT_EQ(put.InfoPtr, button);
    // The press does not take the focus without bfGrabFocus.
    EXPECT_EQ(b.dialog->Current, b.holder);
    // Every press records history first.
    ASSERT_FALSE(b.holder->heard.empty());
    EXPECT_EQ(b.holder->heard.front().Command, cmRecordHistory);

    // Released off the button: nothing.
    b.s.root->Script({Mouse(evMouseMove, 20, 5), Mouse(evMouseUp, 20, 5)});
    // Row 3 is the shadow row, and a press may start there as well.
    b.Route(Mouse(evMouseDown, 4, 3));
    EXPECT_EQ(b.s.root->TakePending().What, evNothing);
    EXPECT_EQ(b.s.DiffFromFullRedraw(), "");

    // With bfGrabFocus the press focuses it too.
    button->Flags = bfGrabFocus;
    b.s.root->Script({Mouse(evMouseUp, 4, 2)});
    b.Route(Mouse(evMouseDown, 4, 2));
    EXPECT_EQ(b.dialog->Current, button);
    EXPECT_EQ(b.s.root->TakePending().Command, 300u);
}

TEST(Button, DisabledWheelAndFarPressesDoNothing)
{
    ButtonScene b;
    DisableCommands({201});
    TButton* button = b.Add(new TButton(TRect(2, 2, 12, 4), u"~G~o", 201, bfGrabFocus));
    b.Focus();
    // The last field is the event type left afterwards: a press on the disabled button is still
    // used up, while a wheel step is left for others. bfGrabFocus makes the focus check
    // meaningful, as an accepted press would move the focus.
    const struct {
        const char* name;
        TEvent press;
        uint32_t after;
    } cases[] = {
        {"disabled", Mouse(evMouseDown, 3, 2), evNothing},
        {"wheel", Mouse(evMouseDown, 3, 2, mbScrollWheelDown), evMouseDown},
        {"far left", Mouse(evMouseDown, -2000000000, 2), evNothing},
        {"far below", Mouse(evMouseDown, 3, 2000000000), evNothing},
    };
    for (const auto& c : cases) {
        TEvent e = c.press;
        // Called directly, so no group filters the event by position or state first.
        button->HandleEvent(e);
        EXPECT_EQ(e.What, c.after) << c.name;
        EXPECT_EQ(b.s.root->TakePending().What, evNothing) << c.name;
        EXPECT_EQ(b.dialog->Current, b.holder) << c.name;
    }
    // Keys do not press a disabled button either.
    TEvent alt = KeyDown(GetAltCode(u'G'));
    button->HandleEvent(alt);
    EXPECT_EQ(alt.What, evKeyDown);
    EXPECT_EQ(b.s.root->Remaining(), 0u);
}

TEST(Button, Keys)
{
    // Command 300 is above the range that can be disabled, so only the key, the focus and the
    // holder decide whether the button is pressed.
    const struct {
        const char* name;
        TEvent key;
        bool focusButton;
        char holderEats;
        bool pressed;
    } cases[] = {
        {"alt letter from anywhere", KeyDown(GetAltCode(u'G')), false, 0, true},
        {"bare letter left by the focused control", KeyDown(u'g'), false, 0, true},
        {"bare upper-case letter", KeyDown(u'G'), false, 0, true},
        {"bare letter the focused control takes", KeyDown(u'g'), false, 'g', false},
        {"other letter", KeyDown(u'h'), false, 0, false},
        {"space when focused", KeyDown(0x3920), true, 0, true},
        {"space when not focused", KeyDown(0x3920), false, 0, false},
        {"enter when focused", KeyDown(kbEnter), true, 0, true},
    };
    for (const auto& c : cases) {
        ButtonScene b;
        TButton* button = b.Add(new TButton(TRect(2, 2, 12, 4), u"~G~o", 300, bfNormal));
        b.Focus();
        b.holder->eats = c.holderEats;
        // This moves the focus back off the holder, which Focus() has just selected.
        if (c.focusButton)
            button->Select();
        const TEvent after = b.Route(c.key);
        const TEvent put = b.s.root->TakePending();
        // Comparing with the flag checks both directions: a missing press fails, and so does an
        // unwanted one.
        EXPECT_EQ(put.What == evCommand && put.Command == 300, c.pressed) << c.name;
        if (c.pressed) {
            EXPECT_EQ(after.What, evNothing) << c.name;
            EXPECT_FALSE(button->Down) << c.name;
        }
    }
}

// Pasted text is text: a character of it that, typed, presses the button
// (its hot letter, Space while focused) leaves the button alone and the key
// unhandled when pasted.
TEST(Button, PastedKeysNeverPress)
{
    const struct {
        const char* name;
        const char16_t* title;
        char16_t ch;
        bool focusButton;
    } cases[] = {
        {"hot letter", u"~G~o", u'g', false},
        {"upper-case hot letter", u"~G~o", u'G', false},
        {"hot letter while focused", u"~G~o", u'g', true},
        {"hot letter beyond ASCII", u"~Ж~дать", u'ж', false},
        {"space while focused", u"~G~o", u' ', true},
    };
    for (const auto& c : cases) {
        // The typed pass is the control: it proves that the character does press the button, so
        // the pasted pass cannot succeed merely because the key is wrong.
        for (const bool pasted : {false, true}) {
            ButtonScene b;
            TButton* button = b.Add(new TButton(TRect(2, 2, 12, 4), c.title, 300, bfNormal));
            b.Focus();
            if (c.focusButton)
                button->Select();
            SCOPED_TRACE(std::string(c.name) + (pasted ? " pasted" : " typed"));
            const TEvent after = b.Route(pasted ? PastedKey(c.ch) : TypedKey(c.ch));
            const TEvent put = b.s.root->TakePending();
            EXPECT_EQ(put.What == evCommand && put.Command == 300, !pasted);
            EXPECT_EQ(after.What, pasted ? evKeyDown : evNothing);
        }
    }
}

TEST(Button, BroadcastButtonSendsItsCommandToTheOwner)
{
    ButtonScene b;
    TButton* button = b.Add(new TButton(TRect(2, 2, 12, 4), u"~B~", 400, bfBroadcast));
    b.Focus();
    b.holder->heard.clear();
    b.Route(KeyDown(GetAltCode(u'B')));
    // A bfBroadcast button leaves nothing pending; its command reaches the holder during the call,
    // after cmRecordHistory.
    EXPECT_EQ(b.s.root->TakePending().What, evNothing);
    ASSERT_EQ(b.holder->heard.size(), 2u);
    EXPECT_EQ(b.holder->heard[0].Command, cmRecordHistory);
    EXPECT_EQ(b.holder->heard[1].Command, 400u);
    EXPECT_EQ(b.holder->heard[1].InfoPtr, button);
}

TEST(Button, TheFocusedButtonTakesTheDefaultRole)
{
    ButtonScene b;
    TButton* ok = b.Add(new TButton(TRect(2, 2, 12, 4), u"O~K~", cmOK, bfDefault));
    TButton* cancel = b.Add(new TButton(TRect(14, 2, 24, 4), u"Cancel", cmCancel, bfNormal));
    b.Focus();
    // Taking the pending event each time leaves the queue empty for the next call; InfoPtr then
    // tells which button was pressed.
    auto pressedBy = [&](TEvent e) {
        b.Route(e);
        return b.s.root->TakePending();
    };
    EXPECT_TRUE(ok->AmDefault);
    EXPECT_FALSE(cancel->AmDefault);
    EXPECT_EQ(b.s.screen.Attrs(2, kLegend).substr(2, 10), "dddddhdddS");
    EXPECT_EQ(pressedBy(BroadcastEvent(cmDefault)).InfoPtr, ok);

    // Selecting a button that is not the default makes the other one give up the role and redraw
    // in normal colours; selecting the holder later gives it back.
    cancel->Select();
    EXPECT_FALSE(ok->AmDefault);
    EXPECT_TRUE(cancel->AmDefault);
    EXPECT_EQ(b.s.screen.Attrs(2, kLegend).substr(2, 10), "nnnnnhnnnS");
    EXPECT_EQ(pressedBy(BroadcastEvent(cmDefault)).InfoPtr, cancel);
    // Enter on the focused button presses it before the dialog sees it.
    EXPECT_EQ(pressedBy(KeyDown(kbEnter)).InfoPtr, cancel);

    b.holder->Select();
    EXPECT_TRUE(ok->AmDefault);
    EXPECT_FALSE(cancel->AmDefault);
    // Through the dialog, Enter becomes the cmDefault broadcast put back.
    TEvent put = pressedBy(KeyDown(kbEnter));
    // Nobody has acted on the broadcast yet, so the test routes it by hand to get the press from
    // the OK button.
    EXPECT_EQ(put.What, evBroadcast);
    EXPECT_EQ(put.Command, cmDefault);
    EXPECT_EQ(pressedBy(put).InfoPtr, ok);
    EXPECT_EQ(b.s.DiffFromFullRedraw(), "");
}

TEST(Button, FollowsTheCommandSet)
{
    ButtonScene b;
    EnableCommands({210});
    TButton* button = b.Add(new TButton(TRect(2, 2, 12, 4), u"~G~o", 210, bfDefault));
    b.Focus();
    EXPECT_FALSE(button->GetState(sfDisabled));
    DisableCommands({210});
    // Sent by hand after each change of the set, since this broadcast is what the button follows.
    Message(b.s.root, evBroadcast, cmCommandSetChanged, nullptr);
    EXPECT_TRUE(button->GetState(sfDisabled));
    EXPECT_EQ(b.s.screen.Attrs(2, kLegend).substr(2, 10), "xxxxxxxxxS");
    TEvent def = BroadcastEvent(cmDefault);
    button->HandleEvent(def);
    // A disabled default button leaves cmDefault uncleared.
    EXPECT_EQ(def.What, evBroadcast);
    EnableCommands({210});
    Message(b.s.root, evBroadcast, cmCommandSetChanged, nullptr);
    EXPECT_FALSE(button->GetState(sfDisabled));
    // The hot letter is the first of the title here, so it is at column 4 and not at 5 as with
    // "O~k~".
    EXPECT_EQ(b.s.screen.Attrs(2, kLegend).substr(2, 10), "ddddhddddS");
    // Commands from 256 up are always enabled.
    TButton high(TRect(0, 0, 10, 2), u"", 1000, bfNormal);
    EXPECT_FALSE(high.GetState(sfDisabled));
    // This button is on the stack and in no group, so it is shut down by hand instead of through
    // TObject::Free.
    high.Done();
}

} // namespace
