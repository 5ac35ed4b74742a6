// The folder name chooser stand-in: answers "cancelled" and leaves the name as it was.
#include "outside/foldermake/foldermake.h"

int FolderMake(const char*, const char*, std::string&) {
    return 0;
}
