// The start-up of a shared library of the configuration in its own copy of the data library.
#include "datalib/nsdata.h"

namespace {

// Each library carries its own copy of the data library. They are loaded by the workbench, which
// a configuration that cannot be read must never end: the copy returns 0 instead.
struct LibraryStart {
    LibraryStart() { NsSetConfigErrorReturns(1); }
};
const LibraryStart libraryStart;

} // namespace
