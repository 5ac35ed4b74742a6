// A generator job in a fresh installation.
#include "ncgen/tests/genjob.h"

#include "ncgen/tests/slottables.h"

#include "ncgen/core/partfile.h"

#include "datalib/tools/sourceform.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/gmtdescription.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/textlists.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace genjob {
namespace {

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

bool setFnConf(NsFnConfRecord& r, const std::string& name, long value) {
    const auto byte = [&](std::uint8_t& field) { field = static_cast<std::uint8_t>(value); };
    if (name == "manual_unload")
        byte(r.manual_unload);
    else if (name == "kz_type")
        byte(r.kz_type);
    else if (name == "arc_ij")
        byte(r.arc_ij);
    else if (name == "use_cut_condition")
        byte(r.use_cut_condition);
    else if (name == "arc_ij_2")
        byte(r.arc_ij_2);
    else if (name == "use_cut_condition_2")
        byte(r.use_cut_condition_2);
    else if (name == "laser_station")
        r.laser_station = static_cast<std::int16_t>(value);
    else if (name == "sheet_return_x")
        r.sheet_return_x = static_cast<std::int32_t>(value);
    else if (name == "sheet_return_y")
        r.sheet_return_y = static_cast<std::int32_t>(value);
    else
        return false;
    return true;
}

bool setSetup(NsSetupRecord& r, const std::string& name, long value) {
    const auto v = static_cast<std::uint8_t>(value);
    if (name == "loader")
        r.loader = v;
    else if (name == "unloader")
        r.unloader = v;
    else if (name == "nest_type")
        r.nest_type = v;
    else if (name == "wkt_tool_change")
        r.wkt_tool_change = v;
    else if (name == "legacy_flags")
        r.legacy_flags = v;
    else
        return false;
    return true;
}

} // namespace

Job::Job() = default;

std::string Job::expand(const std::string& text) const {
    std::string out = replaceAll(text, "%JOB%", kJob);
    out = replaceAll(out, "%FMS_DATA%", inst_.folder("FMS_DATA"));
    out = replaceAll(out, "%FMS_BIN%", inst_.folder("FMS_BIN"));
    out = replaceAll(out, "%KTV9R%", inst_.folder("KTV9R"));
    return out;
}

std::vector<std::string> arguments(const Job& job, const std::string& argumentLine) {
    std::istringstream in(job.expand(argumentLine));
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

bool Job::prepare(const std::string& sourceForm, const std::string& gmtDescription,
                  const std::string& setupText, std::string& error) {
    NsSetupRecord setup = fixtures::setupRecord();
    NsFnConfRecord fnconf = fixtures::fnConfRecord();
    NsNstPrHead nstPrHead{};
    std::string kalderList = "*KALDER MACHINE LIST\r\n";
    std::vector<std::string> dataFiles;
    std::vector<std::string> spTools;
    std::string slotRecords;
    std::vector<std::pair<std::int32_t, std::int16_t>> pitchRows;
    bool noSetup = false, noNstPr = false, noSource = false, noGmt = false;
    long sourceCut = -1, gmtCut = -1;
    std::vector<fixtures::RealOutputEntry> realOutput;
    std::string mcodeRecords;
    std::vector<std::pair<long, long>> sourcePatches, gmtPatches;

    std::istringstream in(setupText);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t'))
            line.pop_back();
        std::istringstream words(line);
        std::string key;
        if (!(words >> key))
            continue;
        std::string rest;
        std::getline(words, rest);
        rest.erase(0, rest.find_first_not_of(" \t"));
        std::istringstream values(rest);
        std::string name;
        long a = 0, b = 0;
        const auto bad = [&] {
            error = "set-up line " + std::to_string(lineNo) + ": " + line;
            return false;
        };
        if (key == "setup") {
            if (!(values >> name >> a) || !setSetup(setup, name, a))
                return bad();
        } else if (key == "fnconf") {
            if (!(values >> name >> a) || !setFnConf(fnconf, name, a))
                return bad();
        } else if (key == "option" || key == "file_path") {
            const std::size_t eq = rest.find('=');
            if (eq == std::string::npos)
                return bad();
            inst_.setMachine(key == "option" ? "Option" : "File Path", rest.substr(0, eq),
                             rest.substr(eq + 1));
        } else if (key == "kalder_list") {
            kalderList += rest + "\r\n";
        } else if (key == "data_file") {
            dataFiles.push_back(rest);
        } else if (key == "slot_kal") {
            double thickness = 0, pitch = 0, maxLength = 0;
            std::string slot, material;
            if (!(values >> slot >> material >> thickness >> pitch >> maxLength))
                return bad();
            slotRecords +=
                slottables::slotRecord(slot.c_str(), {{material.c_str(),
                                                       {fixtures::thousandths(thickness)},
                                                       {fixtures::thousandths(pitch)},
                                                       {fixtures::thousandths(maxLength)}}});
        } else if (key == "pitch_kal") {
            double pitch = 0;
            if (!(values >> pitch >> a))
                return bad();
            pitchRows.emplace_back(fixtures::thousandths(pitch), static_cast<std::int16_t>(a));
        } else if (key == "mcode_kal") {
            std::string digits, flag;
            if (!(values >> name >> digits >> flag) || name.size() > 10 || digits.size() != 3)
                return bad();
            McodeKalRecord record{};
            std::memset(record.sp_name, ' ', sizeof record.sp_name);
            std::memcpy(record.sp_name, name.data(), name.size());
            std::memcpy(record.mcode_digits, digits.data(), 3);
            record.auto_index_flag = flag[0];
            mcodeRecords += fixtures::bytesOf(record);
        } else if (key == "sp_tool" && !rest.empty()) {
            char number[16];
            std::snprintf(number, sizeof number, "?%03d*", static_cast<int>(spTools.size()) + 1);
            spTools.push_back(number + rest);
        } else if (key == "real_output" && (values >> name) && !rest.empty()) {
            std::string text;
            std::getline(values, text);
            text.erase(0, text.find_first_not_of(" \t"));
            realOutput.push_back({name, "C:\\OUT", text});
        } else if (key == "batch") {
            nstPrHead.batch = 1;
        } else if (key == "no_setup") {
            noSetup = true;
        } else if (key == "no_nstpr") {
            noNstPr = true;
        } else if (key == "no_source") {
            noSource = true;
        } else if (key == "no_gmt") {
            noGmt = true;
        } else if (key == "source_cut" && (values >> a)) {
            sourceCut = a;
        } else if (key == "gmt_cut" && (values >> a)) {
            gmtCut = a;
        } else if (key == "source_patch" && (values >> a >> b)) {
            sourcePatches.emplace_back(a, b);
        } else if (key == "gmt_patch16" && (values >> a >> b)) {
            gmtPatches.emplace_back(a, b);
        } else {
            return bad();
        }
    }

    NsGmtFile gmt;
    if (!fixtures::parseGmtDescription(gmtDescription, gmt, error))
        return false;
    std::string source;
    if (!sourceform::parse(sourceForm, source, error))
        return false;

    std::string gmtBytes = fixtures::gmtFileBytes(gmt);
    for (const auto& [offset, value] : gmtPatches) {
        const auto v = static_cast<std::int16_t>(value);
        if (offset < 0 || static_cast<std::size_t>(offset) + 2 > gmtBytes.size())
            return (error = "gmt_patch16 outside the file", false);
        std::memcpy(gmtBytes.data() + offset, &v, sizeof v);
    }
    if (gmtCut >= 0)
        gmtBytes.resize(std::min<std::size_t>(gmtBytes.size(), static_cast<std::size_t>(gmtCut)));
    for (const auto& [offset, value] : sourcePatches) {
        if (offset < 0 || static_cast<std::size_t>(offset) >= source.size())
            return (error = "source_patch outside the file", false);
        source[static_cast<std::size_t>(offset)] = static_cast<char>(value);
    }
    if (sourceCut >= 0)
        source.resize(std::min<std::size_t>(source.size(), static_cast<std::size_t>(sourceCut)));

    const std::string job = kJob;
    if (!noGmt)
        inst_.writeFile(job + ".GMT", gmtBytes);
    if (!noSource)
        inst_.writeFile(job + ".SRC", source);
    if (!noSetup)
        fixtures::writeSetup(inst_, setup);
    fixtures::writeFnConf(inst_, fnconf);
    inst_.writeFile(inst_.folder("FMS_BIN") + "Kalder_list.dat",
                    kalderList + "*END KALDER MACHINE LIST\r\n");
    for (const std::string& name : dataFiles)
        inst_.writeFile(inst_.folder("FMS_DATA") + name, "");
    const std::string perm = inst_.folder("KTV9R") + "\\PERM\\";
    if (!slotRecords.empty())
        inst_.writeFile(perm + "SLOT.KAL", slotRecords);
    if (!mcodeRecords.empty()) {
        // The table always holds 99 records; those not given are empty.
        while (mcodeRecords.size() < 99 * sizeof(McodeKalRecord))
            mcodeRecords += fixtures::bytesOf(McodeKalRecord{});
        inst_.writeFile(perm + "MCODE.KAL", mcodeRecords);
    }
    if (!pitchRows.empty())
        inst_.writeFile(perm + "PITCH.KAL", slottables::pitchTable(pitchRows));
    if (!spTools.empty())
        inst_.writeFile(inst_.folder("FMS_TEMP") + "SpToolNameList.txt",
                        fixtures::countedList(spTools));
    if (!realOutput.empty())
        inst_.writeFile(inst_.folder("FMS_TEMP") + "RealOutput.dat",
                        fixtures::realOutputList(realOutput));
    if (!noNstPr) {
        // The current machine: the job's machine record and tools, empty stations after them.
        std::string nstPr = fixtures::bytesOf(nstPrHead) + fixtures::bytesOf(gmt.machine);
        const int records = NsStationRecordCount(gmt.machine);
        for (int i = 0; i < records; ++i)
            nstPr += fixtures::bytesOf(i < static_cast<int>(gmt.tools.size())
                                           ? gmt.tools[static_cast<std::size_t>(i)]
                                           : _tools{});
        nstPr += fixtures::bytesOf(NsOffsetData{});
        inst_.writeFile(inst_.folder("FMS_DATA") + "NST.PR", nstPr);
    }
    return true;
}

Result Job::run(const std::string& program, const std::string& argumentLine) {
    testsupport::RunOptions options;
    options.args = arguments(*this, argumentLine);
    options.env = inst_.environment();
    Result result;
    result.run = testsupport::runProgram(testsupport::builtProgram(program), options);
    const std::string gcd = std::string(kJob) + ".GCD";
    result.gcdExists = inst_.fileExists(gcd);
    if (result.gcdExists)
        result.gcd = inst_.readFile(gcd);
    return result;
}

} // namespace genjob
