#include "dialogs/commandclusters.h"

#include <utility>

#include "objects/linkedlist.h"
#include "views/group.h"

namespace korvane {

namespace {

// The texts of the list as a string list and the commands in order, the
// command records freed; nullptr (the list freed) when the list is empty
// or too long.
TSItem* TakeOver(TCommandSItem* items, TCommandList& commands)
{
    int count = 0;
    for (TCommandSItem* p = items; p; p = p->Next)
        ++count;
    if (count == 0 || count > MaxCommandItems) {
        DisposeCommandSItems(items);
        return nullptr;
    }
    TSItem* strings = nullptr;
    TSItem** tail = &strings;
    int i = 0;
    while (items) {
        TCommandSItem* next = items->Next;
        *tail = NewSItem(std::move(items->Value), nullptr);
        tail = &(*tail)->Next;
        commands[size_t(i++)] = items->Command;
        delete items;
        items = next;
    }
    return strings;
}

// Sends the item's command to the owner when the value moved off old.
void SendIfChanged(TCluster* c, uint32_t old, const TCommandList& commands, int item)
{
    if (c->Value != old && item >= 0 && item < MaxCommandItems)
        Message(c->Owner, evCommand, commands[size_t(item)], &c->Value);
}

template <class T>
T* CreateCluster(const TRect& bounds, TCommandSItem* items)
{
    TCommandList commands{};
    TSItem* strings = TakeOver(items, commands);
    return strings ? new T(bounds, strings, commands) : nullptr;
}

} // namespace

TCommandSItem* NewCommandSItem(std::u16string text, uint16_t command, TCommandSItem* next)
{
    auto* item = new TCommandSItem;
    item->Value = std::move(text);
    item->Command = command;
    item->Next = next;
    return item;
}

void DisposeCommandSItems(TCommandSItem* list) { DeleteList(list); }

TCommandCheckBoxes* TCommandCheckBoxes::Create(const TRect& bounds, TCommandSItem* items)
{
    return CreateCluster<TCommandCheckBoxes>(bounds, items);
}

void TCommandCheckBoxes::Press(int item)
{
    const uint32_t old = Value;
    TCheckBoxes::Press(item);
    SendIfChanged(this, old, CommandList, item);
}

TCommandRadioButtons* TCommandRadioButtons::Create(const TRect& bounds, TCommandSItem* items)
{
    return CreateCluster<TCommandRadioButtons>(bounds, items);
}

void TCommandRadioButtons::Press(int item)
{
    const uint32_t old = Value;
    TRadioButtons::Press(item);
    SendIfChanged(this, old, CommandList, item);
}

void TCommandRadioButtons::MovedTo(int item)
{
    const uint32_t old = Value;
    TRadioButtons::MovedTo(item);
    SendIfChanged(this, old, CommandList, item);
}

} // namespace korvane
