// The directory dialog over a tree made by the test: the tree from "/"
// down to the directory and its subdirectories, entering by keys and the
// Chdir button, Revert, OK changing the process's directory (with the real
// bytes of a name that is not UTF-8), and the failures that keep it where
// it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "dialogs/chdirdialog.h"
#include "dialogs/historystore.h"
#include "dialogs/validator.h"
#include "drivers/commands.h"
#include "support/screen_fixture.h"
#include "support/temp_tree.h"
#include "files_fixture.h"

using namespace korvane;
using namespace korvane::test;

namespace {

std::vector<std::u16string> chdirErrors;

class ChDirDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        chdirErrors.clear();
        ErrorBoxHook = [](const std::u16string& text) { chdirErrors.push_back(text); };
        savedCwd_ = CurrentDirectory();
        InitHistory();
        t.Dir("top");
        t.Dir("top/b");
        t.Dir("top/a");
        t.Dir("top/\xFF");
        t.Dir("top/locked");
        t.Dir("top/.hidden");
        t.File("top/file.txt");
        locked_.emplace(t.Path("top/locked"));
        dlg = new TChDirDialog(0, 2, t.Path("top"));
    }
    void TearDown() override
    {
        TObject::Free(dlg);
        ErrorBoxHook = nullptr;
        locked_.reset();
        EXPECT_EQ(chdir(savedCwd_.c_str()), 0);
        DoneHistory();
    }
    uint16_t Run(std::vector<TEvent> events, bool ends = false)
    {
        for (const TEvent& e : events)
            s.root->Script(e);
        if (!ends)
            s.root->Script(KeyDown(kbEsc));
        const uint16_t r = s.root->ExecView(dlg);
        s.root->TakePending();
        return r;
    }
    std::vector<std::u16string> Tail(size_t n) const
    {
        const auto& items = dlg->DirList->Items();
        std::vector<std::u16string> v;
        for (size_t i = items.size() - n; i < items.size(); ++i)
            v.push_back(items[i].Text);
        return v;
    }
    static TEvent ToTree() { return KeyDown(GetAltCode(u't')); }
    static TEvent ToName() { return KeyDown(GetAltCode(u'n')); }

    TempTree t;
    ViewScene s{80, 25};
    TChDirDialog* dlg = nullptr;

private:
    std::optional<RefusedDirectory> locked_;
    std::string savedCwd_;
};

} // namespace

TEST_F(ChDirDialogTest, TheTreeRunsFromTheRootToTheDirectoryAndItsSubdirectories)
{
    const auto& items = dlg->DirList->Items();
    EXPECT_EQ(items.front().Text, u"/");
    // One level deeper at each step down; hidden ones and files are left out.
    const size_t depth = std::count(t.Root().begin(), t.Root().end(), '/') + 1;
    ASSERT_EQ(items.size(), 1 + depth + 4);
    const std::u16string in(2 * depth, u' ');
    EXPECT_EQ(Tail(5), (std::vector<std::u16string>{std::u16string(2 * (depth - 1), u' ') + u"└─top", in + u"├─a",
                                                   in + u"├─b", in + u"├─locked", in + u"└─\uFFFD"}));
    EXPECT_EQ(dlg->DirList->FocusedPath(), t.Path("top"));
    EXPECT_EQ(dlg->DirInput->Data, DisplayName(t.Path("top")));
}

TEST_F(ChDirDialogTest, EnterChdirAndRevert)
{
    // Down to "a" in the tree, Enter: the tree shows it.
    Run({ToTree(), KeyDown(kbDown), KeyDown(kbEnter)});
    EXPECT_EQ(dlg->Directory(), t.Path("top/a"));
    EXPECT_EQ(dlg->DirInput->Data, DisplayName(t.Path("top/a")));
    // A name typed, then Chdir (Alt+C).
    std::vector<TEvent> ev{ToName()};
    for (const TEvent& e : Typed(u"../b"))
        ev.push_back(e);
    ev.push_back(KeyDown(GetAltCode(u'c')));
    Run(ev);
    EXPECT_EQ(dlg->Directory(), t.Path("top/b"));
    Run({CommandEvent(cmRevert)});
    EXPECT_EQ(dlg->Directory(), t.Path("top"));
    EXPECT_TRUE(chdirErrors.empty());
}

TEST_F(ChDirDialogTest, OkMakesItTheCurrentDirectoryWithItsBytes)
{
    // The last subdirectory is the one that is not UTF-8.
    EXPECT_EQ(Run({ToTree(), KeyDown(kbCtrlPgDn), KeyDown(kbEnter), ToName(), KeyDown(kbEnter)}, true), cmOK);
    EXPECT_EQ(CurrentDirectory(), t.Path("top/\xFF"));
    // A name typed and OK at once.
    TObject::Free(dlg);
    dlg = new TChDirDialog(0, 2, t.Path("top"));
    std::vector<TEvent> ev = Typed(u"b");
    ev.push_back(KeyDown(kbEnter));
    EXPECT_EQ(Run(ev, true), cmOK);
    EXPECT_EQ(CurrentDirectory(), t.Path("top/b"));
}

TEST_F(ChDirDialogTest, FailuresShowAnErrorAndStay)
{
    const std::string cwd = CurrentDirectory();
    Run({ToTree(), KeyDown(kbDown), KeyDown(kbDown), KeyDown(kbDown), KeyDown(kbEnter)}); // locked
    EXPECT_EQ(dlg->Directory(), t.Path("top"));
    ASSERT_EQ(chdirErrors.size(), 1u);
    EXPECT_EQ(chdirErrors[0], u"No permission to read " + DisplayName(t.Path("top/locked")));
    // Vanished since it was listed.
    t.Remove("top/a");
    Run({ToTree(), KeyDown(kbUp), KeyDown(kbUp), KeyDown(kbEnter)});
    ASSERT_EQ(chdirErrors.size(), 2u);
    EXPECT_EQ(chdirErrors[1], u"No such directory: " + DisplayName(t.Path("top/a")));
    // OK on a name that is no directory keeps the dialog and the process
    // where they were.
    std::vector<TEvent> ev{ToName()};
    for (const TEvent& e : Typed(u"file.txt"))
        ev.push_back(e);
    ev.push_back(KeyDown(kbEnter));
    EXPECT_EQ(Run(ev), cmCancel);
    ASSERT_EQ(chdirErrors.size(), 3u);
    EXPECT_EQ(chdirErrors[2], u"Not a directory: " + DisplayName(t.Path("top/file.txt")));
    EXPECT_EQ(CurrentDirectory(), cwd);
    EXPECT_EQ(dlg->Directory(), t.Path("top"));
}
