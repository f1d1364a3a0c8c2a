#include "terminal/bytesource.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "terminal/inputscript.h"

namespace korvane {
namespace {

class ByteSource : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetKeyboardBytes();
        source_ = script_.Source();
        SetKeyboardInputSource(&source_);
    }
    void TearDown() override
    {
        SetKeyboardInputSource(nullptr);
        ResetKeyboardBytes();
    }
    std::string ReadAll(int waitMs = 0)
    {
        std::string s;
        for (uint8_t b; KeyboardReadByte(b, waitMs);)
            s += char(b);
        return s;
    }
    TScriptedInput script_;
    TKeyboardInputSource source_;
};

TEST_F(ByteSource, PutBackBytesComeFirstLastFirst)
{
    script_.Add("abc");
    uint8_t b = 0;
    ASSERT_TRUE(KeyboardReadByte(b, 0));
    EXPECT_EQ(b, 'a');
    EXPECT_EQ(KeyboardBufferedBytes(), 2u);
    KeyboardPutBackByte('y');
    KeyboardPutBackByte('x');
    EXPECT_EQ(KeyboardBufferedBytes(), 4u);
    EXPECT_TRUE(KeyboardBytesWaiting());
    EXPECT_EQ(ReadAll(), "xybc");
    EXPECT_FALSE(KeyboardBytesWaiting());
}

// A chunk that arrives later is read once the wait reaches it; a shorter
// wait gives nothing and leaves it for later.
TEST_F(ByteSource, WaitsByTheSourcesClock)
{
    script_.Add("a");
    script_.Add("b", 50);
    uint8_t b;
    EXPECT_TRUE(KeyboardReadByte(b, 0));
    EXPECT_FALSE(KeyboardReadByte(b, 20));
    EXPECT_EQ(KeyboardClockMs(), 20);
    EXPECT_TRUE(KeyboardReadByte(b, 40));
    EXPECT_EQ(b, 'b');
    EXPECT_FALSE(KeyboardSourceEnded());
}

// The end of input ends the source for good; a new source opens it again.
TEST_F(ByteSource, EndOfInputEndsItForGood)
{
    script_.Add("z");
    EXPECT_EQ(ReadAll(-1), "z");
    EXPECT_TRUE(KeyboardSourceEnded());
    EXPECT_FALSE(KeyboardByteAvailable());
    uint8_t b;
    EXPECT_FALSE(KeyboardReadByte(b, -1));
    SetKeyboardInputSource(&source_);
    EXPECT_FALSE(KeyboardSourceEnded());
}

// A source that fails with EAGAIN has nothing yet; any other error ends it.
TEST_F(ByteSource, ReadErrors)
{
    struct Failing {
        int err;
        static ssize_t Read(void* c, uint8_t*, size_t)
        {
            errno = static_cast<Failing*>(c)->err;
            return -1;
        }
        static int Wait(void*, int) { return 1; }
    };
    for (auto [err, ends] : {std::pair{EAGAIN, false}, std::pair{EIO, true}}) {
        Failing f{err};
        TKeyboardInputSource s{Failing::Read, Failing::Wait, &f, nullptr};
        SetKeyboardInputSource(&s);
        uint8_t b;
        EXPECT_FALSE(KeyboardReadByte(b, 0));
        EXPECT_EQ(KeyboardSourceEnded(), ends) << err;
    }
    SetKeyboardInputSource(&source_);
}

TEST_F(ByteSource, Utf8Characters)
{
    struct Case { std::string bytes; uint32_t cp; std::string rest; } cases[] = {
        {"a", 'a', ""},
        {"\xc3\xa9", 0xE9, ""},
        {"\xe2\x82\xac", 0x20AC, ""},
        {"\xf0\x9f\x98\x80", 0x1F600, ""},
        {"\xc0\x80", 0xFFFD, ""},          // overlong
        {"\xed\xa0\x80", 0xFFFD, ""},      // a surrogate
        {"\xf4\x90\x80\x80", 0xFFFD, ""},  // beyond U+10FFFF
        {"\x80", 0xFFFD, ""},              // a continuation byte alone
        {"\xe2\x82" "a", 0xFFFD, "a"},     // cut short: the byte is put back
    };
    for (const Case& c : cases) {
        script_.Clear();
        ResetKeyboardBytes();
        script_.Add(c.bytes);
        SetKeyboardInputSource(&source_);
        uint8_t lead;
        ASSERT_TRUE(KeyboardReadByte(lead, 0));
        EXPECT_EQ(KeyboardReadUtf8(lead), c.cp) << c.bytes;
        EXPECT_EQ(ReadAll(), c.rest) << c.bytes;
    }
}

} // namespace
} // namespace korvane
