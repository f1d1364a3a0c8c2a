#pragma once
// Typed formatting, checked by the compiler:
//
//   std::u16string text = Format(u"%s has %d new messages", name, count);
//   MessageBox(Format(u"Delete \"%s\"?", file), mfConfirmation | mfYesButton | mfNoButton);
//
// Directives: "%" [ "-" | "0" ] [width] conversion, and "%%" for a percent
// sign. The conversions:
//   %s  a text: anything that converts to std::u16string_view (u"...",
//       std::u16string) or, read as UTF-8, to std::string_view or
//       std::u8string_view ("...", std::string); a null character pointer
//       is an empty text;
//   %d  an integer (or an enumerator) in decimal;
//   %x  an integer in upper-case hexadecimal, negative ones as the unsigned
//       value of their own type (-1 as an int32_t is FFFFFFFF);
//   %c  an integer taken as a Unicode code point (a char16_t, a char32_t, a
//       plain number); one that is not a character is U+FFFD.
// A width pads the result to that many UTF-16 code units: with spaces in
// front, with spaces behind after "-", with zeros behind the sign after "0"
// (numbers only). A longer result is never cut.
//
// The format must be a constant. Its directives are matched against the
// arguments' types while compiling: a directive of the wrong kind, one
// without an argument, an argument without a directive, an unknown
// conversion or a lone "%" is an error, so a format can never read past or
// misread its arguments. FormatStr (drivers/formatstr.h) stays for formats
// made at run time.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace korvane {

namespace format_detail {

enum class TArgKind : uint8_t { Integer, Text, Unusable };

template <class T>
consteval TArgKind KindOf()
{
    using D = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<D, bool> || std::is_null_pointer_v<D>)
        return TArgKind::Unusable;
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>)
        return TArgKind::Integer;
    else if constexpr (std::is_convertible_v<const D&, std::u16string_view> ||
                       std::is_convertible_v<const D&, std::string_view> ||
                       std::is_convertible_v<const D&, std::u8string_view>)
        return TArgKind::Text;
    else
        return TArgKind::Unusable;
}

// Not constexpr: reaching one of these while a format is checked stops the
// compilation, and the message names what is wrong.
void FormatArgumentIsNotAnInteger(const char* directive);
void FormatArgumentIsNotAText(const char* directive);
void FormatHasMoreDirectivesThanArguments();
void FormatHasMoreArgumentsThanDirectives();
void FormatHasAnUnknownConversion();
void FormatEndsInALonePercentSign();

consteval void CheckFormat(std::u16string_view format, const TArgKind* kinds, size_t count)
{
    size_t arg = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != u'%')
            continue;
        if (++i == format.size())
            FormatEndsInALonePercentSign();
        if (format[i] == u'%')
            continue;
        if (format[i] == u'-' || format[i] == u'0')
            ++i;
        while (i < format.size() && format[i] >= u'0' && format[i] <= u'9')
            ++i;
        if (i == format.size())
            FormatEndsInALonePercentSign();
        const char16_t conversion = format[i];
        if (conversion != u'd' && conversion != u'x' && conversion != u'c' && conversion != u's')
            FormatHasAnUnknownConversion();
        if (arg == count)
            FormatHasMoreDirectivesThanArguments();
        if (conversion == u's' && kinds[arg] != TArgKind::Text)
            FormatArgumentIsNotAText("%s");
        if (conversion != u's' && kinds[arg] != TArgKind::Integer)
            FormatArgumentIsNotAnInteger(conversion == u'd' ? "%d" : conversion == u'x' ? "%x" : "%c");
        ++arg;
    }
    if (arg != count)
        FormatHasMoreArgumentsThanDirectives();
}

// One argument as the expansion reads it.
struct TFormatArg {
    TArgKind kind = TArgKind::Unusable;
    bool negative = false;
    uint64_t magnitude = 0; // |value| for %d
    uint64_t bits = 0;      // the unsigned value of the argument's type, for %x and %c
    std::u16string_view utf16;
    std::string_view utf8;
    bool isUtf8 = false;
};

template <class T>
TFormatArg MakeArg(const T& value)
{
    using D = std::remove_cvref_t<T>;
    TFormatArg a;
    a.kind = KindOf<T>();
    if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
        using I = typename std::conditional_t<std::is_enum_v<D>, std::underlying_type<D>, std::type_identity<D>>::type;
        const I v = I(value);
        a.bits = uint64_t(std::make_unsigned_t<I>(v));
        if constexpr (std::is_signed_v<I>) {
            a.negative = v < 0;
            a.magnitude = a.negative ? uint64_t(0) - uint64_t(int64_t(v)) : uint64_t(v);
        } else {
            a.magnitude = uint64_t(v);
        }
    } else if constexpr (std::is_convertible_v<const D&, std::u16string_view>) {
        if constexpr (std::is_pointer_v<D>) {
            if (value == nullptr)
                return a;
        }
        a.utf16 = std::u16string_view(value);
    } else if constexpr (std::is_convertible_v<const D&, std::string_view>) {
        if constexpr (std::is_pointer_v<D>) {
            if (value == nullptr)
                return a;
        }
        a.utf8 = std::string_view(value);
        a.isUtf8 = true;
    } else if constexpr (std::is_convertible_v<const D&, std::u8string_view>) {
        if constexpr (std::is_pointer_v<D>) {
            if (value == nullptr)
                return a;
        }
        const std::u8string_view s(value);
        a.utf8 = std::string_view(reinterpret_cast<const char*>(s.data()), s.size());
        a.isUtf8 = true;
    }
    return a;
}

// Expands a checked format; an argument it lacks (which the check rules
// out) reads as nothing.
std::u16string Expand(std::u16string_view format, std::span<const TFormatArg> args);

} // namespace format_detail

// A format string checked against the argument types Args.
template <class... Args>
class TFormatString {
public:
    template <class S>
        requires std::is_convertible_v<const S&, std::u16string_view>
    consteval TFormatString(const S& format) : text_(format)
    {
        constexpr format_detail::TArgKind kinds[] = {format_detail::KindOf<Args>()...,
                                                     format_detail::TArgKind::Unusable};
        format_detail::CheckFormat(text_, kinds, sizeof...(Args));
    }
    std::u16string_view Text() const { return text_; }

private:
    std::u16string_view text_;
};

template <class... Args>
std::u16string Format(TFormatString<std::type_identity_t<Args>...> format, const Args&... args)
{
    const format_detail::TFormatArg list[] = {format_detail::MakeArg(args)..., format_detail::TFormatArg{}};
    return format_detail::Expand(format.Text(), std::span(list, sizeof...(Args)));
}

} // namespace korvane
