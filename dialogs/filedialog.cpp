/*
 * Runs the file dialog around one listing, one filter and one name line. Directory changes go
 * through ChangeDirectory, which reads with ListOptions and then updates Directory, the pane and
 * the list together. The children report by broadcast, and HandleEvent turns these into a new
 * name, a step up, a choice or a new listing. Valid(cmOK) passes the typed text to Accept, which
 * either sets chosen_ and lets the dialog end, or acts on the text and keeps it open.
 */
#include "dialogs/filedialog.h"

#include "dialogs/button.h"
#include "dialogs/history.h"
#include "dialogs/label.h"
#include "dialogs/sitem.h"
#include "drivers/commands.h"
#include "terminal/unicode.h"
#include "views/scrollbar.h"

namespace korvane {

namespace {

// A setting: the hook the application installs at its construction; no
// start-up of the dialogs changes it, ResetDialogState takes it away.
struct TFileDialogHooks {
    TConfirmBoxHook ConfirmBoxHook = nullptr;
};
TFileDialogHooks Fh;

} // namespace

// Bound to the field in Fh, so an assignment through this public name is what Confirm sees.
TConfirmBoxHook& ConfirmBoxHook = Fh.ConfirmBoxHook;

namespace {

constexpr int32_t NameMax = 1024;

std::string Utf8(std::u16string_view s)
{
    std::string r;
    AppendUtf8(r, s);
    return r;
}

bool Confirm(const std::u16string& text) { return ConfirmBoxHook && ConfirmBoxHook(text); }

// Hidden files are shown or not: the dialog lists the directory again.
class THiddenBox : public TCheckBoxes {
public:
    using TCheckBoxes::TCheckBoxes;
    // The base class goes first so that the box has its new value when the broadcast makes the
    // dialog read it in ListOptions.
    void Press(int item) override
    {
        TCheckBoxes::Press(item);
        Message(Owner, evBroadcast, cmFileHidden, this);
    }
};

} // namespace

void TFileInputLine::HandleEvent(TEvent& event)
{
    if (event.What == evKeyDown && event.KeyCode == kbBack && Data.empty() && GetState(sfSelected)) {
        Message(Owner, evBroadcast, cmFileGoUp, this);
        ClearEvent(event);
        return;
    }
    TInputLine::HandleEvent(event);
}

// The name line, the scroll bar and the list are created before the views that take them as
// arguments. All children must exist before the first listing, since ChangeDirectory uses Info and
// FileList.
TFileDialog::TFileDialog(const std::u16string& wildCard, std::u16string title, std::u16string inputName,
                         uint16_t aOptions, uint8_t histId, const std::string& dir)
    : TDialog(TRect(0, 0, 58, 20), std::move(title)), DialogOptions(aOptions)
{
    Options |= ofCentered;
    FileName = new TFileInputLine(TRect(3, 3, 42, 4), NameMax);
    Insert(FileName);
    Insert(new TLabel(TRect(2, 2, 3 + CTextWidth(inputName), 3), inputName, FileName));
    Insert(new THistory(TRect(42, 3, 45, 4), FileName, histId));

    auto* bar = new TScrollBar(TRect(3, 15, 45, 16));
    Insert(bar);
    FileList = new TFileList(TRect(3, 6, 45, 15), 2, bar);
    Insert(FileList);
    Insert(new TLabel(TRect(2, 5, 10, 6), u"~F~iles", FileList));
    Hidden = new THiddenBox(TRect(3, 16, 25, 17), NewSItem(u"Hi~d~den files", nullptr));
    Insert(Hidden);

    // Save needs fdSaveButton without fdOpenButton; with both or neither the dialog is an Open
    // dialog. Accept makes the same test.
    const bool save = (aOptions & fdSaveButton) && !(aOptions & fdOpenButton);
    Insert(new TButton(TRect(47, 3, 57, 5), save ? u"~S~ave" : u"~O~pen", cmOK, bfDefault));
    Insert(new TButton(TRect(47, 6, 57, 8), u"Cancel", cmCancel, bfNormal));
    if (aOptions & fdHelpButton)
        Insert(new TButton(TRect(47, 9, 57, 11), u"~H~elp", cmHelp, bfNormal));
    Info = new TFileInfoPane(TRect(1, 17, 57, 19));
    Insert(Info);
    SelectNext(false);

    Directory = dir.empty() ? CurrentDirectory() : NormalizePath(dir);
    // The text given may be a filter (with a directory before it), a
    // directory to start in, or a name to suggest.
    std::u16string name;
    const std::string start = Utf8(wildCard);
    if (HasWildcards(start)) {
        // A successful call clears the name line, so the filter is kept in name and written at the
        // end. After a failure WildCard has its former value again, and that is what gets shown.
        ApplyWildcards(start);
        name = DisplayName(WildCard);
    } else if (!start.empty()) {
        const std::string p = ResolvePath(Directory, start, HomeDirectory());
        if (StatPath(p).Directory)
            ChangeDirectory(p);
        else
            name = wildCard;
    }
    if (FileList->Listing().Path.empty()) {
        // Nothing listed yet: the directory as it is (empty when it fails).
        TDirListing l;
        // The result is not tested, so a failure here raises no error box, unlike one in
        // ChangeDirectory.
        ReadDirectory(Directory, ListOptions(), l);
        Info->SetDirectory(Directory, WildCard);
        FileList->NewListing(std::move(l));
    }
    ShowName(name);
}

TDirOptions TFileDialog::ListOptions() const
{
    TDirOptions o;
    o.Wildcards = WildCard;
    o.ShowHidden = Hidden && (Hidden->Value & 1);
    return o;
}

// Data is written directly, so the length limit has to be applied here.
void TFileDialog::ShowName(const std::u16string& text)
{
    FileName->Data = text;
    FileName->CutToMaxLen(FileName->Data);
    FileName->SelectAll(FileName->GetState(sfSelected));
}

bool TFileDialog::ChangeDirectory(const std::string& path, std::string_view focusName)
{
    const std::string target = NormalizePath(path);
    // A local listing takes the result, so Directory, the pane and the list keep their state when
    // the read fails.
    TDirListing l;
    if (!ReadDirectory(target, ListOptions(), l)) {
        ShowErrorBox(DirErrorText(l.Error, target));
        return false;
    }
    Directory = target;
    // The pane must learn the directory before the list gets its entries: NewListing broadcasts
    // the focused entry, and the pane joins that entry's name to its own directory to look up size
    // and time. In the other order it would look in the old directory.
    Info->SetDirectory(Directory, WildCard);
    FileList->NewListing(std::move(l), focusName);
    return true;
}

void TFileDialog::GoUp()
{
    if (Directory == "/")
        return;
    // Taken before Directory changes: going up from "/usr/lib" lists "/usr" with the focus on
    // "lib".
    const std::string left = BaseName(Directory);
    if (ChangeDirectory(ParentPath(Directory), left))
        ShowName({});
}

// A text with wildcards: the part after the last "/" becomes the filter,
// the part before it (if any) the directory. False without wildcards.
bool TFileDialog::ApplyWildcards(const std::string& bytes)
{
    const size_t slash = bytes.rfind('/');
    const std::string pattern = slash == std::string::npos ? bytes : bytes.substr(slash + 1);
    if (!HasWildcards(pattern))
        return false;
    std::string dir = Directory;
    if (slash != std::string::npos)
        dir = ResolvePath(Directory, bytes.substr(0, slash + 1), HomeDirectory());
    const std::string saved = WildCard;
    // Set before the read because ListOptions takes the filter from here, and put back if the
    // directory fails. The result is true in both cases: the text was a filter, and callers must
    // not go on to treat it as a file name.
    WildCard = pattern;
    if (!ChangeDirectory(dir))
        WildCard = saved;
    else
        ShowName({});
    return true;
}

// The picked entry is tried first because different byte names can show the same text. A directory
// shown as "src/" matches with or without its slash, and the slash is returned only if the text
// has it, as Accept gives it a meaning.
std::string TFileDialog::NameBytes() const
{
    const std::u16string& text = FileName->Data;
    std::u16string shown = picked_.Text;
    if (picked_.Directory && !shown.empty() && shown.back() == u'/')
        shown.pop_back();
    if (!picked_.Name.empty() && (text == picked_.Text || text == shown))
        return picked_.Name + (text == picked_.Text && picked_.Directory ? "/" : "");
    // A name typed or suggested as an entry shows: that entry's bytes.
    for (const TDirEntry& e : FileList->Listing().Entries)
        if (e.Text == text)
            return e.Name + (e.Directory ? "/" : "");
    return Utf8(text);
}

// Returns true only for a file that may be opened or saved. A filter or a directory is acted on at
// once and gives false, which keeps the dialog open.
bool TFileDialog::Accept()
{
    const std::u16string& text = FileName->Data;
    // Must come first: the test of the last byte further down needs a text that is not empty.
    if (text.empty())
        return false;
    if (text == u"..") {
        GoUp();
        return false;
    }
    const std::string bytes = NameBytes();
    if (ApplyWildcards(bytes))
        return false;
    const std::string path = ResolvePath(Directory, bytes, HomeDirectory());
    const TFileInfo info = StatPath(path);
    if (info.Ok && info.Directory) {
        if (ChangeDirectory(path))
            ShowName({});
        return false;
    }
    // A trailing slash asks for a directory, and existing ones were entered above. So "notes/" is
    // refused instead of being saved as a file "notes".
    if (bytes.back() == '/') {
        ShowErrorBox(DirErrorText(deNotFound, path));
        return false;
    }
    const bool save = (DialogOptions & fdSaveButton) && !(DialogOptions & fdOpenButton);
    if (!save && !info.Ok) {
        ShowErrorBox(u"No such file: " + DisplayName(path));
        return false;
    }
    if (save) {
        const std::string parent = ParentPath(path);
        if (!StatPath(parent).Directory) {
            ShowErrorBox(DirErrorText(deNotFound, parent));
            return false;
        }
        // The question comes last, only for a file that exists and when the caller has not taken
        // it over; a no returns to the dialog.
        if (info.Ok && !(DialogOptions & fdNoReplacePrompt) && !Confirm(DisplayName(path) + u" exists. Replace it?"))
            return false;
    }
    // Set only after every test has passed, and only then is the name line's text offered to the
    // history.
    chosen_ = path;
    Message(this, evBroadcast, cmRecordHistory, nullptr);
    return true;
}

bool TFileDialog::Valid(uint16_t command)
{
    // Accept may change the directory or show a box, so it runs only once the base class has
    // agreed.
    if (command == cmOK)
        return TDialog::Valid(command) && Accept();
    return TDialog::Valid(command);
}

void TFileDialog::Choose()
{
    const TDirEntry* e = FileList->FocusedEntry();
    if (!e)
        return;
    if (e->Name == "..") {
        // GoUp is used, not a join with "..", so that the directory left gets the focus.
        GoUp();
        return;
    }
    if (e->Directory) {
        // e points into the listing that ChangeDirectory replaces, so it must not be used after
        // this call.
        if (ChangeDirectory(JoinPath(Directory, e->Name)))
            ShowName({});
        return;
    }
    // Stored before the name is shown, so that NameBytes finds the entry's real bytes for this
    // text.
    picked_ = *e;
    ShowName(e->Text);
    if (State & sfModal)
        EndModal(cmOK);
}

void TFileDialog::HandleEvent(TEvent& event)
{
    TDialog::HandleEvent(event);
    if (event.What != evBroadcast)
        return;
    switch (event.Command) {
    case cmFileFocused: {
        const auto* e = static_cast<const TDirEntry*>(event.InfoPtr);
        Info->SetEntry(e);
        // The name follows the list only while the user moves in it.
        if (e && FileList->GetState(sfFocused)) {
            picked_ = *e;
            ShowName(e->Text);
        }
        break;
    }
    case cmFileChosen: Choose(); break;
    case cmFileGoUp: GoUp(); break;
    case cmFileHidden: {
        // The focus is kept by name, as indexes shift when hidden entries come or go. If the entry
        // itself disappears, the first one gets the focus.
        const TDirEntry* e = FileList->FocusedEntry();
        ChangeDirectory(Directory, e ? std::string_view(e->Name) : std::string_view());
        break;
    }
    default: break;
    }
}

uint32_t TFileDialog::DataSize() { return sizeof(TFileDialogRec); }

uint32_t TFileDialog::DataAlign() { return alignof(TFileDialogRec); }

// The record holds strings, so rec must point to a constructed TFileDialogRec, not raw memory.
void TFileDialog::GetData(void* rec)
{
    auto* r = static_cast<TFileDialogRec*>(rec);
    r->Name = FileName->Data;
    r->Path = chosen_;
    r->ShowHidden = Hidden->Value & 1;
}

void TFileDialog::SetData(void* rec)
{
    const auto* r = static_cast<const TFileDialogRec*>(rec);
    const bool hidden = r->ShowHidden & 1;
    if (hidden != bool(Hidden->Value & 1)) {
        // Writing Value directly bypasses Press and its broadcast, so the directory is listed
        // again here by hand. An empty Name leaves the name line as it is, and Path is not read.
        Hidden->Value = hidden ? 1 : 0;
        Hidden->DrawView();
        ChangeDirectory(Directory);
    }
    if (!r->Name.empty() && !ApplyWildcards(Utf8(r->Name)))
        ShowName(r->Name);
}

} // namespace korvane
