// Unions of many regions on the clipping library's integer grid, and the groups of regions that
// meet. Regions stacked on one spot cross each other everywhere, so that one sweep over all of them
// costs the square of their number; merged a few at a time they stay small.
#pragma once

#include <polyclipping/clipper.hpp>

#include <cstddef>
#include <vector>

// A region: closed paths whose non-zero winding is its inside.
using ClipRegion = ClipperLib::Paths;

// Paths whose non-zero winding is the union of the regions, for one last sweep to take. A region
// whose box meets no other's stands as it is (regions apart add up to their union under the
// non-zero rule), and so does every region of a cluster of at most 32 whose boxes meet. A larger
// cluster is merged a few at a time up a tree, each merge sweeping only the paths whose boxes meet
// another operand's (the holes deep inside a merged field pass as they are). A region whose box
// meets more than 64 others (a contour round them all) is merged with the other such regions
// only. The clusters come in the order of their first region, the wide regions last.
ClipperLib::Paths UniteRegions(std::vector<ClipRegion> regions);

// The regions in groups that meet: two regions whose closed insides share a point are in one group,
// and so are regions joined through others. Exact on the integers. Each group lists its regions in
// list order; the groups come in the order of their first region.
std::vector<std::vector<std::size_t>> MeetingGroups(const std::vector<ClipRegion>& regions);

// The regions in groups whose boxes meet (joined through others), ordered as MeetingGroups
// orders its groups.
std::vector<std::vector<std::size_t>> BoxGroups(const std::vector<ClipRegion>& regions);

// For each region, how many of the others hold its first point (RegionHolds): regions that do not
// meet lie one in another so deep.
std::vector<std::size_t> NestingDepths(const std::vector<ClipRegion>& regions);

// True when the point lies in the closed region: on one of its paths, or where their winding
// numbers add up to other than 0.
bool RegionHolds(const ClipRegion& region, const ClipperLib::IntPoint& p);

// The sweeps of the unions (UniteRegions', the polygon kit's, CoreStage's room) count their
// vertices here: the largest since the last reading. A stack of regions on one spot costs the
// square of it, so the unions keep it to a few merges' worth however many regions they take;
// tests read it.
void NoteSweep(const ClipperLib::Paths& subject, const ClipperLib::Paths& clip = {});
std::size_t TakeLargestSweep();

// True when the two closed segments share a point.
bool SegmentsMeet(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b,
                  const ClipperLib::IntPoint& c, const ClipperLib::IntPoint& d);
