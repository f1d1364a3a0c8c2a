#include "terminal/keytree.h"

#include "terminal/controlsequence.h"
#include "terminal/keycodes.h"
#include "terminal/keysequences.h"
#include "terminal/mouse.h"
#include "terminal/paste.h"
#include "terminal/sequencetree.h"
#include "terminal/termdriver.h"

namespace korvane {

namespace {

// What of a profile shapes the tree.
// (A terminal known from terminfo has its own keys: a hash of them tells
// its tree apart.)
uint32_t TreeForm(const TTerminalProfile& p)
{
    uint32_t form = uint32_t(p.Keys) | (p.FocusReports ? 0x100u : 0u);
    if (!p.TerminfoKeys.empty()) {
        uint32_t h = 2166136261u;
        for (const TTerminfoKey& k : p.TerminfoKeys) {
            for (char ch : k.Sequence)
                h = (h ^ uint8_t(ch)) * 16777619u;
            h = (h ^ k.Scan) * 16777619u;
        }
        form |= 0x200u | (h << 10);
    }
    return form;
}

void BuildKeyTree(const TTerminalProfile& profile)
{
    AddTreeHandler("\033[M", [] { DecodeNormalMouseReport(); return true; });
    AddTreeHandler("\033[<", [] { DecodeSgrMouseReport(); return true; });
    AddTreeHandler("\033[200~", BeginPaste);
    // Terminal answers: the screen driver takes the mode reports it asked for.
    AddTreeHandler("\033[?", [] { DecodeTerminalAnswer(); return true; });
    // Strings a terminal sends (answers to queries: colours, clipboard,
    // version, graphics) are read to their end and dropped: OSC, APC, PM;
    // DCS and SOS share their introducers with Alt+P and Alt+X.
    AddTreeHandler("\033]", SkipTerminalString);
    AddTreeHandler("\033_", SkipTerminalString);
    AddTreeHandler("\033^", SkipTerminalString);
    AddTreeHandler("\033P", SkipDeviceControlString);
    AddTreeHandler("\033X", SkipStartOfString);
    // Focus reports, where "\e[I" and "\e[O" are not the SCO keys PgUp
    // and F3.
    if (profile.FocusReports) {
        AddTreeHandler("\033[I", FocusInReport);
        AddTreeHandler("\033[O", FocusOutReport);
    }
    if (profile.HasKeys(kqDelIsDelete)) {
        AddTreeSequence("\x7f", 0, kScanDel, 0);
        AddTreeSequence("\033\x7f", 0, kScanAltDel, ssAlt);
    } else {
        AddTreeSequence("\x7f", kBackspaceByte, 0, 0);
        AddTreeSequence("\033\x7f", 0, kScanAltBack, ssAlt);
    }
    for (const TKeySequence& k : KeySequences)
        AddTreeSequence(k.Sequence, k.CharValue, k.ScanValue, k.ShiftValue);
    // st's Insert; its Delete "\e[P" is F4 on the terminals with SCO keys.
    AddTreeSequence("\033[4h", 0, kScanIns, 0);
    if (profile.HasKeys(kqStKeys))
        AddTreeSequence("\033[P", 0, kScanDel, 0);
    // What the terminal's terminfo entry says its keys send.
    for (const TTerminfoKey& k : profile.TerminfoKeys)
        AddTreeSequence(k.Sequence.c_str(), 0, k.Scan, 0);
}

} // namespace

void UseKeyTree(const TTerminalProfile& profile)
{
    if (!UseSequenceTree(TreeForm(profile)))
        BuildKeyTree(profile);
}

} // namespace korvane
