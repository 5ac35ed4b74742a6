// The readable form of a source file (.SRC, .TRC, .LRC, .PRC, .QVT, step files): the head and
// every counted line as text, and the way back from that text to the bytes. nsdump --kind=src
// prints it; the test builders write sources from it; golden files hold it. The form is described
// in testsupport/fixtures/SOURCE-FORM.md.
//
// Two files with equal forms hold equal bytes up to their last counted line; what lies behind it
// is only counted ("after N").
#pragma once

#include <string>
#include <string_view>

namespace sourceform {

// The form of a file's bytes. False when the file is broken (shorter than the head, a line length
// below 4, a file that ends before its last counted line): the text then ends with a "broken:"
// line that says where.
bool format(std::string_view bytes, std::string& text);

// Bytes as a double-quoted text: printable ASCII as it is, a double quote and a backslash each
// behind a backslash, every other byte as \xNN (nsdump shows every text field so).
std::string quote(std::string_view bytes);

// The bytes of a source file from its form (the canonical text that format gives, or a shorter
// hand-written one: see the README). False with `error` naming the text line at fault.
bool parse(std::string_view text, std::string& bytes, std::string& error);

} // namespace sourceform
