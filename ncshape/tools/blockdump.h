// The exported model of an analysis as text: per block its pattern type, text, angle, position
// and tool; per shape its selection, position and primitives ("%.4f").
#pragma once

#include "ncshape/ncshapelib.h"

#include <string>

std::string NcBlocksText(const NcShapeLib& lib);
