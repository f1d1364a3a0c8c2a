// Uses of Format the compiler must refuse, one per REFUSAL_CASE; case 0 is
// well-formed and must compile, which shows the others fail for their
// mistake and not for the set-up.
#include <string>

#include "drivers/format.h"

using korvane::Format;

int main()
{
    std::u16string name = u"Zo\u00EB";
    int count = 3;
#if REFUSAL_CASE == 0
    auto s = Format(u"%s has %d, %x, %c; 100%%", name, count, 255u, u'x');
#elif REFUSAL_CASE == 1
    auto s = Format(u"%d files", name); // a text for %d
#elif REFUSAL_CASE == 2
    auto s = Format(u"%s files", count); // an integer for %s
#elif REFUSAL_CASE == 3
    auto s = Format(u"%s and %s", name); // a directive without an argument
#elif REFUSAL_CASE == 4
    auto s = Format(u"%s", name, count); // an argument without a directive
#elif REFUSAL_CASE == 5
    auto s = Format(u"%f", 1.5); // an unknown conversion
#elif REFUSAL_CASE == 6
    auto s = Format(u"100%", count); // a lone percent sign
#elif REFUSAL_CASE == 7
    auto s = Format(u"%s", 1.5); // a type no directive takes
#elif REFUSAL_CASE == 8
    std::u16string runtime = u"%s";
    auto s = Format(runtime, name); // a format that is no constant
#endif
    return int(s.size());
}
