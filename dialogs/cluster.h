#pragma once
// Clusters: labelled items laid out in columns inside one view. Radio
// buttons have exactly one item chosen, check boxes any set of items
// checked, multi-state check boxes let each item cycle through several
// states. TCluster holds the texts, the item with the cursor (Sel), a 32-bit
// value and a mask of enabled items; the kinds differ in how an item's mark
// is read from the value and how pressing an item changes it.
#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/sitem.h"
#include "views/view.h"

namespace korvane {

// Six entries into the dialog palette.
inline constexpr uint8_t cpCluster[] = {6, 16, 17, 18, 18, 31, 6};

class TCluster : public TView {
public:
    // Takes over the list: every text is copied in list order and every
    // record freed.
    TCluster(const TRect& bounds, TSItem* strings);

    // ---- Fields, in declaration order ----
    int32_t Id = 0;          // identifier of value notifications; 0 = none
    int32_t Sel = 0;         // item with the cursor
    uint32_t Value = 0;      // the data; its meaning depends on the kind
    uint32_t EnableMask = 0xFFFFFFFF;
    std::vector<std::u16string> Strings; // item texts with "~" markers, in order

    // ---- Overrides of TView ----
    void Done() override;
    // The value: uint32_t.
    uint32_t DataSize() override;
    uint32_t DataAlign() override;
    // One help context per item: HelpCtx + Sel (0 stays 0).
    uint16_t GetHelpCtx() override;
    PPalette GetPalette() const override;
    void Draw() override;
    void SetState(uint16_t aState, bool enable) override;
    void GetData(void* rec) override;
    void SetData(void* rec) override;
    void HandleEvent(TEvent& event) override;

    // ---- New virtual operations ----
    virtual bool Mark(int item);
    virtual uint8_t MultiMark(int item);
    // Sends the value notification to the top view.
    virtual void Press(int item);
    virtual void MovedTo(int item);

    // ---- Items ----
    int Count() const { return int(Strings.size()); }
    // Items from index 32 on are never enabled.
    bool ButtonState(int item) const;
    void SetButtonState(uint32_t mask, bool enable);

    // ---- Layout: items run down the columns ----
    int Column(int item) const;
    int Row(int item) const;
    // The item at a point in view coordinates, or -1.
    int FindSel(TPoint p) const;

protected:
    // Draws every item: icon (five cells), the marker of MultiMark in the
    // icon's middle cell, then the text.
    void DrawMultiBox(std::u16string_view icon, std::u16string_view markers);
    void DrawBox(std::u16string_view icon, char16_t marker);
    // The value notification, to receiver, when Id is set.
    void NotifyValue(TView* receiver);

private:
    int Rows() const { return Size.Y > 0 ? Size.Y : 1; }
    bool Focused() const { return (State & sfFocused) != 0; }
};

// Exactly one item chosen: Value is its index.
class TRadioButtons : public TCluster {
public:
    using TCluster::TCluster;
    void Draw() override;
    // Sel follows the value.
    void SetData(void* rec) override;
    bool Mark(int item) override;
    void Press(int item) override;
    // Moving the cursor chooses the item and notifies the owner.
    void MovedTo(int item) override;
};

// Any set of items checked: bit i of Value is item i.
class TCheckBoxes : public TCluster {
public:
    using TCluster::TCluster;
    void Draw() override;
    bool Mark(int item) override;
    void Press(int item) override;
};

// Each item holds a state of n bits (n = high byte of Flags, the low byte
// the mask of one item's bits); item i lives in bits i*n .. i*n + n - 1.
// Pressing cycles the state downwards through SelRange states; States holds
// the character drawn for each state.
class TMultiCheckBoxes : public TCluster {
public:
    TMultiCheckBoxes(const TRect& bounds, TSItem* strings, uint8_t selRange, uint16_t flags,
                     std::u16string states);

    uint8_t SelRange = 0;
    uint16_t Flags = 0;
    std::u16string States;

    void Done() override;
    uint32_t DataSize() override;
    void Draw() override;
    void GetData(void* rec) override;
    void SetData(void* rec) override;
    uint8_t MultiMark(int item) override;
    void Press(int item) override;

private:
    uint32_t Shift(int item) const;
};

} // namespace korvane
