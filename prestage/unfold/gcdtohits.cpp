// The GcdToHits program: the list loop over NSTSRLST.DAT, the per-part keys and NonAiToAi list,
// the part's machine data (PAR file or current machine, merged with the part's tool file) and the
// failure report of a part.
#include "prestage/unfold/gcdtohits.h"

#include "prestage/unfold/unfold.h"
#include "prestage/unfold/unfoldsteps.h"
#include "prestage/unfold/variant.h"

#include "datalib/nsdata.h"
#include "datalib/nsmachine.h"
#include "datalib/nssource.h"
#include "datalib/nstoolasin.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The error number comes in as an argument, since calls made between the failure and this message
// can change errno.
void showSystemErrorGcdtohits(std::string_view path, int err) {
    const std::string text = std::string(path) + ": " + std::strerror(err);
    disp_error(text.c_str());
}

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    // The casts matter: toupper is defined only for EOF and unsigned char values, so a negative
    // char from an accented letter must not reach it.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string messageTextGcdtohits(int number) {
    char text[512];
    NsGetMessageText(text, sizeof text, number);
    return text;
}

// The last path component of a text (after the last '\' or '/').
std::size_t lastComponentAt(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/");
    // Text without a separator is one component starting at 0; text that ends in a separator
    // answers its own length, an empty component.
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// A data line of NonAiToAi.DAT: two integers at its start ("%d %ld").
bool nonAiToAiPair(const std::string& line, NonAiToAiPair& pair) {
    int tool = 0;
    long offset = 0;
    // Leading blanks are skipped and text after the second integer is ignored: "12 -4500 note"
    // gives tool 12 and offset -4500. On a mismatch the pair is left untouched.
    if (std::sscanf(line.c_str(), "%d %ld", &tool, &offset) != 2)
        return false;
    pair.tool = tool;
    pair.offset = static_cast<std::int32_t>(offset);
    return true;
}

// A line of NonAiToAi.DAT as the 302-byte buffer reads it: at most 301 characters a piece, its
// first line feed removed.
bool nonAiToAiLine(FILE* f, std::string& line) {
    line.clear();
    int c;
    // A longer line is not dropped: its remainder comes back from the next call and is judged as a
    // line of its own. The int keeps EOF distinct from a data byte of 255.
    while (line.size() < 301 && (c = std::fgetc(f)) != EOF) {
        line.push_back(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    // Empty here means that the file ended before any character. A blank line still holds its line
    // feed at this point, so it is returned as an empty line and does not end the reading.
    if (line.empty())
        return false;
    const std::size_t lf = line.find('\n');
    if (lf != std::string::npos)
        line.erase(lf, 1);
    return true;
}

} // namespace

GcdToHitsRun& GcdToHitsState() {
    // Built at the first call and shared by every caller afterwards. GcdToHitsMain resets it once
    // per run, so a field that belongs to one part has to be set again for each list entry.
    static GcdToHitsRun run;
    return run;
}

std::size_t FindPathComponent(std::string_view path, std::string_view word) {
    // An empty word would be found at every position, so it is answered before the search.
    if (word.empty())
        return std::string_view::npos;
    // After a refused match the search goes on one character further, so a longer folder name
    // cannot hide the right one. With the word INP in "\INPUT\INP\A", position 1 is refused
    // because U follows, and 7 is the answer. Letter case counts.
    for (std::size_t at = path.find(word); at != std::string_view::npos;
         at = path.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if (at > 0 && path[at - 1] == '\\' && (end == path.size() || path[end] == '\\'))
            return at;
    }
    return std::string_view::npos;
}

// Keeps the drive and what follows the configured input folder, without the extension. If that
// folder is INP, "C:\JOBS\INP\SUB\PART.GCD" loses its drive, the word is found at 6, the rest from
// 10 is "SUB\PART.GCD", and the result is "C:SUB\PART". If the folder is not in the path, the
// whole path comes back, extension included.
void StripInpFolder(std::string& out, std::string_view path) {
    out.clear();
    if (path.size() >= 2 && path[1] == ':') {
        out.assign(path.substr(0, 2));
        path.remove_prefix(2);
    }
    const std::string& word = NsInpLastElement();
    const std::size_t at = FindPathComponent(path, word);
    if (at == std::string_view::npos) {
        out.append(path);
        return;
    }
    // When the word ends the path, the position after its separator lies one past the end, where
    // substr would throw; the minimum turns that into an empty rest.
    std::string rest(path.substr(std::min(path.size(), at + word.size() + 1)));
    const std::size_t last = lastComponentAt(rest);
    // The search starts at the last component, so a dot in a folder name stays. The first dot of
    // the name cuts, not the last: "A.B.GCD" becomes "A".
    const std::size_t dot = rest.find('.', last);
    if (dot != std::string::npos)
        rest.resize(dot);
    out += rest;
}

void CutNameToFive(std::string& path) {
    // A drive-relative key ("C:NAME") has its name after the colon.
    const std::size_t separator = path.find_last_of("\\/:");
    const std::size_t last = separator == std::string::npos ? 0 : separator + 1;
    // Only the name is shortened, its folders stay whole: "C:SUB\PART12" becomes "C:SUB\PART1". A
    // name of five characters or fewer is unchanged.
    if (path.size() - last > 5)
        path.resize(last + 5);
}

bool ReadNonAiToAi(std::string_view path, std::string_view sectionKey,
                   std::vector<NonAiToAiPair>& pairs) {
    // Emptied before the file is opened, so a false answer cannot leave the pairs of an earlier
    // part behind. A file without the section answers true with no pairs.
    pairs.clear();
    FILE* f = textfile::open(path, "r");
    if (!f)
        return false;
    // Two passes as the file is kept: the first counts the section's data lines, the second reads
    // that many. A line that does not begin with two integers is no data line in either pass.
    std::string line;
    int count = 0;
    for (int pass = 0; pass < 2; ++pass) {
        bool inSection = false, done = false;
        while (!done && nonAiToAiLine(f, line)) {
            if (!line.empty() && line[0] == '*') {
                // Once inside the wanted section, the next star line ends it whatever its key is.
                if (inSection)
                    done = true; // a second section of the same key is not read
                else
                    inSection = equalNoCase(std::string_view(line).substr(1), sectionKey);
                continue;
            }
            NonAiToAiPair pair;
            if (!inSection || !nonAiToAiPair(line, pair))
                continue;
            if (pass == 0) {
                ++count;
            } else {
                pairs.push_back(pair);
                done = static_cast<int>(pairs.size()) >= count;
            }
        }
        if (pass == 0) {
            if (count == 0)
                break;
            pairs.reserve(static_cast<std::size_t>(count));
            // Pass 0 may have run to the end of the file; rewind also clears the end-of-file
            // state, so the second pass can read again.
            std::rewind(f);
        }
    }
    std::fclose(f);
    return true;
}

int ReadNstSetup(unsigned char* buffer) {
    std::string path;
    NsMakeDataPath("NSTSETUP.DAT", path);
    FILE* f = textfile::open(path, "rb");
    if (!f)
        return 0;
    const bool read = std::fread(buffer, 1, 256, f) == 256;
    // fclose stands first in the condition so that the file is closed after a short read too.
    return std::fclose(f) == 0 && read ? 1 : 0;
}

// ReadPartParFile passes the machine record of the part's tool file here, which need not be the
// machine whose data the setup holds. The results are split: the converter's setup takes some
// flags, the run state the others.
void SetMachineFlags(const _machine& m) {
    UnfoldSetup& setup = Unfold().setup;
    GcdToHitsRun& run = GcdToHitsState();
    setup.inch = m.unit[0] == 'E';
    switch (m.controller[0]) {
    case '0':
    case '1':
    case '6':
    case 'A':
    case 'G':
        setup.machineType = 1;
        break;
    case '3':
        setup.machineType = 2;
        break;
    case '2':
        setup.machineType = 3;
        break;
    default:
        break; // the type stays as it was, an "FS" controller too
    }
    setup.maxPitch = m.max_pitch;
    setup.maxAngleStep = m.max_angle_step;
    setup.kalder = NsIsKalderMachine(m.model, 8) != 0;
    // The name fields are compared by their first bytes only, so they need no terminator and
    // longer names with the same beginning match as well.
    setup.vo = std::memcmp(m.controller, "VO", 2) == 0;
    setup.qx = std::memcmp(m.machine_name, "QX", 2) == 0;
    run.lorka = std::memcmp(m.model, "LORKA", 5) == 0;
    run.feno = std::memcmp(m.model, "FENO", 4) == 0;
    // The two numbers are neighbours: family 0 gives 82 and 83, family 1 gives 80 and 81, and any
    // other family 84 and 85.
    run.passedOver[0] = m.mcode_family == 0 ? 82 : m.mcode_family == 1 ? 80 : 84;
    run.passedOver[1] = run.passedOver[0] + 1;
    run.specialToolM = m.reserved_tools != 0;
}

// Reads the tool file in its stored order: head, machine record, then the tools, which are laid
// over the table of the PAR file or of the current machine. The converter's setup is filled only
// on success, but the shared current machine and tool table may already be changed when -3 or -10
// is returned.
int ReadPartParFile(std::string_view gmtPath) {
    FILE* f = textfile::open(gmtPath, "rb");
    NsGmtHead head{};
    _machine gmtMachine{};
    int result = 0;
    int err = 0;
    if (!f || std::fread(&head, sizeof head, 1, f) != 1 ||
        std::fread(&gmtMachine, sizeof gmtMachine, 1, f) != 1) {
        // A file that is merely too short sets no errno, so ENODATA gives the message a reason to
        // show.
        err = errno ? errno : ENODATA;
        result = -3;
    }
    if (result == 0) {
        unsigned char setupBytes[256] = {};
        if (!ReadNstSetup(setupBytes)) {
            disp_error("Fail to get NSTSETUP data");
            // A failed read may have filled part of the buffer. Setting this byte to zero sends
            // the part down the PAR file branch, the same as a setup record that holds zero there.
            setupBytes[239] = 0;
        }
        bool parMode = false;
        if (setupBytes[239] == 0) {
            const std::optional<std::string> root = NstRegi_getenv("KTV9R");
            std::string folder;
            if (!root)
                disp_error("Fatal error. Cannot continue.");
            else
                folder = root->substr(0, 2);
            const std::optional<std::string> perm = NstRegi_getenv("KTV9R_PERM");
            folder = perm ? folder + *perm : std::string("C:\\KTV9R\\PERM\\");
            char name[16];
            // The precision stops the copy after eight characters, so a machine name that fills
            // its field without a terminator is not read past that. With ".PAR" and the end mark
            // this needs at most 13 of the 16 bytes.
            std::snprintf(name, sizeof name, "%.*s.PAR", 8, gmtMachine.machine_name);
            _machine parMachine{};
            static _tools parTools[kNsToolTableSize];
            // The table is static and keeps the previous part's tools between calls, so it is
            // cleared before each read.
            std::memset(parTools, 0, sizeof parTools);
            // The PAR file counts only when it is the tool file's machine: model, name and unit.
            if (NsReadParFile(folder + name, &parMachine, parTools, nullptr) == 0) {
                // The arguments are byte offsets into the machine record, both ends included: 20
                // to 24 compares five bytes. A change to the record's layout in its first 25 bytes
                // has to be carried over to the three calls below.
                auto same = [&](int from, int to) {
                    const auto* a = reinterpret_cast<const unsigned char*>(&parMachine);
                    const auto* b = reinterpret_cast<const unsigned char*>(&gmtMachine);
                    for (int i = from; i <= to; ++i)
                        if (std::toupper(a[i]) != std::toupper(b[i]))
                            return false;
                    return true;
                };
                if (same(20, 24) && same(8, 15) && same(16, 19)) {
                    NsCurMachineRecord() = parMachine;
                    std::memcpy(NsCurToolTable(), parTools, sizeof parTools);
                    parMode = true;
                }
            }
        }
        if (!parMode && !NsReadCurMachine())
            NsFlushPendingError(); // the part goes on with what is loaded
        // Both names refer to the shared data, not to copies, so the merge below changes the
        // current tool table itself.
        _machine& machine = NsCurMachineRecord();
        _tools* tools = NsCurToolTable();
        // The first four characters are compared as text: "2.49" counts as older, "2.50" and
        // "3.00" do not.
        const bool version = std::memcmp(gmtMachine.version, "2.50", 4) >= 0;
        for (int i = 0; i < head.tool_count; ++i) {
            _tools record;
            if (std::fread(&record, sizeof record, 1, f) != 1) {
                err = errno ? errno : ENODATA;
                result = -3;
                break;
            }
            // Tool files before 2.50, and records with a zero here, get their index flag from the
            // machine: A when the tool number is one of its two auto-index numbers, else a blank.
            if (!version || record.auto_index == 0)
                record.auto_index =
                    record.tool_no == machine.auto_index1 || record.tool_no == machine.auto_index2
                        ? 'A'
                        : ' ';
            // The tool file can only replace tools that the table already has; a number that is
            // not found is passed over and not added.
            const int at = sFindIndexById(record.tool_no, tools, kNsToolTableSize);
            if (at >= 0)
                tools[at] = record;
        }
        // This runs after the merge, so it also clears SP tools that have just come from the
        // part's own file.
        if (parMode)
            for (int i = 0; i < kNsToolTableSize; ++i)
                if (tools[i].shape[0] == 'S' && tools[i].shape[1] == 'P')
                    std::memset(&tools[i], 0, sizeof tools[i]);
        if (result == 0) {
            // The unit is checked against the machine chosen above, PAR file or current, and
            // before anything is copied into the setup.
            if (head.unit != machine.unit[0]) {
                result = -10;
            } else {
                UnfoldSetup& setup = Unfold().setup;
                setup.machine = machine;
                std::memcpy(setup.tools, tools, sizeof setup.tools);
                UnfoldFillSetup();
                UnfoldSetKind(setup, head.multi_part_kind);
                setup.blockDelete = head.block_delete == 'Y';
                SetMachineFlags(gmtMachine);
            }
        }
    }
    if (result == -3) {
        showSystemErrorGcdtohits(gmtPath, err);
        // The read check above takes any errno that is not zero, so a number left standing could
        // be shown for a later, unrelated short file.
        errno = 0;
    }
    if (f)
        std::fclose(f);
    return result;
}

int ReadPartMachineData(std::string_view gmtPath) {
    const int result = ReadPartParFile(gmtPath);
    if (result != 0)
        return result;
    // The part table: the handlers' table of the part's machine data.
    UnfoldSetup& setup = Unfold().setup;
    // The table is built from the machine and tools that ReadPartParFile has just copied into the
    // setup, so it has to follow that call and its success.
    sBuildToolTable(setup.toolTable, setup.machine, setup.tools, kNsToolTableSize);
    return 0;
}

int GetGcodeErrorText(std::string& out, int n, std::string_view path) {
    FILE* f = textfile::open(path, "rb");
    if (!f)
        return 0;
    unsigned char record[81];
    // Each record has 81 bytes, a length byte and 80 of text, so number 2 starts at byte 162. A
    // negative number is refused before the seek.
    const bool read = n >= 0 && std::fseek(f, static_cast<long>(n) * 81, SEEK_SET) == 0 &&
                      std::fread(record, 1, sizeof record, f) == sizeof record;
    std::fclose(f);
    if (!read)
        return 0;
    // The length byte can say up to 255; the record holds 80 characters of text.
    const std::size_t length = std::min<std::size_t>(record[0], 80);
    out.assign(reinterpret_cast<const char*>(record + 1), length);
    return 1;
}

std::string UnfoldErrorText(int error) {
    const std::optional<std::string> root = NstRegi_getenv("KTV9R");
    std::string path = root ? *root : std::string("C:\\KTV9R\\");
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    // If the record cannot be read, the text stays empty and the report shows a blank line under
    // the error number.
    std::string text;
    GetGcodeErrorText(text, error, path + "BIN\\GCODE.ERR");
    return text;
}

int GetLongName(std::string_view name, std::string& out) {
    // The name after its folder and drive.
    const std::size_t from = name.find_last_of("\\/:");
    std::string shortName(name.substr(from == std::string_view::npos ? 0 : from + 1));
    // Only the last extension goes: "A.B.GCD" is looked up as "A.B".
    const std::size_t dot = shortName.rfind('.');
    if (dot != std::string::npos)
        shortName.resize(dot);
    static const char* const kLists[2] = {"FileNameList.txt", "FileNameListFiller.txt"};
    // The second list is opened only when the first was read to its end without a match. A missing
    // list or a line without a tab ends the whole search with 0.
    for (const char* list : kLists) {
        std::string folder;
        if (!NstGetRegistryCharStrValue("File Path", "FMS_DATA", folder)) {
            wfcermsg("Cannot find FMS_DATA in registry to create file path", list);
            wfcermsg("Unable to open", list);
            return 0;
        }
        FILE* f = textfile::open(folder + list, "r");
        if (!f) {
            wfcermsg("Unable to open", (folder + list).c_str());
            wfcermsg("Unable to open", list);
            return 0;
        }
        std::string line;
        // The first line is read and dropped, so an entry placed there is never found, and a file
        // without any line counts as unreadable.
        if (!textfile::readLine(f, line)) {
            std::fclose(f);
            wfcermsg("Unable to read", list);
            return 0;
        }
        while (textfile::readLine(f, line)) {
            const std::size_t tab = line.find('\t');
            if (tab == std::string::npos) {
                std::fclose(f);
                wfcermsg("Illegal file format found (no tab) in", list);
                return 0;
            }
            if (!equalNoCase(std::string_view(line).substr(0, tab), shortName))
                continue;
            std::fclose(f);
            out = line.substr(tab + 1);
            // Only the line end goes: a last line without one keeps its last character.
            while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
                out.pop_back();
            return 1;
        }
        std::fclose(f);
    }
    const std::string given(name);
    wfcermsg("GetLongName - fail to find LongName for", given.c_str());
    return 0;
}

int ReportConversionError(std::string_view gcdPath, std::string_view prcPath, int code) {
    (void)prcPath;
    std::string display, longName;
    StripInpFolder(display, gcdPath);
    // Without a long name the report falls back on the stripped path, so a failed lookup does not
    // stop it.
    if (GetLongName(display, longName))
        display = longName;
    const std::string part = messageTextGcdtohits(14);
    char text[4096];
    // Codes below 1 are reported with the part's name alone. From 1 up, the converter's record
    // supplies the error number and the two line numbers.
    if (code < 1) {
        if (code == kUnfoldUnitsDiffer)
            disp_error("UNITS INCONSISTANT IN HEADER AND MACHINE");
        std::snprintf(text, sizeof text, "%s %s\n", part.c_str(), display.c_str());
    } else {
        const UnfoldRecord& r = Unfold().record;
        const std::string errorText = UnfoldErrorText(r.error);
        // The message strings are temporaries that live until the end of this statement, so their
        // pointers stay valid while snprintf copies the text.
        std::snprintf(text, sizeof text, "%s %d\n%s\n%s %d\n%s %d\n%s %s\n",
                      messageTextGcdtohits(11).c_str(), static_cast<int>(r.error),
                      errorText.c_str(), messageTextGcdtohits(12).c_str(), r.line1,
                      messageTextGcdtohits(13).c_str(), r.line2, part.c_str(), display.c_str());
    }
    disp_error(text);
    return 3;
}

int ConvertPartProgram(std::string_view gcdPath, std::string_view gmtPath,
                       std::string_view prcPath) {
    // The error number of an earlier part stays for a stop without a number of its own.
    const UnfoldRecord before = Unfold().record;
    UnfoldResetAll();
    Unfold().record.error = before.error;
    int result = ReadPartMachineData(gmtPath);
    if (result == 0) {
        result = UnfoldConvertFile(gcdPath, prcPath);
        if (result == 0)
            return 1;
        // File failures show the system's reason first, with the path concerned; the general
        // report below follows in either case.
        if (result == kUnfoldSourceFailed)
            showSystemErrorGcdtohits(prcPath, Unfold().fileErrno);
        else if (result == kUnfoldGcodeFailed)
            showSystemErrorGcdtohits(gcdPath, Unfold().fileErrno);
        else if (result == kUnfoldStopped)
            result = 1; // stopped by a message: the report shows the last recorded number
    }
    return ReportConversionError(gcdPath, prcPath, result);
}

int GcdToHitsMain(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("Usage: GcdToHits [/SHARE]\n"
                    "  converts the punch part programs of FMS_TEMP\\NSTSRLST.DAT into hit lists "
                    "FMS_TEMP\\<name>.PRC\n");
        return 0;
    }
    GcdToHitsRun& run = GcdToHitsState();
    run = GcdToHitsRun{};
    run.share = argc == 2 && std::strcmp(argv[1], "/SHARE") == 0;
    if (!notice::requireInstallation())
        return 3;
    NsReadConfiguration();
    UnfoldUseBuild(UnfoldHitListBuild());
    if (!NsReadCurMachine()) {
        NsFlushPendingError();
        return 3;
    }
    // Built before the loop, because the merge of each part's tools later writes into the same
    // current tool table.
    sBuildToolTable(run.startTable, NsCurMachineRecord(), NsCurToolTable(), kNsToolTableSize);
    FnOpenToolAsin(1);

    // The list's reader refuses a list cut in the middle of a record: its last part would be
    // missing from a run that reports success.
    FILE* list = nullptr;
    int listed = 0;
    if (!NsOpen_r_NSTSRLST(list, listed)) {
        FnCloseToolAsin();
        return 3;
    }
    const int unloader = NsConfiguration().unloader;
    std::string previous;
    NsSrcListRecord record;
    for (int entry = 0; entry < listed; ++entry) {
        if (!NsRead_NSTSRLST(record, list)) {
            std::fclose(list);
            FnCloseToolAsin();
            return 3;
        }
        // strnlen bounds the read for a path that fills its field without a terminator.
        const std::string path(record.source_path,
                               strnlen(record.source_path, sizeof record.source_path));
        // Only the last converted path is remembered, so a repeat is skipped when no other punch
        // part was converted in between: A, A, B, A converts A twice.
        if (path == previous || record.kind != 'P')
            continue;
        char gcd[400], gmt[400];
        std::snprintf(gcd, sizeof gcd, "%s.%s", path.c_str(), "GCD");
        std::snprintf(gmt, sizeof gmt, "%s.%s", path.c_str(), "GMT");
        std::string prc, qvt;
        NsMakeTempPathExt(path, "PRC", prc);
        NsMakeTempPathExt(path, "QVT", qvt);
        // Zero until the read has succeeded, so a failure cannot leave the previous part's count
        // beside a partly read table.
        run.gmtToolCount = 0;
        if (NsReadGmtFile(gmt, &run.gmtHead, nullptr, run.gmtTools, nullptr) != 0) {
            disp_error("G to SRC - fail to read tools fro part GMT.");
            std::fclose(list);
            FnCloseToolAsin();
            return 3;
        }
        run.gmtToolCount = run.gmtHead.tool_count;
        run.unloaderFile =
            (unloader == 2 || unloader == 4 || unloader == 5) && winpath::exists(qvt);
        run.keepLastHit = (unloader == 4 || unloader == 5) && run.share;

        std::string partKey, sectionKey = path;
        StripInpFolder(partKey, path);
        run.rotationIndex = record.rotation_index;
        // Both keys are cut for entries with a rotation index, so names that share their first
        // five characters share one key.
        if (run.rotationIndex >= 0) {
            CutNameToFive(partKey);
            CutNameToFive(sectionKey);
        }
        // The extension is added after the cut, which would otherwise remove it: with a rotation
        // index, "C:\INP\PART123" gives "C:\INP\PART1.GCD". Unlike the part key, this key keeps
        // its full folder.
        sectionKey += ".GCD";
        FnFindToolAsin(partKey);

        run.nonAiToAi.clear();
        // A missing setting shows a message but does not stop the part, which is then converted
        // without pairs, just as when the list file cannot be opened.
        const std::optional<std::string> temp = NstRegi_getenv("FMS_TEMP");
        if (!temp)
            disp_error("G-code to SRC conversin faital error - FMS_TEMP not found in registry.");
        else
            ReadNonAiToAi(*temp + "NonAiToAi.DAT", sectionKey, run.nonAiToAi);

        // The first part that fails ends the run, and the entries after it are not converted.
        if (ConvertPartProgram(gcd, gmt, prc) != 1) {
            std::fclose(list);
            FnCloseToolAsin();
            return 3;
        }
        previous = path;
        run.nonAiToAi.clear();
    }
    // The answer is kept until the tool assignment is closed too; a list that does not close
    // properly turns the run into a failure even though its parts were converted.
    const bool closed = NsClose_NSTSRLST(list) != 0;
    FnCloseToolAsin();
    return closed ? 1 : 3;
}
