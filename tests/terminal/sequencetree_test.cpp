#include "terminal/sequencetree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "key_cases.h"
#include "terminal/keysequences.h"
#include "terminal/profile.h"

namespace korvane {
namespace {

using namespace testing;

// ---- The table and the tree ---------------------------------------------------

TEST(KeySequenceTable, EveryRowIsShortAndStartsWithEscape)
{
    for (const TKeySequence& k : KeySequences) {
        size_t n = std::strlen(k.Sequence);
        EXPECT_GE(n, 2u) << k.Sequence + 1;
        EXPECT_LE(n, 7u) << k.Sequence + 1;
        EXPECT_EQ(k.Sequence[0], '\033');
    }
    // Only the console Esc row carries a character.
    int withChar = 0;
    for (const TKeySequence& k : KeySequences)
        withChar += k.CharValue != 0;
    EXPECT_EQ(withChar, 1);
}

class KeyTableRows : public InputTest {};

// Every row of the table, fed alone, decodes to its own key (rows whose
// sequence appears twice give the later row's values; answers nothing).
// Where the terminal has focus reports, the SCO keys "\e[I" and "\e[O" are
// those instead.
TEST_F(KeyTableRows, EachRowDecodesToItsKey)
{
    for (const char* term : {"xterm-256color", "ansi"}) {
        StartKeyboard(term);
        const bool focusReports = TerminalProfile().FocusReports;
        int checked = 0;
        for (size_t i = 0; i < KeySequenceCount; ++i) {
            const TKeySequence& k = KeySequences[i];
            if (std::strcmp(k.Sequence, "\033[M") == 0 || k.CharValue == 0x1B)
                continue; // the mouse report and the console Esc (a prefix)
            if (focusReports && (std::strcmp(k.Sequence, "\033[I") == 0 || std::strcmp(k.Sequence, "\033[O") == 0))
                continue;
            const TKeySequence* last = &k;
            for (size_t j = i + 1; j < KeySequenceCount; ++j)
                if (std::strcmp(KeySequences[j].Sequence, k.Sequence) == 0)
                    last = &KeySequences[j];
            script_.Add(k.Sequence, Apart);
            std::vector<TEnhancedKeyEvent> keys = DrainKeys();
            if (last->ScanValue == 0) {
                EXPECT_TRUE(keys.empty()) << "row " << i;
                continue;
            }
            ASSERT_EQ(keys.size(), 1u) << "row " << i << " " << k.Sequence + 1;
            uint8_t s = last->ScanValue;
            if (s >= 0xF0 && s <= 0xF7)
                s = uint8_t(std::string("\x48\x4B\x4D\x50\x47\x4F\x49\x51")[s - 0xF0]);
            else if (s >= 0xF8)
                s = uint8_t(std::string("\x8D\x91\x74\x73\x77\x75\x84\x76")[s - 0xF8]);
            EXPECT_EQ(keys[0].VirtualScanCode >> 8, s) << "row " << i << " " << k.Sequence + 1;
            ++checked;
        }
        EXPECT_GT(checked, 250) << term;
        DoneKeyboard();
    }
}

// ---- The tree itself -------------------------------------------------------------

// A form of its own for each run, so that every run builds its tree.
uint32_t FreshForm()
{
    static uint32_t next = 0x7F000000;
    return next++;
}

std::string Children(const TTreeElement* node)
{
    std::string s;
    for (const TTreeElement* c = node->Child; c; c = c->Next)
        s += char(c->Char);
    return s;
}

bool Handler() { return true; }

TEST(SequenceTree, SiblingsInByteOrderAndKeysAtTheEnds)
{
    const uint32_t form = FreshForm();
    ASSERT_FALSE(UseSequenceTree(form));
    for (const char* seq : {"\033[C", "\033[A", "\033OP", "\033[B", "\033[1~", "\033["})
        AddTreeSequence(seq, 0, uint8_t(seq[std::strlen(seq) - 1]), 0);
    const TTreeElement* esc = SequenceTreeRoot(0x1B);
    ASSERT_NE(esc, nullptr);
    EXPECT_EQ(SequenceTreeRoot('x'), nullptr);
    EXPECT_EQ(Children(esc), "O[");
    const TTreeElement* csi = FindTreeChild(esc, '[');
    ASSERT_NE(csi, nullptr);
    EXPECT_EQ(Children(csi), "1ABC");
    EXPECT_EQ(csi->Parent, esc);
    // "\e[" is a sequence of its own and the beginning of others.
    EXPECT_TRUE(csi->CanBeTerminal);
    EXPECT_FALSE(esc->CanBeTerminal);
    EXPECT_EQ(FindTreeChild(csi, 'B')->ScanValue, 'B');
    EXPECT_EQ(FindTreeChild(csi, 'D'), nullptr);
    EXPECT_FALSE(FindTreeChild(csi, '1')->CanBeTerminal);
    ReleaseSequenceTree();
}

// A later row for a sequence gives its key; a handler set earlier stays.
TEST(SequenceTree, LaterRowsOverwriteHandlersStay)
{
    ASSERT_FALSE(UseSequenceTree(FreshForm()));
    AddTreeHandler("\033P", Handler);
    AddTreeSequence("\033P", 0, 0x19, ShiftBit(essAlt));
    AddTreeSequence("\033x", 0, 0x10, 0);
    AddTreeSequence("\033x", 0, 0x2D, ShiftBit(essAlt));
    const TTreeElement* esc = SequenceTreeRoot(0x1B);
    const TTreeElement* p = FindTreeChild(esc, 'P');
    EXPECT_EQ(p->SpecialHandler, &Handler);
    EXPECT_EQ(p->ScanValue, 0x19);
    EXPECT_EQ(FindTreeChild(esc, 'x')->ScanValue, 0x2D);
    EXPECT_EQ(FindTreeChild(esc, 'x')->ShiftValue, ShiftBit(essAlt));
    ReleaseSequenceTree();
}

// One tree per form, built once and kept; a released tree knows nothing.
TEST(SequenceTree, KeptPerFormAndNothingWhileReleased)
{
    const uint32_t a = FreshForm(), b = FreshForm();
    ASSERT_FALSE(UseSequenceTree(a));
    AddTreeSequence("\033a", 0, 1, 0);
    ASSERT_FALSE(UseSequenceTree(b));
    AddTreeSequence("\033b", 0, 2, 0);
    EXPECT_EQ(FindTreeChild(SequenceTreeRoot(0x1B), 'a'), nullptr);
    EXPECT_TRUE(UseSequenceTree(a));
    EXPECT_NE(FindTreeChild(SequenceTreeRoot(0x1B), 'a'), nullptr);
    EXPECT_EQ(FindTreeChild(SequenceTreeRoot(0x1B), 'b'), nullptr);
    ReleaseSequenceTree();
    EXPECT_EQ(SequenceTreeRoot(0x1B), nullptr);
    AddTreeSequence("\033c", 0, 3, 0); // nothing to add to
    EXPECT_EQ(SequenceTreeRoot(0x1B), nullptr);
    EXPECT_TRUE(UseSequenceTree(b));
    EXPECT_EQ(FindTreeChild(SequenceTreeRoot(0x1B), 'c'), nullptr);
    ReleaseSequenceTree();
}

} // namespace
} // namespace korvane
