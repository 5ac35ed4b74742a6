// Libraries loaded at run time through the host's dynamic loader.
#include "platform/dynlib/dynlib.h"

#include <dlfcn.h>

namespace dynlib {

struct Library {
    void* handle = nullptr;
};

namespace {

std::string loaderError(const char* fallback) {
    const char* text = dlerror();
    return text ? text : fallback;
}

} // namespace

Library* open(const std::string& hostPath, std::string& error) {
    error.clear();
    // A relative path would be looked up through the search path or the current folder.
    if (hostPath.empty() || hostPath.front() != '/') {
        error = hostPath + ": not an absolute path";
        return nullptr;
    }
    dlerror();
    void* handle = dlopen(hostPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        error = loaderError("cannot open the library");
        return nullptr;
    }
    return new Library{handle};
}

void* symbol(Library* library, const char* name, std::string& error) {
    error.clear();
    if (!library) {
        error = "no library";
        return nullptr;
    }
    dlerror();
    void* address = dlsym(library->handle, name);
    if (!address)
        error = loaderError("symbol not found");
    return address;
}

void close(Library* library) {
    if (!library)
        return;
    dlclose(library->handle);
    delete library;
}

} // namespace dynlib
