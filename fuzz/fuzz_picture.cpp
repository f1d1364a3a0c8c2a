// Feeds an arbitrary picture and an arbitrary typed text to the picture
// validator: matched whole, and typed key by key into an input line that
// owns the validator. Matching must end (the sanitizers' time-out tells a
// hang), report one of its five results, keep what was typed apart from
// the normalisation the picture asks for, and the line must keep its
// maximum length and its positions in range.
//
// A picture without groups, repetitions or alternatives (places,
// literals and escapes in a row) is also matched by a reference matcher of
// its own below, written from the picture language and not from the
// validator: the result and the text (normalised and filled in) must be
// the same.
//
// Input layout: one flag byte (bit 0: auto-fill), one byte giving the
// picture's length, the picture, then the typed text. Bytes below 0x80 are
// those characters; higher bytes pick from a few wider ones (accented and
// Cyrillic letters, a CJK character, both halves of a pair, a combining
// mark, NUL).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dialogs/inputline.h"
#include "dialogs/picturevalidator.h"
#include "drivers/hotletter.h"
#include "support.h"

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

// ---- The reference matcher for pictures in a row --------------------------------

enum class TPlace { Digit, Letter, UpperLetter, AnyUpper, Any, Literal };

struct TElement {
    TPlace place;
    char16_t literal = 0;
    bool escaped = false;
};

bool AsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

// The elements of a picture in a row; false for any other picture (one
// with groups, repetitions or alternatives, an empty one, one ending in an
// escape).
bool InARow(const std::u16string& pic, std::vector<TElement>& out)
{
    if (pic.empty())
        return false;
    for (size_t i = 0; i < pic.size(); ++i) {
        switch (pic[i]) {
        case u'#': out.push_back({TPlace::Digit}); break;
        case u'?': out.push_back({TPlace::Letter}); break;
        case u'&': out.push_back({TPlace::UpperLetter}); break;
        case u'!': out.push_back({TPlace::AnyUpper}); break;
        case u'@': out.push_back({TPlace::Any}); break;
        case u'*': case u'{': case u'}': case u'[': case u']': case u',':
            return false;
        case u';':
            if (++i == pic.size())
                return true; // malformed: the caller sees the semicolon at the end
            out.push_back({TPlace::Literal, pic[i], true});
            break;
        default: out.push_back({TPlace::Literal, pic[i]}); break;
        }
    }
    return true;
}

// Each place takes one character; the text matches place by place and
// must not be longer than the picture.
TPicResult MatchInARow(const std::vector<TElement>& pic, std::u16string& text)
{
    if (text.empty())
        return prEmpty;
    if (text.size() > pic.size())
        return prError; // (checked after the places below in the validator; the result is the same)
    for (size_t j = 0; j < text.size(); ++j) {
        const char16_t c = text[j];
        const TElement& e = pic[j];
        switch (e.place) {
        case TPlace::Digit:
            if (c < u'0' || c > u'9')
                return prError;
            break;
        case TPlace::Letter:
            if (!AsciiLetter(c))
                return prError;
            break;
        case TPlace::UpperLetter:
            if (!AsciiLetter(c))
                return prError;
            text[j] = Upper(c);
            break;
        case TPlace::AnyUpper: text[j] = Upper(c); break;
        case TPlace::Any: break;
        case TPlace::Literal:
            if (c != e.literal && c != u' ' && !(AsciiLetter(c) && Upper(c) == Upper(e.literal)))
                return prError;
            text[j] = e.literal;
            break;
        }
    }
    return text.size() == pic.size() ? prComplete : prIncomplete;
}

TPicResult ReferencePicture(const std::vector<TElement>& pic, std::u16string& text, bool fill)
{
    TPicResult r = MatchInARow(pic, text);
    if (r == prIncomplete && fill) {
        // The literals that follow what was typed are filled in, up to a
        // place or a NUL (which counts as special unless escaped).
        for (size_t k = text.size();
             k < pic.size() && pic[k].place == TPlace::Literal && (pic[k].literal != 0 || pic[k].escaped); ++k)
            text += pic[k].literal;
        r = MatchInARow(pic, text);
    }
    return r;
}

// The text up to the first place it fails to match stays as typed, so
// only a text that matched is compared character for character.
void CompareWithReference(const std::u16string& pic, const std::u16string& typed, bool fill, TPicResult got,
                          const std::u16string& gotText)
{
    std::vector<TElement> elements;
    if (!InARow(pic, elements) || pic.size() > 200 || typed.size() > 200)
        return;
    std::u16string expected = typed;
    // A picture whose last character is a semicolon is malformed, even
    // when that semicolon is itself escaped.
    const TPicResult want = pic.back() == u';' ? prSyntax : ReferencePicture(elements, expected, fill);
    if (got != want || (want != prError && gotText != expected)) {
        fuzz::Dump("picture", pic);
        fuzz::Dump("typed", typed);
        fuzz::Dump("validator's text", gotText);
        fuzz::Dump("reference's text", expected);
        std::fprintf(stderr, "results: validator %d, reference %d\n", int(got), int(want));
        fuzz::Check(false, "the validator and the reference matcher differ");
    }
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
    CompareWithReference(pic, text, fill, r, matched);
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
