// The tabbed-view and list-dialog test program. F2 opens a dialog with a
// tabbed view of three pages (titles in Latin, Cyrillic and Chinese); OK
// reads every page's data back and shows it. F3 opens a list dialog over a
// collection of city names: New and Edit ask for a name in a small dialog,
// Delete removes the focused name, the hints on the frame do the same when
// clicked; when the list dialog ends, the names the collection holds are
// shown. Its end-to-end test drives it in tmux.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/program.h"
#include "dialogs/cluster.h"
#include "dialogs/dialog.h"
#include "dialogs/insertfuncs.h"
#include "dialogs/listdlg.h"
#include "dialogs/statictext.h"
#include "dialogs/tab.h"
#include "menus/menus.h"
#include "menus/statusline.h"

using namespace korvane;

namespace {

enum : uint16_t {
    cmTabs = 1100,
    cmList = 1101,
    cmListNew = 1102,
    cmListEdit = 1103,
};

// Names in the order they were added; the collection frees them.
class TNameList : public TCollection {
public:
    TNameList() : TCollection(8, 8) {}
    ~TNameList() override { FreeAll(); }
    void FreeItem(void* item) override { delete static_cast<std::u16string*>(item); }
};

// The tabbed dialog's data record: the values of the pages' views in page
// and item order.
struct TProfile {
    std::u16string name;
    std::u16string city;
    uint32_t styles = 0;
    uint32_t align = 0;
    std::u16string note;
};

// A dialog of static text lines, run until closed.
void ShowLines(const std::u16string& title, const std::vector<std::u16string>& lines)
{
    const int32_t height = int32_t(lines.size()) + 6;
    auto* d = new TDialog(TRect(0, 0, 60, height), title);
    d->Options |= ofCentered;
    std::u16string text;
    for (const std::u16string& line : lines)
        text += line + u"\r";
    d->Insert(new TStaticText(TRect(2, 2, 58, height - 4), text));
    InsertButton(d, 25, height - 3, 10, 2, u"O~K~", cmOK, 0, bfDefault);
    Application->ExecuteDialog(d, nullptr);
}

// Asks for a name; false when cancelled.
bool AskName(const std::u16string& title, std::u16string& name)
{
    auto* d = new TDialog(TRect(0, 0, 44, 9), title);
    d->Options |= ofCentered;
    TInputLine* line = InsertInputLine(d, 3, 3, 38, 60, 0, nullptr);
    InsertLabel(d, 2, 2, u"~N~ame", line);
    InsertButton(d, 9, 6, 10, 2, u"O~K~", cmOK, 0, bfDefault);
    InsertButton(d, 24, 6, 10, 2, u"Cancel", cmCancel, 0, bfNormal);
    line->Select();
    return Application->ExecuteDialog(d, &name) == cmOK;
}

std::u16string Checked(uint32_t bits, const std::vector<std::u16string>& names)
{
    std::u16string s;
    for (size_t i = 0; i < names.size(); ++i)
        if (bits & (1u << i))
            s += (s.empty() ? u"" : u", ") + names[i];
    return s.empty() ? u"-" : s;
}

class TTabsApp : public TApplication {
public:
    TTabsApp()
    {
        InitViews();
        for (const char16_t* name : {u"Berlin", u"Praha", u"Москва", u"東京", u"Αθήνα"})
            names_->Insert(new std::u16string(name));
    }
    ~TTabsApp() override { TObject::Free(names_); }

    void InitStatusLine() override
    {
        TRect r = GetExtent();
        r.A.Y = r.B.Y - 1;
        StatusLine = new TStatusLine(
            r, NewStatusDef(0, 0xFFFF,
                            NewStatusKey(u"~F2~ Tabbed dialog", kbF2, cmTabs,
                            NewStatusKey(u"~F3~ List dialog", kbF3, cmList,
                            NewStatusKey(u"~Alt-X~ Exit", kbAltX, cmQuit, nullptr))),
                            nullptr));
    }

    void HandleEvent(TEvent& event) override
    {
        TApplication::HandleEvent(event);
        if (event.What != evCommand)
            return;
        switch (event.Command) {
        case cmTabs:
            ClearEvent(event);
            RunTabs();
            break;
        case cmList:
            ClearEvent(event);
            RunList();
            break;
        case cmListNew: {
            ClearEvent(event);
            std::u16string name;
            if (AskName(u"New city", name) && !name.empty())
                names_->Insert(new std::u16string(name));
            break;
        }
        case cmListEdit:
            // The focused name, edited where it stands.
            if (auto* name = static_cast<std::u16string*>(event.InfoPtr)) {
                std::u16string text = *name;
                if (AskName(u"Edit city", text) && !text.empty())
                    *name = text;
            }
            ClearEvent(event);
            break;
        default:
            break;
        }
    }

private:
    TNameList* names_ = new TNameList;

    void RunTabs()
    {
        auto* d = new TDialog(TRect(0, 0, 62, 19), u"Profile");
        d->Options |= ofCentered;

        TInputLine* name = new TInputLine(TRect(12, 3, 44, 4), 40);
        TInputLine* city = new TInputLine(TRect(12, 5, 44, 6), 40);
        auto* styles = new TCheckBoxes(TRect(2, 4, 24, 7),
                                       NewSItem(u"~Ж~ирный", NewSItem(u"~К~урсив", NewSItem(u"~Ч~ерта", nullptr))));
        auto* align = new TRadioButtons(TRect(27, 4, 48, 7),
                                        NewSItem(u"~Л~ево", NewSItem(u"~Ц~ентр", NewSItem(u"~В~право", nullptr))));
        TInputLine* note = new TInputLine(TRect(12, 3, 50, 4), 40);
        TTabDef* pages = NewTabDef(
            u"~G~eneral", name,
            NewTabItem(new TLabel(TRect(2, 3, 9, 4), u"~N~ame", name),
                       NewTabItem(name, NewTabItem(new TLabel(TRect(2, 5, 9, 6), u"~C~ity", city),
                                                   NewTabItem(city, nullptr)))),
            NewTabDef(u"~П~араметры", styles,
                      NewTabItem(new TStaticText(TRect(2, 3, 24, 4), u"Начертание"),
                                 NewTabItem(styles, NewTabItem(new TStaticText(TRect(27, 3, 48, 4), u"Выравнивание"),
                                                               NewTabItem(align, nullptr)))),
                      NewTabDef(u"~中~文设置", note,
                                NewTabItem(new TLabel(TRect(2, 3, 9, 4), u"~备~注", note), NewTabItem(note, nullptr)),
                                nullptr)));
        auto* tab = new TTab(TRect(2, 2, 60, 14), pages);
        d->Insert(tab);
        InsertButton(d, 36, 15, 10, 2, u"O~K~", cmOK, 0, bfDefault);
        InsertButton(d, 48, 15, 10, 2, u"Cancel", cmCancel, 0, bfNormal);
        tab->Select();

        TProfile rec{u"Ada", u"Praha", 1, 0, u"你好"};
        const bool whole = d->DataSize() == sizeof(TProfile);
        if (Application->ExecuteDialog(d, whole ? &rec : nullptr) != cmOK)
            return;
        ShowLines(u"Data read back",
                  {u"Name:  " + rec.name, u"City:  " + rec.city,
                   u"Стиль: " + Checked(rec.styles, {u"Жирный", u"Курсив", u"Черта"}),
                   u"Выравнивание: " + Checked(1u << rec.align, {u"Лево", u"Центр", u"Вправо"}),
                   u"备注:  " + rec.note});
    }

    void RunList()
    {
        auto* box = new TListBox(TRect(0, 0, 30, 8), 1, nullptr);
        box->NewList(names_);
        auto* d = new TListDlg(u"Cities", u"~C~ities", ldNewButton | ldEditButton | ldDelButton | ldAllIcons, box,
                               cmListEdit, cmListNew);
        d->Options |= ofCentered;
        Desktop->ExecView(d);
        // The collection stays with the program.
        box->List = nullptr;
        TObject::Free(d);
        std::u16string held;
        for (int32_t i = 0; i < names_->Count; ++i)
            held += (i ? u", " : u"") + *static_cast<std::u16string*>(names_->At(i));
        ShowLines(u"The collection holds", {held.empty() ? u"(nothing)" : held});
    }
};

} // namespace

int main()
{
    InitDrivers();
    static TTabsApp app;
    app.Run();
    app.Done();
    return 0;
}
