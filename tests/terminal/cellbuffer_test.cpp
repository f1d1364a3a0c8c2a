// The cell buffer's change marks: what marks which rows, and the screen
// update looking only at marked rows.
#include <gtest/gtest.h>

#include <utility>

#include "output_fixture.h"
#include "support/pty_terminal.h"
#include "terminal/cellbuffer.h"
#include "terminal/video.h"

using namespace korvane;

namespace {

// Rows 0..rows-1 that are marked, as a string of '1' and '0'.
std::string Marks(const TEnhancedVideoBuf& b, size_t rows)
{
    std::string s;
    for (size_t r = 0; r < rows; ++r)
        s += b.RowMarked(r) ? '1' : '0';
    return s;
}

// The marks are cleared last because setting the row length marks all the rows.
TEnhancedVideoBuf Cleared(size_t columns, size_t rows)
{
    TEnhancedVideoBuf b(columns * rows);
    b.SetColumns(unsigned(columns));
    b.ClearMarks();
    return b;
}

} // namespace

TEST(CellBufferMarks, EachWayOfWritingMarksWhatItMayChange)
{
    struct Case {
        const char* name;
        void (*write)(TEnhancedVideoBuf&);
        const char* marks; // rows 0..3 of a 10 x 4 buffer
    };
    // With ten columns the row is the index divided by ten: cell 25 is in row 2, and five cells
    // from 8 reach 12 and so touch rows 0 and 1. The mark comes from asking for write access, not
    // from a changed value, as the span at 31 shows, where nothing is written.
    const Case cases[] = {
        {"reading marks nothing",
         [](TEnhancedVideoBuf& b) {
             // The const reference picks the reading overloads. Through b itself, data() and the
             // loop would mark all rows even if nothing were written.
             const TEnhancedVideoBuf& c = b;
             (void)c[15].TextView();
             (void)c.data();
             for (const TEnhancedVideoCell& cell : c)
                 (void)cell;
         },
         "0000"},
        {"a cell marks its row", [](TEnhancedVideoBuf& b) { b[25].SetUnit(u'x'); }, "0010"},
        {"the first and last cell of a row", [](TEnhancedVideoBuf& b) { b[10].SetUnit(u'x'); b[19].SetUnit(u'y'); },
         "0100"},
        {"a span marks the rows it crosses", [](TEnhancedVideoBuf& b) { b.WriteCells(8, 5)->SetUnit(u'x'); }, "1100"},
        {"a span inside a row", [](TEnhancedVideoBuf& b) { b.WriteCells(31, 3); }, "0001"},
        {"an empty span marks nothing", [](TEnhancedVideoBuf& b) { b.WriteCells(12, 0); }, "0000"},
        {"data() for writing marks every row", [](TEnhancedVideoBuf& b) { b.data()[0].SetUnit(u'x'); }, "1111"},
        {"iterating for writing", [](TEnhancedVideoBuf& b) { for (auto& c : b) c.SetUnit(u'x'); }, "1111"},
        {"assign", [](TEnhancedVideoBuf& b) { b.assign(40, TEnhancedVideoCell()); }, "1111"},
        {"copy into it", [](TEnhancedVideoBuf& b) { b = TEnhancedVideoBuf(40); }, "1111"},
        {"a new row length", [](TEnhancedVideoBuf& b) { b.SetColumns(20); }, "1111"},
    };
    for (const Case& c : cases) {
        TEnhancedVideoBuf b = Cleared(10, 4);
        ASSERT_FALSE(b.AnyMarked());
        c.write(b);
        EXPECT_EQ(c.marks, Marks(b, 4)) << c.name;
        // The overall answer must agree with the single rows.
        EXPECT_EQ(std::string(c.marks) != "0000", b.AnyMarked()) << c.name;
        b.ClearMarks();
        EXPECT_EQ("0000", Marks(b, 4)) << c.name << ": cleared";
    }
}

TEST(CellBufferMarks, WithoutARowLengthEveryWriteMarksAll)
{
    // SetColumns is not called, so the buffer cannot tell which row cell 3 belongs to and has to
    // mark them all.
    TEnhancedVideoBuf b(40);
    b.ClearMarks();
    b[3].SetUnit(u'x');
    EXPECT_EQ("1111", Marks(b, 4));
}

TEST(CellBufferMarks, TheUpdateLooksOnlyAtRowsWrittenSinceTheLastOne)
{
    test::OutputStateGuard output;
    test::ScopedEnv term("TERM", "xterm"), lang("LANG", "C.UTF-8");
    test::PtyTerminal pty(20, 5);
    InitEnhancedVideo();
    // Throws away what starting up wrote, so that the searches below see the output of the updates
    // alone.
    pty.Drain();
    EnhancedVideoBuf[CellIndex(3, 1)].SetUnit(u'a');
    UpdateScreen(false);
    EXPECT_NE(std::string::npos, pty.Drain().find('a'));
    // The update clears the marks of both buffers; the next one starts from none.
    EXPECT_FALSE(EnhancedVideoBuf.AnyMarked());
    EXPECT_FALSE(OldEnhancedVideoBuf.AnyMarked());

    // A cell changed behind the buffer's back is not looked at, which shows
    // that an unchanged screen costs no comparison of cells...
    const_cast<TEnhancedVideoCell&>(std::as_const(EnhancedVideoBuf)[CellIndex(5, 2)]).SetUnit(u'b');
    UpdateScreen(false);
    EXPECT_EQ(std::string::npos, pty.Drain().find('b'));
    // ...until its row is written through the buffer.
    EnhancedVideoBuf[CellIndex(0, 2)].SetUnit(u' ');
    // The write at column 0 marks row 2 as a whole, so the comparison now also finds the changed
    // cell at column 5.
    UpdateScreen(false);
    EXPECT_NE(std::string::npos, pty.Drain().find('b'));

    // Writing what the terminal shows counts too.
    OldEnhancedVideoBuf[CellIndex(7, 3)].SetUnit(u'z');
    UpdateScreen(false);
    const std::string bytes = pty.Drain();
    // The old buffer now claims a z where the new one has a blank, so the update must write the
    // blank again. The cursor sequence counts from one: column 7, row 3 is addressed as row 4,
    // column 8.
    EXPECT_NE(std::string::npos, bytes.find("\e[4;8H ")) << bytes;
    DoneEnhancedVideo();
}
