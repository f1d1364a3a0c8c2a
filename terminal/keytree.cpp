#include "terminal/keytree.h"

#include <cstring>
#include <memory>
#include <vector>

#include "terminal/keysequences.h"
#include "terminal/mouse.h"

namespace korvane {

TTreeElement* KeySequenceRoots[256];

namespace {

std::vector<std::unique_ptr<TTreeElement>> nodes;
TTreeElement* delNode = nullptr;
TTreeElement* escDelNode = nullptr;

TTreeElement* NewNode(TTreeElement* parent, uint8_t ch)
{
    nodes.push_back(std::make_unique<TTreeElement>());
    TTreeElement* n = nodes.back().get();
    n->Parent = parent;
    n->Char = ch;
    return n;
}

// The node for seq, created with its path when missing.
TTreeElement* InsertPath(const char* text)
{
    const auto* seq = reinterpret_cast<const uint8_t*>(text);
    const size_t len = std::strlen(text);
    TTreeElement*& root = KeySequenceRoots[seq[0]];
    if (!root)
        root = NewNode(nullptr, seq[0]);
    TTreeElement* node = root;
    for (size_t i = 1; i < len; ++i) {
        uint8_t ch = seq[i];
        TTreeElement** link = &node->Child;
        while (*link && (*link)->Char < ch)
            link = &(*link)->Next;
        if (!*link || (*link)->Char != ch) {
            TTreeElement* n = NewNode(node, ch);
            n->Next = *link;
            *link = n;
        }
        node = *link;
    }
    return node;
}

// A later row for the same sequence overwrites the values of an earlier
// one; a handler set earlier stays.
void SetKey(TTreeElement* n, uint8_t charValue, uint8_t scanValue, TEnhancedShiftState shift)
{
    n->CanBeTerminal = true;
    n->CharValue = charValue;
    n->ScanValue = scanValue;
    n->ShiftValue = shift;
}

void AddHandler(const char* seq, void (*handler)())
{
    TTreeElement* n = InsertPath(seq);
    n->CanBeTerminal = true;
    n->SpecialHandler = handler;
}

constexpr TEnhancedShiftState ssAlt = ShiftBit(essAlt);

// The DEL entries precede the table, so a table row for the same sequence
// would win: such a node is left to the table.
bool delFromTable = false;
bool escDelFromTable = false;

void Build()
{
    AddHandler("\033[M", DecodeNormalMouseReport);
    AddHandler("\033[<", DecodeSgrMouseReport);
    delNode = InsertPath("\x7f");
    escDelNode = InsertPath("\033\x7f");
    for (const TKeySequence& k : KeySequences)
        SetKey(InsertPath(k.Sequence), k.CharValue, k.ScanValue, k.ShiftValue);
    delFromTable = delNode->CanBeTerminal;
    escDelFromTable = escDelNode->CanBeTerminal;
}

} // namespace

void SetUpKeySequenceTree(bool consoleKeys)
{
    static const bool built = (Build(), true);
    (void)built;
    if (!delFromTable)
        SetKey(delNode, consoleKeys ? 0 : 0x08, consoleKeys ? 0x53 : 0, 0);
    if (!escDelFromTable)
        SetKey(escDelNode, 0, consoleKeys ? 0xA3 : 0x08, ssAlt);
}

TTreeElement* FindChild(const TTreeElement* node, uint8_t ch)
{
    for (TTreeElement* c = node->Child; c && c->Char <= ch; c = c->Next)
        if (c->Char == ch)
            return c;
    return nullptr;
}

} // namespace korvane
