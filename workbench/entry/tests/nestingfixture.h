// The fixture of the Nesting command tests: an installation whose input folder lies directly
// below the KTV9R root (so that the work base and the input folder agree), a configuration record,
// the machine M1 in NST.PR, a stock of SPC 1.000, part programs with their machine/tool files,
// and a recording run control that implements the chain's checks and records the hand-over.
#pragma once

#include "workbench/entry/tests/fixture.h"

#include "workbench/chain/partfilechecks.h"
#include "workbench/chain/runservices.h"
#include "workbench/entry/nestingcommand.h"
#include "workbench/entry/staging.h"

#include "extlibs/setup/confcopy.h"
#include "platform/winpath/winpath.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/nestrecords.h"

namespace entrytest {

// The chain's checks as the chain implements them; the hand-over is recorded and makes the
// program folder current, as the real chain does.
class RecordingNestingRun : public NestingRunControl {
  public:
    RecordingNestingRun() { previous_ = SetRunControl(this); }
    ~RecordingNestingRun() override { SetRunControl(previous_); }
    void install() { SetRunControl(this); }

    int StartNestingChain(CKWBView* view) override {
        ChdirFmsBin();
        calls.push_back("StartNestingChain");
        views.push_back(view);
        return startResult;
    }

    std::vector<std::string> calls;
    std::vector<CKWBView*> views;
    int startResult = 1;

  private:
    RunControl* previous_ = nullptr;
};

class NestingTest : public EntryTest {
  public:
    using EntryTest::configure;
    using EntryTest::dataFile;
    using EntryTest::inst;
    using EntryTest::sink;

  protected:
    void SetUp() override {
        inst.setUser("File Path", "FMS_INP", "C:\\KTV9R\\INP");
        // The machine has no stored configuration of its own; the command's offer to make one
        // is declined.
        inst.answer(kSetupStrAskCopyToMachine, "No");
        EntryTest::SetUp();
        run.install();
        configure([](NsSetupRecord& s) { s.nest_type = 2; });
        machine.name = "M1";
        machine.model = "XJ1000";
        fixtures::writeNstPr(inst, NsNstPrHead{}, machine);
        ASSERT_EQ(NsReadCurMachine(), 1);
        fixtures::SheetDesc sheet;
        sheet.material = "SPC";
        sheet.thickness = 1.0;
        fixtures::writeStock(inst, {fixtures::stockRecord(sheet)});
        winpath::setCurrentFolder("C:\\");
        // The view's first update made the work folders.
        MakeWorkFolders();
    }

  public:
    // Writes PATH.GCD with the program text and PATH.GMT with the tools (unit of M1).
    void writePart(const std::string& path, const std::string& program = "G92X1000.Y500.\nM30\n",
                   const std::vector<_tools>& tools = {}, const std::string& version = "") {
        inst.writeFile(path + ".GCD", program);
        fixtures::MachineDesc desc = machine;
        desc.tools = tools;
        inst.writeFile(path + ".GMT", fixtures::gmtBytes(fixtures::gmtHead(desc, version), desc));
    }

    // A line of part PATH (in C:\PARTS) to nest.
    PartsData part(const std::string& name, int quantity = 2) {
        return Line{.path = "C:\\PARTS\\" + name, .name = name, .quantity = quantity}.build();
    }

    // Part P1 with its files, to nest.
    void addP1() {
        writePart("C:\\PARTS\\P1");
        addLines({part("P1")});
    }

    // The messages shown, without the offer to store the configuration for the machine that
    // every Nesting command makes (declined by the installation's answer).
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (const std::string& text : sink.texts())
            if (text != kSetupStrAskCopyToMachine)
                out.push_back(text);
        return out;
    }

    std::string workBase() const { return "C:\\KTV9R\\INP\\"; }

    fixtures::MachineDesc machine;
    RecordingNestingRun run;
};

} // namespace entrytest
