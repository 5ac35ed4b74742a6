// The installed run control and the stand-in that answers until the execution chain exists.
#include "workbench/entry/runcontrol.h"

#include "workbench/entry/entryinternal.h"

namespace {

// Holds the one run control pointer the whole program uses and answers with a do-nothing object
// while it is null, so callers of CurrentRunControl need no null test.
class NoRunControl : public RunControl {
  public:
    int StartNestingChain(CKWBView*) override {
        entry::message("The nesting run control is not available.");
        return 0;
    }
    int InitialQvtBin() override { return 1; }
    int ConvertQvtBinFile() override { return 1; }
    void WriteMultiBinCount(int) override {}
};

// Returned by reference so that installing and resetting assign the same pointer. The object is
// not owned: nothing here deletes it, so it must outlive its installation.
RunControl*& installed() {
    static RunControl* control = nullptr;
    return control;
}

} // namespace

RunControl* SetRunControl(RunControl* control) {
    RunControl* previous = installed();
    installed() = control;
    return previous;
}

RunControl& CurrentRunControl() {
    static NoRunControl standIn;
    return installed() ? *installed() : standIn;
}

void entry::resetServices() {
    installed() = nullptr;
}
