#pragma once
// What a string lookup validator needs of its list of valid texts: a
// sorted collection of wide strings that it owns and searches by key. The
// sorted wide-string collection of the object library provides this; the
// validator only searches.
#include <cstdint>
#include <string>

#include "objects/object.h"

namespace korvane {

class TSortedStrings : public TObject {
public:
    // Binary search: true when key is present; index is its position, or
    // where it would be inserted.
    virtual bool Search(const std::u16string& key, int32_t& index) = 0;
};

} // namespace korvane
