// ListMake stand-in: after a batch file has run, the chain starts it with "1" (patterns were
// post-processed) or "0" (nothing was nested). For the file just run, named by the schedule name,
// it writes <name>.BER and <name>.RES in the batch folder from the status files, the parts files
// (with the nested quantities FnFinish recorded in them) and the run's patterns. Outside a batch
// run it writes nothing.
#pragma once

namespace listmake {

// What the chain sees: ListMake always exits 1, and the chain does not judge it.
constexpr int kListMakeExit = 1;

// Writes the two reports of the file just run (nothing outside a batch run). `nested` is the
// argument: nonzero writes the patterns of the run, 0 none. True when both files were written or
// nothing was due.
bool RunListMake(int nested);

} // namespace listmake
