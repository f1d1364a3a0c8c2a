#pragma once
// korvane-edit: a small text editor made of the framework's edit windows.
// One window per file, File (New, Open, Save, Save as, Save all, Change
// dir, OS shell, Exit),
// Edit, Search and Window menus, and the status line's F2 Save, F3 Open,
// Alt+F3 Close and Alt+X Exit.
#include <string>

#include "app/program.h"

namespace korvane {

class TEditWindow;

class TEditApp : public TApplication {
public:
    // Opens a window for each file named; an untitled one when none is.
    TEditApp(int argc, char** argv);

    void InitMenuBar() override;
    void InitStatusLine() override;
    // cmNew, cmOpen, cmSaveAll and cmChangeDir.
    void HandleEvent(TEvent& event) override;

    // A window over the file (a new text for an empty name), in front.
    TEditWindow* OpenEditor(const std::string& fileName);
};

} // namespace korvane
