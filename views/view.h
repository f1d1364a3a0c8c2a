#pragma once
// TView: the base of every visible element. A view is a rectangle of cells
// inside one owning group; it knows its place in the owner, carries state and
// option flags, draws itself through the owner chain (clipped against the
// views in front, darkened under their shadows, colours mapped through the
// palette chain) and answers the events its owner routes to it.
#include <cstdint>
#include <string_view>

#include "drivers/commands.h"
#include "drivers/drawbuf.h"
#include "drivers/event.h"
#include "objects/object.h"
#include "objects/rect.h"
#include "terminal/cell.h"
#include "views/commandset.h"

namespace korvane {

class TGroup;
class TView;
using PView = TView*;
using PGroup = TGroup*;

// ---- State flags (State) ----------------------------------------------------

enum : uint16_t {
    sfVisible = 0x0001,
    sfCursorVis = 0x0002,
    sfCursorIns = 0x0004,
    sfShadow = 0x0008,
    sfActive = 0x0010,
    sfSelected = 0x0020,
    sfFocused = 0x0040,
    sfDragging = 0x0080,
    sfDisabled = 0x0100,
    sfModal = 0x0200,
    sfDefault = 0x0400,
    sfExposed = 0x0800,
};

// ---- Option flags (Options) ---------------------------------------------------

enum : uint16_t {
    ofSelectable = 0x0001,
    ofTopSelect = 0x0002,
    ofFirstClick = 0x0004,
    ofFramed = 0x0008,
    ofPreProcess = 0x0010,
    ofPostProcess = 0x0020,
    ofBuffered = 0x0040,
    ofTileable = 0x0080,
    ofCenterX = 0x0100,
    ofCenterY = 0x0200,
    ofCentered = 0x0300,
    ofValidate = 0x0400,
    ofVersion = 0x3000,
    ofVersion10 = 0x0000,
    ofVersion20 = 0x1000,
};

// ---- Grow modes (GrowMode) ------------------------------------------------------

enum : uint8_t {
    gfGrowLoX = 0x01,
    gfGrowLoY = 0x02,
    gfGrowHiX = 0x04,
    gfGrowHiY = 0x08,
    gfGrowAll = 0x0F,
    gfGrowRel = 0x10,
};

// ---- Drag modes (DragMode and the mode argument of DragView) --------------------

enum : uint8_t {
    dmDragMove = 0x01,
    dmDragGrow = 0x02,
    dmLimitLoX = 0x10,
    dmLimitLoY = 0x20,
    dmLimitHiX = 0x40,
    dmLimitHiY = 0x80,
    dmLimitAll = 0xF0,
};

// ---- Help contexts ----------------------------------------------------------------

enum : uint16_t {
    hcNoContext = 0,
    hcDragging = 1,
};

// A palette is a length-prefixed byte string: byte 0 holds the count n,
// bytes 1..n the entries. Views keep theirs in static storage.
using TPaletteByte = uint8_t;
using PPalette = const uint8_t*;

// A rectangle record of a view's area list.
struct TComplexArea {
    int32_t X1 = 0;
    int32_t Y1 = 0;
    int32_t X2 = 0;
    int32_t Y2 = 0;
    TComplexArea* Next = nullptr;
};

// ---- View-engine variables ------------------------------------------------------------

extern TPoint& ShadowSize;          // (2, 1): shadow offset right and down
extern uint8_t& ShadowAttr;         // 0x08: attribute of shadowed cells
extern uint8_t& ErrorAttr;          // 0xCF: colour of an index no palette maps
extern uint16_t& PositionalEvents;  // 0x000F: kinds routed by mouse position
extern uint16_t& FocusedEvents;     // 0x0110: kinds routed along the focus chain
extern TPoint& MinWinSize;          // (16, 6): smallest window size
extern bool& ShowMarkers;           // text markers beside focused/selected items
extern char16_t (&SpecialChars)[6]; // marker pairs: focused, selected, normal
extern TView*& TheTopView;          // the view of the innermost ExecView

// Puts the settings above back to their defaults and forgets the top view;
// the editors' dialog hook and search (ResetEditorState) and the clipboard's
// text (ResetClipboardState) go back to the start as well.
void ResetViewState();

class TView : public TObject {
public:
    // Defaults: DragMode dmLimitLoY, State sfVisible, EventMask mouse down +
    // key down + command; bounds through SetBounds.
    explicit TView(const TRect& bounds);
    ~TView() override;

    // ---- Fields, in declaration order ----
    uint8_t GrowMode = 0;
    uint8_t DragMode = dmLimitLoY;
    uint8_t TabMask = 0;
    int32_t ColourOffset = 0;
    uint16_t HelpCtx = hcNoContext;
    uint16_t State = sfVisible;
    uint16_t Options = 0;
    uint16_t EventMask = evMouseDown | evKeyDown | evCommand;
    TPoint Origin;
    TPoint Size;
    TPoint Cursor;
    TView* Next = nullptr;
    TGroup* Owner = nullptr;
    TComplexArea* AreaList = nullptr;
    bool ReservedFlag = false;
    char FillChar = ' ';

    // ---- Virtual operations, in their fixed order ----

    // Hides the view, leaves the owner, releases the area list.
    void Done() override;
    // Runs the view modally; the base answers cmCancel at once.
    virtual uint16_t Execute();
    // Bytes GetData and SetData exchange: the sizeof of the view's value
    // type (0: no data).
    virtual uint32_t DataSize();
    // The alignment of that value type; the base gives 1. A group places
    // each child's value at an offset aligned to it (TDataLayout).
    virtual uint32_t DataAlign();
    virtual uint16_t GetHelpCtx();
    // The view's palette, or nullptr to pass indices through unchanged.
    virtual PPalette GetPalette() const;
    virtual bool Valid(uint16_t command);
    // Fills the view with spaces in colour 1.
    virtual void Draw();
    // Places the terminal cursor at this view's cursor, or hides it when
    // the view does not want it or the spot is covered.
    virtual void ResetCursor();
    virtual void Awaken();
    virtual void DrawCursor();
    virtual void FocusFromTop();
    virtual void EndModal(uint16_t command);
    virtual void SetState(uint16_t aState, bool enable);
    virtual void GetData(void* rec);
    virtual void SetData(void* rec);
    virtual void GetEvent(TEvent& event);
    virtual void PutEvent(TEvent& event);
    // A mouse press (not a wheel step) on a selectable view that is not
    // selected focuses it.
    virtual void HandleEvent(TEvent& event);
    virtual void ChangeBounds(const TRect& bounds);
    virtual void SizeLimits(TPoint& min, TPoint& max);
    // New bounds after the owner's size changed by delta. They are
    // computed from the rectangle the view had when it was last placed
    // other than by a resize, with the owner's whole change since then: a
    // series of resizes that ends at the first size gives the first
    // rectangle back, whatever was rounded or held to the size limits in
    // between. An override that adjusts the result reports it with
    // NoteGrown.
    virtual void CalcBounds(TRect& bounds, TPoint delta);

    // ---- Geometry ----
    void SetBounds(const TRect& bounds);
    void GetBounds(TRect& r) const { r = GetBounds(); }
    TRect GetBounds() const;
    void GetExtent(TRect& r) const { r = GetExtent(); }
    TRect GetExtent() const;
    void GetClipRect(TRect& r) const { r = GetClipRect(); }
    TRect GetClipRect() const;
    // Moves and resizes within the size limits, redrawing what changed.
    void Locate(TRect& bounds);
    void MoveTo(int32_t x, int32_t y);
    void GrowTo(int32_t x, int32_t y);
    void MakeGlobal(TPoint source, TPoint& dest) const { dest = MakeGlobal(source); }
    TPoint MakeGlobal(TPoint source) const;
    void MakeLocal(TPoint source, TPoint& dest) const { dest = MakeLocal(source); }
    TPoint MakeLocal(TPoint source) const;
    bool MouseInView(TPoint where) const;

    // ---- Visibility, selection, order ----
    void Show();
    void Hide();
    bool GetState(uint16_t aState) const { return (State & aState) == aState; }
    void Select();
    bool Focus();
    void MakeFirst();
    void PutInFrontOf(TView* target);
    TView* NextView() const;
    TView* PrevView() const;
    TView* Prev() const;
    TView* TopView();

    // ---- Events ----
    void ClearEvent(TEvent& event) { korvane::ClearEvent(event, this); }
    void KeyEvent(TEvent& event);
    // The next event of a kind in mask or a release (false for a release),
    // for tracking a held button; wheel steps are passed over.
    bool MouseEvent(TEvent& event, uint16_t mask);
    bool EventAvail();

    // ---- Cursor ----
    void SetCursor(int32_t x, int32_t y);
    void ShowCursor() { SetState(sfCursorVis, true); }
    void HideCursor() { SetState(sfCursorVis, false); }
    void BlockCursor() { SetState(sfCursorIns, true); }
    void NormalCursor() { SetState(sfCursorIns, false); }
    void CursorChanged();

    // ---- Text measures ----
    static int TextWidth(std::u16string_view s) { return StrWidth(s); }
    static int CTextWidth(std::u16string_view s) { return CStrLen(s); }

    // ---- Moving and resizing by mouse or keyboard ----
    // limits are in the owner's coordinates; mode holds dmDragMove or
    // dmDragGrow plus the dmLimit flags.
    void DragView(TEvent& event, uint8_t mode, TRect& limits, TPoint minSize, TPoint maxSize);

    // ---- Drawing ----
    void DrawView();
    void DrawHide(TView* lastView);
    void DrawShow(TView* lastView);
    void DrawUnderView(bool doShadow, TView* lastView);
    void DrawUnderRect(const TRect& r, TView* lastView);
    bool Exposed() const;

    // ---- Colour ----
    // Both bytes mapped separately through the palette chain.
    uint16_t GetColor(uint16_t color) const;
    // One index through the palette chain; used by WriteChar and WriteStr.
    uint8_t MapColor(uint8_t color) const;

    // ---- Writing cells (view coordinates, clipped to the extent) ----
    // h rows of w cells; row i from buf[w * i ..]. No terminal update.
    void WriteBuf(int32_t x, int32_t y, int32_t w, int32_t h, const TEnhancedVideoCell* buf);
    // At most the buffer's 255 cells a row.
    void WriteBuf(int32_t x, int32_t y, int32_t w, int32_t h, const TDrawBuffer& buf);
    // The same w cells on each of h rows, then a terminal update.
    void WriteLine(int32_t x, int32_t y, int32_t w, int32_t h, const TEnhancedVideoCell* buf);
    void WriteLine(int32_t x, int32_t y, int32_t w, int32_t h, const TDrawBuffer& buf);
    // count copies (at most 255) of the cluster c in the mapped colour.
    void WriteChar(int32_t x, int32_t y, std::u16string_view c, uint8_t color, int32_t count);
    // The clusters of s in one mapped colour.
    void WriteStr(int32_t x, int32_t y, std::u16string_view s, uint8_t color);

protected:
    // The bounds a resize gives the view (what CalcBounds computed, as
    // adjusted by an override): while the view keeps them, later resizes
    // derive from the same start.
    void NoteGrown(const TRect& bounds) { grownTo_ = bounds; }
    // Whether the owner held the whole view where a series of resizes
    // started (see CalcBounds).
    bool HeldAtGrowStart() const
    {
        return growFrom_.A.X >= 0 && growFrom_.A.Y >= 0 && growFrom_.B.X <= growFromSize_.X &&
               growFrom_.B.Y <= growFromSize_.Y;
    }

private:
    friend class TGroup;
    // CalcBounds' start: the rectangle, in whose owner, of what size.
    TRect growFrom_;
    TPoint growFromSize_{};
    const TView* growOwner_ = nullptr;
    TRect grownTo_;
    void WriteViewLine(int32_t x1, int32_t x2, int32_t y, const TEnhancedVideoCell* source);
    void MoveGrow(TPoint p, TPoint s, uint8_t mode, const TRect& limits, TPoint minSize, TPoint maxSize);
};

} // namespace korvane
