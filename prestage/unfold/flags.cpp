// The M-code flags of source lines (a seam: the flag steps replace it): before a block's statement
// its M code marks the pending line, after it the statement bytes for the next line are set.
#include "prestage/unfold/unfoldsteps.h"

void UnfoldFlagsBeforeStatement() {}

void UnfoldFlagsAfterStatement() {}
