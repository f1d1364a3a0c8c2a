// Find, replace, search again and go to line, with the editor's questions
// answered by a script.
#include <gtest/gtest.h>

#include <deque>

#include "support/screen_fixture.h"
#include "views/editor.h"

using namespace korvane;
using namespace korvane::test;

namespace {

struct Script {
    static inline std::deque<uint16_t> answers;
    static inline std::vector<int> asked;
    static inline TFindDialogRec entered;
    static inline std::u16string line;
    static uint16_t Answer(int dialog, void* info)
    {
        asked.push_back(dialog);
        if (dialog == edFind || dialog == edReplace)
            *static_cast<TFindDialogRec*>(info) = entered;
        if (dialog == edGotoLine)
            *static_cast<std::u16string*>(info) = line;
        if (answers.empty())
            return cmOK;
        const uint16_t a = answers.front();
        answers.pop_front();
        return a;
    }
};

class EditSearch : public ::testing::Test {
protected:
    CommandStateGuard commands;
    ViewScene s{40, 8};
    TEditor* e = nullptr;
    void SetUp() override
    {
        Script::answers.clear();
        Script::asked.clear();
        Script::entered = {};
        EditorSearch = {};
        EditorDialog = Script::Answer;
        e = s.Add(new TEditor(TRect(0, 0, 40, 6), nullptr, nullptr, nullptr));
    }
    void TearDown() override
    {
        EditorDialog = DefaultEditorDialog;
        EditorSearch = {};
    }
    void Command(uint16_t c)
    {
        TEvent ev = CommandEvent(c);
        e->HandleEvent(ev);
        EXPECT_EQ(ev.What, evNothing);
    }
    std::pair<size_t, size_t> Sel() const { return {e->SelStart(), e->SelEnd()}; }
};

} // namespace

// Find selects the next match after the caret, search again goes on and
// wraps round; case and whole words are options; a miss says so.
TEST_F(EditSearch, FindAndSearchAgain)
{
    e->SetText("Foo food foo\nfoo");
    Script::entered = {u"foo", u"", 0};
    Command(cmFind);
    EXPECT_EQ(Sel(), (std::pair<size_t, size_t>{0, 3}));
    Command(cmSearchAgain);
    EXPECT_EQ(Sel(), (std::pair<size_t, size_t>{4, 7}));
    e->SetSelection(10, 10);
    Script::entered = {u"foo", u"", efCaseSensitive | efWholeWordsOnly};
    Command(cmFind);
    EXPECT_EQ(Sel(), (std::pair<size_t, size_t>{13, 16}));
    Command(cmSearchAgain); // round to the start: "Foo" and "food" do not count
    EXPECT_EQ(Sel(), (std::pair<size_t, size_t>{9, 12}));
    Script::entered = {u"absent", u"", 0};
    Command(cmFind);
    EXPECT_EQ(Script::asked.back(), edSearchFailed);
    EXPECT_EQ(Sel(), (std::pair<size_t, size_t>{9, 12}));
}

// Replace asks at each match: Yes replaces, No skips, Cancel stops; replace
// all goes through the text once, even when the new text holds the old.
TEST_F(EditSearch, ReplacePromptAndReplaceAll)
{
    e->SetText("a-a-a-a");
    Script::entered = {u"a", u"aa", efPromptOnReplace | efReplaceAll};
    Script::answers = {cmOK, cmYes, cmNo, cmYes, cmCancel};
    Command(cmReplace);
    EXPECT_EQ(e->Text(), "aa-a-aa-a");
    EXPECT_EQ(Script::asked, (std::vector<int>{edReplace, edReplacePrompt, edReplacePrompt, edReplacePrompt,
                                               edReplacePrompt}));
    Script::entered = {u"a", u"aa", efReplaceAll};
    Script::answers.clear();
    Command(cmReplace);
    EXPECT_EQ(e->Text(), "aaaa-aa-aaaa-aa");
    e->Undo();
    EXPECT_EQ(e->Text(), "aaaa-aa-aaaa-a");
    // One replacement from the caret.
    e->SetText("x y x");
    e->SetSelection(1, 1);
    Script::entered = {u"x", u"z", 0};
    Command(cmReplace);
    EXPECT_EQ(e->Text(), "x y z");
}

// Go to line takes the number typed, clamped to the text's lines.
TEST_F(EditSearch, GotoLine)
{
    e->SetText("a\nb\nc\nd");
    const struct {
        std::u16string typed;
        size_t caret;
    } cases[] = {{u"3", 4}, {u"99", 6}, {u"1", 0}, {u"x", 0}};
    for (const auto& c : cases) {
        Script::line = c.typed;
        Command(cmGotoLine);
        EXPECT_EQ(e->CurPos, c.caret) << std::string(c.typed.begin(), c.typed.end());
    }
}
