// The installation of the result data tests: the configuration record of a free-shape punch shop
// (outside schedule mode, no unloader), a current machine, the two parts of a run, and the result
// tables, flags and the chain's state emptied; messages recorded.
#pragma once

#include "workbench/chain/chain.h"
#include "workbench/chain/runservices.h"
#include "workbench/results/resultdata.h"

#include "datalib/nsdata.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/fnparts.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/nestrecords.h"
#include "testsupport/fixtures/textlists.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace resultstest {

inline const std::string kOut = "C:\\KTV9R\\OUT";

class ResultsTest : public testing::Test {
  protected:
    void SetUp() override {
        NsResetLibraryState();
        NsSetConfigErrorReturns(1);
        configure([](NsSetupRecord&) {});
        NsNstPrHead head{};
        nsfield::setText(head.material, "SPCC");
        head.thickness = 1600;
        fixtures::MachineDesc machine;
        machine.name = "M1";
        machine.model = "TP3015"; // free-shape nesting (not a rectangular-only model)
        fixtures::writeNstPr(inst, head, machine);
        inst.writeFile(inst.folder("FMS_BIN") + "Corvel_list.dat", ""); // no combination machines
        // The run's two parts (the nested parts table reads them with the patterns).
        fixtures::TmpDesc a, b;
        a.programName = "C:~SYS\\~N001";
        b.programName = "C:~SYS\\~N002";
        fixtures::writeTmp(inst, fixtures::tmpRecords({a, b}));
        writeNestFiles();
        ASSERT_EQ(NsReadConfiguration(), 1);
        ResetResultData();
        ResetRunServices();
        ResetChain();
    }
    void TearDown() override {
        ResetResultData();
        ResetRunServices();
        ResetChain();
    }

    // The rest of the nest the layout-editor export reads: the free-shape configuration, a sheet,
    // the two parts' shapes and no locations yet.
    void writeNestFiles() {
        fixtures::writeFnConf(inst, fixtures::fnConfRecord());
        fixtures::writeStockSheets(inst, {fixtures::SheetDesc{}});
        inst.writeFile(data("NSTLOC.DAT"), fixtures::countedFile(std::vector<NsLocRecord>{}));
        const fixtures::FnPartDesc a = fixtures::rectanglePart("C:~SYS\\~N001", 10, 5);
        const fixtures::FnPartDesc b = fixtures::rectanglePart("C:~SYS\\~N002", 8, 4);
        fixtures::writeFnParts(inst, {a, b});
        fixtures::writeFnPartsR(inst, {fixtures::realPart(a), fixtures::realPart(b)});
        fixtures::writeFnLoc(inst, {});
        fixtures::writeText(
            inst, data("FileNameList.txt"),
            fixtures::fileNameList({{"~N001", "C:\\JOBS\\PART1"}, {"~N002", "C:\\JOBS\\PART2"}}));
    }

    // Writes NSTSETUP.DAT with the change and reads it into the library.
    void configure(const std::function<void(NsSetupRecord&)>& change) {
        NsSetupRecord setup = fixtures::setupRecord();
        change(setup);
        fixtures::writeSetup(inst, setup);
        NsReadConfiguration();
    }

    std::string data(const std::string& name) const { return inst.folder("FMS_DATA") + name; }
    std::string temp(const std::string& name) const { return inst.folder("FMS_TEMP") + name; }
    std::string realOutput() const { return inst.readFile(temp("RealOutput.dat")); }
    void writeRealOutput(const std::vector<fixtures::RealOutputEntry>& entries) const {
        fixtures::writeText(inst, temp("RealOutput.dat"), fixtures::realOutputList(entries));
    }
    // The records of NSTPTRN.DAT; a size that disagrees with the count fails the test.
    std::vector<NsPtrnRecord> storedPatterns() const {
        const std::string bytes = inst.readFile(data("NSTPTRN.DAT"));
        std::vector<NsPtrnRecord> out;
        if (bytes.size() < 4) {
            ADD_FAILURE() << "NSTPTRN.DAT is too short";
            return out;
        }
        std::int32_t count = 0;
        std::memcpy(&count, bytes.data(), 4);
        EXPECT_EQ(bytes.size(), 4 + count * sizeof(NsPtrnRecord));
        for (std::size_t at = 4; at + sizeof(NsPtrnRecord) <= bytes.size();
             at += sizeof(NsPtrnRecord)) {
            NsPtrnRecord r;
            std::memcpy(&r, bytes.data() + at, sizeof r);
            out.push_back(r);
        }
        return out;
    }
    static std::vector<fixtures::PatternDesc> named(std::initializer_list<const char*> names) {
        std::vector<fixtures::PatternDesc> out;
        int shelf = 1;
        for (const char* name : names) {
            fixtures::PatternDesc p;
            p.name = name;
            p.shelf = shelf++;
            out.push_back(p);
        }
        return out;
    }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
};

} // namespace resultstest
