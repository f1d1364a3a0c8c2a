#pragma once
// TGroup: a view that owns other views. The children form one circular list
// that is also their stacking order (First is the front-most, Last the
// back-most); the group tracks the current child, passes the focus down,
// routes events to its children, runs a child modally and moves the data
// records of all its children in one block.
#include <cstdint>

#include "terminal/cellbuffer.h"
#include "views/view.h"

namespace korvane {

enum TPhase : int32_t { phFocused = 0, phPreProcess = 1, phPostProcess = 2 };
enum TSelectMode : int32_t { NormalSelect = 0, EnterSelect = 1, LeaveSelect = 2 };

class TGroup : public TView {
public:
    // Group defaults: ofSelectable + ofBuffered, every event kind, Clip the
    // extent.
    explicit TGroup(const TRect& bounds);
    ~TGroup() override;

    // ---- Fields, in declaration order ----
    TPhase Phase = phFocused;
    uint16_t EndState = 0;
    TView* Current = nullptr;
    TView* Last = nullptr;
    // The cells the children write into, row-major with Size.X cells a row;
    // nullptr for ordinary groups. The application points it at the screen's
    // cell buffer. A write lands only where the buffer is large enough.
    TEnhancedVideoBuf* Buffer = nullptr;
    uint8_t LockFlag = 0;
    TRect Clip;

    // ---- Overrides of TView ----
    // Hides the group, then frees every child.
    void Done() override;
    // The modal loop: events until EndModal, repeated while Valid refuses.
    uint16_t Execute() override;
    // The record is a struct of the children's values in insertion order
    // (TDataLayout): DataSize is its sizeof, DataAlign its alignment.
    uint32_t DataSize() override;
    uint32_t DataAlign() override;
    uint16_t GetHelpCtx() override;
    bool Valid(uint16_t command) override;
    void Draw() override;
    void ResetCursor() override;
    void Awaken() override;
    void EndModal(uint16_t command) override;
    void SetState(uint16_t aState, bool enable) override;
    void GetData(void* rec) override;
    void SetData(void* rec) override;
    void HandleEvent(TEvent& event) override;
    void ChangeBounds(const TRect& bounds) override;

    // ---- New virtual operations ----
    virtual uint16_t ExecView(TView* p);
    virtual void EventUnhandled(TEvent& event);
    virtual bool LimitsChildSize();
    virtual void BeforeInsert(TView* p);
    virtual void AfterInsert(TView* p);
    virtual void BeforeDelete(TView* p);
    virtual void AfterDelete(TView* p);

    // ---- List and order ----
    TView* First() const { return Last ? Last->Next : nullptr; }
    void Insert(TView* p);
    // Links p directly in front of target (nullptr: at the back).
    void InsertBefore(TView* p, TView* target);
    void Delete(TView* p);
    // Calls action(child) front to back. The following child is taken before
    // each call, so the action may delete the child it is given; the walk
    // ends after the child that was Last when it began.
    template <class F>
    void ForEach(F&& action)
    {
        TView* last = Last;
        if (!last)
            return;
        TView* p = last->Next;
        for (;;) {
            TView* next = p->Next;
            bool end = p == last;
            action(p);
            if (end || !next)
                break;
            p = next;
        }
    }
    // The first child, front to back, for which test(child) is true.
    template <class F>
    TView* FirstThat(F&& test) const
    {
        TView* p = Last;
        if (!p)
            return nullptr;
        do {
            p = p->Next;
            if (test(p))
                return p;
        } while (p != Last);
        return nullptr;
    }
    // The first child with every bit of aState in State and of aOptions in
    // Options.
    TView* FirstMatch(uint16_t aState, uint16_t aOptions) const;
    // 1-based position from the front; 0 when p is not a child.
    int IndexOf(const TView* p) const;

    // ---- Selection and focus ----
    void SetCurrent(TView* p, TSelectMode mode);
    void ResetCurrent();
    bool FocusNext(bool forwards);
    void SelectNext(bool forwards);
    void SelectDefault();

    // ---- Drawing ----
    void Lock() { ++LockFlag; }
    void Unlock();
    void Redraw();
    // DrawView on p and every following view until bottom or the end.
    void DrawSubViews(TView* p, TView* bottom);

private:
    friend class TView;
    // The current view each running ExecView will restore, innermost first
    // (one chain for all groups). A view that leaves its group or is freed
    // meanwhile is forgotten, so no run restores a view that is gone.
    struct TExecFrame {
        TView* SaveCurrent;
        bool CurrentGone;
        TExecFrame* Outer;
    };
    static TExecFrame* ExecFrames;
    static void ForgetView(const TView* p);
    void LinkView(TView* p, TView* target);
    void UnlinkView(TView* p);
    TView* FindNext(bool forwards) const;
    void Offer(TView* p, TEvent& event);
};

} // namespace korvane
