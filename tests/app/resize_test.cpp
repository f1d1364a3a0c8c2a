// The application on a pseudo-terminal whose window changes size: after each
// change the terminal shows what a fresh start at that size shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "menus/menus.h"
#include "support/pty_terminal.h"
#include "support/vterm_terminal.h"

using namespace korvane;

namespace {

// A bar with one entry, so the top row shows something of its own.
class TBarApp : public TApplication {
public:
    TBarApp() { InitViews(); }
    void InitMenuBar() override
    {
        TRect r = GetExtent();
        r.B.Y = r.A.Y + 1;
        MenuBar = new TMenuBar(
            r, NewMenu(NewSubMenu(u"~F~ile", hcNoContext,
                                  NewMenu(NewItem(u"~O~ne", u"", kbNoKey, 1000, hcNoContext, nullptr)), nullptr)));
    }
};

// Text and colours of every cell.
struct Shot {
    int columns = 0, rows = 0;
    std::vector<std::u16string> text;
    std::vector<std::vector<int>> colours; // fg * 1000 + bg per cell

    explicit Shot(const test::VtermScreen& vt) : columns(vt.Columns()), rows(vt.Rows())
    {
        for (int y = 0; y < rows; ++y) {
            text.push_back(vt.RowText(y));
            std::vector<int> row;
            for (int x = 0; x < columns; ++x) {
                const test::VtermCell c = vt.Cell(x, y);
                // A blank shows only its background: the driver may leave
                // the foreground the terminal already has.
                const bool blank = c.text == u" " || c.text.empty();
                row.push_back((blank ? 0 : c.fg * 1000) + c.bg);
            }
            colours.push_back(row);
        }
    }
};

void ExpectSame(const Shot& got, const Shot& fresh)
{
    ASSERT_EQ(got.text.size(), fresh.text.size());
    for (size_t y = 0; y < got.text.size(); ++y) {
        EXPECT_EQ(got.text[y], fresh.text[y]) << "row " << y;
        EXPECT_EQ(got.colours[y], fresh.colours[y]) << "colours of row " << y;
    }
}

struct Size {
    int columns, rows;
};

class AppResize : public ::testing::Test {
protected:
    test::ScopedEnv term_{"TERM", "xterm-256color"};
    test::ScopedEnv lang_{"LANG", "C.UTF-8"};
};

TEST_F(AppResize, EachSizeLooksLikeAFreshStartAtThatSize)
{
    const Size sizes[] = {{120, 40}, {40, 12}, {80, 25}};
    std::vector<Shot> resized;
    {
        test::DrainedPty pty(80, 25);
        test::VtermScreen vt(80, 25);
        TBarApp* app = new TBarApp;
        app->Redraw();
        vt.Feed(pty.Collect());
        for (const Size& z : sizes) {
            pty.Resize(z.columns, z.rows);
            vt.Resize(z.columns, z.rows);
            // The change arrives through the event loop's own source.
            TEvent e;
            for (int i = 0; i < 200; ++i) {
                app->GetEvent(e);
                if (e.What == evCommand && e.Command == cmScreenResized)
                    break;
            }
            ASSERT_EQ(e.Command, uint32_t(cmScreenResized));
            EXPECT_EQ(e.Id, uint32_t(z.columns));
            EXPECT_EQ(e.InfoWord, z.rows);
            app->HandleEvent(e);
            vt.Feed(pty.Collect());
            resized.emplace_back(vt);
        }
        TObject::Free(app);
        pty.Collect();
    }
    for (size_t i = 0; i < resized.size(); ++i) {
        SCOPED_TRACE(std::to_string(sizes[i].columns) + "x" + std::to_string(sizes[i].rows));
        test::DrainedPty pty(sizes[i].columns, sizes[i].rows);
        test::VtermScreen vt(sizes[i].columns, sizes[i].rows);
        TBarApp* app = new TBarApp;
        app->Redraw();
        vt.Feed(pty.Collect());
        ExpectSame(resized[i], Shot(vt));
        EXPECT_EQ(resized[i].text[0].substr(0, 6), u" File ");
        TObject::Free(app);
        pty.Collect();
    }
}

// A storm of size changes, down to 1x1 and up to 300x100, read by the
// event loop as fast as they come: it ends where a fresh start at the last
// size is.
TEST_F(AppResize, StormEndsLikeAFreshStart)
{
    std::vector<Size> storm;
    for (int i = 0; i < 100; ++i)
        storm.push_back(Size{1 + (i * 37) % 300, 1 + (i * 53) % 100});
    storm.push_back(Size{1, 1});
    storm.push_back(Size{300, 100});
    storm.push_back(Size{70, 20});
    test::DrainedPty pty(80, 25);
    test::VtermScreen vt(80, 25);
    {
        TBarApp* app = new TBarApp;
        vt.Feed(pty.Collect());
        for (const Size& z : storm) {
            pty.Resize(z.columns, z.rows);
            vt.Resize(z.columns, z.rows);
            TEvent e;
            app->GetEvent(e);
            app->HandleEvent(e);
            vt.Feed(pty.Collect());
        }
        EXPECT_EQ(app->GetBounds(), TRect(0, 0, 70, 20));
        const Shot stormed(vt);
        TObject::Free(app);
        pty.Collect();

        test::DrainedPty freshPty(70, 20);
        test::VtermScreen freshVt(70, 20);
        TBarApp* fresh = new TBarApp;
        fresh->Redraw();
        freshVt.Feed(freshPty.Collect());
        ExpectSame(stormed, Shot(freshVt));
        TObject::Free(fresh);
        freshPty.Collect();
    }
}

} // namespace
