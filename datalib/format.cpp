/*
 * Turns printf-style text into a std::string by measuring it on a copy of the argument list and
 * then printing it, with an empty string for failed formatting.
 */
#include "datalib/nsformat.h"

#include <cstdio>

std::string NsVFormat(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0)
        return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

std::string NsFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = NsVFormat(format, args);
    va_end(args);
    return out;
}
