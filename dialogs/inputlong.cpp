/*
 * Converts between the text of an input line and a 32-bit number held to the bounds LLim and ULim.
 * Keys first pass a filter that judges one character at a time, so the text may be incomplete or
 * out of range while it is edited. RangeCheck judges the whole text when Tab, Shift+Tab or a
 * dialog command wants to leave. RangeCheck and GetData both read through ParseLong, so a text
 * that passes the check yields the same number as data.
 */
#include "dialogs/inputlong.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <typeinfo>

#include "dialogs/filtervalidator.h"
#include "dialogs/label.h"
#include "views/group.h"

namespace korvane {

namespace {

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

std::u16string Decimal(int32_t v)
{
    const std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

char16_t UpperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 0x20) : c; }

// The character a key would type into the line, as the line reads it; 0
// for keys that type nothing.
char16_t TypedChar(const TEvent& event)
{
    // An Alt combination counts as typing nothing, so it skips the character filter and reaches
    // the input line unchanged.
    if (GetAltChar(event) != 0)
        return 0;
    if (event.UnicodeChar != 0)
        return event.UnicodeChar;
    return event.CharCode < 0x80 ? char16_t(event.CharCode) : u'\0';
}

} // namespace

std::optional<int32_t> ParseLong(std::u16string_view text)
{
    bool negative = false;
    if (!text.empty() && text[0] == u'-') {
        negative = true;
        text.remove_prefix(1);
    }
    // One minus is already off, so this refuses a second sign ("--5", "-+5") as well as a leading
    // plus and a lone "-".
    if (text.empty() || text[0] == u'+' || text[0] == u'-')
        return std::nullopt;
    if (text[0] != u'$') {
        int32_t v = 0;
        // The minus goes back on because the magnitude of -2147483648 alone does not fit in an
        // int32_t.
        if (!ParseInt32(negative ? u"-" + std::u16string(text) : std::u16string(text), v))
            return std::nullopt;
        return v;
    }
    text.remove_prefix(1);
    // "$-FF" as the line shows a negative number; never two minus signs.
    if (!text.empty() && text[0] == u'-') {
        if (negative)
            return std::nullopt;
        negative = true;
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    // The negative side reaches one further: "$-80000000" is accepted, "$80000000" is refused.
    // Testing after each digit also stops v long before a long text could overflow the int64_t.
    const int64_t limit = negative ? int64_t(INT32_MAX) + 1 : int64_t(INT32_MAX);
    int64_t v = 0;
    for (char16_t c : text) {
        const int d = HexDigit(c);
        if (d < 0)
            return std::nullopt;
        v = v * 16 + d;
        if (v > limit)
            return std::nullopt;
    }
    return int32_t(negative ? -v : v);
}

std::u16string HexLong(int32_t v)
{
    static const char16_t digits[] = u"0123456789ABCDEF";
    // Negating as unsigned keeps INT32_MIN defined: it gives 0x80000000, where -v would overflow.
    uint32_t magnitude = v < 0 ? uint32_t(0) - uint32_t(v) : uint32_t(v);
    std::u16string out;
    // The body runs at least once, so 0 becomes "$0". For -255 the loop puts F before F and the
    // result is "$-FF".
    do {
        out.insert(out.begin(), digits[magnitude & 0xF]);
        magnitude >>= 4;
    } while (magnitude != 0);
    return (v < 0 ? u"$-" : u"$") + out;
}

TInputLong::TInputLong(const TRect& bounds, int32_t maxLen, int32_t lowerLim, int32_t upperLim, uint16_t options)
    : TInputLine(bounds, maxLen), LLim(lowerLim), ULim(upperLim)
{
    // Without ilHex the key filter would refuse the dollar sign of the very text that SetData
    // shows.
    if (options & ilDisplayHex)
        options |= ilHex;
    ILOptions = options;
    if (ILOptions & ilBlankEqZero)
        Data = u"0";
}

uint32_t TInputLong::DataSize() { return sizeof(int32_t); }

uint32_t TInputLong::DataAlign() { return alignof(int32_t); }

void TInputLong::GetData(void* rec)
{
    // An empty text is 0 with ilBlankEqZero, and so is any text that is
    // no number.
    int32_t v = 0;
    if (const auto n = ParseLong(Data))
        v = *n;
    std::memcpy(rec, &v, sizeof v);
}

void TInputLong::SetData(void* rec)
{
    int32_t v = 0;
    std::memcpy(&v, rec, sizeof v);
    if (v < LLim)
        v = LLim;
    if (v > ULim)
        v = ULim;
    std::u16string text = (ILOptions & ilDisplayHex) ? HexLong(v) : Decimal(v);
    CutToMaxLen(text);
    Data = std::move(text);
    // The caret and selection stay, but never beyond the new text.
    const int32_t n = int32_t(Data.size());
    // The order matters: FirstPos is held to the shortened CurPos, and SelStart to the shortened
    // SelEnd. With the caret at 5 and a new text "42", CurPos becomes 2 and FirstPos at most 2.
    CurPos = std::min(CurPos, n);
    FirstPos = std::min(FirstPos, CurPos);
    SelEnd = std::min(SelEnd, n);
    SelStart = std::min(SelStart, SelEnd);
    DrawView();
}

bool TInputLong::RangeCheck()
{
    if (Data.empty() && (ILOptions & ilBlankEqZero))
        Data = u"0";
    const auto v = ParseLong(Data);
    return v && *v >= LLim && *v <= ULim;
}

void TInputLong::Error()
{
    std::u16string msg;
    if (Owner) {
        TView* label = Owner->FirstThat([this](TView* p) {
            // The type must match exactly, so a class derived from TLabel is passed over.
            return typeid(*p) == typeid(TLabel) && static_cast<TLabel*>(p)->Link == this;
        });
        if (label) {
            std::u16string text;
            static_cast<TLabel*>(label)->GetText(text);
            msg += u'"';
            // The tildes only mark the hot letter: "~A~ge" is quoted as "Age".
            for (char16_t c : text)
                if (c != u'~')
                    msg += c;
            msg += u'"';
        }
    }
    // With ilHex a bound of 255 reads "255($FF)".
    const auto bound = [this](int32_t v) {
        return (ILOptions & ilHex) ? Decimal(v) + u"(" + HexLong(v) + u")" : Decimal(v);
    };
    msg += u"\r\nValue not within range " + bound(LLim) + u" to " + bound(ULim);
    ShowErrorBox(msg);
}

bool TInputLong::Valid(uint16_t command)
{
    if (!TInputLine::Valid(command))
        return false;
    // The command is tested first, so cmValid and cmCancel never let RangeCheck turn an empty text
    // into "0".
    if (command == cmValid || command == cmCancel || RangeCheck())
        return true;
    Error();
    Select();
    SelectAll(true);
    return false;
}

void TInputLong::HandleEvent(TEvent& event)
{
    if (event.What == evKeyDown) {
        if (event.KeyCode == kbTab || event.KeyCode == kbShiftTab) {
            // The check comes before the base class sees the key; clearing the event keeps the
            // focus from moving on.
            if (!RangeCheck()) {
                Error();
                SelectAll(true);
                ClearEvent(event);
                return;
            }
        } else if (char16_t c = TypedChar(event)) {
            c = UpperAscii(c);
            // The capital is written back into whichever field carried the character, so the base
            // class inserts what was tested here.
            if (event.UnicodeChar != 0)
                event.UnicodeChar = c;
            if (event.CharCode != 0 && event.CharCode < 0x80)
                event.CharCode = uint8_t(c);
            // Codes 1 to 27 pass because they are control keys such as Backspace (8), not text. A
            // minus needs the caret at 0, and A to F need a dollar sign somewhere in the text.
            const bool pass = (c >= 1 && c <= 27) || (c >= u'0' && c <= u'9') ||
                              (c == u'$' && (ILOptions & ilHex)) || (c == u'-' && LLim < 0 && CurPos == 0) ||
                              (c >= u'A' && c <= u'F' && Data.find(u'$') != std::u16string::npos);
            if (!pass) {
                ClearEvent(event);
                return;
            }
        }
    }
    TInputLine::HandleEvent(event);
}

} // namespace korvane
