#pragma once
// TDialog: the window that holds controls. Grey, unnumbered, movable and
// closable but neither resizable nor zoomable; Esc and Ctrl+F4 cancel it,
// Enter presses its default button, and while it runs modally the answer
// commands (OK, Cancel, Yes, No) end it. Cancelling is always valid.
#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/utf8.h"
#include "views/window.h"

namespace korvane {

// Palette choices of dialogs (the window's Palette field).
enum : int32_t {
    dpBlueDialog = 0,
    dpCyanDialog = 1,
    dpGrayDialog = 2,
};

class TDialog : public TWindow {
public:
    // No number; ofVersion20; grow mode 0 (keeps its place when the owner
    // is resized); flags wfMove + wfClose; grey.
    TDialog(const TRect& bounds, std::u16string title);
    // The same with a UTF-8 title.
    TDialog(const TRect& bounds, std::string_view title) : TDialog(bounds, FromUtf8(title)) {}

    // 32 entries into the application palette, chosen by Palette.
    PPalette GetPalette() const override;
    // True for cmCancel; otherwise every child must agree.
    bool Valid(uint16_t command) override;
    // Keeps its place (grow mode 0) as long as the owner holds it; an
    // owner too small for that place moves a dialog it held in, as far as
    // it fits (the top left stays on the owner when it is larger); back at
    // a size that holds it, it is where it was. One placed partly outside
    // keeps its title row on the owner, as any window.
    void CalcBounds(TRect& bounds, TPoint delta) override;
    // The window's handling, then Esc/Ctrl+F4 become cmCancel, Enter the
    // broadcast cmDefault, Ctrl+F5 (modal) cmResize, and the answer
    // commands end a modal run.
    void HandleEvent(TEvent& event) override;

    // ---- New virtual operations ----
    // EndModal(command) while modal, else Close.
    virtual void EndOrClose(uint16_t command);
    // Replaces the title and redraws the frame.
    virtual void SetTitle(std::u16string title);
    // Removes and frees view when it is a direct child, then redraws.
    virtual void FreeSubView(TView* view);
    // Removes and frees every child except the frame, then redraws: the
    // dialog stays, empty but framed.
    virtual void FreeAllSubViews();
    // True when view is a direct child.
    virtual bool HasSubView(const TView* view) const;
};

} // namespace korvane
