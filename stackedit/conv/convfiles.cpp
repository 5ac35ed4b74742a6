// The folders of the conversions, read from the settings at each call.
#include "stackedit/conv/convfiles.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"

namespace stackconv {

bool LoadFolder(const char* name, const char* message, std::string& folder) {
    folder.clear();
    if (!NstGetRegistryCharStrValue("File Path", name, folder) || folder.empty()) {
        disp_error(message);
        return false;
    }
    return true;
}

} // namespace stackconv
