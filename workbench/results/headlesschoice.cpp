// The pattern choice answered without a person.
#include "workbench/results/headlesschoice.h"

#include "workbench/results/patternchoice.h"
#include "workbench/results/resultdata.h"

int RunChoosePatternHeadless(const PatternAnswer& answer) {
    NsPslInit();
    PatternChoice choice;
    switch (answer.kind) {
    case PatternAnswer::Kind::Cancel:
        return FinishPatternChoice(false);
    case PatternAnswer::Kind::BackToStock:
        // A refused return gives the same 3 as a failed OK below, and FinishPatternChoice is then
        // not called.
        return choice.returnToBlankSheet() ? FinishPatternChoice(false) : 3;
    case PatternAnswer::Kind::OkListed:
        // Everything is deselected first, so the result holds the listed patterns only, whatever
        // was selected before. Numbers without a row are skipped.
        choice.selectAll(false);
        for (int pattern : answer.patterns)
            if (choice.isPatternRow(pattern))
                choice.setSelection(pattern, 1);
        break;
    case PatternAnswer::Kind::OkAll:
        choice.selectAll(true);
        break;
    }
    // Any answer but Close would keep a dialog open.
    if (choice.ok() != PatternChoice::OkAnswer::Close)
        return 3;
    return FinishPatternChoice(true);
}
