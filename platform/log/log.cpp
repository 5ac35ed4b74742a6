// Warning lines of the platform layer.
#include "platform/log/log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace nstlog {
namespace {

// Hands each warning to one shared, mutex-guarded sink, or to standard error while that is empty;
// function-local statics let this work even during static initialisation.
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

Sink& currentSink() {
    static Sink s;
    return s;
}

} // namespace

void warn(std::string_view text) {
    Sink sink;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        // Copied so that the call below runs with the mutex free; a sink that itself calls warn or
        // setSink would otherwise deadlock.
        sink = currentSink();
    }
    if (sink) {
        sink(text);
        return;
    }
    std::string line = "warning: ";
    line.append(text);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
}

Sink setSink(Sink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    Sink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

} // namespace nstlog
