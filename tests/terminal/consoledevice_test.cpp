// Console-device screen mode against a regular file laid out like the
// console's screen device: a 4-byte header and one (character, attribute)
// pair per cell.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <vector>

#include "console_fixture.h"
#include "output_fixture.h"
#include "support/pty_terminal.h"
#include "terminal/consolekeys.h"
#include "terminal/keyboard.h"
#include "terminal/mouse.h"
#include "terminal/termdriver.h"
#include "terminal/vcsa.h"
#include "terminal/video.h"

using namespace korvane;
using korvane::test::PtyTerminal;
using korvane::test::ScopedEnv;
using korvane::testing::TFakeConsole;
using korvane::testing::TScopedConsole;
using korvane::testing::TTempDir;

namespace {

// Offsets count from the start of the file, header included, so cell i begins at 4 + 2 * i and a
// run of n cells has size 2 * n.
struct Write {
    off_t offset;
    size_t size;
};

// Every positioned write to the device, passed on to the file, and every
// path opened.
std::vector<Write> writes;
std::vector<std::string> opens;
// Runs once, inside the next recorded write and before that write's bytes reach the file, so a
// test can make something happen in the middle of an update.
void (*duringWrite)() = nullptr;

// The path is noted before the open is tried, so a failed attempt counts too and an empty list
// means that no open was attempted through this hook.
int RecordingOpen(const char* path, int flags)
{
    opens.push_back(path);
    return RealConsoleSystem().Open(path, flags);
}

ssize_t RecordingPWrite(int fd, const void* buf, size_t count, off_t offset)
{
    writes.push_back({offset, count});
    if (duringWrite) {
        // The hook is cleared before it is called. If it causes another write itself, that write
        // goes straight through instead of entering the hook again.
        auto f = duringWrite;
        duringWrite = nullptr;
        f();
    }
    return RealConsoleSystem().PWrite(fd, buf, count, offset);
}

// Pairs as the device file holds them, little-endian (character first).
uint16_t ExpectedPair(const TEnhancedVideoCell& c)
{
    // The attribute takes the high byte: 'p' (0x70) with attribute 0x1E gives 0x1E70, which is
    // stored as the bytes 70 1E.
    return uint16_t(c.LegacyAttribute(ScreenColor) << 8 | LegacyCharByte(c));
}

// A test normally calls MakeDevice first and Start second, because the start-up looks for the
// device file and sizes itself by its header. The expected pairs are then computed from
// EnhancedVideoBuf and compared with the file, which is read afresh each time.
class ConsoleDevice : public ::testing::Test {
protected:
    // A device of rows x columns (the header) with pairs bytes after it.
    void MakeDevice(int rows, int columns, long pairBytes = -1)
    {
        std::ofstream out(DevicePath(), std::ios::binary | std::ios::trunc);
        // With pairBytes left at -1 the file gets a header and zeroed pairs, 4 + 240 = 244 bytes
        // for 6 rows of 20. Otherwise it gets only pairBytes zeros, so MakeDevice(-1, 0, 2) leaves
        // a file too short for a header.
        if (pairBytes < 0 && rows >= 0) {
            char header[4] = {char(rows), char(columns), 0, 0};
            out.write(header, 4);
            // A zero pair differs from a cleared cell (0x0720), so a test can tell cells that were
            // blanked from cells that were never touched.
            out << std::string(size_t(rows) * size_t(columns) * 2, '\0');
        } else {
            out << std::string(size_t(pairBytes), '\0');
        }
    }
    std::string DevicePath() const { return tmp / "vcsa3"; }
    std::string Device() const
    {
        std::ifstream in(DevicePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    uint16_t DevicePair(const std::string& d, size_t cell) const
    {
        // The uint8_t casts stop sign extension where char is signed: a character byte 0xE9 would
        // otherwise become 0xFFE9 and overwrite the attribute half.
        return uint16_t(uint8_t(d[4 + 2 * cell]) | uint8_t(d[5 + 2 * cell]) << 8);
    }

    // Starts the screen on a console with this device file.
    void Start(int columns, int rows, const char* lang = "C")
    {
        // The old guard must go first. A plain assignment would build the new one before
        // destroying the old, whose destructor would then run after LANG had been set. The
        // terminal below is replaced in the same way.
        lang_.reset();
        lang_ = std::make_unique<ScopedEnv>("LANG", lang);
        pty_.reset();
        pty_ = std::make_unique<PtyTerminal>(columns, rows);
        // The prefix and both hooks have to be in place before InitEnhancedVideo, which already
        // opens the device and clears it. The characters belong to a fixture member and so stay
        // valid through TearDown.
        ConsoleSystem.DevicePrefix = devicePrefix_.c_str();
        ConsoleSystem.PWrite = RecordingPWrite;
        ConsoleSystem.Open = RecordingOpen;
        writes.clear();
        opens.clear();
        InitEnhancedVideo();
        // Draining here separates the start-up output from what follows, so a later Drain returns
        // only what was written after Start.
        startup_ = pty_->Drain();
    }
    // Runs while the terminal and the device file still exist, since the members are destroyed
    // afterwards. Some tests have already called DoneEnhancedVideo themselves, so it has to accept
    // a second call.
    void TearDown() override
    {
        ResetMouseState();
        ResetKeyboardState();
        DoneEnhancedVideo();
        // The hook is a global; one that never fired would otherwise go off in a later test.
        duringWrite = nullptr;
    }

    // The file's pairs equal the legacy form of every cell.
    void ExpectDeviceShowsCells(unsigned deviceColumns, unsigned deviceRows)
    {
        std::string d = Device();
        // The exact size also shows that no write past the last cell has made the file grow.
        ASSERT_EQ(4 + 2 * size_t(deviceColumns) * deviceRows, d.size());
        // Only cells that both sides have are compared. The device index steps by the device's own
        // width: on a device 10 wide, cell (3, 2) is pair 23, whatever the screen's width.
        for (unsigned y = 0; y < deviceRows && y < ScreenHeight; ++y)
            for (unsigned x = 0; x < deviceColumns && x < ScreenWidth; ++x)
                ASSERT_EQ(ExpectedPair(EnhancedVideoBuf[CellIndex(x, y)]), DevicePair(d, size_t(y) * deviceColumns + x))
                    << "cell " << x << "," << y;
    }

    korvane::test::OutputStateGuard output_; // outlives everything below
    TTempDir tmp;
    TScopedConsole console{3};
    ScopedEnv term_{"TERM", "linux"};
    ScopedEnv font_{"CONSOLEFONT_CP", nullptr};
    // Has to be declared after tmp, which its initializer reads. The console number 3 set above
    // completes the name to the vcsa3 of DevicePath.
    std::string devicePrefix_ = tmp / "vcsa";
    std::unique_ptr<ScopedEnv> lang_;
    std::unique_ptr<PtyTerminal> pty_;
    std::string startup_;
    TFakeConsole fake_; // installed by the tests that need a console keyboard
};

TEST_F(ConsoleDevice, StartsInDeviceModeWithoutEscapeSequences)
{
    MakeDevice(6, 20);
    Start(20, 6);
    EXPECT_EQ(tmConsoleDevice, TerminalKind);
    EXPECT_EQ(437, OutputCodePage);
    EXPECT_EQ(437, ActiveCodePage);
    // No character set, alternate screen or cursor sequences; the clear
    // went to the device as one write of blanks.
    EXPECT_EQ("", startup_);
    ASSERT_EQ(1u, writes.size());
    EXPECT_EQ(4, writes[0].offset);
    EXPECT_EQ(size_t(20 * 6 * 2), writes[0].size);
    std::string d = Device();
    for (size_t i = 0; i < 20 * 6; ++i)
        ASSERT_EQ(0x0720, DevicePair(d, i));
}

// The test works out the expected writes on its own from the old and new pairs, then compares them
// with the recorded ones in order, offset and size.
TEST_F(ConsoleDevice, RandomFramesMatchTheCellsAndFollowTheRunRule)
{
    const int W = 30, H = 8;
    MakeDevice(H, W);
    Start(W, H);
    const std::u16string texts[] = {u"a", u"Z", u" ", u"═", u"░", u"é", u"Ж", u"打", u"e\u0301", u"😀", u"~"};
    std::mt19937 rng(1234);
    // What the device shows after Start: blanks (0x20) with attribute 7 in each cell.
    std::vector<uint16_t> shown(size_t(W) * H, 0x0720);
    int manyRunFrames = 0, fewRunFrames = 0;
    for (int frame = 0; frame < 60; ++frame) {
        // Few scattered changes in most frames, a change in every other
        // cell in some.
        bool many = frame % 7 == 3;
        // For a busy frame this is only an upper bound: the index 2 * k reaches the 240 cells at k
        // = 120 and the loop breaks there. A sparse frame changes at most 11 cells and may change
        // none.
        int changes = many ? W * H : int(rng() % 12);
        for (int k = 0; k < changes; ++k) {
            size_t i = many ? size_t(2 * k) : rng() % (size_t(W) * H);
            if (i >= EnhancedVideoBuf.size())
                break;
            EnhancedVideoBuf[i].SetText(texts[rng() % std::size(texts)]);
            EnhancedVideoBuf[i].SetLegacyAttribute(uint8_t(rng()));
            if (rng() % 5 == 0)
                EnhancedVideoBuf[i].SetAttributes(uint16_t(rng() & 0x3FF));
        }
        std::vector<uint16_t> next(size_t(W) * H);
        // Pairs are compared, not cells, so a new text that gives the same byte and attribute as
        // before makes no run.
        for (size_t i = 0; i < next.size(); ++i)
            next[i] = ExpectedPair(EnhancedVideoBuf[i]);
        std::vector<Write> runs;
        // A run is a longest stretch of differing pairs. If cells 5, 6 and 8 changed, the runs are
        // offset 14 with 4 bytes and offset 20 with 2 bytes; the unchanged cell 7 keeps them
        // apart.
        for (size_t i = 0; i < next.size();) {
            if (next[i] == shown[i]) {
                ++i;
                continue;
            }
            size_t first = i;
            while (i < next.size() && next[i] != shown[i])
                ++i;
            runs.push_back({off_t(4 + 2 * first), 2 * (i - first)});
        }
        writes.clear();
        UpdateScreen(false);
        // Above the limit a single write of all the cells replaces the separate runs. At or below
        // it each run is one write, and a frame without runs must write nothing.
        if (runs.size() > size_t(MaxDeviceRuns)) {
            ++manyRunFrames;
            ASSERT_EQ(1u, writes.size()) << "frame " << frame;
            EXPECT_EQ(4, writes[0].offset);
            EXPECT_EQ(size_t(W * H * 2), writes[0].size);
        } else {
            ++fewRunFrames;
            ASSERT_EQ(runs.size(), writes.size()) << "frame " << frame;
            for (size_t r = 0; r < runs.size(); ++r) {
                EXPECT_EQ(runs[r].offset, writes[r].offset);
                EXPECT_EQ(runs[r].size, writes[r].size);
            }
        }
        ExpectDeviceShowsCells(W, H);
        shown = next;
    }
    // Makes sure that the random frames really took both branches.
    EXPECT_GT(manyRunFrames, 0);
    EXPECT_GT(fewRunFrames, 0);
}

TEST_F(ConsoleDevice, ForceWritesEverythingOnceAndAQuietUpdateNothing)
{
    MakeDevice(5, 12);
    Start(12, 5);
    EnhancedVideoBuf[CellIndex(3, 2)].SetText(u"x");
    writes.clear();
    // One changed cell would need only 2 bytes; force sends all 120. It must also bring the
    // remembered contents up to date, or the quiet update below would write again.
    UpdateScreen(true);
    ASSERT_EQ(1u, writes.size());
    EXPECT_EQ(4, writes[0].offset);
    EXPECT_EQ(size_t(12 * 5 * 2), writes[0].size);
    ExpectDeviceShowsCells(12, 5);
    writes.clear();
    UpdateScreen(false);
    EXPECT_TRUE(writes.empty());
}

TEST_F(ConsoleDevice, CursorAtOffsetTwoAndShutDownLeavesItHome)
{
    MakeDevice(5, 12);
    Start(12, 5);
    SetCursorPos(7, 3);
    std::string d = Device();
    EXPECT_EQ(7, d[2]);
    EXPECT_EQ(3, d[3]);
    EXPECT_EQ(5, d[0]); // the header's size stays
    EXPECT_EQ(12, d[1]);
    DoneEnhancedVideo();
    d = Device();
    EXPECT_EQ(0, d[2]);
    EXPECT_EQ(0, d[3]);
    // Only the normal cursor shape reaches the terminal: no "\e(K", no
    // screen or cursor sequences.
    EXPECT_EQ("\e[?25h\e[?0c", pty_->Drain());
}

TEST_F(ConsoleDevice, SixtyFourRunsAreWrittenApartAndSixtyFiveAtOnce)
{
    MakeDevice(10, 20);
    Start(20, 10);
    // The second round reuses the cells of the first with another letter, so all 65 differ from
    // what is shown, and the blank cells between them keep the runs apart.
    for (int runs : {MaxDeviceRuns, MaxDeviceRuns + 1}) {
        // Every other cell changes: one run each.
        for (int k = 0; k < runs; ++k)
            EnhancedVideoBuf[size_t(2 * k)].SetText(runs == MaxDeviceRuns ? u"a" : u"b");
        writes.clear();
        UpdateScreen(false);
        if (runs == MaxDeviceRuns) {
            ASSERT_EQ(size_t(runs), writes.size());
            // The last changed cell is 2 * (runs - 1): for 64 runs that is cell 126, at offset 4 +
            // 252 = 256.
            EXPECT_EQ(4 + 2 * 2 * (runs - 1), writes.back().offset);
            EXPECT_EQ(2u, writes.back().size);
        } else {
            ASSERT_EQ(1u, writes.size());
            EXPECT_EQ(size_t(20 * 10 * 2), writes[0].size);
        }
        ExpectDeviceShowsCells(20, 10);
    }
}

struct GeometryCase {
    const char* name;
    int columns, rows; // of the device; the screen is 20 x 6
};

std::ostream& operator<<(std::ostream& os, const GeometryCase& c) { return os << c.name; }

class DeviceGeometry : public ConsoleDevice, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(DeviceGeometry, WritesOnlyTheCellsBothHave)
{
    const GeometryCase& g = GetParam();
    MakeDevice(g.rows, g.columns);
    Start(20, 6);
    ASSERT_EQ(tmConsoleDevice, TerminalKind);
    const size_t size = 4 + 2 * size_t(g.columns) * size_t(g.rows);
    std::mt19937 rng(99);
    for (int frame = 0; frame < 20; ++frame) {
        // The cells are picked from the whole screen, so on a smaller device many of the changes
        // have no place in the file and must be left out.
        for (int k = 0; k < 15; ++k) {
            auto& c = EnhancedVideoBuf[rng() % EnhancedVideoBuf.size()];
            c.SetText(std::u16string(1, char16_t('A' + rng() % 26)));
            c.SetLegacyAttribute(uint8_t(rng()));
        }
        UpdateScreen(frame % 5 == 0);
        ExpectDeviceShowsCells(unsigned(g.columns), unsigned(g.rows));
        // The list is not cleared between frames, so the start-up clear and the writes of earlier
        // frames are checked as well.
        for (const Write& w : writes)
            ASSERT_LE(size_t(w.offset) + w.size, size);
    }
    // On the devices with 3 rows this position lies outside; the file must still keep its size.
    SetCursorPos(15, 5);
    std::string d = Device();
    ASSERT_EQ(size, d.size());
    // Device cells the screen does not have are left alone.
    for (int y = 0; y < g.rows; ++y)
        for (int x = 0; x < g.columns; ++x) {
            // These pairs still hold the zeros from MakeDevice. On the device 26 wide they are
            // columns 20 to 25, which a write of one whole device row would have overwritten.
            if (x >= 20 || y >= 6) {
                ASSERT_EQ(0, DevicePair(d, size_t(y * g.columns + x)));
            }
        }
}

const GeometryCase GeometryCases[] = {
    {"SameSize", 20, 6},
    {"FewerRows", 20, 3},
    {"NarrowerAndShorter", 10, 3},
    {"Wider", 26, 6},
    {"WiderAndTaller", 25, 8},
};

// The case name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Sizes, DeviceGeometry, ::testing::ValuesIn(GeometryCases),
                         [](const ::testing::TestParamInfo<GeometryCase>& i) { return std::string(i.param.name); });

TEST_F(ConsoleDevice, DeviceWithoutHeaderFallsBackToEscapeSequences)
{
    MakeDevice(-1, 0, 2); // two bytes: no header
    Start(20, 4);
    EXPECT_NE(tmConsoleDevice, TerminalKind);
    EXPECT_NE(std::string::npos, startup_.find("\e%@\e(U\e[3h"));
    EXPECT_EQ(2u, Device().size());
}

TEST_F(ConsoleDevice, NeverUsedWithUtf8OutputOrWithoutAConsole)
{
    MakeDevice(4, 20);
    {
        Start(20, 4, "en_US.UTF-8");
        EXPECT_EQ(tmOrdinary, TerminalKind);
        EXPECT_EQ(cpUtf8, OutputCodePage);
        DoneEnhancedVideo();
    }
    // Has to be checked before the next Start, which clears the list.
    EXPECT_TRUE(opens.empty());
    ConsoleNumber = -1;
    // LANG is C again, so the missing console number alone keeps the device from being used.
    Start(20, 4);
    EXPECT_EQ(tmOrdinary, TerminalKind);
    EXPECT_TRUE(opens.empty());
    // The linux family's console character set instead.
    EXPECT_NE(std::string::npos, startup_.find("\e%@\e(U\e[3h"));
    EXPECT_TRUE(writes.empty());
    DoneEnhancedVideo();
    EXPECT_NE(std::string::npos, pty_->Drain().find("\e(K"));
    std::string d = Device();
    // Starts after the header, which is not zero. Zero pairs show that not even the start-up clear
    // reached the file.
    for (size_t i = 4; i < d.size(); ++i)
        ASSERT_EQ(0, d[i]);
}

TEST_F(ConsoleDevice, AccessProgramMakesTheDeviceAvailable)
{
    // No device yet; the second PATH directory holds a ttyperm that makes
    // one and succeeds.
    std::string fixture = tmp / "fixture";
    {
        std::ofstream out(fixture, std::ios::binary);
        char header[4] = {4, 10, 0, 0};
        out.write(header, 4);
        out << std::string(4 * 10 * 2, '\0');
    }
    // The first directory stays empty, so the search has to go on past it.
    std::string a = tmp / "a", b = tmp / "b";
    mkdir(a.c_str(), 0755);
    mkdir(b.c_str(), 0755);
    // The script names /bin/cp in full because PATH will hold only the two test directories. The
    // temporary stream closes at the end of the statement, so the script is complete before it is
    // run.
    std::ofstream(b + "/ttyperm") << "#!/bin/sh\n/bin/cp " << fixture << " " << DevicePath() << "\n";
    chmod((b + "/ttyperm").c_str(), 0755);
    ScopedEnv path("PATH", (a + ":" + b).c_str());
    Start(10, 4);
    EXPECT_EQ(tmConsoleDevice, TerminalKind);
    ExpectDeviceShowsCells(10, 4);
}

struct FontCase {
    const char* name;
    const char* font;
    uint16_t codePage;
    uint8_t byte; // "ø" in the device
};

std::ostream& operator<<(std::ostream& os, const FontCase& c) { return os << c.name; }

class ConsoleFont : public ConsoleDevice, public ::testing::WithParamInterface<FontCase> {};

TEST_P(ConsoleFont, ChoosesTheDeviceCodePage)
{
    const FontCase& c = GetParam();
    // Set before Start, which chooses the code page. It overrides the fixture's font_, which
    // leaves the variable unset.
    ScopedEnv font("CONSOLEFONT_CP", c.font);
    MakeDevice(2, 4);
    Start(4, 2);
    EXPECT_EQ(c.codePage, OutputCodePage);
    EXPECT_EQ(c.codePage, ActiveCodePage);
    EnhancedVideoBuf[0].SetText(u"ø");
    UpdateScreen(false);
    EXPECT_EQ(c.byte, uint8_t(Device()[4]));
}

// Code page 850 has "ø" at 0x9B and 437 lacks it, hence the '?'. The last case shows that a font
// with another code page falls back to 437.
const FontCase FontCases[] = {
    {"Unset", nullptr, 437, '?'},
    {"Cp850LowerCase", "cp850", 850, 0x9B},
    {"Cp437", "CP437", 437, '?'},
    {"Other", "CP866", 437, '?'},
};

INSTANTIATE_TEST_SUITE_P(Fonts, ConsoleFont, ::testing::ValuesIn(FontCases),
                         [](const ::testing::TestParamInfo<FontCase>& i) { return std::string(i.param.name); });

TEST_F(ConsoleDevice, PointerInvertsTheCellUnderItAndFollowsIt)
{
    MakeDevice(3, 8);
    Start(8, 3);
    EnhancedVideoBuf[CellIndex(2, 1)].SetText(u"p");
    EnhancedVideoBuf[CellIndex(2, 1)].SetLegacyAttribute(0x1E);
    UpdateScreen(false);
    ConsoleDeviceShowPointer(true, 2, 1);
    // The pointer flips the seven low attribute bits and leaves the top bit and the character
    // alone: 0x1E becomes 0x61. The index is row 1 times 8 columns plus 2.
    EXPECT_EQ(uint16_t(((0x1E ^ 0x7F) << 8) | 'p'), DevicePair(Device(), 8 + 2));
    // An update elsewhere keeps it; moving it puts the cell back.
    EnhancedVideoBuf[CellIndex(5, 0)].SetText(u"q");
    UpdateScreen(false);
    EXPECT_EQ(uint16_t(((0x1E ^ 0x7F) << 8) | 'p'), DevicePair(Device(), 8 + 2));
    ConsoleDeviceShowPointer(true, 3, 1);
    std::string d = Device();
    EXPECT_EQ(uint16_t(0x1E00 | 'p'), DevicePair(d, 8 + 2));
    EXPECT_EQ(uint16_t(((0x07 ^ 0x7F) << 8) | ' '), DevicePair(d, 8 + 3));
    // A redraw of the cell under it keeps it inverted; hiding puts it back.
    EnhancedVideoBuf[CellIndex(3, 1)].SetText(u"r");
    UpdateScreen(true);
    EXPECT_EQ(uint16_t(((0x07 ^ 0x7F) << 8) | 'r'), DevicePair(Device(), 8 + 3));
    ConsoleDeviceShowPointer(false, 3, 1);
    ExpectDeviceShowsCells(8, 3);
}

TEST_F(ConsoleDevice, GpmPointerShowsWhereTheMouseIs)
{
    korvane::testing::TFakeDaemon daemon; // the snapshot puts the pointer at (9, 4)
    MakeDevice(6, 20);
    Start(20, 6);
    InitMouse();
    ASSERT_EQ(mmGpm, CurrentMouseMode());
    const uint16_t inverted = uint16_t(((0x07 ^ 0x7F) << 8) | ' ');
    ShowMouse();
    EXPECT_EQ(inverted, DevicePair(Device(), 4 * 20 + 9));
    // Gpm counts from 1, so (4, 3) is cell (3, 2), pair 43. Polling the event is enough to move
    // the pointer, without an UpdateScreen.
    daemon.queue = {korvane::testing::GpmEvent(GPM_MOVE, 0, 4, 3)};
    TMouseEvent e;
    ASSERT_TRUE(PollTerminalMouseEvent(e));
    std::string d = Device();
    EXPECT_EQ(0x0720, DevicePair(d, 4 * 20 + 9));
    EXPECT_EQ(inverted, DevicePair(d, 2 * 20 + 3));
    HideMouse();
    ExpectDeviceShowsCells(20, 6);
    ShowMouse();
    DoneMouse(); // takes the pointer away
    ExpectDeviceShowsCells(20, 6);
}

// A pointer shown before a restart of the mouse is not drawn after it
// until it is shown again.
TEST_F(ConsoleDevice, RestartedGpmMouseDrawsNoPointerUntilShown)
{
    korvane::testing::TFakeDaemon daemon;
    MakeDevice(6, 20);
    Start(20, 6);
    InitMouse();
    ShowMouse();
    DoneMouse();
    InitMouse();
    ASSERT_EQ(mmGpm, CurrentMouseMode());
    daemon.queue = {korvane::testing::GpmEvent(GPM_MOVE, 0, 4, 3)};
    TMouseEvent e;
    ASSERT_TRUE(PollTerminalMouseEvent(e));
    // The event moved the mouse, but the earlier ShowMouse no longer counts after DoneMouse. The
    // position is still followed, as the ShowMouse below draws at (3, 2).
    ExpectDeviceShowsCells(20, 6);
    ShowMouse();
    EXPECT_EQ(uint16_t(((0x07 ^ 0x7F) << 8) | ' '), DevicePair(Device(), 2 * 20 + 3));
}

// SIGUSR1 (switching away and back) in the middle of an update: the
// update completes, the keymap follows the switch, and coming back
// redraws the whole screen.
TEST_F(ConsoleDevice, SwitchSignalDuringAnUpdate)
{
    TFakeConsole& fake = fake_;
    MakeDevice(4, 10);
    Start(10, 4);
    fake.Install();
    InitKeyboard();
    ASSERT_TRUE(fake.IsPatched());
    // Cells 0, 3 and so on to 39 make 14 separate runs, so the signal in the first write arrives
    // with 13 still to come.
    for (int i = 0; i < 40; i += 3)
        EnhancedVideoBuf[size_t(i)].SetText(u"s");
    duringWrite = [] { korvane::testing::KernelSwitchSignal(); };
    UpdateScreen(false);
    ExpectDeviceShowsCells(10, 4);
    EXPECT_TRUE(ConsoleReleased());
    EXPECT_TRUE(fake.IsAsFound());
    EXPECT_EQ(std::vector<long>{1}, fake.releases);

    korvane::testing::KernelSwitchSignal(); // back
    EXPECT_FALSE(ConsoleReleased());
    EXPECT_TRUE(fake.IsPatched());
    EXPECT_EQ((std::vector<long>{1, 2}), fake.releases);
    // The signal only notes that a redraw is due; the writing is left to the next poll, which must
    // send all 80 bytes although no cell has changed.
    writes.clear();
    PollEnhancedKeyEvent(); // the main thread's turn: the full redraw
    ASSERT_EQ(1u, writes.size());
    EXPECT_EQ(size_t(10 * 4 * 2), writes[0].size);
    DoneKeyboard();
    EXPECT_TRUE(fake.IsAsFound());
}

} // namespace
