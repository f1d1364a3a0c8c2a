#include "terminal/vcsa.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <vector>

#include "terminal/console.h"
#include "terminal/consoleaccess.h"
#include "terminal/video.h"

namespace korvane {

namespace {

constexpr off_t PairsOffset = 4;
constexpr off_t CursorOffset = 2;
constexpr uint16_t PointerMask = 0x7F00;

struct TPointer {
    bool visible = false;
    uint16_t x = 0, y = 0;
};

// The console device's state, all of it run-time state: the open device,
// the pairs of the update under way and the pointer wanted and drawn.
// ConsoleDeviceOpen begins it anew and ConsoleDeviceClose puts it back as
// at program start.
struct TConsoleDeviceState {
    int DeviceFd = -1;
    // The pairs to show and the pairs shown, refilled before every update.
    std::vector<uint16_t> NewPairs, OldPairs;
    TPointer Wanted, Drawn;
};
TConsoleDeviceState Cd;

int& deviceFd = Cd.DeviceFd;
std::vector<uint16_t>& newPairs = Cd.NewPairs;
std::vector<uint16_t>& oldPairs = Cd.OldPairs;
TPointer& wanted = Cd.Wanted;
TPointer& drawn = Cd.Drawn;

struct TGeometry {
    unsigned rows = 0, columns = 0;
};

// The device's own size from its header.
bool ReadGeometry(TGeometry& g)
{
    uint8_t header[4];
    if (ConsoleSystem.PRead(deviceFd, header, sizeof header, 0) != ssize_t(sizeof header))
        return false;
    g.rows = header[0];
    g.columns = header[1];
    return true;
}

uint16_t Pair(const TEnhancedVideoCell& c)
{
    return uint16_t((uint16_t(c.LegacyAttribute(ScreenColor)) << 8) | LegacyCharByte(c));
}

bool PointerOnScreen(const TPointer& p) { return p.visible && p.x < ScreenWidth && p.y < ScreenHeight; }

void WritePairs(const uint16_t* pairs, size_t cell, size_t count, off_t offset)
{
    if (count)
        ConsoleSystem.PWrite(deviceFd, pairs + cell, count * 2, offset);
}

// Writes newPairs[first, first + count) where the device has those cells.
// When the device and the screen agree on the width (always, on a real
// console) the range is one write, cut at the device's end; otherwise each
// row's part is placed by the device's width.
void WriteRange(const TGeometry& g, size_t first, size_t count)
{
    const size_t width = ScreenWidth;
    if (g.columns == width) {
        size_t devicePairs = size_t(g.rows) * g.columns;
        size_t end = std::min(first + count, devicePairs);
        if (first < end)
            WritePairs(newPairs.data(), first, end - first, PairsOffset + off_t(2 * first));
        return;
    }
    size_t end = first + count;
    while (first < end) {
        size_t row = first / width, column = first % width;
        size_t rowEnd = std::min(end, (row + 1) * width);
        if (row >= g.rows)
            return;
        if (column < g.columns) {
            size_t n = std::min(rowEnd - first, size_t(g.columns) - column);
            WritePairs(newPairs.data(), first, n, PairsOffset + off_t(2 * (row * g.columns + column)));
        }
        first = rowEnd;
    }
}

void WriteOnePair(const TGeometry& g, uint16_t x, uint16_t y, uint16_t pair)
{
    if (x >= g.columns || y >= g.rows)
        return;
    ConsoleSystem.PWrite(deviceFd, &pair, 2, PairsOffset + off_t(2 * (size_t(y) * g.columns + x)));
}

} // namespace

bool ConsoleDeviceOpen()
{
    ConsoleDeviceClose();
    if (ConsoleNumber < 0)
        return false;
    std::string path = std::string(ConsoleSystem.DevicePrefix) + std::to_string(ConsoleNumber);
    int fd = ConsoleSystem.Open(path.c_str(), O_RDWR);
    if (fd < 0 && RunConsoleAccessProgram(std::getenv("PATH")))
        fd = ConsoleSystem.Open(path.c_str(), O_RDWR);
    if (fd < 0)
        return false;
    deviceFd = fd;
    TGeometry g;
    if (!ReadGeometry(g)) {
        // Not a screen device after all: the escape sequences will do.
        ConsoleDeviceClose();
        return false;
    }
    wanted = drawn = TPointer{};
    return true;
}

void ConsoleDeviceClose()
{
    if (deviceFd >= 0)
        ConsoleSystem.Close(deviceFd);
    Cd = TConsoleDeviceState{}; // the pairs' memory too
}

bool ConsoleDeviceIsOpen() { return deviceFd >= 0; }

void ConsoleDeviceUpdate(bool force)
{
    TGeometry g;
    if (deviceFd < 0 || !ReadGeometry(g))
        return;
    const size_t cells = std::min({size_t(ScreenWidth) * ScreenHeight, EnhancedVideoBuf.size(), OldEnhancedVideoBuf.size()});
    newPairs.resize(cells);
    oldPairs.resize(cells);
    for (size_t i = 0; i < cells; ++i) {
        newPairs[i] = Pair(EnhancedVideoBuf[i]);
        oldPairs[i] = Pair(OldEnhancedVideoBuf[i]);
    }
    // The pointer is part of what the device shows and of what it is to show.
    if (PointerOnScreen(drawn) && CellIndex(drawn.x, drawn.y) < cells)
        oldPairs[CellIndex(drawn.x, drawn.y)] ^= PointerMask;
    if (PointerOnScreen(wanted) && CellIndex(wanted.x, wanted.y) < cells)
        newPairs[CellIndex(wanted.x, wanted.y)] ^= PointerMask;
    drawn = wanted;

    if (force) {
        WriteRange(g, 0, cells);
        return;
    }
    struct TRun {
        size_t first, count;
    };
    TRun runs[MaxDeviceRuns];
    int found = 0;
    for (size_t i = 0; i < cells;) {
        if (newPairs[i] == oldPairs[i]) {
            ++i;
            continue;
        }
        size_t first = i;
        while (i < cells && newPairs[i] != oldPairs[i])
            ++i;
        if (found == MaxDeviceRuns) {
            WriteRange(g, 0, cells); // too many pieces: one write of everything
            return;
        }
        runs[found++] = TRun{first, i - first};
    }
    for (int r = 0; r < found; ++r)
        WriteRange(g, runs[r].first, runs[r].count);
}

void ConsoleDeviceSetCursor(uint16_t x, uint16_t y)
{
    if (deviceFd < 0)
        return;
    uint8_t position[2] = {uint8_t(std::min<uint16_t>(x, 255)), uint8_t(std::min<uint16_t>(y, 255))};
    ConsoleSystem.PWrite(deviceFd, position, sizeof position, CursorOffset);
}

void ConsoleDeviceShowPointer(bool visible, uint16_t x, uint16_t y)
{
    TPointer next{visible, x, y};
    if (deviceFd < 0) {
        wanted = next;
        return;
    }
    if (next.visible == drawn.visible && (!next.visible || (next.x == drawn.x && next.y == drawn.y))) {
        wanted = next;
        return;
    }
    TGeometry g;
    if (!ReadGeometry(g))
        return;
    // The shown cells are what the device holds under the pointer.
    if (PointerOnScreen(drawn) && CellIndex(drawn.x, drawn.y) < OldEnhancedVideoBuf.size())
        WriteOnePair(g, drawn.x, drawn.y, Pair(OldEnhancedVideoBuf[CellIndex(drawn.x, drawn.y)]));
    if (PointerOnScreen(next) && CellIndex(next.x, next.y) < OldEnhancedVideoBuf.size())
        WriteOnePair(g, next.x, next.y, uint16_t(Pair(OldEnhancedVideoBuf[CellIndex(next.x, next.y)]) ^ PointerMask));
    wanted = drawn = next;
}

} // namespace korvane
