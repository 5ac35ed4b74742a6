// Warnings of the platform layer (a name found twice, a child killed by a signal): one line each,
// to standard error until a program installs its run log as the sink.
#pragma once

#include "platform/nstexport.h"

#include <functional>
#include <string_view>

namespace nstlog {

using Sink = std::function<void(std::string_view line)>;

// Logs one warning line through the installed sink.
NST_EXPORT void warn(std::string_view text);

// Installs the sink (an empty sink restores standard error). Returns the previous one.
NST_EXPORT Sink setSink(Sink sink);

} // namespace nstlog
