// The builds of the converter and the one the program runs.
#include "prestage/unfold/variant.h"

#include "prestage/unfold/unfold.h"
#include "prestage/unfold/unfoldsteps.h"

namespace {

const UnfoldVariant* chosenBuild = nullptr;

} // namespace

const UnfoldVariant& UnfoldPunchBuild() {
    static const UnfoldVariant build = [] {
        UnfoldVariant v;
        v.build = UnfoldBuild::Punch;
        v.program = "NcUnfold";
        v.statements = UnfoldPunchStatements();
        v.lineLength = 300;
        v.setUp = UnfoldSetUp;
        v.report = UnfoldReport;
        v.buildLine = UnfoldBuildLine;
        return v;
    }();
    return build;
}

void UnfoldUseBuild(const UnfoldVariant& variant) {
    chosenBuild = &variant;
}

const UnfoldVariant& UnfoldCurrentBuild() {
    return chosenBuild ? *chosenBuild : UnfoldPunchBuild();
}
