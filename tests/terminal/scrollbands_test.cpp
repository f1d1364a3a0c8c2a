// Choosing the bands to scroll: by what they save after the rows they
// leave are written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/cellbuffer.h"
#include "terminal/scrollbands.h"

using namespace korvane;

namespace {

constexpr int W = 40, H = 20;

// A row of text that differs from every other row's seed.
void Fill(std::vector<TEnhancedVideoCell>& cells, int y, unsigned seed)
{
    for (int x = 0; x < W; ++x)
        cells[size_t(y) * W + size_t(x)].SetUnit(char16_t(u'!' + (seed * 7 + unsigned(x) * 13 + seed * unsigned(x)) % 90));
}

std::vector<TScrollBand> Find(const std::vector<TEnhancedVideoCell>& now, const std::vector<TEnhancedVideoCell>& shown)
{
    std::vector<uint8_t> changed(H), wide(size_t(W) * H, 0), known(H, 0);
    std::vector<uint64_t> signatures(H, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            changed[size_t(y)] |= !(now[size_t(y) * W + size_t(x)] == shown[size_t(y) * W + size_t(x)]);
    TScrollFinder finder;
    std::vector<TScrollBand> bands;
    finder.Find(now.data(), shown.data(), W, H, changed.data(), wide.data(), false, true, signatures.data(),
                known.data(), bands);
    return bands;
}

} // namespace

// Text scrolls up a line under a status row that stays; the new last line
// of the text resembles the status row. Moving the band over the status row
// too would save most of that line but leave the status row to be written
// in full: the band stops above it.
TEST(ScrollBandChoice, ABandDoesNotVacateARowThatWouldCostMoreThanItSaves)
{
    struct Case {
        const char* name;
        int alike; // cells of the new text line equal to the status row's
    };
    for (const Case& c : {Case{"unlike", 0}, Case{"half alike", 20}, Case{"nearly alike", 36}}) {
        std::vector<TEnhancedVideoCell> shown(size_t(W) * H), now(size_t(W) * H);
        for (int y = 0; y < H; ++y)
            Fill(shown, y, unsigned(y));
        for (int y = 0; y < H - 2; ++y)
            Fill(now, y, unsigned(y + 1)); // row 0 is lost, rows 1..17 move up
        Fill(now, H - 2, 500);             // the new line
        for (int x = 0; x < c.alike; ++x)
            now[size_t(H - 2) * W + size_t(x)] = shown[size_t(H - 1) * W + size_t(x)];
        Fill(now, H - 1, unsigned(H - 1)); // the status row stays
        const std::vector<TScrollBand> bands = Find(now, shown);
        ASSERT_EQ(1u, bands.size()) << c.name;
        EXPECT_EQ((TScrollBand{0, H - 2, 0, W, 1}), bands[0]) << c.name << ": rows " << bands[0].Top << ".."
                                                              << bands[0].Bottom;
    }
}

// Moving down, the rows left are at the top: the same rule from the other end.
TEST(ScrollBandChoice, MovingDownTheBandDoesNotVacateAnUnchangedTopRow)
{
    std::vector<TEnhancedVideoCell> shown(size_t(W) * H), now(size_t(W) * H);
    for (int y = 0; y < H; ++y)
        Fill(shown, y, unsigned(y));
    Fill(now, 0, 0); // the title row stays
    Fill(now, 1, 600);
    for (int x = 0; x < 36; ++x)
        now[size_t(W) + size_t(x)] = shown[size_t(x)]; // the new line resembles the title
    for (int y = 2; y < H; ++y)
        Fill(now, y, unsigned(y - 1));
    const std::vector<TScrollBand> bands = Find(now, shown);
    ASSERT_EQ(1u, bands.size());
    EXPECT_EQ((TScrollBand{2, H, 0, W, -1}), bands[0]) << bands[0].Top << ".." << bands[0].Bottom;
}
