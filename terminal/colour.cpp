/*
 * Maps colours down to smaller palettes by squared RGB distance. Colour16 turns a palette index
 * above 15 into RGB with PaletteRgb before Nearest16 scans the table. Nearest256 computes one cube
 * and one grey candidate and compares them through PaletteRgb, so both must keep the same index
 * layout.
 */
#include "terminal/colour.h"

namespace korvane {

const TColourTheme* ActiveColourTheme = nullptr;

namespace {

// The sixteen in PC order, as xterm shows them by default.
constexpr uint32_t kSixteen[16] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};
constexpr uint8_t kCubeLevel[6] = {0, 95, 135, 175, 215, 255};

int Distance(uint32_t a, uint32_t b)
{
    // Squared distance in RGB.
    const int dr = int(a >> 16 & 0xFF) - int(b >> 16 & 0xFF);
    const int dg = int(a >> 8 & 0xFF) - int(b >> 8 & 0xFF);
    const int db = int(a & 0xFF) - int(b & 0xFF);
    return dr * dr + dg * dg + db * db;
}

// The cube level nearest to one channel value.
int CubeStep(int v)
{
    // Cut-offs lie midway between levels; from 135 up these are 40 apart, so 155 gives (155 - 35)
    // / 40 = 3, level 175.
    if (v < 48)
        return 0;
    if (v < 115)
        return 1;
    return (v - 35) / 40;
}

} // namespace

uint32_t PaletteRgb(uint8_t index)
{
    if (index < 16)
        return kSixteen[index];
    if (index >= 232) {
        const uint32_t g = 8 + 10 * uint32_t(index - 232);
        return g << 16 | g << 8 | g;
    }
    const int i = index - 16;
    // Index 208 gives i = 192, steps 5, 2 and 0, hence 0xFF8700.
    return uint32_t(kCubeLevel[i / 36]) << 16 | uint32_t(kCubeLevel[i / 6 % 6]) << 8 | kCubeLevel[i % 6];
}

uint8_t Nearest256(uint32_t rgb)
{
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    const uint8_t cube = uint8_t(16 + 36 * CubeStep(r) + 6 * CubeStep(g) + CubeStep(b));
    // The grey ramp's entry nearest to the mean.
    const int mean = (r + g + b) / 3;
    const int step = mean < 8 ? 0 : mean > 238 ? 23 : (mean - 3) / 10;
    const uint8_t grey = uint8_t(232 + step);
    // A tie goes to the cube. 0x808080 is 147 from cube level 135 but exactly grey step 12, so the
    // result is 244.
    return Distance(rgb, PaletteRgb(grey)) < Distance(rgb, PaletteRgb(cube)) ? grey : cube;
}

uint8_t Nearest16(uint32_t rgb, bool bright)
{
    uint8_t best = 0;
    int bestDistance = Distance(rgb, kSixteen[0]);
    for (uint8_t i = 1; i < (bright ? 16 : 8); ++i) {
        const int d = Distance(rgb, kSixteen[i]);
        // Strictly less, so the lowest index wins a tie.
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

uint8_t Colour16(TColour c, bool foreground)
{
    if (c.IsIndex())
        return c.IndexValue() < 16 ? c.IndexValue() : Nearest16(PaletteRgb(c.IndexValue()), foreground);
    if (c.IsRgb())
        return Nearest16(c.RgbValue(), foreground);
    return foreground ? 7 : 0;
}

} // namespace korvane
