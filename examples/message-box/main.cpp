// message-box: asking the user with message boxes. Ask, Save (F2) asks
// "Save the changes?" with Yes, No and Cancel; Ask, Delete (F3) asks with OK
// and Cancel and shows a number in its text; Ask, Error (F4) has only an
// OK button. Every answer is then shown in a second, informing box: the
// button pressed, or Cancel for Esc and the close icon. Alt+X quits.
#include <korvane/korvane.h>

#include <string>

using namespace korvane;

enum : uint16_t { cmAskSave = 1000, cmAskDelete, cmShowError };

// The command a box returned, by name.
std::u16string AnswerName(uint16_t answer)
{
    switch (answer) {
    case cmYes:
        return u"Yes";
    case cmNo:
        return u"No";
    case cmOK:
        return u"OK";
    default:
        return u"Cancel";
    }
}

class TMessageBoxApp : public TApplication {
public:
    TMessageBoxApp() { InitViews(); }

    void InitMenuBar() override
    {
        TRect r = GetExtent();
        r.B.Y = r.A.Y + 1;
        MenuBar = new TMenuBar(r, NewMenu(
            NewSubMenu(u"~A~sk", hcNoContext, NewMenu(
                NewItem(u"~S~ave...", u"F2", kbF2, cmAskSave, hcNoContext,
                NewItem(u"~D~elete...", u"F3", kbF3, cmAskDelete, hcNoContext,
                NewItem(u"~E~rror...", u"F4", kbF4, cmShowError, hcNoContext,
                NewLine(
                NewItem(u"E~x~it", u"Alt+X", kbAltX, cmQuit, hcNoContext, nullptr)))))),
            nullptr)));
    }

    void InitStatusLine() override
    {
        TRect r = GetExtent();
        r.A.Y = r.B.Y - 1;
        StatusLine = new TStatusLine(r, NewStatusDef(0, 0xFFFF,
            NewStatusKey(u"~F2~ Save", kbF2, cmAskSave,
            NewStatusKey(u"~F3~ Delete", kbF3, cmAskDelete,
            NewStatusKey(u"~F4~ Error", kbF4, cmShowError,
            NewStatusKey(u"~Alt+X~ Exit", kbAltX, cmQuit,
            StdStatusKeys(nullptr))))),
            nullptr));
    }

    void HandleEvent(TEvent& event) override
    {
        TApplication::HandleEvent(event);
        if (event.What != evCommand)
            return;
        uint16_t answer;
        switch (event.Command) {
        case cmAskSave:
            // The low two bits of the flags choose the title ("Confirm"),
            // the others the buttons, always in the order Yes, No, OK,
            // Cancel. A leading character 3 centres a line of the text.
            answer = MessageBox(u"\x03Save the changes?", nullptr, mfConfirmation | mfYesNoCancel);
            break;
        case cmAskDelete: {
            // "%d" takes an integer from the parameter slots.
            const TFormatSlot params[] = {3};
            answer = MessageBox(u"\x03%d files will be deleted.", params, mfWarning | mfOKCancel);
            break;
        }
        case cmShowError:
            // mfInsertInApp centres the box on the whole screen rather than
            // on the desktop.
            answer = MessageBox(u"\x03The disk is nearly full.", nullptr, mfError | mfOKButton | mfInsertInApp);
            break;
        default:
            return;
        }
        ClearEvent(event);
        // The box has been run and freed; only its answer is left. A text
        // without "%" directives shows as it is.
        MessageBox(u"\x03You answered: " + AnswerName(answer) + u".", nullptr, mfInformation | mfOKButton);
    }
};

int main()
{
    // Driven by events alone: the loop waits for input without waking.
    IdleWaitMs = -1;
    TMessageBoxApp app;
    app.Run();
    app.Done();
    return 0;
}
