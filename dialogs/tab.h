#pragma once
// TTab: a group that shows one of several pages in a box whose top edge
// carries a row of page titles. Only the views of the shown page are in the
// group; the others wait outside it and follow its size changes. Pages are
// chosen by a click on a title, Alt+ a title's hot letter, Ctrl+PgDn and
// Ctrl+PgUp; Tab and Shift+Tab leave the tabbed view at the ends of the page.
// The data record covers the views of every page, not only the shown one.
#include <cstdint>
#include <string>

#include "views/group.h"

namespace korvane {

// One view of a page. The item owns the view.
struct TTabItem {
    TTabItem* Next = nullptr;
    TView* View = nullptr;
    bool ItemFlag = false;
};

// One page: its title (a display string with "~" around the hot letter),
// its views in order, and the view that receives the focus when the page is
// shown. ShortCut is the upper-cased hot letter, 0 when the title has none.
struct TTabDef {
    TTabDef* Next = nullptr;
    std::u16string Name;
    TTabItem* Items = nullptr;
    TView* DefItem = nullptr;
    char16_t ShortCut = 0;
};

TTabItem* NewTabItem(TView* view, TTabItem* next);
TTabDef* NewTabDef(const std::u16string& name, TView* defItem, TTabItem* items, TTabDef* next);
// Frees the item and its view.
void DisposeTabItem(TTabItem* item);
// Frees the page's items with their views, then the page (not the pages
// after it).
void DisposeTabDef(TTabDef* def);

class TTab : public TGroup {
public:
    // Selectable, first click passed on, pre- and post-processing; grows
    // relative to its owner. Shows the first page, if there is one.
    TTab(const TRect& bounds, TTabDef* tabDefs);
    ~TTab() override;

    // ---- Fields, in declaration order ----
    TTabDef* TabDefs = nullptr; // owned
    int16_t ActiveDef = -1;     // the page shown; -1 before the first
    int16_t DefCount = 0;

    // Takes the shown page's views out of the group, then frees every page
    // with all its views.
    void Done() override;
    // A struct of the values of all pages' views, in page and item order,
    // laid out as a group's record is (TDataLayout).
    uint32_t DataSize() override;
    uint32_t DataAlign() override;
    void GetData(void* rec) override;
    void SetData(void* rec) override;
    // True when every view of every page agrees.
    bool Valid(uint16_t command) override;
    void Draw() override;
    // Gaining or losing the selection selects the first control of the page.
    void SetState(uint16_t aState, bool enable) override;
    void HandleEvent(TEvent& event) override;
    // The shown page's views follow their grow modes, and so do the views of
    // the other pages, as if they were in the group.
    void ChangeBounds(const TRect& bounds) override;

    // ---- Virtual operations added, in this order ----
    // The index-th page from 0; nullptr beyond the pages.
    virtual TTabDef* AtTab(int index);
    // Shows the index-th page; an index beyond the pages is ignored.
    virtual void SelectTab(int index);

    int TabCount() const;

private:
    bool drawing_ = false;

    // The first and the last control of the shown page in tab order: the
    // earliest and the latest inserted child that can take the focus.
    TView* FirstControl() const;
    TView* LastControl() const;
    // The page whose title spans column x, or -1.
    int TitleAt(int x) const;
    // The page whose hot letter the key is (Alt+letter), or -1.
    int PageOfKey(const TEvent& event) const;
    // Moves the focus to the next or previous control, leaving the tabbed
    // view at the ends of the page.
    void TabStep(bool backwards);
    // Frees the pages whose views are not children; the children are left
    // to the group.
    void FreePages();
};

} // namespace korvane
