/*
 * Shows a set of labelled items in columns and lets mouse, arrows, hot letters and Space choose
 * and press them. TCluster does the layout, drawing and input, while the derived classes decide
 * through Mark, MultiMark, MovedTo and Press what the shared 32-bit Value means: one item's
 * number, one bit per item, or a group of bits per item. Sel is the item under the cursor and is
 * separate from Value. Derived Press methods change Value first and then call the base, which
 * reports it.
 */
#include "dialogs/cluster.h"

#include <algorithm>
#include <cstring>

#include "drivers/commands.h"
#include "drivers/drawbuf.h"
#include "drivers/event.h"
#include "drivers/hotletter.h"
#include "objects/linkedlist.h"
#include "terminal/unicode.h"
#include "views/group.h"

namespace korvane {

namespace {

// Colour pairs: low byte plain text, high byte the text between "~".
enum : uint16_t {
    cpClusterNormal = 0x0301,
    cpClusterSelected = 0x0402,
    cpClusterDisabled = 0x0505,
};

// The widest an item's columns may reach before it is no longer drawn.
constexpr int MaxClusterColumn = 2040;
// Columns beyond the text that an item takes: the five-cell icon and one blank.
constexpr int ItemExtra = 6;

// Cluster number index of s, or an empty view when s has fewer.
std::u16string_view NthCluster(std::u16string_view s, int index)
{
    // Counts grapheme clusters, not code units, so a marker may be an emoji or a letter with
    // accents.
    std::u16string_view found;
    int n = 0;
    ForEachCluster(s, [&](std::u16string_view c) {
        if (n++ == index)
            found = c;
    });
    return found;
}

} // namespace

// ---- TCluster ------------------------------------------------------------------

TCluster::TCluster(const TRect& bounds, TSItem* strings) : TView(bounds)
{
    Options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess | ofVersion20;
    size_t n = 0;
    for (TSItem* p = strings; p; p = p->Next)
        ++n;
    Strings.reserve(n);
    // The cluster takes over the list: the texts are moved out and the nodes deleted, so the
    // caller must not use it afterwards.
    ConsumeList(strings, [&](TSItem* item) {
        Strings.push_back(std::move(item->Value));
        delete item;
    });
    SetCursor(2, 0);
    ShowCursor();
}

void TCluster::Done()
{
    Strings.clear();
    TView::Done();
}

uint32_t TCluster::DataSize()
{
    return sizeof(Value);
}

uint32_t TCluster::DataAlign()
{
    return alignof(decltype(Value));
}

uint16_t TCluster::GetHelpCtx()
{
    if (HelpCtx == hcNoContext)
        return hcNoContext;
    // Items have consecutive help contexts: with HelpCtx 100 and item 2 selected the result is
    // 102.
    return uint16_t(HelpCtx + Sel);
}

PPalette TCluster::GetPalette() const
{
    return cpCluster;
}

void TCluster::Draw() {}

void TCluster::SetState(uint16_t aState, bool enable)
{
    TView::SetState(aState, enable);
    if (aState & sfFocused)
        DrawView();
}

void TCluster::GetData(void* rec)
{
    std::memcpy(rec, &Value, sizeof(Value));
}

void TCluster::SetData(void* rec)
{
    std::memcpy(&Value, rec, sizeof(Value));
    DrawView();
}

bool TCluster::Mark(int)
{
    return false;
}

uint8_t TCluster::MultiMark(int item)
{
    // The result is an index into the marker string: 0 for the blank, 1 for the mark.
    return Mark(item) ? 1 : 0;
}

void TCluster::Press(int)
{
    NotifyValue(TopView());
}

void TCluster::MovedTo(int) {}

void TCluster::NotifyValue(TView* receiver)
{
    // An Id of 0 turns the notification off.
    if (Id != 0 && receiver)
        MessageId(receiver, evCommand, cmValueChanged, uint32_t(Id), double(Value), this);
}

bool TCluster::ButtonState(int item) const
{
    // The mask has 32 bits, so an item from 32 on counts as disabled.
    if (item < 0 || item > 31)
        return false;
    return (EnableMask & (1u << item)) != 0;
}

void TCluster::SetButtonState(uint32_t mask, bool enable)
{
    if (enable)
        EnableMask |= mask;
    else
        EnableMask &= ~mask;
    const int n = Count();
    if (n <= 32) {
        // Shifting a 32-bit value by 32 is undefined, hence the special case; three items give the
        // mask 7. With no item enabled the cluster stops being selectable, and HandleEvent then
        // ignores input.
        const uint32_t items = n == 32 ? 0xFFFFFFFFu : ((1u << n) - 1);
        if (EnableMask & items)
            Options |= ofSelectable;
        else
            Options &= uint16_t(~ofSelectable);
    }
    DrawView();
}

// Items run down one block of rows and then the next, each block as wide as its longest text plus
// six. With three rows and first texts 4, 6 and 5 wide, item 4 is in block 1 and starts at column
// 12.
int TCluster::Column(int item) const
{
    const int rows = Rows();
    if (item < rows)
        return 0;
    const int block = item / rows;
    const int count = Count();
    const int filled = std::min(block, (count + rows - 1) / rows);
    int64_t col = 0;
    for (int b = 0; b < filled; ++b) {
        int width = 0;
        const int end = std::min((b + 1) * rows, count);
        for (int i = b * rows; i < end; ++i)
            width = std::max(width, CStrLen(Strings[size_t(i)]));
        col += width + ItemExtra;
    }
    // Blocks past the last item are empty: an icon's width each.
    col += int64_t(block - filled) * ItemExtra;
    return int(std::min<int64_t>(col, INT32_MAX / 2));
}

int TCluster::Row(int item) const
{
    return item % Rows();
}

int TCluster::FindSel(TPoint p) const
{
    if (!GetExtent().Contains(p))
        return -1;
    const int rows = Rows();
    int i = 0;
    // Finds the block by stepping until the next one starts right of the point, then adds the row.
    // A cell below the last item gives a number past the end, which becomes -1.
    while (p.X >= Column(i + rows))
        i += rows;
    const int s = i + p.Y;
    return s < 0 || s >= Count() ? -1 : s;
}

void TCluster::DrawBox(std::u16string_view icon, char16_t marker)
{
    const char16_t markers[2] = {u' ', marker};
    DrawMultiBox(icon, std::u16string_view(markers, 2));
}

void TCluster::DrawMultiBox(std::u16string_view icon, std::u16string_view markers)
{
    const uint16_t cNorm = GetColor(cpClusterNormal);
    const uint16_t cSel = GetColor(cpClusterSelected);
    const uint16_t cDis = GetColor(cpClusterDisabled);
    const int rows = Rows();
    const int count = Count();
    const int width = std::clamp(int(Size.X), 0, MaxViewWidth);
    for (int r = 0; r < Size.Y; ++r) {
        TDrawBuffer b;
        MoveChar(b, 0, u" ", uint8_t(cNorm), uint16_t(width));
        // The last block is usually not full, so its lower rows have no item and are skipped.
        for (int j = 0; j <= (count - 1) / rows + 1; ++j) {
            const int i = j * rows + r;
            if (i >= count)
                continue;
            const int c = Column(i);
            const std::u16string& text = Strings[size_t(i)];
            if (c + CStrLen(text) + 5 >= MaxClusterColumn || c >= Size.X)
                continue;
            uint16_t color = cNorm;
            if (!ButtonState(i))
                color = cDis;
            else if (i == Sel && Focused())
                color = cSel;
            // Colours everything from this item to the right edge; a later block then paints over
            // its own part.
            MoveChar(b, c, u" ", uint8_t(color), uint16_t(std::max(width - c, 0)));
            MoveStr(b, c, icon, uint8_t(color));
            std::u16string_view marker = NthCluster(markers, MultiMark(i));
            if (!marker.empty())
                MoveChar(b, c + 2, marker, uint8_t(color), 1);
            MoveCStr(b, c + 5, text, color);
            if (ShowMarkers && Focused() && i == Sel) {
                MoveChar(b, c, std::u16string_view(&SpecialChars[0], 1), uint8_t(color), 1);
                MoveChar(b, Column(i + rows) - 1, std::u16string_view(&SpecialChars[1], 1), uint8_t(color), 1);
            }
        }
        WriteLine(0, r, Size.X, 1, b);
    }
    // Column + 2 is the mark's place inside the icon.
    SetCursor(Column(Sel) + 2, Row(Sel));
}

void TCluster::HandleEvent(TEvent& event)
{
    if (IsWheelOnly(event))
        return;
    TView::HandleEvent(event);
    if (!(Options & ofSelectable))
        return;
    if (event.What == evMouseDown) {
        const int pressed = FindSel(MakeLocal(event.Where));
        if (pressed != -1 && ButtonState(pressed)) {
            Sel = pressed;
            DrawView();
        }
        // Wait for the release; a wheel step meanwhile is no release.
        while (MouseEvent(event, evMouseMove) || IsWheelOnly(event)) {
        }
        // Pressed only when the release falls on the selected item, so dragging off it cancels the
        // press.
        if (FindSel(MakeLocal(event.Where)) == Sel && ButtonState(Sel)) {
            Press(Sel);
            DrawView();
        }
        ClearEvent(event);
        return;
    }
    if (event.What != evKeyDown)
        return;

    const int count = Count();
    const int rows = Rows();
    const uint16_t key = CtrlToArrow(event.KeyCode);
    if (key == kbUp || key == kbDown || key == kbLeft || key == kbRight) {
        if (!Focused())
            return;
        // Works on a copy, so that Sel stays put when no enabled item is found. The number of
        // tries is bounded, since all items may be disabled.
        int s = Sel;
        bool found = false;
        for (int tries = 0; tries <= count && !found; ++tries) {
            switch (key) {
            case kbUp:
                --s;
                break;
            case kbDown:
                ++s;
                break;
            case kbLeft:
                s -= rows;
                // Leaving on the left goes to the last block, one row up. With five items in three
                // rows, item 1 becomes -2, then 6 - 2 - 1 = 3.
                if (s < 0)
                    s = ((count + rows - 1) / rows) * rows + s - 1;
                break;
            default:
                s += rows;
                // Leaving on the right goes to the first block, one row down: item 4 becomes 7,
                // then 8 % 3 = 2.
                if (s >= count)
                    s = (s + 1) % rows;
                break;
            }
            if (s >= count)
                s = 0;
            else if (s < 0)
                s = count - 1;
            found = ButtonState(s);
        }
        if (found) {
            Sel = s;
            MovedTo(s);
            DrawView();
        }
        ClearEvent(event);
        return;
    }

    // Pasted text is text: none of it is a hot letter or a press.
    if (IsPastedKey(event))
        return;
    const char16_t typed = KeyTypedChar(event);
    const bool plainLetters = (Owner && Owner->Phase == phPostProcess) || Focused();
    for (int i = 0; i < count; ++i) {
        const char16_t hot = HotKeyChar(Strings[size_t(i)]);
        if (hot == 0)
            continue;
        if (!(IsAltHotKey(event, hot) || (plainLetters && typed == hot)))
            continue;
        // The key is left uncleared when its item is disabled, so another view may still use it.
        if (!ButtonState(i))
            return;
        // The focus may be refused; then nothing is chosen, but the key is still used up.
        if (Focus()) {
            Sel = i;
            MovedTo(i);
            Press(i);
            DrawView();
        }
        ClearEvent(event);
        return;
    }
    if (event.CharCode == u' ' && Focused() && ButtonState(Sel)) {
        Press(Sel);
        DrawView();
        ClearEvent(event);
    }
}

// ---- TRadioButtons ---------------------------------------------------------------

void TRadioButtons::Draw()
{
    DrawBox(u" ( ) ", u'*');
}

void TRadioButtons::SetData(void* rec)
{
    uint32_t v;
    std::memcpy(&v, rec, sizeof(v));
    Sel = int32_t(v); // before the redraw, which places the cursor on Sel
    TCluster::SetData(rec);
}

bool TRadioButtons::Mark(int item)
{
    return item >= 0 && Value == uint32_t(item);
}

void TRadioButtons::Press(int item)
{
    // Set before the base call, which sends Value along with the message.
    Value = uint32_t(item);
    TCluster::Press(item);
}

void TRadioButtons::MovedTo(int item)
{
    // Moving with the arrows already chooses a radio button, so Value follows Sel. This notice
    // goes to the owner, while a press reports to the top view.
    Value = uint32_t(item);
    NotifyValue(Owner);
}

// ---- TCheckBoxes -------------------------------------------------------------------

void TCheckBoxes::Draw()
{
    DrawBox(u" [ ] ", u'X');
}

bool TCheckBoxes::Mark(int item)
{
    // Limiting the shift to 31 keeps it defined. Item 32 would share the bit of item 0, but
    // ButtonState keeps it from being pressed.
    return (Value & (1u << (uint32_t(item) & 31))) != 0;
}

void TCheckBoxes::Press(int item)
{
    Value ^= 1u << (uint32_t(item) & 31);
    TCluster::Press(item);
}

// ---- TMultiCheckBoxes ------------------------------------------------------------

TMultiCheckBoxes::TMultiCheckBoxes(const TRect& bounds, TSItem* strings, uint8_t selRange, uint16_t flags,
                                   std::u16string states)
    : TCluster(bounds, strings), SelRange(selRange), Flags(flags), States(std::move(states))
{
}

void TMultiCheckBoxes::Done()
{
    States.clear();
    TCluster::Done();
}

uint32_t TMultiCheckBoxes::DataSize()
{
    return sizeof(Value);
}

void TMultiCheckBoxes::Draw()
{
    // A state with no cluster in States leaves the icon's middle blank.
    DrawMultiBox(u" [ ] ", States);
}

void TMultiCheckBoxes::GetData(void* rec)
{
    TCluster::GetData(rec);
}

void TMultiCheckBoxes::SetData(void* rec)
{
    TCluster::SetData(rec);
}

uint32_t TMultiCheckBoxes::Shift(int item) const
{
    // The high byte of Flags is the number of bits per item and the low byte the mask for one
    // value. With 0x0203, item 3 has its two bits at shift 6.
    return (uint32_t(Flags >> 8) * uint32_t(item)) % 32;
}

uint8_t TMultiCheckBoxes::MultiMark(int item)
{
    return uint8_t((Value >> Shift(item)) & (Flags & 0xFF));
}

void TMultiCheckBoxes::Press(int item)
{
    // Each press steps the state down and wraps at the bottom: with SelRange 3 it goes 0, 2, 1, 0.
    int8_t s = int8_t(MultiMark(item) - 1);
    if (s < 0 || s >= int(SelRange))
        s = int8_t(SelRange - 1);
    const uint32_t mask = uint32_t(Flags & 0xFF) << Shift(item);
    // Replaces only this item's bits. With Flags 0x0203 and Value 0, pressing item 1 stores state
    // 2 at shift 2, giving 8.
    Value = (Value & ~mask) | ((uint32_t(uint8_t(s)) << Shift(item)) & mask);
    TCluster::Press(item);
}

} // namespace korvane
