// The headless pattern choice until the pattern-choice dialog exists: it answers as asked and
// touches no file (every pattern the engine wrote goes on as it stands).
#include "workbench/chain/patternchoice.h"

int RunChoosePatternHeadless(const PatternAnswer& answer) {
    switch (answer.kind) {
    case PatternAnswer::Kind::Cancel:
        return 3;
    case PatternAnswer::Kind::BackToStock:
        return 100;
    default:
        return 1;
    }
}
