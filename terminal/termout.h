#pragma once
// The bytes the screen driver writes, gathered in place, and the numbers
// and short control sequences that go into them.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace korvane::output {

// The bytes of an update, built in place: appending checks the room once
// and copies, where a string would go through its general growth path for
// every byte.
class TOut {
public:
    TOut() = default;
    TOut(const TOut&) = delete;
    TOut& operator=(const TOut&) = delete;
    ~TOut() { delete[] data_; }

    void clear() { size_ = 0; }
    size_t size() const { return size_; }
    char& back() { return data_[size_ - 1]; }
    void resize(size_t n) // never grows
    {
        if (n < size_)
            size_ = n;
    }
    TOut& operator+=(char c)
    {
        Reserve(1);
        data_[size_++] = c;
        return *this;
    }
    TOut& operator+=(std::string_view s)
    {
        append(s.data(), s.size());
        return *this;
    }
    template <size_t N>
    TOut& operator+=(const char (&literal)[N])
    {
        append(literal, N - 1); // a length known when compiling
        return *this;
    }
    void append(const char* p, size_t n)
    {
        Reserve(n);
        if (n <= 8) {
            // Most items are a few bytes: a call to memcpy would cost more.
            for (size_t i = 0; i < n; ++i)
                data_[size_ + i] = p[i];
        } else {
            std::memcpy(data_ + size_, p, n);
        }
        size_ += n;
    }
    void append(size_t n, char c)
    {
        Reserve(n);
        std::memset(data_ + size_, c, n);
        size_ += n;
    }
    operator std::string_view() const { return std::string_view(data_, size_); }

private:
    void Reserve(size_t more)
    {
        if (size_ + more > capacity_)
            Grow(size_ + more);
    }
    void Grow(size_t needed)
    {
        size_t capacity = std::max<size_t>({needed, 2 * capacity_, 4096});
        char* data = new char[capacity];
        if (size_)
            std::memcpy(data, data_, size_);
        delete[] data_;
        data_ = data;
        capacity_ = capacity;
    }
    char* data_ = nullptr;
    size_t size_ = 0, capacity_ = 0;
};

inline void AppendNumber(TOut& out, unsigned n)
{
    char digits[12];
    int len = 0;
    do {
        digits[len++] = char('0' + n % 10);
        n /= 10;
    } while (n);
    while (len)
        out += digits[--len];
}

// A count parameter, left out when it is 1.
inline void AppendCount(TOut& out, unsigned n)
{
    if (n != 1)
        AppendNumber(out, n);
}

// A short control sequence built on the stack.
struct TSeq {
    char bytes[32];
    int length = 0;
    void Add(char c) { bytes[length++] = c; }
    void Add(const char* s)
    {
        while (*s)
            Add(*s++);
    }
    void Number(unsigned n)
    {
        char digits[12];
        int k = 0;
        do {
            digits[k++] = char('0' + n % 10);
            n /= 10;
        } while (n);
        while (k)
            Add(digits[--k]);
    }
    // "\e[" n final, n left out when it is 1.
    void Control(unsigned n, char final)
    {
        Add("\e[");
        if (n != 1)
            Number(n);
        Add(final);
    }
    void Then(const TSeq& o)
    {
        for (int i = 0; i < o.length; ++i)
            Add(o.bytes[i]);
    }
};

} // namespace korvane::output
