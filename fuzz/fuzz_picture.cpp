// Feeds an arbitrary picture and an arbitrary typed text to the picture
// validator: matched whole, and typed key by key into an input line that
// owns the validator. Matching must end (the sanitizers' time-out tells a
// hang), report one of its five results, keep what was typed apart from
// the normalisation the picture asks for, and the line must keep its
// maximum length and its positions in range.
//
// Input layout: one flag byte (bit 0: auto-fill), one byte giving the
// picture's length, the picture, then the typed text. Bytes below 0x80 are
// those characters; higher bytes pick from a few wider ones (accented and
// Cyrillic letters, a CJK character, both halves of a pair, a combining
// mark, NUL).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "dialogs/inputline.h"
#include "dialogs/picturevalidator.h"
#include "drivers/hotletter.h"

using namespace korvane;

namespace {

char16_t Unit(uint8_t b)
{
    static const char16_t wide[8] = {0x00E9, 0x6587, 0xD83D, 0xDE00, 0x0301, 0x00A0, 0x0416, 0x0000};
    return b < 0x80 ? char16_t(b) : wide[(b - 0x80) % 8];
}

void CheckNormalised(const std::u16string& typed, const std::u16string& matched)
{
    if (matched.size() < typed.size())
        __builtin_trap();
    for (size_t k = 0; k < typed.size(); ++k)
        if (typed[k] != matched[k] && typed[k] != u' ' && UpCaseChar(typed[k]) != UpCaseChar(matched[k]))
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const bool fill = data[0] & 1;
    const size_t picLen = std::min<size_t>(data[1], size - 2);
    std::u16string pic, text;
    for (size_t i = 0; i < picLen; ++i)
        pic += Unit(data[2 + i]);
    for (size_t i = 2 + picLen; i < size; ++i)
        text += Unit(data[i]);

    auto* v = new TPXPictureValidator(pic, fill);
    std::u16string matched = text;
    const TPicResult r = v->Picture(matched, fill);
    if (r > prSyntax)
        __builtin_trap(); // the two inner results never leave the matching
    if (r == prSyntax && matched != text)
        __builtin_trap();
    CheckNormalised(text, matched);
    v->IsValid(text);

    // Typing the text into a line that owns the validator.
    constexpr int32_t maxLen = 40;
    TInputLine line(TRect(0, 0, 12, 1), maxLen);
    line.State |= sfSelected | sfFocused;
    line.SetValidator(v);
    // A few hundred keys are enough to reach every state of the line.
    const size_t keys = std::min<size_t>(text.size(), 256);
    for (size_t k = 0; k < keys; ++k) {
        const char16_t c = text[k];
        TEvent e;
        e.What = evKeyDown;
        e.KeyCode = c < 0x80 ? c : u'?';
        e.UnicodeChar = c;
        line.HandleEvent(e);
        const int32_t n = int32_t(line.Data.size());
        if (n > maxLen || line.CurPos < 0 || line.CurPos > n || line.SelStart > line.SelEnd || line.SelEnd > n ||
            line.FirstPos < 0 || line.FirstPos > n)
            __builtin_trap();
    }
    line.Valid(cmOK);
    line.Done();
    return 0;
}
