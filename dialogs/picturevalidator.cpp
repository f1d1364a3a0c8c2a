/*
 * Matches text against a picture by recursive descent, trying alternatives in turn, and can extend
 * the text with the picture's literal characters. IsValid and IsValidInput go through Picture,
 * which checks the picture's form and runs a matcher on a copy of the text. Run calls Process,
 * which tries each alternative with Scan; Scan hands nested parts to Group and Iteration, and
 * these call Process again. The levels share both indices and one step budget, so each must leave
 * the indices where its caller expects them.
 */
#include "dialogs/picturevalidator.h"

#include "drivers/hotletter.h"

namespace korvane {

namespace {

// Matching steps a single match may take before it gives up and refuses
// the text. Ordinary pictures need a few hundred; the bound only stops
// pictures whose nested repetitions and alternatives would otherwise take
// time that grows as a power of the text length.
constexpr long StepBudget = 1L << 18;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; }

// The characters auto-fill stops at.
bool IsSpecial(char16_t c)
{
    // The semicolon is not listed, because Run steps over it and fills in the character it
    // escapes.
    switch (c) {
    case u'#': case u'?': case u'&': case u'!': case u'@': case u'*':
    case u'{': case u'}': case u'[': case u']': case u',': case u'\0':
        return true;
    default:
        return false;
    }
}

bool IsComplete(TPicResult r) { return r == prComplete || r == prAmbiguous; }
bool IsIncomplete(TPicResult r) { return r == prIncomplete || r == prIncompNoFill; }

// One match of a text against a picture: I walks the picture, J the text.
class TPictureMatcher {
public:
    TPictureMatcher(const std::u16string& pic, std::u16string& input) : pic_(pic), in_(input) {}

    TPicResult Run(bool autoFill)
    {
        const size_t end = pic_.size();
        TPicResult r = Process(end);
        // Text left over is an error: picture ## completes on 123 with j_ at 2 of 3.
        if (r != prError && r != prSyntax && j_ < in_.size())
            r = prError;
        // i_ stands where the text ran out. With picture ##-## and text 12 that is the hyphen,
        // which is appended; the next # stops the fill.
        if (r == prIncomplete && autoFill) {
            bool reprocess = false;
            while (i_ < end && !IsSpecial(pic_[i_])) {
                if (pic_[i_] == u';' && ++i_ >= end)
                    break;
                in_ += pic_[i_++];
                reprocess = true;
            }
            // The longer text is matched again from the start, so that the result covers the
            // filled characters. It draws on what is left of the same budget.
            if (reprocess) {
                i_ = j_ = 0;
                r = Process(end);
            }
        }
        // The flag is needed besides prError, because Scan and Iteration can turn an inner error
        // into prAmbiguous and hide it.
        if (outOfSteps_)
            return prError;
        if (r == prAmbiguous)
            return prComplete;
        if (r == prIncompNoFill)
            return prIncomplete;
        return r;
    }

private:
    const std::u16string& pic_;
    std::u16string& in_;
    size_t i_ = 0;
    size_t j_ = 0;
    long steps_ = StepBudget;
    bool outOfSteps_ = false;

    bool Step()
    {
        if (--steps_ > 0)
            return true;
        outOfSteps_ = true;
        return false;
    }

    // Skips one element starting at p: a character (two for an escape), a
    // bracketed or braced group, or a repetition with its count and element.
    size_t ToGroupEnd(size_t p, size_t end) const
    {
        while (p < end && pic_[p] == u'*') {
            ++p;
            while (p < end && IsDigit(pic_[p]))
                ++p;
        }
        // An ordinary character ends the loop after one round, a group when both depths are back
        // at zero. An escape takes two characters, which keeps an escaped brace out of the count.
        // In *2{ab},c the walk goes from 0 to 6, the comma.
        int brackets = 0, braces = 0;
        do {
            if (p >= end)
                return end;
            switch (pic_[p]) {
            case u'[': ++brackets; break;
            case u']': --brackets; break;
            case u'{': ++braces; break;
            case u'}': --braces; break;
            case u';': ++p; break;
            default: break;
            }
            ++p;
        } while (brackets != 0 || braces != 0);
        // An escape in the last place can carry p one past end.
        return p < end ? p : end;
    }

    // Moves I to the start of the next alternative; false when there is none.
    bool SkipToComma(size_t end)
    {
        // Whole elements are skipped, so a comma inside a group does not part the alternatives of
        // this level.
        do
            i_ = ToGroupEnd(i_, end);
        while (i_ < end && pic_[i_] != u',');
        if (i_ < end && pic_[i_] == u',')
            ++i_;
        return i_ < end;
    }

    // The text ran out: incomplete, unless only optional elements remain.
    TPicResult CheckComplete(TPicResult r, size_t end) const
    {
        if (!IsIncomplete(r))
            return r;
        // With picture #[#] and text 1, k steps over the group to the end, and the text counts as
        // complete with more allowed. A counted repetition stops the walk, since its passes are
        // required.
        size_t k = i_;
        for (;;) {
            if (k < end && pic_[k] == u'[')
                k = ToGroupEnd(k, end);
            else if (k < end && pic_[k] == u'*' && !(k + 1 < end && IsDigit(pic_[k + 1])))
                k = ToGroupEnd(k, end);
            else
                break;
        }
        return k >= end ? prAmbiguous : r;
    }

    // Matches one alternative.
    TPicResult Scan(size_t end)
    {
        // Stays prEmpty until an element has matched, which tells callers that there was no text
        // left to begin on.
        TPicResult r = prEmpty;
        for (;;) {
            if (!Step())
                return prError;
            if (i_ >= end || pic_[i_] == u',')
                return r == prIncompNoFill ? prAmbiguous : prComplete;
            if (j_ >= in_.size())
                return CheckComplete(r, end);
            char16_t ch = pic_[i_];
            const char16_t c = in_[j_];
            switch (ch) {
            case u'#':
                if (!IsDigit(c))
                    return prError;
                ++i_, ++j_;
                break;
            case u'?':
                if (!IsLetter(c))
                    return prError;
                ++i_, ++j_;
                break;
            case u'&':
                if (!IsLetter(c))
                    return prError;
                in_[j_] = AsciiUpper(c);
                ++i_, ++j_;
                break;
            case u'!':
                in_[j_] = AsciiUpper(c);
                ++i_, ++j_;
                break;
            case u'@':
                ++i_, ++j_;
                break;
            case u'*':
                r = Iteration(end);
                if (!IsComplete(r))
                    return r;
                break;
            case u'{':
                r = Group(end);
                if (!IsComplete(r))
                    return r;
                break;
            case u'[':
                r = Group(end);
                if (IsIncomplete(r))
                    return r;
                // Process has put j_ back and Group has moved i_ past the group, so the next
                // element is tried on the same character.
                if (r == prError)
                    r = prAmbiguous; // an optional group may be left out
                break;
            default:
                if (ch == u';') {
                    if (++i_ >= end)
                        return prError;
                    ch = pic_[i_];
                }
                // A space in the text stands for any literal and is replaced by it; letters take
                // the picture's case.
                if (UpCaseChar(ch) != UpCaseChar(c) && c != u' ')
                    return prError;
                in_[j_] = ch;
                ++i_, ++j_;
                break;
            }
            // After an ambiguous element the text might still go on inside it, so nothing may be
            // filled in. Picture *#- with text 12 stops this way: more digits may come before the
            // hyphen.
            r = r == prAmbiguous ? prIncompNoFill : prIncomplete;
        }
    }

    // Tries the alternatives of the current level in turn.
    TPicResult Process(size_t end)
    {
        // Each alternative starts from the same text position. An error moves on to the next one,
        // while the first incomplete one is remembered in case none does better.
        size_t altStart = i_;
        const size_t startJ = j_;
        bool incomplete = false;
        size_t incI = 0, incJ = 0;
        for (;;) {
            if (!Step())
                return prError;
            TPicResult r = Scan(end);
            // A complete alternative wins only if it got as far as an
            // incomplete one.
            if (IsComplete(r) && incomplete && j_ < incJ) {
                // Picture ###,# with text 12: the first alternative runs out at 2, the second
                // completes at 1, so the text stays incomplete.
                r = prIncomplete;
                j_ = incJ;
            }
            // Picture ##,# with text 1 completes by the second alternative but could go on in the
            // first, hence prAmbiguous.
            if (r != prError && r != prIncomplete)
                return r == prComplete && incomplete ? prAmbiguous : r;
            if (r == prIncomplete && !incomplete) {
                incomplete = true;
                incI = i_;
                incJ = j_;
            }
            i_ = altStart;
            j_ = startJ;
            if (!SkipToComma(end)) {
                if (incomplete) {
                    // The indices return to where the first incomplete alternative ran out, the
                    // place auto-fill continues from.
                    i_ = incI;
                    j_ = incJ;
                    return prIncomplete;
                }
                return r;
            }
            altStart = i_;
        }
    }

    TPicResult Group(size_t end)
    {
        const size_t groupEnd = ToGroupEnd(i_, end);
        ++i_;
        // The end passed down leaves out the closing bracket, which would otherwise be matched as
        // a literal. On an incomplete result i_ stays inside: for {#-#} and text 1 it rests on the
        // hyphen, which Run can then fill in.
        const TPicResult r = Process(groupEnd - 1);
        if (!IsIncomplete(r))
            i_ = groupEnd;
        return r;
    }

    TPicResult Iteration(size_t end)
    {
        ++i_;
        unsigned n = 0;
        while (i_ < end && IsDigit(pic_[i_])) {
            // The count is kept to eight bits, so 256 comes out as 0 and acts like a star without
            // a count.
            n = (n * 10 + unsigned(pic_[i_] - u'0')) & 0xFF;
            ++i_;
        }
        if (i_ >= end)
            return prSyntax;
        const size_t k = i_;
        const size_t e = ToGroupEnd(i_, end);
        TPicResult r = prEmpty;
        if (n > 0) {
            for (unsigned pass = 0; pass < n; ++pass) {
                i_ = k;
                const size_t before = j_;
                r = Process(e);
                // Text that runs out between passes leaves a counted repetition unfinished: *3# on
                // 12 finds nothing for its third pass and is incomplete.
                if (!IsComplete(r))
                    return r == prEmpty ? prIncomplete : r;
                // A pass that took no text would be repeated exactly.
                if (j_ == before)
                    break;
            }
        } else {
            for (;;) {
                i_ = k;
                const size_t before = j_;
                r = Process(e);
                // A pass that took no text would repeat for ever.
                if (!IsComplete(r) || j_ == before)
                    break;
            }
            // A failed further pass merely ends an open repetition, even when it is the first. For
            // *#- on 12- the third pass fails at the hyphen, which the next element then matches.
            if (r == prEmpty || r == prError) {
                ++i_;
                r = prAmbiguous;
            }
        }
        i_ = e;
        return r;
    }
};

} // namespace

bool PictureWellFormed(const std::u16string& pic)
{
    if (pic.empty() || pic.size() > MaxPictureLength || pic.back() == u';')
        return false;
    int brackets = 0, braces = 0;
    bool lastIsStar = false;
    for (size_t i = 0; i < pic.size(); ++i) {
        // Cleared on every round, so it survives only for a bare star in the last place; an
        // escaped star there is skipped with its semicolon.
        lastIsStar = false;
        switch (pic[i]) {
        case u';': ++i; break;
        case u'[': ++brackets; break;
        case u']': --brackets; break;
        case u'{': ++braces; break;
        case u'}': --braces; break;
        case u'*': lastIsStar = true; break;
        default: break;
        }
    }
    return !lastIsStar && brackets == 0 && braces == 0;
}

TPXPictureValidator::TPXPictureValidator(std::u16string pic, bool autoFill) : Pic(std::move(pic))
{
    Options = voOnAppend;
    if (autoFill)
        Options |= voFill;
    // An empty text gives prEmpty for a well-formed picture and prSyntax otherwise, so this tests
    // the picture alone. An empty picture also sets vsSyntax, though IsValid then accepts any
    // text.
    std::u16string empty;
    if (Picture(empty, false) != prEmpty)
        Status = vsSyntax;
}

void TPXPictureValidator::Done()
{
    Pic.clear();
    TValidator::Done();
}

TPicResult TPXPictureValidator::Picture(std::u16string& input, bool autoFill)
{
    if (!PictureWellFormed(Pic))
        return prSyntax;
    if (input.empty())
        return prEmpty;
    // Matching normalises the text as it goes; a picture found malformed
    // on the way leaves it as it was.
    std::u16string work = input;
    TPictureMatcher m(Pic, work);
    const TPicResult r = m.Run(autoFill);
    if (r != prSyntax)
        input = std::move(work);
    return r;
}

bool TPXPictureValidator::IsValid(const std::u16string& text)
{
    if (Pic.empty())
        return true;
    std::u16string copy = text;
    const TPicResult r = Picture(copy, false);
    return r == prComplete || r == prEmpty;
}

bool TPXPictureValidator::IsValidInput(std::u16string& text, bool suppressFill)
{
    if (Pic.empty())
        return true;
    // Only prError refuses here, since a beginning such as 12 for ##-## must pass while it is
    // being typed; IsValid refuses it. The text may come back changed or filled.
    return Picture(text, (Options & voFill) && !suppressFill) != prError;
}

void TPXPictureValidator::Error()
{
    if (Pic.empty())
        ShowErrorBox(u"No name");
    else
        ShowErrorBox(u"Input does not conform to picture:\r " + Pic);
}

} // namespace korvane
