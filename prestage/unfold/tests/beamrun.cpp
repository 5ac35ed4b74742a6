// BeamUnfold runs in an installation of their own, with a laser machine built field by field.
#include "prestage/unfold/tests/beamrun.h"

#include "datalib/nsmachine.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/golden.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace beamtest {
namespace {

// Builds an installation for a test and starts BeamUnfold in it as a separate process. The
// constructor writes the machine, configuration and message files; addPart and writeList add the
// input, run starts the program, and source reads back what it left. Setup carries the variations,
// filled in by a test or by readSetup from a case's text file. Parts and list reach the program as
// files, so they have to be written before run.
const std::string kInp = "C:\\KTV9R\\INP\\";
const std::string kBin = "C:\\KTV9R\\FMS\\BIN\\";

// The laser machine: four tools, the controller and unit as the set-up asks.
fixtures::MachineDesc laserMachine(const Setup& setup) {
    fixtures::MachineDesc desc;
    desc.name = "LASER1";
    desc.model = "LC3015";
    // This letter goes into the current machine and, through the same description, into the tool
    // file; addPart can then override it in the tool file's head alone.
    desc.unit = setup.inch ? 'E' : 'M';
    desc.controller = setup.controller;
    desc.tools = fixtures::numberedTools(4);
    return desc;
}

} // namespace

// Takes the settings in order and stops at the first one it can't accept, so the outputs may be
// partly filled when it returns false. An output whose key is absent keeps the caller's value.
bool readSetup(const std::string& path, Setup& setup, int& exitCode,
               std::vector<std::string>& messages, std::string& error) {
    std::vector<testsupport::golden::Setting> settings;
    if (!testsupport::golden::readSettings(path, settings, error))
        return false;
    for (const auto& s : settings) {
        // A known key whose value fails its condition, such as unit cm, falls through to the last
        // branch and is reported there like an unknown key.
        if (s.key == "unit" && (s.value == "mm" || s.value == "inch")) {
            setup.inch = s.value == "inch";
        } else if (s.key == "kind" && s.value.size() == 1 && s.value[0] >= '0' &&
                   s.value[0] <= '9') {
            setup.kind = s.value[0];
        } else if (s.key == "controller" && !s.value.empty() && s.value.size() <= 8) {
            // An empty value fails the condition above, so the word none is the way to ask for an
            // empty controller code.
            setup.controller = s.value == "none" ? "" : s.value;
        } else if (s.key == "option" && !s.value.empty()) {
            setup.options.push_back(s.value);
        } else if (s.key == "file" && s.value.find(' ') != std::string::npos) {
            // The sample's name is what follows the last space and the Windows path what precedes
            // the first: "C:\X\A.GCD a.gcd" reads a.gcd from the set-up file's own folder and
            // stores its bytes as C:\X\A.GCD.
            const std::string from = std::filesystem::path(path).parent_path().string() + "/" +
                                     s.value.substr(s.value.rfind(' ') + 1);
            if (!std::filesystem::exists(from)) {
                error = path + ":" + std::to_string(s.line) + ": " + from + " does not exist";
                return false;
            }
            setup.files.emplace_back(s.value.substr(0, s.value.find(' ')),
                                     testsupport::golden::readFile(from));
        } else if (s.key == "exit") {
            exitCode = std::atoi(s.value.c_str());
        } else if (s.key == "message") {
            messages.push_back(s.value);
        } else {
            error = path + ":" + std::to_string(s.line) + ": unknown set-up \"" + s.key + " " +
                    s.value + "\"";
            return false;
        }
    }
    return true;
}

BeamRun::BeamRun(const Setup& setup) : setup_(setup) {
    inst_.setMachine("File Path", "KTV9R_PERM", "\\KTV9R\\PERM\\");
    inst_.writeFile(kBin + "Kalder_list.dat",
                    testsupport::golden::readFile(NST_SOURCE_DIR "/samples/lists/Kalder_list.dat"));
    // The current machine, with room for the program's macros.
    const fixtures::MachineDesc desc = laserMachine(setup);
    _machine machine = fixtures::machineRecord(desc);
    machine.macro_capacity = 4000;
    // NST.PR is joined from raw records in a fixed order: head, machine, one record for each tool,
    // then the offset data.
    std::string nstPr = fixtures::bytesOf(NsNstPrHead{}) + fixtures::bytesOf(machine);
    for (const _tools& t : fixtures::toolRecords(desc))
        nstPr += fixtures::bytesOf(t);
    nstPr += fixtures::bytesOf(fixtures::offsetData());
    inst_.writeFile(inst_.folder("FMS_DATA") + "NST.PR", nstPr);
    NsSetupRecord config = fixtures::setupRecord();
    config.unloader = setup.unloader;
    fixtures::writeSetup(inst_, config);
    NsFnConfRecord fnconf = fixtures::fnConfRecord();
    fnconf.kz_type = setup.kzType;
    fixtures::writeFnConf(inst_, fnconf);
    inst_.writeFile(kBin + "NSTERROR.MSG",
                    testsupport::golden::readFile(NST_SOURCE_DIR "/samples/messages/NSTERROR.MSG"));
    // The set-up's own files come last, so one that names a path written above takes the place of
    // the standard file.
    for (const auto& [winPath, bytes] : setup.files)
        inst_.writeFile(winPath, bytes);
}

std::string BeamRun::partPath(const std::string& name) {
    return kInp + name;
}

std::string BeamRun::sourcePath(const std::string& name) const {
    return inst_.folder("FMS_TEMP") + name + ".LRC";
}

void BeamRun::addPart(const std::string& name, const std::string& program) {
    fixtures::MachineDesc desc = laserMachine(setup_);
    // Only the tool file gets the differing controller or unit. NST.PR was written by the
    // constructor and keeps the machine's, which lets a test set the two at odds.
    if (setup_.toolFileController)
        desc.controller = *setup_.toolFileController;
    NsGmtHead head = fixtures::gmtHead(desc);
    if (setup_.toolFileUnit)
        head.unit = *setup_.toolFileUnit;
    head.multi_part_kind = setup_.kind;
    head.block_delete = 'N';
    inst_.writeFile(partPath(name) + ".GMT", fixtures::gmtBytes(head, desc));
    inst_.writeFile(partPath(name) + ".GCD", program);
}

void BeamRun::writeList(const std::vector<std::string>& paths) {
    std::string bytes;
    for (const std::string& path : paths) {
        // The record starts cleared and at most one byte less than the field is copied, so
        // source_path stays zero-terminated and a longer path is cut.
        NsSrcListRecord record{};
        std::memcpy(record.source_path, path.data(),
                    std::min(path.size(), sizeof record.source_path - 1));
        record.kind = 'L';
        record.rotation_index = -1;
        bytes += fixtures::bytesOf(record);
    }
    inst_.writeFile(inst_.folder("FMS_TEMP") + "NSTSRLST.DAT", bytes);
}

testsupport::RunResult BeamRun::run() {
    return run(setup_.options);
}

testsupport::RunResult BeamRun::run(const std::vector<std::string>& args) {
    testsupport::RunOptions options;
    // These arguments replace the set-up's options; they are not added to them.
    options.args = args;
    options.env = inst_.environment();
    options.cwd = inst_.host(kBin);
    return testsupport::runProgram(testsupport::builtProgram("BeamUnfold"), options);
}

std::optional<std::string> BeamRun::source(const std::string& name) const {
    // No file gives nullopt, so a test can tell a source that was not written from an empty one.
    if (!inst_.fileExists(sourcePath(name)))
        return std::nullopt;
    return inst_.readFile(sourcePath(name));
}

} // namespace beamtest
