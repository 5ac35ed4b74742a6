// Faster leak check at exit in the sanitizer build (see leakscanpages.cpp).
#pragma once

namespace nst {

// Registers, once, an exit handler that maps the pages the leak check at exit is about to read
// in one call per module instead of one page fault per page. Does nothing outside the sanitizer
// build. Called from a static initializer of every program and test binary.
void mapLeakScanPagesAtExit();

} // namespace nst
