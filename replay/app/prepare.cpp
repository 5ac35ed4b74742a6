// The input preparation: companions, first-call checks, and the program that is simulated.
#include "replay/app/prepare.h"

#include "datalib/nsdata.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "outside/standins/nctranslate.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

std::string upperPrepare(std::string text) {
    // The cast to unsigned char comes first because toupper is undefined for negative char values,
    // which letters beyond ASCII can have.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A message with its %s replaced in order.
std::string filled(std::string format, std::initializer_list<std::string> values) {
    // The search position moves past each inserted value, so a "%s" inside a path is not taken for
    // the next placeholder. With "%s -> %s" and the values "A" and "B" the result is "A -> B".
    // Values left over once the placeholders run out are ignored.
    std::size_t at = 0;
    for (const std::string& v : values) {
        at = format.find("%s", at);
        if (at == std::string::npos)
            break;
        format.replace(at, 2, v);
        at += v.size();
    }
    return format;
}

void show(const std::string& text) {
    disp_error(text.c_str());
}

// A refusal of the first call: shown, the run ends.
int refuse(const std::string& path) {
    // The 0 returned here passes through Prepare as its own answer, which ends the run. A problem
    // reported with PostReplayMessage mostly goes with a 1 instead.
    show(filled("File Not Found!! \n%s \n", {path}));
    return 0;
}

std::string fileNameOf(const std::string& path) {
    // The colon counts as a separator too, so "C:PART.GCD" gives "PART.GCD". A name without any
    // separator comes back whole.
    const std::size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads the program head (.GMT/.LMT) into the preparation's head values; false after a posted
// message.
bool readPreparedHead(const std::string& path) {
    PreparedHead& h = ReplayState().prepare.head;
    // The old head is cleared before the file is opened, so a failed read leaves no values of the
    // program prepared before.
    h = PreparedHead{};
    FILE* file = textfile::open(path, "rb");
    if (!file) {
        PostReplayMessage("file open error \n" + path);
        return false;
    }
    NsGmtHead head;
    _machine machine;
    // The machine record lies directly behind the head, so the two reads must keep this order. The
    // second one is skipped when the first fails, and the file is closed before either failure
    // returns.
    const bool headRead = std::fread(&head, sizeof head, 1, file) == 1;
    const bool machineRead = headRead && std::fread(&machine, sizeof machine, 1, file) == 1;
    std::fclose(file);
    if (!headRead) {
        PostReplayMessage("file read error (header)\n" + path);
        return false;
    }
    if (!machineRead) {
        PostReplayMessage("file read error (machine)\n" + path);
        return false;
    }
    h.machineName = nsfield::str(head.machine_name);
    h.marker = nsfield::str(head.version);
    h.patternFlag = head.pattern_tools;
    h.sheetX = head.sheet_x;
    h.sheetY = head.sheet_y;
    // The stored size is scaled by a thousandth: 2500 in the record becomes 2.5 here.
    h.machineLength = machine.size_y * 0.001;
    // The comment is taken over just for heads whose marker begins with "ver". For others the
    // field keeps the value from the reset above.
    if (h.marker.rfind("ver", 0) == 0)
        h.comment = nsfield::str(head.comment);
    return true;
}

// Converts a file through NcTranslate into the folder; false when it did not answer 1.
bool convertThroughTranslate(const std::string& source, const std::string& folder,
                             const std::string& machine, bool laser) {
    char text1[256] = {}, text2[256] = {};
    int count = 0;
    // Command number 1 selects mode 2 and any other number mode 1. The two text buffers and the
    // count are handed over because the call takes them, but their contents are dropped: the
    // return value alone decides.
    const int mode = ReplayState().cmd.number() == 1 ? 2 : 1;
    return NcTranslate_C(source.c_str(), folder.c_str(), machine.c_str(), 0, text1, text2, &count,
                         mode, laser ? 1 : 0) == 1;
}

// The current machine's name as the conversions use it: the first 8 characters of its record.
std::string currentMachineName() {
    return nsfield::str(NsCurMachineRecord().machine_name);
}

// Whether two paths name one file.
bool sameFile(const std::string& a, const std::string& b) {
    // The host forms are compared, so two spellings that map to the same host path count as one
    // file. A path that cannot be mapped makes the answer false.
    const std::optional<std::string> ha = winpath::toHost(a), hb = winpath::toHost(b);
    return ha && hb && *ha == *hb;
}

// Copies a companion beside a converted or work program; a failure is posted.
bool copyPosted(const std::string& source, const std::string& target) {
    if (CopyWorkFile(source, target))
        return true;
    PostReplayMessage(filled("Copy Error \n%s -> %s", {source, target}));
    return false;
}

// The shear pattern's work copies in the punch customer folder's ~NC.
int prepareShearPattern(const std::string& base) {
    NcReplayState& st = ReplayState();
    PrepareState& p = st.prepare;
    // The program name stays on the original .ZRN, while command word 1 and the work base move to
    // the copy further down.
    p.programName = base + ".ZRN";
    std::string customer, second;
    GetPunchCustomerFolder(customer, second);
    // The folder name is joined without a separator, so the customer folder has to end in a
    // backslash for "~NC" to become a folder inside it.
    const std::string work = customer + "~NC\\~sim";
    // The .GMT is written from the setup data that Prepare has read from the .ZMS; Prepare comes
    // here after checking that this read succeeded. The .ZRN is then copied twice, once as the
    // .GCD that pairs with this .GMT and once under its own extension.
    WriteShearWorkGmt(work + ".GMT", p.shear);
    for (const char* ext : {".GCD", ".ZRN"})
        if (!CopyWorkFile(base + ".ZRN", work + ext))
            show(filled("Copy Error \n%s -> %s", {base + ".ZRN", work + ext}));
    if (!IsReadable(work + ".GCD") || !IsReadable(work + ".GMT")) {
        PostReplayMessage("File Not Found (GCD/GMT) !\n" + work);
        return 1;
    }
    st.cmd.set(1, work);
    // These two companions are optional: a missing one is passed over, but one that exists and
    // cannot be copied stops the preparation.
    for (const char* ext : {".SCH", ".PLI"})
        if (IsReadable(base + ext) && !copyPosted(base + ext, work + ext))
            return 1;
    // Set after the copies have succeeded. From then on Prepare returns early for this shear
    // program, so the work copies are not overwritten by the originals.
    p.shearPrepared = true;
    st.sim.zrnPrepared = 1;
    p.workBase = work;
    p.workCopyPlaced = true;
    p.placedWorkCopy = work + ".ZRN";
    return 1;
}

// A foreign NC file converted into the customer folder's ~NC; the NC file's copy there is the
// work copy from now on, and a later preparation converts that copy again.
int prepareNcFile(const std::string& source) {
    NcReplayState& st = ReplayState();
    PrepareState& p = st.prepare;
    const bool laser = st.cmd.family() == '1';
    const std::string folder = CustomerFolder(laser) + "~NC";
    if (!convertThroughTranslate(source, folder, currentMachineName(), laser))
        return 0;
    std::string name = fileNameOf(source);
    // Only the last extension is cut off: "PART.1.NC" becomes "PART.1". A name without a dot stays
    // whole.
    name = name.substr(0, name.rfind('.'));
    const std::string converted = folder + "\\" + name;
    if (!IsReadable(converted + (laser ? ".LCD" : ".GCD")) ||
        !IsReadable(converted + (laser ? ".LMT" : ".GMT"))) {
        PostReplayMessage("File Not Found (GCD/GMT) !\n" + converted);
        return 1;
    }
    const std::string copy = converted + p.ncExtension;
    // On a repeated conversion Prepare passes the work copy itself as the source, and the file
    // must not be copied onto itself.
    if (!sameFile(source, copy))
        CopyWorkFile(source, copy);
    // CopyWorkFile does this for a fresh copy; the call here also covers the case where the
    // copying was skipped.
    winpath::makeWritable(copy);
    // This flag sends later calls of Prepare straight back here with placedWorkCopy as the source,
    // so changes made to the copy reach the next conversion.
    p.ncConverted = true;
    p.workCopyPlaced = true;
    p.placedWorkCopy = copy;
    p.workBase = converted;
    st.cmd.set(1, converted);
    return 1;
}

} // namespace

bool IsReadable(const std::string& path) {
    // Readability is tested by really opening the file, so a file that exists but cannot be opened
    // counts as absent.
    FILE* file = textfile::open(path, "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

bool CopyWorkFile(const std::string& source, const std::string& target) {
    // The copy function answers 0 for success. The target is made writable afterwards so that the
    // work copy can be edited or replaced later.
    if (NsCopyFileQuietly(source, target) != 0)
        return false;
    winpath::makeWritable(target);
    return true;
}

void LoadNcExtension() {
    NcReplayState& st = ReplayState();
    std::string& ext = st.prepare.ncExtension;
    ext = ".NC";
    std::string value;
    if (!NstGetRegistryCharStrValue_CurrentUser("Nesting", "Configuration", "NC file extension",
                                                value))
        return;
    // The value must start with a dot and have at most four characters, dot included. ".TAP" is
    // accepted, while "TAP" and ".TAPE" leave the ".NC" set above. The size is tested first, so an
    // empty value is not indexed.
    if (value.size() >= 1 && value.size() <= 4 && value[0] == '.')
        ext = value;
    // File kind 3 replaces the value just taken with command word 5, in upper case and with the
    // dot added: "tap" gives ".TAP".
    if (st.cmd.fileKind() == 3)
        ext = "." + upperPrepare(st.cmd.text(5));
}

// Refills the companion flags for one base path. The NC probe uses the current ncExtension, so
// LoadNcExtension has to run before this.
void ProbeCompanions(const std::string& base) {
    NcReplayState& st = ReplayState();
    CompanionFlags& f = st.prepare.found;
    f = CompanionFlags{};
    const auto probe = [&](const std::string& ext) { return IsReadable(base + ext); };
    f.zms = probe(".ZMS");
    f.zrn = probe(".ZRN");
    f.gcd = probe(".GCD");
    f.gmt = probe(".GMT");
    f.nc = probe(st.prepare.ncExtension);
    f.dxf = probe(".DXF");
    f.krq = probe(".KRQ");
    f.prt = probe(".PRT");
    f.sch = probe(".SCH");
    f.pli = probe(".PLI");
    f.lcd = probe(".LCD");
    f.lmt = probe(".LMT");
    f.zcp = probe(".ZCP");
    f.gsp = probe(".GSP");
    // A file kind keeps only its own of the eight program kinds.
    const int kind = st.cmd.fileKind();
    // A kind outside 1 to 6 sets no limit, and every companion found stays flagged.
    if (kind < 1 || kind > 6)
        return;
    // The eight program flags are saved, cleared, and then the chosen kind's are put back. With
    // both .GCD/.GMT and .LCD/.LMT present, kind 2 keeps just the laser pair. The flags for .ZMS,
    // .ZRN, .SCH, .PLI, .ZCP and .GSP are not touched.
    const bool gcd = f.gcd, gmt = f.gmt, lcd = f.lcd, lmt = f.lmt, nc = f.nc, dxf = f.dxf,
               krq = f.krq, prt = f.prt;
    f.gcd = f.gmt = f.lcd = f.lmt = f.nc = f.dxf = f.krq = f.prt = false;
    switch (kind) {
    case 1:
        f.gcd = gcd, f.gmt = gmt;
        break;
    case 2:
        f.lcd = lcd, f.lmt = lmt;
        break;
    case 3:
        f.nc = nc;
        break;
    case 4:
        f.dxf = dxf;
        break;
    case 5:
        f.krq = krq;
        break;
    default:
        f.prt = prt;
        break;
    }
}

// Chooses the program to simulate for a base path and sets up its work copy. It is called again
// for later runs, and the state in PrepareState decides which branch is taken then. A result of 0
// ends the run; 1 lets it go on, even when a message has been posted on the way.
int Prepare(const std::string& base) {
    NcReplayState& st = ReplayState();
    PrepareState& p = st.prepare;
    NcReplayCommandLine& cmd = st.cmd;
    const bool first = !p.firstCallDone;
    if (first) {
        p.firstCallDone = true;
        // With a command number other than 0 the configuration and the current machine are not
        // read here, and what is already loaded stays in use.
        const bool keep = cmd.number() != 0;
        if (!keep)
            NsReadConfiguration();
        LoadNcExtension();
        if (!keep && !NsReadCurMachine()) {
            show("Error in:\nNsReadCurMachine");
            return 0;
        }
    }
    // A default work base, set once; the branches below that place their own work copy replace it.
    if (p.workBase.empty()) {
        std::string customer, second;
        GetPunchCustomerFolder(customer, second);
        p.workBase = customer + "~NC\\~sim";
    }
    ProbeCompanions(base);
    bool xw = st.sim.xwShear;
    ReadShearSetupHead(base + ".ZMS", p.shear, xw);
    st.sim.xwShear = xw;
    // This is a reference to the flags just probed, whereas family and mode are copies, so a later
    // cmd.set does not change the branches taken in this call.
    const CompanionFlags& f = p.found;
    const char family = cmd.family();
    const char mode = cmd.mode();

    if (first) {
        if (mode != '1' && family == '2' && !f.zrn)
            return refuse(base + ".ZRN");
        if (mode != '1' && (family == '0' || family == '1') && !cmd.batch) {
            const bool laser = family == '1';
            const bool g = laser ? f.lcd : f.gcd, t = laser ? f.lmt : f.gmt;
            // From here g stands for the program file and t for its table. One without the other
            // is refused, naming the missing half.
            if (!g) {
                if (t)
                    return refuse(base + (laser ? ".LCD" : ".GCD"));
                if (!f.nc && !f.dxf && !f.krq)
                    return refuse(base);
                if (!f.nc && f.dxf && !f.krq) {
                    show(filled("Cannot simulate DXF file!! \n%s \n", {base}));
                    return 0;
                }
                if (!f.nc && f.krq && !f.dxf) {
                    show(filled("Cannot simulate KRQ file!! \n%s \n", {base}));
                    return 0;
                }
                if (f.nc && f.dxf)
                    show(filled("The system found .DXF and %s file of same part program in same "
                                "directory. \nThe system will use %s in the following process. "
                                "\n%s \n",
                                {p.ncExtension, p.ncExtension, base}));
            } else {
                if (!t)
                    return refuse(base + (laser ? ".LMT" : ".GMT"));
                const char* text =
                    laser ? "The system found .LCD/.LMT and %s file of same part program in same "
                            "directory. \nThe system will use .LCD and .LMT in the following "
                            "process. \n%s \n"
                          : "The system found .GCD/.GMT and %s file of same part program in same "
                            "directory. \nThe system will use .GCD and .GMT in the following "
                            "process. \n%s \n";
                // The text supplies no dot for this name, so the extension loses its own: ".NC" is
                // shown as "NC".
                if (f.nc)
                    show(filled(text, {p.ncExtension.substr(1), base}));
                if (f.dxf)
                    show(filled(text, {"DXF", base}));
                if (f.krq)
                    show(filled(text, {"KRQ", base}));
            }
        }
        // This check lies outside the batch test above, so a batch run needs both files as well.
        if (mode == '1' || mode == '2') {
            if (!f.sch)
                return refuse(base + ".SCH");
            if (!f.pli)
                return refuse(base + ".PLI");
        }
    }

    // 1, 2: a nested pattern whose family alone chooses the program.
    if (mode == '1' && family == '0') {
        // A .GCD or .GMT takes precedence, and .GCD is also the name used when nothing is found.
        // The .ZRN is chosen when it stands alone.
        if (f.gcd || f.gmt || !f.zrn) {
            p.programName = base + ".GCD";
            return 1;
        }
        cmd.set(3, "2");
        p.programName = base + ".ZRN";
        return 1;
    }
    if (mode == '1' && family == '2') {
        p.programName = base + ".ZRN";
        return 1;
    }
    // 3: a shear program, after the punch program of the same name when there is one.
    if (family == '2' && p.shearState != 1) {
        // shearState 0 means undecided, 1 that the punch program goes first, and 2 that the shear
        // program's turn has come. In state 1 this block is skipped, and after setting it here
        // control falls through, so the same call goes on to prepare the punch program.
        // SwitchToShearProgram later sets 2, which leads to the else branch.
        if (p.shearState == 0 && f.gcd && f.gmt) {
            if (!f.zrn)
                PostReplayMessage("File Not Found !\n" + base + ".ZRN ");
            p.shearState = 1;
            if (!p.shear.read)
                show(".ZMS File Not Found !\n" + base + "  ");
        } else {
            if (!f.zrn) {
                PostReplayMessage("File Not Found !\n" + base + ".ZRN ");
                return 1;
            }
            if (!p.shear.read) {
                PostReplayMessage("File Not Found !\n" + base + ".ZMS ");
                return 1;
            }
            if (p.shearPrepared)
                return 1;
            return prepareShearPattern(base);
        }
    }
    // A converted NC file's work copy is converted again.
    if (p.ncConverted)
        return prepareNcFile(p.placedWorkCopy);
    // 4, 5: a laser program, a foreign NC file or a CAD part.
    if (!(f.gcd && f.gmt && family != '1')) {
        // A laser program without its complete pair goes on to the NC and CAD cases below.
        if (family == '1' && f.lcd && f.lmt) {
            if (!readPreparedHead(base + ".LMT"))
                return 1;
            p.programName = base + ".LCD";
            return 1;
        }
        if (!f.nc) {
            if (f.dxf || f.krq || f.prt) {
                // When several CAD files exist, .DXF goes before .KRQ and .KRQ before .PRT. This
                // is the name kept for the program, while command word 1 gets the generated one.
                p.programName = base + (f.dxf ? ".DXF" : f.krq ? ".KRQ" : ".PRT");
                std::string program;
                if (!FindCadProgram(base, family == '1', program)) {
                    PostReplayMessage("File Not Found (GCD/GMT) !\n" + base);
                    return 1;
                }
                // The generated program is simulated and edited where it lies.
                cmd.set(1, program);
                p.workBase = program;
                p.workCopyPlaced = true;
                p.placedWorkCopy = program + (family == '1' ? ".lcd" : ".gcd");
                return 1;
            }
            if (mode != '1') {
                PostReplayMessage(
                    filled("File Not Found !\n%s\n.GCD/GMT,ZRN/ZMS or %s", {base, p.ncExtension}));
                return 1;
            }
            // In mode 1 nothing was found, yet no message is posted; the program name is then the
            // bare base without an extension.
            p.programName = base;
            return 1;
        }
        p.programName = base + p.ncExtension;
        return prepareNcFile(p.programName);
    }
    // 6: a nested pattern that carries its tools is converted with them.
    if (!readPreparedHead(base + ".GMT"))
        return 1;
    // The search from position 0 is a prefix test: "ver2" passes, "xver" does not.
    if (p.head.marker.rfind("ver", 0) == 0 && p.head.patternFlag == 1) {
        NsGmtFile pattern;
        NsReadGmtWhole(base + ".GMT", pattern);
        std::vector<_tools> collected;
        // A pattern without tools ends the run before the temporary machine file is written. That
        // file has to come before the conversion below, which names "~NCTMP" in place of the
        // current machine.
        if (pattern.tools.empty() ||
            !WriteTempMachineFile(pattern.machine, pattern.tools, collected))
            return 0;
        p.programName = base + ".GCD";
        std::string customer, second;
        GetPunchCustomerFolder(customer, second);
        const std::string folder = customer + "~NC";
        if (!convertThroughTranslate(base + ".GCD", folder, "~NCTMP", false))
            return 0;
        const std::string converted = folder + "\\" + fileNameOf(base);
        NsGmtFile gmt;
        // The tools collected from the pattern are added behind those of the converted file until
        // the table is full. With room for two and three collected, the third is left out.
        if (NsReadGmtWhole(converted + ".GMT", gmt) == NsGmtPart::None && !collected.empty()) {
            for (const _tools& t : collected)
                if (gmt.tools.size() < static_cast<std::size_t>(kNsToolTableSize))
                    gmt.tools.push_back(t);
            NsWriteGmtWhole(converted + ".GMT", gmt);
        }
        if (!IsReadable(converted + ".GCD") || !IsReadable(converted + ".GMT")) {
            PostReplayMessage("File Not Found (GCD/GMT) !\n" + converted);
            return 1;
        }
        for (const char* ext : {".SCH", ".PLI"})
            if (IsReadable(base + ext) && !copyPosted(base + ext, converted + ext))
                return 1;
        const std::string work = customer + "~NC\\~sim";
        // Old ~sim files go first. Otherwise a .SCH or .PLI of an earlier program would remain
        // beside a new one that has none.
        NsDeleteFiles(work + ".*");
        for (const char* ext : {".GCD", ".GMT", ".SCH", ".PLI"})
            if (IsReadable(converted + ext))
                CopyWorkFile(converted + ext, work + ext);
        p.patternConverted = true;
        p.workBase = work;
        // The first call leaves state 1 alone, because InitInstance looks for it afterwards to
        // start the switch to the shear program.
        if (!first && p.shearState == 1 && f.zrn)
            p.shearState = 2;
        return 1;
    }
    // 7: the program itself; one with last-hit angle sections is split first.
    p.programName = base + ".GCD";
    // The order of the tests matters: once angleMode is set, or in a batch run,
    // SplitKzAngleProgram is not called, so the split is not repeated on later calls.
    if (!cmd.batch && !p.angleMode && SplitKzAngleProgram(p.programName)) {
        // Cancel of the angle choice ends the run without a message.
        if (p.angleProgram.empty())
            return 0;
        // Both files of the split must be readable before angleMode is set; if one is not, the
        // mode stays off and a later call tries the split again.
        for (const std::string* file : {&p.angleProgram, &p.angleToolFile})
            if (!IsReadable(*file)) {
                PostReplayMessage("File Not Found (GCD/GMT) !\n" + *file);
                return 1;
            }
        p.angleMode = true;
    }
    return 1;
}
