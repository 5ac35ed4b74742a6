// The room a part is nested by: the material its program cuts free (or its blank) together with
// the footprint of every hit and cut the program makes, so that no hit lands outside the room the
// engine keeps for the part.
#pragma once

#include "outside/corestage/raster.h"

#include <vector>

namespace corestage {

// The union of the piece (its outer ring less its holes) and the footprints, in the piece's
// frame; both are held to whole thousandths, so a footprint that touches the piece's edge joins
// it. One region keeps its outer ring and the holes the footprints leave of the piece's holes (a
// hole a footprint fills wholly is gone: a part nested there would be punched). A hole with a
// region inside it (a footprint standing alone in a slug, a seam left by rounding between the
// piece and the footprints round it) is filled, keeping the holes of what stands inside it.
// Footprints apart from the piece (hits far out) give several regions: the room is then their
// convex hull with those holes.
Outline PartRoom(const Outline& piece, std::vector<Ring> footprints);

// The piece's material grown by a margin, made once per part, that tells for each footprint
// whether it reaches more than the margin beyond the material (out of its outer ring, or into one
// of its holes). A laser cut along the piece's edge does not: its kerf stays within half its
// width of the material it cuts free. The grown material is cut into tiles of a few vertices
// each, so that a footprint is tested against the material near its box only: the cost grows
// with the footprints and the piece's vertices, not with their product.
class GrownPiece {
  public:
    GrownPiece(const Outline& piece, Length margin);
    ~GrownPiece();
    GrownPiece(const GrownPiece&) = delete;
    GrownPiece& operator=(const GrownPiece&) = delete;
    bool ReachesBeyond(const Ring& footprint) const;

  private:
    struct Tile;
    int tile(std::vector<Ring> rings, const Box& box, int depth);
    std::vector<Tile> tiles_;
};

// The convex hull of points (counter-clockwise, no three on a line); fewer than three points
// are returned as they are.
Ring ConvexHull(std::vector<Point> points);

} // namespace corestage
