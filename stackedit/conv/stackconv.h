// The SY2 conversion library StackConv: lets the unloading layout editor edit the unloading spots
// of one sheet program's SY2 unloading file.
//
// StackConv_SY2ToRvane writes the editor's input from the SY2 file: the parts list
// RVANE_PARTS_SY2.DAT and the layout list RVANE_LAYOUT_SY2.DAT (FMS_DATA), and per part and angle
// a proxy part program FMS_TEMP + "~STACKCONV%03d-%d" (.GCD and a .GMT copied from the template of
// FMS_DATA) with the part's size, its last hit and the part-removal comment block.
// StackConv_RvaneToSY2 writes the spots of the layout list back into the SY2 file.
// StackConv_MakeOtherStackRect writes (create nonzero) or deletes (create 0) the rectangles of the
// other sheet programs' parts, FMS_TEMP + "STACKCONV_OtherStackRect.dat".
//
// Every failure is shown through NstNotice and makes the call answer 0; no exception leaves the
// library. The folders are read from the settings at each call; nothing else is kept.
#pragma once

#include "platform/nstexport.h"

extern "C" {
// 1 success, 0 failure, -1 when the header's TK is 0 (nothing to pick up). inchFlag 1 writes
// inch programs, 0 millimetre ones; sy2Type 1 marks an SY2 file written for Trevant.
NST_EXPORT int StackConv_SY2ToRvane(const char* sy2Path, int inchFlag, int sy2Type);
// 1 success, 0 failure (the SY2 file then unchanged). The second argument is not used.
NST_EXPORT int StackConv_RvaneToSY2(const char* sy2Path, int unused);
// 1 success, 0 failure. create 0 ignores the list path.
NST_EXPORT int StackConv_MakeOtherStackRect(const char* listPath, int create, int sy2Type);
}
