// The file test program in a tmux pane, tried as a user would: F3 opens
// the file dialog, typing the first letters of a directory and Enter moves
// into it, the first letters of a file and Enter open it in a viewer; Save
// as (F4) to a new name writes that file and asks before replacing it;
// File > Change dir moves the program to a directory typed.
#include <gtest/gtest.h>

#include <string>

#include "support/temp_tree.h"
#include "support/tmux_pane.h"

using korvane::test::Dump;
using korvane::test::PaneOptions;
using korvane::test::ReadFile;
using korvane::test::Screen;
using korvane::test::TempTree;
using korvane::test::TmuxPane;

namespace {

PaneOptions InDirectory(const std::string& dir)
{
    PaneOptions o;
    o.env = "KORVANE_FILES_DIR='" + dir + "'";
    return o;
}

class FilesPane : public TmuxPane {
public:
    explicit FilesPane(const std::string& dir)
        : TmuxPane(KORVANE_FILES_PATH, "xterm-256color", "C.UTF-8", InDirectory(dir))
    {
    }
};

} // namespace

TEST(FilesE2E, OpenBySubdirectoryAndLettersThenSaveAsANewName)
{
    TempTree t;
    t.Dir("other");
    t.Dir("projects");
    t.File("projects/readme.txt", "read me first\n");
    t.File("projects/report.txt", "the quarterly report\n\tindented 中文\n");
    FilesPane pane(t.Root());
    Screen s;
    ASSERT_TRUE(pane.Shows("F3 Open  F4 Save as", &s)) << Dump(s);
    ASSERT_TRUE(pane.Shows("Ready in " + t.Root(), &s)) << Dump(s);

    pane.Keys({"F3"});
    ASSERT_TRUE(pane.Shows("Open a file", &s)) << Dump(s);
    ASSERT_TRUE(pane.Shows("projects/", &s)) << Dump(s);
    pane.Keys({"Tab"});
    pane.Type("pr");
    pane.Keys({"Enter"});
    ASSERT_TRUE(pane.Shows(t.Root() + "/projects/*", &s)) << Dump(s);
    pane.Type("rep");
    ASSERT_TRUE(pane.Shows("report.txt                        38", &s)) << Dump(s);
    pane.Keys({"Enter"});
    ASSERT_TRUE(pane.Shows("Opened " + t.Root() + "/projects/report.txt", &s)) << Dump(s);
    ASSERT_TRUE(pane.WaitFor([](const Screen& r) { return r[2].rfind("║the quarterly report ", 0) == 0; }, &s))
        << Dump(s);
    EXPECT_NE(s[3].find("║        indented 中文"), std::string::npos) << Dump(s);

    pane.Keys({"F4"});
    ASSERT_TRUE(pane.Shows("Save file as", &s)) << Dump(s);
    pane.Keys({"C-y"});
    pane.Type("brand new.txt");
    pane.Keys({"Enter"});
    ASSERT_TRUE(pane.Shows("Saved " + t.Root() + "/brand new.txt", &s)) << Dump(s);
    EXPECT_EQ(ReadFile(t.Path("brand new.txt")), "saved by korvane-files\n");
    // Again under the same name: asked first, No keeps the dialog.
    pane.Keys({"F4"});
    ASSERT_TRUE(pane.Shows("Save file as", &s)) << Dump(s);
    pane.Keys({"C-y"});
    pane.Type("brand new.txt");
    pane.Keys({"Enter"});
    ASSERT_TRUE(pane.Shows("exists. Replace", &s)) << Dump(s);
    pane.Type("n");
    ASSERT_TRUE(pane.WaitFor([](const Screen& r) { return r[7].find("Confirm") == std::string::npos; }, &s))
        << Dump(s);
    EXPECT_TRUE(pane.Shows("Save file as", &s)) << Dump(s);
    pane.Click(61, 9); // its Cancel button
    ASSERT_TRUE(pane.Shows("Save as: cancelled", &s)) << Dump(s);

    // File > Change dir, a name typed, OK.
    pane.Keys({"M-f"});
    ASSERT_TRUE(pane.Shows("Change dir...", &s)) << Dump(s);
    pane.Type("c");
    ASSERT_TRUE(pane.Shows("Change Directory", &s)) << Dump(s);
    pane.Type("other");
    pane.Keys({"Enter"});
    ASSERT_TRUE(pane.Shows("Now in " + t.Root() + "/other", &s)) << Dump(s);

    pane.Keys({"M-x"});
    EXPECT_EQ(pane.ExitStatus(), 0);
    pane.ExpectSettingsKept();
}
