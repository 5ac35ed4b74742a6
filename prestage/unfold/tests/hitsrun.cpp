// GcdToHits runs in an installation of their own, with a punch machine built field by field.
#include "prestage/unfold/tests/hitsrun.h"

#include "datalib/nsmachine.h"
#include "datalib/tools/sourceform.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/golden.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace hitstest {
namespace {

// The trailing backslash matters, since file names are appended to these folders directly.
const std::string kInp = "C:\\KTV9R\\INP\\";
const std::string kBin = "C:\\KTV9R\\FMS\\BIN\\";

// The punch machine: round, rectangular and square tools, tool 20 its index tool.
fixtures::MachineDesc punchMachine(const Setup& setup) {
    fixtures::MachineDesc desc;
    desc.name = "PUNCH1";
    // The model is what makes a machine a KALDER one: KD2510 has to be on the Kalder_list.dat that
    // the constructor installs, and XJ1000 has to be absent from it.
    desc.model = setup.kalder ? "KD2510" : "XJ1000";
    desc.unit = setup.inch ? 'E' : 'M';
    desc.controller = "0";
    // Tool 20 is named here and also carries the 'A' mark in its own entry below; change both
    // together.
    desc.autoIndex1 = 20;
    desc.tools = {fixtures::tool(1, 'A', "RO", 10.0),
                  fixtures::tool(2, 'B', "RE", 30.0, 6.0),
                  fixtures::tool(3, 'B', "SQ", 10.0, 10.0),
                  fixtures::tool(8, 'A', "RO", 8.0),
                  fixtures::tool(14, 'A', "RO", 14.0),
                  fixtures::tool(16, 'A', "RO", 16.0),
                  fixtures::tool(20, 'C', "RE", 20.0, 5.0, 0.0, 'A'),
                  fixtures::tool(27, 'A', "RO", 27.0)};
    return desc;
}

// Adds the fields that are set on the record rather than through the description. The constructor
// and addPart both build their record here, so NST.PR and the tool files hold the same machine for
// one Setup.
_machine machineOf(const Setup& setup, const fixtures::MachineDesc& desc) {
    _machine m = fixtures::machineRecord(desc);
    m.max_pitch = setup.maxPitch;
    m.reserved_tools = setup.specialToolM ? 'Y' : 0;
    m.macro_capacity = 4000;
    return m;
}

// GCODE.ERR: record n holds error n's text after its length byte.
std::string gcodeErr() {
    // Each record is 81 bytes, a length byte and up to 80 characters, so error 324 starts at byte
    // 26244 of 32400. A number passed to put must stay below 400 and its text within 80
    // characters, or it would run into the next record. Records left alone have length 0.
    std::string bytes(400 * 81, '\0');
    auto put = [&bytes](int n, const std::string& text) {
        bytes[81 * n] = static_cast<char>(text.size());
        bytes.replace(81 * n + 1, text.size(), text);
    };
    put(3, "Value out of range");
    put(4, "Marking code wrong");
    put(5, "Word missing");
    put(10, "Code not allowed on this machine");
    put(144, "M code or tool change in M12 mode");
    put(147, "Pitch too long");
    put(184, "Line memory number out of range");
    put(307, "No tool for the hit");
    put(320, "Line memory empty");
    put(324, "C word on a tool without index");
    return bytes;
}

} // namespace

// Keys that do not occur leave setup and exitCode as the caller set them, so the caller chooses
// the defaults; messages are appended. On false, error says why, and the settings before the bad
// one have already been applied.
bool readSetup(const std::string& path, Setup& setup, int& exitCode,
               std::vector<std::string>& messages, std::string& error) {
    std::vector<testsupport::golden::Setting> settings;
    if (!testsupport::golden::readSettings(path, settings, error))
        return false;
    for (const auto& s : settings) {
        // The value is part of the condition here and for the yes keys, so "unit cm" or "kalder
        // no" falls through to the unknown set-up error instead of being ignored.
        if (s.key == "unit" && (s.value == "mm" || s.value == "inch")) {
            setup.inch = s.value == "inch";
        } else if (s.key == "kalder" && s.value == "yes") {
            setup.kalder = true;
        } else if (s.key == "special-tool" && s.value == "yes") {
            setup.specialToolM = true;
        } else if (s.key == "max-pitch") {
            setup.maxPitch = std::atoi(s.value.c_str());
        } else if (s.key == "unloader") {
            setup.unloader = static_cast<std::uint8_t>(std::atoi(s.value.c_str()));
        } else if (s.key == "wheel") {
            // This key may be repeated, as may arg, file and message; each occurrence adds one
            // entry in file order.
            setup.wheelCodes.push_back(std::atoi(s.value.c_str()));
        } else if (s.key == "arg") {
            setup.args.push_back(s.value);
        } else if (s.key == "file" && s.value.find(' ') != std::string::npos) {
            // The Windows path ends at the first space and so cannot contain one. The name after
            // the last space is looked up beside the set-up file: "C:\A.DAT a.dat" installs the
            // case's own a.dat as C:\A.DAT.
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

HitsRun::HitsRun(const Setup& setup) : setup_(setup) {
    inst_.setMachine("File Path", "KTV9R_PERM", "\\KTV9R\\PERM\\");
    inst_.writeFile(kBin + "Kalder_list.dat",
                    testsupport::golden::readFile(NST_SOURCE_DIR "/samples/lists/Kalder_list.dat"));
    const fixtures::MachineDesc desc = punchMachine(setup);
    const _machine machine = machineOf(setup, desc);
    // The tool records followed by the offset data form one block, which ends both NST.PR and the
    // PAR file.
    std::string tools;
    for (const _tools& t : fixtures::toolRecords(desc))
        tools += fixtures::bytesOf(t);
    tools += fixtures::bytesOf(fixtures::offsetData());
    inst_.writeFile(inst_.folder("FMS_DATA") + "NST.PR",
                    fixtures::bytesOf(NsNstPrHead{}) + fixtures::bytesOf(machine) + tools);
    // The PAR file gets a copy, so its index tool and model can differ while NST.PR keeps the
    // original. Unlike NST.PR, it has no head before the machine record.
    _machine parMachine = machine;
    parMachine.auto_index1 = setup.parAutoIndex;
    if (!setup.parModel.empty()) {
        // Only the given characters are replaced, at most the field's size; the bytes after a
        // shorter model stay as they were.
        std::memcpy(parMachine.model, setup.parModel.data(),
                    std::min(setup.parModel.size(), sizeof parMachine.model));
    }
    inst_.writeFile("C:\\KTV9R\\PERM\\PUNCH1.PAR", fixtures::bytesOf(parMachine) + tools);
    NsSetupRecord config = fixtures::setupRecord();
    config.unloader = setup.unloader;
    config.wkt_tool_change = setup.currentMachine;
    fixtures::writeSetup(inst_, config);
    inst_.writeFile(kBin + "NSTERROR.MSG",
                    testsupport::golden::readFile(NST_SOURCE_DIR "/samples/messages/NSTERROR.MSG"));
    inst_.writeFile("C:\\KTV9R\\BIN\\GCODE.ERR", gcodeErr());
    // One "code,WHEEL" line per code follows the version line; without wheel codes the list holds
    // the version line alone.
    std::string wheel = "*VERSION 1.00\n";
    for (int code : setup.wheelCodes)
        wheel += std::to_string(code) + ",WHEEL\n";
    inst_.writeFile(inst_.folder("FMS_DATA") + "McodeList.dat", wheel);
    inst_.writeFile(inst_.folder("FMS_DATA") + "WheelToolMcodeNotCancel.dat",
                    "*VERSION 1.00\n12\n13\n100\n101\n");
    inst_.writeFile(inst_.folder("FMS_DATA") + "FileNameList.txt", "Short\tLong\n");
    inst_.writeFile(inst_.folder("FMS_DATA") + "FileNameListFiller.txt", "Short\tLong\n");
    // No tool is reassigned unless a test says so.
    inst_.writeFile(inst_.folder("FMS_DATA") + "TOOLASIN.DAT", "");
    // Written last, so that a case's file replaces a default one of the same path.
    for (const auto& [winPath, bytes] : setup.files)
        inst_.writeFile(winPath, bytes);
}

std::string HitsRun::partPath(const std::string& name) {
    return kInp + name;
}

std::string HitsRun::prcPath(const std::string& name) const {
    return inst_.folder("FMS_TEMP") + name + ".PRC";
}

void HitsRun::addPart(const std::string& name, const std::string& program) {
    const fixtures::MachineDesc desc = punchMachine(setup_);
    NsGmtHead head = fixtures::gmtHead(desc);
    // Only the head's unit changes. The machine record copied in below keeps the set-up's unit,
    // which is how a test gets a tool file that disagrees with its machine.
    if (setup_.toolFileUnit)
        head.unit = *setup_.toolFileUnit;
    head.multi_part_kind = '0';
    head.block_delete = 'N';
    const _machine machine = machineOf(setup_, desc);
    // The copy below relies on the machine record following the head directly. It brings in the
    // values set by machineOf, such as the largest pitch.
    std::string bytes = fixtures::gmtBytes(head, desc);
    // The tool file carries the same machine record as the machine files.
    std::memcpy(bytes.data() + sizeof head, &machine, sizeof machine);
    inst_.writeFile(partPath(name) + ".GMT", bytes);
    inst_.writeFile(partPath(name) + ".GCD", program);
}

// Writes the whole list anew, records back to back without a head. Entries need no part behind
// them, so a test can list a missing one.
void HitsRun::writeList(const std::vector<Entry>& entries) {
    std::string bytes;
    for (const Entry& e : entries) {
        NsSrcListRecord record{};
        // A name with a backslash is taken as a full path, any other as a part of the input
        // folder.
        const std::string path = e.name.find('\\') == std::string::npos ? partPath(e.name) : e.name;
        // The record starts zeroed and the last byte is never written, so even a path that is cut
        // stays terminated.
        std::memcpy(record.source_path, path.data(),
                    std::min(path.size(), sizeof record.source_path - 1));
        record.kind = e.kind;
        record.rotation_index = static_cast<std::int8_t>(e.rotation);
        bytes += fixtures::bytesOf(record);
    }
    inst_.writeFile(inst_.folder("FMS_TEMP") + "NSTSRLST.DAT", bytes);
}

testsupport::RunResult HitsRun::run() {
    testsupport::RunOptions options;
    options.args = setup_.args;
    options.env = inst_.environment();
    // The program starts in the BIN folder, where the constructor put Kalder_list.dat and
    // NSTERROR.MSG.
    options.cwd = inst_.host(kBin);
    return testsupport::runProgram(testsupport::builtProgram("GcdToHits"), options);
}

// No value means that no hit list exists, which tests tell apart from an empty one.
std::optional<std::string> HitsRun::prc(const std::string& name) const {
    if (!inst_.fileExists(prcPath(name)))
        return std::nullopt;
    return inst_.readFile(prcPath(name));
}

// Uses the same formatter as the converter's golden suite, so the expected.txt files of both
// suites share one notation.
std::string readable(const std::string& bytes) {
    std::string text;
    sourceform::format(bytes, text);
    return text;
}

} // namespace hitstest
