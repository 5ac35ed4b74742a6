// The pattern choice without a person, as the headless driver nestrun answers it: OK on every
// pattern or on the listed ones, Cancel, or "Return to Blank Sheet Selection". The answer runs
// through the pattern-choice document as the dialog's buttons would; questions it asks are
// answered from the installation's "Answers".
#pragma once

#include <vector>

struct PatternAnswer {
    enum class Kind { OkAll, OkListed, Cancel, BackToStock };
    Kind kind = Kind::OkAll;
    std::vector<int> patterns; // OkListed: pattern numbers from 1
};

// The pattern-choice step for the answer, after NsPslInit:
// - OK: the patterns are selected (all, or exactly the listed ones that exist) and OK's checks
//   run; when they pass, NSTPTRN.DAT is written with the selection: 1. When they refuse (nothing
//   selected, an unloading conflict that needs a person in the layout editor): 3, as Cancel.
// - Cancel: 3 (the option is the operator's answer; no question).
// - back to the blank-sheet selection: 100; after scheduling its question is asked, and No
//   leaves nobody to answer the dialog: 3.
int RunChoosePatternHeadless(const PatternAnswer& answer);
