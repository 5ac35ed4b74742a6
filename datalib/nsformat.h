// printf into a std::string, of any length; the one formatter of texts built for messages,
// listings and reports.
#pragma once

#include <cstdarg>
#include <string>

std::string NsFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string NsVFormat(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
