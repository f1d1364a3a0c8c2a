/*
 * Answers the questions an editor asks by running the matching dialog or message box.
 * StdEditorDialog switches on the question and casts info to the type that question carries, so a
 * caller must pair the two correctly. Find and replace share one path: FindDialog builds the
 * controls, ExecFindDialog finds them again through ControlsOf, fills them from the record, runs
 * the dialog and copies the entries back. That lookup rests on insertion order, and the check box
 * order must match the bits in BoxesFromOptions and OptionsFromBoxes.
 */
#include "app/editdialogs.h"

#include <string>
#include <vector>

#include "app/desktop.h"
#include "app/inputbox.h"
#include "app/msgbox.h"
#include "app/program.h"
#include "dialogs/button.h"
#include "dialogs/cluster.h"
#include "dialogs/dialog.h"
#include "dialogs/filedialog.h"
#include "dialogs/inputline.h"
#include "dialogs/label.h"
#include "dialogs/sitem.h"
#include "terminal/unicode.h"
#include "views/textlayout.h"

namespace korvane {

namespace {

// The history of the save-as dialog's name line.
const uint8_t hiSaveAs = 22;

// A text shown as it stands: a "%" in a file name is no format directive.
uint16_t Box(const std::u16string& text, uint16_t flags)
{
    std::u16string msg;
    // Each percent sign is doubled, so a file called 50%.txt is passed on as 50%%.txt.
    for (char16_t c : text) {
        msg += c;
        if (c == u'%')
            msg += u'%';
    }
    return MessageBox(msg, nullptr, flags);
}

std::u16string NameOf(const std::string& path) { return path.empty() ? u"Untitled" : DecodeBytes(path); }

// The controls of a find or replace dialog, in insertion order.
struct TFindControls {
    TInputLine* find = nullptr;
    // Stays null for a find dialog, which has only one input line.
    TInputLine* replace = nullptr;
    TCheckBoxes* options = nullptr;
};

TDialog* FindDialog(bool replace)
{
    TDialog* d = new TDialog(TRect(0, 0, 40, replace ? 16 : 11), replace ? u"Replace" : u"Find");
    d->Options |= ofCentered;
    // Must be inserted before the replacement line, because ControlsOf takes the first input line
    // it meets as the search text.
    TInputLine* find = new TInputLine(TRect(3, 3, 37, 4), 255);
    d->Insert(find);
    d->Insert(new TLabel(TRect(2, 2, 20, 3), u"~T~ext to find", find));
    int y = 5;
    if (replace) {
        TInputLine* with = new TInputLine(TRect(3, 6, 37, 7), 255);
        d->Insert(with);
        d->Insert(new TLabel(TRect(2, 5, 20, 6), u"~N~ew text", with));
        y = 8;
    }
    // The item order fixes the bit values 1, 2, 4 and 8 used by the two option converters; a new
    // item belongs at the end, with a bit added to both.
    TSItem* items = replace ? NewSItem(u"~C~ase sensitive",
                                       NewSItem(u"~W~hole words only",
                                                NewSItem(u"~P~rompt on replace", NewSItem(u"~R~eplace all", nullptr))))
                            : NewSItem(u"~C~ase sensitive", NewSItem(u"~W~hole words only", nullptr));
    d->Insert(new TCheckBoxes(TRect(3, y, 37, y + (replace ? 4 : 2)), items));
    const int by = d->Size.Y - 3;
    d->Insert(new TButton(TRect(8, by, 18, by + 2), u"O~K~", cmOK, bfDefault));
    d->Insert(new TButton(TRect(22, by, 32, by + 2), u"Cancel", cmCancel, bfNormal));
    d->SelectNext(false);
    return d;
}

TFindControls ControlsOf(TDialog* d)
{
    // The children from the back (the first inserted) to the front.
    std::vector<TView*> views;
    // The walk runs from front to back, and inserting at the beginning of the vector reverses it.
    for (TView* v = d->First(); v; v = v->NextView()) {
        views.insert(views.begin(), v);
        if (v == d->Last)
            break;
    }
    TFindControls c;
    for (TView* v : views) {
        // The first input line goes to find and the next to replace; labels and buttons match
        // neither cast and are passed over.
        if (auto* line = dynamic_cast<TInputLine*>(v))
            (c.find ? c.replace : c.find) = line;
        else if (auto* boxes = dynamic_cast<TCheckBoxes*>(v))
            c.options = boxes;
    }
    return c;
}

// Check box bits of the dialogs, in their order.
uint32_t BoxesFromOptions(uint16_t o)
{
    // Case sensitive together with replace all gives 1 | 8 = 9. A find dialog has no boxes for 4
    // and 8, yet those bits are still loaded into its Value.
    return ((o & efCaseSensitive) ? 1 : 0) | ((o & efWholeWordsOnly) ? 2 : 0) | ((o & efPromptOnReplace) ? 4 : 0) |
           ((o & efReplaceAll) ? 8 : 0);
}

uint16_t OptionsFromBoxes(uint32_t v)
{
    // Starts from zero, so option bits other than these four do not survive an accepted dialog.
    return uint16_t(((v & 1) ? efCaseSensitive : 0) | ((v & 2) ? efWholeWordsOnly : 0) |
                    ((v & 4) ? efPromptOnReplace : 0) | ((v & 8) ? efReplaceAll : 0));
}

} // namespace

TDialog* CreateFindDialog() { return FindDialog(false); }
TDialog* CreateReplaceDialog() { return FindDialog(true); }

// Takes over d and frees it on either outcome, so the caller must not use it afterwards. d has to
// contain an input line and check boxes, as the dialogs from the two Create functions do.
uint16_t ExecFindDialog(TDialog* d, TFindDialogRec& rec)
{
    const TFindControls c = ControlsOf(d);
    c.find->SetData(&rec.Find);
    if (c.replace)
        c.replace->SetData(&rec.Replace);
    c.options->Value = BoxesFromOptions(rec.Options);
    // Without a desktop the dialog counts as cancelled, and rec stays as it was.
    const uint16_t result = Desktop ? Desktop->ExecView(d) : cmCancel;
    if (result != cmCancel) {
        // The entries are copied out here because the controls go away with the dialog below.
        rec.Find = c.find->Data;
        if (c.replace)
            rec.Replace = c.replace->Data;
        rec.Options = OptionsFromBoxes(c.options->Value);
    }
    TObject::Free(d);
    return result;
}

uint16_t StdEditorDialog(int dialog, void* info)
{
    switch (dialog) {
    case edReadError: {
        const auto* e = static_cast<TEditorFileError*>(info);
        return Box(u"Cannot read " + NameOf(e->Path) + u": " + DecodeBytes(e->Reason) + u".", mfError | mfOKButton);
    }
    case edWriteError: {
        const auto* e = static_cast<TEditorFileError*>(info);
        return Box(u"Cannot save " + NameOf(e->Path) + u": " + DecodeBytes(e->Reason) + u".", mfError | mfOKButton);
    }
    case edSaveModify:
        return Box(u"Save changes?\r\r" + NameOf(*static_cast<std::string*>(info)),
                   mfConfirmation | mfYesButton | mfNoButton | mfCancelButton);
    case edChangedOnDisk:
        return Box(NameOf(*static_cast<std::string*>(info)) + u" has changed on disk. Overwrite it?",
                   mfWarning | mfYesButton | mfNoButton);
    case edSaveAs: {
        // In the file's directory with its name suggested; the dialog asks
        // before it lets a file be replaced.
        if (!Application)
            return cmCancel;
        auto* path = static_cast<std::string*>(info);
        // A relative name is resolved against the current directory first, so that both the
        // directory and the base name can be split from it. An empty path stays empty and suggests
        // nothing.
        const std::string full = path->empty() ? std::string() : ResolvePath(CurrentDirectory(), *path, HomeDirectory());
        TFileDialogRec rec;
        if (!full.empty())
            rec.Name = DecodeBytes(BaseName(full));
        auto* d = new TFileDialog(u"", u"Save file as", u"~N~ame", fdSaveButton, hiSaveAs,
                                  full.empty() ? std::string() : ParentPath(full));
        const uint16_t result = Application->ExecuteDialog(d, &rec);
        // The editor's path is written only on acceptance, so cancelling keeps the old name.
        if (result != cmCancel)
            *path = rec.Path;
        return result;
    }
    case edFind:
        return ExecFindDialog(CreateFindDialog(), *static_cast<TFindDialogRec*>(info));
    case edReplace:
        return ExecFindDialog(CreateReplaceDialog(), *static_cast<TFindDialogRec*>(info));
    case edReplacePrompt: {
        // Above or below the match, so that it stays in sight.
        const TPoint where = *static_cast<TPoint*>(info);
        TRect r(0, 0, 40, 7);
        // Without a desktop a screen of 80 by 25 is assumed.
        const int32_t h = Desktop ? Desktop->Size.Y : 25;
        const int32_t w = Desktop ? Desktop->Size.X : 80;
        // The box is 7 rows high and leaves one row free beside the match. With 25 rows, a match
        // in row 10 puts it at row 12; for row 20 the sum 29 does not fit, so it goes to 20 - 8 =
        // 12 and ends at row 18. Row 1 is the highest position.
        r.Move((w - 40) / 2, where.Y + 2 + 7 < h ? where.Y + 2 : std::max(1, where.Y - 8));
        return MessageBoxRect(r, u"Replace this occurrence?", nullptr,
                              mfConfirmation | mfYesButton | mfNoButton | mfCancelButton);
    }
    case edSearchFailed:
        return Box(u"Search string not found.", mfInformation | mfOKButton);
    case edGotoLine:
        return InputBox(u"Go to line", u"~L~ine number", *static_cast<std::u16string*>(info), 12);
    default:
        // An unknown question is answered like a cancelled one.
        return cmCancel;
    }
}

} // namespace korvane
