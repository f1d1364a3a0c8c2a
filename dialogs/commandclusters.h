#pragma once
// Check boxes and radio buttons that issue one command per item: when
// pressing an item (or, for radio buttons, moving to it) changes the
// cluster's value, the item's command goes to the owner as a command event
// whose info pointer is the address of the value.
#include <array>
#include <cstdint>
#include <string>

#include "dialogs/cluster.h"

namespace korvane {

// A string-list record that carries a command with each text.
struct TCommandSItem {
    std::u16string Value;
    uint16_t Command = 0;
    TCommandSItem* Next = nullptr;
};

TCommandSItem* NewCommandSItem(std::u16string text, uint16_t command, TCommandSItem* next);
// Frees every record of a list that nobody took over.
void DisposeCommandSItems(TCommandSItem* list);

// The most items a command cluster holds.
constexpr int MaxCommandItems = 16;
using TCommandList = std::array<uint16_t, MaxCommandItems>;

class TCommandCheckBoxes : public TCheckBoxes {
public:
    // Takes over the list (every record is freed). nullptr for an empty
    // list or one of more than MaxCommandItems items.
    static TCommandCheckBoxes* Create(const TRect& bounds, TCommandSItem* items);

    // Takes over strings; commands[i] goes with item i.
    TCommandCheckBoxes(const TRect& bounds, TSItem* strings, const TCommandList& commands)
        : TCheckBoxes(bounds, strings), CommandList(commands)
    {
    }

    TCommandList CommandList{};

    void Press(int item) override;
};

class TCommandRadioButtons : public TRadioButtons {
public:
    // As TCommandCheckBoxes::Create.
    static TCommandRadioButtons* Create(const TRect& bounds, TCommandSItem* items);

    TCommandRadioButtons(const TRect& bounds, TSItem* strings, const TCommandList& commands)
        : TRadioButtons(bounds, strings), CommandList(commands)
    {
    }

    TCommandList CommandList{};

    void Press(int item) override;
    void MovedTo(int item) override;
};

} // namespace korvane
