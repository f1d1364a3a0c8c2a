// Message boxes in a program over an in-memory screen: where the box and its
// buttons go, which title it has, the keys and clicks that end it, the
// formatted text, boxes larger than their owner, and the error box that
// dialog controls report through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/msgbox.h"
#include "drivers/format.h"
#include "dialogs/button.h"
#include "dialogs/statictext.h"
#include "dialogs/validator.h"
#include "support/scripted_program.h"

using namespace korvane;
using namespace korvane::test;

namespace {

// What a running box looks like from inside.
struct Seen {
    // Stays null when Look finds no window on top. It is only compared with Desktop or the
    // program, never followed.
    TGroup* owner = nullptr;
    TRect bounds;
    std::u16string title;
    TRect text;
    std::vector<int> buttonColumns;
    std::vector<int> buttonRows;
    std::vector<std::u16string> labels;
    // The box's Current view at the moment of the look. Like owner, it must not be followed once
    // the box has ended.
    TView* focused = nullptr;
};

// Must run while the box's own loop is reading events, because only then is TheTopView the box.
// The tests therefore queue it with Do ahead of the keys that end the box. Everything is copied
// out, so the expectations can be checked after MessageBox has returned.
Seen Look()
{
    Seen s;
    TWindow* box = dynamic_cast<TWindow*>(TheTopView);
    if (!box)
        return s;
    s.owner = box->Owner;
    s.bounds = box->GetBounds();
    s.title = box->Title;
    s.focused = box->Current;
    // Last is the view at the back, and PrevView goes forward from it until null. That is the
    // order of insertion, so the buttons are recorded from left to right as the tables list them.
    for (TView* p = box->Last; p; p = p->PrevView()) {
        if (auto* b = dynamic_cast<TButton*>(p)) {
            s.buttonColumns.push_back(b->Origin.X);
            s.buttonRows.push_back(b->Origin.Y);
            s.labels.push_back(b->Title);
        } else if (dynamic_cast<TStaticText*>(p)) {
            s.text = p->GetBounds();
        }
    }
    return s;
}

TEST(MessageBox, BoxButtonsAndTitlesByFlags)
{
    // Buttons are 10 wide and start 12 columns apart, so n of them take 12n - 2 columns, centred
    // in the 40 of the box. One gives (40 - 10) / 2 = 15 and three give (40 - 34) / 2 = 3. Four
    // need 46 columns and start at -3, partly outside the box.
    const struct {
        const char* name;
        uint16_t flags;
        std::u16string title;
        std::vector<int> columns;
        std::vector<std::u16string> labels;
    } cases[] = {
        {"one", mfInformation | mfOKButton, u"Information", {15}, {u"O~k~"}},
        {"two", mfWarning | mfYesButton | mfNoButton, u"Warning", {9, 21}, {u"~Y~es", u"~N~o"}},
        {"three", mfConfirmation | mfYesNoCancel, u"Confirm", {3, 15, 27}, {u"~Y~es", u"~N~o", u"Cancel"}},
        {"four", mfError | mfYesNoCancel | mfOKButton, u"Error", {-3, 9, 21, 33},
         {u"~Y~es", u"~N~o", u"O~k~", u"Cancel"}},
        {"none", mfError, u"Error", {}, {}},
    };
    for (const auto& c : cases) {
        ProgramScene<> p;
        Seen seen;
        p.program->Do([&] { seen = Look(); });
        // Esc gives cmCancel in each case, also where the flags ask for no Cancel button or for no
        // button at all.
        p.program->Script(KeyDown(kbEsc));
        EXPECT_EQ(MessageBox(u"Text", nullptr, c.flags), cmCancel) << c.name;
        EXPECT_EQ(seen.owner, Desktop) << c.name;
        // 80 x 23 desktop: the 40 x 9 box at (20, 7).
        EXPECT_EQ(seen.bounds, TRect(20, 7, 60, 16)) << c.name;
        EXPECT_EQ(seen.title, c.title) << c.name;
        // Leaves 3 columns on the left, 2 on the right (40 - 2 = 38) and ends at row 9 - 3 = 6,
        // which is where the buttons begin.
        EXPECT_EQ(seen.text, TRect(3, 2, 38, 6)) << c.name;
        EXPECT_EQ(seen.buttonColumns, c.columns) << c.name;
        EXPECT_EQ(seen.buttonRows, std::vector<int>(c.columns.size(), 6)) << c.name;
        EXPECT_EQ(seen.labels, c.labels) << c.name;
        EXPECT_EQ(p.program->Remaining(), 0u) << c.name;
        EXPECT_EQ(TheTopView, nullptr) << c.name;
    }
}

// The owner here is the program with its 25 rows, so the top is (25 - 9) / 2 = 8. On the desktop
// it is (23 - 9) / 2 = 7, and as the desktop starts on screen row 1, both boxes cover the same
// screen rows.
TEST(MessageBox, InsertInAppCentresOnTheWholeScreen)
{
    ProgramScene<> p;
    Seen seen;
    p.program->Do([&] { seen = Look(); });
    p.program->Script(KeyDown(kbEsc));
    EXPECT_EQ(MessageBox(u"x", nullptr, mfInsertInApp | mfOKButton), cmCancel);
    EXPECT_EQ(seen.owner, p.program);
    EXPECT_EQ(seen.bounds, TRect(20, 8, 60, 17));
}

TEST(MessageBox, KeysAndClicksThatEndIt)
{
    const struct {
        const char* name;
        uint16_t flags;
        // Mouse positions are those of the screen. Column 37, row 14 is column 17, row 6 of the
        // box, inside the OK button; column 23, row 8 is column 3 of its top border, where the
        // close icon is.
        std::vector<TEvent> events;
        uint16_t result;
    } cases[] = {
        {"esc without a cancel button", mfOKButton, {KeyDown(kbEsc)}, cmCancel},
        {"enter presses the first button", mfYesButton | mfNoButton, {KeyDown(kbEnter)}, cmYes},
        {"space presses the first button", mfOKButton, {KeyDown(0x3920)}, cmOK},
        {"alt hot letter", mfYesButton | mfNoButton, {KeyDown(GetAltCode(u'N'))}, cmNo},
        {"bare hot letter", mfYesButton | mfNoButton, {KeyDown(u'n')}, cmNo},
        {"tab then enter", mfOKCancel, {KeyDown(kbTab), KeyDown(kbEnter)}, cmCancel},
        // The box at (20, 8) of the screen; OK at columns 15..24, row 6 of it.
        {"click", mfOKButton, {Mouse(evMouseDown, 37, 14), Mouse(evMouseUp, 37, 14)}, cmOK},
        {"click on the close icon", mfOKButton, {Mouse(evMouseDown, 23, 8), Mouse(evMouseUp, 23, 8)}, cmCancel},
        {"click beside the box does nothing", mfOKButton,
         {Mouse(evMouseDown, 5, 5), Mouse(evMouseUp, 5, 5), KeyDown(kbEnter)}, cmOK},
        {"alt x does not leave the box", mfOKButton, {KeyDown(kbAltX), KeyDown(kbEsc)}, cmCancel},
    };
    for (const auto& c : cases) {
        ProgramScene<> p;
        // A copy of the whole screen, taken before the box opens, to compare with what is left
        // after it closes.
        const TEnhancedVideoBuf before = EnhancedVideoBuf;
        // The events must be queued first, as MessageBox does not return until its loop has read
        // one that ends it.
        for (const TEvent& e : c.events)
            p.program->Script(e);
        EXPECT_EQ(MessageBox(u"Question", nullptr, c.flags), c.result) << c.name;
        // Nothing left over means that no earlier event ended the box. With Alt+X followed by Esc,
        // for instance, it must have been the Esc.
        EXPECT_EQ(p.program->Remaining(), 0u) << c.name;
        EXPECT_TRUE(EnhancedVideoBuf == before) << c.name << ": the screen under the box is not restored";
        // Had a key such as Alt+X reached the program as a request to quit, its EndState would no
        // longer be 0.
        EXPECT_EQ(p.program->EndState, 0) << c.name;
    }
}

TEST(MessageBox, ShowsTheFormattedText)
{
    ProgramScene<> p;
    std::vector<std::u16string> rows;
    // The rows are taken while the box is open; once MessageBox returns, the desktop is back in
    // their place.
    p.program->Do([&] { rows = p.Texts(); });
    p.program->Script(KeyDown(kbEnter));
    // The slots fill the two %d in order, 5 and then 12.
    const TFormatSlot params[] = {5, 12};
    EXPECT_EQ(MessageBox(u"%d files in %d folders", params, mfInformation | mfOKButton), cmOK);
    ASSERT_EQ(rows.size(), 25u);
    // Text rows 2..5 of the box (screen rows 10..13) from column 3 (23).
    EXPECT_EQ(rows[10].substr(20, 40), u"║  5 files in 12 folders               ║");
    EXPECT_EQ(rows[11].substr(20, 40), u"║                                      ║");
    // The only button starts at box column 15, so at screen column 20 + 15 = 35, on screen row 8 +
    // 6 = 14. The half blocks beside and below it are its shadow.
    EXPECT_EQ(rows[14].substr(35, 10), u"    Ok   ▄");
    EXPECT_EQ(rows[15].substr(35, 10), u" ▀▀▀▀▀▀▀▀▀");
}

TEST(MessageBox, APlainTextIsShownAsItStands)
{
    ProgramScene<> p;
    std::vector<std::u16string> rows;
    p.program->Do([&] { rows = p.Texts(); });
    p.program->Script(KeyDown(kbEnter));
    // Format has already turned %% into a single %. The overload without parameters must not
    // format the result again, or "100% s" would be read as a directive. The second argument is
    // narrow UTF-8 and comes out as one character for its two bytes.
    EXPECT_EQ(MessageBox(Format(u"%s: 100%% %s", u"Zo\u00EB", "s\xC3\xBBr"), mfInformation | mfOKButton), cmOK);
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[10].substr(20, 40), u"║  Zo\u00EB: 100% s\u00FBr" + std::u16string(23, u' ') + u"║");
    // Emptied so that a second look that never ran would fail the size check instead of passing on
    // the old rows.
    rows.clear();
    p.program->Do([&] { rows = p.Texts(); });
    p.program->Script(KeyDown(kbEnter));
    EXPECT_EQ(MessageBoxRect(TRect(0, 0, 40, 9), u"%d %s 5%", mfError | mfOKButton), cmOK);
    ASSERT_EQ(rows.size(), 25u);
    // A box at desktop row 0 has its text on screen row 1 + 2 = 3. Two blanks, 8 characters and 28
    // blanks fill the 38 columns between the borders.
    EXPECT_EQ(rows[3].substr(0, 40), u"║  %d %s 5%" + std::u16string(28, u' ') + u"║");
}

TEST(MessageBox, LargerThanItsOwnerStillRunsAndCloses)
{
    // One box sticks out on all four sides, one is far too wide and only 3 rows high, and one is 4
    // x 2, smaller than a single button.
    const TRect bounds[] = {TRect(-10, -5, 100, 40), TRect(0, 0, 200, 3), TRect(5, 5, 9, 7)};
    for (const TRect& r : bounds) {
        ProgramScene<> p;
        const TEnhancedVideoBuf before = EnhancedVideoBuf;
        Seen seen;
        p.program->Do([&] { seen = Look(); });
        // Tab moves from Yes to No and Enter presses it, so the keys have to work even for buttons
        // that cannot be seen.
        p.program->Script({KeyDown(kbTab), KeyDown(kbEnter)});
        EXPECT_EQ(MessageBoxRect(r, u"A long message that will not fit anywhere at all", nullptr,
                                 mfConfirmation | mfYesNoCancel),
                  cmNo);
        // The bounds are used as given, neither clipped nor moved to fit the desktop.
        EXPECT_EQ(seen.bounds, r);
        EXPECT_TRUE(EnhancedVideoBuf == before);
    }
    // Centred on an owner smaller than the box: negative coordinates.
    EXPECT_EQ(CenteredRect(TPoint{30, 5}, 40, 9), TRect(-5, -2, 35, 7));
    // Odd differences round towards zero: -9 / 2 gives -4 and -3 / 2 gives -1, where rounding down
    // would give -5 and -2.
    EXPECT_EQ(CenteredRect(TPoint{31, 6}, 40, 9), TRect(-4, -1, 36, 8));
}

TEST(MessageBox, ControlsReportRefusedInputInAnErrorBox)
{
    {
        ProgramScene<> p;
        // The hook is in place while a program exists. ShowErrorBox reaches the message box
        // through it, so the dialog controls need not know the program.
        EXPECT_NE(ErrorBoxHook, nullptr);
        Seen seen;
        std::vector<std::u16string> rows;
        p.program->Do([&] {
            seen = Look();
            rows = p.Texts();
        });
        p.program->Script(KeyDown(kbEnter));
        ShowErrorBox(u"Value not in range 1 to 9");
        EXPECT_EQ(seen.title, u"Error");
        EXPECT_EQ(seen.labels, (std::vector<std::u16string>{u"O~k~"}));
        EXPECT_EQ(seen.owner, Desktop);
        ASSERT_EQ(rows.size(), 25u);
        // Box column 3 is screen column 23, and the text is 25 characters long, so it must fit on
        // one row.
        EXPECT_EQ(rows[10].substr(23, 25), u"Value not in range 1 to 9");
        EXPECT_EQ(p.program->Remaining(), 0u);
    }
    {
        // The text is shown as it stands, "%" and all.
        ProgramScene<> p;
        std::vector<std::u16string> rows;
        p.program->Do([&] { rows = p.Texts(); });
        p.program->Script(KeyDown(kbEnter));
        ShowErrorBox(u"\"Rate %d%\" 5%s");
        ASSERT_EQ(rows.size(), 25u);
        EXPECT_EQ(rows[10].substr(23, 16), u"\"Rate %d%\" 5%s  ");
    }
    // No application: nothing is shown, nothing waits.
    EXPECT_EQ(Application, nullptr);
    // The scenes above have ended with their blocks, so there is no program to read events. Both
    // calls must return at once, MessageBox with cmCancel.
    ShowErrorBox(u"nobody sees this");
    EXPECT_EQ(MessageBox(u"x", nullptr, mfOKButton), cmCancel);
}

} // namespace
