// How the tests print the geometry values in their failure messages.
#pragma once

#include "geometry/primitives.h"

#include <ostream>

inline void PrintTo(const Point& p, std::ostream* os) {
    *os << "(" << p.GetX() << ", " << p.GetY() << ")";
}
