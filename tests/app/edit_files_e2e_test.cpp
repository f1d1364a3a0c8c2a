// korvane-edit with its file dialogs in a tmux pane, tried as a user would:
// F3, into a subdirectory by its first letters and Enter, a file by its
// first letters and Enter, and it opens; File > Save as to a new name
// writes that file; File > Change dir moves the directory the next Open
// starts in.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "support/temp_tree.h"
#include "support/tmux_pane.h"

using korvane::test::Dump;
using korvane::test::ReadFile;
using korvane::test::Screen;
using korvane::test::TempTree;
using korvane::test::TmuxPane;

namespace {

// A script that starts the editor, without a file, in dir.
std::string Launcher(const TempTree& t)
{
    const std::string path = t.Path("run-edit");
    std::ofstream(path) << "#!/bin/sh\ncd '" << t.Root() << "' && exec '" << KORVANE_EDIT_PATH << "'\n";
    chmod(path.c_str(), 0755);
    return path;
}

class EditFilesPane : public TmuxPane {
public:
    explicit EditFilesPane(const TempTree& t) : TmuxPane(Launcher(t), "xterm-256color", "C.UTF-8") {}
};

} // namespace

TEST(EditFilesE2E, OpenByLettersSaveAsANewNameAndChangeDir)
{
    TempTree t;
    t.Dir("projects");
    t.Dir("projects/notes");
    t.File("projects/readme.txt", "read me\n");
    t.File("projects/report.txt", "the quarterly report\n");
    EditFilesPane pane(t);
    Screen s;
    ASSERT_TRUE(pane.Shows("F3 Open", &s)) << Dump(s);

    pane.Keys({"F3"});
    ASSERT_TRUE(pane.Shows("Open file", &s)) << Dump(s);
    ASSERT_TRUE(pane.Shows("projects/", &s)) << Dump(s);
    pane.Keys({"Tab"});
    pane.Type("pr");
    pane.Keys({"Enter"});
    ASSERT_TRUE(pane.Shows(t.Root() + "/projects/*", &s)) << Dump(s);
    pane.Type("rep");
    pane.Keys({"Enter"});
    ASSERT_TRUE(pane.Shows(" " + t.Root() + "/projects/report.txt ", &s)) << Dump(s);
    EXPECT_TRUE(pane.Shows("║the quarterly report", &s)) << Dump(s);

    pane.Keys({"M-f"});
    ASSERT_TRUE(pane.Shows("Save as...", &s)) << Dump(s);
    pane.Type("a");
    ASSERT_TRUE(pane.Shows("Save file as", &s)) << Dump(s);
    EXPECT_TRUE(pane.Shows("║   report.txt ", &s)) << Dump(s); // the name suggested
    pane.Keys({"C-y"});
    pane.Type("copy.txt");
    pane.Keys({"Enter"});
    ASSERT_TRUE(pane.Shows(" " + t.Root() + "/projects/copy.txt ", &s)) << Dump(s);
    EXPECT_EQ(ReadFile(t.Path("projects/copy.txt")), "the quarterly report\n");
    EXPECT_EQ(ReadFile(t.Path("projects/report.txt")), "the quarterly report\n");

    pane.Keys({"M-f"});
    ASSERT_TRUE(pane.Shows("Change dir...", &s)) << Dump(s);
    pane.Type("c");
    ASSERT_TRUE(pane.Shows("Change Directory", &s)) << Dump(s);
    pane.Type("projects/notes");
    pane.Keys({"Enter"});
    ASSERT_TRUE(pane.WaitFor([](const Screen& r) { return r[5].find("Directory name") == std::string::npos; }, &s))
        << Dump(s);
    pane.Keys({"F3"});
    ASSERT_TRUE(pane.Shows(t.Root() + "/projects/notes/*", &s)) << Dump(s);
    pane.Click(61, 9); // its Cancel button
    ASSERT_TRUE(pane.WaitFor([](const Screen& r) { return r[3].find("Open file") == std::string::npos; }, &s))
        << Dump(s);

    pane.Keys({"M-x"});
    EXPECT_EQ(pane.ExitStatus(), 0);
    pane.ExpectSettingsKept();
}
