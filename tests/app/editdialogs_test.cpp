// The standard editor dialogs in a program over an in-memory screen: the
// message boxes' titles, texts and answers, and the find dialog's record.
#include <gtest/gtest.h>

#include <string>

#include "app/editdialogs.h"
#include "dialogs/statictext.h"
#include "dialogs/dialog.h"
#include "support/scripted_program.h"

using namespace korvane;
using namespace korvane::test;

namespace {

// What one look at the open box found; both strings stay empty if no dialog was on top, so the
// comparisons with the expected title and text fail.
struct Box {
    std::u16string title, text;
};

// Walks the top dialog's views from Last back through PrevView until null. Each static text
// overwrites the one before, so with several of them the last one reached is kept.
Box Look()
{
    Box b;
    auto* d = dynamic_cast<TDialog*>(TheTopView);
    if (!d)
        return b;
    b.title = d->Title;
    for (TView* p = d->Last; p; p = p->PrevView())
        if (auto* t = dynamic_cast<TStaticText*>(p))
            b.text = t->Text;
    return b;
}

} // namespace

TEST(EditorDialogs, MessageBoxesTextsAndAnswers)
{
    TEditorFileError full{"/data/100%.txt", "No space left on device"};
    std::string name = "notes.txt";
    // The type behind info depends on the dialog: a TEditorFileError for read and write errors, a
    // std::string for the file name questions, null for a failed search. The % in the path has to
    // reach the text unchanged.
    const struct {
        const char* what;
        int dialog;
        void* info;
        TEvent key;
        uint16_t answer;
        std::u16string title, text;
    } cases[] = {
        {"write error", edWriteError, &full, KeyDown(kbEnter), cmOK, u"Error",
         u"Cannot save /data/100%.txt: No space left on device."},
        {"read error", edReadError, &full, KeyDown(kbEsc), cmCancel, u"Error",
         u"Cannot read /data/100%.txt: No space left on device."},
        {"save changes, yes", edSaveModify, &name, KeyDown('y'), cmYes, u"Confirm", u"Save changes?\r\rnotes.txt"},
        {"save changes, cancel", edSaveModify, &name, KeyDown(kbEsc), cmCancel, u"Confirm",
         u"Save changes?\r\rnotes.txt"},
        {"changed on disk", edChangedOnDisk, &name, KeyDown('n'), cmNo, u"Warning",
         u"notes.txt has changed on disk. Overwrite it?"},
        {"search failed", edSearchFailed, nullptr, KeyDown(kbEnter), cmOK, u"Information", u"Search string not found."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramScene<> p;
        Box seen;
        // The look goes in ahead of the key because the key ends the dialog, and after
        // StdEditorDialog returns there is no box left to read.
        p.program->Do([&] { seen = Look(); });
        p.program->Script(c.key);
        EXPECT_EQ(StdEditorDialog(c.dialog, c.info), c.answer);
        EXPECT_EQ(seen.title, c.title);
        EXPECT_EQ(seen.text, c.text);
    }
}

// The find dialog starts from the record and leaves what was entered in it.
TEST(EditorDialogs, FindDialogFillsTheRecord)
{
    ProgramScene<> p;
    TFindDialogRec rec{u"old", u"", efWholeWordsOnly};
    // End puts the caret behind "old", so typing "er" gives "older". After Tab, Space adds
    // efCaseSensitive to the efWholeWordsOnly already set.
    p.program->Script(KeyDown(kbEnd));
    for (char16_t c : std::u16string(u"er"))
        p.program->Script(TypedKey(c));
    p.program->Script({KeyDown(kbTab), KeyDown(' '), KeyDown(kbEnter)});
    EXPECT_EQ(StdEditorDialog(edFind, &rec), cmOK);
    EXPECT_EQ(rec.Find, u"older");
    EXPECT_EQ(rec.Options, efCaseSensitive | efWholeWordsOnly);

    // Cancelling must drop the typed x: the record still holds "older" from the accepted run.
    p.program->Script({TypedKey(u'x'), KeyDown(kbEsc)});
    EXPECT_EQ(StdEditorDialog(edFind, &rec), cmCancel);
    EXPECT_EQ(rec.Find, u"older");
}
