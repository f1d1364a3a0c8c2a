// korvane-edit [FILE...]: edits the files named, one window each.
#include "drivers/event.h"
#include "drivers/eventwait.h"
#include "edit/editapp.h"

using namespace korvane;

int main(int argc, char** argv)
{
    InitDrivers();
    // Driven by events alone: the loop waits for input without waking.
    IdleWaitMs = -1;
    // In static storage and freed by its Done, as the demo's application.
    static TEditApp app(argc, argv);
    app.Run();
    app.Done();
    return 0;
}
