// The unloading layout archive (.mrl) beside a parts-entry file: the four unloading layout files
// (RVANE_PARTS.DAT, RVANE_LAYOUT.DAT, RVANE_VIEW.DAT, RVANE_REJECT.DAT of FMS_DATA) one after
// another, each introduced by its marker line "(---[RVANE_PARTS]---)", ...
#pragma once

#include <string_view>

// The archive of the parts-entry file named by the setting "KTV9R_MRP" is split; 0 when the
// setting is empty, else 1.
int LoadKzLayoutOfMrp();
// Writes the four layout files from the archive (lines before the first marker are dropped) and
// gives them the present time; 1, or 0 after "File Open Error (Read) : \n%s " or "File Open Error
// (Write) : \n%s ".
int SplitKzLayoutArchive(std::string_view mrlPath);
