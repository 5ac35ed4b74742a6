// The edge-detection library's stand-in: "cannot" and "not available here" unless a test installs
// an answer.
#include "outside/edgeprobe/edgeprobe.h"

#include "platform/nstnotice/nstnotice.h"

namespace {

// Returning the static by reference gives the setter and the query one shared slot, ready even
// when first used during another file's static initialisation.
EdgeProbeSource& installedSource() {
    static EdgeProbeSource source = nullptr;
    return source;
}

} // namespace

int NsEdgeProbeGcode(const EdgeProbeRequest& request, char* text) {
    if (const EdgeProbeSource source = installedSource())
        return source(request, text);
    return 1;
}

EdgeProbeSource SetEdgeProbeSource(EdgeProbeSource source) {
    // Read before the slot is overwritten, so a caller can pass the result back later to restore
    // it; nullptr means the fallback was active.
    const EdgeProbeSource previous = installedSource();
    installedSource() = source;
    return previous;
}

namespace {

EdgeProbeConfigSource& installedConfigSource() {
    static EdgeProbeConfigSource source = nullptr;
    return source;
}

} // namespace

int NsEdgeProbeConfig(EdgeProbeRequest* block) {
    // An installed source also replaces the message box, and its result is returned unchanged; the
    // fallback never touches the block.
    if (const EdgeProbeConfigSource source = installedConfigSource())
        return source(block);
    notice::messageBox(kEdgeProbeNotAvailable, "", notice::Buttons::Ok, notice::Icon::Information);
    return 1;
}

EdgeProbeConfigSource SetEdgeProbeConfigSource(EdgeProbeConfigSource source) {
    const EdgeProbeConfigSource previous = installedConfigSource();
    installedConfigSource() = source;
    return previous;
}
