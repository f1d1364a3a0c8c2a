// The smaller extended controls: the create-and-insert helpers, the browse
// input line's data record and its button's info pointer, and the command
// clusters that send one command per item when their value changes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/browse.h"
#include "dialogs/commandclusters.h"
#include "dialogs/insertfuncs.h"
#include "support/screen_fixture.h"

using namespace korvane;
using namespace korvane::test;

namespace {

// A group that records the commands and broadcasts that reach it.
class Recorder : public TGroup {
public:
    using TGroup::TGroup;
    // Holds the fields of one event by value, because the handlers that run afterwards may change
    // the event itself.
    struct Seen {
        uint32_t what;
        uint32_t command;
        void* info;
    };
    // Notes the event before the group handles it, so the entry shows what arrived even if a
    // subview then uses the event up. Entries stay in order of arrival, which lets tests check
    // what came first.
    void HandleEvent(TEvent& e) override
    {
        if (e.What & (evCommand | evBroadcast))
            seen.push_back({e.What, e.Command, e.InfoPtr});
        TGroup::HandleEvent(e);
    }
    // Leaves broadcasts out, so a test can compare the commands alone, repeats and order included.
    std::vector<uint32_t> Commands() const
    {
        std::vector<uint32_t> v;
        for (const Seen& s : seen)
            if (s.what == evCommand)
                v.push_back(s.command);
        return v;
    }
    std::vector<Seen> seen;
};

// Counts its frees, to show that a helper given no group drops it.
class CountedValidator : public TValidator {
public:
    explicit CountedValidator(int* freed) : freed_(freed) {}
    ~CountedValidator() override { ++*freed_; }

private:
    int* freed_;
};

// Transfers its text as a 32-bit number.
class NumberValidator : public TValidator {
public:
    NumberValidator() { Options |= voTransfer; }
    // Answers 4 to whatever request it gets, so a call that neither reads nor writes still learns
    // the size. The buffer is reached through memcpy, which needs no alignment and no particular
    // type behind the pointer.
    uint16_t Transfer(std::u16string& text, void* buffer, TVTransfer request) override
    {
        if (request == vtGetData) {
            // Narrowing each UTF-16 unit to a char works for ASCII digits; std::stoi throws on
            // text that doesn't start with a number, so callers must keep digits in the line.
            const int32_t n = std::stoi(std::string(text.begin(), text.end()));
            std::memcpy(buffer, &n, 4);
        } else if (request == vtSetData) {
            int32_t n = 0;
            std::memcpy(&n, buffer, 4);
            const std::string s = std::to_string(n);
            text.assign(s.begin(), s.end());
        }
        return 4;
    }
};

} // namespace

TEST(InsertFunctions, MakeAndInsertTheirControls)
{
    ViewScene s(40, 10);
    auto* g = s.Add(new TGroup(TRect(0, 0, 40, 10)));
    int freed = 0;
    auto* v = new CountedValidator(&freed);

    // Position and size go in, a rectangle comes out: x 2 plus width 12 gives right edge 14, y 3
    // plus height 2 gives bottom 5.
    TButton* b = InsertButton(g, 2, 3, 12, 2, u"~O~K", cmOK, 7, bfDefault);
    TInputLine* line = InsertInputLine(g, 5, 1, 20, 30, 8, v);
    // A label is one cell wider than its text, tildes not counted. "Name" takes 4 + 1 = 5 cells,
    // so it spans 1 to 6; the nine Cyrillic letters and space end at 11; the two wide characters
    // fill two cells each, 4 + 1 = 5, and end at 6 again.
    struct Case {
        const char* name;
        TView* view;
        TRect bounds;
        uint16_t helpCtx;
    } cases[] = {
        {"button", b, TRect(2, 3, 14, 5), 7},
        {"input line", line, TRect(5, 1, 25, 2), 8},
        {"label, Latin", InsertLabel(g, 1, 0, u"~N~ame", line), TRect(1, 0, 6, 1), 0},
        {"label, Cyrillic", InsertLabel(g, 1, 5, u"~И~мя файла", line), TRect(1, 5, 11, 6), 0},
        {"label, wide", InsertLabel(g, 1, 6, u"~名~前", line), TRect(1, 6, 6, 7), 0},
    };
    for (const Case& c : cases) {
        // Stops the test here on a null view, since the next checks read through the pointer.
        ASSERT_NE(c.view, nullptr) << c.name;
        EXPECT_EQ(c.view->Owner, g) << c.name;
        EXPECT_EQ(c.view->GetBounds(), c.bounds) << c.name;
        EXPECT_EQ(c.view->HelpCtx, c.helpCtx) << c.name;
    }
    EXPECT_EQ(b->Title, u"~O~K");
    EXPECT_EQ(b->Command, cmOK);
    EXPECT_TRUE(b->AmDefault);
    EXPECT_EQ(line->MaxLen, 30);
    EXPECT_EQ(line->Validator, v);
    // The table keeps plain TView pointers, hence the cast; index 2 is the Latin label.
    EXPECT_EQ(static_cast<TLabel*>(cases[2].view)->Link, line);

    // Without a group nothing is made; the validator handed over is freed.
    EXPECT_EQ(InsertButton(nullptr, 0, 0, 10, 2, u"x", cmOK, 0, 0), nullptr);
    EXPECT_EQ(InsertLabel(nullptr, 0, 0, u"x", nullptr), nullptr);
    EXPECT_EQ(InsertInputLine(nullptr, 0, 0, 10, 10, 0, new CountedValidator(&freed)), nullptr);
    // One free only: the refused call's validator. The first one, v, still belongs to the inserted
    // line.
    EXPECT_EQ(freed, 1);
}

TEST(BrowseInputLine, DataRecordIsTheTextThenTheHistoryNumber)
{
    ViewScene s(40, 4);
    auto* line = s.Add(new TBrowseInputLine(TRect(0, 0, 20, 1), 30, 7));
    EXPECT_EQ(line->DataSize(), sizeof(TBrowseInputLineRec));
    line->Data = u"путь/к/файлу";
    TBrowseInputLineRec rec;
    // A marker value, to show below that GetData leaves this field alone.
    rec.Reserved = 0x5A5A;
    line->GetData(&rec);
    EXPECT_EQ(rec.Text, u"путь/к/файлу");
    EXPECT_EQ(rec.History, 7);
    EXPECT_EQ(rec.Reserved, 0x5A5A);

    TBrowseInputLineRec in;
    in.Text = u"other";
    in.History = 12;
    line->SetData(&in);
    EXPECT_EQ(line->Data, u"other");
    EXPECT_EQ(line->History, 12);
    // SetData selects the whole new text, here the 5 units of "other".
    EXPECT_EQ(line->SelStart, 0);
    EXPECT_EQ(line->SelEnd, 5);

    // A transferring validator's value takes the text's place; the history
    // number keeps its own.
    line->SetValidator(new NumberValidator);
    // Plain bytes stand in for a record because the validator's number goes into the first 4 of
    // them, where a live Text object would be overwritten. The alignment and size are still the
    // record's, and History stays at its usual offset.
    alignas(TBrowseInputLineRec) uint8_t raw[sizeof(TBrowseInputLineRec)] = {};
    const int32_t n = 42, history = 3;
    std::memcpy(raw, &n, 4);
    std::memcpy(raw + offsetof(TBrowseInputLineRec, History), &history, 4);
    line->SetData(raw);
    EXPECT_EQ(line->Data, u"42");
    EXPECT_EQ(line->History, 3);
    // Values unlike the 42 and 3 already in the buffer, so bytes left over from SetData can't pass
    // for a fresh GetData.
    line->Data = u"99";
    line->History = 4;
    line->GetData(raw);
    int32_t outN = 0, outHistory = 0;
    std::memcpy(&outN, raw, 4);
    std::memcpy(&outHistory, raw + offsetof(TBrowseInputLineRec, History), 4);
    EXPECT_EQ(outN, 99);
    EXPECT_EQ(outHistory, 4);
}

TEST(BrowseButton, PressCarriesTheLinkedLine)
{
    for (uint8_t flags : {uint8_t(bfNormal), uint8_t(bfBroadcast)}) {
        ViewScene s(40, 6);
        auto* g = s.Add(new Recorder(TRect(0, 0, 40, 6)));
        auto* line = new TBrowseInputLine(TRect(0, 0, 20, 1), 30, 1);
        auto* button = new TBrowseButton(TRect(22, 0, 32, 2), u"~B~rowse", 1200, flags, line);
        g->Insert(line);
        g->Insert(button);
        // The button needs the focus for Space to press it. Selecting it may send broadcasts of
        // its own, so the record is emptied afterwards.
        button->Select();
        g->seen.clear();
        TEvent space = KeyDown(u' ');
        s.root->HandleEvent(space);
        // Drops unrelated traffic, so that index 0 and index 1 below speak for the order of these
        // two commands.
        std::erase_if(g->seen, [](const Recorder::Seen& e) { return e.command != cmRecordHistory && e.command != 1200; });
        ASSERT_FALSE(g->seen.empty());
        EXPECT_EQ(g->seen[0].command, cmRecordHistory);
        if (flags & bfBroadcast) {
            ASSERT_EQ(g->seen.size(), 2u);
            EXPECT_EQ(g->seen[1].what, evBroadcast);
            EXPECT_EQ(g->seen[1].command, 1200u);
            EXPECT_EQ(g->seen[1].info, line);
        } else {
            // Without bfBroadcast the command is queued as a new event instead of being sent at
            // once, so the test fetches it from the root.
            TEvent put;
            s.root->GetEvent(put); // the command the press put back
            EXPECT_EQ(put.What, evCommand);
            EXPECT_EQ(put.Command, 1200u);
            EXPECT_EQ(put.InfoPtr, line);
        }
    }
}

TEST(CommandClusters, CreateRefusesNoItemsAndMoreThanSixteen)
{
    EXPECT_EQ(TCommandCheckBoxes::Create(TRect(0, 0, 20, 3), nullptr), nullptr);
    // Each new item is put in front of the list so far, giving 17 items, one over the limit.
    TCommandSItem* many = nullptr;
    for (int i = 0; i < 17; ++i)
        many = NewCommandSItem(u"~x~", uint16_t(100 + i), many);
    EXPECT_EQ(TCommandRadioButtons::Create(TRect(0, 0, 20, 17), many), nullptr); // and the list is freed

    auto* c = TCommandCheckBoxes::Create(
        TRect(0, 0, 20, 3),
        NewCommandSItem(u"~O~ne", 100, NewCommandSItem(u"~T~wo", 101, NewCommandSItem(u"T~h~ree", 102, nullptr))));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Strings, (std::vector<std::u16string>{u"~O~ne", u"~T~wo", u"T~h~ree"}));
    EXPECT_EQ(c->CommandList[0], 100);
    EXPECT_EQ(c->CommandList[2], 102);
    // The slot after the last item's command reads 0.
    EXPECT_EQ(c->CommandList[3], 0);
    // This cluster was never inserted into a group, so the test has to free it.
    TObject::Free(c);
}

TEST(CommandClusters, SendTheItemsCommandWhenTheValueChanges)
{
    // The value is an item's index for radio buttons but a bit mask for check boxes: choosing the
    // second item gives 1 in the former and 2 in the latter. Two Spaces on a check box set bit 0
    // and clear it again, so two commands go out and the value ends at 0.
    struct Case {
        const char* name;
        bool radio;
        std::vector<TEvent> events;
        std::vector<uint32_t> commands;
        uint32_t value;
    } cases[] = {
        {"radio: the cursor moves to the second item", true, {KeyDown(kbDown)}, {101}, 1},
        {"radio: Space on the chosen item changes nothing", true, {KeyDown(u' ')}, {}, 0},
        {"radio: down, down, then Space", true, {KeyDown(kbDown), KeyDown(kbDown), KeyDown(u' ')}, {101, 102}, 2},
        {"radio: the hot letter of the third item", true, {KeyDown(GetAltCode(u'H'))}, {102}, 2},
        {"radio: a click on the second item", true, {Mouse(evMouseDown, 3, 1), Mouse(evMouseUp, 3, 1)}, {101}, 1},
        {"check boxes: moving checks nothing", false, {KeyDown(kbDown)}, {}, 0},
        {"check boxes: Space twice on one item", false, {KeyDown(u' '), KeyDown(u' ')}, {100, 100}, 0},
        {"check boxes: the hot letter of the second item", false, {KeyDown(GetAltCode(u'T'))}, {101}, 2},
    };
    for (const Case& c : cases) {
        ViewScene s(40, 6);
        auto* g = s.Add(new Recorder(TRect(0, 0, 40, 6)));
        // Built anew for each case, since Create takes the list over.
        auto items = NewCommandSItem(u"~O~ne", 100, NewCommandSItem(u"~T~wo", 101, NewCommandSItem(u"T~h~ree", 102, nullptr)));
        TCluster* cluster = c.radio ? static_cast<TCluster*>(TCommandRadioButtons::Create(TRect(0, 0, 20, 3), items))
                                    : static_cast<TCluster*>(TCommandCheckBoxes::Create(TRect(0, 0, 20, 3), items));
        g->Insert(cluster);
        cluster->Select();
        // Forgets whatever inserting and selecting caused, leaving only the scripted events'
        // effects.
        g->seen.clear();
        // Through the event loop, so that a click's tracking reads its
        // release.
        for (const TEvent& e : c.events)
            s.root->Script(e);
        while (s.root->Remaining() > 0) {
            TEvent e;
            s.root->GetEvent(e);
            s.root->HandleEvent(e);
        }
        EXPECT_EQ(g->Commands(), c.commands) << c.name;
        EXPECT_EQ(cluster->Value, c.value) << c.name;
        for (const auto& seen : g->seen) {
            if (seen.what == evCommand) {
                // The command carries the address of the cluster's own Value, so a receiver can
                // read the new state through it.
                EXPECT_EQ(seen.info, &cluster->Value) << c.name;
            }
        }
    }
}
