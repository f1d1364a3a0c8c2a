// Memos in dialogs: the data record's std::u16string, Enter as a line
// break, Tab moving on to the next control.
#include "dialogs/memo.h"

#include <gtest/gtest.h>

#include "dialogs/dialog.h"
#include "dialogs/inputline.h"
#include "support/screen_fixture.h"

using namespace korvane;
using namespace korvane::test;

TEST(Memo, RecordEnterAndTab)
{
    CommandStateGuard commands;
    ViewScene scene(50, 14);
    TDialog* d = scene.Add(new TDialog(TRect(0, 0, 40, 12), u"Note"));
    TMemo* memo = new TMemo(TRect(2, 2, 30, 6), nullptr, nullptr, nullptr);
    d->Insert(memo);
    TInputLine* line = new TInputLine(TRect(2, 8, 30, 9), 20);
    d->Insert(line);
    ASSERT_EQ(memo->DataSize(), sizeof(std::u16string));

    std::u16string text = u"first\n打 second";
    memo->SetData(&text);
    memo->Select();
    EXPECT_EQ(scene.screen.Text(3).substr(2, 8), u"打 second");
    for (TEvent e : {KeyDown(kbCtrlEnd), KeyDown(kbEnter), TypedKey(u'x'), KeyDown(kbTab)}) {
        TEvent ev = e;
        scene.root->HandleEvent(ev);
    }
    EXPECT_TRUE(line->GetState(sfFocused)); // Tab left the memo
    std::u16string out;
    memo->GetData(&out);
    EXPECT_EQ(out, u"first\n打 second\nx");
    memo->Select();
    TEvent back = KeyDown(kbShiftTab);
    scene.root->HandleEvent(back);
    EXPECT_TRUE(line->GetState(sfFocused));

    // Through the dialog's record, in insertion order.
    struct {
        std::u16string note;
        std::u16string name;
    } rec{u"a\nb", u"n"};
    ASSERT_EQ(d->DataSize(), sizeof rec);
    d->SetData(&rec);
    EXPECT_EQ(memo->Text(), "a\nb");
    rec = {};
    d->GetData(&rec);
    EXPECT_EQ(rec.note, u"a\nb");
    EXPECT_EQ(rec.name, u"n");
}
