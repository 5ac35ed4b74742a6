// The builds of the converter and the one the program runs.
#include "prestage/unfold/variant.h"

#include "prestage/unfold/hitlist.h"
#include "prestage/unfold/unfold.h"
#include "prestage/unfold/unfoldsteps.h"

namespace {

// Keeps one settings record per build and a pointer to the record in use. Each record is a
// function-local static, filled on the first request and then handed out by reference, so its
// address stays valid for this pointer. A program selects its build before it converts; while the
// pointer is null, the punch record is used. Fields that a builder leaves out keep the defaults of
// the struct.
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

const UnfoldVariant& UnfoldLaserBuild() {
    static const UnfoldVariant build = [] {
        UnfoldVariant v;
        v.build = UnfoldBuild::Laser;
        v.program = "BeamUnfold";
        v.statements = UnfoldLaserStatements();
        v.lineLength = 256;
        v.doubleWords = true;
        v.setUp = UnfoldLaserSetUp;
        v.report = UnfoldLaserReport;
        v.buildLine = UnfoldBuildLaserLine;
        v.eWordOnlyFs = true;
        v.mCodeEveryBlock = true;
        v.m12TakesAnyM = true;
        v.feedCheckSkipsArcs = true;
        v.laserReading = true;
        v.modalShapeWords = true;
        v.laserShapes = true;
        v.g25AnyMode = true;
        v.cutFrameLengths = true;
        v.g92ToZero = true;
        return v;
    }();
    return build;
}

const UnfoldVariant& UnfoldHitListBuild() {
    static const UnfoldVariant build = [] {
        UnfoldVariant v;
        v.build = UnfoldBuild::HitList;
        v.program = "GcdToHits";
        v.statements = UnfoldHitListStatements();
        v.lineLength = 256;
        // setUp and report are left at null in this record, so code that runs this build must not
        // call through them.
        v.buildLine = UnfoldBuildHitListLine;
        // The struct's default is true, so this build has to switch it off.
        v.laserConditionItems = false;
        v.g25AnyMode = true;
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
