#include <gtest/gtest.h>

#include <random>

#include "views/editbuffer.h"

using namespace korvane;

namespace {

// Line starts found from scratch, for comparison with the kept index.
std::vector<size_t> Starts(const std::string& s)
{
    std::vector<size_t> v{0};
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '\n' || (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n')))
            v.push_back(i + 1);
    return v;
}

std::vector<size_t> Starts(const TEditBuffer& b)
{
    std::vector<size_t> v;
    for (size_t i = 0; i < b.LineCount(); ++i)
        v.push_back(b.LineStart(i));
    return v;
}

std::vector<std::string> Lines(TEditBuffer& b)
{
    std::vector<std::string> v;
    for (size_t i = 0; i < b.LineCount(); ++i)
        v.emplace_back(b.Line(i));
    return v;
}

} // namespace

// Every kind of text comes back byte for byte, split into the lines its
// breaks make, with the line ending of its first break.
TEST(EditBuffer, KeepsBytesLinesAndEnding)
{
    using L = std::vector<std::string>;
    const struct {
        const char* name;
        std::string bytes;
        L lines;
        TLineEnding ending;
    } cases[] = {
        {"empty", "", {""}, leLF},
        {"lf with final newline", "a\nb\n", {"a", "b", ""}, leLF},
        {"no final newline", "a\nb", {"a", "b"}, leLF},
        {"crlf", "a\r\nb\r\n", {"a", "b", ""}, leCRLF},
        {"cr", "a\rb\r", {"a", "b", ""}, leCR},
        {"mixed: the first break decides", "a\rb\r\nc\nd", {"a", "b", "c", "d"}, leCR},
        {"nul and invalid utf-8", std::string("x\0y\xff\xc3\n", 6), {std::string("x\0y\xff\xc3", 5), ""}, leLF},
        {"tabs cjk and marks", "\t\xe6\x89\x93" "e\xcc\x81\n", {"\t\xe6\x89\x93" "e\xcc\x81", ""}, leLF},
        {"blank lines", "\n\r\n\r", {"", "", "", ""}, leLF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TEditBuffer b;
        b.Assign(c.bytes);
        EXPECT_EQ(b.Bytes(), c.bytes);
        EXPECT_EQ(Lines(b), c.lines);
        EXPECT_EQ(b.Ending, c.ending);
    }
}

// Edits that join or split a CR LF pair, and random edits of texts made of
// breaks, keep the line index equal to one built from scratch.
TEST(EditBuffer, LineIndexFollowsEdits)
{
    TEditBuffer b;
    b.Assign("a\r\nb");
    b.Erase(1, 1); // "a\nb": the LF alone still ends the line
    EXPECT_EQ(Starts(b), Starts("a\nb"));
    b.Insert(1, "\r\r"); // "a\r\r\nb"
    EXPECT_EQ(Starts(b), Starts("a\r\r\nb"));
    b.Insert(3, "x"); // splits the pair: "a\r\rx\nb"
    EXPECT_EQ(Starts(b), Starts("a\r\rx\nb"));

    std::mt19937 rng(7);
    std::string model = "ab\r\ncd\ne\rf";
    b.Assign(model);
    const char alphabet[] = {'\r', '\n', 'x', 'y'};
    for (int step = 0; step < 4000; ++step) {
        const size_t p = rng() % (model.size() + 1);
        const size_t n = std::min<size_t>(rng() % 4, model.size() - p);
        std::string ins;
        for (size_t k = rng() % 4; k > 0; --k)
            ins.push_back(alphabet[rng() % 4]);
        model.replace(p, n, ins);
        b.Replace(p, n, ins);
        ASSERT_EQ(Starts(b), Starts(model)) << "step " << step;
    }
    EXPECT_EQ(b.Bytes(), model);
}

TEST(EditBuffer, LineOfAndLineEnd)
{
    TEditBuffer b;
    b.Assign("ab\r\ncd\n\nx");
    EXPECT_EQ(b.LineOf(0), 0u);
    EXPECT_EQ(b.LineOf(3), 0u); // the LF of the pair
    EXPECT_EQ(b.LineOf(4), 1u);
    EXPECT_EQ(b.LineOf(b.Length()), 3u);
    EXPECT_EQ(b.LineEnd(0), 2u);
    EXPECT_EQ(b.LineEnd(2), 7u);
    EXPECT_EQ(b.LineEnd(3), 9u);
}

// Matches are found across the gap and across search chunks, with and
// without case.
TEST(EditBuffer, FindAcrossTheGapAndChunks)
{
    TEditBuffer b;
    std::string text(3u << 20, '.');
    text.replace((1u << 20) - 2, 4, "NeEd");
    b.Assign(text);
    b.Insert(1u << 20, ""); // the gap now lies inside the match
    b.Insert(10, "x");
    b.Erase(10, 1);
    b.Insert((1u << 20) - 1, "");
    EXPECT_EQ(b.Find("NeEd", 0, true), (1u << 20) - 2);
    EXPECT_EQ(b.Find("need", 0, true), TEditBuffer::npos);
    EXPECT_EQ(b.Find("need", 0, false), (1u << 20) - 2);
    EXPECT_EQ(b.Find("need", (1u << 20) - 1, false), TEditBuffer::npos);
    EXPECT_EQ(b.Find("", 0, true), TEditBuffer::npos);
}
