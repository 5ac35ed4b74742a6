// The NcTranslate stand-in: no foreign NC dialect is read here.
#include "outside/standins/nctranslate.h"

#include "outside/nstnotice/nstnotice.h"

#include <string>

namespace {

NcTranslateSource gNcTranslateSource = nullptr;

} // namespace

NcTranslateSource SetNcTranslateSource(NcTranslateSource source) {
    const NcTranslateSource previous = gNcTranslateSource;
    gNcTranslateSource = source;
    return previous;
}

int NcTranslate_C(const char* ncPath, const char* outputFolder, const char* machine, int convert,
                  char* text1, char* text2, int* dynamicToolChange, int mode, int laser) {
    if (gNcTranslateSource)
        return gNcTranslateSource(ncPath, outputFolder, machine, convert, text1, text2,
                                  dynamicToolChange, mode, laser);
    disp_error((std::string("Part file conversion is not available.\n") + ncPath).c_str());
    return 0;
}
