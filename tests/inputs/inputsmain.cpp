// The input test program: a dialog whose input line takes only the numbers
// 1 to 100 (beside a numeric line for 0 to 10), a dialog whose input line
// remembers what was typed into it, and an input box, each opened from the
// status line. A window on the desktop shows how each one ended and with
// which text. Its end-to-end test drives it in tmux.
#include <string>

#include "app/inputbox.h"
#include "app/program.h"
#include "dialogs/button.h"
#include "dialogs/dialog.h"
#include "dialogs/filtervalidator.h"
#include "dialogs/history.h"
#include "dialogs/inputline.h"
#include "dialogs/inputlong.h"
#include "dialogs/label.h"
#include "dialogs/statictext.h"
#include "menus/menus.h"
#include "menus/statusline.h"

using namespace korvane;

namespace {

// Commands above 255 are always enabled, so these three need no change to the command set.
enum : uint16_t {
    cmRangeDialog = 1001,
    cmHistoryDialog = 1002,
    cmInputBox = 1003,
};

const uint16_t hiNames = 1;

std::u16string Ending(uint16_t command)
{
    switch (command) {
    case cmOK: return u"OK";
    case cmCancel: return u"Cancel";
    default: return u"?";
    }
}

// to_string yields ASCII digits and perhaps a minus sign, so widening char by char gives valid
// UTF-16.
std::u16string Decimal(int32_t v)
{
    const std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

// Two buttons of 10 columns with a gap of 2 take 22, hence half the width minus 11: a dialog of 50
// columns gets them at 14-24 and 26-36.
void AddButtons(TDialog* d, int32_t y)
{
    const int32_t x = d->Size.X / 2 - 11;
    d->Insert(new TButton(TRect(x, y, x + 10, y + 2), u"O~K~", cmOK, bfDefault));
    d->Insert(new TButton(TRect(x + 12, y, x + 22, y + 2), u"Cancel", cmCancel, bfNormal));
}

class TInputsApp : public TApplication {
public:
    TInputsApp()
    {
        InitViews();
        results_ = new TWindow(TRect(2, 15, 62, 21), u"Results", wnNoNumber);
        results_->Flags = 0;
        text_ = new TStaticText(TRect(2, 1, 58, 5), u"");
        results_->Insert(text_);
        Desktop->Insert(results_);
        ShowResults();
    }

    void InitStatusLine() override
    {
        TRect r = GetExtent();
        r.A.Y = r.B.Y - 1;
        StatusLine = new TStatusLine(
            r, NewStatusDef(0, 0xFFFF,
                            NewStatusKey(u"~F2~ Range", kbF2, cmRangeDialog,
                            NewStatusKey(u"~F3~ History", kbF3, cmHistoryDialog,
                            NewStatusKey(u"~F4~ Input box", kbF4, cmInputBox,
                            NewStatusKey(u"~Alt-X~ Exit", kbAltX, cmQuit, nullptr)))),
                            nullptr));
    }

    // Runs after the base class, so it sees only the commands that class left. Each dialog runs to
    // its end before the event is cleared.
    void HandleEvent(TEvent& event) override
    {
        TApplication::HandleEvent(event);
        if (event.What != evCommand)
            return;
        switch (event.Command) {
        case cmRangeDialog: RangeDialog(); break;
        case cmHistoryDialog: HistoryDialog(); break;
        case cmInputBox: InputBoxRun(); break;
        default: return;
        }
        ClearEvent(event);
    }

private:
    // GetData gets just the address of this struct, so the fields must match the records of the
    // dialog's two lines in type and order: the text first, the number second.
    struct TRangeData {
        std::u16string value;
        int32_t count;
    };

    void RangeDialog()
    {
        TDialog* d = new TDialog(TRect(15, 2, 65, 12), u"Range");
        auto* value = new TInputLine(TRect(20, 2, 32, 3), 10);
        value->SetValidator(new TRangeValidator(1, 100));
        d->Insert(value);
        d->Insert(new TLabel(TRect(2, 2, 19, 3), u"~V~alue (1-100)", value));
        auto* count = new TInputLong(TRect(20, 4, 32, 5), 10, 0, 10, ilBlankEqZero);
        d->Insert(count);
        d->Insert(new TLabel(TRect(2, 4, 19, 5), u"~C~ount (0-10)", count));
        AddButtons(d, 7);
        d->SelectNext(false);
        // ExecView returns the command that ended the dialog. The dialog object lives on until
        // Free, so its data can still be read, after Cancel too.
        const uint16_t result = Desktop->ExecView(d);
        // The value line's record is its text; the count's is the number.
        TRangeData data{u"", 0};
        d->GetData(&data);
        // OK with 50 and 7 typed gives "OK 50 7".
        range_ = Ending(result) + u" " + data.value + u" " + Decimal(data.count);
        TObject::Free(d);
        ShowResults();
    }

    void HistoryDialog()
    {
        TDialog* d = new TDialog(TRect(15, 3, 65, 12), u"History");
        auto* name = new TInputLine(TRect(9, 2, 40, 3), 30);
        d->Insert(name);
        // Sits directly to the right of the line, which ends at column 40, and takes its pointer,
        // so the line is made first.
        d->Insert(new THistory(TRect(40, 2, 43, 3), name, hiNames));
        d->Insert(new TLabel(TRect(2, 2, 8, 3), u"~N~ame", name));
        AddButtons(d, 6);
        d->SelectNext(false);
        const uint16_t result = Desktop->ExecView(d);
        // The line was inserted into the dialog, so its text is copied out before the dialog is
        // freed.
        history_ = Ending(result) + u" " + name->Data;
        TObject::Free(d);
        ShowResults();
    }

    void InputBoxRun()
    {
        // boxText_ is a member, so it outlives a run and is handed to the next one; the first run
        // starts from "first".
        const uint16_t result = InputBox(u"Input box", u"~T~ext", boxText_, 40);
        box_ = Ending(result) + u" " + boxText_;
        ShowResults();
    }

    void ShowResults()
    {
        // All three results are rebuilt each time; one whose dialog has not run yet is empty.
        text_->Text = u"Range: " + range_ + u"\rHistory: " + history_ + u"\rInput box: " + box_;
        text_->DrawView();
    }

    TWindow* results_ = nullptr;
    TStaticText* text_ = nullptr;
    std::u16string range_, history_, box_;
    std::u16string boxText_ = u"first";
};

} // namespace

int main()
{
    InitDrivers();
    // A local static is constructed on reaching this line, which puts the building of the views
    // after InitDrivers.
    static TInputsApp app;
    app.Run();
    app.Done();
    return 0;
}
