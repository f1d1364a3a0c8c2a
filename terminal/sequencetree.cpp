#include "terminal/sequencetree.h"

#include <cstring>
#include <memory>
#include <vector>

namespace korvane {

namespace {

struct TSequenceTree {
    uint32_t Form = 0;
    TTreeElement* Roots[256] = {};
    std::vector<std::unique_ptr<TTreeElement>> Nodes;
};
// The trees built are a cache: each is what its form gives, the same
// whenever it is built, so they stay for the life of the process. NoTree
// stays empty. The tree in use is the run-time state: the keyboard's
// start puts its tree in use and its stop (and ResetKeyboardState)
// releases it.
std::vector<std::unique_ptr<TSequenceTree>> Trees;
TSequenceTree NoTree;          // while the keyboard is stopped
TSequenceTree* InUse = &NoTree;

TTreeElement* NewNode(TTreeElement* parent, uint8_t ch)
{
    InUse->Nodes.push_back(std::make_unique<TTreeElement>());
    TTreeElement* n = InUse->Nodes.back().get();
    n->Parent = parent;
    n->Char = ch;
    return n;
}

// The node for seq, created with its path when missing.
TTreeElement* InsertPath(const uint8_t* seq, size_t len)
{
    TTreeElement*& root = InUse->Roots[seq[0]];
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

} // namespace

bool UseSequenceTree(uint32_t form)
{
    for (const auto& t : Trees)
        if (t->Form == form) {
            InUse = t.get();
            return true;
        }
    Trees.push_back(std::make_unique<TSequenceTree>());
    InUse = Trees.back().get();
    InUse->Form = form;
    return false;
}

void AddTreeSequence(const char* seq, uint8_t charValue, uint8_t scanValue, TEnhancedShiftState shift)
{
    if (InUse == &NoTree)
        return;
    TTreeElement* n = InsertPath(reinterpret_cast<const uint8_t*>(seq), std::strlen(seq));
    n->CanBeTerminal = true;
    n->CharValue = charValue;
    n->ScanValue = scanValue;
    n->ShiftValue = shift;
}

void AddTreeHandler(const char* seq, bool (*handler)())
{
    if (InUse == &NoTree)
        return;
    TTreeElement* n = InsertPath(reinterpret_cast<const uint8_t*>(seq), std::strlen(seq));
    n->CanBeTerminal = true;
    n->SpecialHandler = handler;
}

void ReleaseSequenceTree() { InUse = &NoTree; }

TTreeElement* SequenceTreeRoot(uint8_t b) { return InUse->Roots[b]; }

TTreeElement* FindTreeChild(const TTreeElement* node, uint8_t ch)
{
    for (TTreeElement* c = node->Child; c && c->Char <= ch; c = c->Next)
        if (c->Char == ch)
            return c;
    return nullptr;
}

} // namespace korvane
