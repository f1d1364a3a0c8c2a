// Drives the console-device screen update with arbitrary screen and device
// sizes, cell contents, forced and plain updates and pointer moves, over a
// device kept in memory. No write may reach past the device's pairs, and
// after each update the device must show the cells both have.
//
// Input layout: screen columns, screen rows, device rows, device columns
// (one byte each), then steps of three bytes: (kind, a, b). kind & 3: 0 sets
// the cell at index a + 256 * (kind >> 2 & 7) to character b with attribute
// a ^ b, 1 updates (forced when a is odd), 2 moves or hides the pointer to
// (a, b) (hidden when kind & 4), 3 moves the cursor to (a, b).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "terminal/console.h"
#include "terminal/vcsa.h"
#include "terminal/video.h"

using namespace korvane;

namespace {

std::vector<uint8_t> device;
constexpr int DeviceFd = 1000;

int FakeOpen(const char*, int) { return DeviceFd; }
int FakeClose(int) { return 0; }

ssize_t FakePRead(int, void* buf, size_t count, off_t offset)
{
    if (offset < 0 || size_t(offset) >= device.size())
        return 0;
    size_t n = std::min(count, device.size() - size_t(offset));
    std::memcpy(buf, device.data() + offset, n);
    return ssize_t(n);
}

ssize_t FakePWrite(int, const void* buf, size_t count, off_t offset)
{
    if (offset < 2 || size_t(offset) + count > device.size())
        std::abort(); // past the device, or over its size
    std::memcpy(device.data() + offset, buf, count);
    return ssize_t(count);
}

uint16_t Pair(const TEnhancedVideoCell& c)
{
    return uint16_t(c.LegacyAttribute(ScreenColor) << 8 | LegacyCharByte(c));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    ConsoleSystem.Open = FakeOpen;
    ConsoleSystem.Close = FakeClose;
    ConsoleSystem.PRead = FakePRead;
    ConsoleSystem.PWrite = FakePWrite;
    ConsoleNumber = 1;
    ScreenWidth = uint16_t(data[0] % 90 + 1);
    ScreenHeight = uint16_t(data[1] % 40 + 1);
    ScreenColor = true;
    ActiveCodePage = 437;
    const unsigned rows = data[2], columns = data[3];
    device.assign(4 + 2 * size_t(rows) * columns, 0);
    device[0] = uint8_t(rows);
    device[1] = uint8_t(columns);
    const size_t cells = size_t(ScreenWidth) * ScreenHeight;
    EnhancedVideoBuf.assign(cells, TEnhancedVideoCell());
    OldEnhancedVideoBuf.assign(cells, TEnhancedVideoCell());
    if (!ConsoleDeviceOpen())
        std::abort();
    bool pointer = false;
    uint16_t px = 0, py = 0;
    for (size_t i = 4; i + 3 <= size; i += 3) {
        uint8_t kind = data[i], a = data[i + 1], b = data[i + 2];
        switch (kind & 3) {
        case 0: {
            size_t index = a + 256 * size_t((kind >> 2) & 7);
            if (index < cells) {
                EnhancedVideoBuf[index].SetText(std::u16string(1, char16_t(b < 0x80 ? b : 0x2500 + b)));
                EnhancedVideoBuf[index].SetLegacyAttribute(uint8_t(a ^ b));
            }
            break;
        }
        case 1: {
            ConsoleDeviceUpdate(a & 1);
            OldEnhancedVideoBuf = EnhancedVideoBuf;
            for (unsigned y = 0; y < rows && y < ScreenHeight; ++y)
                for (unsigned x = 0; x < columns && x < ScreenWidth; ++x) {
                    uint16_t want = Pair(EnhancedVideoBuf[CellIndex(x, y)]);
                    if (pointer && x == px && y == py)
                        want ^= 0x7F00;
                    size_t at = 4 + 2 * (size_t(y) * columns + x);
                    if (uint16_t(device[at] | device[at + 1] << 8) != want)
                        std::abort();
                }
            break;
        }
        case 2:
            pointer = !(kind & 4);
            px = a;
            py = b;
            ConsoleDeviceShowPointer(pointer, px, py);
            pointer = pointer && px < ScreenWidth && py < ScreenHeight;
            break;
        default:
            ConsoleDeviceSetCursor(a, b);
            break;
        }
    }
    ConsoleDeviceClose();
    return 0;
}
