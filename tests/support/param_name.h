#pragma once
// Names for the cases of parameterised tests, which may hold only letters,
// digits and underscores: every other character becomes '_'.
#include <cctype>
#include <string>

namespace korvane::test {

inline std::string ParamName(std::string s)
{
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return s;
}

} // namespace korvane::test
