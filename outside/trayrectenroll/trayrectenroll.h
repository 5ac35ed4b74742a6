// Stand-in of the maker's reference rectangle registration dialog (the TrayRectEnroll library),
// which edits the stacking table's reference rectangles in UL_ReferenceRect.dat: says it is not
// available here and changes nothing.
#pragma once

// Runs the registration dialog in the editor's unit (`metric` 1: millimetres, 0: inch); 1 when
// the reference rectangles were changed, any other value when they were not.
int StartToolEnrollDlg_Unit(int metric);

inline constexpr char kTrayRectEnrollNotAvailable[] =
    "Rectangle registration is not available here.";

// What answers StartToolEnrollDlg_Unit in a test (nullptr: the stand-in again). Returns the
// previous source.
using TrayRectEnrollSource = int (*)(int metric);
TrayRectEnrollSource SetTrayRectEnrollSource(TrayRectEnrollSource source);
