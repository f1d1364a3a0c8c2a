#include "views/commandset.h"

#include "drivers/commands.h"

namespace korvane {

namespace {

constexpr TCommandSet InitialCommands()
{
    TCommandSet s = TCommandSet::All();
    for (uint32_t c : {cmClose, cmZoom, cmResize, cmNext, cmPrev})
        s.Disable(c);
    return s;
}

// Run-time state only: the commands enabled as the program runs, and
// whether the idle step still owes the broadcast of a change. It is set up
// before any other unit's start-up code runs. No program's start changes it
// (a program may disable commands before it is constructed; the views that
// own commands set them as they take and lose the focus); ResetCommandSet
// puts it back as at program start.
struct TCommandState {
    TCommandSet CurCommandSet = InitialCommands();
    bool CommandSetChanged = false;
};
constinit TCommandState Cs;

} // namespace

TCommandSet& CurCommandSet = Cs.CurCommandSet;
bool& CommandSetChanged = Cs.CommandSetChanged;

void ResetCommandSet() { Cs = TCommandState{}; }

void TCommandSet::EnableRange(uint32_t from, uint32_t to)
{
    for (uint32_t c = from; c <= to && c < 256; ++c)
        Enable(c);
}

void TCommandSet::DisableRange(uint32_t from, uint32_t to)
{
    for (uint32_t c = from; c <= to && c < 256; ++c)
        Disable(c);
}

void TCommandSet::Enable(const TCommandSet& s)
{
    for (int i = 0; i < 32; ++i)
        bits_[i] |= s.bits_[i];
}

void TCommandSet::Disable(const TCommandSet& s)
{
    for (int i = 0; i < 32; ++i)
        bits_[i] &= uint8_t(~s.bits_[i]);
}

TCommandSet& TCommandSet::operator&=(const TCommandSet& s)
{
    for (int i = 0; i < 32; ++i)
        bits_[i] &= s.bits_[i];
    return *this;
}

bool TCommandSet::IsEmpty() const
{
    for (uint8_t b : bits_)
        if (b)
            return false;
    return true;
}

bool operator==(const TCommandSet& a, const TCommandSet& b)
{
    for (int i = 0; i < 32; ++i)
        if (a.bits_[i] != b.bits_[i])
            return false;
    return true;
}

bool CommandEnabled(uint32_t command)
{
    return command > 255 || CurCommandSet.Has(command);
}

void EnableCommands(const TCommandSet& commands)
{
    // Changed when some command of the set was not enabled yet.
    if (!(commands - CurCommandSet).IsEmpty())
        CommandSetChanged = true;
    CurCommandSet += commands;
}

void DisableCommands(const TCommandSet& commands)
{
    if (!(commands & CurCommandSet).IsEmpty())
        CommandSetChanged = true;
    CurCommandSet -= commands;
}

void SetCommands(const TCommandSet& commands)
{
    if (!(commands == CurCommandSet))
        CommandSetChanged = true;
    CurCommandSet = commands;
}

void GetCommands(TCommandSet& commands)
{
    commands = CurCommandSet;
}

void SetCmdState(const TCommandSet& commands, bool enable)
{
    if (enable)
        EnableCommands(commands);
    else
        DisableCommands(commands);
}

} // namespace korvane
