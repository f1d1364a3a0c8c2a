// Dialog data records are plain C++ structs of the controls' value types in
// insertion order: each mix of controls round-trips through SetData and
// GetData field by field, and DataSize() is the struct's sizeof.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "dialogs/browse.h"
#include "dialogs/cluster.h"
#include "dialogs/dialog.h"
#include "dialogs/filtervalidator.h"
#include "dialogs/inputline.h"
#include "dialogs/inputlong.h"
#include "dialogs/label.h"
#include "dialogs/listbox.h"
#include "dialogs/memo.h"
#include "dialogs/statictext.h"
#include "dialogs/tab.h"
#include "objects/stringcollection.h"
#include "support/screen_fixture.h"

using namespace korvane;
using namespace korvane::test;

namespace {

// Checks that the memory layout of a dialog's data matches a plain struct. Each case inserts
// controls in the order of the struct's fields, fills a record and gives both to RoundTrip, which
// shows the dialog, compares size and alignment, sends the record in, reads another out and calls
// the case's own comparison. SetData and GetData get bare addresses, so a struct and its Insert
// calls must change together. The small helpers build a control at a given row.
TCheckBoxes* Boxes(int y) { return new TCheckBoxes(TRect(1, y, 20, y + 3), NewSItem(u"a", NewSItem(u"b", NewSItem(u"c", nullptr)))); }
TRadioButtons* Radios(int y) { return new TRadioButtons(TRect(1, y, 20, y + 3), NewSItem(u"x", NewSItem(u"y", NewSItem(u"z", nullptr)))); }
TInputLine* Line(int y) { return new TInputLine(TRect(1, y, 30, y + 1), 60); }
TListBox* List(int y) { return new TListBox(TRect(1, y, 30, y + 4), 1, nullptr); }

// Loads the dialog from `in`, reads it back into a fresh record and lets
// `same` compare the two; the record is the struct R.
template <class R>
void RoundTrip(const char* name, TDialog* d, R& in, const std::function<void(const R&, const R&)>& same)
{
    ViewScene s(80, 25);
    s.Add(d);
    // Has to stop here on a mismatch: SetData and GetData know only an address, and a dialog
    // expecting more than sizeof(R) would run past the end of both records.
    ASSERT_EQ(d->DataSize(), sizeof(R)) << name;
    EXPECT_EQ(d->DataAlign(), alignof(R)) << name;
    d->SetData(&in);
    // Starts out zeroed and empty. The inputs use nonzero numbers and non-empty strings in the
    // fields compared, so a field that GetData skips shows up as a difference.
    R out{};
    d->GetData(&out);
    // Runs while the scene is still alive, so a comparison may also look into the controls
    // themselves.
    same(in, out);
}

// The record of check boxes, two input lines and a list box.
struct TPerson {
    uint32_t boxes;
    std::u16string name;
    std::u16string city;
    TListBoxRec list;
};

} // namespace

// The label is inserted between the boxes and the first line but has no field in TPerson; if it
// took up any room, the size check would fail.
TEST(DataRecord, BoxesTwoLinesAndAListRoundTrip)
{
    auto* d = new TDialog(TRect(0, 0, 40, 20), u"R");
    d->Insert(Boxes(1));
    d->Insert(new TLabel(TRect(1, 0, 10, 1), u"~B~oxes", nullptr)); // no data
    d->Insert(Line(5));
    d->Insert(Line(6));
    d->Insert(List(8));
    // One string is long enough to need heap storage and the other is short, so both ways a string
    // keeps its text go through the transfer.
    TPerson in{5, u"Зебра Longer than the small-string buffer", u"林檎", {Strings({u"p", u"q", u"r"}), 2}};
    // The struct is named explicitly because a lambda does not let the compiler deduce R through
    // the std::function parameter.
    RoundTrip<TPerson>("person", d, in, [](const TPerson& a, const TPerson& b) {
        EXPECT_EQ(b.boxes, a.boxes);
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.city, a.city);
        EXPECT_EQ(b.list.List, a.list.List);
        EXPECT_EQ(b.list.Selection, a.list.Selection);
    });
}

namespace {

struct TBoxesNumberLine {
    uint32_t boxes;
    int32_t number;
    std::u16string text;
};
// Ends in a 4-byte number after a string, so on a 64-bit build DataSize() must also count the
// padding at the end.
struct TListFirst {
    TListBoxRec list;
    uint32_t radio;
    std::u16string text;
    uint32_t boxes;
};
struct TParamsThenRange {
    uint32_t radio;
    // As many slots as the count given to TParamText. They are checked through the control, not in
    // the record read back.
    TFormatSlot params[2];
    int32_t ranged; // an input line whose validator transfers the number
    std::u16string text;
};
struct TRadioThenBrowse {
    uint32_t radio;
    TBrowseInputLineRec browse;
    uint32_t boxes;
};
// Kept as a nested struct because its padding counts: on a 64-bit build four unused bytes follow
// boxes, and the number after the tab starts behind them. With the fields written flat, number
// would directly follow boxes.
struct TPages {
    std::u16string name;
    uint32_t boxes;
};
struct TTabThenNumber {
    uint32_t radio;
    TPages tab;
    int32_t number;
};
// On a 64-bit build memo starts at offset 8, not 4, since the string needs 8-byte alignment.
struct TBoxesThenMemo {
    uint32_t boxes;
    std::u16string memo;
    uint32_t radio;
};

} // namespace

TEST(DataRecord, MixesOfControlsRoundTrip)
{
    const std::function<void()> cases[] = {
        [] {
            auto* d = new TDialog(TRect(0, 0, 40, 20), u"R");
            d->Insert(Boxes(1));
            d->Insert(new TInputLong(TRect(1, 5, 20, 6), 11, -100, 100, 0));
            d->Insert(Line(7));
            // The number lies within the -100 and 100 given to the control, and being negative it
            // shows that the sign survives.
            TBoxesNumberLine in{6, -42, u"after the number"};
            RoundTrip<TBoxesNumberLine>("numeric line after check boxes", d, in, [](auto& a, auto& b) {
                EXPECT_EQ(b.boxes, a.boxes);
                EXPECT_EQ(b.number, a.number);
                EXPECT_EQ(b.text, a.text);
            });
        },
        [] {
            auto* d = new TDialog(TRect(0, 0, 40, 20), u"R");
            d->Insert(List(1));
            d->Insert(Radios(6));
            d->Insert(Line(10));
            d->Insert(Boxes(12));
            TListFirst in{{Strings({u"Зебра", u"林檎"}), 1}, 2, u"x", 3};
            RoundTrip<TListFirst>("list box first", d, in, [](auto& a, auto& b) {
                EXPECT_EQ(b.list.List, a.list.List);
                EXPECT_EQ(b.list.Selection, a.list.Selection);
                EXPECT_EQ(b.radio, a.radio);
                EXPECT_EQ(b.text, a.text);
                EXPECT_EQ(b.boxes, a.boxes);
            });
        },
        [] {
            auto* d = new TDialog(TRect(0, 0, 40, 20), u"R");
            d->Insert(Radios(1));
            auto* p = new TParamText(TRect(1, 5, 30, 6), u"%d of %d", 2);
            d->Insert(p);
            TInputLine* ranged = Line(7);
            auto* v = new TRangeValidator(0, 1000);
            // Makes the line's field an int32_t; the plain lines in these records hold a string.
            v->Options |= voTransfer;
            ranged->SetValidator(v);
            d->Insert(ranged);
            d->Insert(Line(9));
            TParamsThenRange in{1, {3, 7}, 512, u"last"};
            RoundTrip<TParamsThenRange>("parameters then a transferring validator", d, in, [&](auto& a, auto& b) {
                EXPECT_EQ(b.radio, a.radio);
                // Compares addresses: the control points at the array inside the input record,
                // which therefore has to outlive its use.
                EXPECT_EQ(p->ParamList, a.params); // the parameters stay in the record
                std::u16string shown;
                p->GetText(shown);
                EXPECT_EQ(shown, u"3 of 7");
                // The 512 of the record became text in the line; GetData turns it back into a
                // number.
                EXPECT_EQ(ranged->Data, u"512");
                EXPECT_EQ(b.ranged, a.ranged);
                EXPECT_EQ(b.text, a.text);
            });
        },
        [] {
            auto* d = new TDialog(TRect(0, 0, 40, 20), u"R");
            d->Insert(Radios(1));
            d->Insert(new TBrowseInputLine(TRect(1, 5, 30, 6), 40, 9));
            d->Insert(Boxes(7));
            // The 9 here repeats the one given to the browse line; keep the two equal.
            TRadioThenBrowse in{2, {u"browsed", 9, 0}, 1};
            RoundTrip<TRadioThenBrowse>("browse line between clusters", d, in, [](auto& a, auto& b) {
                EXPECT_EQ(b.radio, a.radio);
                EXPECT_EQ(b.browse.Text, a.browse.Text);
                EXPECT_EQ(b.browse.History, a.browse.History);
                EXPECT_EQ(b.boxes, a.boxes);
            });
        },
        [] {
            auto* d = new TDialog(TRect(0, 0, 60, 20), u"R");
            d->Insert(Radios(1));
            // Both controls may use row 3 because they sit on different pages. The record has a
            // field for each page, whichever one is showing.
            TInputLine* name = Line(3);
            TCheckBoxes* boxes = Boxes(3);
            d->Insert(new TTab(TRect(1, 5, 50, 15),
                               NewTabDef(u"~O~ne", name, NewTabItem(name, nullptr),
                                         NewTabDef(u"~T~wo", boxes, NewTabItem(boxes, nullptr), nullptr))));
            d->Insert(new TInputLong(TRect(1, 16, 20, 17), 11, -100, 100, 0));
            TTabThenNumber in{1, {u"on page one", 4}, 99};
            RoundTrip<TTabThenNumber>("tabbed view as one member", d, in, [](auto& a, auto& b) {
                EXPECT_EQ(b.radio, a.radio);
                EXPECT_EQ(b.tab.name, a.tab.name);
                EXPECT_EQ(b.tab.boxes, a.tab.boxes);
                EXPECT_EQ(b.number, a.number);
            });
        },
        [] {
            auto* d = new TDialog(TRect(0, 0, 60, 20), u"R");
            d->Insert(Boxes(1));
            d->Insert(new TMemo(TRect(1, 5, 40, 10), nullptr, nullptr, nullptr));
            d->Insert(Radios(12));
            TBoxesThenMemo in{3, u"two\nlines, 打", 2};
            RoundTrip<TBoxesThenMemo>("memo between clusters", d, in, [](auto& a, auto& b) {
                EXPECT_EQ(b.boxes, a.boxes);
                EXPECT_EQ(b.memo, a.memo);
                EXPECT_EQ(b.radio, a.radio);
            });
        },
    };
    // A failed ASSERT in RoundTrip leaves only that function, so the remaining cases still run.
    for (const auto& c : cases)
        c();
}
