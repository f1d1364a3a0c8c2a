// Numbers and remembered texts under arbitrary input.
//
// First a text read as a number: whatever it is, reading ends; a number
// read back from its decimal and hexadecimal forms is the same number; a
// run of digits (with a minus sign or a dollar sign before it) is a number
// exactly when it fits in 32 bits, and then its value is the one the digits
// say, never a wrapped one.
//
// Then a dialog on a screen in memory with a numeric line (arbitrary
// bounds, options and length) and a text line with a history icon, both
// placed anywhere (partly outside the dialog too), over a history store
// seeded with arbitrary texts, under arbitrary events; the history list
// opens and runs modally whenever the events ask for it, and ends when
// Enter comes. Afterwards no line holds more than its length allows, the
// numeric line's data is its text's number, and a number set into it comes
// back held to its bounds.
//
// Input: a text, the numeric line's set-up, the text line's set-up, the
// seeded texts, then events of 7 bytes each (as the window target reads
// them).
#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/button.h"
#include "dialogs/dialog.h"
#include "dialogs/history.h"
#include "dialogs/historystore.h"
#include "dialogs/inputline.h"
#include "dialogs/inputlong.h"
#include "dialogs/label.h"
#include "support.h"

using namespace korvane;
using korvane::fuzz::Check;
using korvane::fuzz::TByteReader;

namespace {

// The next event of the input.
TEvent NextEvent(TByteReader& in)
{
    uint8_t bytes[fuzz::EventBytes];
    for (uint8_t& b : bytes)
        b = in.Byte();
    return fuzz::DecodeEvent(bytes);
}

// The value a run of digits in the given base says, held at a bound far
// beyond 32 bits; false when the text is not such a run.
bool DigitsValue(std::u16string_view t, int base, int64_t& v)
{
    if (t.empty())
        return false;
    v = 0;
    for (char16_t c : t) {
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else
            return false;
        v = std::min<int64_t>(v * base + d, int64_t(1) << 40);
    }
    return true;
}

void CheckNumber(std::u16string_view t)
{
    const std::optional<int32_t> n = ParseLong(t);
    if (n) {
        Check(ParseLong(HexLong(*n)) == n, "a number reads back from its hexadecimal form");
        const std::string d = std::to_string(*n);
        Check(ParseLong(std::u16string(d.begin(), d.end())) == n, "a number reads back from its decimal form");
    }
    // "-digits", "digits", "$digits", "$-digits", "-$digits".
    bool negative = false;
    std::u16string_view digits = t;
    if (!digits.empty() && digits[0] == u'-') {
        negative = true;
        digits.remove_prefix(1);
    }
    int base = 10;
    if (!digits.empty() && digits[0] == u'$') {
        base = 16;
        digits.remove_prefix(1);
        if (!negative && !digits.empty() && digits[0] == u'-') {
            negative = true;
            digits.remove_prefix(1);
        }
    }
    int64_t v;
    if (!DigitsValue(digits, base, v))
        return;
    if (negative)
        v = -v;
    const bool fits = v >= INT32_MIN && v <= INT32_MAX;
    Check(n.has_value() == fits, "digits are a number exactly when they fit in 32 bits");
    if (fits)
        Check(*n == v, "a number's value is what its digits say");
}

// A line's bounds in the dialog, now and then partly outside it.
TRect Place(TByteReader& in)
{
    const int x = int(in.Below(60)) - 5, y = int(in.Below(20)) - 3;
    const int w = 1 + int(in.Below(30)), h = 1 + int(in.Below(3));
    return TRect(x, y, x + w, y + h);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::UseMemoryScreen();
    TByteReader in(data, size);

    CheckNumber(in.Text(u"0123456789$-+aAfFgx 9", 40));

    // The numeric line.
    const int32_t lo = int32_t(uint32_t(in.Wide())), hi = int32_t(uint32_t(in.Wide()));
    const uint16_t options = uint16_t(in.Byte() & 7);
    const int32_t longLen = 1 + int32_t(in.Below(16));
    const TRect longBounds = Place(in);
    // The text line with its history.
    const int32_t textLen = int32_t(in.Below(40));
    const TRect textBounds = Place(in);
    const uint8_t id = in.Byte();
    InitHistory();
    for (unsigned i = in.Below(6); i > 0; --i)
        HistoryAdd(id, in.Text(fuzz::kTrickyUnits, 80));

    auto* root = new fuzz::TFuzzRoot;
    while (!in.AtEnd())
        root->events.push_back(NextEvent(in));
    TDialog* dialog = new TDialog(TRect(5, 2, 65, 20), u"Numbers");
    dialog->Flags = 0; // closing would free it under the loop
    auto* number = new TInputLong(longBounds, longLen, lo, hi, options);
    dialog->Insert(number);
    dialog->Insert(new TLabel(TRect(1, 1, 10, 2), u"~N~umber", number));
    auto* text = new TInputLine(textBounds, textLen);
    dialog->Insert(text);
    dialog->Insert(new THistory(TRect(textBounds.B.X, textBounds.A.Y, textBounds.B.X + 3, textBounds.A.Y + 1), text,
                                id));
    dialog->Insert(new TButton(TRect(20, 14, 30, 16), u"O~K~", cmOK, bfDefault));
    root->Insert(dialog);
    root->RunEvents();

    Check(text->Data.size() <= size_t(std::max(textLen, 0)), "a history choice is cut to the line's length");
    Check(number->Data.size() <= size_t(longLen), "the numeric line keeps to its length");
    int32_t got = 0;
    number->GetData(&got);
    const std::optional<int32_t> shown = ParseLong(number->Data);
    Check(got == (shown ? *shown : 0), "the data is the text's number");
    if (number->RangeCheck()) {
        number->GetData(&got);
        Check(got >= lo && got <= hi, "a text that passes the range check is within the bounds");
    }
    if (lo <= hi) {
        int32_t v = int32_t(uint32_t(size * 2654435761u));
        number->SetData(&v);
        const int32_t held = v < lo ? lo : v > hi ? hi : v;
        const std::string d = std::to_string(held);
        const size_t formLen = (options & ilDisplayHex) ? HexLong(held).size() : d.size();
        if (formLen <= size_t(longLen)) {
            number->GetData(&got);
            Check(got == held, "a number set comes back held to the bounds");
        }
    }
    TObject::Free(root);
    DoneHistory();
    return 0;
}
