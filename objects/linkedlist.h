#pragma once
// Walks a singly linked list of records chained through their Next member
// and gives each node to an action that may free it: the next node is read
// before the action runs.

namespace korvane {

template <class Node, class Action>
void ConsumeList(Node* head, Action action)
{
    while (head) {
        Node* next = head->Next;
        action(head);
        head = next;
    }
}

// Deletes every node of the list.
template <class Node>
void DeleteList(Node* head)
{
    ConsumeList(head, [](Node* node) { delete node; });
}

} // namespace korvane
