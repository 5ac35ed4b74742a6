// The one bounded helper through which every text field of a fixed-layout record is read and
// written.
//
// A record's text field is a fixed number of bytes: the text, then NUL bytes up to the field's
// width. Reading stops at the first NUL or at the field's width, whichever comes first, so a field
// that another program filled to the last byte never runs into its neighbour. Writing clears the
// whole field and refuses a text that does not fit (the field is then left unchanged).
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace nsfield {

// Whether a written text must leave room for its terminating NUL. Most fields of the system are
// NUL-terminated texts; a few (the material name of a blank-sheet record) may fill the whole width.
enum class Terminator { Required, Optional };

// The text of a field: its bytes up to the first NUL, at most the field's width.
template <std::size_t N> std::string_view text(const char (&field)[N]) {
    return std::string_view(field, ::strnlen(field, N));
}

// The same, as an owned string.
template <std::size_t N> std::string str(const char (&field)[N]) {
    return std::string(text(field));
}

// Writes `value` into the field, zero-padded to its width. False (field unchanged) when the text
// is longer than the field allows or holds a NUL byte.
template <std::size_t N>
bool setText(char (&field)[N], std::string_view value,
             Terminator terminator = Terminator::Required) {
    const std::size_t room = terminator == Terminator::Required ? N - 1 : N;
    if (value.size() > room || value.find('\0') != std::string_view::npos)
        return false;
    std::memset(field, 0, N);
    // An empty view may carry no data pointer at all, which memcpy must never be given.
    if (!value.empty())
        std::memcpy(field, value.data(), value.size());
    return true;
}

} // namespace nsfield
