// The exports of NstConfCopy: the copies of a machine's stored configuration, which need no
// window. NstSetup, the sheet, brings this library with it.
#include "extlibs/setup/nstsetup.h"

#include "extlibs/setup/confcopy.h"

int CopyMacToConfExp(const char* machine, int ask) {
    return CopyMachineToConf(machine, ask, nullptr, 0);
}

int CopyMacToConfExp2(const char* machine, int ask, const char* material, std::int32_t thickness) {
    return CopyMachineToConf(machine, ask, material, thickness);
}

int ConfGetTcfPathFromListExp(const char* listPath, const char* material, std::int32_t thickness,
                              std::string& tcfPath) {
    if (!listPath)
        return 0;
    return GetTcfPathFromList(listPath, material, thickness, tcfPath);
}
