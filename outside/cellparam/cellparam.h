// CellParam, the maker's parameter dialog of the JRW loader/stacking cell ("&JRW Parameters..." of
// the workbench): the cell's parameters of JRWPARAM.DAT in the FMS_DATA folder. The stand-in
// shows a small dialog of its own (cellparamdlg.h); without a display it answers from the
// installation's "Answers".
#pragma once

// Shows the cell's table size, stack height and pallet load in a unit (metric 1: millimetres and
// kilograms, 0: inches and pounds) with the materials' specific gravities; with `mode` 1 the
// values may be changed and saved, with 0 they are only shown. 1 when saved (OK), 0 on Cancel,
// when the file cannot be read (after "File open error\n<path>" or the line it stops at) or
// written (after its message).
//
// Without a display (a window program on the offscreen platform) no dialog shows: "Answers" value
// "CellParam" OK gives 1 and the file stays as it is, anything else or nothing 0; the answer is
// noted on standard error and in the run log.
int CellParam(int metric, int mode);
