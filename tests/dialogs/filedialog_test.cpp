// File dialogs over a tree made by the test, run modally on scripted keys
// and mouse clicks: what the list shows and in which order, typing in the
// list, entering and leaving directories by keys, mouse and typed names
// ("..", "~", absolute paths, Backspace), filters typed, hidden files, the
// bytes of the path returned, the errors (unreadable, vanished, missing)
// that keep the dialog where it was, and Save as asking before replacing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/filedialog.h"
#include "dialogs/historystore.h"
#include "dialogs/validator.h"
#include "support/screen_fixture.h"
#include "support/temp_tree.h"
#include "files_fixture.h"

using namespace korvane;
using namespace korvane::test;

namespace {

std::vector<std::u16string> errors;
std::vector<std::u16string> questions;
bool answer = false;

void RecordError(const std::u16string& text) { errors.push_back(text); }
bool RecordQuestion(const std::u16string& text)
{
    questions.push_back(text);
    return answer;
}

// The dialog sits at (11, 2) on an 80 x 25 screen; its list at (14, 8),
// two columns of 22 cells, nine rows.
constexpr int ListX = 14, ListY = 8, ColWidth = 22;

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        errors.clear();
        questions.clear();
        answer = false;
        ErrorBoxHook = RecordError;
        ConfirmBoxHook = RecordQuestion;
        const char* home = std::getenv("HOME");
        savedHome_ = home ? home : "";
        hadHome_ = home != nullptr;
        InitHistory();

        t.Dir("docs");
        t.File("docs/notes.md");
        t.File("docs/readme.txt");
        t.File("docs/report.txt");
        t.File("docs/Zeta.txt");
        t.Dir("src");
        t.File("src/main.cpp");
        t.Dir("locked", 0000);
        t.File("a b.txt", "hello");
        t.File("\xE4\xB8\xAD\xE6\x96\x87.txt"); // 中文.txt
        t.File("\xFF\xFE.bin");
        t.File(".hidden");
        setenv("HOME", t.Path("src").c_str(), 1);
        locked_.emplace(t.Path("locked"));
    }
    void TearDown() override
    {
        TObject::Free(dlg);
        ErrorBoxHook = nullptr;
        ConfirmBoxHook = nullptr;
        locked_.reset();
        if (hadHome_)
            setenv("HOME", savedHome_.c_str(), 1);
        else
            unsetenv("HOME");
        DoneHistory();
    }

    TFileDialog* Make(uint16_t options = fdOpenButton, const std::u16string& wild = u"*")
    {
        dlg = new TFileDialog(wild, u"Open a file", u"~N~ame", options, 1, t.Root());
        return dlg;
    }
    // Runs the dialog on the events; Esc ends it when they leave it open.
    uint16_t Run(std::initializer_list<TEvent> events)
    {
        s.root->Script(events);
        s.root->Script(KeyDown(kbEsc));
        const uint16_t r = s.root->ExecView(dlg);
        s.root->TakePending();
        return r;
    }
    // Runs the dialog on the events, then Esc, which a dialog that ended on
    // them (expected cmOK) does not get.
    uint16_t RunSeq(std::vector<std::vector<TEvent>> parts, uint16_t expected = cmCancel)
    {
        for (const auto& part : parts)
            for (const TEvent& e : part)
                s.root->Script(e);
        if (expected == cmCancel)
            s.root->Script(KeyDown(kbEsc));
        const uint16_t r = s.root->ExecView(dlg);
        s.root->TakePending();
        return r;
    }
    std::vector<std::u16string> Shown() const
    {
        std::vector<std::u16string> v;
        for (const auto& e : dlg->FileList->Listing().Entries)
            v.push_back(e.Text);
        return v;
    }
    std::u16string Cell(int col, int row) const
    {
        return Columns(s.screen, ListX + col * ColWidth + 1, ListY + row, ColWidth - 2);
    }
    static TEvent Tab() { return KeyDown(kbTab); }
    // The list and the name line through their labels; Ctrl+Y empties the
    // line.
    static TEvent ToList() { return KeyDown(GetAltCode(u'f')); }
    static TEvent ToName() { return KeyDown(GetAltCode(u'n')); }
    static TEvent ClearLine() { return KeyDown(GetCtrlCode(u'Y')); }
    static std::vector<TEvent> DoubleClick(int x, int y)
    {
        return {Mouse(evMouseDown, x, y, mbLeftButton, true), Mouse(evMouseUp, x, y, 0)};
    }

    TempTree t;
    ViewScene s{80, 25};
    TFileDialog* dlg = nullptr;

private:
    std::optional<RefusedDirectory> locked_;
    std::string savedHome_;
    bool hadHome_ = false;
};

} // namespace

TEST_F(FileDialogTest, ListsDirectoriesThenFilesInColumns)
{
    Make();
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"../", u"docs/", u"locked/", u"src/", u"a b.txt", u"中文.txt",
                                                    u"\uFFFD\uFFFD.bin"}));
    s.root->Do([&] {
        auto padded = [](std::u16string s) { return s + std::u16string(size_t(ColWidth - 2) - s.size(), u' '); };
        EXPECT_EQ(Cell(0, 0), padded(u"../"));
        EXPECT_EQ(Cell(0, 4), padded(u"a b.txt"));
        EXPECT_EQ(Cell(0, 6), padded(u"\uFFFD\uFFFD.bin"));
        EXPECT_EQ(dlg->FileName->Data, u"*");
        // The pane names the directory and the filter.
        EXPECT_NE(s.screen.Text(19).find(DisplayName(t.Root()) + u"/*"), std::u16string::npos);
    });
    EXPECT_EQ(Run({}), cmCancel);
    EXPECT_TRUE(dlg->Chosen().empty());
}

TEST_F(FileDialogTest, TypingInTheListJumpsAndEnterEntersAndOpens)
{
    Make();
    s.root->Script({Tab(), TypedKey(u'd')}); // from the name line to the list
    s.root->Do([&] {
        EXPECT_EQ(dlg->FileList->Focused, 1);
        EXPECT_EQ(dlg->FileName->Data, u"docs/");
    });
    s.root->Script(KeyDown(kbEnter));
    s.root->Do([&] { EXPECT_EQ(dlg->Directory, t.Path("docs")); });
    // "r", "re", "rep": the first entry with each prefix; case is ignored.
    s.root->Script({TypedKey(u'r'), TypedKey(u'e')});
    s.root->Do([&] { EXPECT_EQ(dlg->FileName->Data, u"readme.txt"); });
    s.root->Script(TypedKey(u'p'));
    s.root->Do([&] { EXPECT_EQ(dlg->FileName->Data, u"report.txt"); });
    s.root->Script({TypedKey(u'x'), KeyDown(kbBack), KeyDown(kbBack), KeyDown(kbBack), TypedKey(u'Z')});
    s.root->Do([&] { EXPECT_EQ(dlg->FileName->Data, u"Zeta.txt"); });
    s.root->Script({KeyDown(kbBack), TypedKey(u'n'), KeyDown(kbEnter)});
    EXPECT_EQ(s.root->ExecView(dlg), cmOK);
    EXPECT_EQ(dlg->Chosen(), t.Path("docs/notes.md"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(FileDialogTest, TypedNamesNavigate)
{
    Make();
    const std::string abs = t.Path("docs");
    RunSeq({Typed(u"docs"), {KeyDown(kbEnter)}});
    EXPECT_EQ(dlg->Directory, t.Path("docs"));
    RunSeq({Typed(u".."), {KeyDown(kbEnter)}});
    EXPECT_EQ(dlg->Directory, t.Root());
    RunSeq({Typed(u"~"), {KeyDown(kbEnter)}});
    EXPECT_EQ(dlg->Directory, t.Path("src"));
    // Backspace in the empty line goes up, the focus on the one left.
    RunSeq({{KeyDown(kbBack)}});
    EXPECT_EQ(dlg->Directory, t.Root());
    EXPECT_EQ(dlg->FileList->FocusedEntry()->Name, "src");
    RunSeq({Typed(DisplayName(abs)), {KeyDown(kbEnter)}});
    EXPECT_EQ(dlg->Directory, abs);
    EXPECT_EQ(RunSeq({Typed(u"../a b.txt"), {KeyDown(kbEnter)}}, cmOK), cmOK);
    EXPECT_EQ(dlg->Chosen(), t.Path("a b.txt"));
}

TEST_F(FileDialogTest, TypedWildcardsFilter)
{
    Make(fdOpenButton, u"*.txt");
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"../", u"docs/", u"locked/", u"src/", u"a b.txt", u"中文.txt"}));
    RunSeq({Typed(u"docs/*.md;Z*"), {KeyDown(kbEnter)}});
    EXPECT_EQ(dlg->Directory, t.Path("docs"));
    EXPECT_EQ(dlg->WildCard, "*.md;Z*");
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"../", u"Zeta.txt", u"notes.md"}));
    RunSeq({{ClearLine()}, Typed(u"*"), {KeyDown(kbEnter)}});
    EXPECT_EQ(Shown().size(), 5u);
}

TEST_F(FileDialogTest, DoubleClicksEnterAndOpen)
{
    Make();
    std::vector<TEvent> seq = DoubleClick(ListX + 2, ListY + 3); // src/
    for (const TEvent& e : DoubleClick(ListX + 2, ListY + 1))    // main.cpp
        seq.push_back(e);
    s.root->Script({seq[0], seq[1]});
    s.root->Do([&] { EXPECT_EQ(dlg->Directory, t.Path("src")); });
    s.root->Script({seq[2], seq[3]});
    EXPECT_EQ(s.root->ExecView(dlg), cmOK);
    EXPECT_EQ(dlg->Chosen(), t.Path("src/main.cpp"));
}

TEST_F(FileDialogTest, ANameThatIsNotUtf8ReturnsItsBytes)
{
    Make();
    EXPECT_EQ(RunSeq({{ToList(), KeyDown(kbCtrlPgDn), KeyDown(kbEnter)}}, cmOK), cmOK);
    EXPECT_EQ(dlg->Chosen(), t.Path("\xFF\xFE.bin"));
    // The same name in the line after the focus moved on is its bytes too.
    TObject::Free(dlg);
    Make();
    EXPECT_EQ(RunSeq({{ToList(), KeyDown(kbCtrlPgDn), KeyDown(kbUp), KeyDown(kbDown), ToName(), KeyDown(kbEnter)}}, cmOK),
              cmOK);
    EXPECT_EQ(dlg->Chosen(), t.Path("\xFF\xFE.bin"));
    // And a name suggested (or typed) as the list shows it.
    TObject::Free(dlg);
    Make(fdSaveButton | fdNoReplacePrompt);
    TFileDialogRec rec;
    rec.Name = u"\uFFFD\uFFFD.bin";
    dlg->SetData(&rec);
    EXPECT_EQ(RunSeq({{KeyDown(kbEnter)}}, cmOK), cmOK);
    EXPECT_EQ(dlg->Chosen(), t.Path("\xFF\xFE.bin"));
    EXPECT_TRUE(questions.empty()); // the caller asks before replacing
}

TEST_F(FileDialogTest, FailuresShowAnErrorAndStay)
{
    Make();
    // Unreadable: Enter on "locked/".
    RunSeq({{ToList(), TypedKey(u'l'), KeyDown(kbEnter)}});
    EXPECT_EQ(dlg->Directory, t.Root());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], u"No permission to read " + DisplayName(t.Path("locked")));
    EXPECT_EQ(Shown().size(), 7u);
    // Vanished between the listing and the choice.
    t.Remove("src");
    RunSeq({{ToList(), TypedKey(u's'), KeyDown(kbEnter)}});
    EXPECT_EQ(dlg->Directory, t.Root());
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1], u"No such directory: " + DisplayName(t.Path("src")));
    // A file that does not exist is not opened.
    EXPECT_EQ(RunSeq({{ToName()}, Typed(u"nothing.txt"), {KeyDown(kbEnter)}}), cmCancel);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[2], u"No such file: " + DisplayName(t.Path("nothing.txt")));
    EXPECT_TRUE(dlg->Chosen().empty());
}

TEST_F(FileDialogTest, SaveAsAsksBeforeReplacing)
{
    Make(fdSaveButton);
    answer = false;
    EXPECT_EQ(RunSeq({Typed(u"a b.txt"), {KeyDown(kbEnter)}}), cmCancel);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], DisplayName(t.Path("a b.txt")) + u" exists. Replace it?");
    EXPECT_TRUE(dlg->Chosen().empty());
    answer = true;
    EXPECT_EQ(RunSeq({{KeyDown(kbEnter)}}, cmOK), cmOK);
    EXPECT_EQ(dlg->Chosen(), t.Path("a b.txt"));
    // A new name needs no question; a missing directory is an error.
    TObject::Free(dlg);
    Make(fdSaveButton);
    EXPECT_EQ(RunSeq({Typed(u"nodir/x.txt"), {KeyDown(kbEnter)}}), cmCancel);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(RunSeq({{ClearLine()}, Typed(u"new.txt"), {KeyDown(kbEnter)}}, cmOK), cmOK);
    EXPECT_EQ(dlg->Chosen(), t.Path("new.txt"));
    EXPECT_EQ(questions.size(), 2u);
}

TEST_F(FileDialogTest, HiddenFilesByTheCheckBox)
{
    Make();
    RunSeq({{KeyDown(GetAltCode(u'd'))}});
    EXPECT_EQ(dlg->Hidden->Value, 1u);
    EXPECT_EQ(Shown()[4], u".hidden");
    TFileDialogRec rec;
    dlg->GetData(&rec);
    EXPECT_EQ(rec.ShowHidden, 1u);
    rec.ShowHidden = 0;
    rec.Name = u"*.bin";
    dlg->SetData(&rec);
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"../", u"docs/", u"locked/", u"src/", u"\uFFFD\uFFFD.bin"}));
    EXPECT_EQ(dlg->DataSize(), sizeof(TFileDialogRec));
}

TEST_F(FileDialogTest, TheInfoPaneShowsSizeAndTime)
{
    Make();
    RunSeq({{ToList(), TypedKey(u'a')}});
    const std::u16string right = u"5  " + FormatFileTime(StatPath(t.Path("a b.txt")).MTime);
    EXPECT_EQ(right.size(), 19u); // "5  2026-12-21 16:03"
    EXPECT_EQ(dlg->Info->EntryText(40), u"a b.txt" + std::u16string(40 - 7 - 19, u' ') + right);
    RunSeq({{ToList(), KeyDown(kbHome)}});
    EXPECT_EQ(dlg->Info->EntryText(40).substr(0, 3), u"../");
    EXPECT_NE(dlg->Info->EntryText(40).find(u"Directory  "), std::u16string::npos);
}
