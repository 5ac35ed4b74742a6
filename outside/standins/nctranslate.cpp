// The NcTranslate stand-in: no foreign NC dialect is read here.
#include "outside/standins/nctranslate.h"

#include "outside/nstnotice/nstnotice.h"

#include <string>

int NcTranslate_C(const char* ncPath, const char*, const char*, int, char*, char*, int*, int, int) {
    disp_error((std::string("Part file conversion is not available.\n") + ncPath).c_str());
    return 0;
}
