// The window-manager test program: an application with four numbered
// windows to select, move, resize, zoom, close, cycle, tile and cascade, by
// keyboard and mouse. Its end-to-end test drives it in tmux.
#include "app/program.h"
#include "wm/wmscene.h"

using namespace korvane;

namespace {

class TWmApp : public TApplication {
public:
    TWmApp()
    {
        InitViews();
        test::OpenWmWindows(Desktop);
    }
    void InitMenuBar() override
    {
        TRect r = GetExtent();
        r.B.Y = r.A.Y + 1;
        MenuBar = test::NewWmMenuBar(r);
    }
    void InitStatusLine() override
    {
        TRect r = GetExtent();
        r.A.Y = r.B.Y - 1;
        StatusLine = test::NewWmStatusLine(r);
    }
};

} // namespace

int main()
{
    InitDrivers();
    static TWmApp app;
    app.Run();
    app.Done();
    return 0;
}
