// Regions too large for one sweep of the clipping library, worked tile by tile. A sweep whose
// result holds a ring of some hundred thousand vertices (the outline of a field of overlapping
// cuts, winding in and out between its slugs) costs the square of that ring: the library rescans
// the ring at every piece it joins to it. Here each tile's share of the regions is swept on its
// own, and the tiles' results are joined into whole rings along their common sides, without a
// sweep.
#pragma once

#include "geometry/regionunion.h"

#include <polyclipping/clipper.hpp>

#include <cstddef>
#include <functional>
#include <vector>

// A box of the clipping library's integer plane, its sides included.
struct ClipBox {
    ClipperLib::cInt x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The ring with every point moved into the box, each edge first split where it crosses the
// box's sides (the crossing rounded from the edge as given, either way round, so that the boxes
// on both sides of a line split an edge alike). Inside the box it winds round each point as the
// ring does; outside, it runs along the box's sides, each run kept to its ends. Empty when nothing
// of it is left inside.
ClipperLib::Path ClampedToBox(const ClipperLib::Path& ring, const ClipBox& box);

// A tile and the region within it, as a sweep gives it: outer rings counter-clockwise, holes
// clockwise, none crossing another.
struct RegionTile {
    ClipBox box;
    ClipperLib::Paths rings;
};

// The work of one tile: from the regions clamped to the tile's box grown by the reach (each
// region's paths by the rule its caller knows), the region it makes there, by non-zero winding.
using TileWork =
    std::function<ClipperLib::Paths(const ClipBox& box, std::vector<ClipRegion>& regions)>;

// Cuts the box of the regions into tiles until a tile takes about `most` of their vertices (those
// within `reach` of it counting), and runs the work in each tile. The work's region is cut to its
// tile; with reach 0 the work's result is taken as it comes (a sweep of regions clamped to the
// box keeps to it). An operation whose result near a point depends on the regions within `reach`
// of it (a union: 0; an offset by d with mitred corners: 2 d) gives each tile the region the
// operation on the whole gives there. The tiles come in no set order.
std::vector<RegionTile> WorkInTiles(const std::vector<ClipRegion>& regions, ClipperLib::cInt reach,
                                    std::size_t most, const TileWork& work);

// The rings of the union of the tiles' regions, joined where the tiles' boxes meet: outer rings
// counter-clockwise and holes clockwise, rings that touch at a point kept apart. False when the
// tiles' regions do not meet alike on a common side (then `rings` is left empty).
bool JoinTiles(const std::vector<RegionTile>& tiles, ClipperLib::Paths& rings);

// The union of the regions as whole rings, tile by tile (UniteRegions in each tile): false when
// the tiles do not join.
bool UniteInTiles(const std::vector<ClipRegion>& regions, std::size_t most,
                  ClipperLib::Paths& rings);

// The region of the rings by even-odd winding offset by `delta` (mitred corners, the library's
// own miter limit of 2), tile by tile: false when the tiles do not join.
bool OffsetInTiles(const ClipperLib::Paths& rings, double delta, std::size_t most,
                   ClipperLib::Paths& out);

// For each ring of a region (outer rings counter-clockwise, holes clockwise, none crossing
// another, as the helpers above give them), the outer ring whose material a hole lies in; -1 for
// an outer ring (an island in a hole stands on its own) and for a hole no outer ring holds. The
// cost grows with the rings' vertices, not with their product: a sweep that nests them builds
// the rings again, which is what the tiles spare.
std::vector<std::ptrdiff_t> HoleParents(const ClipperLib::Paths& rings);

// The unions and offsets of more vertices than this go tile by tile (the polygon kit's union and
// correction, the part check's grown piece): below it one sweep is cheap and gives the rings as
// it always has. Tests lower it to compare both ways on small regions.
std::size_t TiledVerticesFrom();
void SetTiledVerticesFrom(std::size_t vertices);

// Whether a union of the regions goes tile by tile: more vertices than TiledVerticesFrom, spread
// out rather than stacked (their boxes cover the box of them all at most four times over). A
// stack's union is small and merges cheaply a few at a time, while each tile would take much of
// the stack.
bool UnitedInTilesBetter(const std::vector<ClipRegion>& regions);

// An offset of rings (or their cut to a box) goes tile by tile when one ring holds more vertices
// than this, a quarter of TiledVerticesFrom: its sweep costs the square of that ring, while many
// small rings (a material of many holes) are cheap to sweep in batches.
std::size_t TiledRingFrom();

// The vertices a tile of the helpers above takes when they stand in for one sweep: a 32nd of
// TiledVerticesFrom (16,384 of 524,288), some thousands that a sweep takes cheaply however its
// rings wind.
std::size_t TileVertices();
