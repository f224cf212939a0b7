#pragma once

// Pieces of names for the cases of parameterised tests. GoogleTest takes only
// letters, digits and underscores in a name; a case named by its values reads
// better in the list and in a filter than its index does.

#include <charconv>
#include <concepts>
#include <string>

namespace pz::test {

// A number as part of a case name: 0.5 -> "0_5", -5 -> "Minus5", 1.37f -> "1_37".
// A float gives the fewest digits that read back as that float, so 1.37f does
// not become 1_3700000047...
template <class Number>
std::string NumberName(Number value) {
    char digits[320];  // room for any double in fixed notation
    const auto written = [&] {
        if constexpr (std::floating_point<Number>) {
            return std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
        } else {
            return std::to_chars(digits, digits + sizeof digits, value);
        }
    }();
    std::string name;
    for (const char* c = digits; c != written.ptr; ++c) {
        if (*c == '-') {
            name += "Minus";
        } else if (*c == '.') {
            name += '_';
        } else {
            name += *c;
        }
    }
    return name;
}

}  // namespace pz::test
