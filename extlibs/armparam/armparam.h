// The arm parameter library ArmParam: the editor of the KZ part-removal unloader's parameter file
// (.kzp). Each export edits or reads the file named by the given path with its extension
// replaced by "kzp".
#pragma once

#include "platform/nstexport.h"

// Edits the file with the built-in defaults behind Default: 1 when the dialog ended, 0 on failure.
NST_EXPORT int ArmParameter(const char* path);
// Edits the file with a template behind Default, for a KZ type; the two buffers are not used.
NST_EXPORT int ArmParameter_V2(const char* path, const char* templatePath, int kzType,
                               char* unused1, char* unused2);
// The file's "KzType:" value; -1 when the file cannot be read or has none.
NST_EXPORT int ArmParameter_V2_GetKzType(const char* path);
