#pragma once
// The demonstration application: a menu bar and a status line whose labels
// mix Latin, Cyrillic with combining accents, Greek, Czech, Chinese, Korean
// and an emoji, so that wide characters, combining marks and grapheme
// clusters pass through every text-drawing path.
#include "app/program.h"
#include "dialogs/dialog.h"

namespace korvane {

class TDemoApp : public TApplication {
public:
    // The application with this program's menu bar and status line.
    TDemoApp();

    // The application's handling first; cmAbout opens the About box and
    // cmTestDialog a test dialog; then
    // every event that is not a command is cleared, so nothing leaves the
    // application unhandled.
    void HandleEvent(TEvent& event) override;
    // "打开", "~E~dit" and "~H~elp" on the top row.
    void InitMenuBar() override;
    // Two definitions: the common keys for help contexts 0..0xEFFF, F6 and
    // Shift+F6 for 0xF000..0xFFFF.
    void InitStatusLine() override;

    // The About box: a message box centred on the desktop with four centred
    // lines in several scripts and an OK button; its result is ignored.
    void AboutBox();
    // A new test dialog on the desktop, not run modally, so it stays open
    // beside anything else: check boxes, a horizontal and a vertical scroll
    // bar, two input lines, a list box and a button, labelled in several
    // scripts. Closed like any window (Alt+F3, its close icon).
    void TestDialog();
};

// The demo's menu and status definitions, for the views above and their
// tests.
TMenu* DemoMenu();
TStatusDef* DemoStatusDefs();
// The About box's text: four lines, each centred.
extern const char16_t AboutText[];
// The test dialog, built in the order its controls take the focus; nullptr
// when it cannot be made. Not inserted anywhere.
TDialog* NewTestDialog();

} // namespace korvane
