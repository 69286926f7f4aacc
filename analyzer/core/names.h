// Names a user types for the program's own (a measure's header in a filter
// file or a chart request): read without regard to the case of ASCII
// letters, so "sum", "SUM" and "Sum" name the same measure.
#pragma once

#include <algorithm>
#include <string_view>

namespace analyzer {

constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the two names are the same but for the case of ASCII letters.
constexpr bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

// The name of names that the typed one names (SameName), or nothing.
template <typename Names>
auto FindName(const Names& names, std::string_view typed) -> decltype(&*std::begin(names)) {
    for (const auto& name : names)
        if (SameName(name, typed)) return &name;
    return nullptr;
}

}  // namespace analyzer
