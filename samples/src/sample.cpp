// Building the sample installation from its readable sources.
#include "samples/src/sample.h"

#include "datalib/nsmachine.h"
#include "outside/nstsettings/nstsettings.h"
#include "outside/standins/rows.h"
#include "samples/src/installscope.h"
#include "samples/src/recordfields.h"
#include "samples/src/sourcetext.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/gmtdescription.h"
#include "testsupport/fixtures/interpreterfiles.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/nestrecords.h"
#include "testsupport/fixtures/spofiles.h"
#include "testsupport/fixtures/textlists.h"
#include "testsupport/installation.h"
#include "workbench/entry/mrpfile.h"
#include "workbench/entry/partsdata.h"
#include "workbench/results/unloadingdata.h"
#include "workbench/results/unloadinglayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

namespace sample {

namespace {

namespace fs = std::filesystem;

// The fixed tail of a part machine/tool file after its 16-byte entries: three blocks of 98, 36
// and 10 bytes that the NC program generator copies unchanged; a new file holds them as zeros.
constexpr std::size_t kGmtTailSize = 98 + 36 + 10;
// A text of GCODE.ERR: at most 80 characters.
constexpr std::size_t kGcodeErrText = 80;
// The interpreter's configuration blocks.
constexpr std::size_t kConfigSize = 60;
constexpr std::size_t kConfigSSize = 14;

// One line of the job.
struct JobPart {
    std::string partName;
    std::string program;
    int quantity = 0;
    int priority = 0;
    int rotation = 1;
    char commonCut = 'N';
    char sequence = 'P';
    int bin = 0;
};

struct Job {
    std::string material;
    double thickness = 0;
    std::string machine;
    std::vector<JobPart> parts;
};

// What the sample needs of a part program: its blank (the G92 reference) and its tools.
struct PartProgram {
    std::string name;
    std::string text;
    double blankX = 0;
    double blankY = 0;
    std::vector<int> tools; // tool numbers in ascending order
};

std::string folderSetting(const char* name) {
    for (const testsupport::FolderSetting& f : testsupport::defaultFolderSet())
        if (f.name == name)
            return f.value;
    return {};
}

// The folder text with exactly one trailing backslash.
std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    return folder;
}

// The words of a G-code line (comments dropped): a letter and the number after it.
std::vector<std::pair<char, std::string>> gcodeWords(const std::string& line) {
    std::vector<std::pair<char, std::string>> words;
    bool comment = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (comment) {
            comment = c != ')';
            continue;
        }
        if (c == '(') {
            comment = true;
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(c)))
            continue;
        std::size_t j = i + 1;
        while (j < line.size() && (std::isdigit(static_cast<unsigned char>(line[j])) ||
                                   line[j] == '.' || line[j] == '-' || line[j] == '+'))
            ++j;
        words.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))),
                           line.substr(i + 1, j - i - 1));
        i = j - 1;
    }
    return words;
}

class Builder {
  public:
    explicit Builder(const BuildOptions& options) : o_(options) {}

    bool run(std::string& error) {
        const bool ok = prepareFolder() && settings() && folders() && machine() && config() &&
                        stock() && partPrograms() && job() && mrp() && messages() &&
                        interpreter() && specialTools() && unloadingSet() && stackEditorSet() &&
                        (!o_.unloading || unloadingJob()) && links();
        error = error_;
        return ok;
    }

  private:
    BuildOptions o_;
    std::string error_;
    _machine machine_{};
    std::vector<_tools> turret_;
    NsSetupRecord setup_{};
    NsFnConfRecord fnConf_{};
    Job job_;
    std::map<std::string, PartProgram> programs_;
    std::map<std::string, PartProgram> unloadingPrograms_;

    bool fail(const std::string& text) {
        error_ = text;
        return false;
    }

    std::string source(const std::string& relative) const { return o_.sources + "/" + relative; }

    // The host path of a Windows path on drive C (the data root C/ of the installation).
    std::string host(const std::string& win) const {
        std::string rest = win.substr(2);
        std::replace(rest.begin(), rest.end(), '\\', '/');
        while (!rest.empty() && rest.back() == '/')
            rest.pop_back();
        return o_.root + "/C" + rest;
    }

    bool write(const std::string& win, const std::string& bytes) {
        if (win.size() < 3 || std::toupper(static_cast<unsigned char>(win[0])) != 'C' ||
            win[1] != ':')
            return fail("not a path on drive C: " + win);
        const fs::path path = host(win);
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (ec || !out)
            return fail("cannot write " + win + " (" + path.string() + ")");
        return true;
    }

    bool copySource(const std::string& relative, const std::string& win) {
        std::string bytes;
        if (!readFileBytes(source(relative), bytes, error_))
            return false;
        return write(win, bytes);
    }

    bool readLines(const std::string& relative, std::vector<SourceLine>& lines) {
        return readSource(source(relative), lines, error_);
    }

    // What the parts record of a job part holds: the part line with the job's material, thickness
    // and machine.
    fixtures::PartDesc partDesc(const JobPart& part) const {
        fixtures::PartDesc d;
        d.partName = part.partName;
        d.material = job_.material;
        d.thickness = job_.thickness;
        d.machine = job_.machine;
        d.quantity = part.quantity;
        d.priority = part.priority;
        d.rotation = part.rotation;
        d.commonCut = part.commonCut;
        d.sequence = part.sequence;
        d.bin = part.bin;
        return d;
    }

    // ---- the folder, the settings and the folders ------------------------------------------

    bool prepareFolder() {
        std::error_code ec;
        const fs::path root(o_.root);
        if (fs::exists(root, ec) && !fs::is_empty(root, ec)) {
            // Only an installation this generator made (its marker file) is replaced; any other
            // content, a hand-made installation included, stays untouched.
            if (!fs::is_regular_file(root / kMarker, ec))
                return fail(o_.root + " is neither empty nor a sample installation (no " + kMarker +
                            "): remove it or choose another folder");
            for (const char* part : {"settings.ini", "users", "C"})
                fs::remove_all(root / part, ec);
            if (ec)
                return fail("cannot clear the old installation in " + o_.root);
        }
        fs::create_directories(root, ec);
        if (ec)
            return fail("cannot make " + o_.root + ": " + ec.message());
        // The marker first, so that a build that stops half-way can be replaced by the next one.
        std::ofstream marker(root / kMarker);
        if (!(marker << "made by nstsample\n"))
            return fail("cannot write " + (root / kMarker).string());
        o_.root = fs::absolute(root).lexically_normal().string();
        while (o_.root.size() > 1 && o_.root.back() == '/')
            o_.root.pop_back();
        return true;
    }

    bool settings() {
        const std::string login = o_.login.empty() ? nstsettings::login() : o_.login;
        if (!testsupport::writeDefaultInstallation(o_.root, login))
            return fail("cannot write the settings of " + o_.root);
        InstallationScope scope(o_.root);
        if (!scope.ok())
            return fail(scope.error());
        for (const testsupport::FolderSetting& f : fixtures::extraFolderSettings())
            if (!nstsettings::set(nstsettings::Layer::Machine, "File Path", f.name, f.value))
                return fail("cannot set File Path/" + f.name);
        return true;
    }

    bool folders() {
        std::error_code ec;
        for (const std::string& f : fixtures::installationFolders())
            fs::create_directories(host(f), ec);
        if (ec)
            return fail("cannot make the installation's folders: " + ec.message());
        return true;
    }

    // ---- the machine -------------------------------------------------------------------------

    bool machine() {
        const std::string path = "machine/M1.txt";
        std::vector<SourceLine> lines;
        if (!readLines(path, lines))
            return false;
        if (!applySource(machine_, machineFields(), lines, source(path), error_))
            return false;
        for (const SourceLine& line : lines) {
            if (line.assignment)
                continue;
            if (line.words.empty() || line.words[0] != "tool")
                return fail(where(source(path), line.number) + "neither a field nor a tool");
            if (!turretLine(line, source(path)))
                return false;
        }
        if (static_cast<int>(turret_.size()) > machine_.station_count)
            return fail(source(path) + ": more tools than stations");
        const std::string name = nsfield::str(machine_.machine_name);
        if (name.empty())
            return fail(source(path) + ": the machine has no name");
        return write(withSlash(folderSetting("KTV9R")) + "PERM\\" + name + ".PAR", parBytes());
    }

    // "tool <number> <station> <shape> <x> [<y>] <angle> <A|->"
    bool turretLine(const SourceLine& line, const std::string& path) {
        const std::vector<std::string>& w = line.words;
        if (w.size() != 7 && w.size() != 8)
            return fail(where(path, line.number) + "a tool line has 7 or 8 words");
        const bool oneSize = w.size() == 7;
        std::int32_t x = 0, y = 0, angle = 0;
        if (w[2].size() != 1 || w[3].size() != 2 || !parseMillimetres(w[4], x) ||
            !parseMillimetres(oneSize ? w[4] : w[5], y) ||
            !parseMillimetres(w[oneSize ? 5 : 6], angle) || (w.back() != "A" && w.back() != "-"))
            return fail(where(path, line.number) + "bad tool line");
        const int number = std::atoi(w[1].c_str());
        if (number <= 0 || number > 999)
            return fail(where(path, line.number) + "bad tool number");
        for (const _tools& t : turret_)
            if (t.tool_no == number)
                return fail(where(path, line.number) + "tool " + w[1] + " given twice");
        _tools t = fixtures::tool(number, w[2][0], w[3].c_str(), x / 1000.0, y / 1000.0,
                                  angle / 1000.0, w.back() == "A" ? 'A' : ' ');
        t.tool_flag = 'N';
        turret_.push_back(t);
        return true;
    }

    // Machine record, the tool records the machine files keep, an empty offset data block.
    std::string parBytes() const {
        std::vector<_tools> records = turret_;
        records.resize(static_cast<std::size_t>(NsStationRecordCount(machine_)), _tools{});
        std::string out = fixtures::bytesOf(machine_);
        for (const _tools& t : records)
            out += fixtures::bytesOf(t);
        return out + fixtures::bytesOf(NsOffsetData{});
    }

    // ---- configuration -----------------------------------------------------------------------

    bool config() {
        std::vector<SourceLine> lines;
        if (!readLines("config/NSTSETUP.txt", lines) ||
            !applySource(setup_, setupFields(), lines, source("config/NSTSETUP.txt"), error_) ||
            !readLines("config/FNCONF.txt", lines) ||
            !applySource(fnConf_, fnConfFields(), lines, source("config/FNCONF.txt"), error_))
            return false;
        fixtures::copyFnConfSecondCopies(fnConf_);
        const std::string data = folderSetting("FMS_DATA");
        const std::string perm = withSlash(folderSetting("KTV9R")) + "PERM\\";
        const std::string name = nsfield::str(machine_.machine_name);
        const std::string setup = fixtures::setupBytes(setup_);
        const std::string fnConf = fixtures::fnConfBytes(fnConf_);
        // The working records, the parked punch set (the machine is a punch) and the machine's
        // own copies, so that making M1 current asks nothing.
        const std::string pathData = folderSetting("FMS_OUT") + "\r\n" +
                                     folderSetting("KTV9R_SCHEDULE") + "\r\n" +
                                     folderSetting("FMS_BATCH") + "\r\n.\r\n";
        return write(data + "NSTSETUP.DAT", setup) && write(data + "FNCONF.DAT", fnConf) &&
               write(data + "PNSTSETUP.DAT", setup) && write(data + "PFNCONF.DAT", fnConf) &&
               write(perm + name + ".Ncnf", setup) && write(perm + name + ".Fcnf", fnConf) &&
               write(perm + name + ".Pcnf", pathData);
    }

    // ---- stock -------------------------------------------------------------------------------

    bool stock() {
        const std::string path = "stock/STOCKENROLL.txt";
        std::vector<SourceLine> lines;
        if (!readLines(path, lines))
            return false;
        std::vector<NsStockRecord> sheets;
        for (const SourceLine& line : lines) {
            const std::vector<std::string>& w = line.words;
            fixtures::SheetDesc d;
            std::int32_t t = 0, x = 0, y = 0, trim = 0;
            if (w.size() != 9 || !parseMillimetres(w[1], t) || !parseMillimetres(w[2], x) ||
                !parseMillimetres(w[3], y) || !parseMillimetres(w[4], trim) || w[8].size() > 20 ||
                w[0].size() > 8)
                return fail(where(source(path), line.number) + "bad sheet line");
            d.material = w[0];
            d.thickness = t / 1000.0;
            d.x = x / 1000.0;
            d.y = y / 1000.0;
            d.trim = trim / 1000.0;
            d.quantity = std::atoi(w[5].c_str());
            d.shelf = std::atoi(w[6].c_str());
            d.selected = w[7] == "1";
            d.id = w[8];
            sheets.push_back(fixtures::stockRecord(d));
        }
        return write(folderSetting("FMS_DATA") + "STOCKENROLL.DAT", fixtures::stockBytes(sheets));
    }

    // ---- part programs -----------------------------------------------------------------------

    bool partPrograms() { return readPrograms("parts", programs_); }

    // The programs (*.GCD) of a source folder, each with its blank and tools.
    bool readPrograms(const std::string& folder, std::map<std::string, PartProgram>& programs) {
        std::vector<fs::path> files;
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(source(folder), ec))
            if (e.path().extension() == ".GCD")
                files.push_back(e.path());
        if (ec || files.empty())
            return fail("no part programs in " + source(folder));
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            PartProgram p;
            p.name = file.stem().string();
            if (!readFileBytes(file.string(), p.text, error_) || !scanProgram(p, file.string()))
                return false;
            programs[p.name] = p;
        }
        return true;
    }

    bool scanProgram(PartProgram& p, const std::string& path) {
        std::istringstream in(p.text);
        std::string line;
        std::set<int> tools;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            const auto words = gcodeWords(line);
            const bool g92 = !words.empty() && words[0].first == 'G' && words[0].second == "92";
            for (const auto& [letter, value] : words) {
                if (letter == 'T')
                    tools.insert(std::atoi(value.c_str()));
                if (g92 && letter == 'X')
                    p.blankX = std::atof(value.c_str());
                if (g92 && letter == 'Y')
                    p.blankY = std::atof(value.c_str());
            }
        }
        if (p.blankX <= 0 || p.blankY <= 0)
            return fail(path + ": no G92 with the part's blank size");
        for (int t : tools) {
            if (!std::any_of(turret_.begin(), turret_.end(),
                             [&](const _tools& r) { return r.tool_no == t; }))
                return fail(path + ": tool " + std::to_string(t) + " is not in the turret");
            p.tools.push_back(t);
        }
        return true;
    }

    // The part machine/tool file: head, the machine record, the tools the program uses, no
    // entries, the generator's tail.
    std::string gmtBytes(const PartProgram& p) const {
        NsGmtHead head{};
        head.sheet_x = fixtures::thousandths(p.blankX);
        head.sheet_y = fixtures::thousandths(p.blankY);
        head.thickness = fixtures::thousandths(job_.thickness);
        head.clamp_x[0] = setup_.clamp1;
        head.clamp_x[1] = setup_.clamp2;
        head.clamp_x[2] = setup_.clamp3;
        // The unit field: the interpreter and the converters read its first letter, the NC
        // program generator the four letters "METR" of a metric job.
        char unit[4];
        std::memcpy(unit, machine_.unit, 4);
        std::memcpy(reinterpret_cast<unsigned char*>(&head) + offsetof(NsGmtHead, unit), unit, 4);
        head.multi_part_kind = '0';
        head.tool_count = static_cast<std::int16_t>(p.tools.size());
        head.entry_count = 0;
        // Machine name and material blank-padded, as the generator keeps them.
        std::string name = nsfield::str(machine_.machine_name);
        name.resize(sizeof head.machine_name, ' ');
        std::memcpy(head.machine_name, name.data(), sizeof head.machine_name);
        std::string material = job_.material;
        material.resize(sizeof head.material, ' ');
        std::memcpy(head.material, material.data(), sizeof head.material);
        nsfield::setText(head.part_number, p.name);
        head.block_delete = 'N';

        std::string out = fixtures::bytesOf(head) + fixtures::bytesOf(machine_);
        for (int t : p.tools)
            for (const _tools& r : turret_)
                if (r.tool_no == t)
                    out += fixtures::bytesOf(r);
        return out + std::string(kGmtTailSize, '\0');
    }

    // ---- the job -----------------------------------------------------------------------------

    bool readJob() {
        const std::string path = "job/JOB1.txt";
        std::vector<SourceLine> lines;
        if (!readLines(path, lines))
            return false;
        for (const SourceLine& line : lines) {
            if (line.assignment) {
                if (line.key == "material")
                    job_.material = line.value;
                else if (line.key == "thickness")
                    job_.thickness = std::atof(line.value.c_str());
                else if (line.key == "machine")
                    job_.machine = line.value;
                else
                    return fail(where(source(path), line.number) + "unknown job value");
                continue;
            }
            const std::vector<std::string>& w = line.words;
            if (w.size() != 8 || w[5].size() != 1 || w[6].size() != 1)
                return fail(where(source(path), line.number) + "bad part line");
            JobPart part;
            part.partName = w[0];
            part.program = w[1];
            part.quantity = std::atoi(w[2].c_str());
            part.priority = std::atoi(w[3].c_str());
            part.rotation = std::atoi(w[4].c_str());
            part.commonCut = w[5][0];
            part.sequence = w[6][0];
            part.bin = std::atoi(w[7].c_str());
            if (!programs_.count(part.program))
                return fail(where(source(path), line.number) + "no part program " + part.program);
            job_.parts.push_back(part);
        }
        if (job_.material.empty() || job_.thickness <= 0 || job_.parts.empty())
            return fail(source(path) + ": material, thickness and parts are needed");
        if (job_.machine != nsfield::str(machine_.machine_name))
            return fail(source(path) + ": the job is for another machine than " +
                        nsfield::str(machine_.machine_name));
        return true;
    }

    bool job() {
        if (!readJob())
            return false;
        const std::string inp = withSlash(folderSetting("FMS_INP"));
        const std::string data = folderSetting("FMS_DATA");

        // The current machine with the run's material in its head.
        NsNstPrHead head{};
        nsfield::setText(head.material, job_.material);
        head.thickness = fixtures::thousandths(job_.thickness);
        if (!write(data + "NST.PR", fixtures::bytesOf(head) + parBytes()) ||
            !write(data + "NST.PSP", fixtures::specialToolFile({})))
            return false;

        // The user's part programs in the input folder, each with its machine/tool file.
        for (const auto& [name, p] : programs_)
            if (!write(inp + name + ".GCD", p.text) || !write(inp + name + ".GMT", gmtBytes(p)))
                return false;

        // The staged job: ~N001... in the work folder ~SYS of the input folder (the place where
        // the chain programs resolve "C:~SYS\~N001"), the file-name lists, the parts files.
        std::vector<fixtures::FileNameEntry> names;
        for (std::size_t i = 0; i < job_.parts.size(); ++i) {
            const PartProgram& p = programs_.at(job_.parts[i].program);
            const std::string shortName = fixtures::shortWorkName(static_cast<int>(i));
            // The programs hold no skipped blocks (M268/M269) and no seven-digit tool codes, so
            // the staging filter copies them unchanged.
            if (!write(inp + "~SYS\\" + shortName + ".GCD", p.text) ||
                !write(inp + "~SYS\\" + shortName + ".GMT", gmtBytes(p)))
                return false;
            fixtures::FileNameEntry e;
            e.shortName = shortName;
            e.longPath = inp + p.name;
            names.push_back(e);
        }
        std::vector<NsPartsRecord> records;
        for (int priority : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0})
            for (std::size_t i = 0; i < job_.parts.size(); ++i) {
                const JobPart& part = job_.parts[i];
                if (part.priority != priority)
                    continue;
                fixtures::PartDesc d = partDesc(part);
                d.workName = fixtures::workName(static_cast<int>(i));
                // The name as the workbench holds it after reading the job's parts-entry file:
                // blank-padded to its 20 characters.
                d.partName.resize(std::max<std::size_t>(d.partName.size(), 20), ' ');
                records.push_back(fixtures::partsRecord(d));
            }
        if (records.size() != job_.parts.size())
            return fail(source("job/JOB1.txt") + ": a priority outside 0 to 9");
        return write(data + "NSTPARTS.DAT", fixtures::partsBytes(records)) &&
               write(data + "PARTSBENCH.DAT", fixtures::partsBytes({})) &&
               write(data + "FileNameList.txt", fixtures::fileNameList(names)) &&
               write(data + "FileNameList_Ext.txt", fixtures::fileNameListExt(names)) &&
               write(data + "FileNameListFiller.txt", fixtures::fileNameList({})) &&
               write(data + "FileNameListFiller_Ext.txt", fixtures::fileNameListExt({}));
    }

    // The parts-entry file of the job (the workbench's current version), beside the programs:
    // the lines as the workbench holds them before a run, the part paths of the user's programs.
    bool mrp() {
        InstallationScope scope(o_.root);
        if (!scope.ok())
            return fail(scope.error());
        NsSetConfigErrorReturns(1);
        if (NsReadConfiguration() != 1 || NsReadCurMachine() != 1)
            return fail("the new installation's configuration or machine cannot be read");
        const std::string inp = withSlash(folderSetting("FMS_INP"));
        ResetWorkbenchEntryState();
        PartsTable& table = CurrentParts();
        for (const JobPart& part : job_.parts) {
            PartsData& line = table[table.count++];
            line.record = fixtures::partsRecord(partDesc(part));
            nsfield::setText(line.part_path, inp + part.program);
            line.source_mode = 1; // added in punch mode
            line.file_kind = kPartKindModeGcode;
            nsfield::setText(line.extension, "GCD");
        }
        const int written = WriteMrpFile(inp + "JOB1.mrp");
        ResetWorkbenchEntryState();
        return written == 0 || fail("cannot write the parts-entry file " + inp + "JOB1.mrp");
    }

    // ---- messages and lists ------------------------------------------------------------------

    bool messages() {
        const std::string bin = folderSetting("FMS_BIN");
        for (const char* file : {"NSTERROR.MSG", "WFDERROR.MSG", "BATERROR.MSG"})
            if (!copySource(std::string("messages/") + file, bin + file))
                return false;
        for (const char* file : {"QY_list.dat", "Kalder_list.dat", "Corvel_list.dat"})
            if (!copySource(std::string("lists/") + file, bin + file))
                return false;
        return gcodeErr();
    }

    bool gcodeErr() {
        const std::string path = "messages/GCODE.ERR.txt";
        std::vector<SourceLine> lines;
        if (!readLines(path, lines))
            return false;
        std::map<int, std::string> texts;
        for (const SourceLine& line : lines) {
            std::size_t digits = 0;
            while (digits < line.text.size() &&
                   std::isdigit(static_cast<unsigned char>(line.text[digits])))
                ++digits;
            const std::size_t start = line.text.find_first_not_of(" \t", digits);
            if (digits == 0 || start == std::string::npos || start == digits)
                return fail(where(source(path), line.number) + "a number and a text");
            const int number = std::atoi(line.text.c_str());
            const std::string text = line.text.substr(start);
            if (text.size() > kGcodeErrText || number > 9999 || texts.count(number))
                return fail(where(source(path), line.number) + "text too long or number taken");
            texts[number] = text;
        }
        if (texts.empty())
            return fail(source(path) + ": no error texts");
        const std::string bytes = fixtures::gcodeErrBytes(texts);
        return write(withSlash(folderSetting("KTV9R")) + "BIN\\GCODE.ERR", bytes);
    }

    // ---- the interpreter's set-up files ------------------------------------------------------

    // "<offset> <int32|int16|byte> <value>" lines into a block of `size` bytes.
    bool block(const std::string& path, std::size_t size, std::string& bytes) {
        std::vector<SourceLine> lines;
        if (!readLines(path, lines))
            return false;
        bytes.assign(size, '\0');
        for (const SourceLine& line : lines) {
            const std::vector<std::string>& w = line.words;
            const std::size_t width = w.size() != 3     ? 0
                                      : w[1] == "int32" ? 4
                                      : w[1] == "int16" ? 2
                                      : w[1] == "byte"  ? 1
                                                        : 0;
            const long offset = w.empty() ? -1 : std::atol(w[0].c_str());
            if (width == 0 || offset < 0 || static_cast<std::size_t>(offset) + width > size)
                return fail(where(source(path), line.number) + "bad block line");
            const std::int32_t value = std::atoi(w[2].c_str());
            std::memcpy(&bytes[static_cast<std::size_t>(offset)], &value, width);
        }
        return true;
    }

    bool interpreter() {
        const std::string root = withSlash(folderSetting("KTV9R"));
        std::string config, configS;
        if (!block("setup/CONFIG.txt", kConfigSize, config) ||
            !block("setup/CONFIG-S.txt", kConfigSSize, configS))
            return false;
        const std::string data = folderSetting("FMS_DATA");
        return write(root + "PERM\\CONFIG.DAT", config) &&
               write(root + "PERM\\CONFIG-S.DAT", configS) &&
               copySource("setup/MULTITAP.DAT", root + "PERM\\MULTITAP.DAT") &&
               write(root + "PARAM\\COSTABLE.DAT", fixtures::cosTableBytes()) &&
               copySource("setup/McodeList.dat", data + "McodeList.dat") &&
               copySource("setup/WheelToolMcodeNotCancel.dat",
                          data + "WheelToolMcodeNotCancel.dat");
    }

    // The default special-tool outline from its readable form.
    bool specialTools() {
        std::vector<SourceLine> lines;
        if (!readLines("setup/default-spo.txt", lines))
            return false;
        std::vector<NsDrawPrimRecord> records;
        for (const SourceLine& line : lines) {
            const std::vector<std::string>& w = line.words;
            std::vector<int> v;
            for (std::size_t i = 1; i < w.size(); ++i)
                v.push_back(std::atoi(w[i].c_str()));
            if (!w.empty() && w[0] == "line" && v.size() == 4)
                records.push_back(fixtures::spoLine(v[0], v[1], v[2], v[3]));
            else if (!w.empty() && w[0] == "arc" && v.size() == 6)
                records.push_back(fixtures::spoArc(v[0], v[1], v[2], v[3], v[4], v[5]));
            else
                return fail(where(source("setup/default-spo.txt"), line.number) +
                            "bad outline line");
        }
        return write(withSlash(folderSetting("KTV9R")) + "PERM\\default.spo",
                     fixtures::spoBytes(records));
    }

    // ---- the unloading set -------------------------------------------------------------------

    // The unloading layout editor's files: the part-remover parameters of the machine, the
    // stacking cell's and the bin pallets' parameter files, and the two unloading programs as
    // the last-hit program leaves them, with their machine/tool files.
    bool unloadingSet() {
        if (!readPrograms("unloading", unloadingPrograms_))
            return false;
        const std::string inp = withSlash(folderSetting("FMS_INP"));
        for (const auto& [name, p] : unloadingPrograms_)
            if (!write(inp + name + ".GCD", p.text) || !write(inp + name + ".GMT", gmtBytes(p)))
                return false;
        const std::string data = folderSetting("FMS_DATA");
        return copySource("unloading/M1.KZP", withSlash(folderSetting("KTV9R")) + "PERM\\" +
                                                  nsfield::str(machine_.machine_name) + ".KZP") &&
               copySource("unloading/JRWPARAM.DAT", data + "JRWPARAM.DAT") &&
               copySource("unloading/Qvt.set", data + "Qvt.set") &&
               copySource("unloading/Mqvt.set", data + "Mqvt.set");
    }

    // The unloading data editor's files: the proxy programs' machine/tool templates of the SY2
    // conversion in FMS_DATA, from their descriptions, and an SY2 unloading file of the job's
    // parts in the output folder.
    bool stackEditorSet() {
        const std::string data = folderSetting("FMS_DATA");
        for (const char* name : {"STACKCONV_TEMPLATE_MM", "STACKCONV_TEMPLATE_INCH"}) {
            std::string text;
            if (!readFileBytes(source(std::string("stackedit/") + name + ".txt"), text, error_))
                return false;
            NsGmtFile file;
            std::string problem;
            if (!fixtures::parseGmtDescription(text, file, problem))
                return fail(std::string("stackedit/") + name + ".txt: " + problem);
            if (!write(data + name + ".GMT", fixtures::gmtFileBytes(file)))
                return false;
        }
        return copySource("stackedit/SAMPLE1.SY2", withSlash(folderSetting("FMS_OUT")) + "SAMPLE1.SY2");
    }

    // "program pieces x y bin" lines: the parts list and the layout of the unloading job, written
    // by the workbench's own writers from a parts table of the unloading programs, so that the
    // sample and the workbench cannot drift apart; sizes from the programs' blanks.
    bool unloadingJob() {
        const std::string path = "unloading/UNLOADING.txt";
        std::vector<SourceLine> lines;
        if (!readLines(path, lines))
            return false;
        InstallationScope scope(o_.root);
        if (!scope.ok())
            return fail(scope.error());
        NsSetConfigErrorReturns(1);
        if (NsReadConfiguration() != 1)
            return fail("the new installation's configuration cannot be read");
        const std::string inp = withSlash(folderSetting("FMS_INP"));
        ResetWorkbenchEntryState();
        PartsTable& parts = RegularParts();
        std::vector<std::string> staged; // the programs themselves: the editor reads them there
        std::vector<RvaneLayoutEntry> layout;
        for (const SourceLine& line : lines) {
            const std::vector<std::string>& w = line.words;
            if (w.size() != 5 || !unloadingPrograms_.count(w[0]) || parts.count >= kPartsTableSize)
                return fail(where(source(path), line.number) +
                            "a program of the folder, pieces, x, y and bin");
            const PartProgram& p = unloadingPrograms_.at(w[0]);
            PartsData& part = parts[parts.count++];
            part = PartsData{};
            nsfield::setText(part.part_path, inp + p.name);
            part.record.quantity = std::atoi(w[1].c_str());
            nsfield::setText(part.record.material, job_.material);
            part.record.thickness = fixtures::thousandths(job_.thickness);
            staged.push_back(inp + p.name);
            RvaneLayoutEntry spot;
            spot.orderNumber = parts.count;
            spot.partsName = upper(p.name);
            spot.gemName = upper(inp + p.name);
            spot.quantity = 1; // one piece on each spot
            spot.x = std::atof(w[2].c_str());
            spot.y = std::atof(w[3].c_str());
            spot.bin = std::atoi(w[4].c_str());
            spot.sizeX = p.blankX;
            spot.sizeY = p.blankY;
            spot.keep = true;
            layout.push_back(spot);
        }
        const bool written = WriteRvanePartsFile(staged) == 1 && WriteRvaneLayoutFile(layout) == 1;
        ResetWorkbenchEntryState();
        return written ||
               fail("cannot write the unloading job's RVANE_PARTS.DAT and RVANE_LAYOUT.DAT");
    }

    static std::string upper(std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return text;
    }

    // ---- program links -----------------------------------------------------------------------

    bool links() {
        if (o_.programFolder.empty())
            return true;
        const fs::path bin = host(folderSetting("FMS_BIN"));
        // The stand-in rows first: a built program of a row's name takes its place.
        std::string error;
        if (!standins::linkRows(bin.string(), o_.programFolder + "/standins", error))
            return fail(error);
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(o_.programFolder, ec)) {
            std::error_code ec2;
            if (!e.is_regular_file(ec2) ||
                (e.status(ec2).permissions() & fs::perms::owner_exec) == fs::perms::none)
                continue;
            const fs::path link = bin / e.path().filename();
            fs::remove(link, ec2);
            fs::create_symlink(fs::absolute(e.path()), link, ec2);
            if (ec2)
                return fail("cannot link " + e.path().string() + ": " + ec2.message());
        }
        if (ec)
            return fail("cannot list " + o_.programFolder + ": " + ec.message());
        return true;
    }
};

} // namespace

bool buildInstallation(const BuildOptions& options, std::string& error) {
    if (options.sources.empty() || options.root.empty()) {
        error = "the sources and the installation folder are needed";
        return false;
    }
    Builder builder(options);
    return builder.run(error);
}

} // namespace sample
