// The engine core in one include: raster grid, part geometry, part table and part files, nest
// table and painting, array fit, and the engine-wide state they share.
#pragma once

#include "engine/core/fnmessage.h"
#include "engine/core/fnstate.h"
#include "engine/core/geometry.h"
#include "engine/core/grid.h"
#include "engine/core/nesttable.h"
#include "engine/core/partfiles.h"
#include "engine/core/parttable.h"
