// NcShapeLib: the interpreter as the unloading layout editor and the last-hit program link it.
// It carries its own copy of the data library and the interpreter core; only the names the
// system exports (NST_EXPORT) are visible.
#include "ncshape/core/ncshapecore.h"
