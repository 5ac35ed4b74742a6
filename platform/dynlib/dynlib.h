// Libraries loaded while a program runs: opened by their host path (never looked up through the
// current folder or a search path), a symbol found by name, closed again. Failures give the
// system's error text.
#pragma once

#include "platform/nstexport.h"

#include <string>

namespace dynlib {

struct Library;

// Opens the library at an absolute host path; nullptr with the system's text in `error`.
NST_EXPORT Library* open(const std::string& hostPath, std::string& error);
// The address of a symbol of C linkage; nullptr with the system's text in `error`.
NST_EXPORT void* symbol(Library* library, const char* name, std::string& error);
// Closes the library (nullptr does nothing); its symbols must not be used afterwards.
NST_EXPORT void close(Library* library);

} // namespace dynlib
