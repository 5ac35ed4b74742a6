// An installation opened for the duration of a scope.
#include "samples/src/installscope.h"

#include "datalib/nsdata.h"
#include "platform/nstsettings/nstsettings.h"

#include <cstdlib>

namespace sample {

InstallationScope::InstallationScope(const std::string& root) {
    // The value is copied at once, because setenv may invalidate the pointer that getenv returned.
    if (const char* previous = std::getenv("NST_INSTALL")) {
        hadPrevious_ = true;
        previous_ = previous;
    }
    ::setenv("NST_INSTALL", root.c_str(), 1);
    // Cleared before opening, so nothing read from the previous installation survives.
    NsResetLibraryState();
    ok_ = nstsettings::openInstallation(error_);
}

InstallationScope::~InstallationScope() {
    NsResetLibraryState();
    nstsettings::closeInstallation();
    if (hadPrevious_) {
        ::setenv("NST_INSTALL", previous_.c_str(), 1);
        // A destructor has no way to report a failed reopening, so this text is dropped.
        std::string error;
        nstsettings::openInstallation(error);
    } else {
        ::unsetenv("NST_INSTALL");
    }
}

} // namespace sample
