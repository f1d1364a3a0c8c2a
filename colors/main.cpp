// korvane-colors: the colours this terminal shows. A window holds a 24-bit
// gradient, the 256 colours of the indexed palette and the sixteen; a
// dialog beside it takes its colours from a colour theme, which F3 turns
// off and on. Where the terminal has no direct colour (COLORTERM unset or
// not truecolor/24bit) the RGB colours show as the nearest of the 256 or
// of the sixteen; on a terminal of sixteen colours the 256 are drawn as
// their RGB values, and so show as the nearest of the sixteen too. Alt+X
// quits.
#include <korvane/korvane.h>

#include <algorithm>
#include <cstdint>
#include <string>

using namespace korvane;

enum : uint16_t { cmTheme = 1000 };

namespace {

// A hue from 0 to 1535 as a fully saturated RGB colour.
TColour Hue(int h)
{
    const int part = h / 256 % 6, v = h % 256;
    uint8_t r = 0, g = 0, b = 0;
    switch (part) {
    case 0: r = 255, g = uint8_t(v); break;
    case 1: r = uint8_t(255 - v), g = 255; break;
    case 2: g = 255, b = uint8_t(v); break;
    case 3: g = uint8_t(255 - v), b = 255; break;
    case 4: r = uint8_t(v), b = 255; break;
    default: r = 255, b = uint8_t(255 - v); break;
    }
    return TColour::Rgb(r, g, b);
}

// The colour samples: gradients, the 256, the sixteen.
class TColourChart : public TView {
public:
    explicit TColourChart(const TRect& bounds) : TView(bounds) { GrowMode = gfGrowHiX | gfGrowHiY; }

    void Draw() override
    {
        const uint8_t text = uint8_t(GetColor(1));
        TDrawBuffer b;
        const int w = std::max(1, Size.X - 2);
        for (int y = 0; y < Size.Y; ++y) {
            MoveChar(b, 0, u" ", text, uint16_t(Size.X));
            switch (y) {
            case 0: MoveStr(b, 1, u"24-bit colour", text); break;
            case 1: // every hue
                for (int x = 0; x < w; ++x)
                    MoveStr(b, 1 + x, u" ", TColour::Default(), Hue(x * 1536 / w));
                break;
            case 2: // black to white, and red to blue under text
                for (int x = 0; x < w; ++x) {
                    const uint8_t v = uint8_t(x * 255 / std::max(1, w - 1));
                    MoveStr(b, 1 + x, u"▀", TColour::Rgb(v, 0, uint8_t(255 - v)), TColour::Rgb(v, v, v));
                }
                break;
            case 4: MoveStr(b, 1, u"256 colours: the sixteen, the 6x6x6 cube, the greys", text); break;
            case 5: Indexed(b, 0, 16, 4); break;
            case 6: case 7: case 8: case 9: case 10: case 11:
                Indexed(b, 16 + 36 * (y - 6), 36, 2); break;
            case 12: Indexed(b, 232, 24, 3); break;
            case 14: MoveStr(b, 1, u"The sixteen as foregrounds", text); break;
            case 15:
                for (int i = 0; i < 16; ++i) {
                    std::u16string n = u" " + std::u16string(1, u"0123456789ABCDEF"[i]) + u" ";
                    MoveStr(b, 1 + 4 * i, n, TColour::Index(uint8_t(i)), TColour::Index(i == 0 ? 7 : 0));
                }
                break;
            default: break;
            }
            WriteLine(0, y, Size.X, 1, b);
        }
    }

private:
    // Palette entries from first on, each cells wide.
    static void Indexed(TDrawBuffer& b, int first, int count, int cells)
    {
        const bool palette256 = TerminalProfile().ColourDepth != cd16;
        for (int i = 0; i < count; ++i) {
            const int c = first + i;
            const uint8_t fg = (c < 16 ? c == 0 || c == 8 : (c >= 232 ? c < 244 : (c - 16) % 36 < 18)) ? 15 : 0;
            std::u16string label = std::u16string(size_t(cells), u' ');
            if (c < 16)
                label[1] = u"0123456789ABCDEF"[c % 16];
            const TColour shown = c < 16 || palette256 ? TColour::Index(uint8_t(c)) : TColour::Rgb(PaletteRgb(uint8_t(c)));
            MoveStr(b, 1 + i * cells, label, TColour::Index(fg), shown);
        }
    }
};

TWindow* NewChartWindow(const TRect& r)
{
    auto* w = new TWindow(r, u"Colours", 1);
    TRect inside = w->GetExtent();
    inside.Grow(-1, -1);
    w->Insert(new TColourChart(inside));
    return w;
}

TDialog* NewThemedDialog(const TRect& r)
{
    auto* d = new TDialog(r, u"Themed dialog");
    d->Insert(new TStaticText(TRect(2, 2, r.B.X - r.A.X - 2, 5),
                              u"\x03This dialog's palette entries\r\x03take RGB colours from a theme.\r\x03""F3 turns the theme off and on."));
    d->Insert(new TButton(TRect(5, 6, 17, 8), u"~O~K", cmOK, bfDefault));
    d->Insert(new TButton(TRect(19, 6, 31, 8), u"~T~heme", cmTheme, bfNormal));
    return d;
}

// A warm theme for every attribute byte the dialog's palette resolves to.
void MakeTheme(TColourTheme& theme, const TView& dialog)
{
    // The sixteen PC colours in this theme's shades.
    static const uint32_t shades[16] = {
        0x2B1D0E, 0x3B4A6B, 0x4E7A3A, 0x3F7F7A, 0x9C3B2E, 0x7A4B7F, 0xB07A2A, 0xE8D9BF,
        0x6E5B48, 0x5D7FC0, 0x7DB35C, 0x6FC2B8, 0xE0643C, 0xC07AC8, 0xF2C14E, 0xFFF6E5,
    };
    for (uint16_t i = 1; i < 32; ++i) {
        const uint8_t attr = uint8_t(dialog.GetColor(i));
        theme.Set(attr, TColour::Rgb(shades[attr & 15]), TColour::Rgb(shades[(attr >> 4) & 7]));
    }
}

class TColoursApp : public TApplication {
public:
    TColoursApp()
    {
        InitViews();
        const TRect extent = Desktop->GetExtent();
        InsertWindow(NewChartWindow(TRect(0, 0, std::min<int>(extent.B.X, 78), std::min<int>(extent.B.Y, 19))));
        TDialog* d = NewThemedDialog(TRect(0, 0, 40, 10));
        d->MoveTo(std::max(0, extent.B.X - 40), std::max(0, extent.B.Y - 10));
        Desktop->Insert(d);
        MakeTheme(theme_, *d);
        SetColourTheme(&theme_);
        Redraw();
    }
    void Done() override
    {
        SetColourTheme(nullptr);
        TApplication::Done();
    }

    void InitStatusLine() override
    {
        TRect r = GetExtent();
        r.A.Y = r.B.Y - 1;
        StatusLine = new TStatusLine(r, NewStatusDef(0, 0xFFFF,
            NewStatusKey(u"~F3~ Theme", kbF3, cmTheme,
            NewStatusKey(u"~Alt+X~ Exit", kbAltX, cmQuit,
            StdStatusKeys(nullptr))),
            nullptr));
    }

    void HandleEvent(TEvent& event) override
    {
        TApplication::HandleEvent(event);
        if (event.What == evCommand && event.Command == cmTheme) {
            ClearEvent(event);
            SetColourTheme(ActiveColourTheme ? nullptr : &theme_);
            Redraw();
        }
    }

private:
    TColourTheme theme_;
};

} // namespace

int main()
{
    TColoursApp app;
    app.Run();
    app.Done();
    return 0;
}
