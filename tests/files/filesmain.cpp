// The file test program: File > Open (F3) shows the chosen file in a text
// viewer window, File > Save as (F4 too) writes a line to the chosen file,
// File > Change dir moves the process's directory. The status window shows
// how each dialog ended. It starts in $KORVANE_FILES_DIR when that is set.
// Its end-to-end test drives it in tmux.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/program.h"
#include "app/stdmenus.h"
#include "dialogs/chdirdialog.h"
#include "dialogs/filedialog.h"
#include "dialogs/statictext.h"
#include "menus/menus.h"
#include "menus/statusline.h"
#include "terminal/unicode.h"
#include "views/textviewer.h"

using namespace korvane;

namespace {

// Ids handed to the dialogs: Open and Save as share hiFiles, Change dir has its own.
enum : uint8_t { hiFiles = 10, hiDirs = 11 };

class TFilesApp : public TApplication {
public:
    // Show writes through text_, so the label is created and inserted before the first message.
    TFilesApp()
    {
        InitViews();
        // Rows 17 to 22 of the desktop; Open ends its viewer windows at row 17, so they do not
        // cover the messages.
        status_ = new TWindow(TRect(0, 17, 80, 23), u"Status", wnNoNumber);
        status_->Flags = 0;
        text_ = new TStaticText(TRect(2, 1, 78, 5), u"");
        status_->Insert(text_);
        Desktop->Insert(status_);
        Show(u"Ready in " + DisplayName(CurrentDirectory()));
    }

    void InitMenuBar() override
    {
        TRect r = GetExtent();
        r.B.Y = r.A.Y + 1;
        MenuBar = new TMenuBar(r, NewMenu(NewSubMenu(u"~F~ile", hcNoContext, NewMenu(StdFileMenuItems(nullptr)),
                                                     nullptr)));
    }

    void InitStatusLine() override
    {
        TRect r = GetExtent();
        // Keeps the bottom row alone: on 25 rows A.Y becomes 24 and B.Y stays 25.
        r.A.Y = r.B.Y - 1;
        StatusLine = new TStatusLine(
            r, NewStatusDef(0, 0xFFFF,
                            NewStatusKey(u"~F3~ Open", kbF3, cmOpen,
                            NewStatusKey(u"~F4~ Save as", kbF4, cmSaveAs,
                            NewStatusKey(u"~F10~ Menu", kbF10, cmMenu,
                            NewStatusKey(u"~Alt-X~ Exit", kbAltX, cmQuit, nullptr)))),
                            nullptr));
    }

    // The base class goes first, and a command it has cleared is no longer evCommand here.
    // Commands that are not in the switch return without being cleared, so the caller can see they
    // were not handled.
    void HandleEvent(TEvent& event) override
    {
        TApplication::HandleEvent(event);
        if (event.What != evCommand)
            return;
        switch (event.Command) {
        case cmOpen: Open(); break;
        case cmSaveAs: SaveAs(); break;
        case cmChangeDir: ChangeDir(); break;
        default: return;
        }
        ClearEvent(event);
    }

private:
    void Open()
    {
        TFileDialogRec rec;
        auto* d = new TFileDialog(u"*", u"Open a file", u"~N~ame", fdOpenButton | fdHelpButton, hiFiles);
        if (ExecuteDialog(d, &rec) == cmCancel) {
            Show(u"Open: cancelled");
            return;
        }
        TRect r = Desktop->GetExtent();
        r.B.Y = 17;
        auto* w = new TWindow(r, DisplayName(rec.Path), wnNoNumber);
        TScrollBar* h = w->StandardScrollBar(sbHorizontal | sbHandleKeyboard);
        TScrollBar* v = w->StandardScrollBar(sbVertical | sbHandleKeyboard);
        TRect inner = w->GetExtent();
        // Leaves the frame uncovered: in a window of 80 by 17 the viewer gets (1,1)-(79,16).
        inner.Grow(-1, -1);
        auto* viewer = new TTextViewer(inner, h, v);
        w->Insert(viewer);
        const bool ok = viewer->OpenFile(rec.Path);
        // The window is inserted even when the file could not be read; only the message differs.
        InsertWindow(w);
        Show((ok ? u"Opened " : u"Open: cannot read ") + DisplayName(rec.Path));
    }

    void SaveAs()
    {
        TFileDialogRec rec;
        rec.Name = u"untitled.txt";
        auto* d = new TFileDialog(u"", u"Save file as", u"~N~ame", fdSaveButton, hiFiles);
        if (ExecuteDialog(d, &rec) == cmCancel) {
            Show(u"Save as: cancelled");
            return;
        }
        FILE* f = std::fopen(rec.Path.c_str(), "wb");
        const std::string line = "saved by korvane-files\n";
        const bool ok = f && std::fwrite(line.data(), 1, line.size(), f) == line.size();
        // Buffered bytes may reach the file only at fclose, so a failed close counts as a failed
        // save even after a full fwrite. When fopen failed, f is null, fclose is skipped and ok is
        // already false.
        if (f && std::fclose(f) != 0)
            Show(u"Save as: failed " + DisplayName(rec.Path));
        else
            Show((ok ? u"Saved " : u"Save as: failed ") + DisplayName(rec.Path));
    }

    void ChangeDir()
    {
        // The dialog gets no record; the outcome is read back from the process's current
        // directory.
        if (ExecuteDialog(new TChDirDialog(cdHelpButton, hiDirs), nullptr) == cmCancel)
            Show(u"Change dir: cancelled");
        else
            Show(u"Now in " + DisplayName(CurrentDirectory()));
    }

    void Show(const std::u16string& s)
    {
        text_->Text = s;
        text_->DrawView();
    }

    TWindow* status_ = nullptr;
    TStaticText* text_ = nullptr;
};

} // namespace

int main()
{
    // An unset variable keeps the current directory. A failing chdir exits with 2 before
    // InitDrivers has run.
    if (const char* dir = std::getenv("KORVANE_FILES_DIR"); dir && chdir(dir) != 0)
        return 2;
    InitDrivers();
    // A local static is constructed when control gets here, so the views are built after
    // InitDrivers.
    static TFilesApp app;
    app.Run();
    app.Done();
    return 0;
}
