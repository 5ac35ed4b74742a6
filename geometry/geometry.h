// The geometry library: one header for its callers.
#pragma once

#include "geometry/chains.h"
#include "geometry/drawdriver.h"
#include "geometry/elements.h"
#include "geometry/lists.h"
#include "geometry/matrix.h"
#include "geometry/primitives.h"
#include "geometry/wnddriver.h"
