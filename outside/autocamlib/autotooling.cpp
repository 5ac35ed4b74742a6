// The automatic tooling of drawings and the drawing reader: this installation has no tooling
// library, so the tooling says so and fails, and no drawing has elements.
#include "outside/autocamlib/autocamlib.h"

#include "platform/nstnotice/nstnotice.h"

#include <utility>

namespace {

AutoToolingDxfSource autoToolingDxfSource = nullptr;
AutoToolingParaSource autoToolingParaSource = nullptr;
ReadPartCadDataSource readPartCadDataSource = nullptr;

int refuseTooling() {
    notice::messageBox(kAutoToolingDxfNotAvailable, "", notice::Buttons::Ok,
                       notice::Icon::Information);
    return 1;
}

} // namespace

int AutoToolingDxfPartExt(AutoToolingDxfParams params) {
    return autoToolingDxfSource ? autoToolingDxfSource(params) : refuseTooling();
}

int WriteAutoToolingParaData(AutoToolingDxfParams params, const char* path) {
    return autoToolingParaSource ? autoToolingParaSource(params, path) : refuseTooling();
}

AutoToolingDxfSource SetAutoToolingDxfSource(AutoToolingDxfSource source) {
    return std::exchange(autoToolingDxfSource, source);
}

AutoToolingParaSource SetAutoToolingParaSource(AutoToolingParaSource source) {
    return std::exchange(autoToolingParaSource, source);
}

int ReadPartCadData(const char* path, AutoCamCadElement** elements) {
    if (readPartCadDataSource)
        return readPartCadDataSource(path, elements);
    if (elements)
        *elements = nullptr;
    return 0;
}

ReadPartCadDataSource SetReadPartCadDataSource(ReadPartCadDataSource source) {
    return std::exchange(readPartCadDataSource, source);
}
