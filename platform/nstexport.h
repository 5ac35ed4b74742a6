// The one export macro: symbols that a shared library of the system offers to its callers.
#pragma once

#define NST_EXPORT __attribute__((visibility("default")))
