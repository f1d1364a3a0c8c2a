// Dialogs: defaults and palettes, the keys they translate, ending a modal
// run, validation, and freeing children.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/dialog.h"
#include "support/screen_fixture.h"

using namespace korvane;
using namespace korvane::test;

namespace {

// Refuses every command but the ones it is told to allow; records the
// broadcasts it hears.
class Picky : public TView {
public:
    Picky() : TView(TRect(2, 2, 6, 3))
    {
        Options |= ofSelectable;
        EventMask |= evBroadcast;
    }
    bool Valid(uint16_t command) override { return command == cmValid || command == cmReleasedFocus || accept; }
    void HandleEvent(TEvent& e) override
    {
        if (e.What == evBroadcast)
            heard.push_back(e.Command);
        TView::HandleEvent(e);
    }
    bool accept = false;
    std::vector<uint32_t> heard;
};

// Draws colour index 30 of its owner.
class InfoPane : public TView {
public:
    InfoPane() : TView(TRect(1, 1, 3, 2)) {}
    void Draw() override { WriteChar(0, 0, u"i", 30, Size.X); }
};

TEST(Dialog, DefaultsAndPalettes)
{
    TDialog d(TRect(5, 3, 45, 13), u"Hello");
    EXPECT_EQ(d.Number, wnNoNumber);
    EXPECT_EQ(d.Flags, wfMove | wfClose);
    EXPECT_EQ(d.GrowMode, 0);
    EXPECT_EQ(d.Options & ofVersion, ofVersion20);
    EXPECT_EQ(d.Palette, dpGrayDialog);
    EXPECT_TRUE(d.GetState(sfShadow));
    const struct {
        int32_t choice;
        int base;
    } palettes[] = {{dpGrayDialog, 31}, {dpCyanDialog, 95}, {dpBlueDialog, 63}};
    for (const auto& c : palettes) {
        d.Palette = c.choice;
        PPalette p = d.GetPalette();
        ASSERT_EQ(p[0], 32);
        for (int i = 1; i <= 32; ++i)
            EXPECT_EQ(p[i], (c.choice == dpBlueDialog && i == 30) ? 92 : c.base + i) << c.choice << " " << i;
    }
    d.Done();

    // Drawn blue, the information-pane colour is application entry 92.
    ViewScene s(20, 6);
    TDialog* blue = new TDialog(TRect(0, 0, 20, 6), u"");
    blue->Palette = dpBlueDialog;
    blue->Insert(new InfoPane);
    s.Add(blue);
    EXPECT_EQ(s.screen.Attrs(1, {{'i', 92}}).substr(1, 2), "ii");
}

TEST(Dialog, UnnumberedNotZoomableNotResizableByMouse)
{
    ViewScene s(50, 16);
    s.AddBackground();
    TDialog* d = s.Add(new TDialog(TRect(5, 2, 35, 12), u"Dlg"));
    EXPECT_EQ(Columns(s.screen, 5, 2, 30), u"╔═[■]═══════ Dlg ════════════╗");
    EXPECT_EQ(Columns(s.screen, 5, 11, 30), u"╚════════════════════════════╝");
    // The corner does not resize; a desk resize that still holds the
    // dialog does not move it.
    s.root->Script({Mouse(evMouseUp, 45, 15)});
    TEvent press = Mouse(evMouseDown, 34, 11);
    s.root->HandleEvent(press);
    EXPECT_EQ(d->GetBounds(), TRect(5, 2, 35, 12));
    EXPECT_EQ(s.root->Remaining(), 1u);
    s.desk->ChangeBounds(TRect(0, 0, 40, 14));
    EXPECT_EQ(d->GetBounds(), TRect(5, 2, 35, 12));
}

// A desk that no longer holds a dialog moves it in, as far as it fits; back
// at a size that holds it, the dialog is where it was.
TEST(Dialog, ADeskTooSmallMovesTheDialogIn)
{
    ViewScene s(50, 16);
    s.AddBackground();
    TDialog* d = s.Add(new TDialog(TRect(15, 4, 45, 12), u"Dlg"));
    const struct {
        int columns, rows;
        TRect bounds;
    } steps[] = {
        {40, 12, TRect(10, 4, 40, 12)}, // moved in by the columns it lacks
        {35, 10, TRect(5, 2, 35, 10)},  {20, 6, TRect(0, 0, 30, 8)}, // larger: top left on the desk
        {48, 14, TRect(15, 4, 45, 12)}, {50, 16, TRect(15, 4, 45, 12)},
    };
    for (const auto& z : steps) {
        s.desk->ChangeBounds(TRect(0, 0, z.columns, z.rows));
        EXPECT_EQ(d->GetBounds(), z.bounds) << z.columns << "x" << z.rows;
    }
    // Moved by the user, the new place is the one kept.
    d->MoveTo(2, 1);
    s.desk->ChangeBounds(TRect(0, 0, 30, 8));
    EXPECT_EQ(d->GetBounds(), TRect(0, 0, 30, 8));
    s.desk->ChangeBounds(TRect(0, 0, 50, 16));
    EXPECT_EQ(d->GetBounds(), TRect(2, 1, 32, 9));
}

TEST(Dialog, KeysBecomeCommandsAndBroadcasts)
{
    const struct {
        const char* name;
        bool modal;
        uint16_t key;
        uint32_t what;
        uint32_t command;
    } cases[] = {
        {"esc", false, kbEsc, evCommand, cmCancel},
        {"ctrl f4", true, kbCtrlF4, evCommand, cmCancel},
        {"enter", false, kbEnter, evBroadcast, cmDefault},
        {"ctrl f5 modal", true, kbCtrlF5, evCommand, cmResize},
        {"ctrl f5 not modal", false, kbCtrlF5, evNothing, 0},
        {"other key", true, kbF2, evNothing, 0},
    };
    for (const auto& c : cases) {
        ViewScene s(40, 12);
        TDialog* d = s.Add(new TDialog(TRect(0, 0, 30, 10), u""));
        d->SetState(sfModal, c.modal);
        TEvent e = KeyDown(c.key);
        d->HandleEvent(e);
        const TEvent put = s.root->TakePending();
        EXPECT_EQ(put.What, c.what) << c.name;
        if (c.what != evNothing) {
            EXPECT_EQ(e.What, evNothing) << c.name;
            EXPECT_EQ(put.Command, c.command) << c.name;
            EXPECT_EQ(put.InfoPtr, nullptr) << c.name;
        } else {
            EXPECT_EQ(e.What, evKeyDown) << c.name;
        }
        d->SetState(sfModal, false);
    }
}

TEST(Dialog, AnswerCommandsEndAModalRun)
{
    const struct {
        const char* name;
        std::vector<TEvent> script;
        bool accept;
        uint16_t result;
        size_t left;
    } cases[] = {
        {"ok", {CommandEvent(cmOK)}, true, cmOK, 0},
        {"yes", {CommandEvent(cmYes)}, true, cmYes, 0},
        {"no", {CommandEvent(cmNo)}, true, cmNo, 0},
        {"other commands go on", {CommandEvent(cmNew), CommandEvent(cmOK)}, true, cmOK, 0},
        // A refusing control keeps the dialog running; Esc still ends it.
        {"refused then esc", {CommandEvent(cmOK), KeyDown(kbEsc)}, false, cmCancel, 0},
        // The close icon's command cancels a modal dialog.
        {"close", {CommandEvent(cmClose)}, false, cmCancel, 0},
        {"enter without a default button", {KeyDown(kbEnter), CommandEvent(cmYes)}, true, cmYes, 0},
    };
    for (const auto& c : cases) {
        ViewScene s(40, 12);
        TDialog* d = new TDialog(TRect(0, 0, 30, 10), u"");
        Picky* p = new Picky;
        p->accept = c.accept;
        d->Insert(p);
        for (const TEvent& e : c.script)
            s.root->Script(e);
        EXPECT_EQ(s.desk->ExecView(d), c.result) << c.name;
        EXPECT_EQ(s.root->Remaining(), c.left) << c.name;
        EXPECT_EQ(d->Owner, nullptr) << c.name;
        TObject::Free(d);
    }

    // Not modal: the answer commands pass on, cmClose closes it.
    ViewScene s(40, 12);
    TDialog* d = s.Add(new TDialog(TRect(0, 0, 30, 10), u""));
    TEvent e = CommandEvent(cmOK);
    d->HandleEvent(e);
    EXPECT_EQ(e.What, evCommand);
    EXPECT_EQ(d->EndState, 0);
    d->EndOrClose(cmOK);
    EXPECT_EQ(s.desk->Current, nullptr);
    EXPECT_EQ(s.desk->Last, nullptr);
}

TEST(Dialog, FreeSubViewsAndTitle)
{
    ViewScene s(40, 12);
    s.AddBackground();
    TDialog* d = s.Add(new TDialog(TRect(0, 0, 30, 10), u"Old"));
    FillView* a = new FillView(TRect(2, 2, 8, 4), u'a', 0x07);
    FillView* b = new FillView(TRect(10, 2, 16, 4), u'b', 0x07);
    d->Insert(a);
    d->Insert(b);
    FillView stranger(TRect(0, 0, 1, 1), u's', 0x07);
    EXPECT_TRUE(d->HasSubView(a));
    EXPECT_TRUE(d->HasSubView(d->Frame));
    EXPECT_FALSE(d->HasSubView(&stranger));
    EXPECT_FALSE(d->HasSubView(nullptr));
    EXPECT_FALSE(d->HasSubView(d));

    d->FreeSubView(&stranger); // not a child: nothing
    d->FreeSubView(a);
    EXPECT_EQ(d->IndexOf(b), 1);
    EXPECT_EQ(d->IndexOf(d->Frame), 2);
    EXPECT_EQ(d->Frame->Next, b);
    EXPECT_EQ(s.screen.Text(2).substr(0, 17), u"║         bbbbbb ");
    EXPECT_EQ(s.DiffFromFullRedraw(), "");

    d->SetTitle(u"New");
    EXPECT_EQ(d->Title, u"New");
    EXPECT_EQ(Columns(s.screen, 0, 0, 30), u"╔═[■]═══════ New ════════════╗");

    d->FreeAllSubViews();
    EXPECT_EQ(d->First(), d->Frame);
    EXPECT_EQ(d->Last, d->Frame);
    EXPECT_EQ(s.screen.Text(2).substr(0, 17), u"║                ");
    EXPECT_EQ(Columns(s.screen, 0, 9, 30), u"╚════════════════════════════╝");
    EXPECT_EQ(s.DiffFromFullRedraw(), "");
}

} // namespace
