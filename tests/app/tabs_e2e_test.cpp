// The tabbed-view and list-dialog test program in a tmux pane, driven as a
// user would: pages switched by Ctrl+PgDn, a click on a title and Alt+
// letters in three scripts, two pages edited, Tab out of the page, the data
// of every page read back; then the list dialog's New, Edit and Delete
// through the hints on its frame, clicks beside the hints doing nothing,
// and the collection shown afterwards holding exactly the names the list
// showed; a double click ending the list dialog with nothing left over.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/tmux_pane.h"

using namespace korvane::test;

namespace {

bool Has(const Screen& s, const std::string& text)
{
    for (const std::string& row : s)
        if (row.find(text) != std::string::npos)
            return true;
    return false;
}

// The names the list dialog's list box shows (rows 6..15 of the pane).
std::vector<std::string> ListedNames(const Screen& s)
{
    std::vector<std::string> names;
    for (int y = 6; y <= 15; ++y) {
        const std::string& row = s[size_t(y)];
        // Each row: the frame and blank, then the name, then blanks up to
        // the scroll bar.
        const size_t start = row.find("║  ");
        if (start == std::string::npos)
            continue;
        std::string name = row.substr(start + std::string("║  ").size());
        name = name.substr(0, name.find("  "));
        if (!name.empty())
            names.push_back(name);
    }
    return names;
}

std::string Joined(const std::vector<std::string>& names)
{
    std::string s;
    for (const std::string& n : names)
        s += (s.empty() ? "" : ", ") + n;
    return s;
}

} // namespace

TEST(TabsE2E, PagesDataAndTheListDialog)
{
    TmuxPane pane(KORVANE_TABS_PATH, "xterm-256color", "C.UTF-8");
    Screen s;
    ASSERT_TRUE(pane.WaitFor([](const Screen& r) { return Has(r, "F2 Tabbed dialog"); }, &s)) << Dump(s);

    // ---- The tabbed dialog --------------------------------------------------------
    pane.Keys({"F2"});
    ASSERT_TRUE(pane.WaitFor([](const Screen& r) { return Has(r, "│ General │ Параметры │ 中文设置 │"); }, &s))
        << Dump(s);
    EXPECT_TRUE(Has(s, "Name      Ada")) << Dump(s);

    pane.Keys({"C-NPage"});
    ASSERT_TRUE(pane.WaitFor([](const Screen& r) { return Has(r, "[X] Жирный"); }, &s)) << "Ctrl+PgDn\n" << Dump(s);
    EXPECT_FALSE(Has(s, "Name      Ada"));

    pane.Click(37, 7); // the third title
    ASSERT_TRUE(pane.WaitFor([](const Screen& r) { return Has(r, "备注      你好"); }, &s)) << "click\n" << Dump(s);
    pane.Click(22, 7); // the separator before the second title: no change
    pane.Keys({"M-g"});
    ASSERT_TRUE(pane.WaitFor([](const Screen& r) { return Has(r, "Name      Ada"); }, &s)) << "Alt+G\n" << Dump(s);

    // Page one: the name replaced, the city appended to.
    pane.Type("Grace");
    ASSERT_TRUE(pane.WaitFor([](const Screen& r) { return Has(r, "Name      Grace"); }, &s)) << Dump(s);
    pane.Keys({"Tab"});
    pane.Keys({"End"});
    pane.Type(" Králové");
    ASSERT_TRUE(pane.WaitFor([](const Screen& r) { return Has(r, "City      Praha Králové"); }, &s)) << Dump(s);
    // Tab on the page's last control leaves the tabbed view: OK is drawn
    // focused (bright white title).
    pane.Keys({"Tab"});
    ASSERT_TRUE(PollUntil([&] {
        const std::string row = pane.ColouredRows(18, 18);
        // White up to the "O" (blanks and background changes may stand
        // between), then the yellow hot letter.
        static const std::regex focused("\x1b\\[97m(\x1b\\[4[0-7]m| )*O\x1b\\[93mK");
        return std::regex_search(row, focused);
    })) << pane.ColouredRows(18, 18);

    // Page two, by its Cyrillic hot letter: one more style, another alignment.
    pane.Keys({"M-п"});
    ASSERT_TRUE(pane.WaitFor([](const Screen& r) { return Has(r, "[X] Жирный"); }, &s)) << "Alt+П\n" << Dump(s);
    pane.Keys({"M-к"});
    ASSERT_TRUE(pane.WaitFor([](const Screen& r) { return Has(r, "[X] Курсив"); }, &s)) << Dump(s);
    pane.Keys({"Tab"});
    pane.Keys({"Down"});
    ASSERT_TRUE(pane.WaitFor([](const Screen& r) { return Has(r, "(*) Центр"); }, &s)) << Dump(s);
    pane.Keys({"Enter"});
    ASSERT_TRUE(pane.WaitFor([](const Screen& r) { return Has(r, "Data read back"); }, &s)) << Dump(s);
    for (const char* line : {"Name:  Grace", "City:  Praha Králové", "Стиль: Жирный, Курсив", "Выравнивание: Центр",
                             "备注:  你好"})
        EXPECT_TRUE(Has(s, line)) << line << "\n" << Dump(s);
    pane.Keys({"Enter"});
    ASSERT_TRUE(pane.WaitFor([](const Screen& r) { return !Has(r, "Data read back"); }, &s)) << Dump(s);

    // ---- The list dialog --------------------------------------------------------------
    // The hints on the bottom frame (row 20): " Ins " at columns 19..23,
    // " Edit " at 25..30, " Del " at 32..36.
    pane.Keys({"F3"});
    ASSERT_TRUE(pane.WaitFor([](const Screen& r) { return Has(r, "Ins / Edit / Del"); }, &s)) << Dump(s);
    EXPECT_EQ(ListedNames(s), (std::vector<std::string>{"Berlin", "Praha", "Москва", "東京", "Αθήνα"})) << Dump(s);

    pane.Keys({"Down"});
    pane.Click(33, 20); // Del: Praha
    ASSERT_TRUE(pane.WaitFor([](const Screen& r) { return !Has(r, "Praha"); }, &s)) << Dump(s);

    pane.Click(20, 20); // Ins
    ASSERT_TRUE(pane.WaitFor([](const Screen& r) { return Has(r, "New city"); }, &s)) << Dump(s);
    pane.Type("Wien");
    pane.Keys({"Enter"});
    ASSERT_TRUE(pane.WaitFor([](const Screen& r) { return !Has(r, "New city") && Has(r, "║  Wien"); }, &s))
        << Dump(s);

    pane.Keys({"Down"}); // from Москва to 東京
    pane.Click(27, 20);  // Edit
    ASSERT_TRUE(pane.WaitFor([](const Screen& r) { return Has(r, "Edit city") && Has(r, "東京"); }, &s)) << Dump(s);
    pane.Type("Tōkyō");
    pane.Keys({"Enter"});
    ASSERT_TRUE(pane.WaitFor([](const Screen& r) { return !Has(r, "Edit city") && Has(r, "║  Tōkyō"); }, &s))
        << Dump(s);

    // Beside the hints nothing happens.
    const std::vector<std::string> before = ListedNames(s);
    for (int x : {17, 18, 24, 31, 37, 50})
        pane.Click(x, 20);
    pane.Keys({"Down"}); // a key after the clicks: its effect shows they are done
    ASSERT_TRUE(pane.WaitFor([](const Screen& r) { return Has(r, "Ins / Edit / Del"); }, &s)) << Dump(s);
    EXPECT_FALSE(Has(s, "New city") || Has(s, "Edit city")) << Dump(s);
    EXPECT_EQ(ListedNames(s), before);
    EXPECT_EQ(before, (std::vector<std::string>{"Berlin", "Москва", "Tōkyō", "Αθήνα", "Wien"})) << Dump(s);

    pane.Keys({"Enter"}); // OK
    ASSERT_TRUE(pane.WaitFor([](const Screen& r) { return Has(r, "The collection holds"); }, &s)) << Dump(s);
    EXPECT_TRUE(Has(s, Joined(before))) << Dump(s);
    pane.Keys({"Enter"});

    // A double click on a name ends the list dialog; the box that follows
    // stays open (no choice is left over to close it).
    pane.Keys({"F3"});
    ASSERT_TRUE(pane.WaitFor([](const Screen& r) { return Has(r, "Ins / Edit / Del"); }, &s)) << Dump(s);
    pane.Click(22, 8);
    pane.Click(22, 8);
    ASSERT_TRUE(pane.WaitFor([](const Screen& r) { return Has(r, "The collection holds"); }, &s)) << Dump(s);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    s = pane.Rows();
    EXPECT_TRUE(Has(s, "The collection holds")) << Dump(s);
    pane.Keys({"Enter"});
    ASSERT_TRUE(pane.WaitFor([](const Screen& r) { return !Has(r, "The collection holds"); }, &s)) << Dump(s);

    pane.Keys({"M-x"});
    EXPECT_EQ(pane.ExitStatus(), 0);
    pane.ExpectSettingsKept();
}
