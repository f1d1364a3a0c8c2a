/*
 * Builds the editor's menu bar and status line and turns commands into edit windows on the
 * desktop. The constructor opens the first windows; later ones come from HandleEvent, and both go
 * through OpenEditor, which numbers each window from those already on the desktop. Commands for a
 * single text are only offered here, in the menus and status keys, and are left to the focused
 * editor.
 */
#include "edit/editapp.h"

#include "app/desktop.h"
#include "app/editdialogs.h"
#include "app/editwindow.h"
#include "app/stdmenus.h"
#include "dialogs/chdirdialog.h"
#include "dialogs/filedialog.h"
#include "menus/menus.h"
#include "menus/menuview.h"
#include "menus/statusline.h"
#include "terminal/unicode.h"
#include "views/textlayout.h"

namespace korvane {

namespace {

// The commands that only an editor can act on: each focused editor enables
// those it can do.
const TCommandSet EditorCommands{cmSave, cmSaveAs, cmCut, cmCopy, cmPaste, cmClear, cmUndo, cmRedo,
                                 cmFind, cmReplace, cmSearchAgain, cmGotoLine};

// The histories of the open and change-directory dialogs' name lines.
enum : uint8_t { hiOpenFile = 20, hiChangeDir = 21 };

// The lowest window number 1..9 no window has, or none.
int32_t FreeNumber()
{
    for (int32_t n = 1; n <= 9; ++n) {
        bool used = false;
        // The whole desktop is walked again for each candidate; views that are not windows fail
        // the cast and are skipped. With 1, 2 and 4 taken, n = 3 is returned.
        Desktop->ForEach([&](TView* v) {
            if (auto* w = dynamic_cast<TWindow*>(v); w && w->Number == n)
                used = true;
        });
        if (!used)
            return n;
    }
    return wnNoNumber;
}

} // namespace

TEditApp::TEditApp(int argc, char** argv)
{
    InitViews();
    EditorDialog = StdEditorDialog;
    // Must come before the windows open, or it would switch off again what a newly focused editor
    // has enabled.
    DisableCommands(EditorCommands);
    for (int i = 1; i < argc; ++i)
        OpenEditor(argv[i]);
    // Without file arguments the loop above makes no pass.
    if (argc < 2)
        OpenEditor("");
}

void TEditApp::InitMenuBar()
{
    TRect r = GetExtent();
    r.B.Y = r.A.Y + 1;
    // Each item takes its successor as the last argument, so nullptr ends a chain; Redo is handed
    // over as the tail of the standard Edit items.
    MenuBar = new TMenuBar(r, NewMenu(
        NewSubMenu(u"~F~ile", hcNoContext, NewMenu(StdFileMenuItems(nullptr)),
        NewSubMenu(u"~E~dit", hcNoContext, NewMenu(
            StdEditMenuItems(NewLine(NewItem(u"~R~edo", u"Shift+Alt+Bksp", kbNoKey, cmRedo, hcNoContext, nullptr)))),
        NewSubMenu(u"~S~earch", hcNoContext, NewMenu(
            NewItem(u"~F~ind...", u"", kbNoKey, cmFind, hcNoContext,
            NewItem(u"~R~eplace...", u"", kbNoKey, cmReplace, hcNoContext,
            NewItem(u"~S~earch again", u"Ctrl+L", GetCtrlCode(u'L'), cmSearchAgain, hcNoContext,
            NewLine(
            NewItem(u"~G~o to line...", u"", kbNoKey, cmGotoLine, hcNoContext, nullptr)))))),
        NewSubMenu(u"~W~indow", hcNoContext, NewMenu(StdWindowMenuItems(nullptr)), nullptr))))));
}

void TEditApp::InitStatusLine()
{
    TRect r = GetExtent();
    // The bottom row: in a 25-row extent starting at 0, A.Y becomes 24 and B.Y stays 25.
    r.A.Y = r.B.Y - 1;
    StatusLine = new TStatusLine(r, NewStatusDef(0, 0xFFFF,
        NewStatusKey(u"~F2~ Save", kbF2, cmSave,
        NewStatusKey(u"~F3~ Open", kbF3, cmOpen,
        NewStatusKey(u"~Alt+F3~ Close", kbAltF3, cmClose,
        NewStatusKey(u"~Alt+X~ Exit", kbAltX, cmQuit,
        NewStatusKey(u"", kbF10, cmMenu,
        StdStatusKeys(nullptr)))))),
        nullptr));
}

TEditWindow* TEditApp::OpenEditor(const std::string& fileName)
{
    // The number is chosen before the window is inserted, so it never counts itself.
    auto* w = new TEditWindow(Desktop->GetExtent(), fileName, FreeNumber());
    return static_cast<TEditWindow*>(InsertWindow(w));
}

void TEditApp::HandleEvent(TEvent& event)
{
    TApplication::HandleEvent(event);
    if (event.What != evCommand)
        return;
    switch (event.Command) {
    case cmNew:
        OpenEditor("");
        break;
    case cmOpen: {
        TFileDialogRec rec;
        auto* d = new TFileDialog(u"*", u"Open file", u"~N~ame", fdOpenButton, hiOpenFile);
        if (ExecuteDialog(d, &rec) != cmCancel && !rec.Path.empty())
            OpenEditor(rec.Path);
        break;
    }
    case cmChangeDir:
        ExecuteDialog(new TChDirDialog(0, hiChangeDir), nullptr);
        break;
    case cmSaveAll:
        Desktop->ForEach([](TView* v) {
            if (auto* w = dynamic_cast<TEditWindow*>(v); w && w->Editor->Modified())
                w->Editor->Save();
        });
        break;
    default:
        return;
    }
    // Reached even after a cancelled dialog, since the command was still dealt with; unknown
    // commands return above with the event intact.
    ClearEvent(event);
}

} // namespace korvane
