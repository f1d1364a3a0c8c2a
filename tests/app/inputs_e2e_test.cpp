// The input test program in a tmux pane, tried as a user would: a line
// that takes only 1 to 100 refuses "500" on Enter with an error box and
// keeps its dialog open, while Esc still cancels; a numeric line keeps the
// focus with an error naming its label; a line with a history remembers
// three texts across three runs of its dialog and gives one back from its
// list; the input box returns the edited text, or keeps the old one on Esc.
#include <gtest/gtest.h>

#include <string>

#include "support/tmux_pane.h"

using korvane::test::Dump;
using korvane::test::Screen;
using korvane::test::TmuxPane;

namespace {

class InputsPane : public TmuxPane {
public:
    InputsPane() : TmuxPane(KORVANE_INPUTS_PATH, "xterm-256color", "C.UTF-8") {}

    void Quit()
    {
        Keys({"M-x"});
        EXPECT_EQ(ExitStatus(), 0);
        ExpectSettingsKept();
    }
};

// Rows of the program's screen: the dialogs' titles, lines and the results.
constexpr int kDialogTop = 3;  // the range dialog's frame
constexpr int kValueRow = 5;   // its value line
constexpr int kCountRow = 7;   // its numeric line
constexpr int kHistoryTop = 4; // the history dialog's frame
constexpr int kNameRow = 6;    // its name line
constexpr int kRangeResult = 17;
constexpr int kHistoryResult = 18;
constexpr int kBoxResult = 19;
constexpr int kBoxTop = 8;  // the input box's frame
constexpr int kBoxLine = 10; // its line

TEST(InputsE2E, RangeLineRefusesFiveHundredAndEscStillCancels)
{
    InputsPane pane;
    Screen s;
    ASSERT_TRUE(pane.RowShows(24, "F2 Range  F3 History  F4 Input box  Alt-X Exit", &s)) << Dump(s);
    ASSERT_TRUE(pane.RowShows(kRangeResult, "Range:", &s)) << Dump(s);

    pane.Keys({"F2"});
    ASSERT_TRUE(pane.RowShows(kDialogTop, "Range", &s)) << Dump(s);
    pane.Type("500");
    pane.Keys({"Enter"});
    ASSERT_TRUE(pane.RowShows(10, "Value not in the range 1 to 100", &s)) << Dump(s);
    EXPECT_NE(s[8].find("Error"), std::string::npos) << Dump(s);
    // Its OK button closes the error box; the dialog stays with the text.
    pane.Keys({"Enter"});
    ASSERT_TRUE(pane.Gone("Value not in the range", &s)) << Dump(s);
    EXPECT_NE(s[kDialogTop].find("Range"), std::string::npos) << Dump(s);
    EXPECT_NE(s[kValueRow].find("Value (1-100)     500"), std::string::npos) << Dump(s);
    EXPECT_EQ(s[kRangeResult].find("Cancel"), std::string::npos) << Dump(s);

    // Esc still cancels.
    pane.Keys({"Escape", "Escape"});
    ASSERT_TRUE(pane.RowShows(kRangeResult, "Range: Cancel 500 0", &s)) << Dump(s);
    EXPECT_EQ(s[kDialogTop].find("Range"), std::string::npos) << Dump(s);

    // A number within the range is taken.
    pane.Keys({"F2"});
    ASSERT_TRUE(pane.RowShows(kDialogTop, "Range", &s)) << Dump(s);
    pane.Type("50");
    pane.Keys({"Enter"});
    ASSERT_TRUE(pane.RowShows(kRangeResult, "Range: OK 50 0", &s)) << Dump(s);
    pane.Quit();
}

TEST(InputsE2E, NumericLineKeepsTheFocusNamingItsLabel)
{
    InputsPane pane;
    Screen s;
    ASSERT_TRUE(pane.RowShows(kRangeResult, "Range:", &s)) << Dump(s);
    pane.Keys({"F2"});
    ASSERT_TRUE(pane.RowShows(kDialogTop, "Range", &s)) << Dump(s);
    // Into the numeric line, whose "0" is all selected: letters and a minus
    // sign are not taken, digits are.
    pane.Type("7");
    pane.Keys({"Tab"});
    pane.Type("x-11");
    pane.Keys({"Tab"});
    ASSERT_TRUE(pane.RowShows(11, "Value not within range 0 to 10", &s)) << Dump(s);
    EXPECT_NE(s[10].find("\"Count (0-10)\""), std::string::npos) << Dump(s);
    pane.Keys({"Enter"});
    ASSERT_TRUE(pane.Gone("Value not within range", &s)) << Dump(s);
    EXPECT_NE(s[kCountRow].find("Count (0-10)      11"), std::string::npos) << Dump(s);
    // The focus stayed: what is typed now replaces the selected "11".
    pane.Type("9");
    pane.Keys({"Enter"});
    ASSERT_TRUE(pane.RowShows(kRangeResult, "Range: OK 7 9", &s)) << Dump(s);
    pane.Quit();
}

TEST(InputsE2E, HistoryRemembersThreeTextsAcrossThreeRuns)
{
    InputsPane pane;
    Screen s;
    ASSERT_TRUE(pane.RowShows(kHistoryResult, "History:", &s)) << Dump(s);

    // An empty list opens and closes cleanly.
    pane.Keys({"F3"});
    ASSERT_TRUE(pane.RowShows(kHistoryTop, "History", &s)) << Dump(s);
    const Screen dialog = s;
    pane.Keys({"Down"});
    ASSERT_TRUE(pane.RowShows(kHistoryTop + 1, "╔═[■]═══", &s)) << Dump(s);
    pane.Keys({"Enter"});
    ASSERT_TRUE(pane.WaitFor([&](const Screen& r) { return r == dialog; }, &s)) << Dump(s);

    const char* texts[] = {"alpha", "beta", "gamma"};
    for (const char* t : texts) {
        if (t != texts[0]) {
            pane.Keys({"F3"});
            ASSERT_TRUE(pane.RowShows(kHistoryTop, "History", &s)) << Dump(s);
        }
        pane.Type(t);
        pane.Keys({"Enter"});
        ASSERT_TRUE(pane.RowShows(kHistoryResult, std::string("History: OK ") + t, &s)) << Dump(s);
    }

    // The fourth run: Down lists them newest first; Enter gives back the
    // focused one, one below the newest.
    pane.Keys({"F3"});
    ASSERT_TRUE(pane.RowShows(kHistoryTop, "History", &s)) << Dump(s);
    pane.Keys({"Down"});
    ASSERT_TRUE(pane.RowShows(kNameRow, "║ gamma", &s)) << Dump(s);
    EXPECT_NE(s[kNameRow + 1].find("║ beta"), std::string::npos) << Dump(s);
    EXPECT_NE(s[kNameRow + 2].find("║ alpha"), std::string::npos) << Dump(s);
    pane.Keys({"Enter"});
    ASSERT_TRUE(pane.RowShows(kNameRow, "Name   beta", &s)) << Dump(s);
    pane.Keys({"Enter"});
    ASSERT_TRUE(pane.RowShows(kHistoryResult, "History: OK beta", &s)) << Dump(s);

    // A click on the icon opens the list too (beta is now the newest), and
    // a double click on an entry chooses it.
    pane.Keys({"F3"});
    ASSERT_TRUE(pane.RowShows(kHistoryTop, "History", &s)) << Dump(s);
    pane.Click(56, kNameRow + 1); // the arrow of the icon
    ASSERT_TRUE(pane.RowShows(kNameRow, "║ beta", &s)) << Dump(s);
    EXPECT_NE(s[kNameRow + 1].find("║ gamma"), std::string::npos) << Dump(s);
    pane.Click(26, kNameRow + 3); // on "alpha"
    pane.Click(26, kNameRow + 3);
    ASSERT_TRUE(pane.RowShows(kNameRow, "Name   alpha", &s)) << Dump(s);
    pane.Keys({"Escape", "Escape"});
    ASSERT_TRUE(pane.RowShows(kHistoryResult, "History: Cancel alpha", &s)) << Dump(s);
    pane.Quit();
}

TEST(InputsE2E, InputBoxReturnsTheEditedTextAndKeepsItOnEscEsc)
{
    InputsPane pane;
    Screen s;
    ASSERT_TRUE(pane.RowShows(kBoxResult, "Input box:", &s)) << Dump(s);
    pane.Keys({"F4"});
    ASSERT_TRUE(pane.RowShows(kBoxLine, "Text  first", &s)) << Dump(s);
    EXPECT_NE(s[kBoxTop].find("Input box"), std::string::npos) << Dump(s);
    pane.Type("hello");
    pane.Keys({"Enter"});
    ASSERT_TRUE(pane.RowShows(kBoxResult, "Input box: OK hello", &s)) << Dump(s);

    pane.Keys({"F4"});
    ASSERT_TRUE(pane.RowShows(kBoxLine, "Text  hello", &s)) << Dump(s);
    pane.Type("xyz");
    ASSERT_TRUE(pane.RowShows(kBoxLine, "Text  xyz", &s)) << Dump(s);
    pane.Keys({"Escape", "Escape"});
    ASSERT_TRUE(pane.RowShows(kBoxResult, "Input box: Cancel hello", &s)) << Dump(s);
    EXPECT_EQ(s[kBoxLine].find("Text"), std::string::npos) << Dump(s);
    pane.Quit();
}

} // namespace
