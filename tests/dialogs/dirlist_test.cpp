// Directory listings over a tree made by the test: the order (parent,
// directories, files, bytewise), names that are not UTF-8 kept as bytes and
// shown with U+FFFD, links (to a directory, round in a circle), hidden
// files, wildcard filters, the errors, a directory of 100,000 entries, and
// the path helpers.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/dirlist.h"
#include "support/temp_tree.h"
#include "files_fixture.h"

using namespace korvane;
using namespace korvane::test;

namespace {

// Reads real directories made for each test and compares the listing with exact expectations.
// ReadDirectory fills a TDirListing with entries and an error code, and Texts reduces it to the
// shown names so that order and content are checked at once. Most tests share the names that Tree
// creates, so adding one there shifts the counts and fixed indexes used further down. The last
// tests cover the path helpers, which work on strings, and StatPath, which asks the file system.
std::vector<std::u16string> Texts(const TDirListing& l)
{
    std::vector<std::u16string> r;
    for (const auto& e : l.Entries)
        r.push_back(e.Text);
    return r;
}

// The tree most tests read.
struct Tree {
    TempTree t;
    Tree()
    {
        t.Dir("b dir");
        t.Dir("a");
        t.Dir("\xE4\xB8\xAD\xE6\x96\x87"); // 中文
        t.Dir(".config");
        t.File("z.txt");
        t.File("A.md", "# title\n");
        t.File("b file.txt", "12345");
        // Neither byte can occur in UTF-8, so each is shown as its own U+FFFD.
        t.File("\xFF\xFE.txt");
        t.File(".hidden");
        // A link to itself can never be resolved; it is listed among the files and marked broken.
        t.Link("loop", "loop");
        // Leads to a real directory, so it is sorted and shown as one.
        t.Link("todir", "a");
    }
};

} // namespace

TEST(DirList, ParentThenDirectoriesThenFilesInBytewiseOrder)
{
    Tree tr;
    TDirListing l;
    ASSERT_TRUE(ReadDirectory(tr.t.Root(), {}, l));
    // Bytewise order puts A.md before b file.txt, since capitals have lower values than small
    // letters, and the names starting with bytes above 0x7F come last in their group.
    EXPECT_EQ(Texts(l), (std::vector<std::u16string>{u"../", u"a/", u"b dir/", u"todir/", u"中文/", u"A.md",
                                                     u"b file.txt", u"loop", u"z.txt", u"\uFFFD\uFFFD.txt"}));
    // The real bytes are kept beside the text shown.
    EXPECT_EQ(l.Entries.back().Name, "\xFF\xFE.txt");
    EXPECT_FALSE(l.Entries.back().Directory);
    const TDirEntry& todir = l.Entries[3];
    EXPECT_TRUE(todir.Directory && todir.Link && !todir.Broken);
    const TDirEntry& loop = l.Entries[7];
    EXPECT_TRUE(!loop.Directory && loop.Link && loop.Broken);
    EXPECT_EQ(l.Error, deNone);
}

TEST(DirList, HiddenNamesAndTheParentEntryAreOptional)
{
    Tree tr;
    TDirOptions o;
    o.ShowHidden = true;
    o.ParentEntry = false;
    TDirListing l;
    ASSERT_TRUE(ReadDirectory(tr.t.Root(), o, l));
    const auto texts = Texts(l);
    // The dot sorts before letters, and with the parent entry switched off nothing stands ahead of
    // it.
    EXPECT_EQ(texts.front(), u".config/");
    EXPECT_NE(std::find(texts.begin(), texts.end(), u".hidden"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), u"../"), texts.end());
    // At the root there is nothing above.
    ASSERT_TRUE(ReadDirectory("/", {}, l));
    ASSERT_FALSE(l.Entries.empty());
    EXPECT_NE(l.Entries.front().Text, u"../");
}

TEST(DirList, WildcardsFilterFilesButNeverDirectories)
{
    Tree tr;
    // Spaces around a pattern and around the semicolon do not count, as the third case shows.
    struct Case {
        const char* patterns;
        std::vector<std::u16string> files;
    } cases[] = {
        {"*.txt", {u"b file.txt", u"z.txt", u"\uFFFD\uFFFD.txt"}},
        {"*.txt;*.md", {u"A.md", u"b file.txt", u"z.txt", u"\uFFFD\uFFFD.txt"}},
        {" *.md ; z* ", {u"A.md", u"z.txt"}},
        {"?.txt", {u"z.txt"}},
        {"*", {u"A.md", u"b file.txt", u"loop", u"z.txt", u"\uFFFD\uFFFD.txt"}},
        {"*.MD", {}}, // names are compared as they are
    };
    for (const Case& c : cases) {
        TDirOptions o;
        o.Wildcards = c.patterns;
        TDirListing l;
        ASSERT_TRUE(ReadDirectory(tr.t.Root(), o, l));
        std::vector<std::u16string> files;
        for (const auto& e : l.Entries)
            if (!e.Directory)
                files.push_back(e.Text);
        EXPECT_EQ(files, c.files) << c.patterns;
        EXPECT_EQ(l.Entries.size() - files.size(), 5u) << c.patterns; // ../ and the four directories
    }
    TDirOptions dirsOnly;
    dirsOnly.DirsOnly = true;
    TDirListing l;
    ASSERT_TRUE(ReadDirectory(tr.t.Root(), dirsOnly, l));
    // The same five as above: the parent, three real directories and the link to one.
    EXPECT_EQ(l.Entries.size(), 5u);
}

TEST(DirList, WildcardMatching)
{
    // An empty list, or one of only blanks and semicolons, matches everything. A question mark
    // takes one whole character, or one byte that is not UTF-8. "*?*?*" needs at least two
    // characters, so "ab" matches and "a" does not.
    struct Case {
        const char* name;
        const char* patterns;
        bool match;
    } cases[] = {
        {"notes.txt", "*.txt", true},   {"notes.txt.bak", "*.txt", false}, {"a.md", "*.txt;*.md", true},
        {"abc", "a*c", true},           {"ac", "a*c", true},                {"abcd", "a*c", false},
        {"a.b.c", "*.*.c", true},       {"x", "", true},                    {"x", " ; ", true},
        {"中.txt", "?.txt", true},      {"中中.txt", "?.txt", false},       {"\xFF.txt", "?.txt", true},
        {"aaab", "*a*b", true},         {"ab", "*?*?*", true},              {"a", "*?*?*", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchWildcards(c.name, c.patterns), c.match) << c.name << " / " << c.patterns;
}

TEST(DirList, FailuresSayWhyAndLeaveNoEntries)
{
    Tree tr;
    tr.t.Link("circle1", "circle2");
    tr.t.Link("circle2", "circle1");
    struct Case {
        std::string path;
        TDirError error;
    } cases[] = {
        {tr.t.Path("missing"), deNotFound},
        {tr.t.Path("z.txt"), deNotDirectory},
        {tr.t.Path("circle1"), deLoop},
    };
    for (const Case& c : cases) {
        TDirListing l;
        // Stale entries put in on purpose: a failed read has to clear them.
        l.Entries.resize(3);
        EXPECT_FALSE(ReadDirectory(c.path, {}, l)) << c.path;
        EXPECT_EQ(l.Error, c.error) << c.path;
        EXPECT_TRUE(l.Entries.empty());
        EXPECT_FALSE(DirErrorText(l.Error, c.path).empty());
    }
}

TEST(DirList, AVanishedDirectoryIsNotFound)
{
    Tree tr;
    TDirListing l;
    ASSERT_TRUE(ReadDirectory(tr.t.Path("a"), {}, l));
    // The listing still holds the entries of the first, successful read when the directory goes
    // away.
    tr.t.Remove("a");
    EXPECT_FALSE(ReadDirectory(tr.t.Path("a"), {}, l));
    EXPECT_EQ(l.Error, deNotFound);
    EXPECT_EQ(DirErrorText(l.Error, "/x/a"), u"No such directory: /x/a");
}

TEST(DirList, AnUnreadableDirectoryIsRefused)
{
    Tree tr;
    tr.t.Dir("locked", 0000);
    // Root reads mode-000 directories: then the refusal comes from the
    // stream opener, as the kernel gives it to anyone else.
    std::optional<RefusedDirectory> refused;
    if (geteuid() == 0)
        refused.emplace(tr.t.Path("locked"));
    TDirListing l;
    EXPECT_FALSE(ReadDirectory(tr.t.Path("locked"), {}, l));
    EXPECT_EQ(l.Error, deNoPermission);
    EXPECT_EQ(DirErrorText(l.Error, "/d"), u"No permission to read /d");
    // Its parent still lists it.
    ASSERT_TRUE(ReadDirectory(tr.t.Root(), {}, l));
    // Follows ../, a/ and b dir/.
    EXPECT_EQ(l.Entries[3].Text, u"locked/");
}

TEST(DirList, AHundredThousandEntriesInOrder)
{
    TempTree t;
    t.Dir("big");
    const int dirFd = open(t.Path("big").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dirFd, 0);
    for (int i = 0; i < 100000; ++i) {
        char name[32];
        // Creates the names from f099999 down to f000000, so the ascending order expected below
        // cannot simply be the order of creation.
        std::snprintf(name, sizeof name, "f%06d", 99999 - i);
        const int fd = openat(dirFd, name, O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        // Closed at once, since 100,000 open files would exceed the usual descriptor limit.
        close(fd);
    }
    close(dirFd);
    t.Dir("big/sub");
    TDirListing l;
    ASSERT_TRUE(ReadDirectory(t.Path("big"), {}, l));
    // The 100,000 files plus sub/ and ../.
    ASSERT_EQ(l.Entries.size(), 100002u);
    EXPECT_EQ(l.Entries[1].Text, u"sub/");
    EXPECT_EQ(l.Entries[2].Text, u"f000000");
    EXPECT_EQ(l.Entries.back().Text, u"f099999");
    // Starts at 3 so that the first pair compared is two files; ../ and sub/ are not part of their
    // order. ASSERT stops at the first wrong pair.
    for (size_t i = 3; i < l.Entries.size(); ++i)
        ASSERT_LT(l.Entries[i - 1].Name, l.Entries[i].Name);
}

TEST(DirList, Paths)
{
    // Going up from the root stays at the root, so three steps up from /a/b give /. The tilde
    // means the home directory only alone or before a slash; ~x is an ordinary name. Doubled and
    // trailing slashes and single dots drop out.
    struct Case {
        const char* dir;
        const char* typed;
        const char* resolved;
    } cases[] = {
        {"/a/b", "c", "/a/b/c"},       {"/a/b", "..", "/a"},         {"/a/b", "../../..", "/"},
        {"/a/b", "/x//y/", "/x/y"},    {"/a/b", "~", "/home/u"},      {"/a/b", "~/doc/./x", "/home/u/doc/x"},
        {"/", "..", "/"},              {"/a", "./c d/../e", "/a/e"},   {"/a", "~x", "/a/~x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolvePath(c.dir, c.typed, "/home/u"), c.resolved) << c.dir << " + " << c.typed;
    EXPECT_EQ(ParentPath("/a/b"), "/a");
    EXPECT_EQ(ParentPath("/a"), "/");
    EXPECT_EQ(ParentPath("/"), "/");
    EXPECT_EQ(BaseName("/a/b c"), "b c");
    EXPECT_EQ(BaseName("/"), "");
    // The root already ends in a slash, and no second one is added.
    EXPECT_EQ(JoinPath("/", "x"), "/x");
    EXPECT_EQ(JoinPath("/a", "x"), "/a/x");
}

TEST(DirList, FileInfo)
{
    Tree tr;
    const TFileInfo f = StatPath(tr.t.Path("b file.txt"));
    EXPECT_TRUE(f.Ok);
    EXPECT_FALSE(f.Directory);
    // The five bytes of "12345" written by Tree.
    EXPECT_EQ(f.Size, 5);
    EXPECT_GT(f.MTime, 0);
    EXPECT_TRUE(StatPath(tr.t.Path("a")).Directory);
    // StatPath follows links, so one that leads nowhere has no information to give.
    EXPECT_FALSE(StatPath(tr.t.Path("loop")).Ok);
}
