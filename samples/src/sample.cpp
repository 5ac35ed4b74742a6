// Building the sample installation from its readable sources.
#include "samples/src/sample.h"

#include "datalib/nsmachine.h"
#include "platform/nstsettings/nstsettings.h"
#include "outside/standins/rows.h"
#include "samples/src/installscope.h"
#include "samples/src/recordfields.h"
#include "samples/src/sourcetext.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/gmtdescription.h"
#include "testsupport/fixtures/interpreterfiles.h"
#include "testsupport/fixtures/laserfiles.h"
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
                        (!o_.unloading || unloadingJob()) && otherMachines() && links();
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
    static fixtures::PartDesc partDesc(const JobPart& part, const Job& job) {
        fixtures::PartDesc d;
        d.partName = part.partName;
        d.material = job.material;
        d.thickness = job.thickness;
        d.machine = job.machine;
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
        if (!readMachine("machine/M1.txt", machine_, turret_))
            return false;
        return write(withSlash(folderSetting("KTV9R")) + "PERM\\" +
                         nsfield::str(machine_.machine_name) + ".PAR",
                     parBytes());
    }

    // A machine source: the machine record's fields and the turret's tool lines.
    bool readMachine(const std::string& path, _machine& record, std::vector<_tools>& turret) {
        std::vector<SourceLine> lines;
        if (!readLines(path, lines))
            return false;
        if (!applySource(record, machineFields(), lines, source(path), error_))
            return false;
        for (const SourceLine& line : lines) {
            if (line.assignment)
                continue;
            if (line.words.empty() || line.words[0] != "tool")
                return fail(where(source(path), line.number) + "neither a field nor a tool");
            if (!turretLine(line, source(path), turret))
                return false;
        }
        if (static_cast<int>(turret.size()) > record.station_count)
            return fail(source(path) + ": more tools than stations");
        if (nsfield::str(record.machine_name).empty())
            return fail(source(path) + ": the machine has no name");
        return true;
    }

    // "tool <number> <station> <shape> <x> [<y>] <angle> <A|->"
    bool turretLine(const SourceLine& line, const std::string& path, std::vector<_tools>& turret) {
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
        for (const _tools& t : turret)
            if (t.tool_no == number)
                return fail(where(path, line.number) + "tool " + w[1] + " given twice");
        _tools t = fixtures::tool(number, w[2][0], w[3].c_str(), x / 1000.0, y / 1000.0,
                                  angle / 1000.0, w.back() == "A" ? 'A' : ' ');
        t.tool_flag = 'N';
        turret.push_back(t);
        return true;
    }

    // Machine record, the tool records the machine files keep, an empty offset data block.
    std::string parBytes() const { return parBytes(machine_, turret_); }
    static std::string parBytes(const _machine& machine, const std::vector<_tools>& turret) {
        std::vector<_tools> records = turret;
        records.resize(static_cast<std::size_t>(NsStationRecordCount(machine)), _tools{});
        std::string out = fixtures::bytesOf(machine);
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

    bool stock() { return stockList("stock/STOCKENROLL.txt", folderSetting("FMS_DATA")); }

    // A stock source as STOCKENROLL.DAT of a data folder.
    bool stockList(const std::string& path, const std::string& data) {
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
        return write(data + "STOCKENROLL.DAT", fixtures::stockBytes(sheets));
    }

    // ---- part programs -----------------------------------------------------------------------

    bool partPrograms() { return readPrograms("parts", programs_); }

    // The programs (*.GCD, or the extension given) of a source folder, each with its blank and
    // the tools of `turret` it calls (by default the turret of M1).
    bool readPrograms(const std::string& folder, std::map<std::string, PartProgram>& programs,
                      const std::string& extension = "GCD",
                      const std::vector<_tools>* turret = nullptr) {
        std::vector<fs::path> files;
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(source(folder), ec))
            if (e.path().extension() == "." + extension)
                files.push_back(e.path());
        if (ec || files.empty())
            return fail("no part programs in " + source(folder));
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            PartProgram p;
            p.name = file.stem().string();
            if (!readFileBytes(file.string(), p.text, error_) ||
                !scanProgram(p, file.string(), turret ? *turret : turret_))
                return false;
            programs[p.name] = p;
        }
        return true;
    }

    bool scanProgram(PartProgram& p, const std::string& path, const std::vector<_tools>& turret) {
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
            if (!std::any_of(turret.begin(), turret.end(),
                             [&](const _tools& r) { return r.tool_no == t; }))
                return fail(path + ": tool " + std::to_string(t) + " is not in the turret");
            p.tools.push_back(t);
        }
        return true;
    }

    // The part machine/tool file: head, the machine record, the tools the program uses, no
    // entries, the generator's tail.
    std::string gmtBytes(const PartProgram& p) const {
        return gmtBytes(p, machine_, turret_, job_, setup_);
    }
    static std::string gmtBytes(const PartProgram& p, const _machine& machine,
                                const std::vector<_tools>& turret, const Job& job,
                                const NsSetupRecord& setup) {
        NsGmtHead head{};
        head.sheet_x = fixtures::thousandths(p.blankX);
        head.sheet_y = fixtures::thousandths(p.blankY);
        head.thickness = fixtures::thousandths(job.thickness);
        head.clamp_x[0] = setup.clamp1;
        head.clamp_x[1] = setup.clamp2;
        head.clamp_x[2] = setup.clamp3;
        // The unit field: the interpreter and the converters read its first letter, the NC
        // program generator the four letters "METR" of a metric job.
        char unit[4];
        std::memcpy(unit, machine.unit, 4);
        std::memcpy(reinterpret_cast<unsigned char*>(&head) + offsetof(NsGmtHead, unit), unit, 4);
        head.multi_part_kind = '0';
        head.tool_count = static_cast<std::int16_t>(p.tools.size());
        head.entry_count = 0;
        // Machine name and material blank-padded, as the generator keeps them.
        std::string name = nsfield::str(machine.machine_name);
        name.resize(sizeof head.machine_name, ' ');
        std::memcpy(head.machine_name, name.data(), sizeof head.machine_name);
        std::string material = job.material;
        material.resize(sizeof head.material, ' ');
        std::memcpy(head.material, material.data(), sizeof head.material);
        nsfield::setText(head.part_number, p.name);
        head.block_delete = 'N';

        std::string out = fixtures::bytesOf(head) + fixtures::bytesOf(machine);
        for (int t : p.tools)
            for (const _tools& r : turret)
                if (r.tool_no == t)
                    out += fixtures::bytesOf(r);
        return out + std::string(kGmtTailSize, '\0');
    }

    // ---- the job -----------------------------------------------------------------------------

    // A job source: material, thickness, machine and the part lines, each naming a program of
    // `programs`; the job must be for `machine`.
    bool readJob(const std::string& path, const std::map<std::string, PartProgram>& programs,
                 const _machine& machine, Job& job) {
        std::vector<SourceLine> lines;
        if (!readLines(path, lines))
            return false;
        for (const SourceLine& line : lines) {
            if (line.assignment) {
                if (line.key == "material")
                    job.material = line.value;
                else if (line.key == "thickness")
                    job.thickness = std::atof(line.value.c_str());
                else if (line.key == "machine")
                    job.machine = line.value;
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
            if (!programs.count(part.program))
                return fail(where(source(path), line.number) + "no part program " + part.program);
            job.parts.push_back(part);
        }
        if (job.material.empty() || job.thickness <= 0 || job.parts.empty())
            return fail(source(path) + ": material, thickness and parts are needed");
        if (job.machine != nsfield::str(machine.machine_name))
            return fail(source(path) + ": the job is for another machine than " +
                        nsfield::str(machine.machine_name));
        return true;
    }

    // Where and how a job is staged: its machine, programs and folders.
    struct Staging {
        const Job* job = nullptr;
        const std::map<std::string, PartProgram>* programs = nullptr;
        const _machine* machine = nullptr;
        const std::vector<_tools>* turret = nullptr;
        const NsSetupRecord* setup = nullptr;
        std::string inp;          // the input folder, with its backslash
        std::string data;         // the data folder the job is staged in (empty: not staged)
        std::string extension;    // of the programs: "GCD" or "LCD"
        std::string toolFile;     // of their machine/tool files: "GMT" or "LMT"
        int sourceMode = 1;       // the nesting mode the lines were added in: 1 punch, 2 laser
        std::string parkedPrefix; // "L": the laser mode's parked copies are written too
    };

    std::string gmtBytes(const PartProgram& p, const Staging& s) const {
        return gmtBytes(p, *s.machine, *s.turret, *s.job, *s.setup);
    }

    bool job() {
        if (!readJob("job/JOB1.txt", programs_, machine_, job_))
            return false;
        Staging s;
        s.job = &job_;
        s.programs = &programs_;
        s.machine = &machine_;
        s.turret = &turret_;
        s.setup = &setup_;
        s.inp = withSlash(folderSetting("FMS_INP"));
        s.data = folderSetting("FMS_DATA");
        s.extension = "GCD";
        s.toolFile = "GMT";
        return stage(s, "job/JOB1.txt");
    }

    // The programs with their machine/tool files in the input folder and, when the staging has
    // a data folder, the job staged there as the Nesting command leaves it before a run.
    bool stage(const Staging& s, const std::string& jobSource) {
        const std::string& inp = s.inp;
        const std::string& data = s.data;
        const Job& job = *s.job;
        const std::string ext = "." + s.extension, toolExt = "." + s.toolFile;

        // The user's part programs in the input folder, each with its machine/tool file.
        for (const auto& [name, p] : *s.programs)
            if (!write(inp + name + ext, p.text) || !write(inp + name + toolExt, gmtBytes(p, s)))
                return false;
        if (data.empty())
            return true;

        // The current machine with the run's material in its head.
        NsNstPrHead head{};
        nsfield::setText(head.material, job.material);
        head.thickness = fixtures::thousandths(job.thickness);
        std::map<std::string, std::string> files;
        files["NST.PR"] = fixtures::bytesOf(head) + parBytes(*s.machine, *s.turret);
        files["NST.PSP"] = fixtures::specialToolFile({});

        // The staged job: ~N001... in the work folder ~SYS of the input folder (the place where
        // the chain programs resolve "C:~SYS\~N001"), the file-name lists, the parts files.
        std::vector<fixtures::FileNameEntry> names;
        for (std::size_t i = 0; i < job.parts.size(); ++i) {
            const PartProgram& p = s.programs->at(job.parts[i].program);
            const std::string shortName = fixtures::shortWorkName(static_cast<int>(i));
            // The programs hold no skipped blocks (M268/M269) and no seven-digit tool codes, so
            // the staging filter copies them unchanged.
            if (!write(inp + "~SYS\\" + shortName + ext, p.text) ||
                !write(inp + "~SYS\\" + shortName + toolExt, gmtBytes(p, s)))
                return false;
            fixtures::FileNameEntry e;
            e.shortName = shortName;
            e.longPath = inp + p.name;
            e.sourceMode = s.sourceMode;
            e.extension = s.extension;
            names.push_back(e);
        }
        std::vector<NsPartsRecord> records;
        for (int priority : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0})
            for (std::size_t i = 0; i < job.parts.size(); ++i) {
                const JobPart& part = job.parts[i];
                if (part.priority != priority)
                    continue;
                fixtures::PartDesc d = partDesc(part, job);
                d.workName = fixtures::workName(static_cast<int>(i));
                // The name as the workbench holds it after reading the job's parts-entry file:
                // blank-padded to its 20 characters.
                d.partName.resize(std::max<std::size_t>(d.partName.size(), 20), ' ');
                records.push_back(fixtures::partsRecord(d));
            }
        if (records.size() != job.parts.size())
            return fail(source(jobSource) + ": a priority outside 0 to 9");
        files["NSTPARTS.DAT"] = fixtures::partsBytes(records);
        files["PARTSBENCH.DAT"] = fixtures::partsBytes({});
        files["FileNameList.txt"] = fixtures::fileNameList(names);
        files["FileNameList_Ext.txt"] = fixtures::fileNameListExt(names);
        files["FileNameListFiller.txt"] = fixtures::fileNameList({});
        files["FileNameListFiller_Ext.txt"] = fixtures::fileNameListExt({});
        for (const auto& [name, bytes] : files) {
            if (!write(data + name, bytes))
                return false;
            // The mode's parked copies, which switching into the mode makes current: NST.PR and
            // NST.PSP as LASER.PR and LASER.PSP, the others with the prefix.
            if (s.parkedPrefix.empty())
                continue;
            const std::string parked =
                name.rfind("NST.", 0) == 0 ? "LASER" + name.substr(3) : s.parkedPrefix + name;
            if (!write(data + parked, bytes))
                return false;
        }
        return true;
    }

    // The parts-entry file of the job (the workbench's current version), beside the programs:
    // the lines as the workbench holds them before a run, the part paths of the user's programs.
    bool mrp() { return mrp(job_, "JOB1.mrp", withSlash(folderSetting("FMS_INP")), 1, "GCD"); }

    bool mrp(const Job& job, const std::string& file, const std::string& inp, int sourceMode,
             const std::string& extension) {
        InstallationScope scope(o_.root);
        if (!scope.ok())
            return fail(scope.error());
        NsSetConfigErrorReturns(1);
        if (NsReadConfiguration() != 1 || NsReadCurMachine() != 1)
            return fail("the new installation's configuration or machine cannot be read");
        // The writer names the current machine on every line: the job's machine here (in memory
        // only; NST.PR stays as it is).
        nsfield::setText(NsCurMachineRecord().machine_name, job.machine);
        ResetWorkbenchEntryState();
        PartsTable& table = CurrentParts();
        for (const JobPart& part : job.parts) {
            PartsData& line = table[table.count++];
            line.record = fixtures::partsRecord(partDesc(part, job));
            nsfield::setText(line.part_path, inp + part.program);
            line.source_mode = static_cast<std::uint8_t>(sourceMode);
            line.file_kind = kPartKindModeGcode;
            nsfield::setText(line.extension, extension);
        }
        const int written = WriteMrpFile(inp + file);
        ResetWorkbenchEntryState();
        return written == 0 || fail("cannot write the parts-entry file " + inp + file);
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
        return copySource("stackedit/SAMPLE1.SY2",
                          withSlash(folderSetting("FMS_OUT")) + "SAMPLE1.SY2");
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

    // ---- the laser and the combination machine -----------------------------------------------

    // One machine beside M1 with its job: its sources and where its files go.
    struct Road {
        const char* machine;  // machine source
        const char* config;   // changes to the stored configuration of M1's sources
        const char* tables;   // laser condition tables
        const char* programs; // source folder of the part programs
        const char* job;      // job source
        const char* jobFile;  // the parts-entry file written
        bool laser;           // a laser: laser mode (.LCD/.LMT, the laser folder set)
    };

    // The laser mode's value of a folder setting ("File Path (Laser)"), else the common one.
    static std::string laserSetting(const char* name) {
        for (const testsupport::FolderSetting& f : testsupport::laserFolderSet())
            if (f.name == name)
                return f.value;
        return folderSetting(name);
    }

    bool otherMachines() {
        // M2 works in laser mode: its machine files in the laser mode's PERM folder, its programs
        // in LASER_INP (the laser mode's input folder), its job staged in the laser mode's data
        // folder. M3 works in punch mode beside M1: its files in PERM and FMS_INP, its job not
        // staged (FMS_DATA holds the staged JOB1 of M1).
        static const Road roads[] = {
            {"machine/M2.txt", "config/M2.txt", "laser/M2-TABLES.txt", "laser", "job/JOB2.txt",
             "JOB2.mrp", true},
            {"machine/M3.txt", "config/M3.txt", "laser/M3-TABLES.txt", "combination",
             "job/JOB3.txt", "JOB3.mrp", false},
        };
        for (const Road& road : roads)
            if (!otherMachine(road))
                return false;
        return true;
    }

    bool otherMachine(const Road& road) {
        _machine machine{};
        std::vector<_tools> turret;
        if (!readMachine(road.machine, machine, turret))
            return false;
        const std::string name = nsfield::str(machine.machine_name);
        const std::string root =
            withSlash(road.laser ? laserSetting("KTV9R") : folderSetting("KTV9R"));
        const std::string perm = root + "PERM\\";
        if (!write(perm + name + ".PAR", parBytes(machine, turret)))
            return false;

        // The stored configuration: M1's with the machine's changes.
        NsSetupRecord setup = setup_;
        NsFnConfRecord fnConf = fnConf_;
        if (!machineConfig(road.config, setup, fnConf))
            return false;
        const std::string setupBytes = fixtures::setupBytes(setup);
        const std::string fnConfBytes = fixtures::fnConfBytes(fnConf);
        const std::string out = road.laser ? laserSetting("FMS_OUT") : folderSetting("FMS_OUT");
        const std::string pathData = out + "\r\n" + folderSetting("KTV9R_SCHEDULE") + "\r\n" +
                                     folderSetting("FMS_BATCH") + "\r\n.\r\n";
        if (!write(perm + name + ".Ncnf", setupBytes) ||
            !write(perm + name + ".Fcnf", fnConfBytes) || !write(perm + name + ".Pcnf", pathData))
            return false;

        // The laser condition tables, where the machine's generator reads them: BeamGen's
        // LASER_PARAM (.TB2) and LASER\PARAM (.TL1, .TL3); ComboGen's KTV9R\PARAM (both, as
        // "Save Punch KTV9R_PARAM" is not set and "Save Punch KTV9R" is C:\KTV9R).
        const std::string tables = road.laser ? withSlash(folderSetting("LASER_PARAM"))
                                              : withSlash(folderSetting("KTV9R")) + "PARAM\\";
        if (!laserTables(road.tables, name, tables))
            return false;

        std::map<std::string, PartProgram> programs;
        Job job;
        if (!readPrograms(road.programs, programs, road.laser ? "LCD" : "GCD", &turret) ||
            !readJob(road.job, programs, machine, job))
            return false;
        Staging s;
        s.job = &job;
        s.programs = &programs;
        s.machine = &machine;
        s.turret = &turret;
        s.setup = &setup;
        s.inp = withSlash(road.laser ? folderSetting("LASER_INP") : folderSetting("FMS_INP"));
        s.extension = road.laser ? "LCD" : "GCD";
        s.toolFile = road.laser ? "LMT" : "GMT";
        if (road.laser) {
            s.data = laserSetting("FMS_DATA");
            s.sourceMode = 2;
            s.parkedPrefix = "L";
        }
        if (!stage(s, road.job) || !mrp(job, road.jobFile, s.inp, s.sourceMode, s.extension))
            return false;
        if (!road.laser)
            return true;

        // The work folder of the laser output folder, as the punch output folder has its own.
        std::error_code ec;
        fs::create_directories(host(withSlash(laserSetting("FMS_OUT")) + "~SYS"), ec);
        if (ec)
            return fail("cannot make the laser output's work folder: " + ec.message());
        // The rest of the laser data folder: the working records and their parked copies, the
        // stock the laser cuts, the wheel-tool lists; the interpreter's error texts under the
        // laser mode's KTV9R.
        const std::string& data = s.data;
        return write(data + "NSTSETUP.DAT", setupBytes) &&
               write(data + "FNCONF.DAT", fnConfBytes) &&
               write(data + "LNSTSETUP.DAT", setupBytes) &&
               write(data + "LFNCONF.DAT", fnConfBytes) &&
               stockList("stock/LASER-STOCKENROLL.txt", data) &&
               copySource("setup/McodeList.dat", data + "McodeList.dat") &&
               copySource("setup/WheelToolMcodeNotCancel.dat",
                          data + "WheelToolMcodeNotCancel.dat") &&
               copyInstalled(withSlash(folderSetting("KTV9R")) + "BIN\\GCODE.ERR",
                             root + "BIN\\GCODE.ERR");
    }

    // "NSTSETUP.<field> = value" and "FNCONF.<field> = value" lines applied to the records.
    bool machineConfig(const std::string& path, NsSetupRecord& setup, NsFnConfRecord& fnConf) {
        std::vector<SourceLine> lines;
        if (!readLines(path, lines))
            return false;
        std::vector<SourceLine> setupLines, fnConfLines;
        for (SourceLine line : lines) {
            const std::size_t dot = line.key.find('.');
            const std::string record = dot == std::string::npos ? "" : line.key.substr(0, dot);
            if (!line.assignment || (record != "NSTSETUP" && record != "FNCONF"))
                return fail(where(source(path), line.number) +
                            "\"NSTSETUP.<field> = value\" or \"FNCONF.<field> = value\"");
            line.key = line.key.substr(dot + 1);
            (record == "NSTSETUP" ? setupLines : fnConfLines).push_back(line);
        }
        if (!applySource(setup, setupFields(), setupLines, source(path), error_) ||
            !applySource(fnConf, fnConfFields(), fnConfLines, source(path), error_))
            return false;
        fixtures::copyFnConfSecondCopies(fnConf);
        return true;
    }

    // The laser parameter table <machine>.TB2 and the tool parameter files .TL1 and .TL3 from
    // their readable form, with the three templates beside them.
    bool laserTables(const std::string& path, const std::string& machine,
                     const std::string& folder) {
        std::vector<SourceLine> lines;
        if (!readLines(path, lines))
            return false;
        NsTb2Head head{};
        std::int32_t cornerAngle = 90000;
        std::vector<std::pair<std::string, NsTl1Record>> tl1;
        std::vector<std::pair<std::string, NsTl3Record>> tl3;
        for (const SourceLine& line : lines) {
            const std::string at = where(source(path), line.number);
            if (line.assignment) {
                Value v;
                std::string problem;
                if (!parseValue(line.value, v, problem) || v.kind != Value::Kind::Number)
                    return fail(at + "a number");
                const std::int32_t n = static_cast<std::int32_t>(v.number);
                if (line.key == "cut_height")
                    head.cut_z = n;
                else if (line.key == "rapid_height")
                    head.rapid_z = n;
                else if (line.key == "compensation")
                    head.compensation = static_cast<std::int16_t>(n);
                else if (line.key == "default_condition")
                    head.default_condition = static_cast<std::int16_t>(n);
                else if (line.key == "a0_flag")
                    head.a0_flag = static_cast<std::int16_t>(n);
                else if (line.key == "corner_angle")
                    cornerAngle = n;
                else
                    return fail(at + "unknown table value " + line.key);
                continue;
            }
            const std::vector<std::string>& w = line.words;
            std::int32_t thickness = 0;
            if (w.size() == 4 && w[0] == "material" && parseMillimetres(w[2], thickness)) {
                tl1.emplace_back(w[1], fixtures::tl1Record(thickness, unquoted(w[3])));
                tl3.emplace_back(w[1], fixtures::tl3Record(thickness));
                continue;
            }
            if (w.size() < 5 || w.size() > 10 || w[0] != "conditions" ||
                !parseMillimetres(w[2], thickness))
                return fail(at + "a material or a conditions line");
            const int row = std::atoi(w[3].c_str());
            auto it = std::find_if(tl3.begin(), tl3.end(), [&](const auto& m) {
                return m.first == w[1] && m.second.thickness == thickness;
            });
            if (it == tl3.end() || row < 0 || row > 5)
                return fail(at + "conditions of a material not given before, or a row not 0-5");
            std::vector<std::pair<std::int32_t, std::int16_t>> sizes;
            for (std::size_t i = 4; i < w.size(); ++i) {
                const std::size_t colon = w[i].find(':');
                std::int32_t size = 0;
                const int condition =
                    colon == std::string::npos ? 0 : std::atoi(w[i].c_str() + colon + 1);
                if (colon == std::string::npos || !parseMillimetres(w[i].substr(0, colon), size) ||
                    condition < 1 || condition > 10 ||
                    (!sizes.empty() && size <= sizes.back().first))
                    return fail(at + "\"<size>:<condition 1-10>\", sizes ascending");
                sizes.emplace_back(size, static_cast<std::int16_t>(condition));
            }
            fixtures::setTl3Shape(it->second, row, sizes);
        }
        // The records of a material follow one another, thinnest first.
        auto file = [](const auto& records) {
            std::vector<fixtures::TlMaterial> materials;
            for (const auto& [name, record] : records) {
                if (materials.empty() || materials.back().name != name)
                    materials.push_back({name, {}});
                materials.back().records.push_back(fixtures::bytesOf(record));
            }
            return fixtures::tlFileBytes(materials);
        };
        const std::string tb2 = fixtures::tb2Bytes(head, cornerAngle);
        const std::string tl1Bytes = file(tl1), tl3Bytes = file(tl3);
        return write(folder + machine + ".TB2", tb2) &&
               write(folder + machine + ".TL1", tl1Bytes) &&
               write(folder + machine + ".TL3", tl3Bytes) &&
               write(folder + fixtures::kTb2Template, tb2) &&
               write(folder + fixtures::kTl1Template, tl1Bytes) &&
               write(folder + fixtures::kTl3Template, tl3Bytes);
    }

    static std::string unquoted(const std::string& text) {
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            return text.substr(1, text.size() - 2);
        return text;
    }

    // A file the build has already written, copied to a second place.
    bool copyInstalled(const std::string& from, const std::string& to) {
        std::string bytes;
        if (!readFileBytes(host(from), bytes, error_))
            return false;
        return write(to, bytes);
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
