// dialog: a dialog with controls, and its data read back. Order, Coffee
// (F2) opens a modal dialog with an input line, check boxes, radio buttons
// and OK/Cancel buttons; Tab moves between the controls, Alt+ a label's
// letter jumps to its control, Enter presses OK, Esc cancels. After OK the
// answers are read back into a record with GetData and shown in a message
// box; the next dialog starts from them (SetData). Alt+X quits.
#include <korvane/korvane.h>

#include <string>

using namespace korvane;

enum : uint16_t { cmCoffee = 1000 };

// The dialog's data record: a struct with one member per control that has
// data, in the order the controls are inserted, each of the control's value
// type. Labels and buttons have none.
//  - An input line's value is its text, one std::u16string.
//  - Check boxes and radio buttons hold a uint32_t: the checked items as
//    bits (bit i = item i), the chosen item's index.
// The compiler's own layout (alignment, padding) is the dialog's.
constexpr int32_t kNameLen = 20;
struct TCoffeeData {
    std::u16string name;
    uint32_t extras = 0;
    uint32_t size = 1; // Medium
};

TDialog* NewCoffeeDialog()
{
    auto* d = new TDialog(TRect(0, 0, 44, 13), u"Coffee");
    d->Options |= ofCentered;

    auto* name = new TInputLine(TRect(12, 2, 40, 3), kNameLen);
    d->Insert(name);
    // A label names a control; clicking it or pressing Alt+N selects it.
    d->Insert(new TLabel(TRect(2, 2, 11, 3), u"~N~ame", name));

    // The cluster takes over the list of texts and frees it.
    auto* extras = new TCheckBoxes(TRect(3, 5, 20, 8),
        NewSItem(u"~M~ilk", NewSItem(u"~S~ugar", NewSItem(u"~C~innamon", nullptr))));
    d->Insert(extras);
    d->Insert(new TLabel(TRect(2, 4, 12, 5), u"~E~xtras", extras));

    auto* size = new TRadioButtons(TRect(23, 5, 40, 8),
        NewSItem(u"Sm~a~ll", NewSItem(u"M~e~dium", NewSItem(u"~L~arge", nullptr))));
    d->Insert(size);
    d->Insert(new TLabel(TRect(22, 4, 30, 5), u"S~i~ze", size));

    // bfDefault: Enter presses OK unless another button has the focus. The
    // buttons put their command; a modal dialog ends on cmOK and cmCancel.
    d->Insert(new TButton(TRect(9, 9, 21, 11), u"O~K~", cmOK, bfDefault));
    d->Insert(new TButton(TRect(23, 9, 35, 11), u"Cancel", cmCancel, bfNormal));
    // Each selectable control takes the focus as it is inserted, so Cancel,
    // the last one, has it now; the one after it (wrapping round) is the
    // first, the name.
    d->SelectNext(false);
    return d;
}

// Two centred lines (character 3 centres a line, CR ends one).
std::u16string Describe(const TCoffeeData& data)
{
    const char16_t* extras[] = {u"milk", u"sugar", u"cinnamon"};
    const char16_t* sizes[] = {u"small", u"medium", u"large"};
    std::u16string text = u"\x03" + (data.name.empty() ? u"Somebody" : data.name) + u" gets a ";
    text += data.size < 3 ? sizes[data.size] : u"?";
    text += u" coffee";
    std::u16string with;
    for (uint32_t i = 0; i < 3; ++i)
        if (data.extras & (1u << i))
            with += (with.empty() ? u"with " : u", ") + std::u16string(extras[i]);
    return with.empty() ? text + u"." : text + u"\r\x03" + with + u".";
}

class TDialogApp : public TApplication {
public:
    TDialogApp() { InitViews(); }

    void InitMenuBar() override
    {
        TRect r = GetExtent();
        r.B.Y = r.A.Y + 1;
        MenuBar = new TMenuBar(r, NewMenu(
            NewSubMenu(u"~O~rder", hcNoContext, NewMenu(
                NewItem(u"~C~offee...", u"F2", kbF2, cmCoffee, hcNoContext,
                NewLine(
                NewItem(u"E~x~it", u"Alt+X", kbAltX, cmQuit, hcNoContext, nullptr)))),
            nullptr)));
    }

    void InitStatusLine() override
    {
        TRect r = GetExtent();
        r.A.Y = r.B.Y - 1;
        StatusLine = new TStatusLine(r, NewStatusDef(0, 0xFFFF,
            NewStatusKey(u"~F2~ Coffee", kbF2, cmCoffee,
            NewStatusKey(u"~Alt+X~ Exit", kbAltX, cmQuit,
            StdStatusKeys(nullptr))),
            nullptr));
    }

    void HandleEvent(TEvent& event) override
    {
        TApplication::HandleEvent(event);
        if (event.What == evCommand && event.Command == cmCoffee) {
            ClearEvent(event);
            Order();
        }
    }

private:
    void Order()
    {
        TDialog* d = NewCoffeeDialog();
        // The record must match the controls; a mismatch would make
        // GetData write past it.
        if (d->DataSize() != sizeof(TCoffeeData)) {
            TObject::Free(d);
            MessageBox(u"\x03The record does not fit the dialog.", nullptr, mfError | mfOKButton);
            return;
        }
        // ExecuteDialog loads the dialog from the record (SetData), runs it
        // modally, reads the controls back into the record (GetData) unless
        // it was cancelled, and frees the dialog. The same by hand:
        //   d->SetData(&data_); uint16_t r = Desktop->ExecView(d);
        //   if (r != cmCancel) d->GetData(&data_); TObject::Free(d);
        TCoffeeData data = data_;
        if (ExecuteDialog(d, &data) == cmOK) {
            data_ = data;
            MessageBox(Describe(data_), nullptr, mfInformation | mfOKButton);
        }
    }

    TCoffeeData data_; // the last order, to start the next dialog from
};

int main()
{
    // Driven by events alone: the loop waits for input without waking.
    IdleWaitMs = -1;
    TDialogApp app;
    app.Run();
    app.Done();
    return 0;
}
