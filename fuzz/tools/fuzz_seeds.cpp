// Writes the seed corpora of the fuzz harnesses from the fixture builders: small valid files of
// each reader (and a few broken ones), each behind the selector byte its harness reads first.
// Usage: fuzz_seeds CORPUS_FOLDER [SAMPLE_SOURCES [SAMPLE_INSTALLATION]]
// With the sample sources (samples/) their message files and family lists are seeds too; with a
// sample installation (built by nstsample) its machine, configuration, stock, job and list files.
#include "datalib/nsdata.h"
#include "fuzz/harnessfiles.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/fnparts.h"
#include "testsupport/fixtures/kzpfiles.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/nestrecords.h"
#include "testsupport/fixtures/sourcefiles.h"
#include "testsupport/fixtures/sy2files.h"
#include "testsupport/fixtures/textlists.h"
#include "testsupport/fixtures/unloadingfiles.h"
#include "testsupport/installation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace fixtures;

// Set by main() from the first argument before the first builder runs; seed() puts its harness
// folders below it.
fs::path corpus;
// Raised by seed() after a write that succeeded and printed by main(). It counts writes, so a name
// used twice under one harness would count twice though one file remains.
int written = 0;

// Writes one corpus file, <corpus>/<harness>/seed-<name>. A selector of 0 or more goes in front of
// the bytes as a single byte; a negative one adds nothing, for input that has no selector or
// already carries its own leading bytes, as in hitLists(). A failed write ends the program, so an
// incomplete corpus is not reported as written.
void seed(const std::string& harness, const std::string& name, int selector,
          const std::string& bytes) {
    const fs::path folder = corpus / harness;
    // Makes missing parent folders too and accepts a folder that is already there, so the builders
    // need no set-up step and can return to a harness later.
    fs::create_directories(folder);
    std::string out;
    // The test is >= 0 because 0 is a real selector. One byte holds 0 to 255: 128 + 64 + 12 = 204
    // still fits, while a value above 255 would lose its high bits.
    if (selector >= 0)
        out += static_cast<char>(selector);
    out += bytes;
    // Binary mode keeps "\r\n", a lone "\n" and zero bytes as the builders made them, which
    // matters because several seeds differ in their line ends alone. Truncation lets a new run
    // replace the seeds of the last one.
    std::ofstream file(folder / ("seed-" + name), std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    // Catches a failed open as well as a failed write, since writing to a stream that did not open
    // leaves it in the failed state.
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
        std::exit(1);
    }
    ++written;
}

// Reads a whole file of the host as raw bytes. A file that cannot be opened gives an empty string
// and no error, so a caller that must tell the two apart checks first, as sampleInstallation()
// does with fs::exists().
std::string readHost(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Short form of the fixtures' bytesOf(). It gives a std::string, so heads and records can be
// joined with + into a file. A parameter called bytes, as in hitLists(), hides it in that scope.
template <class T> std::string bytes(const T& value) {
    return bytesOf(value);
}

// Keeps the first n bytes. The minimum stops resize() from growing the string with zeros, and it
// also covers callers that pass size() - k: for a 3-byte string and k = 7 the unsigned subtraction
// wraps to a huge n, and the string comes back whole.
std::string cut(std::string s, std::size_t n) {
    s.resize(std::min(s.size(), n));
    return s;
}

// Overwrites the count in the first four bytes and leaves the records as they are, so count and
// content can be made to disagree. The string must hold at least four bytes. memcpy is used
// because the characters need not be aligned for an int32.
std::string withCount(std::string s, std::int32_t count) {
    std::memcpy(s.data(), &count, sizeof count);
    return s;
}

// ---- count-prefixed record files ----

void recordFiles() {
    // The selector of this harness picks the reader, so the same bytes can go to more than one:
    // the parts file is used behind 0 and 1, the temporary parts file behind 5 and 9.
    PartDesc a;
    a.workName = workName(0);
    a.partName = "PLATE-A";
    a.machine = "M1";
    a.quantity = 4;
    PartDesc b = a;
    b.workName = workName(1);
    b.partName = "PANEL-B";
    const std::string parts = partsBytes({partsRecord(a), partsRecord(b)});
    seed("record_files", "nstparts", 0, parts);
    // The count in front still announces both parts, but the data ends 7 bytes before the end of
    // the second record.
    seed("record_files", "nstparts-short", 0, cut(parts, parts.size() - 7));
    seed("record_files", "nstparts-negative", 0, withCount(parts, -1));
    seed("record_files", "partsbench", 1, parts);

    SheetDesc sheet;
    sheet.id = "SPCC-16";
    seed("record_files", "stockenroll", 2, stockBytes({stockRecord(sheet), stockRecord({})}));

    // The empty braces zero the fields not set below. Without them the seed would hold whatever
    // was on the stack and change from run to run; the other records built here follow the same
    // rule.
    NsBlankRunRecord blank{};
    nsfield::setText(blank.material, "SPCC");
    blank.thickness = 1600;
    seed("record_files", "blankrun", 3, countedFile<NsBlankRunRecord>({blank}));

    NsZrnRecord zrn{};
    nsfield::setText(zrn.material, "SPCC");
    zrn.thickness = 1600;
    zrn.growth_x = 12;
    seed("record_files", "nstzrn", 4, countedFile<NsZrnRecord>({zrn, zrn}));

    TmpDesc p1;
    p1.programName = "C:\\KTV9R\\FMS\\INP\\~SYS\\~N001";
    p1.partName = "PLATE-A";
    // Starts as a copy, so the two descriptions differ in the program name and in whether the part
    // may be rotated, and in nothing else.
    TmpDesc p2 = p1;
    p2.programName = "C:\\KTV9R\\FMS\\INP\\~SYS\\~N002";
    p2.rotatable = false;
    const std::string tmp = tmpBytes(tmpRecords({p1, p2}));
    seed("record_files", "nsttmp", 5, tmp);
    // The count claims 1201 records while the data stays that of the two descriptions, so the
    // reader meets a count far beyond what the file holds.
    seed("record_files", "nsttmp-overflow", 5, withCount(tmp, 1201));
    seed("record_files", "nsttmp-load", 9, tmp);
    // The cut comes first and the count is then set to match it: 4 bytes of count plus 3 records
    // of 160 bytes is 484 bytes, announced as 3 records. This gives an odd number of records whose
    // count is still true.
    seed("record_files", "nsttmp-load-odd", 9, withCount(cut(tmp, 4 + 3 * 160), 3));

    NsQntyRecord q{1, 1, 6, 0, 0};
    seed("record_files", "nstqnty", 6, countedFile<NsQntyRecord>({q, {1, 2, 3, 0, 0}}));

    NsPtrnRecord pattern{};
    nsfield::setText(pattern.pattern_name, "~TEMP01");
    nsfield::setText(pattern.material, "SPCC");
    pattern.thickness = 1600;
    pattern.sheet_count = 2;
    pattern.location_count = 2;
    pattern.kind_count = 2;
    pattern.present = 1;
    seed("record_files", "nstptrn", 7, countedFile<NsPtrnRecord>({pattern}));

    NsLocRecord loc{};
    loc.pattern = 1;
    loc.part = 1;
    loc.x = 5000;
    loc.y = 5000;
    loc.count_x = 2;
    loc.count_y = 1;
    loc.pitch_x = 105000;
    seed("record_files", "nstloc", 8, countedFile<NsLocRecord>({loc, loc}));
}

// ---- machine files ----

MachineDesc machine() {
    // The common four-tool machine of the machine, GMT, tool and simulator seeds. It is returned
    // by value, so a builder may change the name, stations, version or controller of its copy
    // without touching the others.
    MachineDesc d;
    d.name = "M1";
    // Four different shape codes. The third tool alone passes a second size, 30 by 5; the others
    // leave that argument to its default.
    d.tools = {tool(1, 'A', "RO", 10.0), tool(2, 'B', "SQ", 20.0), tool(3, 'C', "RE", 30.0, 5.0),
               tool(4, 'D', "SP", 12.0)};
    d.autoIndex1 = 3;
    return d;
}

// Makes variants by copying the plain machine and changing one or two fields. The plain
// description d is never changed, so the shortened file at the end is cut from the same bytes as
// the seed "par".
void machineFiles() {
    NsNstPrHead head{};
    nsfield::setText(head.material, "SPCC");
    head.thickness = 1600;
    MachineDesc d = machine();
    seed("machine_files", "nstpr", 0, nstPrBytes(head, d));
    seed("machine_files", "par", 1, parBytes(d));
    MachineDesc wide = d;
    wide.stations = 100;
    seed("machine_files", "par-100-stations", 2, parBytes(wide));
    // Same selector as the plain "nstpr" seed, so the two differ in the station count of the
    // machine and not in how the harness reads them.
    seed("machine_files", "nstpr-100-stations", 0, nstPrBytes(head, wide));
    MachineDesc old = d;
    old.version = "1.00";
    old.stations = 20;
    // The old layout needs both changes, version 1.00 and 20 stations, and has a selector of its
    // own.
    seed("machine_files", "par-old", 3, parBytes(old));
    const std::string par = parBytes(d);
    seed("machine_files", "par-short", 1, cut(par, par.size() - 100));
}

// The selector of this harness packs two choices. The part below 4 picks the room for tools (0, 1,
// 2 for 99, 10, 1) and the multiple of 4 the room for entries (4, 8, 0 for 64, 3, none).
void gmtFiles() {
    MachineDesc d = machine();
    NsGmtHead head = gmtHead(d, "ver1.0");
    nsfield::setText(head.material, "SPCC");
    head.thickness = 1600;
    std::vector<NsGmtEntry> entries(2);
    // Fills the reserved bytes of the first entry with ones and leaves the second entry all zero,
    // as the vector created it, so the two entries can be told apart in the file.
    std::memset(entries[0].reserved_0, 1, sizeof entries[0].reserved_0);
    // Has to agree with the size of the entries vector, which is passed to gmtBytes() separately.
    head.entry_count = 2;
    // Room for 99 tools and 64 entries, 10 tools and 3 entries, 1 tool and none.
    seed("gmt_head", "gmt", 0 + 4 * 1, gmtBytes(head, d, entries));
    // 1 + 4 * 2 = 9 asks for room for 10 tools and 3 entries. The bytes are those of the seed
    // before, so the size of the caller's tables is all that changes.
    seed("gmt_head", "gmt-small-tables", 1 + 4 * 2, gmtBytes(head, d, entries));
    // A fresh head rather than the one above, whose entry count of 2 would be wrong for a file
    // written without entries.
    NsGmtHead plain = gmtHead(d);
    seed("gmt_head", "gmt-no-entries", 2, gmtBytes(plain, d));
}

// ---- the generator's conversion ----

void ncgenConversion() {
    // Selector bit 1: the Kalder machine of family 200; bit 2: unloader mode 2.
    seed("ncgen_conversion", "plain", 0,
         sourceBytes("pattern=12: 1=1000 2=2000\npattern=12 res=1: 104=3005\npattern=14:\n"));
    // 3 is 1 for the Kalder machine plus 2 for unloader mode 2. From the clamps on, the bit
    // numbers in the comments count from zero: bit 4 is 16, bit 5 is 32, bit 6 is 64 and bit 7 is
    // 128.
    seed("ncgen_conversion", "kalder-m360", 3, sourceBytes("pattern=12:\npattern=14:\n"));
    seed("ncgen_conversion", "kalder-prescan", 1, sourceBytes("pattern=12:\npattern=90:\n"));
    seed("ncgen_conversion", "text-item", 1,
         sourceBytes("pattern=12: 38=\"TEXT\" 104=3042\npattern=12:\n"));
    // Item 29 of a call holds the number of the macro, here 5, and the line "block 5" opens that
    // macro, so the call finds its target within the same source.
    seed("ncgen_conversion", "macro-call", 0,
         sourceBytes("pattern=23: 29=5 25=1\nblock 5\npattern=12:\n"));
    seed("ncgen_conversion", "punch-row", 0, sourceBytes("pattern=2: 1=1000 2=1000 37=1\n"));
    // Macro calls with offsets, symmetric calls, a layout and a sub-program call; bit 4: clamps.
    const std::string macros = sourceBytes(
        "pattern=7: 23=100000 24=50000 29=1\npattern=7: 23=300000 24=50000 29=2\n"
        "pattern=38: 23=500000 24=500000 29=1 40=1 43=1\n"
        "pattern=23: 17=3 18=2 21=100000 22=80000 23=100000 24=50000 25=2 29=3 34=72\n"
        "pattern=10: 32=12\npattern=7: 23=100000 24=300000 29=1\n"
        "block 1\npattern=2: 1=10000 2=10000 37=1\npattern=3: 1=20000 2=10000 3=90000 4=10000 "
        "37=205\n"
        "block 2\npattern=2: 1=10000 2=10000 37=105\npattern=2: 1=40000\npattern=2: 1=50000\n"
        "block 3\npattern=30: 1=20000 2=20000 7=15000 37=1\n");
    seed("ncgen_conversion", "macros", 0, macros);
    // The same source as the seed before with 16 added, so a difference between the two runs comes
    // from the clamps.
    seed("ncgen_conversion", "macros-clamps", 16, macros);
    seed("ncgen_conversion", "head-selection", 0, sourceBytes("pattern=48: 62=1\n"));
    std::string zero = sourceBytes("pattern=12: 1=1\n");
    // A line starts with a length byte that counts itself, as sourceLine() below shows, so a
    // well-formed line never has length 0. The zero put at offset 256 gives the reader such a
    // length; the source must be longer than 256 bytes for this index to exist.
    zero[256] = 0;
    seed("ncgen_conversion", "length-zero", 0, zero);
    // Bit 5: the turret generator. A plasma section (rapid move, lines with compensation, arcs
    // by R and by I/J, torch M-codes, an M-code statement) and, with bit 6, its post-only output.
    const std::string plasma = sourceBytes(
        "pattern=2: 1=10000 2=10000 37=1\npattern=48: 62=1\n"
        "pattern=43: 45=25000 46=40000 59=3000 61=25000 201=1024\n"
        "pattern=44: 45=60000 46=40000 52=2 53=82 201=1280\n"
        "pattern=45: 47=20000 60=90000 201=1280\n"
        "pattern=47: 45=80000 46=60000 48=70000 49=60000 50=10000 54=65 64=1 201=1280\n"
        "pattern=47: 45=81000 46=60000 48=80500 49=60000 50=500 54=67 201=2048\n"
        "pattern=8: 1=100000 2=0 201=0\npattern=9: 31=71\npattern=48: 62=0\npattern=28:\n");
    seed("ncgen_conversion", "turret-plasma", 32, plasma);
    // 32 + 64 = 96: the turret generator with its post-only output, on the same source as the seed
    // above.
    seed("ncgen_conversion", "turret-plasma-post-only", 32 + 64, plasma);
    // Inner macros: macro 4 calls 7, which calls 1, none stored; and a macro calling itself.
    seed("ncgen_conversion", "turret-inner-macros", 32,
         sourceBytes("pattern=7: 23=100000 24=100000 29=4\npattern=28:\n"
                     "block 1\npattern=2: 1=10000 2=10000 37=1\n"
                     "block 4\npattern=2: 1=5000 2=5000 37=1\npattern=7: 23=20000 24=0 29=7\n"
                     "block 7\npattern=2: 1=1000 2=1000 37=1\npattern=7: 23=30000 24=0 29=1\n"));
    // Bit 7: the laser head of a Corvel combination machine with its condition tables; with bit 6
    // its explicit conditions; controller bits 3: an FS controller (table B); bit 0: an inch job.
    const std::string laser =
        sourceBytes("pattern=48: 62=1\npattern=331: 352=3 353=4 354=800 355=20\n"
                    "pattern=330: 303=1200 350=500 323=250 349=1\npattern=333: 337=1500 349=2\n"
                    "pattern=318: 324=42 304=7\npattern=300: 307=300000 308=20000 336=131072\n"
                    "pattern=301: 328=400000 336=513 303=1500 305=3000 350=600 351=70\n"
                    "pattern=302: 328=450000 329=70000 330=400000 331=70000 332=1 336=1073742337\n"
                    "pattern=303: 307=600000 308=200000 309=40000 310=20000 313=5000 349=1\n"
                    "pattern=304: 309=30000 310=30000\npattern=305: 309=25000 312=2500 305=250000\n"
                    "pattern=312: 307=1100000 308=30000 322=12500\npattern=313: 323=5000\n"
                    "pattern=315: 307=100000 308=100000 301=52\npattern=316: 301=8\n"
                    "pattern=318: 324=44\npattern=321: 337=8000\npattern=332: 347=2 348=1500\n"
                    "pattern=334:\npattern=48: 62=-1\npattern=48: 62=0\npattern=28:\n");
    seed("ncgen_conversion", "laser-table-a", 128, laser);
    seed("ncgen_conversion", "laser-explicit", 128 + 64, laser);
    // 128 + 16 + 1 = 145: the laser head, with clamps, as an inch job.
    seed("ncgen_conversion", "laser-inch-clamps", 128 + 16 + 1, laser);
    // 12 sets both controller bits (4 + 8), which choose the FS controller. The laser patterns
    // stand inside macro 1, so they are reached through the calls and not directly.
    seed("ncgen_conversion", "laser-fs-macro", 128 + 12 + 2,
         sourceBytes("pattern=48: 62=1\npattern=38: 23=500000 24=300000 29=1 40=1\n"
                     "pattern=7: 23=900000 24=300000 29=1\npattern=321: 337=8000\n"
                     "pattern=48: 62=0\npattern=28:\n"
                     "block 1\npattern=300: 307=10000 308=10000\npattern=313: 323=5000\n"
                     "pattern=312: 322=5000\npattern=318: 324=40\n"));
    // The laser table of the FS controller (bits 7 and 2-3): lines and arcs with corner stops,
    // shapes, hole patterns and the switching lines; with bit 6 its explicit conditions.
    const std::string fsTable = sourceBytes(
        "pattern=48: 62=1\npattern=301: 307=100000 308=100000 328=160000 336=65536\n"
        "pattern=301: 329=160000\n"
        "pattern=302: 328=100000 329=200000 330=100000 331=160000 332=1 336=1114112\n"
        "pattern=303: 309=30000 310=12000 311=4500 313=-1500 314=500 302=3\n"
        "pattern=306: 309=25000 310=6 311=1000 314=300\n"
        "pattern=307: 309=90000 315=20000 349=30\npattern=335: 309=360000 315=30000\n"
        "pattern=308: 330=150000 331=80000 315=40000 316=15000 317=4 318=45000 336=1792\n"
        "pattern=309: 319=3 317=4 320=15000 321=10000 334=1\npattern=315: 362=101\n"
        "pattern=316: 301=5\npattern=331: 352=1 354=1 355=2 353=2500\n"
        "pattern=334: 301=12 338=4000\npattern=338: 354=1\npattern=28:\n");
    seed("ncgen_conversion", "laser-fs-table", 128 + 12, fsTable);
    // 128 + 64 + 12 = 204, the table seed above with the explicit conditions added.
    seed("ncgen_conversion", "laser-fs-table-explicit", 128 + 64 + 12, fsTable);
    // The loop goes through two macros: the program calls 2, block 2 calls 3 and block 3 calls 2
    // again. The blocks hold nothing but these calls, so following them without a limit would
    // never end.
    seed("ncgen_conversion", "turret-macro-calls-itself", 32,
         sourceBytes("pattern=7: 23=0 24=0 29=2\nblock 2\npattern=7: 23=0 24=0 29=3\n"
                     "block 3\npattern=7: 23=0 24=0 29=2\n"));
}

// ---- configuration records ----

void configRecords() {
    seed("fnconf", "fnconf", 0, fnConfBytes(fnConfRecord()));
    // Keeps the first 200 bytes, so the file stops inside the record instead of at its end.
    seed("fnconf", "fnconf-short", 0, cut(fnConfBytes(fnConfRecord(250)), 200));
    seed("fnconf", "nstsetup", 1, setupBytes(setupRecord()));
    // Works on a copy of the standard setup and changes the input and output drives and folders,
    // so the reader also sees folders other than the fixture's own.
    NsSetupRecord folders = setupRecord();
    folders.input_drive = 'D';
    nsfield::setText(folders.input_dir, "JOB1");
    folders.output_drive = 'E';
    nsfield::setText(folders.output_dir, "~SYS");
    seed("fnconf", "nstsetup-folders", 1, setupBytes(folders));
}

// ---- free-shape part files ----

void fnParts() {
    // These two parts feed both harnesses below. The engine's job refers to parts by name, so
    // renaming one here would break its link with the job in the engine harness.
    const std::vector<FnPartDesc> parts = {rectanglePart("C:\\JOB\\PART1", 6, 4, 3, true, 2, 2),
                                           rectanglePart("C:\\JOB\\PART2", 5, 5)};
    const std::string file = fnPartsBytes(parts);
    seed("fnparts", "fnparts", 0, file);
    // The same two parts behind another selector, which leaves the reader less room.
    seed("fnparts", "fnparts-two-room", 1, file);
    seed("fnparts", "fnparts-short", 0, cut(file, file.size() - 30));
    std::vector<r_cPart> reals;
    // The converted parts are added in the order of the originals, so reals[0] is the counterpart
    // of parts[0]. The "fnpartsr" seed of the engine relies on that.
    for (const FnPartDesc& p : parts)
        reals.push_back(realPart(p, 2.5));
    seed("fnparts", "fnpartsr", 2, fnPartsRBytes(reals));
    seed("fnparts", "fnpartsr-one-room", 3, fnPartsRBytes(reals));
    NsFnLocRecord loc{};
    loc.pattern = 1;
    loc.part = 1;
    loc.x = 3;
    // Width 6 and height 4 repeat the first two numbers given for PART1 above.
    loc.y = 4;
    loc.width = 6;
    loc.height = 4;
    loc.type = 2;
    loc.arrayParts = 4;
    seed("fnparts", "fnloc", 4, countedFile<NsFnLocRecord>({loc, loc}));

    // The engine's job names the same two parts; selector bits: two parts, filler, FNPARTSR.
    seed("engine_fnparts", "one-part", 0, fnPartsBytes({parts[0]}));
    seed("engine_fnparts", "two-parts", 1, file);
    // 3 is 1 for two parts plus 2 for the filler; in the same way 5, further down, is 1 for two
    // parts plus 4 for FNPARTSR.
    seed("engine_fnparts", "two-parts-filler", 3, file);
    FnPartDesc four = parts[0];
    // Repeats the first two shapes of the copy, so the part must have at least two. Passing
    // push_back() an element of its own vector is well defined even when the storage has to grow.
    four.shapes.push_back(four.shapes[0]);
    four.shapes.push_back(four.shapes[1]);
    seed("engine_fnparts", "four-shapes", 0, fnPartsBytes({four}));
    seed("engine_fnparts", "fnpartsr", 4, fnPartsRBytes({reals[0]}));
    seed("engine_fnparts", "fnpartsr-two", 5, fnPartsRBytes(reals));
}

// ---- source records ----

void put16(std::string& s, std::int16_t v) {
    // Appends the two bytes in the byte order of the machine that runs this program: on a
    // little-endian one 300 is written as 2C 01.
    s.append(reinterpret_cast<const char*>(&v), 2);
}
// Appending by hand leaves no gap between fields. An item is a 2-byte code and a 4-byte value, 6
// bytes in all, where a plain struct of the two would usually be padded to 8.
void put32(std::string& s, std::int32_t v) {
    s.append(reinterpret_cast<const char*>(&v), 4);
}

// A line: length, reserved byte, pattern code, items.
std::string sourceLine(std::int16_t pattern, const std::vector<std::pair<int, std::int32_t>>& items,
                       const std::string& text = {}) {
    // The body is built before the line because the length in front depends on it.
    std::string body;
    put16(body, pattern);
    for (const auto& [code, value] : items) {
        put16(body, static_cast<std::int16_t>(code));
        put32(body, value);
    }
    // An empty text means no text item at all, not an item filled with zeros.
    if (!text.empty()) {
        put16(body, kNsTextItem);
        std::string t = text;
        // A text item has a fixed length: a shorter text is filled up with zeros and a longer one
        // is cut. The copy is needed because the parameter is const.
        t.resize(kNsTextItemLength, '\0');
        body += t;
    }
    std::string line;
    // The length counts the whole line, including this byte and the reserved one. A pattern with
    // three items has a body of 2 + 3 * 6 = 20 bytes and a length of 22. As it is a single byte, a
    // line may not pass 255 bytes.
    line += static_cast<char>(body.size() + 2);
    line += '\0';
    return line + body;
}

// Builds the source byte by byte through sourceLine() rather than with the fixtures'
// sourceBytes(), so that lengths and line ends can be broken at a known place.
void sourceRecords() {
    std::vector<std::string> lines = {
        sourceLine(2, {{1, 100000}, {2, 50000}, {37, 1}}),
        sourceLine(30, {{1, 5000}, {2, 5000}, {3, 95000}, {4, 45000}, {37, 2}}),
        sourceLine(1, {{37, 7}}, "PLATE-A"),
        sourceLine(300, {{307, 1000}, {308, 2000}, {328, 1}, {329, 2}, {330, 3}, {331, 4}}),
    };
    NsSourceHead head{};
    head.block_count = 1;
    // Must equal the number of lines that follow. The lines carry their own lengths and have no
    // index, so a reader finds the next one by stepping over the last.
    head.line_count[0] = static_cast<std::uint16_t>(lines.size());
    std::string file = bytes(head);
    for (const std::string& l : lines)
        file += l;
    seed("source_records", "source", -1, file);
    // Takes three of the four bytes of the last item's value. The length byte of that line still
    // says 2 + 2 + 6 * 6 = 40, so the line reaches past the end of the file.
    seed("source_records", "source-short-line", -1, cut(file, file.size() - 3));
    // The head still promises four lines, so the reader goes on after the one good line and comes
    // to the bad length.
    std::string bad = bytes(head) + lines[0];
    bad += static_cast<char>(2); // a length below the shortest line
    seed("source_records", "source-bad-length", -1, bad);
}

// ---- text lists ----

void countedLists(const fs::path& samples) {
    seed("counted_lists", "realoutput", 0,
         realOutputList({{"~TEMP01", "C:\\KTV9R\\FMS\\OUT\\JOB1", "JOB1-01"},
                         {"~TEMP02", "C:\\KTV9R\\FMS\\OUT\\JOB1", "JOB1-02"}}));
    // One entry with plain "\n" line ends, to go with the list above that uses the fixture's
    // default.
    seed("counted_lists", "realoutput-lf", 0,
         realOutputList({{"~TEMP01", "C:\\OUT", "A"}}, LineEnd::Lf));
    const std::string gsp = specialToolFile({{1, "SPECIAL1"}, {7, "LOUVER"}});
    seed("counted_lists", "gsp", 1, gsp);
    seed("counted_lists", "psp", 2, specialToolFile({{999, "EMBOSS"}}, LineEnd::Lf));
    seed("counted_lists", "sptoolnamelist", 3,
         countedList({"?001*SPECIAL-TOOL-ONE", "?002*LOUVER"}));
    seed("counted_lists", "reassign", 4, "2\n1 5\n7 8\n");
    std::string family =
        "/ machine family list\n*KALDER MACHINE LIST\nKALDER*\nXJ1000\n*END KALDER MACHINE LIST\n";
    if (!samples.empty())
        family = readHost(samples / "lists" / "Kalder_list.dat");
    // Written under the same name from either source: the short built-in list, or the sample list
    // when the sample folder was given.
    seed("counted_lists", "family", 5, family);
}

// The names reader and the extensions reader get lists made from the same two entries; the filler
// variants have one entry each and selectors of their own.
void fileNameLists() {
    std::vector<FileNameEntry> entries = {{"~N001", "C:\\JOBS\\PLATE-A", 1, 1, "GCD"},
                                          {"~N002", "C:\\JOBS\\PANEL-B", 2, 2, "LCD"}};
    seed("filename_lists", "names", 0, fileNameList(entries));
    seed("filename_lists", "names-lf", 0, fileNameList(entries, {}, LineEnd::Lf));
    seed("filename_lists", "filler-names", 1,
         fileNameList({{"~F001", "C:\\JOBS\\FILLER", 1, 0, "GCD"}}));
    seed("filename_lists", "extensions", 2, fileNameListExt(entries));
    seed("filename_lists", "filler-extensions", 3,
         fileNameListExt({{"~F001", "C:\\JOBS\\FILLER", 1, 0, "GCD"}}, LineEnd::Lf));
}

void messageFiles(const fs::path& samples) {
    // After the C++ escapes the file holds a backslash and an "n" as two characters, a backslash
    // at a line end that joins two lines, and a doubled backslash. The last text ends with a
    // backslash and a bare "\n", so it asks for a next line that does not come.
    seed("message_files", "small", -1,
         "1    First text.\\nSecond line.\r\n"
         "2    A text that goes on \\\r\n"
         "on the next line with a \\\\ backslash.\r\n"
         "100  Last\\\n");
    if (!samples.empty())
        for (const char* file : {"NSTERROR.MSG", "WFDERROR.MSG", "BATERROR.MSG"})
            seed("message_files", file, -1, readHost(samples / "messages" / file));
}

// ---- schedule and results files ----

void scheduleFiles() {
    NsSchHead head{};
    head.version = kSchVersionCurrent;
    nsfield::setText(head.material, "SPCC");
    head.thickness = 1600;
    // The head announces two records, and the same record is written twice behind it.
    head.record_count = 2;
    NsSchRecord record{};
    nsfield::setText(record.part_path, "C:\\JOBS\\PLATE-A.GCD");
    nsfield::setText(record.part_number, "PLATE-A");
    record.quantity = 4;
    record.size_x = 100000;
    record.size_y = 50000;
    seed("sch_res", "sch", 0, bytes(head) + bytes(record) + bytes(record));
    NsSchHead old = head;
    old.version = kSchVersionOld;
    // An old record is made as the first kSchOldRecordSize bytes of a current one, so this seed
    // depends on the old layout being the beginning of the current one.
    const std::string oldRecord = cut(bytes(record), kSchOldRecordSize);
    seed("sch_res", "sch-old", 0, bytes(old) + oldRecord + oldRecord);
    // The results file: version, header "name material thickness parts fillers sheets patterns",
    // the parts records, the sheets and the patterns with their parts.
    const std::string pattern = std::string(53, 'P') + "1\n";
    // The four ones after 1.600 announce one part, one filler, one sheet and one pattern, and the
    // lines follow in that order. The pattern line is 53 characters and then the digit 1, for the
    // single part line after it. A changed count needs its line added or taken away too.
    seed("sch_res", "res-1.00", 1,
         "1.00\nJOB1 SPCC 1.600 1 1 1 1\n"
         "PLATE-A    SECOND   rest of the part\n"
         "FILLER     SECOND   rest of the filler\n"
         "sheet record\n" +
             pattern + "part in pattern\n");
    // One part and no fillers, sheets or patterns, so the file ends after the part line. The
    // "\r\n" line ends and the longer part name set it apart from the 1.00 seed.
    seed("sch_res", "res-2.00", 1,
         "2.00\r\nJOB1 SPCC 1.600 1 0 0 0\r\nPLATE-A-LONG   SECOND   rest\r\n");
    // Nothing but a version line, so the reader runs out of data right after the version.
    seed("sch_res", "res-5.00", 1, "5.00\r\n");
}

// ---- part programs of the interpreter ----

// The sample part programs and the interpreter's golden and bad programs (beside the sample
// sources in the source tree), behind the two machine bytes of the harness: the sample machine
// (metric, controller "0", kind 0), and for the sample programs also a KALDER, a ZENTA, an FS and
// an inch machine with block delete, and storage kind 2.
void interpreterPrograms(const fs::path& samples) {
    // Nothing is built in for this harness: its programs all come from folders found through the
    // sample path.
    if (samples.empty())
        return;
    // The test folders are found as a sibling of the sample folder, so the path must come without
    // a trailing slash: the parent of "x/samples" is "x", but the parent of "x/samples/" is
    // "x/samples".
    const fs::path tests = samples.parent_path() / "ncshape" / "tests";
    // With an error code the iterators below do not throw on a folder that cannot be opened; the
    // loop then runs zero times and its seeds are left out.
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(samples / "parts", ec)) {
        const std::string name = e.path().stem().string();
        const std::string program = readHost(e.path());
        // seed() writes the first machine byte as the selector, and the second is put in front of
        // the program here. It has to be built as std::string(1, '\0'), because the literal "\0"
        // would be taken as an empty string.
        seed("ncshape_program", "sample-" + name, 0, std::string(1, '\0') + program);
        seed("ncshape_program", "kalder-" + name, 1, std::string(1, '\0') + program);
        seed("ncshape_program", "zenta-" + name, 2, std::string(1, '\0') + program);
        seed("ncshape_program", "fs-" + name, 4, std::string(1, '\0') + program);
        // 64 | 32 = 96 sets two independent bits, for the inch machine and for block delete.
        seed("ncshape_program", "inch-" + name, 64 | 32, std::string(1, '\0') + program);
        // '\2' is the byte with value 2, not the digit, which would be 50.
        seed("ncshape_program", "kind2-" + name, 0, std::string(1, '\2') + program);
    }
    // The input has the same file name in each golden folder, so the seed is named after the
    // folder.
    for (const fs::directory_entry& e : fs::directory_iterator(tests / "golden", ec))
        seed("ncshape_program", "golden-" + e.path().filename().string(), 0,
             std::string(1, '\0') + readHost(e.path() / "in.gcd"));
    for (const fs::directory_entry& e : fs::directory_iterator(tests / "bad", ec))
        if (e.path().extension() == ".gcd")
            seed("ncshape_program", "bad-" + e.path().stem().string(), 0,
                 std::string(1, '\0') + readHost(e.path()));
}

// ---- tool files ----

void toolFiles() {
    // The .UTL through its own writer, in a temporary installation.
    testsupport::Installation inst;
    // The order matters: the temporary installation exists first, then what the library kept from
    // before is dropped, and then the paths are loaded, so the .UTL lands in the temporary
    // folders.
    NsResetLibraryState();
    NsLoadFilePaths();
    MachineDesc d = machine();
    const NsGmtHead head = gmtHead(d, "ver1.0");
    const std::vector<_tools> tools = toolRecords(d);
    // The head and the tool records come from the same machine description, so they agree on the
    // tools.
    if (!NsGenerateUtlFile("SEED", head, tools.data(), "C:\\KTV9R\\FMS\\DATA\\NST.PSP")) {
        std::fprintf(stderr, "cannot write the .UTL seed\n");
        std::exit(1);
    }
    // Read through the installation, because the path is one of the machine's C: drive and not of
    // the host.
    const std::string utl = inst.readFile("C:\\KTV9R\\FMS\\TEMP\\SEED.UTL");
    seed("tool_files", "utl", 0, utl);
    // Selector 1 makes the harness read into a table of 2 tools, while this file is made from a
    // machine with 4. Selector 0, above, gives it the full table.
    seed("tool_files", "utl-two-room", 1, utl);
    // Drops the loaded paths before the temporary installation goes out of scope, so nothing later
    // in the program works with them.
    NsResetLibraryState();

    // The file is the head, the materials and then the records of all materials in one row. AL
    // owns record 0 (first 0, count 1) and SPCC records 1 and 2 (first 1, count 2), so the records
    // must be appended in exactly that order.
    NsTlHead tlHead{};
    tlHead.version = kNsTlVersion;
    tlHead.material_count = 2;
    NsTlMaterial al{};
    nsfield::setText(al.material, "AL");
    al.record_count = 1;
    al.first_record = 0;
    NsTlMaterial spcc{};
    nsfield::setText(spcc.material, "SPCC");
    spcc.record_count = 2;
    spcc.first_record = 1;
    NsTl1Record r{};
    r.thickness = 1000;
    std::string tl = bytes(tlHead) + bytes(al) + bytes(spcc) + bytes(r);
    // The record is reused: bytes() has already copied its state into the string, so changing the
    // thickness affects the next append and not the last.
    r.thickness = 1200;
    tl += bytes(r);
    r.thickness = 1600;
    // Set after the first two appends, so the value appears in the 1600 record alone and shows
    // which record was found.
    r.table_c[0] = 12345;
    tl += bytes(r);
    // Selector 2 leads to the parameter files. The harness searches SPCC with thickness 1600,
    // which is the third record here, and writes the same bytes as .TL1 and .TL3, so both searches
    // have a record to look for.
    seed("tool_files", "tl1", 2, tl);
}

// ---- the sample installation ----

void sampleInstallation(const fs::path& root) {
    // The folder "C" below the root stands for the drive, so C:\KTV9R is root/C/KTV9R on the host.
    const fs::path c = root / "C" / "KTV9R";
    const fs::path data = c / "FMS" / "DATA";
    struct Copy {
        const char* harness;
        const char* name;
        int selector;
        fs::path file;
    };
    const Copy copies[] = {
        {"record_files", "sample-nstparts", 0, data / "NSTPARTS.DAT"},
        {"record_files", "sample-partsbench", 1, data / "PARTSBENCH.DAT"},
        {"record_files", "sample-stockenroll", 2, data / "STOCKENROLL.DAT"},
        {"machine_files", "sample-nstpr", 0, data / "NST.PR"},
        {"machine_files", "sample-par", 1, c / "PERM" / "M1.PAR"},
        {"gmt_head", "sample-gmt", 0 + 4 * 1, c / "INP" / "PLATE-A.GMT"},
        {"fnconf", "sample-fnconf", 0, data / "FNCONF.DAT"},
        {"fnconf", "sample-nstsetup", 1, data / "NSTSETUP.DAT"},
        {"counted_lists", "sample-psp", 2, data / "NST.PSP"},
        {"filename_lists", "sample-names", 0, data / "FileNameList.txt"},
        {"filename_lists", "sample-extensions", 2, data / "FileNameList_Ext.txt"},
    };
    for (const Copy& copy : copies) {
        // Checked here because readHost() gives an empty string for a missing file, and the seed
        // would then be a bare selector byte that looks like a valid result.
        if (!fs::exists(copy.file)) {
            std::fprintf(stderr, "the sample installation has no %s\n", copy.file.c_str());
            std::exit(1);
        }
        seed(copy.harness, copy.name, copy.selector, readHost(copy.file));
    }
}

// ---- the unloading devices' files ----

void kzpFiles(const fs::path& samples) {
    // One cell text goes to several readers of the file, chosen by the low selector values; 4 is
    // added on top as an option, so 3 | 4 is reader 3 in metric.
    const std::string cell = kzpCell().text();
    seed("kzp_files", "cell", 0, cell);
    seed("kzp_files", "cell-lasthit", 1, cell);
    seed("kzp_files", "cell-armparam", 2, cell);
    seed("kzp_files", "cell-editor-metric", 3 | 4, cell);
    KzpCell cups2;
    cups2.cups2 = {{50, 60, 30}, {130, 60, 30}};
    cups2.groups = {{1, 2, 3}, {4, 5, 0}};
    seed("kzp_files", "cell-second-cups", 1, kzpCell(cups2).text(LineEnd::Lf));
    // An older file in inch, with a length left at 0 for its default.
    KzpCell old;
    old.version = 1.00;
    // Inch values rounded to three places: 133.858 inch is 3400 mm, and 3.543 inch, below, is 90
    // mm.
    old.XStackingTable = 133.858;
    old.YStackingTable = 0;
    old.Xpickmin = 3.543;
    seed("kzp_files", "old-inch", 0, kzpCell(old).text());
    // "Xhome:" has 6 characters, so + 8 keeps the key and two more characters and drops the rest
    // of the file. This relies on the fixture writing that key: without it find() gives npos, the
    // sum wraps to 7, and 7 characters would remain.
    seed("kzp_files", "cut-after-key", 0, cell.substr(0, cell.find("Xhome:") + 8));
    if (!samples.empty()) {
        const std::string m1 = readHost(samples / "unloading" / "M1.KZP");
        seed("kzp_files", "sample-m1", 0, m1);
        seed("kzp_files", "sample-m1-lasthit", 1, m1);
    }
}

// The parameter text is taken from the samples if they are there and is otherwise built in. It
// goes to its own reader, to the same reader in metric and to the plain token reader.
void layoutParams(const fs::path& samples) {
    // The first lines give the same sizes in inch and in mm: 120 and 60 inch are 3048 and 1524 mm,
    // and 20 inch is 508 mm. The 2 further down counts the material lines after it.
    std::string jrw = "120.0, 60.0\n3048.0, 1524.0\n20.0\n508.0\n4400.0\n2000.0\n2\nSPCC, 7.85\n"
                      "AL, 2.70\n";
    if (!samples.empty())
        jrw = readHost(samples / "unloading" / "JRWPARAM.DAT");
    seed("layout_params", "jrwparam", 0, jrw);
    seed("layout_params", "jrwparam-metric", 4, jrw);
    seed("layout_params", "jrwparam-tokens", 3, jrw);
    seed("layout_params", "reference-rects", 1,
         "1.00\t// version number\n0\t// unit (inch only)\n2\t// num of rect .data\n// (1)\n"
         "5.0\t// base location x\n5.0\t// base location y\n40.0\t// size x\n30.0\t// size y\n"
         "// (2)\n50.0\n5.0\n40.0\n30.0\n");
    // The count is written with leading zeros, "00002", and matches the two rectangles below it.
    seed("layout_params", "other-stacks", 2,
         "00002\n10.000,20.000,100.000,80.000\n"
         "150.000,20.000,120.000,60.000\n");
    // Mixes what can stand between two tokens: commas, blanks, a comma at a line end, an empty
    // line, and comments on a line of their own and behind a value.
    seed("layout_params", "tokens-comment-continued", 3,
         "# a comment line\n1, 2,\n3 4\n\n  5 # rest\n");
}

// The second argument of sy2Header() follows the number of part sections given with it: 3, 1 and 0
// here. The low selector values pick the reader; 4 and 8 are options added to it.
void sy2Files(const fs::path& samples) {
    Sy2PartValues turned;
    turned.angle = "90.0";
    turned.ax = 700;
    Sy2PartValues off;
    off.name = "PANEL-B";
    off.cflg = 0;
    off.aid = 0;
    const std::string sy2 =
        sy2Text(sy2Header(1, 3), {sy2Part(1, {}), sy2Part(2, turned), sy2Part(3, off)});
    seed("sy2_files", "three-parts", 0, sy2);
    seed("sy2_files", "three-parts-inch-trevant", 4 | 8, sy2);
    seed("sy2_files", "three-parts-other-stacks", 1, sy2);
    // Takes a complete part section and removes one key, so the seed differs from a current file
    // in just that key and in its line ends.
    Sy2Section noTool = sy2Part(1, {});
    noTool.remove("FTOOL");
    seed("sy2_files", "older-without-tool", 0, sy2Text(sy2Header(1, 1), {noTool}, LineEnd::Lf));
    seed("sy2_files", "nothing-to-pick", 0, sy2Text(sy2Header(0, 0), {}));
    seed("sy2_files", "layout-list", 2,
         "2\n1,PLATE-A (0),C:\\KTV9R\\FMS\\TEMP\\~STACKCONV001-0,0,1,510.000,410.000,0,120.000,"
         "80.000,0\n2,PLATE-A (90),C:\\KTV9R\\FMS\\TEMP\\~STACKCONV002-90,0,1,710.000,410.000,0,"
         "120.000,80.000,0\n");
    if (!samples.empty()) {
        const std::string sample = readHost(samples / "stackedit" / "SAMPLE1.SY2");
        seed("sy2_files", "sample", 0, sample);
        seed("sy2_files", "sample-other-stacks", 1, sample);
        // A part program, not an .SY2 file: readers 3 and 3 | 4 of this harness take the program's
        // text.
        const std::string program = readHost(samples / "unloading" / "UNLOAD-P.GCD");
        seed("sy2_files", "release-block", 3, program);
        seed("sy2_files", "release-block-zev", 3 | 4, program);
    }
}

// Builds a parts list and a layout that belong together: the layout lines copy name and path from
// the parts, so changing a part here keeps the two in step.
void rvaneFiles() {
    RvanePart a;
    a.name = "PLATE-A";
    a.path = "C:\\KTV9R\\FMS\\INP\\~SYS\\~N001";
    a.quantity = 4;
    a.total = 4;
    // A copy, so quantity and total stay 4 as in the first part; number, name, path and
    // jrwQuantity are what differ.
    RvanePart b = a;
    b.number = 2;
    b.name = "PANEL-B";
    b.path = "C:\\KTV9R\\FMS\\INP\\~SYS\\~N002";
    b.jrwQuantity = 2;
    const std::string parts = rvanePartsText({a, b});
    RvaneLayoutLine la;
    la.name = a.name;
    la.path = a.path;
    la.quantity = 2;
    la.x = 100;
    la.y = 100;
    la.bin = 2;
    la.sizeX = 10;
    la.sizeY = 10;
    RvaneLayoutLine lb = la;
    lb.number = 2;
    lb.name = b.name;
    lb.path = b.path;
    lb.x = 400;
    lb.angle = 90;
    const std::string layout = rvaneLayoutText({la, lb});
    // The part-remover mode names its parts with their angle.
    RvaneLayoutLine ka = la;
    ka.name = "PLATE-A";
    // Readers that need both texts get them in one input with a zero byte between. "jrw-no-layout"
    // below leaves out the zero and the layout and so has the parts list alone.
    const std::string both = parts + std::string(1, '\0');
    seed("rvane_files", "kz", 0, both + rvaneLayoutText({ka}));
    seed("rvane_files", "kz-sy2-edit", 0 | 16, both + layout);
    seed("rvane_files", "qvt", 1, both + layout);
    seed("rvane_files", "jrw-metric", 2 | 8, both + layout);
    seed("rvane_files", "jrw-no-layout", 2, parts);
    seed("rvane_files", "workbench-parts", 3, parts);
    seed("rvane_files", "workbench-layout", 4, layout);
    // The first part has ten value lines and the second stops after five, so the file ends earlier
    // than a second part of the first one's length would.
    seed("rvane_files", "rotation-table", 5,
         "002\t// number of parts data\nPLATE-A\n2\t// 0\n1\t// 90\n0\t// 180\n1\t// 270\n"
         "0\t// unknown\n0\t// \n0\t// \n0\t// \n0\t// \n0\t// \n"
         "PANEL-B\n1\t// 0\n0\t// 90\n0\t// 180\n0\t// 270\n0\t// unknown\n");
    seed("rvane_files", "zonepost-layout", 6, layout);
    std::string locations;
    // A binary file: a 4-byte count and then records of seven 4-byte integers, so 4 + 2 * 28 = 60
    // bytes for the two orders.
    const std::int32_t count = 2;
    locations.append(reinterpret_cast<const char*>(&count), sizeof count);
    for (std::int32_t order : {1, 2}) {
        const std::int32_t record[7] = {order, 0, 100000, 100000, 10000, 10000, 0};
        locations.append(reinterpret_cast<const char*>(record), sizeof record);
    }
    seed("rvane_files", "kzul-locations", 7, locations);
}

void qvtBins(const fs::path& samples) {
    // qvtbin2.dat: a count, then records of 380 bytes (order, name 256, bins in use, 20 slots).
    std::string full;
    const std::int16_t count = 2;
    full.append(reinterpret_cast<const char*>(&count), sizeof count);
    for (const char* name : {"PLATE-A", "PANEL-B"}) {
        // The record starts as zeros, and the single bytes set below are the low halves of 16-bit
        // values in little-endian order. The slots begin at 260 and are 6 bytes long, since 20 * 6
        // = 120 fills the record up to 380: bin and pieces are at 260 and 262, then at 266 and
        // 268.
        std::string record(380, '\0');
        // The second letter tells the names apart: the "L" of PLATE-A gives order 1 and the "A" of
        // PANEL-B gives 2.
        record[0] = name[1] == 'L' ? 1 : 2;
        // Copies the letters without a terminator; the zeros already in the record end the name.
        std::memcpy(&record[2], name, std::strlen(name));
        record[258] = 2;
        record[260] = 3; // bin 3: 4 pieces
        record[262] = 4;
        record[266] = 5; // bin 5: 3 pieces
        record[268] = 3;
        full += record;
    }
    seed("qvt_bins", "qvtbin2", 0, full);
    seed("qvt_bins", "qvtbin2-keep-bins", 4, full);
    // qvtbin.dat: the compact records of 134 bytes.
    std::string compact;
    compact.append(reinterpret_cast<const char*>(&count), sizeof count);
    for (int part : {1, 2}) {
        // The same slots in a shorter record: they begin at 14, and 14 + 20 * 6 = 134. Bin 3 with
        // 4 pieces is at 14 and 16, bin 5 with 3 pieces at 20 and 22.
        std::string record(134, '\0');
        record[0] = static_cast<char>(part);
        record[14] = 3;
        record[16] = 4;
        record[20] = 5;
        record[22] = 3;
        compact += record;
    }
    seed("qvt_bins", "qvtbin", 1, compact);
    std::string qvt = "120.0, 60.0\n2, 2\n1, 30.0, 15.0\n2, 90.0, 15.0\n3, 30.0, 45.0\n"
                      "4, 90.0, 45.0\n";
    if (!samples.empty())
        qvt = readHost(samples / "unloading" / "Qvt.set");
    seed("qvt_bins", "bin-parameters", 2, qvt);
    if (!samples.empty())
        seed("qvt_bins", "bin-parameters-metric", 2 | 4,
             readHost(samples / "unloading" / "Mqvt.set"));
}

// ---- the laser and hit-list conversions ----

// The golden inputs of a build (prestage/unfold/tests/<folder>/*/in.gcd) with their set-up.
std::vector<std::pair<std::string, fs::path>> goldenCases(const fs::path& samples,
                                                          const char* folder) {
    std::vector<std::pair<std::string, fs::path>> cases;
    // A folder that cannot be opened gives an empty list of cases instead of an exception.
    std::error_code ec;
    for (const auto& e :
         fs::directory_iterator(samples / ".." / "prestage" / "unfold" / "tests" / folder, ec))
        if (fs::exists(e.path() / "in.gcd"))
            cases.emplace_back(e.path().filename().string(), e.path());
    // Directory order is not specified, so the cases are sorted, by folder name first, to write
    // the seeds in the same order on each run.
    std::sort(cases.begin(), cases.end());
    return cases;
}

// The list seeds carry 128 and need no samples, so they are written before the early return. The
// program seeds leave that bit clear.
void laserConversion(const fs::path& samples) {
    const std::string h = "laser_conversion";
    seed(h, "list", 128,
         fuzzsupport::sourceListRecord("C:\\KTV9R\\FMS\\INP\\PART", 'L', -1) +
             fuzzsupport::sourceListRecord("C:\\KTV9R\\FMS\\INP\\SECOND", 'L', -1));
    seed(h, "list-twice", 128,
         fuzzsupport::sourceListRecord("C:\\KTV9R\\FMS\\INP\\PART", 'L', -1) +
             fuzzsupport::sourceListRecord("C:\\KTV9R\\FMS\\INP\\PART", 'L', -1));
    if (samples.empty())
        return;
    for (const auto& [name, folder] : goldenCases(samples, "golden-laser")) {
        // The unit is found by searching the set-up text, so a case without the words "unit inch",
        // or without a set-up file, is seeded as metric.
        const bool inch = readHost(folder / "setup.txt").find("unit inch") != std::string::npos;
        seed(h, "golden-" + name, inch ? 1 : 0, readHost(folder / "in.gcd"));
    }
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(samples / "laser", ec))
        if (e.path().extension() == ".LCD") {
            const std::string program = readHost(e.path());
            seed(h, "sample-" + e.path().stem().string(), 0, program);
            // Unloader 4 with the ZE-V remover and the part's unloading file.
            seed(h, "sample-" + e.path().stem().string() + "-unloading", 8 | 16 | 32, program);
        }
}

// Input of this harness starts with two bytes, the option flags and the kind of file. That is why
// seed() gets -1 here and flagged() puts both bytes in front.
void hitLists(const fs::path& samples) {
    const std::string h = "hit_lists";
    const auto flagged = [](unsigned flags, unsigned file, const std::string& bytes) {
        return std::string(1, static_cast<char>(flags)) + std::string(1, static_cast<char>(file)) +
               bytes;
    };
    seed(h, "program", -1, flagged(0, 0, fuzzsupport::kHitListProgram));
    // 64 | 16 | 8 = 88. Of these, 16 and 8 are the flags set below for /SHARE and for unloader 4.
    seed(h, "program-rotated-share", -1, flagged(64 | 16 | 8, 0, fuzzsupport::kHitListProgram));
    seed(h, "list", -1,
         flagged(0, 1, fuzzsupport::sourceListRecord("C:\\KTV9R\\FMS\\INP\\PART", 'P', 1)));
    seed(h, "nonaitoai", -1, flagged(64, 2, fuzzsupport::kHitListNonAiToAi));
    seed(h, "toolasin", -1, flagged(64, 3, fuzzsupport::hitListToolAsin()));
    if (samples.empty())
        return;
    for (const auto& [name, folder] : goldenCases(samples, "golden-hits")) {
        const std::string setup = readHost(folder / "setup.txt");
        // Gathers the flags from words in the case's set-up text; a word that is not found leaves
        // its bit clear. With all the flags below set the sum stays under 256, so it fits the
        // single byte.
        unsigned flags = 0;
        if (setup.find("unit inch") != std::string::npos)
            flags |= 1;
        if (setup.find("kalder yes") != std::string::npos)
            flags |= 2;
        // Bits 2 and 3 hold a code and not the unloader's number: unloader 2 is code 1 (adds 4),
        // unloader 4 is code 2 (adds 8), and no match is code 0.
        if (setup.find("unloader 2") != std::string::npos)
            flags |= 1 << 2;
        if (setup.find("unloader 4") != std::string::npos)
            flags |= 2 << 2;
        if (setup.find("/SHARE") != std::string::npos)
            flags |= 16;
        if (setup.find(".QVT") != std::string::npos)
            flags |= 32;
        if (setup.find("special-tool yes") != std::string::npos)
            flags |= 128;
        seed(h, "golden-" + name, -1, flagged(flags, 0, readHost(folder / "in.gcd")));
    }
}

// ---- the simulator's preparation ----

void replayInput(const fs::path& samples) {
    const std::string h = "replay_input";
    MachineDesc d = machine();
    d.name = "M1";
    const std::string gmt = gmtBytes(gmtHead(d), d);
    seed(h, "punch-head", 0, gmt);
    // A second head of the same machine, now with a version text, the pattern-tools mark and a
    // comment. The first head stays plain for the seeds that need it.
    NsGmtHead pattern = gmtHead(d, "ver1.0");
    pattern.pattern_tools = 1;
    nsfield::setText(pattern.comment, "PATTERN COMMENT");
    seed(h, "pattern-head-with-tools", 0 | 8, gmtBytes(pattern, d));
    MachineDesc laser = d;
    laser.controller = "FS100";
    seed(h, "laser-head", 1, gmtBytes(gmtHead(laser), laser));
    const std::string zms = "VERSION 1.00\nNEST_TYPE NCT_ZRN\nINCH_MM MM\nTABLE_X 2500000\n"
                            "TABLE_Y 1400000\nPX_LIMIT 2600000\nPY_LIMIT 1500000\nNX_LIMIT -100\n"
                            "NY_LIMIT -100\nSHEET_X 2000000\nSHEET_Y 1000000\nBLADE_X 1000000\n"
                            "BLADE_Y 1000000\nSLIT_X 100000\nCLAMP_1 100000\nCLAMP_2 600000\n";
    seed(h, "shear-setup", 2, zms);
    seed(h, "shear-setup-after-punch", 2 | 8, zms);
    seed(h, "shear-setup-inch-xw", 2, "NEST_TYPE NCT_XW\nINCH_MM INCH\nSHEET_X 80000\n");
    seed(h, "text-list", 4,
         "1.0\n1\nJOB1 sheet 1\nPart,Order,Customer,Due,Note,Extra\n2\n"
         "PLATE-A(1),ORDER-1,ACME,0101,,,4\nPANEL-B(2),ORDER-2,ACME,0102,,,2\n");
    // The bytes of "punch-head" again, this time for the tool list reader.
    seed(h, "tool-list", 5, gmt);
    seed(h, "tool-list-laser", 5 | 8, gmtBytes(gmtHead(laser), laser));
    // Four sections for 0, 90, 180 and 270 degrees, with release marks after the second and the
    // fourth and an empty line in the third. The text ends right after "G50" with no line end, so
    // the last line has to be taken without one.
    seed(h, "angle-sections", 6,
         "(KZ  PART)\n(---[angle 0]---)\nG92X100.Y50.\nG50\n(---[angle 90]---)\nG92X50.Y100.\n"
         "(KZ_PARTRELEASE_1)\nG50\n(---[angle 180]---)\n\nG92X100.Y50.\nG50\n"
         "(---[angle 270]---)\nG92X50.Y100.\n(KZ_PARTRELEASE_2)\nG50");
    if (samples.empty())
        return;
    const fs::path loc = samples / ".." / "replay" / "tests" / "golden" / "loc";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(loc, ec))
        if (fs::is_directory(e.path()))
            for (const char* file : {"p7.loc", "expected.loc"})
                seed(h, "loc-" + e.path().filename().string() + "-" + file, 3,
                     readHost(e.path() / file));
}

// ---- the shear-line post-processor ----

void zrnInputs() {
    // Each file of the job as the harness writes it, for each selector that makes it the input,
    // metric and inch; the L-shear's program with its total repositioning.
    static const char* const kNames[8] = {"nstptrn",  "nsttmp",  "nstloc",   "layout",
                                          "nsarmain", "program", "nstsetup", "fnconf"};
    // Eight selectors in two units make 16 seeds, whose content is taken from the harness's own
    // job files, so a seed starts from a file the harness would have written itself.
    for (unsigned selector = 0; selector < 8; ++selector)
        for (unsigned unit : {0u, 8u}) {
            // The low three bits choose the input file and 8 means inch. The program, selector 5,
            // also gets 16 for total repositioning, so its inch seed has 5 + 8 + 16 = 29.
            const unsigned s = selector | unit | (selector == 5 ? 16u : 0u);
            const auto files = fuzzsupport::zrnJobFiles(s);
            seed("zrn_inputs", std::string(kNames[selector]) + (unit ? "-inch" : ""),
                 static_cast<int>(s),
                 files[static_cast<std::size_t>(fuzzsupport::zrnInputFile(s))].second);
        }
}

} // namespace

// Part programs for the converter: the sample parts, the converter's golden inputs and its bad
// programs (found beside the sample sources in the source tree), with the selector 7 (the tool
// file's machine kind), and a few with other kinds.
void partPrograms(const fs::path& samples) {
    if (samples.empty())
        return;
    const std::string h = "gcode_reader";
    std::vector<fs::path> files;
    // No error code is passed here, so a folder that does not exist throws and ends the run,
    // unlike in interpreterPrograms(), where it is passed over.
    for (const fs::path& folder :
         {samples / "parts", samples / ".." / "prestage" / "unfold" / "tests" / "bad"})
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".GCD" || e.path().extension() == ".gcd")
                files.push_back(e.path());
    for (const auto& e :
         fs::directory_iterator(samples / ".." / "prestage" / "unfold" / "tests" / "golden"))
        if (fs::exists(e.path() / "in.gcd"))
            files.push_back(e.path() / "in.gcd");
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        // The golden inputs are all called in.gcd, so they are named after their folder:
        // golden/a/in.gcd becomes "golden-a". The other programs use their own stem with no
        // prefix, so stems must differ between the sample and the bad programs or one seed
        // replaces the other.
        const std::string name = file.filename() == "in.gcd"
                                     ? "golden-" + file.parent_path().filename().string()
                                     : file.stem().string();
        seed(h, name, 7, readHost(file));
    }
    seed(h, "kind6-hits", 6, "X10. Y10. T101\nX20.\nG50\n");
    seed(h, "kind5-hits", 5, "X10. Y10. T101\nG50\n");
}

// Returns 2 for a wrong number of arguments and 0 when all seeds are written; a builder that fails
// leaves through exit code 1.
int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr,
                     "usage: fuzz_seeds CORPUS_FOLDER [SAMPLE_SOURCES [SAMPLE_INSTALLATION]]\n");
        return 2;
    }
    corpus = argv[1];
    // An empty path stands for "no samples", and the builders that take it test for that.
    const fs::path samples = argc > 2 ? fs::path(argv[2]) : fs::path();
    recordFiles();
    machineFiles();
    gmtFiles();
    ncgenConversion();
    configRecords();
    fnParts();
    sourceRecords();
    countedLists(samples);
    fileNameLists();
    messageFiles(samples);
    scheduleFiles();
    toolFiles();
    interpreterPrograms(samples);
    partPrograms(samples);
    kzpFiles(samples);
    layoutParams(samples);
    sy2Files(samples);
    rvaneFiles();
    qvtBins(samples);
    laserConversion(samples);
    hitLists(samples);
    replayInput(samples);
    zrnInputs();
    // The installation is the third argument, so it cannot be given without the sample sources
    // before it.
    if (argc > 3)
        sampleInstallation(argv[3]);
    std::printf("%d seeds written to %s\n", written, corpus.c_str());
    return 0;
}
