#pragma once
// TDataLayout places the data records of views as a C++ compiler lays out a
// struct of their values in the order they are added: each value at the
// next offset aligned for its type (the view's DataAlign), and the whole
// rounded up to the largest alignment, tail padding included. A group's
// record, and a tabbed view's, is that struct, so a program declares its
// record as a plain struct of the controls' value types.
#include <cstdint>

#include "views/view.h"

namespace korvane {

class TDataLayout {
public:
    // The offset of v's value. A view without data takes no room and gets
    // the offset where the next value would start.
    uint32_t Add(TView* v)
    {
        const uint32_t size = v->DataSize();
        if (size == 0)
            return end_;
        const uint32_t align = ValidAlign(v->DataAlign());
        const uint32_t at = RoundUp(end_, align);
        end_ = at + size;
        if (align > align_)
            align_ = align;
        return at;
    }
    // The struct's sizeof: 0 when no value was added.
    uint32_t Size() const { return RoundUp(end_, align_); }
    // The struct's alignment: the largest of its values', 1 when empty.
    uint32_t Align() const { return align_; }

    static uint32_t RoundUp(uint32_t n, uint32_t align) { return (n + align - 1) / align * align; }
    // An alignment that is no power of two (or 0) is taken as 1.
    static uint32_t ValidAlign(uint32_t align) { return align != 0 && (align & (align - 1)) == 0 ? align : 1; }

private:
    uint32_t end_ = 0;
    uint32_t align_ = 1;
};

} // namespace korvane
