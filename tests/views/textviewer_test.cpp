// Text sources and viewers: lines found lazily and kept every 64th, LF and
// CR LF, a file growing, cut short and replaced; the viewer's cells (tabs,
// wide characters, bytes that are not UTF-8, control characters), its keys,
// search forward and backward with the match shown, and following a file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "support/screen_fixture.h"
#include "support/temp_tree.h"
#include "views/textviewer.h"

using namespace korvane;
using namespace korvane::test;

namespace {

std::vector<std::string> AllLines(TTextSource& s)
{
    std::vector<std::string> v;
    for (size_t i = 0; s.HasLine(i); ++i)
        v.emplace_back(s.Line(i));
    return v;
}

std::string Numbered(int n)
{
    std::string t;
    for (int i = 0; i < n; ++i)
        t += "line " + std::to_string(i) + "\n";
    return t;
}

void Append(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "ab");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

} // namespace

TEST(TextSource, LinesOfTexts)
{
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb\n\n", {"a", "b", ""}},
        {"\n\n", {"", ""}},
        {"x\ry\n", {"x\ry"}},
    };
    for (const Case& c : cases) {
        TTextSource s;
        s.SetText(c.text);
        EXPECT_EQ(AllLines(s), c.lines) << c.text;
        EXPECT_EQ(s.CountAll(), c.lines.size()) << c.text;
        EXPECT_TRUE(s.Line(c.lines.size()).empty());
    }
}

TEST(TextSource, IndexesLazilyAndFindsLinesAcrossKeptStarts)
{
    TTextSource s;
    s.SetText(Numbered(10000));
    EXPECT_EQ(s.Line(0), "line 0");
    EXPECT_LT(s.KnownLines(), 10000u);
    EXPECT_FALSE(s.Complete());
    EXPECT_GE(s.EstimatedLines(), s.KnownLines());
    // Lines on both sides of a kept start, and back from offsets.
    for (size_t n : {63u, 64u, 65u, 130u, 9999u}) {
        EXPECT_EQ(s.Line(n), "line " + std::to_string(n));
        EXPECT_EQ(s.LineOfOffset(s.LineStart(n)), n);
        EXPECT_EQ(s.LineOfOffset(s.LineStart(n) + 3), n);
    }
    EXPECT_EQ(s.CountAll(), 10000u);
    EXPECT_TRUE(s.Complete());
    EXPECT_EQ(s.EstimatedLines(), 10000u);
}

TEST(TextSource, Find)
{
    TTextSource s;
    s.SetText("Alpha beta\nALPHA\nalpha");
    EXPECT_EQ(s.Find("alpha", 0, false), 17u);
    EXPECT_EQ(s.Find("alpha", 0, true), 0u);
    EXPECT_EQ(s.Find("alpha", 1, true), 11u);
    EXPECT_EQ(s.FindBack("alpha", 17, true), 11u);
    EXPECT_EQ(s.FindBack("alpha", 11, false), std::string_view::npos);
    EXPECT_EQ(s.Find("gamma", 0, true), std::string_view::npos);
    EXPECT_EQ(s.Find("", 0, true), std::string_view::npos);
}

TEST(TextSource, AFileGrowsShrinksAndIsReplaced)
{
    TempTree t;
    const std::string path = t.Path("log");
    t.File("log", "a\n");
    TTextSource s;
    ASSERT_TRUE(s.Open(path));
    EXPECT_EQ(s.CountAll(), 1u);
    EXPECT_FALSE(s.Refresh());
    Append(path, "b\nc");
    EXPECT_TRUE(s.Refresh());
    EXPECT_EQ(AllLines(s), (std::vector<std::string>{"a", "b", "c"}));
    Append(path, "d\n");
    EXPECT_TRUE(s.Refresh());
    EXPECT_EQ(AllLines(s), (std::vector<std::string>{"a", "b", "cd"}));
    // Cut short, then replaced by another file under the same name.
    t.File("log", "x\n");
    EXPECT_TRUE(s.Refresh());
    EXPECT_EQ(AllLines(s), (std::vector<std::string>{"x"}));
    t.File("new", "1\n2\n");
    ASSERT_EQ(std::rename(t.Path("new").c_str(), path.c_str()), 0);
    EXPECT_TRUE(s.Refresh());
    EXPECT_EQ(AllLines(s), (std::vector<std::string>{"1", "2"}));
    // Failures.
    TTextSource missing;
    EXPECT_FALSE(missing.Open(t.Path("none")));
    EXPECT_FALSE(missing.Open(t.Root()));
}

TEST(TextSource, AFileReadInBlocksAsTheTextIs)
{
    TempTree t;
    const std::string text = Numbered(30000); // five blocks and more
    t.File("big", text);
    TTextSource s;
    ASSERT_TRUE(s.Open(t.Path("big")));
    ASSERT_GT(text.size(), 4 * TTextSource::BlockSize);
    for (size_t n : {0u, 6000u, 6001u, 17777u, 29999u})
        EXPECT_EQ(s.Line(n), "line " + std::to_string(n));
    // Lines, offsets and matches on both sides of block boundaries agree
    // with the text itself.
    for (size_t at : {TTextSource::BlockSize - 3, 3 * TTextSource::BlockSize - 1, text.size() - 9}) {
        const size_t n = s.LineOfOffset(at);
        const size_t start = text.rfind('\n', at - 1) + 1;
        EXPECT_EQ(s.LineStart(n), start) << at;
        EXPECT_EQ(s.Line(n), text.substr(start, text.find('\n', start) - start)) << at;
        const std::string needle = text.substr(at, 8);
        EXPECT_EQ(s.Find(needle, 0, false), text.find(needle)) << at;
        EXPECT_EQ(s.FindBack(needle, text.size(), false), text.rfind(needle)) << at;
        std::string upper = needle;
        for (char& c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(s.Find(upper, 0, true), text.find(needle)) << at;
    }
    EXPECT_EQ(s.CountAll(), 30000u);
    // Cut short under the reader: what is gone reads as nothing, and the
    // next look starts over.
    ASSERT_EQ(truncate(t.Path("big").c_str(), 20), 0);
    EXPECT_TRUE(s.Line(29000).empty() || s.Line(29000) == "line 29000");
    EXPECT_TRUE(s.Refresh());
    EXPECT_EQ(AllLines(s), (std::vector<std::string>{"line 0", "line 1", "line 2"})); // 20 bytes
}

namespace {

struct ViewerScene {
    ViewScene s{12, 4};
    TTextViewer* v;
    explicit ViewerScene(int w = 10, int h = 3)
    {
        v = s.Add(new TTextViewer(TRect(0, 0, w, h), nullptr, nullptr));
        v->Select();
    }
    std::u16string Row(int y) const { return Columns(s.screen, 0, y, v->Size.X); }
    void Key(uint16_t code)
    {
        TEvent e = KeyDown(code);
        s.root->HandleEvent(e);
        EXPECT_EQ(e.What, evNothing);
    }
};

} // namespace

TEST(TextViewer, DrawsCellsByTheEditorsRules)
{
    ViewerScene t(10, 4);
    t.v->SetText(std::string("a\tb\n\xE4\xB8\xADx\n\xFFz\n\x01!"));
    EXPECT_EQ(t.Row(0), u"a       b ");
    EXPECT_EQ(t.Row(1), u"中x       ");
    EXPECT_EQ(t.Row(2), u"\uFFFDz        ");
    EXPECT_EQ(t.Row(3), u"\u2401!        ");
}

TEST(TextViewer, KeysScroll)
{
    ViewerScene t(6, 3);
    t.v->SetText(Numbered(100) + "a long line that goes on\n");
    t.Key(kbDown);
    EXPECT_EQ(t.Row(0), u"line 1");
    t.Key(kbPgDn);
    EXPECT_EQ(t.v->Delta.Y, 3);
    t.Key(kbCtrlEnd);
    EXPECT_EQ(t.v->Delta.Y, 98);
    EXPECT_EQ(t.Row(2), u"a long");
    t.Key(kbDown); // held at the end
    EXPECT_EQ(t.v->Delta.Y, 98);
    t.Key(kbRight);
    EXPECT_EQ(t.Row(2), u" long ");
    t.Key(kbEnd); // the end of the widest line seen at the right edge
    EXPECT_EQ(t.Row(2), u"oes on");
    t.Key(kbCtrlHome);
    t.Key(kbHome);
    EXPECT_EQ(t.Row(0), u"line 0");
}

TEST(TextViewer, SearchShowsTheMatch)
{
    ViewerScene t(10, 3);
    t.v->SetText(Numbered(50) + "needle here\n" + Numbered(10) + "needle again");
    ASSERT_TRUE(t.v->Search(u"needle"));
    EXPECT_EQ(t.v->MatchLine(), 50u);
    EXPECT_EQ(t.v->Delta.Y, 49);
    EXPECT_EQ(t.Row(1), u"needle her");
    // The match in the selected colour (the scroller's second), the rest
    // in the first.
    EXPECT_EQ(t.s.screen.Attrs(t.v->Origin.Y + 1, {{'n', 6}, {'s', 7}}).substr(0, 10), "ssssssnnnn");
    ASSERT_TRUE(t.v->Search(u"NEEDLE", false, true));
    EXPECT_EQ(t.v->MatchLine(), 61u);
    EXPECT_FALSE(t.v->Search(u"needle"));
    EXPECT_EQ(t.v->MatchLine(), 61u);
    ASSERT_TRUE(t.v->Search(u"needle", true));
    EXPECT_EQ(t.v->MatchLine(), 50u);
    EXPECT_FALSE(t.v->Search(u"nowhere"));
}

TEST(TextViewer, FollowShowsAppendedLinesWhenAtTheEnd)
{
    TempTree tree;
    const std::string path = tree.Path("log");
    tree.File("log", Numbered(3));
    ViewerScene t(10, 2);
    ASSERT_TRUE(t.v->OpenFile(path));
    t.v->SetFollow(true);
    t.Key(kbCtrlEnd);
    EXPECT_EQ(t.Row(1), u"line 2    ");
    Append(path, "line 3\nline 4\n");
    EXPECT_TRUE(t.v->Poll(true));
    EXPECT_EQ(t.Row(0), u"line 3    ");
    EXPECT_EQ(t.Row(1), u"line 4    ");
    // Not again within the second.
    Append(path, "line 5\n");
    EXPECT_FALSE(t.v->Poll());
    // Away from the end the view stays where it is.
    t.Key(kbCtrlHome);
    EXPECT_TRUE(t.v->Poll(true));
    EXPECT_EQ(t.Row(0), u"line 0    ");
    EXPECT_EQ(t.v->Source().CountAll(), 6u);
    t.v->SetFollow(false);
    EXPECT_FALSE(t.v->Poll(true));
}

TEST(TextViewer, TheIdleStepPollsOnlyViewersThatFollowAndLive)
{
    TempTree tree;
    const std::string path = tree.Path("log");
    tree.File("log", "a\n");
    ViewerScene t(10, 2);
    ASSERT_TRUE(t.v->OpenFile(path));
    auto* other = t.s.Add(new TTextViewer(TRect(0, 2, 10, 4), nullptr, nullptr));
    ASSERT_TRUE(other->OpenFile(path));
    t.v->SetFollow(true);
    other->SetFollow(true);
    Append(path, "b\n");
    // The first look of each is due at once.
    TTextViewer::PollFollowing();
    EXPECT_EQ(t.Row(1), u"b         ");
    EXPECT_EQ(Columns(t.s.screen, 0, 3, 10), u"b         ");
    // A freed viewer leaves the followers (nothing looks at it again); the
    // next look of the one left waits for its second.
    TObject::Free(other);
    Append(path, "c\n");
    TTextViewer::PollFollowing();
    EXPECT_EQ(t.v->Source().CountAll(), 2u);
    EXPECT_TRUE(t.v->Poll(true));
    EXPECT_EQ(t.v->Source().CountAll(), 3u);
    t.v->SetFollow(false);
}
