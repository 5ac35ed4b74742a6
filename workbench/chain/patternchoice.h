// The pattern choice without a person, as the headless driver nestrun answers it: OK on every
// pattern or on the listed ones, Cancel, or "Return to Blank Sheet Selection".
#pragma once

#include <vector>

struct PatternAnswer {
    enum class Kind { OkAll, OkListed, Cancel, BackToStock };
    Kind kind = Kind::OkAll;
    std::vector<int> patterns; // OkListed: pattern numbers from 1
};

// The pattern-choice step's result for the answer: 1 OK (the chosen patterns selected in
// NSTPTRN.DAT), 3 Cancel (also an OK the dialog's checks refuse), 100 back to the blank-sheet
// selection. Until the pattern-choice dialog exists: the answer's code, no file touched.
int RunChoosePatternHeadless(const PatternAnswer& answer);
