// The demonstration program: the Korvane demo application, run until it is
// told to quit.
#include "demo/demoapp.h"
#include "drivers/event.h"

using namespace korvane;

int main()
{
    InitDrivers();
    // One application object for the whole run, in static storage. Built
    // here rather than as a global so that it is destroyed before the
    // framework's own globals; its Done runs explicitly while everything is
    // still alive, which leaves the destructor nothing to do.
    static TDemoApp demo;
    demo.Run();
    demo.Done();
    return 0;
}
