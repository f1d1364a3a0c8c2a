// Labels: their look, lit while the linked control has the focus, and the
// mouse and hot keys that focus the link.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "dialogs/dialog.h"
#include "dialogs/label.h"
#include "support/screen_fixture.h"

using namespace korvane;
using namespace korvane::test;

namespace {

// Grey dialog indices: label normal 38, selected 39, shortcut 40.
const std::map<char, uint8_t> kLegend = {{'n', 38}, {'l', 39}, {'h', 40}};

// A selectable control that may eat one letter.
class Control : public FillView {
public:
    explicit Control(const TRect& r) : FillView(r, u'c', 0x07) { Options |= ofSelectable; }
    void HandleEvent(TEvent& e) override
    {
        if (e.What == evKeyDown && eats && e.CharCode == eats)
            ClearEvent(e);
        FillView::HandleEvent(e);
    }
    char eats = 0;
};

struct LabelScene {
    explicit LabelScene(const char16_t* text = u"~N~ame") : s(30, 6)
    {
        dialog = s.Add(new TDialog(TRect(0, 0, 30, 6), u""));
        link = new Control(TRect(10, 2, 20, 3));
        other = new Control(TRect(10, 3, 20, 4));
        dialog->Insert(link);
        dialog->Insert(other);
        label = new TLabel(TRect(2, 2, 9, 3), text, link);
        dialog->Insert(label);
        other->Select();
    }
    TEvent Route(TEvent e)
    {
        s.root->HandleEvent(e);
        return e;
    }
    ViewScene s;
    TDialog* dialog;
    Control* link;
    Control* other;
    TLabel* label;
};

TEST(Label, LightsUpWhileItsLinkHasTheFocus)
{
    LabelScene l;
    EXPECT_EQ(Columns(l.s.screen, 2, 2, 7), u" Name  ");
    EXPECT_EQ(l.s.screen.Attrs(2, kLegend).substr(2, 7), "nhnnnnn");
    l.link->Select();
    EXPECT_TRUE(l.label->Light);
    EXPECT_EQ(l.s.screen.Attrs(2, kLegend).substr(2, 7), "lhlllll");
    l.other->Select();
    EXPECT_FALSE(l.label->Light);
    EXPECT_EQ(l.s.screen.Attrs(2, kLegend).substr(2, 7), "nhnnnnn");

    // With markers on, a lit label shows » in its first column.
    ShowMarkers = true;
    l.link->Select();
    EXPECT_EQ(Columns(l.s.screen, 2, 2, 7), u"»Name  ");
    l.other->Select();
    EXPECT_EQ(Columns(l.s.screen, 2, 2, 7), u" Name  ");
    ShowMarkers = false;
}

TEST(Label, MouseAndHotKeysFocusTheLink)
{
    const struct {
        const char* name;
        TEvent event;
        char otherEats;
        bool focused;
    } cases[] = {
        {"click", Mouse(evMouseDown, 4, 2), 0, true},
        {"alt letter", KeyDown(GetAltCode(u'N')), 0, true},
        {"bare letter left by the focused control", KeyDown(u'n'), 0, true},
        {"bare letter the focused control takes", KeyDown(u'n'), 'n', false},
        {"wheel", Mouse(evMouseDown, 4, 2, mbScrollWheelUp), 0, false},
        {"another letter", KeyDown(GetAltCode(u'M')), 0, false},
    };
    for (const auto& c : cases) {
        LabelScene l;
        l.other->eats = c.otherEats;
        l.Route(c.event);
        EXPECT_EQ(l.link->GetState(sfFocused), c.focused) << c.name;
        EXPECT_EQ(l.label->Light, c.focused) << c.name;
    }
    // A link that cannot be selected: the press and the hot key are
    // swallowed without effect.
    LabelScene l;
    l.link->Options &= uint16_t(~ofSelectable);
    EXPECT_EQ(l.Route(Mouse(evMouseDown, 4, 2)).What, evNothing);
    EXPECT_EQ(l.Route(KeyDown(GetAltCode(u'N'))).What, evNothing);
    EXPECT_TRUE(l.other->GetState(sfFocused));
    // No link at all.
    l.label->Link = nullptr;
    EXPECT_EQ(l.Route(KeyDown(GetAltCode(u'N'))).What, evNothing);
    EXPECT_TRUE(l.other->GetState(sfFocused));
}

// A letter that, typed, focuses the link does nothing when pasted: the key
// goes on unhandled and the focus stays where it was.
TEST(Label, PastedHotLettersDoNotFocusTheLink)
{
    const struct {
        const char* name;
        const char16_t* text;
        char16_t ch;
    } cases[] = {
        {"hot letter", u"~N~ame", u'n'},
        {"upper-case hot letter", u"~N~ame", u'N'},
        {"hot letter beyond ASCII", u"~И~мя", u'и'},
    };
    for (const auto& c : cases) {
        for (const bool pasted : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (pasted ? " pasted" : " typed"));
            LabelScene l(c.text);
            const TEvent after = l.Route(pasted ? PastedKey(c.ch) : TypedKey(c.ch));
            EXPECT_EQ(l.link->GetState(sfFocused), !pasted);
            EXPECT_EQ(after.What, pasted ? evKeyDown : evNothing);
        }
    }
}

} // namespace
