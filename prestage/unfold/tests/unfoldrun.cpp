// NcUnfold runs in an installation of their own, with machines of the sample installation.
#include "prestage/unfold/tests/unfoldrun.h"

#include "datalib/nsmachine.h"
#include "datalib/nssource.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/golden.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

namespace unfoldtest {
namespace {

// Windows paths as the program under test sees them; inst_.host() turns one into a host folder
// where the host needs it.
const std::string kInp = "C:\\KTV9R\\INP\\";
const std::string kPerm = "C:\\KTV9R\\PERM\\";
const std::string kBin = "C:\\KTV9R\\FMS\\BIN\\";

// The sample installation, built once per test program by nstsample.
const std::string& sampleRoot() {
    // Static, so the built installation stays on disk for every later test and is not rebuilt for
    // each one.
    static testsupport::TempFolder folder;
    static std::string root;
    static std::once_flag once;
    // A failed build also counts as done: the lambda returns normally, so nstsample is not started
    // again. The failure is added to the test that asked first, and later callers just get the
    // empty root.
    std::call_once(once, [] {
        testsupport::RunOptions options;
        options.args = {folder.path() + "/sample"};
        const testsupport::RunResult r =
            testsupport::runProgram(testsupport::builtProgram("nstsample"), options);
        if (r.exitCode == 0)
            root = folder.path() + "/sample";
        else
            ADD_FAILURE() << "nstsample: " << r.err;
    });
    return root;
}

// Takes a host-style path below KTV9R, so "PERM/M1.PAR" is read from <root>/C/KTV9R/PERM/M1.PAR.
std::string sampleFile(const std::string& relative) {
    return testsupport::golden::readFile(sampleRoot() + "/C/KTV9R/" + relative);
}

} // namespace

const std::string& sampleInstallation() {
    return sampleRoot();
}

// Settings are applied in file order and only for keys that occur, so the caller's defaults hold
// for the rest. A repeated single-value key replaces the earlier one, while option, file and
// message append. On false, the settings before the bad one are already in the output arguments.
bool readSetup(const std::string& path, Setup& setup, int& exitCode,
               std::vector<std::string>& messages, std::string& error) {
    std::vector<testsupport::golden::Setting> settings;
    if (!testsupport::golden::readSettings(path, settings, error))
        return false;
    for (const auto& s : settings) {
        const std::string where = path + ":" + std::to_string(s.line) + ": ";
        if (s.key == "machine") {
            setup.machine = s.value;
        } else if (s.key == "unit" && (s.value == "mm" || s.value == "inch")) {
            // The accepted values are part of the branch condition, so "unit cm" falls through to
            // the unknown set-up error instead of counting as mm.
            setup.inch = s.value == "inch";
        } else if (s.key == "kind" && s.value.size() == 1 && s.value[0] >= '0' &&
                   s.value[0] <= '9') {
            setup.kind = s.value[0];
        } else if (s.key == "block-delete" && (s.value == "yes" || s.value == "no")) {
            setup.blockDelete = s.value == "yes";
        } else if (s.key == "option" && !s.value.empty()) {
            setup.options.push_back(s.value);
        } else if ((s.key == "controller" || s.key == "model") && !s.value.empty() &&
                   s.value.size() <= 8) {
            (s.key == "controller" ? setup.controller : setup.model) = s.value;
        } else if (s.key == "file" && s.value.find(' ') != std::string::npos) {
            // The last blank starts the host file name and the first blank ends the Windows path,
            // so several blanks between them do no harm but neither name can contain one.
            // "C:\A.GCD   a.gcd" gives "C:\A.GCD" and "a.gcd".
            const std::size_t blank = s.value.rfind(' ');
            const std::string from = std::filesystem::path(path).parent_path().string() + "/" +
                                     s.value.substr(blank + 1);
            if (!std::filesystem::exists(from)) {
                error = where + from + " does not exist";
                return false;
            }
            setup.files.emplace_back(s.value.substr(0, s.value.find(' ')),
                                     testsupport::golden::readFile(from));
        } else if (s.key == "exit") {
            exitCode = std::atoi(s.value.c_str());
        } else if (s.key == "message") {
            messages.push_back(s.value);
        } else {
            error = where + "unknown set-up \"" + s.key + " " + s.value + "\"";
            return false;
        }
    }
    return true;
}

UnfoldRun::UnfoldRun() {
    // Names the same folder as kPerm, without the drive; the two must change together, because
    // prepare writes the machine file through kPerm.
    inst_.setMachine("File Path", "KTV9R_PERM", "\\KTV9R\\PERM\\");
    inst_.writeFile(kBin + "Kalder_list.dat", sampleFile("FMS/BIN/Kalder_list.dat"));
}

std::string UnfoldRun::gcdPath(const std::string& name) {
    return kInp + name + ".GCD";
}

std::string UnfoldRun::sourcePath(const std::string& name) {
    return kInp + name + ".SRC";
}

void UnfoldRun::prepare(const std::string& name, const std::string& program, const Setup& setup) {
    // The machine: its record and tools as the sample holds them, in the unit asked for.
    const std::string par = sampleFile("PERM/" + setup.machine + ".PAR");
    EXPECT_GE(par.size(), sizeof(_machine)) << "no sample machine " << setup.machine;
    _machine machine{};
    // The expectation above does not end the function, so the copy is bounded by the file's size;
    // a short file leaves the rest of the record zero.
    std::memcpy(&machine, par.data(), std::min(par.size(), sizeof machine));
    // Only the unit letters change; the sample's dimensions are not converted.
    if (setup.inch)
        std::memcpy(machine.unit, "ENGL", 4);
    if (setup.controller) {
        // Cleared first so that a shorter text leaves no tail of the sample's. The copy takes the
        // text's whole length, which must fit the field; readSetup admits 1 to 8 bytes.
        std::memset(machine.controller, 0, sizeof machine.controller);
        std::memcpy(machine.controller, setup.controller->data(), setup.controller->size());
    }
    if (setup.model) {
        std::memset(machine.model, 0, sizeof machine.model);
        std::memcpy(machine.model, setup.model->data(), setup.model->size());
    }
    // The changed record is laid over the original bytes, which keeps the tools that follow it in
    // the file.
    std::string parBytes = par;
    std::memcpy(parBytes.data(), &machine, std::min(par.size(), sizeof machine));
    if (setup.writeMachineFile)
        inst_.writeFile(kPerm + setup.machine + ".PAR", parBytes);
    if (setup.singleHits)
        inst_.writeFile(kPerm + "SINGHITS.FLG", *setup.singleHits);

    // The tool file: head, the machine record, every tool of the turret.
    std::vector<_tools> tools;
    // Tools follow the machine record directly. The loop ends before a partial record, and slots
    // with number 0 are dropped without counting towards the limit: numbers 1, 0, 3 give two
    // tools.
    for (std::size_t at = sizeof(_machine);
         at + sizeof(_tools) <= par.size() && tools.size() < kNsToolTableSize;
         at += sizeof(_tools)) {
        _tools t;
        std::memcpy(&t, par.data() + at, sizeof t);
        if (t.tool_no != 0)
            tools.push_back(t);
    }
    NsGmtHead head{};
    // Must come before the toolFileUnit override, which it would otherwise undo. The override
    // touches the head alone, so head and machine record can then disagree on the unit.
    std::memcpy(reinterpret_cast<unsigned char*>(&head) + offsetof(NsGmtHead, unit), machine.unit,
                4);
    if (setup.toolFileUnit)
        head.unit = *setup.toolFileUnit;
    head.multi_part_kind = setup.kind;
    head.block_delete = setup.blockDelete ? 'Y' : 'N';
    // Taken from the filtered list, so it matches the records appended below.
    head.tool_count = static_cast<std::int16_t>(tools.size());
    std::memcpy(head.machine_name, machine.machine_name, sizeof head.machine_name);
    std::string gmt = fixtures::bytesOf(head) + fixtures::bytesOf(machine);
    for (const _tools& t : tools)
        gmt += fixtures::bytesOf(t);
    if (setup.writeToolFile)
        inst_.writeFile(kInp + name + ".GMT", gmt);
    inst_.writeFile(gcdPath(name), program);
    for (const auto& [winPath, bytes] : setup.files)
        inst_.writeFile(winPath, bytes);
}

Result UnfoldRun::convert(const std::string& name, const std::string& program, const Setup& setup,
                          const std::string& argument2) {
    prepare(name, program, setup);
    // The second argument is independent of the tool file prepare wrote as <name>.GMT; by default
    // it names another file.
    std::vector<std::string> args = {gcdPath(name), argument2, sourcePath(name)};
    args.insert(args.end(), setup.options.begin(), setup.options.end());
    Result result;
    result.run = run(args);
    // Left unset when there is no source, which a test can tell from an empty one.
    if (inst_.fileExists(sourcePath(name)))
        result.source = inst_.readFile(sourcePath(name));
    return result;
}

testsupport::RunResult UnfoldRun::run(const std::vector<std::string>& args) {
    testsupport::RunOptions options;
    options.args = args;
    options.env = inst_.environment();
    // The program starts in the folder where the constructor put Kalder_list.dat.
    options.cwd = inst_.host(kBin);
    return testsupport::runProgram(testsupport::builtProgram("NcUnfold"), options);
}

std::string sourceInvariantProblem(const std::string& bytes) {
    if (bytes.size() < sizeof(NsSourceHead))
        return "the file is shorter than its head";
    NsSourceHead head;
    std::memcpy(&head, bytes.data(), sizeof head);
    int nonEmpty = 0;
    std::size_t lines = 0;
    for (int b = 0; b < 100; ++b) {
        nonEmpty += head.line_count[b] != 0;
        lines += head.line_count[b];
    }
    if (head.block_count != nonEmpty)
        return "head bytes 0-1 hold " + std::to_string(head.block_count) + ", the blocks with " +
               "lines are " + std::to_string(nonEmpty);
    // The shared readers work on a file, so the bytes go to a temporary one, closed before it is
    // opened for reading.
    testsupport::TempFolder folder;
    const std::string path = folder.path() + "/check.src";
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    FILE* stream = nullptr;
    NsSourceHead read{};
    // The host path is read as it is: "Z:" maps the host root.
    if (sReadSourceHeader(stream, read, "Z:" + path) != 0)
        return "sReadSourceHeader refuses the file";
    unsigned char line[kNsSourceLineMax];
    std::string problem;
    // Stops at the first failure but still reaches the fclose below. Bytes after the last counted
    // line are not examined.
    for (std::size_t i = 0; i < lines && problem.empty(); ++i)
        if (sReadSourceCode(line, stream) == 0)
            problem = "counted line " + std::to_string(i + 1) + " does not read back";
    std::fclose(stream);
    return problem;
}

} // namespace unfoldtest
