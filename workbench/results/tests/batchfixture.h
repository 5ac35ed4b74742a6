// The installation of the batch result tests: the result data's, with the batch tables emptied,
// the view's input folder C:\KTV9R\INP and a way to write a file's reports.
#pragma once

#include "workbench/entry/partsdata.h"
#include "workbench/results/batchresults.h"
#include "workbench/results/batchstatus.h"
#include "workbench/results/tests/resultsfixture.h"

#include "platform/winpath/winpath.h"

#include <string>

namespace resultstest {

class BatchFilesTest : public ResultsTest {
  protected:
    void SetUp() override {
        ResultsTest::SetUp();
        ResetWorkbenchEntryState();
        WorkbenchEntrySettings().inputFolder = "C:\\KTV9R\\INP";
        ClearResTables();
        ClearSchTables();
        BatchErrors().clear();
        sink.clear();
    }
    void TearDown() override {
        ResetWorkbenchEntryState();
        ClearResTables();
        ClearSchTables();
        BatchErrors().clear();
        ResultsTest::TearDown();
    }
    std::string batch(const std::string& name) const {
        return inst.folder("FMS_BATCH") + "\\" + name;
    }
    static std::string mrp(const std::string& name) { return "C:\\KTV9R\\INP\\" + name + ".MRP"; }

    // A report of the batch folder, made newer than its MRP file (which must exist).
    void writeNewer(const std::string& mrpName, const std::string& file, const std::string& text) {
        inst.writeFile(batch(file), text);
        const auto t = winpath::modificationTime(mrp(mrpName));
        ASSERT_TRUE(t);
        winpath::FileTime later = *t;
        later.seconds += 10;
        ASSERT_TRUE(winpath::setModificationTime(batch(file), later));
    }
};

} // namespace resultstest
