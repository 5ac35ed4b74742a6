// A generator job in a fresh installation.
#include "ncgen/tests/genjob.h"

#include "ncgen/tests/slottables.h"

#include "ncgen/core/partfile.h"

#include "datalib/tools/sourceform.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/gmtdescription.h"
#include "testsupport/fixtures/laserfiles.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/textlists.h"

#include "platform/nstsettings/nstsettings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

namespace genjob {
namespace {

// Turns a few texts into the files of a generator job, then runs a program on them. prepare first
// gathers the set-up lines into local records and tables, then parses the machine description and
// the source form, patches and cuts their bytes, and writes the files last. Machine settings are
// the exception: they change while the lines are read. run comes after prepare; it expands the
// argument line, starts the program and picks up the NC text. The helpers above the Job methods
// each handle one kind of set-up line or the laser tables.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not expanded again. The searched text must not be empty, as an empty string is found
    // at every position.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

bool setFnConf(NsFnConfRecord& r, const std::string& name, long value) {
    // Keeps the low eight bits only: 256 is stored as 0 and -1 as 255.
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
    else if (name == "shuttle_m707")
        byte(r.shuttle_m707);
    else if (name == "sub_program_mode")
        byte(r.sub_program_mode);
    else if (name == "sub_program_seq")
        byte(r.sub_program_seq);
    else if (name == "edge_detect")
        byte(r.edge_detect);
    else if (name == "edge_mode")
        byte(r.edge_mode);
    else if (name.rfind("edge_value", 0) == 0 && name.size() == 11 && name[10] >= '1' &&
             name[10] <= '7') {
        // The condition has limited the last character to 1 to 7, so the index stays within 0 to
        // 6: "edge_value3" gives '3' - '1' = 2, the third pointer.
        std::int32_t* values[] = {&r.edge_value1, &r.edge_value2, &r.edge_value3, &r.edge_value4,
                                  &r.edge_value5, &r.edge_value6, &r.edge_value7};
        *values[name[10] - '1'] = static_cast<std::int32_t>(value);
    } else
        return false;
    return true;
}

// False for a name it does not know, which makes prepare refuse the set-up line. Values are cut to
// one byte as in setFnConf.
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
    else if (name == "laser_code_flags")
        r.laser_code_flags = v;
    else
        return false;
    return true;
}

// The laser condition tables of a job: each file's records in the order the set-up names them.
struct TableRecord {
    std::string material;
    // In thousandths, so that records are matched by whole numbers and not by comparing doubles.
    std::int32_t thickness = 0;
    std::string bytes; // the whole record
};

struct LaserTables {
    std::map<std::string, std::string> tb2;                        // file name -> bytes
    std::map<std::string, std::vector<TableRecord>> toolParameter; // .TL1 / .TL3 file name
    // Applied by writeLaserTables after the file bytes are complete, so a cut may stand before the
    // lines that fill its table.
    std::vector<std::pair<std::string, long>> cuts;                // file name -> length

    // The record of a material and thickness in a file, made when new.
    TableRecord& record(const std::string& file, const std::string& material,
                        std::int32_t thickness, const std::string& empty) {
        // A list searched in order rather than a map, because the order of the records is the
        // order in the file.
        std::vector<TableRecord>& records = toolParameter[file];
        for (TableRecord& r : records)
            if (r.material == material && r.thickness == thickness)
                return r;
        // The start bytes count only for a new record. One that exists keeps its bytes, which lets
        // several tl3 lines add their shapes to the same record.
        records.push_back({material, thickness, empty});
        // The reference points into the vector, so it holds only until the next record is added to
        // the same file.
        return records.back();
    }

    // The bytes of a .TL1/.TL3: its materials in the order they were first named.
    static std::string fileBytes(const std::vector<TableRecord>& records) {
        std::vector<fixtures::TlMaterial> materials;
        for (const TableRecord& r : records) {
            // Brings records of one material together even when their lines were apart: A 1.0, B
            // 1.0, A 2.0 become A with two records, then B with one.
            auto it =
                std::find_if(materials.begin(), materials.end(),
                             [&](const fixtures::TlMaterial& m) { return m.name == r.material; });
            if (it == materials.end())
                it = materials.insert(materials.end(), fixtures::TlMaterial{r.material, {}});
            it->records.push_back(r.bytes);
        }
        return fixtures::tlFileBytes(materials);
    }
};

// The file a table key writes: the machine's table ("@" standing for the machine name) or its
// template.
std::string tableFile(const std::string& key) {
    // The suffix has 9 characters. The size test comes first because for a short key such as "tl1"
    // the subtraction would wrap round and compare would throw.
    const bool templateFile = key.size() > 9 && key.compare(key.size() - 9, 9, "_template") == 0;
    const std::string kind = key.substr(0, 3);
    // The machine name is not known yet when a table line is read, since the machine description
    // is parsed after the set-up text. The "@" holds its place until writeLaserTables.
    if (!templateFile)
        return std::string("@.") + (kind == "tb2" ? "TB2" : kind == "tl1" ? "TL1" : "TL3");
    return kind == "tb2"   ? fixtures::kTb2Template
           : kind == "tl1" ? fixtures::kTl1Template
                           : fixtures::kTl3Template;
}

// A table key, parsed into the tables.
bool addTableLine(LaserTables& tables, const std::string& key, std::istringstream& values) {
    const std::string file = tableFile(key);
    if (key.rfind("tb2", 0) == 0) {
        double cutZ = 0, rapidZ = 0, corner = 90;
        long compensation = 0, condition = 0, a0 = 0;
        if (!(values >> cutZ >> rapidZ >> compensation >> condition))
            return false;
        // Both values may be left out. At the end of the line the extraction stops without
        // touching its variable, so a0 stays 0 and corner stays 90.
        values >> a0 >> corner;
        // Assigned, not added: a later line with the same key replaces the whole file.
        tables.tb2[file] = fixtures::tb2Bytes(
            fixtures::tb2Head(fixtures::thousandths(cutZ), fixtures::thousandths(rapidZ),
                              static_cast<std::int16_t>(compensation),
                              static_cast<std::int16_t>(condition), static_cast<std::int16_t>(a0)),
            fixtures::thousandths(corner));
        return true;
    }
    std::string material;
    double thickness = 0;
    if (!(values >> material >> thickness))
        return false;
    const std::int32_t t = fixtures::thousandths(thickness);
    if (key.rfind("tl1", 0) == 0) {
        std::string text;
        std::getline(values, text);
        // Blanks inside the text are kept. If nothing but blanks follows, the search gives npos
        // and erase empties the string.
        text.erase(0, text.find_first_not_of(" \t"));
        tables.record(file, material, t, "").bytes =
            fixtures::bytesOf(fixtures::tl1Record(t, text));
        return true;
    }
    int shape = 0;
    if (!(values >> shape) || shape < 0 || shape > 5)
        return false;
    std::vector<std::pair<std::int32_t, std::int16_t>> sizes;
    double size = 0;
    long condition = 0;
    // Reads size and condition in pairs until one is incomplete, so "3 1 5 2" gives two pairs and
    // a lone size at the end is dropped.
    while (values >> size >> condition)
        sizes.emplace_back(fixtures::thousandths(size), static_cast<std::int16_t>(condition));
    // Read, change and store back: the record of this material and thickness may already hold
    // another shape from an earlier line. The bytes are copied into a real record because a
    // string's buffer is not one. A new record starts with the full record length, which the copy
    // relies on.
    TableRecord& r = tables.record(file, material, t, fixtures::bytesOf(fixtures::tl3Record(t)));
    NsTl3Record record{};
    std::memcpy(&record, r.bytes.data(), sizeof record);
    fixtures::setTl3Shape(record, shape, sizes);
    r.bytes = fixtures::bytesOf(record);
    // A line without a single pair is refused. The record made above does no harm then, because
    // prepare stops and writes no tables.
    return !sizes.empty();
}

// Writes the tables into a parameter folder, named by the machine name of the head.
void writeLaserTables(const testsupport::Installation& inst, const LaserTables& tables,
                      std::string machine, const std::string& folder) {
    // The name comes from a record field and may be filled up with blanks, which would otherwise
    // end up in the file names.
    while (!machine.empty() && machine.back() == ' ')
        machine.pop_back();
    // Only the "@" is replaced and the dot stays: for a machine ABC, "@.TB2" becomes "ABC.TB2".
    // Template names pass unchanged.
    const auto named = [&](std::string file) {
        if (file.rfind("@.", 0) == 0)
            file = machine + file.substr(1);
        return file;
    };
    // All files are gathered under their final names first, so that the cuts below can find them
    // whichever table they came from.
    std::map<std::string, std::string> files;
    for (const auto& [file, bytes] : tables.tb2)
        files[named(file)] = bytes;
    for (const auto& [file, records] : tables.toolParameter)
        files[named(file)] = LaserTables::fileBytes(records);
    for (const auto& [name, length] : tables.cuts) {
        // A cut names the machine's table by its extension, a template by its name.
        const std::string file = name.size() == 3 ? machine + "." + name : name;
        // A cut can only shorten. One that names no file of the job, is negative or is not below
        // the file's length changes nothing; without the length test resize would fill the file up
        // with zero bytes.
        auto it = files.find(file);
        if (it != files.end() && length >= 0 &&
            static_cast<std::size_t>(length) < it->second.size())
            it->second.resize(static_cast<std::size_t>(length));
    }
    for (const auto& [file, bytes] : files)
        inst.writeFile(folder + file, bytes);
}

} // namespace

Job::Job(JobFiles files) : files_(files) {}

// The steps run one after another on the same text, so a mark inside a folder name put in by an
// earlier step would be expanded too. expectBadRun uses this for the expected message as well, so
// that a case can name folders of the installation.
std::string Job::expand(const std::string& text) const {
    std::string out = replaceAll(text, "%JOB%", kJob);
    out = replaceAll(out, "%FMS_DATA%", inst_.folder("FMS_DATA"));
    out = replaceAll(out, "%FMS_BIN%", inst_.folder("FMS_BIN"));
    out = replaceAll(out, "%KTV9R%", inst_.folder("KTV9R"));
    return out;
}

// Expands first and splits at white space afterwards, so "/nest %JOB% 7" gives three arguments as
// long as the job name has no blank. Quotes have no meaning here.
std::vector<std::string> arguments(const Job& job, const std::string& argumentLine) {
    std::istringstream in(job.expand(argumentLine));
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

bool Job::prepare(const std::string& sourceForm, const std::string& gmtDescription,
                  const std::string& setupText, std::string& error) {
    // The records start from the fixtures' defaults, and the set-up lines change only the fields
    // they name.
    NsSetupRecord setup = fixtures::setupRecord();
    NsFnConfRecord fnconf = fixtures::fnConfRecord();
    NsNstPrHead nstPrHead{};
    std::string kalderList = "*KALDER MACHINE LIST\r\n";
    std::vector<std::string> dataFiles;
    std::vector<std::string> spTools;
    std::string slotRecords;
    std::vector<std::pair<std::int32_t, std::int16_t>> pitchRows;
    bool noSetup = false, noNstPr = false, noSource = false, noGmt = false, noFnConf = false;
    // -1 means no cut, because 0 is a real length and gives an empty file.
    long sourceCut = -1, gmtCut = -1, nstPrCut = -1, fnConfCut = -1;
    std::vector<fixtures::RealOutputEntry> realOutput;
    std::string mcodeRecords;
    std::vector<std::pair<long, long>> sourcePatches, gmtPatches;
    LaserTables laserTables;
    bool batch = false;
    std::string csubnumb;
    // Kept apart from the bytes, since an empty CSUBNUMB.DAT is a case of its own: csubnumb_bytes
    // without any pair asks for it.
    bool haveCsubnumb = false;
    // The punch parameter folder, as an installation of the system names it.
    inst_.setMachine("File Path", kSavePunchSetting, kSavePunchFolder);

    std::istringstream in(setupText);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        // Counts blank and comment lines too, so that the number in an error is that of the text.
        ++lineNo;
        // A '#' starts a comment anywhere in the line, so no value can contain one.
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        // The carriage return goes too. In a text with CR LF line ends it would otherwise stick to
        // the last value, for example to a file name.
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t'))
            line.pop_back();
        std::istringstream words(line);
        std::string key;
        if (!(words >> key))
            continue;
        // The same text is kept twice: rest with its inner blanks for names and free text, and
        // values for reading word by word.
        std::string rest;
        std::getline(words, rest);
        rest.erase(0, rest.find_first_not_of(" \t"));
        std::istringstream values(rest);
        std::string name;
        long a = 0, b = 0;
        // Returns false itself, so that a branch can set the message and leave prepare in one
        // statement.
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
            // Split at the first '=', so the value may hold further ones. Blanks around it are not
            // removed and belong to the name or the value.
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
            // Each line makes a slot record of its own with one material and one thickness; two
            // lines for the same slot are not merged.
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
            // The two length tests bound the copies below. A word that was read has at least one
            // character, so flag[0] is always there.
            if (!(values >> name >> digits >> flag) || name.size() > 10 || digits.size() != 3)
                return bad();
            McodeKalRecord record{};
            // Shorter names are filled up with blanks, not zero bytes.
            std::memset(record.sp_name, ' ', sizeof record.sp_name);
            std::memcpy(record.sp_name, name.data(), name.size());
            std::memcpy(record.mcode_digits, digits.data(), 3);
            record.auto_index_flag = flag[0];
            mcodeRecords += fixtures::bytesOf(record);
        } else if (key == "sp_tool" && !rest.empty()) {
            char number[16];
            // Numbered by position from 1: the second sp_tool line, with the text PUNCH, becomes
            // "?002*PUNCH".
            std::snprintf(number, sizeof number, "?%03d*", static_cast<int>(spTools.size()) + 1);
            spTools.push_back(number + rest);
        } else if (key == "real_output" && (values >> name) && !rest.empty()) {
            std::string text;
            std::getline(values, text);
            text.erase(0, text.find_first_not_of(" \t"));
            realOutput.push_back({name, "C:\\OUT", text});
        } else if (key == "batch") {
            // A batch job needs both the mark in the head of NST.PR and the BATPTRN.ERR file,
            // which is written further below.
            nstPrHead.batch = 1;
            batch = true;
        } else if (key == "tb2" || key == "tb2_template" || key == "tl1" || key == "tl1_template" ||
                   key == "tl3" || key == "tl3_template") {
            if (!addTableLine(laserTables, key, values))
                return bad();
        } else if (key == "table_cut" && (values >> name >> a)) {
            laserTables.cuts.emplace_back(name, a);
        } else if (key == "no_file_path" && !rest.empty()) {
            // Takes effect at once, like the option and file_path lines, so the order of these
            // lines counts.
            nstsettings::remove(nstsettings::Layer::Machine, "File Path", rest);
        } else if (key == "no_setup") {
            noSetup = true;
        } else if (key == "no_nstpr") {
            noNstPr = true;
        } else if (key == "no_source") {
            noSource = true;
        } else if (key == "no_gmt") {
            noGmt = true;
        } else if (key == "no_fnconf") {
            noFnConf = true;
        } else if (key == "nstpr_cut" && (values >> a)) {
            nstPrCut = a;
        } else if (key == "fnconf_cut" && (values >> a)) {
            fnConfCut = a;
        } else if (key == "csubnumb" && (values >> a)) {
            const std::int16_t base = static_cast<std::int16_t>(a);
            // The two bytes as they lie in memory; expectGoldenRun reads the number back in the
            // same way.
            csubnumb.assign(reinterpret_cast<const char*>(&base), sizeof base);
            haveCsubnumb = true;
        } else if (key == "csubnumb_bytes") {
            // Hex pairs: a file of another length than 2 bytes.
            csubnumb.clear();
            for (std::string hex; values >> hex;)
                csubnumb += static_cast<char>(std::stoi(hex, nullptr, 16));
            haveCsubnumb = true;
        } else if (key == "source_cut" && (values >> a)) {
            sourceCut = a;
        } else if (key == "gmt_cut" && (values >> a)) {
            gmtCut = a;
        } else if (key == "source_patch" && (values >> a >> b)) {
            sourcePatches.emplace_back(a, b);
        } else if (key == "gmt_patch16" && (values >> a >> b)) {
            gmtPatches.emplace_back(a, b);
        } else {
            // Reached by an unknown key, but also by a known one whose values are missing: several
            // conditions above include the reading, so "source_cut" without a number falls through
            // to here.
            return bad();
        }
    }

    NsGmtFile gmt;
    if (!fixtures::parseGmtDescription(gmtDescription, gmt, error))
        return false;
    std::string source;
    if (!sourceform::parse(sourceForm, source, error))
        return false;

    // Patches come before the cut, so their offsets count in the whole file. With 1000 bytes, a
    // patch at 600 and a cut to 500, the patch is accepted and then cut away.
    std::string gmtBytes = fixtures::gmtFileBytes(gmt);
    for (const auto& [offset, value] : gmtPatches) {
        const auto v = static_cast<std::int16_t>(value);
        // The sign is tested before the conversion, which would turn a negative offset into a huge
        // one. Two bytes must fit: in a file of 100 bytes offset 98 is the last one accepted.
        if (offset < 0 || static_cast<std::size_t>(offset) + 2 > gmtBytes.size())
            return (error = "gmt_patch16 outside the file", false);
        std::memcpy(gmtBytes.data() + offset, &v, sizeof v);
    }
    // The smaller of both lengths is taken, so a cut beyond the end does not lengthen the file.
    if (gmtCut >= 0)
        gmtBytes.resize(std::min<std::size_t>(gmtBytes.size(), static_cast<std::size_t>(gmtCut)));
    for (const auto& [offset, value] : sourcePatches) {
        if (offset < 0 || static_cast<std::size_t>(offset) >= source.size())
            return (error = "source_patch outside the file", false);
        // Replaces one byte with the low eight bits of the value, whereas a gmt patch writes two
        // bytes.
        source[static_cast<std::size_t>(offset)] = static_cast<char>(value);
    }
    if (sourceCut >= 0)
        source.resize(std::min<std::size_t>(source.size(), static_cast<std::size_t>(sourceCut)));

    const std::string job = kJob;
    // The no_ keys suppress only the writing. The machine description and the source form must
    // still parse, or prepare has already failed.
    if (!noGmt)
        inst_.writeFile(job + files_.part, gmtBytes);
    if (!noSource)
        inst_.writeFile(job + files_.source, source);
    if (!noSetup)
        fixtures::writeSetup(inst_, setup);
    if (!noFnConf) {
        std::string bytes = fixtures::fnConfBytes(fnconf);
        if (fnConfCut >= 0 && static_cast<std::size_t>(fnConfCut) < bytes.size())
            bytes.resize(static_cast<std::size_t>(fnConfCut));
        inst_.writeFile(inst_.folder("FMS_DATA") + "FNCONF.DAT", bytes);
    }
    if (haveCsubnumb)
        inst_.writeFile(inst_.folder("FMS_DATA") + "CSUBNUMB.DAT", csubnumb);
    // Written for every job; without kalder_list lines it holds just the opening and closing line.
    inst_.writeFile(inst_.folder("FMS_BIN") + "Kalder_list.dat",
                    kalderList + "*END KALDER MACHINE LIST\r\n");
    for (const std::string& name : dataFiles)
        inst_.writeFile(inst_.folder("FMS_DATA") + name, "");
    // The separator is added here, while the names of the FMS folders are joined to a file name
    // directly.
    const std::string perm = inst_.folder("KTV9R") + "\\PERM\\";
    // This table and the ones below exist only if the set-up text gave entries for them, so
    // without such lines a job runs with the file missing.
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
    // Zero bytes for the full number of slots, so the file has its final size before the run.
    if (batch)
        inst_.writeFile(inst_.folder("FMS_TEMP") + "BATPTRN.ERR",
                        std::string(sizeof(NsBatPtrnErrSlot) * kBatPtrnErrSlots, '\0'));
    // Compared as strings, because comparing the two character pointers would compare addresses.
    const bool laser = std::string(files_.part) == kLaserFiles.part;
    if (laser) {
        // The laser build copies the machine's tables from the templates when they are missing:
        // an installation has them, empty unless the set-up gives their records.
        const auto keep = [&](const std::string& file, std::string bytes) {
            // Leaves alone a file that the set-up text has given. The tb2 map also takes the TL1
            // and TL3 templates here, since it simply maps a file name to finished bytes and
            // writeLaserTables writes its entries under any name.
            if (!laserTables.tb2.count(file) && !laserTables.toolParameter.count(file))
                laserTables.tb2[file] = std::move(bytes);
        };
        keep(fixtures::kTb2Template, fixtures::tb2Bytes(fixtures::tb2Head(0, 0, 0, 1, 0)));
        keep(fixtures::kTl1Template, fixtures::tlFileBytes({}));
        keep(fixtures::kTl3Template, fixtures::tlFileBytes({}));
    }
    // Must follow the parsing, which supplies the machine name, and the defaults above. For a
    // punch job without table lines there is nothing to write.
    writeLaserTables(inst_, laserTables, nsfield::str(gmt.head.machine_name),
                     laser ? inst_.folder("LASER") + "\\PARAM\\"
                           : std::string(kSavePunchFolder) + "\\PARAM\\");
    if (!noNstPr) {
        // The current machine: the job's machine record and tools, empty stations after them.
        std::string nstPr = fixtures::bytesOf(nstPrHead) + fixtures::bytesOf(gmt.machine);
        // The machine record, not the number of tools, sets how many records follow: with 3
        // records and 2 tools the third is zeroed, and tools beyond the count are left out. All
        // this comes from the parsed description, so gmt_patch16 and gmt_cut affect only the job's
        // own file.
        const int records = NsStationRecordCount(gmt.machine);
        for (int i = 0; i < records; ++i)
            nstPr += fixtures::bytesOf(i < static_cast<int>(gmt.tools.size())
                                           ? gmt.tools[static_cast<std::size_t>(i)]
                                           : _tools{});
        // The offset data come right after the tool records, so their position moves with the
        // record count.
        nstPr += fixtures::bytesOf(NsOffsetData{});
        if (nstPrCut >= 0 && static_cast<std::size_t>(nstPrCut) < nstPr.size())
            nstPr.resize(static_cast<std::size_t>(nstPrCut));
        inst_.writeFile(inst_.folder("FMS_DATA") + "NST.PR", nstPr);
    }
    return true;
}

// Can be called once prepare has written the files. A failing program is no error here: its exit
// code and output go into the result for the test to judge.
Result Job::run(const std::string& program, const std::string& argumentLine) {
    testsupport::RunOptions options;
    options.args = arguments(*this, argumentLine);
    options.env = inst_.environment();
    Result result;
    result.run = testsupport::runProgram(testsupport::builtProgram(program), options);
    const std::string gcd = std::string(kJob) + files_.nc;
    // Tells that the file is there, not that this run wrote it: expectBadRun puts an earlier text
    // in its place and expects to read it back.
    result.gcdExists = inst_.fileExists(gcd);
    if (result.gcdExists)
        result.gcd = inst_.readFile(gcd);
    return result;
}

} // namespace genjob
