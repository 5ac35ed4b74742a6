// The comparison of the moves without a hit or a cut.
#include "systemtests/ncvalidate/moves.h"

#include "datalib/nsformat.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace ncvalidate {

bool RepositionClass(int cls) {
    return cls == 25 || cls == 27;
}

bool LeadingMove(const Move& m) {
    return m.laserHead && (m.cls == 0 || m.cls == 70 || m.cls == 74);
}

std::string MoveText(const Move& m) {
    if (RepositionClass(m.cls))
        return NsFormat("G%d X%.3f at (%.3f, %.3f)", m.cls, m.first, m.x, m.y);
    if (m.cls == 5)
        return NsFormat("G05 I%.3f J%.3f at (%.3f, %.3f)", m.first, m.second, m.x, m.y);
    return NsFormat("G%02d to (%.3f, %.3f)", m.cls, m.x, m.y);
}

namespace {

bool nearPoint(double ax, double ay, double bx, double by, double tolerance) {
    return std::fabs(ax - bx) <= tolerance + 1e-9 && std::fabs(ay - by) <= tolerance + 1e-9;
}

// The point of an expected move, or of one of its other roundings.
bool atMove(const ExpectedMoves& e, std::size_t k, double x, double y, double tolerance) {
    if (nearPoint((*e.moves)[k].x, (*e.moves)[k].y, x, y, tolerance))
        return true;
    for (const std::vector<Move>* other : e.otherRoundings)
        if (other && k < other->size() && nearPoint((*other)[k].x, (*other)[k].y, x, y, tolerance))
            return true;
    return false;
}

std::string origin(const Move& m) {
    return m.copy.empty() ? NsFormat("part program line %d", m.line) : m.copy;
}

std::string wantedText(const Move& m) {
    return m.sheetOwn ? NsFormat("G%d X%.3f", m.cls, m.first) : MoveText(m);
}

// For each expected hit and cut, the place among the program's hits and cuts of the one paired
// with it (the first, when several were), -1 for none.
struct PlacesInProgram {
    std::vector<int> hits, cuts;
};

PlacesInProgram placesInProgram(const ExpectedMoves& e, const std::vector<Cut>& actualCuts,
                                const std::vector<Hit>& actualHits, const Pairing& pairing) {
    PlacesInProgram out;
    out.hits.assign(e.hits ? e.hits->size() : 0, -1);
    out.cuts.assign(e.cuts ? e.cuts->size() : 0, -1);
    auto note = [](std::vector<int>& places, int expected, int order) {
        if (expected >= 0 && static_cast<std::size_t>(expected) < places.size() &&
            (places[static_cast<std::size_t>(expected)] < 0 ||
             order < places[static_cast<std::size_t>(expected)]))
            places[static_cast<std::size_t>(expected)] = order;
    };
    for (std::size_t i = 0; i < actualHits.size() && i < pairing.hits.size(); ++i)
        note(out.hits, pairing.hits[i], actualHits[i].order);
    for (std::size_t i = 0; i < actualCuts.size() && i < pairing.cuts.size(); ++i)
        note(out.cuts, pairing.cuts[i], actualCuts[i].order);
    return out;
}

// Where among the program's hits and cuts a move of the part must stand: after every hit and cut
// of its copy that the part makes before it, before every one it makes after it (as the program
// made those). A move at `order` (the hits and cuts before it) stands there when
// low < order <= high.
struct Between {
    int low = -1;
    int high = INT_MAX;
};

Between betweenOf(const ExpectedMoves& e, const Move& m, const PlacesInProgram& places) {
    Between b;
    auto take = [&](int order, int copy, int place) {
        if (place < 0 || copy != m.copyIndex)
            return;
        if (order < m.order)
            b.low = std::max(b.low, place);
        else
            b.high = std::min(b.high, place);
    };
    for (std::size_t k = 0; e.cuts && k < e.cuts->size(); ++k)
        take((*e.cuts)[k].order, (*e.cuts)[k].copyIndex, places.cuts[k]);
    for (std::size_t k = 0; e.hits && k < e.hits->size(); ++k)
        take((*e.hits)[k].order, k < e.hitCopies.size() ? e.hitCopies[k] : -1, places.hits[k]);
    return b;
}

// The repositionings: each of the part's once, of its code, distance and point, between the same
// hits and cuts; no other.
void compareRepositioning(const ExpectedMoves& e, const std::vector<Move>& actual,
                          const PlacesInProgram& places, double tolerance,
                          std::vector<std::string>& faults) {
    std::vector<bool> taken(actual.size(), false);
    const std::vector<Move>& expected = *e.moves;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const Move& want = expected[k];
        if (!RepositionClass(want.cls))
            continue;
        const Between between = want.sheetOwn ? Between{} : betweenOf(e, want, places);
        std::optional<std::size_t> right, elsewhere;
        for (std::size_t i = 0; i < actual.size() && !right; ++i) {
            const Move& a = actual[i];
            if (taken[i] || a.cls != want.cls ||
                std::fabs(a.first - want.first) > tolerance + 1e-9 ||
                (!want.sheetOwn && !atMove(e, k, a.x, a.y, tolerance)))
                continue;
            if (between.low < a.order && a.order <= between.high)
                right = i;
            else if (!elsewhere)
                elsewhere = i;
        }
        if (right) {
            taken[*right] = true;
        } else if (elsewhere) {
            taken[*elsewhere] = true;
            faults.push_back(NsFormat("%s of %s stands elsewhere among the hits and cuts (program "
                                      "line %d)",
                                      wantedText(want).c_str(), origin(want).c_str(),
                                      actual[*elsewhere].line));
        } else {
            faults.push_back(
                NsFormat("missing %s of %s", wantedText(want).c_str(), origin(want).c_str()));
        }
    }
    for (std::size_t i = 0; i < actual.size(); ++i)
        if (!taken[i] && RepositionClass(actual[i].cls))
            faults.push_back(NsFormat("%s (program line %d) where the part has none",
                                      MoveText(actual[i]).c_str(), actual[i].line));
}

// A move of the program's laser head section leads to the laser record after it, or to where the
// part's head stops before the cut paired with the program's next cut: a move of the part, or the
// end of a line without the beam, that comes after the part's cut before that one.
bool leadsWhereThePartGoes(const ExpectedMoves& e, const Move& a,
                           const std::vector<Cut>& actualCuts, const Pairing& pairing,
                           double tolerance) {
    if (a.nextCut < 0 || nearPoint(a.x, a.y, a.nextX, a.nextY, tolerance))
        return true;
    const std::size_t c = static_cast<std::size_t>(a.nextCut);
    const int paired = c < pairing.cuts.size() && c < actualCuts.size() ? pairing.cuts[c] : -1;
    if (paired < 0 || !e.cuts)
        return true; // the cut is a fault of its own
    const std::vector<Cut>& cuts = *e.cuts;
    const int copy = cuts[static_cast<std::size_t>(paired)].copyIndex;
    int first = paired;
    while (first > 0 && !cuts[static_cast<std::size_t>(first - 1)].beamOn &&
           cuts[static_cast<std::size_t>(first - 1)].copyIndex == copy)
        --first;
    for (int j = first; j < paired; ++j) {
        const Cut& travel = cuts[static_cast<std::size_t>(j)];
        if (nearPoint(travel.x0, travel.y0, a.x, a.y, tolerance) ||
            nearPoint(travel.x1, travel.y1, a.x, a.y, tolerance))
            return true;
    }
    const std::vector<Move>& moves = *e.moves;
    for (std::size_t k = 0; k < moves.size(); ++k)
        if (LeadingMove(moves[k]) && moves[k].copyIndex == copy && moves[k].nextCut >= first &&
            moves[k].nextCut <= paired && atMove(e, k, a.x, a.y, tolerance))
            return true;
    return false;
}

} // namespace

std::vector<std::string> CompareMoves(const ExpectedMoves& expected,
                                      const std::vector<Move>& actual,
                                      const std::vector<Cut>& actualCuts,
                                      const std::vector<Hit>& actualHits, const Pairing& pairing,
                                      double tolerance) {
    std::vector<std::string> faults;
    static const std::vector<Move> kNone;
    ExpectedMoves e = expected;
    if (!e.moves)
        e.moves = &kNone;
    const PlacesInProgram places = placesInProgram(e, actualCuts, actualHits, pairing);
    compareRepositioning(e, actual, places, tolerance, faults);
    for (const Move& a : actual)
        if (LeadingMove(a) && !leadsWhereThePartGoes(e, a, actualCuts, pairing, tolerance))
            faults.push_back(NsFormat("%s (program line %d) in the laser head's section leads "
                                      "where the part's head does not go before the cut after it",
                                      MoveText(a).c_str(), a.line));
    return faults;
}

} // namespace ncvalidate
