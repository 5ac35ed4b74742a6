// The exported model of an analysis painted through a drawing context: every shape's primitives,
// selected shapes in another colour, fitted into a device rectangle (world y upwards).
#pragma once

#include "ncshape/ncshapelib.h"
#include "platform/draw/draw.h"

// The box of every primitive of every block; false when there is none.
bool NcBlocksBox(const NcShapeLib& lib, double& xmin, double& ymin, double& xmax, double& ymax);
// Paints the shapes of every block with the mapping.
void NcPaintBlocks(const NcShapeLib& lib, draw::Context& dc, const draw::Mapping& map);
