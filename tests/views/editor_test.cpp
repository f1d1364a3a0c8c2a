// The editor: edit scripts of keys against the text, caret and selection
// they must leave, drawing, the mouse, undo and the edit commands.
#include <gtest/gtest.h>

#include "support/screen_fixture.h"
#include "views/clipboard.h"
#include "views/editor.h"

using namespace korvane;
using namespace korvane::test;

namespace {

// A text with the caret as '|' and, for a selection, its other end as '^'.
struct Marked {
    std::string text;
    size_t caret = 0, anchor = 0;
};

Marked Parse(const std::string& s)
{
    Marked m;
    bool anchorSeen = false;
    for (char c : s) {
        if (c == '|')
            m.caret = m.text.size();
        else if (c == '^')
            m.anchor = m.text.size(), anchorSeen = true;
        else
            m.text.push_back(c);
    }
    if (!anchorSeen)
        m.anchor = m.caret;
    return m;
}

std::string Show(const TEditor& e)
{
    std::string s = e.Text();
    const size_t caret = e.CurPos, anchor = e.Anchor;
    // Insert the later mark first so the earlier offset stays right.
    if (caret != anchor && anchor > caret)
        s.insert(anchor, "^");
    s.insert(caret, "|");
    if (caret != anchor && anchor < caret)
        s.insert(anchor, "^");
    return s;
}

TEvent K(uint16_t code, uint8_t shift = 0) { return KeyDown(code, shift); }
TEvent S(uint16_t code) { return KeyDown(code, kbLeftShift); }
TEvent CtrlY()
{
    TEvent e = KeyDown(0x1519);
    e.UnicodeChar = 0x19;
    return e;
}
std::vector<TEvent> T(std::u16string_view s)
{
    std::vector<TEvent> v;
    for (char16_t c : s)
        v.push_back(TypedKey(c));
    return v;
}
std::vector<TEvent> P(std::u16string_view s)
{
    std::vector<TEvent> v;
    for (char16_t c : s)
        v.push_back(PastedKey(c));
    return v;
}

struct Step {
    std::vector<TEvent> events;
    Step(TEvent e) : events{e} {}
    Step(std::vector<TEvent> v) : events(std::move(v)) {}
};

struct EditorScene {
    CommandStateGuard commands;
    ViewScene s{30, 8};
    TEditor* editor;
    explicit EditorScene(const std::string& marked, TRect bounds = TRect(0, 0, 20, 5))
    {
        ClearClipboard();
        editor = s.Add(new TEditor(bounds, nullptr, nullptr, nullptr));
        const Marked m = Parse(marked);
        editor->SetText(m.text);
        editor->SetSelection(m.anchor, m.caret);
    }
    ~EditorScene() { ClearClipboard(); }
    // Each event through the root, as the event loop hands it out; events a
    // handler put back (or that a paste left queued) come first.
    void Run(std::vector<TEvent> events)
    {
        s.root->Script({});
        for (const TEvent& ev : events)
            s.root->Script(ev);
        s.root->Script(TEvent()); // where a paste stops reading ahead
        while (s.root->Remaining() > 0) {
            TEvent e;
            s.root->GetEvent(e);
            if (e.What != evNothing)
                s.root->HandleEvent(e);
        }
        TEvent rest = s.root->TakePending();
        if (rest.What != evNothing)
            s.root->HandleEvent(rest);
    }
};

struct ScriptCase {
    const char* name;
    std::string before;
    std::vector<Step> steps;
    std::string after;
};

const ScriptCase Scripts[] = {
    {"typing", "|", {T(u"abc")}, "abc|"},
    {"typing a wide and an astral character", "|", {T(u"打😀")}, "打😀|"},
    {"left over a cluster", "xe\xcc\x81|", {K(kbLeft)}, "x|e\xcc\x81"},
    {"right over a cluster", "|e\xcc\x81x", {K(kbRight)}, "e\xcc\x81|x"},
    {"backspace takes a cluster", "x\xe6\x89\x93|y", {K(kbBack)}, "x|y"},
    {"delete takes a cluster", "|e\xcc\x81x", {K(kbDel)}, "|x"},
    {"invalid bytes go one at a time", "\xff\xfe|", {K(kbBack)}, "\xff|"},
    {"shift+right selects", "|abc", {S(kbRight), S(kbRight)}, "^ab|c"},
    {"left collapses a selection to its start", "^ab|c", {K(kbLeft)}, "|abc"},
    {"right collapses a selection to its end", "a|bc^", {K(kbRight)}, "abc|"},
    {"typing replaces the selection", "^ab|c", {T(u"x")}, "x|c"},
    {"backspace deletes the selection", "a^bc|", {K(kbBack)}, "a|"},
    {"home and end", "ab|c\nde", {K(kbEnd), Step(T(u"!")), K(kbHome)}, "|abc!\nde"},
    {"down keeps the column over a short line", "abc|\nd\nefgh", {K(kbDown), K(kbDown)}, "abc\nd\nefg|h"},
    {"up on the first line stays there", "a|b\nc", {K(kbUp)}, "a|b\nc"},
    {"down counts columns, not bytes", "\xe6\x89\x93|x\nabc", {K(kbDown)}, "\xe6\x89\x93x\nab|c"},
    {"tab stops count as columns", "\tx|\n0123456789", {K(kbDown)}, "\tx\n012345678|9"},
    {"ctrl+right to the next word", "|foo  bar", {K(kbCtrlRight)}, "foo  |bar"},
    {"ctrl+left to the word start", "foo bar|", {K(kbCtrlLeft)}, "foo |bar"},
    {"ctrl+right crosses a line", "fo|o\nbar", {K(kbCtrlRight)}, "foo\n|bar"},
    {"ctrl+shift+left selects a word", "foo bar|", {K(kbCtrlLeft, kbLeftShift)}, "foo |bar^"},
    {"right crosses a crlf whole", "a|\r\nb", {K(kbRight)}, "a\r\n|b"},
    {"backspace joins crlf lines", "a\r\n|b", {K(kbBack)}, "a|b"},
    {"enter uses the file's line break", "a|\r\nb", {K(kbEnter)}, "a\r\n|\r\nb"},
    {"enter indents like the line", "  ab|c", {K(kbEnter)}, "  ab\n  |c"},
    {"ctrl+end and shift+ctrl+home", "a|\nb", {K(kbCtrlEnd), K(kbCtrlHome, kbLeftShift)}, "|a\nb^"},
    {"overwrite replaces cells, not the break", "|ab\nc", {K(kbIns), Step(T(u"xyz"))}, "xyz|\nc"},
    {"tab types a tab", "|a", {K(kbTab)}, "\t|a"},
    {"ctrl+y deletes the line", "a\nb|c\nd", {CtrlY()}, "a\n|d"},
    {"a paste goes in verbatim, its Enter is dropped", "a|b", {P(u"x\ny\tz"), K(kbEnter)}, "ax\ny\tz|b"},
    {"a paste without breaks keeps a later Enter", "a|", {P(u"x"), K(kbEnter)}, "ax\n|"},
    {"a paste takes the crlf of the file", "a|\r\n", {P(u"x\ny")}, "ax\r\ny|\r\n"},
    {"undo takes a typing run back at once", "|", {T(u"ab"), K(kbLeft), Step(T(u"c")), K(kbAltBack)}, "a|b"},
    {"two undos", "|", {T(u"ab"), K(kbLeft), Step(T(u"c")), K(kbAltBack), K(kbAltBack)}, "|"},
    {"undo puts the selection back", "^ab|", {T(u"x"), K(kbAltBack)}, "^ab|"},
    {"redo", "|", {T(u"ab"), K(kbAltBack), K(kbAltBack, kbLeftShift)}, "ab|"},
    {"a paste is one undo step", "a|", {T(u"b"), Step(P(u"x\ny")), K(kbAltBack)}, "ab|"},
    {"copy and paste", "^ab|", {K(kbCtrlIns), K(kbEnd), K(kbShiftIns)}, "abab|"},
    {"cut and paste", "^ab|c", {K(kbShiftDel), K(kbEnd), K(kbShiftIns)}, "cab|"},
    {"paste with an empty clipboard does nothing", "a|", {K(kbShiftIns)}, "a|"},
    {"commands act like their keys", "^ab|", {CommandEvent(cmCut), CommandEvent(cmPaste), CommandEvent(cmPaste)},
     "abab|"},
    {"page down moves a page", "|0\n1\n2\n3\n4\n5\n6\n7\n8\n9", {K(kbPgDn)}, "0\n1\n2\n3\n|4\n5\n6\n7\n8\n9"},
    {"ctrl+pgdn goes to the bottom row", "|0\n1\n2\n3\n4\n5\n6\n7", {K(kbCtrlPgDn)}, "0\n1\n2\n3\n|4\n5\n6\n7"},
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class EditScripts : public ::testing::TestWithParam<ScriptCase> {};

} // namespace

TEST_P(EditScripts, LeaveTextCaretAndSelection)
{
    const ScriptCase& c = GetParam();
    EditorScene scene(c.before);
    std::vector<TEvent> events;
    for (const Step& s : c.steps)
        events.insert(events.end(), s.events.begin(), s.events.end());
    scene.Run(events);
    EXPECT_EQ(Show(*scene.editor), c.after);
}

INSTANTIATE_TEST_SUITE_P(Editor, EditScripts, ::testing::ValuesIn(Scripts),
                         [](const auto& info) {
                             std::string n;
                             for (const char* p = info.param.name; *p; ++p)
                                 n.push_back(isalnum(uint8_t(*p)) ? *p : '_');
                             return n;
                         });

// Cells: a tab, a wide character, an invalid byte and a control byte; the
// selection in its colour; the cursor on the caret's cell.
TEST(Editor, DrawsCellsSelectionAndCursor)
{
    EditorScene scene("a\t\xe6\x89\x93\xff|x^\n\x01");
    EXPECT_EQ(scene.s.screen.Text(0).substr(0, 14), u"a       打\uFFFDx   ");
    EXPECT_EQ(scene.s.screen.Text(1).substr(0, 2), u"\u2401 ");
    const std::string attrs = scene.s.AttrRows({{'n', 6}, {'s', 7}})[0];
    EXPECT_EQ(attrs.substr(0, 14), "nnnnnnnnnnnsnn");
    EXPECT_EQ(scene.editor->Cursor, (TPoint{11, 0}));
}

// A line wider than the view scrolls sideways with the caret; a wide
// character cut by the left edge shows as a blank.
TEST(Editor, ScrollsSidewaysWithTheCaret)
{
    std::string line;
    for (int i = 0; i < 30; ++i)
        line += "\xe6\x89\x93";
    EditorScene scene("|" + line);
    scene.Run({K(kbEnd)});
    EXPECT_EQ(scene.editor->Delta.X, 41);
    EXPECT_EQ(scene.editor->Cursor, (TPoint{19, 0}));
    EXPECT_EQ(scene.s.screen.Text(0).substr(0, 11), u" 打打打打打打打打打 ");
}

// A click places the caret, a drag selects, a double click selects a word;
// a drag below the view scrolls it.
TEST(Editor, MouseClickDragAndDoubleClick)
{
    EditorScene scene("|foo bar\nbaz\n3\n4\n5\n6\n7");
    scene.Run({Mouse(evMouseDown, 1, 0), Mouse(evMouseMove, 2, 1), Mouse(evMouseUp, 2, 1)});
    EXPECT_EQ(Show(*scene.editor), "f^oo bar\nba|z\n3\n4\n5\n6\n7");
    scene.Run({Mouse(evMouseDown, 5, 0, mbLeftButton, true)});
    EXPECT_EQ(Show(*scene.editor), "foo ^bar|\nbaz\n3\n4\n5\n6\n7");
    scene.Run({Mouse(evMouseDown, 0, 0), Mouse(evMouseMove, 0, 6), Mouse(evMouseUp, 0, 6)});
    EXPECT_EQ(scene.editor->Delta.Y, 2);
    EXPECT_EQ(Show(*scene.editor), "^foo bar\nbaz\n3\n4\n5\n6\n|7");
}

// Modified follows the history: undoing back to the saved text is
// unmodified again; the indicator shows it and the caret's place.
TEST(Editor, ModifiedFollowsUndoAndTheIndicator)
{
    EditorScene scene("ab\n|c");
    TIndicator* ind = scene.s.Add(new TIndicator(TRect(0, 6, 12, 7)));
    scene.editor->Indicator = ind;
    scene.Run(T(u"x"));
    EXPECT_TRUE(scene.editor->Modified());
    EXPECT_EQ(ind->Location, (TPoint{1, 1}));
    EXPECT_EQ(scene.s.screen.Text(6).substr(0, 12), u"*───── 2:2 ─"); // a passive window's border
    ind->SetState(sfActive, true);
    EXPECT_EQ(scene.s.screen.Text(6).substr(0, 12), u"*═════ 2:2 ═");
    scene.editor->MarkSaved();
    scene.Run({K(kbAltBack)});
    EXPECT_TRUE(scene.editor->Modified());
    scene.Run({K(kbAltBack, kbLeftShift)});
    EXPECT_FALSE(scene.editor->Modified());
    EXPECT_EQ(scene.s.screen.Text(6).substr(0, 12), u"══════ 2:2 ═");
}

// The edit commands are enabled only while they can act.
TEST(Editor, EditCommandsFollowWhatCanAct)
{
    EditorScene scene("|ab");
    scene.editor->Select();
    scene.editor->SetState(sfActive, true);
    auto enabled = [](uint16_t c) { return CommandEnabled(c); };
    EXPECT_FALSE(enabled(cmCut) || enabled(cmCopy) || enabled(cmPaste) || enabled(cmUndo));
    scene.Run({S(kbRight)});
    EXPECT_TRUE(enabled(cmCut) && enabled(cmCopy) && enabled(cmClear));
    scene.Run({K(kbCtrlIns)});
    EXPECT_TRUE(enabled(cmPaste));
    scene.Run({K(kbDel)});
    EXPECT_TRUE(enabled(cmUndo));
    EXPECT_FALSE(enabled(cmCut) || enabled(cmRedo));
    scene.Run({K(kbAltBack)});
    EXPECT_TRUE(enabled(cmRedo));
    scene.editor->SetState(sfActive, false);
    EXPECT_FALSE(enabled(cmCut) || enabled(cmUndo) || enabled(cmRedo));
}

// Moving through a line of megabytes starts near the caret, not at the
// start of the line: the caret's column stays exact.
TEST(Editor, LongLineColumnsStayExact)
{
    std::string line;
    for (int i = 0; i < 100000; ++i)
        line += "a\t\xe6\x89\x93";
    EditorScene scene("|" + line + "\nshort");
    scene.Run({K(kbEnd), K(kbLeft), K(kbLeft)});
    EXPECT_EQ(scene.editor->CurPos, line.size() - 4);
    // The first group takes 10 columns, each later one 8 (its tab fills up
    // to the stop after the wide character); the caret is on the last tab.
    EXPECT_EQ(scene.editor->CaretColumn(), 10 + 99999 * 8 - 7);
    scene.Run({K(kbDown)});
    EXPECT_EQ(Show(*scene.editor), line + "\nshort|");
}

// Edits in a long line keep its columns equal to a fresh layout of the
// line: the column checkpoints after an edit are laid down again, those
// before it kept (a combining mark put in joins the cell before it).
TEST(Editor, LongLineEditsKeepColumnsExact)
{
    std::string line;
    for (int i = 0; i < 20000; ++i)
        line += "a\t\xe6\x89\x93";
    EditorScene scene("|" + line);
    TEditor* e = scene.editor;
    scene.Run({K(kbEnd)});
    for (size_t k = 0; k < 12; ++k) {
        const size_t pos = (k * 7919 % 20000) * 5 + 1; // after an "a"
        e->SetSelection(pos, pos);
        e->InsertText(k % 2 ? "\xcc\x81" : "\xe6\x89\x93");
        const std::string now = e->Text();
        ASSERT_EQ(e->ColumnOf(now.size()), LineWidth(now, 8)) << k;
        ASSERT_EQ(e->ColumnOf(pos / 2 / 5 * 5), ColumnOfByte(now, pos / 2 / 5 * 5, 8)) << k;
    }
    e->Undo();
    EXPECT_EQ(e->ColumnOf(e->Text().size()), LineWidth(e->Text(), 8));
}

namespace {

// A plain model of the editor for ASCII text without tabs, where every
// byte but LF is one cell: the caret, the anchor and the column kept by
// vertical moves.
struct PlainModel {
    std::string text;
    size_t caret = 0, anchor = 0;
    int desired = -1;

    size_t LineStart(size_t p) const
    {
        const size_t nl = p == 0 ? std::string::npos : text.rfind('\n', p - 1);
        return nl == std::string::npos ? 0 : nl + 1;
    }
    size_t LineEnd(size_t p) const
    {
        const size_t nl = text.find('\n', p);
        return nl == std::string::npos ? text.size() : nl;
    }
    size_t SelA() const { return std::min(caret, anchor); }
    size_t SelB() const { return std::max(caret, anchor); }
    void Replace(const std::string& s)
    {
        text.replace(SelA(), SelB() - SelA(), s);
        caret = anchor = SelA() + s.size();
    }
    void Move(size_t p, bool shift)
    {
        caret = p;
        if (!shift)
            anchor = p;
    }
    void Vertical(int dir, bool shift)
    {
        if (desired < 0)
            desired = int(caret - LineStart(caret));
        size_t start = LineStart(caret);
        if (dir < 0 && start > 0)
            start = LineStart(start - 1);
        else if (dir > 0 && LineEnd(caret) < text.size())
            start = LineEnd(caret) + 1;
        Move(std::min(start + size_t(desired), LineEnd(start)), shift);
    }
    void Key(uint16_t key, bool shift, char c)
    {
        const bool sel = caret != anchor;
        if (key != kbUp && key != kbDown)
            desired = -1;
        switch (key) {
        case kbLeft: Move(sel && !shift ? SelA() : caret > 0 ? caret - 1 : 0, shift); break;
        case kbRight: Move(sel && !shift ? SelB() : std::min(text.size(), caret + 1), shift); break;
        case kbUp: Vertical(-1, shift); break;
        case kbDown: Vertical(1, shift); break;
        case kbHome: Move(LineStart(caret), shift); break;
        case kbEnd: Move(LineEnd(caret), shift); break;
        case kbCtrlHome: Move(0, shift); break;
        case kbCtrlEnd: Move(text.size(), shift); break;
        case kbBack:
            if (!sel && caret > 0)
                anchor = caret - 1;
            Replace("");
            break;
        case kbDel:
            if (!sel && caret < text.size())
                anchor = caret + 1;
            Replace("");
            break;
        case kbEnter: {
            std::string s = "\n";
            for (size_t p = LineStart(caret); p < SelA() && text[p] == ' '; ++p)
                s += ' ';
            Replace(s);
            break;
        }
        default: Replace(std::string(1, c)); break;
        }
    }
    std::string Show() const
    {
        std::string s = text;
        if (caret != anchor && anchor > caret)
            s.insert(anchor, "^");
        s.insert(caret, "|");
        if (caret != anchor && anchor < caret)
            s.insert(anchor, "^");
        return s;
    }
};

} // namespace

// Random scripts of movement, Shift selection, typing, Enter, Backspace
// and Del leave the editor where the plain model says.
TEST(Editor, RandomScriptsFollowThePlainModel)
{
    const uint16_t keys[] = {kbLeft, kbRight, kbUp, kbDown, kbHome, kbEnd, kbCtrlHome, kbCtrlEnd,
                             kbBack, kbDel,  kbEnter, 0, 0, 0, 0};
    const char letters[] = {'a', 'b', ' ', ' '};
    for (unsigned seed = 1; seed <= 20; ++seed) {
        EditorScene scene("|ab\n  cde\n\nfgh ij");
        PlainModel m;
        m.text = "ab\n  cde\n\nfgh ij";
        unsigned r = seed;
        auto next = [&] { return r = r * 1103515245u + 12345u, (r >> 16) & 0x7FFF; };
        for (int step = 0; step < 300; ++step) {
            const uint16_t key = keys[next() % (sizeof keys / sizeof keys[0])];
            const bool shift = key != 0 && key != kbBack && key != kbDel && key != kbEnter && next() % 3 == 0;
            const char c = letters[next() % 4];
            m.Key(key, shift, c);
            if (key == 0)
                scene.Run({TypedKey(char16_t(c))});
            else
                scene.Run({K(key, shift ? kbLeftShift : 0)});
            ASSERT_EQ(Show(*scene.editor), m.Show()) << "seed " << seed << " step " << step;
        }
    }
}
