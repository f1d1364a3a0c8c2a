/*
 * Keeps the screen's cell buffers and passes drawing, cursor, mode and code page requests to a
 * driver whose callbacks may be absent. The screen starts in cell form or legacy form, and its
 * contents are converted before drawing when the driver works in the other form. Settings,
 * run-time values and the event queue live in one object, Vd, to which the exported variables
 * refer. A start lets the driver set the screen size, then sizes and clears the buffers; a stop
 * frees them. Resizes are noticed by comparing terminal sizes when the event queue is polled.
 */
#include "terminal/video.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "terminal/colour.h"
#include "terminal/profile.h"
#include "terminal/termio.h"

namespace korvane {

TVideoDriver TerminalVideoDriver(); // the escape-sequence driver (termdriver.cpp)
void ResetTerminalDriverState();    // its state as at program start (termdriver.cpp)

namespace {

// What a start produces and running changes: put back by every start of
// the screen from stopped, so that a second start begins like the first.
struct TVideoRun {
    uint16_t ScreenWidth = 0;
    uint16_t ScreenHeight = 0;
    bool ScreenColor = false;
    uint16_t CursorX = 0;
    uint16_t CursorY = 0;
    TEnhancedVideoBuf EnhancedVideoBuf;
    TEnhancedVideoBuf OldEnhancedVideoBuf;
    TVideoCell* VideoBuf = nullptr; // the legacy buffers, owned
    TVideoCell* OldVideoBuf = nullptr;
    int32_t VideoBufSize = 0;
    uint16_t BufferColumns = 0, BufferRows = 0; // what the buffers are sized for
    int32_t ErrorCode = 0;
    void* ErrorInfo = nullptr;
    uint16_t ActiveCodePage = 437;
    // Part of the run-time state, so locks left over from an earlier run do not block drawing
    // after a start from stopped.
    int32_t LockCount = 0;
};

// The system-event queue (InitSystemMsg puts it back).
struct TSystemQueue {
    TSystemEvent events[16];
    // read equals write both when the queue is empty and when it is full; count tells the two
    // apart.
    int read = 0, write = 0, count = 0;
    TSystemEvent last;
    // The terminal size last reported; PollSystemMsg takes any other size as a resize.
    int lastRows = 0, lastColumns = 0;
    bool initialized = false;
};

// The screen front end's state. The settings are what a program may set
// before it starts the screen, and a start keeps them: the installed
// driver, the error handler, a video mode asked for before the start.
// Run is the run-time state a start from stopped puts back; the started
// flags and the system-event queue belong to their own start and stop.
// ResetVideoState puts all of it back as at program start.
struct TVideoState {
    // Settings.
    TVideoDriver Driver = TerminalVideoDriver();
    bool DriverInstalled = true;
    TErrorHandler ErrorHandler = DefaultErrorHandler;
    bool ModePending = false;
    // Meaningful only while ModePending is true.
    TVideoMode PendingMode;
    // Run-time.
    TVideoRun Run;
    bool VideoStarted = false;         // legacy start
    bool EnhancedVideoStarted = false; // cell start
    TSystemQueue Sys;
};
TVideoState Vd;

} // namespace

// These references stay valid for the whole run because Vd and Vd.Run are reset by assignment in
// place, never replaced by another object.
uint16_t& ScreenWidth = Vd.Run.ScreenWidth;
uint16_t& ScreenHeight = Vd.Run.ScreenHeight;
bool& ScreenColor = Vd.Run.ScreenColor;
uint16_t& CursorX = Vd.Run.CursorX;
uint16_t& CursorY = Vd.Run.CursorY;
TEnhancedVideoBuf& EnhancedVideoBuf = Vd.Run.EnhancedVideoBuf;
TEnhancedVideoBuf& OldEnhancedVideoBuf = Vd.Run.OldEnhancedVideoBuf;
TVideoCell*& VideoBuf = Vd.Run.VideoBuf;
TVideoCell*& OldVideoBuf = Vd.Run.OldVideoBuf;
int32_t& VideoBufSize = Vd.Run.VideoBufSize;
int32_t& ErrorCode = Vd.Run.ErrorCode;
void*& ErrorInfo = Vd.Run.ErrorInfo;
TErrorHandler& ErrorHandler = Vd.ErrorHandler;
uint16_t& ActiveCodePage = Vd.Run.ActiveCodePage;

// The index is the legacy byte. LegacyCharByte searches the table and LegacyByteText indexes it;
// the entries are all different, so bytes 0 to 31 survive a round trip.
const char16_t ControlCodeGlyphs[32] = {
    0x2007, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Leaves the code in ErrorCode, which StartVideo reads after the driver's init: a driver that
// reports an error through here makes the start fail.
TErrorHandlerReturnValue DefaultErrorHandler(int32_t Code, void* Info)
{
    ErrorCode = Code;
    ErrorInfo = Info;
    return errAbort;
}

namespace {

TVideoDriver& currentDriver = Vd.Driver;
bool& driverInstalled = Vd.DriverInstalled;
bool& videoInitialized = Vd.VideoStarted;
bool& enhancedVideoInitialized = Vd.EnhancedVideoStarted;
bool& modePending = Vd.ModePending;
TVideoMode& pendingMode = Vd.PendingMode;
int32_t& lockCount = Vd.Run.LockCount;
uint16_t& bufferColumns = Vd.Run.BufferColumns;
uint16_t& bufferRows = Vd.Run.BufferRows;

// Which single-byte code pages the Unicode library offers: found once, a
// property of the library rather than state.
std::vector<uint16_t> supportedCodePages;
// A flag of its own, since an empty list is a possible result and must not cause another probe.
bool supportedCodePagesBuilt = false;

// With an unchanged width every cell keeps its index, so a plain resize will do. Otherwise the
// indexes shift and the common top-left part is moved cell by cell: from 80 to 100 columns, column
// 5 of row 2 goes from index 165 to 205.
void ResizeCells(TEnhancedVideoBuf& buf, unsigned oldCols, unsigned oldRows, unsigned cols, unsigned rows)
{
    if (oldCols == cols) {
        buf.resize(size_t(cols) * rows);
        return;
    }
    TEnhancedVideoBuf fresh(size_t(cols) * rows);
    unsigned copyRows = std::min(oldRows, rows), copyCols = std::min(oldCols, cols);
    for (unsigned y = 0; y < copyRows; ++y)
        for (unsigned x = 0; x < copyCols; ++x)
            if (size_t(y) * oldCols + x < buf.size())
                fresh[size_t(y) * cols + x] = std::move(buf[size_t(y) * oldCols + x]);
    buf.swap(fresh);
}

// Replaces the array with a zeroed one of the new size, copies the common top-left part and frees
// the old array. Pointers taken from VideoBuf or OldVideoBuf earlier are invalid afterwards.
void ResizeLegacy(TVideoCell*& buf, unsigned oldCols, unsigned oldRows, unsigned cols, unsigned rows)
{
    TVideoCell* fresh = new TVideoCell[size_t(cols) * rows]();
    if (buf) {
        unsigned copyRows = std::min(oldRows, rows), copyCols = std::min(oldCols, cols);
        for (unsigned y = 0; y < copyRows; ++y)
            for (unsigned x = 0; x < copyCols; ++x)
                fresh[size_t(y) * cols + x] = buf[size_t(y) * oldCols + x];
        delete[] buf;
    }
    buf = fresh;
}

// A cell start needs the legacy buffers only for a driver with InitDriver, because UpdateScreen
// then converts the cells for it.
bool LegacyBuffersWanted()
{
    return videoInitialized || (enhancedVideoInitialized && currentDriver.InitDriver);
}

// Brings both cell buffers (and the legacy ones when used) to the current
// ScreenWidth x ScreenHeight, keeping the top-left content.
void SizeBuffers()
{
    unsigned oc = bufferColumns, orows = bufferRows;
    ResizeCells(EnhancedVideoBuf, oc, orows, ScreenWidth, ScreenHeight);
    ResizeCells(OldEnhancedVideoBuf, oc, orows, ScreenWidth, ScreenHeight);
    if (LegacyBuffersWanted()) {
        ResizeLegacy(VideoBuf, oc, orows, ScreenWidth, ScreenHeight);
        ResizeLegacy(OldVideoBuf, oc, orows, ScreenWidth, ScreenHeight);
        // Counts two per cell, so 80 x 25 gives 4000; loops over the cells halve it again.
        VideoBufSize = int32_t(size_t(ScreenWidth) * ScreenHeight * 2);
    }
    // Recorded only after the resizing above, which needs the old dimensions to find the old
    // cells.
    bufferColumns = ScreenWidth;
    bufferRows = ScreenHeight;
    EnhancedVideoBuf.SetColumns(ScreenWidth);
    OldEnhancedVideoBuf.SetColumns(ScreenWidth);
}

// May be called repeatedly: deleting null does nothing. Swapping with an empty temporary gives the
// cells' memory back, which clearing alone need not do.
void ReleaseBuffers()
{
    delete[] VideoBuf;
    delete[] OldVideoBuf;
    VideoBuf = OldVideoBuf = nullptr;
    VideoBufSize = 0;
    TEnhancedVideoBuf().swap(EnhancedVideoBuf);
    TEnhancedVideoBuf().swap(OldEnhancedVideoBuf);
    bufferColumns = bufferRows = 0;
}

// Attribute in the high byte, character in the low one: attribute 0x07 with "A" gives 0x0741.
uint16_t LegacyWord(const TEnhancedVideoCell& c)
{
    return uint16_t((uint16_t(c.LegacyAttribute(ScreenColor)) << 8) | LegacyCharByte(c));
}

// Converts the shown cells as well as the wanted ones, so a legacy driver can compare the two
// buffers. Cells that differ only in what the legacy form cannot hold become equal words.
void CellsToLegacy()
{
    if (!VideoBuf)
        return;
    size_t n = std::min(EnhancedVideoBuf.size(), size_t(VideoBufSize / 2));
    for (size_t i = 0; i < n; ++i) {
        VideoBuf[i] = LegacyWord(EnhancedVideoBuf[i]);
        OldVideoBuf[i] = LegacyWord(OldEnhancedVideoBuf[i]);
    }
}

// The reverse of CellsToLegacy, but only for the wanted cells; OldEnhancedVideoBuf is left as it
// is.
void LegacyToCells()
{
    if (!VideoBuf)
        return;
    size_t n = std::min(EnhancedVideoBuf.size(), size_t(VideoBufSize / 2));
    for (size_t i = 0; i < n; ++i) {
        EnhancedVideoBuf[i].SetLegacyAttribute(uint8_t(VideoBuf[i] >> 8));
        EnhancedVideoBuf[i].SetText(LegacyByteText(uint8_t(VideoBuf[i])));
    }
}

// Code pages that ActivateCodePage ignores. LegacyCharByte needs one byte per character: under
// 65001 "é" would become two bytes and come out as "?".
bool UnicodeCodePage(uint16_t cp)
{
    switch (cp) {
    case 0: case 1: case 1200: case 1201: case 12000: case 12001: case 65000: case 65001: case 65535:
        return true;
    default:
        return false;
    }
}

// Starts one of the two forms; each has its own flag, and starting a running form does nothing.
// The cell init is preferred when the driver has both.
void StartVideo(bool legacy)
{
    bool& started = legacy ? videoInitialized : enhancedVideoInitialized;
    if (started)
        return;
    // From stopped: what an earlier run left goes (its buffers were
    // released when it stopped).
    if (!videoInitialized && !enhancedVideoInitialized) {
        // Must come before the assignment below, which overwrites the raw legacy pointers without
        // freeing them.
        ReleaseBuffers();
        Vd.Run = TVideoRun{};
    }
    // Cleared because the value after the driver's init decides whether the start succeeded. When
    // the other form is already running, the reset above did not do it.
    ErrorCode = 0;
    if (legacy)
        ActiveCodePage = 437;
    if (currentDriver.InitEnhancedDriver)
        currentDriver.InitEnhancedDriver();
    else if (currentDriver.InitDriver)
        currentDriver.InitDriver();
    if (ErrorCode != 0)
        return;
    // Raised before the mode is set: SetVideoMode would otherwise see a stopped screen and store
    // the mode as pending again. SizeBuffers and ClearScreen read the flag too.
    started = true;
    // A mode asked for before the start that the driver refuses leaves
    // the size the driver started with, and the buffers are sized for it.
    const bool modeAsked = modePending;
    modePending = false;
    // A successful SetVideoMode has already sized the buffers, so SizeBuffers is called here only
    // without a request or after a refusal.
    if (!modeAsked || !SetVideoMode(pendingMode))
        SizeBuffers();
    ClearScreen();
}

void StopVideo(bool legacy)
{
    bool& started = legacy ? videoInitialized : enhancedVideoInitialized;
    if (!started)
        return;
    // The driver finishes while the buffers still exist; they are released afterwards.
    if (currentDriver.DoneDriver)
        currentDriver.DoneDriver();
    ReleaseBuffers();
    started = false;
}

} // namespace

// The glyph table comes before the code page, so U+00B6 gives 20 even where the active page has a
// byte of its own for it. Text that does not convert to exactly one byte, such as a cluster of
// several code points, gives "?".
uint8_t LegacyCharByte(const TEnhancedVideoCell& cell)
{
    std::u16string_view t = cell.TextView();
    if (t.size() == 1) {
        char16_t c = t[0];
        for (int i = 0; i < 32; ++i)
            if (ControlCodeGlyphs[i] == c)
                return uint8_t(i);
        if (c >= 32 && c <= 126)
            return uint8_t(c);
        if (c == GlyphDel)
            return 127;
    }
    std::string bytes = ToCodePage(t, ActiveCodePage);
    return bytes.size() == 1 ? uint8_t(bytes[0]) : uint8_t('?');
}

// Bytes below 32 and 127 map the same way in every code page; the others depend on ActiveCodePage
// at the time of the call.
std::u16string LegacyByteText(uint8_t byte)
{
    if (byte < 32)
        return std::u16string(1, ControlCodeGlyphs[byte]);
    if (byte == 127)
        return std::u16string(1, GlyphDel);
    return std::u16string(1, FromCodePage(byte, ActiveCodePage));
}

// Refused while either form runs, since the stop must reach the driver that was started. A pending
// mode is dropped, so ask for a mode after installing the driver.
bool SetVideoDriver(const TVideoDriver& Driver)
{
    if (videoInitialized || enhancedVideoInitialized)
        return false;
    currentDriver = Driver;
    driverInstalled = true;
    modePending = false;
    return true;
}

void GetVideoDriver(TVideoDriver& Driver)
{
    Driver = currentDriver;
}

// Returns the first failed check as a code for StartupErrorText, or 0. The terminal profile is
// consulted only once both descriptors are known to be terminals.
int32_t CheckTerminalUsable()
{
    if (isatty(TerminalInputFd) != 1)
        return errVioNotTerminal;
    if (isatty(TerminalOutputFd) != 1)
        return errVioOutputNotTerminal;
    if (!ResolveTerminalProfile().CursorAddressing)
        return errVioNoCursorAddressing;
    return 0;
}

// Empty for 0 and for codes other than the three CheckTerminalUsable returns. An unset TERM is
// shown as an empty value, as a null pointer must not reach the string.
std::string StartupErrorText(int32_t code)
{
    switch (code) {
    case errVioNotTerminal:
        return "Standard input is not a terminal: the program reads its keys from a terminal.";
    case errVioOutputNotTerminal:
        return "Standard output is not a terminal: the program draws its screen on a terminal.";
    case errVioNoCursorAddressing: {
        const char* term = std::getenv("TERM");
        return std::string("TERM=") + (term ? term : "") +
               " names a terminal that cannot place the cursor; set TERM to the type of the terminal "
               "(for example xterm-256color).";
    }
    default:
        return {};
    }
}

void InitEnhancedVideo() { StartVideo(false); }
void InitVideo() { StartVideo(true); }
void DoneEnhancedVideo() { StopVideo(false); }
void DoneVideo() { StopVideo(true); }
bool EnhancedVideoStarted() { return enhancedVideoInitialized; }

// Stopping comes first, while Vd still holds the driver whose DoneDriver must run. The buffers go
// before Vd is overwritten, because the legacy ones are raw pointers.
void ResetVideoState()
{
    StopVideo(true);
    StopVideo(false);
    ReleaseBuffers();
    Vd = TVideoState{};
    ResetTerminalDriverState();
    SetColourTheme(nullptr);
}

// Does nothing while locked; changes stay in the buffers for a later call. Conversion is needed
// only when the form started and the form the driver takes differ.
void UpdateScreen(bool Force)
{
    if (lockCount > 0 || !currentDriver.UpdateScreen)
        return;
    if (enhancedVideoInitialized && currentDriver.InitDriver)
        CellsToLegacy();
    else if (videoInitialized && currentDriver.InitEnhancedDriver)
        LegacyToCells();
    currentDriver.UpdateScreen(Force);
}

void UpdateScreenArea(uint16_t X1, uint16_t Y1, uint16_t X2, uint16_t Y2, bool Force)
{
    if (!currentDriver.UpdateScreenArea) {
        UpdateScreen(Force);
        return;
    }
    // A zero size must leave here: the subtraction below would wrap 0 to 65535. The corners are
    // inclusive, so on 80 columns an X2 of 200 becomes 79.
    if (lockCount > 0 || ScreenWidth == 0 || ScreenHeight == 0)
        return;
    X2 = std::min<uint16_t>(X2, uint16_t(ScreenWidth - 1));
    Y2 = std::min<uint16_t>(Y2, uint16_t(ScreenHeight - 1));
    if (X1 > X2 || Y1 > Y2)
        return;
    if (enhancedVideoInitialized && currentDriver.InitDriver)
        CellsToLegacy();
    else if (videoInitialized && currentDriver.InitEnhancedDriver)
        LegacyToCells();
    currentDriver.UpdateScreenArea(X1, Y1, X2, Y2, Force);
}

void ClearScreen()
{
    for (auto& c : EnhancedVideoBuf) {
        c.SetLegacyAttribute(0x07);
        c.SetUnit(u' ');
    }
    // Only for a legacy start; after a cell start CellsToLegacy fills these buffers. 0x0720 is the
    // same blank as above, attribute 0x07 and a space.
    if (videoInitialized && VideoBuf) {
        std::fill(VideoBuf, VideoBuf + VideoBufSize / 2, TVideoCell(0x0720));
        std::fill(OldVideoBuf, OldVideoBuf + VideoBufSize / 2, TVideoCell(0x0720));
    }
    if (currentDriver.ClearScreen) {
        if (currentDriver.InitDriver && enhancedVideoInitialized)
            CellsToLegacy();
        currentDriver.ClearScreen();
    } else {
        UpdateScreen(true);
    }
    // Done last, so the driver still finds the earlier shown cells while it clears.
    for (auto& c : OldEnhancedVideoBuf) {
        c.SetLegacyAttribute(0x07);
        c.SetUnit(u' ');
    }
}

void SetCursorPos(uint16_t NewCursorX, uint16_t NewCursorY)
{
    if (currentDriver.SetCursorPos)
        currentDriver.SetCursorPos(NewCursorX, NewCursorY);
}

uint16_t GetCursorType()
{
    return currentDriver.GetCursorType ? currentDriver.GetCursorType() : 0;
}

void SetCursorType(uint16_t NewType)
{
    if (currentDriver.SetCursorType)
        currentDriver.SetCursorType(NewType);
}

uint16_t GetCapabilities()
{
    return currentDriver.GetCapabilities ? currentDriver.GetCapabilities() : 0;
}

void LockScreenUpdate() { ++lockCount; }
// Locks nest: two locks need two unlocks. Extra unlocks stop at zero, and unlocking does not draw
// by itself.
void UnlockScreenUpdate()
{
    if (lockCount > 0)
        --lockCount;
}
int32_t GetLockScreenCount() { return lockCount; }

void GetVideoMode(TVideoMode& Mode)
{
    Mode.Col = ScreenWidth;
    Mode.Row = ScreenHeight;
    Mode.Color = ScreenColor;
}

// Before a start the mode is only stored, so true does not mean the driver accepts it; StartVideo
// finds that out.
bool SetVideoMode(const TVideoMode& Mode)
{
    if (!driverInstalled)
        return false;
    if (!videoInitialized && !enhancedVideoInitialized) {
        pendingMode = Mode;
        modePending = true;
        return true;
    }
    if (!currentDriver.SetVideoMode || !currentDriver.SetVideoMode(Mode))
        return false;
    // Uses ScreenWidth and ScreenHeight rather than Mode, so the driver must have updated them
    // before returning true.
    SizeBuffers();
    return true;
}

// The fallback of 1 matches GetVideoModeData, which then offers the current mode as index 0.
uint16_t GetVideoModeCount()
{
    return currentDriver.GetVideoModeCount ? currentDriver.GetVideoModeCount() : 1;
}

bool GetVideoModeData(uint16_t Index, TVideoMode& Data)
{
    if (currentDriver.GetVideoModeData)
        return currentDriver.GetVideoModeData(Index, Data);
    if (Index != 0)
        return false;
    GetVideoMode(Data);
    return true;
}

// A cell start answers from ActiveCodePage, a legacy start from the driver if it can tell;
// otherwise the process's default page is returned.
uint16_t GetActiveCodePage()
{
    if (enhancedVideoInitialized)
        return ActiveCodePage;
    if (videoInitialized && currentDriver.GetActiveCodePage)
        return currentDriver.GetActiveCodePage();
    return DefaultSystemCodePage();
}

void ActivateCodePage(uint16_t CodePage)
{
    if (UnicodeCodePage(CodePage))
        return;
    if (enhancedVideoInitialized)
        ActiveCodePage = CodePage;
    else if (videoInitialized && currentDriver.ActivateCodePage)
        currentDriver.ActivateCodePage(CodePage);
}

namespace {

void BuildSupportedCodePages()
{
    if (supportedCodePagesBuilt)
        return;
    supportedCodePagesBuilt = true;
    // Single-byte code pages live in the 3- to 5-digit ranges the Unicode
    // library names; probing only those keeps the first call cheap.
    static const uint16_t candidates[] = {437, 737, 775, 850, 852, 855, 857, 858, 860, 861, 862, 863, 864,
                                          865, 866, 869, 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256,
                                          1257, 1258, 28591, 28592, 28593, 28594, 28595, 28596, 28597,
                                          28598, 28599, 28603, 28605};
    for (uint16_t cp : candidates)
        if (!UnicodeCodePage(cp) && CodePageAvailable(cp))
            supportedCodePages.push_back(cp);
}

} // namespace

int32_t GetSupportedCodePageCount()
{
    if (enhancedVideoInitialized) {
        BuildSupportedCodePages();
        return int32_t(supportedCodePages.size());
    }
    if (currentDriver.GetSupportedCodePageCount)
        return currentDriver.GetSupportedCodePageCount();
    return 1;
}

// Valid indexes run from 0 to GetSupportedCodePageCount() - 1; after a cell start any other gives
// 0.
uint16_t GetSupportedCodePage(int32_t Index)
{
    if (enhancedVideoInitialized) {
        BuildSupportedCodePages();
        return (Index >= 0 && size_t(Index) < supportedCodePages.size()) ? supportedCodePages[size_t(Index)] : 0;
    }
    if (currentDriver.GetSupportedCodePage)
        return currentDriver.GetSupportedCodePage(Index);
    return DefaultSystemCodePage();
}

// ---- system events ----

namespace {

TSystemQueue& sysQueue = Vd.Sys;

// A full queue drops the new event and keeps the older ones. The write index wraps from 15 to 0.
void QueueSystemEvent(const TSystemEvent& e)
{
    if (sysQueue.count >= 16)
        return;
    sysQueue.events[sysQueue.write] = e;
    sysQueue.write = (sysQueue.write + 1) % 16;
    ++sysQueue.count;
}

} // namespace

// Takes the current terminal size as the baseline for resizes, with 80 x 25 standing in for a
// dimension reported as 0. A repeated call keeps the events already queued.
void InitSystemMsg()
{
    if (sysQueue.initialized)
        return;
    sysQueue = TSystemQueue{};
    int cols = 0, rows = 0;
    TermGetSize(cols, rows);
    sysQueue.lastColumns = cols ? cols : 80;
    sysQueue.lastRows = rows ? rows : 25;
    sysQueue.initialized = true;
}

void DoneSystemMsg()
{
    sysQueue.initialized = false;
    sysQueue.count = sysQueue.read = sysQueue.write = 0;
}

// Looks without removing: the same event comes back until GetSystemMsg takes it. The terminal size
// is checked only when the queue is empty, so a resize event always finds room.
bool PollSystemMsg(TSystemEvent& Event)
{
    Event = TSystemEvent{};
    if (!sysQueue.initialized)
        return false;
    if (sysQueue.count > 0) {
        Event = sysQueue.events[sysQueue.read];
        return true;
    }
    int cols = 0, rows = 0;
    if (!TermGetSize(cols, rows) || cols == 0 || rows == 0)
        return false;
    if (cols == sysQueue.lastColumns && rows == sysQueue.lastRows)
        return false;
    TSystemEvent e;
    e.Msg = SysResize;
    e.NewWidth = cols;
    e.NewHeight = rows;
    QueueSystemEvent(e);
    // Remembering the new size makes one change yield one event: going from 80 x 25 to 100 x 30 is
    // queued once.
    sysQueue.lastColumns = cols;
    sysQueue.lastRows = rows;
    Event = e;
    return true;
}

// Polls first when the queue is empty, so that a resize gets queued and can be removed here. It
// does not wait; with nothing to report, Event stays default.
void GetSystemMsg(TSystemEvent& Event)
{
    Event = TSystemEvent{};
    if (sysQueue.count == 0) {
        TSystemEvent peek;
        PollSystemMsg(peek);
    }
    if (sysQueue.count > 0) {
        Event = sysQueue.events[sysQueue.read];
        sysQueue.read = (sysQueue.read + 1) % 16;
        --sysQueue.count;
        sysQueue.last = Event;
    }
}

// Events put before InitSystemMsg or after DoneSystemMsg are dropped.
void PutSystemMsg(const TSystemEvent& Event)
{
    if (sysQueue.initialized)
        QueueSystemEvent(Event);
}

} // namespace korvane
