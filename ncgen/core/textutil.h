// The few text comparisons of the generator: ASCII case folded as the system compares names.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace ncgen {

inline bool sameLetter(char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) ==
           std::toupper(static_cast<unsigned char>(b));
}

// Equal without regard to case.
inline bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!sameLetter(a[i], b[i]))
            return false;
    return true;
}

// Begins with the prefix, compared without regard to case over the prefix's length.
inline bool beginsNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalNoCase(text.substr(0, prefix.size()), prefix);
}

// The text cut after its last character above a blank.
inline std::string cutAfterLastVisible(std::string_view text) {
    std::size_t n = text.size();
    while (n > 0 && static_cast<unsigned char>(text[n - 1]) <= ' ')
        --n;
    return std::string(text.substr(0, n));
}

} // namespace ncgen
