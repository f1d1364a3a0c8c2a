// contacts: a small address book, the shape of a real application.
//
//   contacts [FILE]     (default: ~/.korvane-contacts.tsv)
//
// The list fills the desktop and refits when the terminal is resized. Ins
// (or the New button) adds a contact, Enter, Space, a double click or F4
// edits the one in focus, Del deletes it after asking; the buttons answer to
// their letters too, as in any dialog; Alt+X saves (when something
// changed) and quits. The status line counts the contacts and a clock runs
// at the right of the menu bar.
//
// What it shows:
//  - commands bound to callbacks (OnCommand) instead of a switch in
//    HandleEvent, and a button with a press callback (OnPress);
//  - typed texts: Format checks "%s" and "%d" against their arguments
//    while compiling, and message boxes show a text as it stands;
//  - UTF-8 at the edges: the file is UTF-8, the input lines take and give
//    UTF-8 (SetTextUtf8, TextUtf8);
//  - validators on input lines; a live status text from HintFunction; a
//    clock from a periodic timer (SetTimer, cmTimerExpired);
//  - a loop that waits for events without waking at rest (IdleWaitMs = -1).
#include <korvane/korvane.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>

#include "store.h"

using namespace korvane;

// Commands below 256 can be disabled: Edit and Delete grey out (menu,
// status line, buttons) while the list is empty. New is always on.
enum : uint16_t {
    cmEditContact = 101,
    cmDeleteContact = 102,
    cmNewContact = 1001,
    cmClearFields = 1002,
};

// ---- The list ------------------------------------------------------------------

// A column of the list: the text padded to a width in cells. Format's
// widths count UTF-16 code units, which a name in wide characters (or
// with combining accents) would throw out of line.
std::u16string Column(const std::string& text, int cells)
{
    std::u16string s = FromUtf8(text);
    const int width = TView::TextWidth(s);
    if (width < cells)
        s.append(size_t(cells - width), u' ');
    return s;
}

std::u16string Row(const std::string& name, const std::string& phone, const std::string& email)
{
    return Format(u"%s %s %s", Column(name, 24), Column(phone, 16), email);
}

class TContactList : public TListViewer {
public:
    TContactList(const TRect& bounds, TScrollBar* bar, const TContactStore& store)
        : TListViewer(bounds, 1, nullptr, bar), store_(store)
    {
        GrowMode = gfGrowHiX | gfGrowHiY;
    }

    std::u16string GetText(int32_t item, int32_t) override
    {
        const TContact& c = store_.Contacts()[size_t(item)];
        return Row(c.name, c.phone, c.email);
    }

private:
    const TContactStore& store_;
};

// The window of the list: a dialog, since controls (the list, its scroll
// bar, the buttons) take their colours from a dialog's palette. Modeless,
// without a frame icon to close it, as large as the desktop.
class TContactsWindow : public TDialog {
public:
    TContactsWindow(const TRect& bounds, const TContactStore& store) : TDialog(bounds, "Contacts")
    {
        Flags = 0;
        GrowMode = gfGrowHiX | gfGrowHiY;
        const int w = Size.X, h = Size.Y;
        auto* header = new TStaticText(TRect(3, 1, w - 3, 2), Row("Name", "Phone", "E-mail"));
        header->GrowMode = gfGrowHiX;
        Insert(header);
        auto* bar = new TScrollBar(TRect(w - 3, 2, w - 2, h - 4));
        bar->GrowMode = gfGrowLoX | gfGrowHiX | gfGrowHiY;
        Insert(bar);
        list = new TContactList(TRect(2, 2, w - 3, h - 4), bar, store);
        Insert(list);
        const char* titles[] = {"~N~ew", "~E~dit", "~D~elete"};
        const uint16_t commands[] = {cmNewContact, cmEditContact, cmDeleteContact};
        // Edit is the default button: Enter edits the contact in focus.
        for (int i = 0; i < 3; ++i) {
            auto* b = new TButton(TRect(2 + 14 * i, h - 3, 14 + 14 * i, h - 1), titles[i], commands[i],
                                  i == 1 ? bfDefault : bfNormal);
            b->GrowMode = gfGrowLoY | gfGrowHiY;
            Insert(b);
        }
        list->Select();
    }

    void HandleEvent(TEvent& event) override
    {
        TDialog::HandleEvent(event);
        // Enter or a double click on an item: edit it.
        if (event.What == evBroadcast && event.Command == cmListItemSelected && event.InfoPtr == list) {
            ClearEvent(event);
            TEvent edit;
            edit.What = evCommand;
            edit.Command = cmEditContact;
            PutEvent(edit);
        }
    }

    TContactList* list = nullptr;
};

// ---- The edit dialog ------------------------------------------------------------

// An e-mail address: something, one "@", something with a dot; or nothing.
class TEmailValidator : public TValidator {
public:
    bool IsValid(const std::u16string& text) override
    {
        const size_t at = text.find(u'@');
        return at != std::u16string::npos && at > 0 && text.find(u'@', at + 1) == std::u16string::npos &&
               text.find(u'.', at + 2) != std::u16string::npos && text.back() != u'.';
    }
    bool IsValidInput(std::u16string& text, bool) override { return text.find(u' ') == std::u16string::npos; }
    void Error() override { MessageBox("Not an e-mail address (name@example.org).", mfError | mfOKButton); }
};

// Edits c in a modal dialog; true after OK.
bool EditContact(const char* title, TContact& c)
{
    auto* d = new TDialog(TRect(0, 0, 52, 12), title);
    d->Options |= ofCentered;
    auto* name = new TInputLine(TRect(12, 2, 49, 3), 60);
    auto* phone = new TInputLine(TRect(12, 4, 33, 5), 20);
    // Digits and the signs phone numbers are written with; the validator
    // refuses anything else as it is typed.
    phone->SetValidator(new TFilterValidator(CharSetOf(u"0123456789+-() ")));
    auto* email = new TInputLine(TRect(12, 6, 49, 7), 60);
    email->SetValidator(new TEmailValidator);
    d->Insert(name);
    d->Insert(new TLabel(TRect(2, 2, 11, 3), "~N~ame", name));
    d->Insert(phone);
    d->Insert(new TLabel(TRect(2, 4, 11, 5), "~P~hone", phone));
    d->Insert(email);
    d->Insert(new TLabel(TRect(2, 6, 11, 7), "E-~m~ail", email));
    d->Insert(new TButton(TRect(6, 9, 18, 11), "O~K~", cmOK, bfDefault));
    d->Insert(new TButton(TRect(20, 9, 32, 11), "Cancel", cmCancel, bfNormal));
    auto* clear = new TButton(TRect(34, 9, 46, 11), "C~l~ear", cmClearFields, bfNormal);
    // The dialog does not know cmClearFields: the press comes back from it
    // unhandled and runs this.
    clear->OnPress = [=] {
        for (TInputLine* line : {name, phone, email}) {
            line->SetTextUtf8("");
            line->DrawView();
        }
        name->Select();
    };
    d->Insert(clear);
    name->SetTextUtf8(c.name);
    phone->SetTextUtf8(c.phone);
    email->SetTextUtf8(c.email);
    name->Select();

    bool ok = false;
    for (;;) {
        if (Desktop->ExecView(d) != cmOK)
            break;
        if (name->Data.empty()) {
            MessageBox("A contact needs a name.", mfError | mfOKButton);
            name->Select();
            continue;
        }
        c.name = name->TextUtf8();
        c.phone = phone->TextUtf8();
        c.email = email->TextUtf8();
        ok = true;
        break;
    }
    TObject::Free(d);
    return ok;
}

// ---- The clock --------------------------------------------------------------------

// hh:mm:ss in the menu bar's colours, redrawn by the application's timer.
class TClockView : public TView {
public:
    explicit TClockView(const TRect& bounds) : TView(bounds) { GrowMode = gfGrowLoX | gfGrowHiX; }

    PPalette GetPalette() const override
    {
        static const uint8_t palette[] = {1, 2}; // the menu bar's normal text
        return palette;
    }
    void Draw() override
    {
        const std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        TDrawBuffer b;
        MoveChar(b, 0, u" ", GetColor(1), Size.X);
        MoveStr(b, 1, Format(u"%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec), GetColor(1));
        WriteLine(0, 0, Size.X, 1, b);
    }
};

// ---- The application ----------------------------------------------------------------

class TContactsApp : public TApplication {
public:
    explicit TContactsApp(std::string path) : store_(std::move(path))
    {
        InitViews();
        std::string error;
        if (!store_.Load(error))
            loadError_ = error;

        window_ = new TContactsWindow(Desktop->GetExtent(), store_);
        Desktop->Insert(window_);
        clock_ = new TClockView(TRect(Size.X - 10, 0, Size.X, 1));
        Insert(clock_);

        StatusLine->HintFunction = [this](uint16_t) {
            const size_t n = store_.Contacts().size();
            return n == 1 ? std::u16string(u"1 contact") : Format(u"%d contacts", n);
        };
        OnCommand(cmNewContact, [this] { New(); });
        OnCommand(cmEditContact, [this] { Edit(); });
        OnCommand(cmDeleteContact, [this] { Delete(); });
        OnCommand(cmQuit, [this] { Quit(); });

        // Due at the next whole second, then every second on that grid.
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        clockTimer_ = SetTimer(uint32_t(1000 - ts.tv_nsec / 1000000), 1000);
        Refresh(0);
    }

    void InitMenuBar() override
    {
        TRect r = GetExtent();
        r.B.Y = r.A.Y + 1;
        MenuBar = new TMenuBar(r, NewMenu(
            NewSubMenu("~C~ontacts", hcNoContext, NewMenu(
                NewItem("~N~ew...", "Ins", kbIns, cmNewContact, hcNoContext,
                NewItem("~E~dit...", "F4", kbF4, cmEditContact, hcNoContext,
                NewItem("~D~elete", "Del", kbDel, cmDeleteContact, hcNoContext,
                NewLine(
                NewItem("E~x~it", "Alt+X", kbAltX, cmQuit, hcNoContext, nullptr)))))),
            nullptr)));
    }

    void InitStatusLine() override
    {
        TRect r = GetExtent();
        r.A.Y = r.B.Y - 1;
        StatusLine = new TStatusLine(r, NewStatusDef(0, 0xFFFF,
            NewStatusKey("~Alt+X~ Exit", kbAltX, cmQuit,
            NewStatusKey("~Ins~ New", kbIns, cmNewContact,
            NewStatusKey("~F4~ Edit", kbF4, cmEditContact,
            NewStatusKey("~Del~ Delete", kbDel, cmDeleteContact,
            StdStatusKeys(nullptr))))),
            nullptr));
    }

    void HandleEvent(TEvent& event) override
    {
        TApplication::HandleEvent(event);
        if (event.What == evBroadcast && event.Command == cmTimerExpired && event.Id == clockTimer_)
            clock_->DrawView();
    }

    void Run() override
    {
        if (!loadError_.empty())
            MessageBox(Format(u"Cannot read %s: %s", store_.Path(), loadError_), mfError | mfOKButton);
        TApplication::Run();
    }

private:
    // The list, the count in the status line and the commands that need an
    // item, after a change; focus on item.
    void Refresh(int item)
    {
        const int n = int(store_.Contacts().size());
        window_->list->SetRange(n);
        if (n > 0)
            window_->list->FocusItemNum(item);
        window_->list->DrawView();
        if (n > 0)
            EnableCommands({cmEditContact, cmDeleteContact});
        else
            DisableCommands({cmEditContact, cmDeleteContact});
        StatusLine->DrawView();
    }

    int Focused() const
    {
        const int n = int(store_.Contacts().size());
        return n == 0 ? -1 : std::min(window_->list->Focused, n - 1);
    }

    void New()
    {
        TContact c;
        if (EditContact("New contact", c))
            Refresh(store_.Add(std::move(c)));
    }

    void Edit()
    {
        const int i = Focused();
        if (i < 0)
            return;
        TContact c = store_.Contacts()[size_t(i)];
        if (EditContact("Edit contact", c))
            Refresh(store_.Replace(i, std::move(c)));
    }

    void Delete()
    {
        const int i = Focused();
        if (i < 0)
            return;
        const std::string& name = store_.Contacts()[size_t(i)].name;
        if (MessageBox(Format(u"\x03" u"Delete %s?", name), mfConfirmation | mfYesButton | mfNoButton) != cmYes)
            return;
        store_.Remove(i);
        Refresh(i);
    }

    // Saves when something changed; a failed save asks before quitting.
    void Quit()
    {
        std::string error;
        if (!store_.Modified() || store_.Save(error)) {
            EndModal(cmQuit);
            return;
        }
        if (MessageBox(Format(u"Cannot save %s: %s. Quit all the same?", store_.Path(), error),
                       mfError | mfYesButton | mfNoButton) == cmYes)
            EndModal(cmQuit);
    }

    TContactStore store_;
    std::string loadError_;
    TContactsWindow* window_ = nullptr;
    TClockView* clock_ = nullptr;
    uint32_t clockTimer_ = 0;
};

std::string DefaultPath()
{
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) + "/.korvane-contacts.tsv" : std::string("contacts.tsv");
}

int main(int argc, char** argv)
{
    // Events and timers drive everything: the loop waits without waking.
    IdleWaitMs = -1;
    TContactsApp app(argc > 1 ? argv[1] : DefaultPath());
    app.Run();
    app.Done();
    return 0;
}
