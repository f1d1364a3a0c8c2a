// korvane-edit in a tmux pane, tried as a user would: open a file, type,
// undo, select with Shift+arrows, copy with Ctrl+Ins, paste with Shift+Ins,
// save with F2, quit with Alt+X, and the file holds exactly the bytes
// expected; a bracketed paste goes in as lines, and quitting with changes
// asks "Save changes?".
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/tmux_pane.h"

using korvane::test::Dump;
using korvane::test::PaneOptions;
using korvane::test::ReadFile;
using korvane::test::Screen;
using korvane::test::TmuxPane;

namespace {

// A directory with the file to edit and a script that starts the editor on
// it (the pane runs a program without arguments).
struct EditFiles {
    std::string dir, file, launcher;
    explicit EditFiles(const std::string& bytes)
    {
        char tmpl[] = "/tmp/korvane-edit-e2e-XXXXXX";
        dir = mkdtemp(tmpl) ? tmpl : "/tmp";
        file = dir + "/notes.txt";
        std::ofstream(file, std::ios::binary) << bytes;
        launcher = dir + "/run-edit";
        std::ofstream(launcher) << "#!/bin/sh\nexec '" << KORVANE_EDIT_PATH << "' '" << file << "'\n";
        chmod(launcher.c_str(), 0755);
    }
    ~EditFiles() { std::filesystem::remove_all(dir); }
};

class EditPane : public TmuxPane {
public:
    explicit EditPane(const EditFiles& f) : TmuxPane(f.launcher, "xterm-256color", "C.UTF-8") {}
    // The first text row, trailing blanks and the border left out.
    bool Line(int y, const std::string& text, Screen* s)
    {
        return WaitFor([&](const Screen& r) { return r[size_t(y)].rfind("║" + text + " ", 0) == 0; }, s);
    }
};

TEST(EditE2E, TypeUndoCopyPasteSaveAndQuit)
{
    EditFiles f("hello world\r\nsecond line\r\n");
    EditPane pane(f);
    Screen s;
    ASSERT_TRUE(pane.RowShows(1, "notes.txt", &s)) << Dump(s);
    ASSERT_TRUE(pane.RowShows(24, "F2 Save  F3 Open  Alt+F3 Close  Alt+X Exit", &s)) << Dump(s);
    ASSERT_TRUE(pane.Line(2, "hello world", &s)) << Dump(s);
    pane.Keys({"X", "Y"});
    ASSERT_TRUE(pane.Line(2, "XYhello world", &s)) << Dump(s);
    ASSERT_TRUE(pane.RowShows(23, "*═════ 1:3 ", &s)) << Dump(s);
    pane.Keys({"M-BSpace"}); // the typing run goes back in one step
    ASSERT_TRUE(pane.Line(2, "hello world", &s)) << Dump(s);
    pane.Keys({"S-Right", "S-Right", "S-Right", "S-Right", "S-Right", "C-IC", "End", "S-IC"});
    ASSERT_TRUE(pane.Line(2, "hello worldhello", &s)) << Dump(s);
    pane.Keys({"Down", "Home", "S-IC"});
    ASSERT_TRUE(pane.Line(3, "hellosecond line", &s)) << Dump(s);
    pane.Keys({"F2"});
    ASSERT_TRUE(pane.RowShows(23, "╚═══════ 2:6 ", &s)) << Dump(s); // saved: no mark
    pane.Keys({"M-x"});
    EXPECT_EQ(pane.ExitStatus(), 0);
    pane.ExpectSettingsKept();
    EXPECT_EQ(ReadFile(f.file), "hello worldhello\r\nhellosecond line\r\n");
}

TEST(EditE2E, PastedLinesAndSaveChangesOnQuit)
{
    EditFiles f("end\n");
    EditPane pane(f);
    Screen s;
    ASSERT_TRUE(pane.Line(2, "end", &s)) << Dump(s);
    pane.Tmux({"set-buffer", "-b", "kv", "one\ntwo\n"});
    pane.Tmux({"paste-buffer", "-p", "-b", "kv", "-t", "demo"});
    ASSERT_TRUE(pane.Line(4, "end", &s)) << Dump(s);
    ASSERT_TRUE(pane.Line(3, "two", &s)) << Dump(s);
    pane.Keys({"M-x"});
    ASSERT_TRUE(pane.Shows("Save changes?", &s)) << Dump(s);
    pane.Keys({"y"});
    EXPECT_EQ(pane.ExitStatus(), 0);
    EXPECT_EQ(ReadFile(f.file), "one\ntwo\nend\n");
}

} // namespace

namespace {

// Search > Find through its dialog, then Go to line through its box.
TEST(EditE2E, FindAndGotoLineDialogs)
{
    EditFiles f("alpha\nbeta gamma\ngamma\n");
    EditPane pane(f);
    Screen s;
    ASSERT_TRUE(pane.Line(2, "alpha", &s)) << Dump(s);
    pane.Keys({"M-s", "f"});
    ASSERT_TRUE(pane.Shows("Text to find", &s)) << Dump(s);
    pane.Type("gamma");
    pane.Keys({"Enter"});
    ASSERT_TRUE(pane.RowShows(23, " 2:11 ", &s)) << Dump(s); // the match selected, the caret after it
    pane.Keys({"C-l"});
    ASSERT_TRUE(pane.RowShows(23, " 3:6 ", &s)) << Dump(s);
    pane.Keys({"M-s", "g"});
    ASSERT_TRUE(pane.Shows("Line number", &s)) << Dump(s);
    pane.Type("1");
    pane.Keys({"Enter"});
    ASSERT_TRUE(pane.RowShows(23, " 1:1 ", &s)) << Dump(s);
    pane.Keys({"M-x"});
    EXPECT_EQ(pane.ExitStatus(), 0);
}

} // namespace

namespace {

// F3 opens a second file through the file dialog, in a window of its own;
// Save as writes the text under a new name and the title follows; over a
// file that exists it asks first.
TEST(EditE2E, OpenAndSaveAsThroughTheFileDialog)
{
    EditFiles f("first\n");
    std::ofstream(f.dir + "/other.txt", std::ios::binary) << "other\n";
    EditPane pane(f);
    Screen s;
    ASSERT_TRUE(pane.Line(2, "first", &s)) << Dump(s);
    pane.Keys({"F3"});
    ASSERT_TRUE(pane.Shows("Open file", &s)) << Dump(s);
    pane.Type(f.dir + "/other.txt");
    pane.Keys({"Enter"});
    ASSERT_TRUE(pane.RowShows(1, "other.txt ", &s)) << Dump(s);
    ASSERT_TRUE(pane.Line(2, "other", &s)) << Dump(s);
    pane.Keys({"X", "M-f", "a"});
    ASSERT_TRUE(pane.Shows("Save file as", &s)) << Dump(s);
    pane.Type(f.dir + "/copy.txt");
    pane.Keys({"Enter"});
    ASSERT_TRUE(pane.RowShows(1, "copy.txt ", &s)) << Dump(s);
    // Save as over a file that exists asks first; No keeps it.
    pane.Keys({"M-f", "a"});
    ASSERT_TRUE(pane.Shows("Save file as", &s)) << Dump(s);
    pane.Type(f.dir + "/other.txt");
    pane.Keys({"Enter"});
    ASSERT_TRUE(pane.Shows("Replace it?", &s)) << Dump(s);
    pane.Keys({"n"});
    ASSERT_TRUE(pane.Gone("Replace it?", &s)) << Dump(s);
    pane.Keys({"Escape", "Escape"}); // a lone Esc waits for a key it may prefix
    ASSERT_TRUE(pane.Gone("Save file as", &s)) << Dump(s);
    ASSERT_TRUE(pane.RowShows(1, "copy.txt ", &s)) << Dump(s);
    pane.Keys({"M-x"});
    EXPECT_EQ(pane.ExitStatus(), 0);
    EXPECT_EQ(ReadFile(f.dir + "/copy.txt"), "Xother\n");
    EXPECT_EQ(ReadFile(f.dir + "/other.txt"), "other\n");
}

} // namespace
