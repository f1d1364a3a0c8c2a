// korvane-gallery: one control or window kind per run, for the pictures of
// docs/gallery.md, which scripts/screenshots takes in xterm.
//
//   korvane-gallery --list     the scenes: name, columns, rows, title
//   korvane-gallery <scene>    shows that scene; Alt+X quits
//
// The code of each scene, from its "scene:" line to its "end" line, is what
// docs/gallery.md shows under its picture.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <korvane/korvane.h>

using namespace korvane;

namespace {

enum : uint16_t { cmShowMessage = 1200 };

// ---- Scenes ----

// scene: frames
void Frames()
{
    auto* passive = new TWindow(TRect(1, 1, 28, 9), u"Passive", 1);
    auto* dragged = new TWindow(TRect(56, 1, 83, 9), u"Dragged", 3);
    auto* active = new TWindow(TRect(28, 2, 55, 10), u"Active", 2);
    Desktop->Insert(passive);
    Desktop->Insert(dragged);
    dragged->SetState(sfDragging, true); // as while it is moved
    Desktop->Insert(active);             // the last one inserted is active
}
// end

// scene: buttons
void Buttons()
{
    auto* d = new TDialog(TRect(0, 0, 46, 8), u"Buttons");
    d->Options |= ofCentered;
    d->Insert(new TButton(TRect(2, 2, 14, 4), u"~O~K", cmOK, bfDefault));
    d->Insert(new TButton(TRect(16, 2, 28, 4), u"~H~elp", cmHelp, bfNormal));
    d->Insert(new TButton(TRect(30, 2, 44, 4), u"~D~isabled", 150, bfNormal));
    d->Insert(new TButton(TRect(16, 5, 28, 7), u"Cancel", cmCancel, bfNormal));
    DisableCommands({150}); // commands below 256 can be disabled
    d->SelectNext(false);
    Desktop->Insert(d);
}
// end

// scene: checkboxes
void CheckBoxes()
{
    auto* d = new TDialog(TRect(0, 0, 40, 8), u"Check boxes");
    d->Options |= ofCentered;
    auto* boxes = new TCheckBoxes(TRect(3, 2, 37, 6),
        NewSItem(u"~B~old", NewSItem(u"~I~talic", NewSItem(u"~U~nderline",
        NewSItem(u"~S~trike-through", nullptr)))));
    boxes->Value = 0b0101; // bit i: item i checked
    d->Insert(boxes);
    Desktop->Insert(d);
}
// end

// scene: radiobuttons
void RadioButtons()
{
    auto* d = new TDialog(TRect(0, 0, 40, 7), u"Radio buttons");
    d->Options |= ofCentered;
    auto* size = new TRadioButtons(TRect(3, 2, 37, 5),
        NewSItem(u"~S~mall", NewSItem(u"~M~edium", NewSItem(u"~L~arge", nullptr))));
    size->Value = 1; // the chosen item's index
    d->Insert(size);
    Desktop->Insert(d);
}
// end

// scene: inputline
void InputLines()
{
    auto* d = new TDialog(TRect(0, 0, 46, 7), u"Input lines");
    d->Options |= ofCentered;
    auto* name = new TInputLine(TRect(12, 2, 43, 3), 40);
    d->Insert(name);
    d->Insert(new TLabel(TRect(2, 2, 11, 3), u"~N~ame", name));
    auto* city = new TInputLine(TRect(12, 4, 43, 5), 40);
    d->Insert(city);
    d->Insert(new TLabel(TRect(2, 4, 11, 5), u"~C~ity", city));
    std::u16string text = u"Ada Lovelace";
    name->SetData(&text);
    text = u"東京 Tōkyō";
    city->SetData(&text);
    city->SelectAll(true); // the whole text selected, as after Tab
    Desktop->Insert(d);
}
// end

// scene: listbox
void ListBox()
{
    auto* d = new TDialog(TRect(0, 0, 40, 11), u"List box");
    d->Options |= ofCentered;
    auto* bar = new TScrollBar(TRect(35, 2, 36, 9));
    d->Insert(bar);
    auto* list = new TListBox(TRect(3, 2, 35, 9), 2, bar);
    d->Insert(list);
    auto* items = new TUnicodeStringCollection(16, 8);
    const char16_t* names[] = {u"Apple", u"Banana", u"Cherry", u"Damson", u"Elder",
                               u"Fig", u"Grape", u"林檎", u"Kiwi", u"Lemon", u"Mango",
                               u"Nectarine", u"Olive", u"Peach", u"Quince", u"Зебра"};
    for (int32_t i = 0; i < 16; ++i)
        items->AtInsert(i, names[i]); // by position: the order stays
    list->NewList(items);             // the list box frees the collection
    list->FocusItem(3);
    Desktop->Insert(d);
}
// end

// scene: scrollbars
void ScrollBars()
{
    auto* w = new TWindow(TRect(0, 0, 40, 11), u"Scroll bars", 1);
    w->Options |= ofCentered;
    TScrollBar* v = w->StandardScrollBar(sbVertical | sbHandleKeyboard);
    TScrollBar* h = w->StandardScrollBar(sbHorizontal | sbHandleKeyboard);
    v->SetParams(30, 0, 100, 10, 1); // value, range, page and arrow steps
    h->SetParams(70, 0, 100, 10, 1);
    Desktop->Insert(w);
}
// end

// scene: tabs
void Tabs()
{
    auto* d = new TDialog(TRect(0, 0, 50, 12), u"Tabbed view");
    d->Options |= ofCentered;
    auto* colour = new TRadioButtons(TRect(3, 3, 24, 6),
        NewSItem(u"~R~ed", NewSItem(u"~G~reen", NewSItem(u"~B~lue", nullptr))));
    auto* name = new TInputLine(TRect(3, 3, 40, 4), 30);
    auto* tab = new TTab(TRect(1, 1, 49, 9),
        NewTabDef(u"~C~olour", colour, NewTabItem(colour, nullptr),
        NewTabDef(u"~N~ame", name, NewTabItem(name, nullptr),
        NewTabDef(u"~О~пции", nullptr, nullptr, nullptr))));
    d->Insert(tab);
    d->Insert(new TButton(TRect(19, 9, 31, 11), u"O~K~", cmOK, bfDefault));
    d->SelectNext(false);
    Desktop->Insert(d);
}
// end

// scene: history
void History()
{
    auto* d = new TDialog(TRect(0, 0, 46, 11), u"History");
    d->Options |= ofCentered;
    auto* line = new TInputLine(TRect(3, 2, 40, 3), 40);
    d->Insert(line);
    d->Insert(new THistory(TRect(40, 2, 43, 3), line, 7)); // list 7
    for (const char16_t* s : {u"/etc/hosts", u"~/notes.txt", u"/usr/share/dict"})
        HistoryAdd(7, s); // the newest last
    Desktop->Insert(d);
    TEvent down{};
    down.What = evKeyDown;
    down.KeyCode = kbDown; // Down on the line opens its list
    Application->PutEvent(down);
}
// end

// scene: msgbox
void MessageBoxScene()
{
    // Shown by the application's HandleEvent, once the event loop runs:
    //   TFormatSlot args[] = {3};
    //   MessageBox(u"Delete %d files?", args, mfConfirmation | mfYesNoCancel);
    TEvent show{};
    show.What = evCommand;
    show.Command = cmShowMessage;
    Application->PutEvent(show);
}
// end

// scene: editor
void Editor()
{
    auto* w = new TWindow(TRect(0, 0, 60, 14), u"notes.txt", 1);
    w->Options |= ofCentered;
    TScrollBar* v = w->StandardScrollBar(sbVertical | sbHandleKeyboard);
    auto* h = new TScrollBar(TRect(18, 13, 58, 14)); // room for the indicator
    h->Options |= ofPostProcess;
    w->Insert(h);
    auto* indicator = new TIndicator(TRect(2, 13, 16, 14));
    w->Insert(indicator);
    auto* editor = new TEditor(TRect(1, 1, 59, 13), h, v, indicator);
    w->Insert(editor);
    const std::string text = "Shopping\n\n- bread, butter\n- 林檎 (apples)\n- coffee\n\n"
                             "Call the plumber on Tuesday.\n";
    editor->SetText(text); // UTF-8 bytes; positions are byte offsets
    const size_t start = text.find("bread");
    editor->SetSelection(start, start + 13); // "bread, butter"
    Desktop->Insert(w);
}
// end

// scene: filedialog
void FileDialog()
{
    // Every file of the current directory, with Open, Cancel and Help.
    auto* d = new TFileDialog(u"*", u"Open a file", u"~N~ame", fdOpenButton | fdHelpButton, 10);
    Desktop->Insert(d);
}
// end

struct TScene {
    const char* Name;
    int Columns, Rows;
    const char* Title;
    void (*Build)();
};
// Each terminal leaves room around the window for its shadow.
const TScene Scenes[] = {
    {"frames", 85, 12, "Frames: passive, active and being dragged", Frames},
    {"buttons", 50, 10, "Buttons: default, normal, disabled", Buttons},
    {"checkboxes", 44, 10, "Check boxes", CheckBoxes},
    {"radiobuttons", 44, 9, "Radio buttons", RadioButtons},
    {"inputline", 50, 9, "Input lines, one with a selection", InputLines},
    {"listbox", 44, 13, "A list box with its scroll bar", ListBox},
    {"scrollbars", 44, 13, "Scroll bars, vertical and horizontal", ScrollBars},
    {"tabs", 54, 14, "The tabbed view", Tabs},
    {"history", 50, 13, "A history list, opened with Down", History},
    {"msgbox", 50, 13, "A message box", MessageBoxScene},
    {"editor", 64, 16, "An editor in a window, with a selection and its indicator", Editor},
    {"filedialog", 62, 22, "The file dialog", FileDialog},
};

// No menu bar and no status line: the desktop takes the whole screen.
class TGalleryApp : public TApplication {
public:
    explicit TGalleryApp(const TScene& scene)
    {
        InitViews();
        scene.Build();
    }
    void InitMenuBar() override {}
    void InitStatusLine() override {}

    void HandleEvent(TEvent& event) override
    {
        TApplication::HandleEvent(event);
        if (event.What == evKeyDown && event.KeyCode == kbAltX) {
            EndModal(cmQuit);
            ClearEvent(event);
        } else if (event.What == evCommand && event.Command == cmShowMessage) {
            ClearEvent(event);
            TFormatSlot args[] = {3};
            MessageBox(u"Delete %d files?", args, mfConfirmation | mfYesNoCancel);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const TScene& s : Scenes)
            std::printf("%s %d %d %s\n", s.Name, s.Columns, s.Rows, s.Title);
        return 0;
    }
    for (const TScene& s : Scenes)
        if (argc == 2 && std::strcmp(argv[1], s.Name) == 0) {
            TGalleryApp app(s);
            app.Run();
            app.Done();
            return 0;
        }
    std::fprintf(stderr, "usage: korvane-gallery --list | <scene>\n");
    return 2;
}
