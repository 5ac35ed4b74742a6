// What the union of a part's punched outlines leaves: the closed outlines that are cut free around
// punched elements, found the same way by every program that simulates a part.
#pragma once

#include "geometry/lists.h"

// The test point of an element: a chain's first vertex, a circle's centre. False for an empty
// chain and for every other kind.
bool ElementFirstPoint(Element& element, Point& p);

// After the union: every element of `outlines` becomes operand A. Each closed outline (a Boundary
// whose polygon state is not 0) takes the selected elements of `punched` whose test point lies
// inside it (margin 0.0001) out of `punched` (deleted) and, when it took any, carries the last
// mark. An element taken by one outline is not seen by the outlines after it.
void MarkCutOutlines(ElementList& outlines, ElementList& punched);
