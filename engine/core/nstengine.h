// The engine core in one include: raster grid, part geometry, part table and part files, nest
// table and painting, array fit, the engine-wide state they share, and the placement: raster
// placement, block placement, step profiles, area fills, window fill and clamp-side zones.
#pragma once

#include "engine/core/areafill.h"
#include "engine/core/blockplace.h"
#include "engine/core/clampzone.h"
#include "engine/core/fnmessage.h"
#include "engine/core/fnstate.h"
#include "engine/core/geometry.h"
#include "engine/core/grid.h"
#include "engine/core/gridplace.h"
#include "engine/core/nestrun.h"
#include "engine/core/nesttable.h"
#include "engine/core/partfiles.h"
#include "engine/core/parttable.h"
#include "engine/core/stepprofile.h"
#include "engine/core/trialstate.h"
#include "engine/core/windowfill.h"
