// The comparison of the records that move the sheet, the head or the clamps without a hit or a
// cut (interpreted.h's Move), the round trip's and ncvalidate's alike, after their hits and cuts
// are paired. RecordClasses() (recordfields.h) says of each class what it is compared as, or why
// it is left out:
// - a repositioning (G25, G27) moves the clamps along the sheet, and G25 lowers their zones: where
//   the clamps hold the sheet at every hit after it follows from it. Each the part asks for once,
//   of its code, distance and point (where the head stands), between the same hits and cuts (of
//   its copy); no other;
// - a move of the laser head's section without a cut (G00, G70, G74): the head goes where the part
//   sends it. Each move of the program leads to the record after it that stands where the head
//   is (the next cut's start, a shape's or a pattern's point, a repositioning's point) or to a
//   point the part's head stops at before the cut paired
//   with the program's next cut (a move, or a line without the beam, of its copy); a move after
//   the program's last cut is its way out. The part's own may be left out: the head goes on to the
//   next cut's start either way.
#pragma once

#include "systemtests/ncvalidate/interpreted.h"

#include <string>
#include <vector>

namespace ncvalidate {

// What the comparison of the hits and cuts paired: for each actual hit and cut the expected one
// (an index), -1 for none.
struct Pairing {
    std::vector<int> hits;
    std::vector<int> cuts;
};

// The expected side: what the part asks for, with each hit's copy (parallel to `hits`; empty: the
// part stands once) and the moves as the part may also round them (each list parallel to
// `moves`, a point of it on a rounding tie at its other rounding; see the round trip's
// OtherRoundings).
struct ExpectedMoves {
    const std::vector<Move>* moves = nullptr;
    const std::vector<Cut>* cuts = nullptr;
    const std::vector<Hit>* hits = nullptr;
    std::vector<int> hitCopies;
    std::vector<const std::vector<Move>*> otherRoundings;
};

// The faults of the program's moves (`actual`, with its cuts and hits) against the expected ones,
// within `tolerance` in X and in Y (and in a distance). Each names the move, its program line and,
// for a missing one, the part's line and copy.
std::vector<std::string> CompareMoves(const ExpectedMoves& expected,
                                      const std::vector<Move>& actual,
                                      const std::vector<Cut>& actualCuts,
                                      const std::vector<Hit>& actualHits, const Pairing& pairing,
                                      double tolerance);

// Whether the comparison asks for a move of this class in this section: a repositioning
// everywhere, a move without a cut (G00, G70, G74) in the laser head's section by where it leads.
bool RepositionClass(int cls);
bool LeadingMove(const Move& m);

// The text of a move for the messages: "G25 at (10.000, 10.000)".
std::string MoveText(const Move& m);

} // namespace ncvalidate
