// gridjob: writes the benchmark's grid job into the installation's FMS_DATA folder (NST_INSTALL):
// 50 rectangular part types of 20 pieces each, sizes from 20 x 15 to 218 x 162 mm (every fifth
// with a hole, every other one turnable), on three selected sheet sizes (3000 x 1500,
// 2500 x 1250, 2000 x 1000 mm, trim 5 mm). The machine, configuration and messages are those of
// the installation (the sample's: a 1 mm grid).
//
// With --programs the same parts are part programs instead, staged for CoreStage as the sample's
// job is: each rectangle cut free by shear proofs with RE 30 x 5 around it (T210, T211 of the
// sample's turret), clockwise from its lower left corner as the samples punch their contours,
// its hole (half its width and height, in its middle) nibbled with SQ 20 (G67, T207); a side is
// at least 45 mm, the shortest line a shear proof with a 30 mm tool takes. The programs and their
// machine/tool files stand in FMS_INP (GRID1.GCD ...), the work copies in its ~SYS folder, the
// parts file and the file-name lists in FMS_DATA; then run "CoreStage 000".
//
//   gridjob [--programs] [types [pieces]]
#include "datalib/nsdata.h"
#include "engine/testjob/jobbuilder.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"
#include "testsupport/fixtures/fnparts.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/nestrecords.h"
#include "testsupport/fixtures/textlists.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool writeWin(const std::string& winPath, const std::string& bytes) {
    FILE* f = textfile::open(winPath, "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// A file of FMS_DATA.
bool write(const char* name, const std::string& bytes) {
    std::string path;
    NsMakeDataPath(name, path);
    return writeWin(path, bytes);
}

// The three selected sheet sizes of the job.
std::string stockBytes(const std::string& material, double thickness) {
    std::vector<NsStockRecord> stock;
    for (const auto& [x, y] : {std::pair{3000.0, 1500.0}, {2500.0, 1250.0}, {2000.0, 1000.0}}) {
        fixtures::SheetDesc s;
        s.material = material;
        s.thickness = thickness;
        s.x = x;
        s.y = y;
        s.trim = 5;
        s.quantity = 50;
        stock.push_back(fixtures::stockRecord(s));
    }
    return fixtures::stockBytes(stock);
}

// The part machine/tool file of a grid program: head, the current machine's record, the tools
// the program uses, no entries, the generator's tail.
std::string gmtBytes(const std::string& name, double x, double y, const std::vector<int>& tools) {
    constexpr std::size_t kGmtTailSize = 98 + 36 + 10;
    NsGmtHead head{};
    head.sheet_x = fixtures::thousandths(x);
    head.sheet_y = fixtures::thousandths(y);
    head.thickness = NsCurMachineHead().thickness;
    std::memcpy(reinterpret_cast<unsigned char*>(&head) + offsetof(NsGmtHead, unit),
                NsCurMachineRecord().unit, 4);
    head.multi_part_kind = '0';
    head.block_delete = 'N';
    std::memcpy(head.machine_name, NsCurMachineRecord().machine_name, sizeof head.machine_name);
    std::memcpy(head.material, NsCurMachineHead().material, sizeof head.material);
    nsfield::setText(head.part_number, name);
    std::string tail;
    for (int t : tools)
        for (int i = 0; i < kNsToolTableSize; ++i)
            if (NsCurToolTable()[i].tool_no == t) {
                tail += fixtures::bytesOf(NsCurToolTable()[i]);
                ++head.tool_count;
                break;
            }
    return fixtures::bytesOf(head) + fixtures::bytesOf(NsCurMachineRecord()) + tail +
           std::string(kGmtTailSize, '\0');
}

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

// A grid part's program: the hole nibbled, then the contour's four shear proofs.
std::string programText(const std::string& name, double w, double h, bool hole) {
    std::string t = "(" + name + "  RECTANGLE " + number(w) + " X " + number(h) + ")\r\n";
    t += "G92 X" + number(w) + " Y" + number(h) + "\r\n";
    if (hole) {
        t += "G70 X" + number(w / 4) + " Y" + number(h / 4) + "\r\n";
        t += "G67 I" + number(w / 2) + " J" + number(h / 2) + " P20. T207\r\n";
    }
    t += "G70 X0. Y0.\r\n";
    t += "G66 I" + number(h) + " J90. P30. Q5. T211\r\n";
    t += "G66 I" + number(w) + " J0. P30. Q5. T210\r\n";
    t += "G66 I" + number(h) + " J270. P30. Q5. T211\r\n";
    t += "G66 I" + number(w) + " J180. P30. Q5. T210\r\n";
    return t + "G50\r\n";
}

bool writeProgramJob(int types, int pieces, const std::string& material, double thickness) {
    std::string inp;
    NsMakeInpPath("C:", inp);
    if (!inp.empty() && inp.back() != '\\')
        inp += '\\';
    std::vector<NsPartsRecord> records;
    std::vector<fixtures::FileNameEntry> names;
    for (int i = 0; i < types; ++i) {
        const double w = std::max(45, 20 + (i * 37) % 199), h = std::max(45, 15 + (i * 53) % 148);
        const bool hole = i % 5 == 4 && w > 60 && h > 60;
        const std::string name = "GRID" + std::to_string(i + 1);
        const std::string text = programText(name, w, h, hole);
        std::vector<int> tools{210, 211};
        if (hole)
            tools.insert(tools.begin(), 207);
        const std::string gmt = gmtBytes(name, w, h, tools);
        const std::string shortName = fixtures::shortWorkName(i);
        if (!writeWin(inp + name + ".GCD", text) || !writeWin(inp + name + ".GMT", gmt) ||
            !writeWin(inp + "~SYS\\" + shortName + ".GCD", text) ||
            !writeWin(inp + "~SYS\\" + shortName + ".GMT", gmt))
            return false;
        fixtures::FileNameEntry e;
        e.shortName = shortName;
        e.longPath = inp + name;
        names.push_back(e);
        fixtures::PartDesc d;
        d.workName = fixtures::workName(i);
        d.partName = name;
        d.partName.resize(20, ' ');
        d.material = material;
        d.thickness = thickness;
        d.quantity = pieces;
        d.rotation = i % 2 == 0 && w != h ? 1 : 0;
        records.push_back(fixtures::partsRecord(d));
    }
    if (!write("NSTPARTS.DAT", fixtures::partsBytes(records)) ||
        !write("PARTSBENCH.DAT", fixtures::partsBytes({})) ||
        !write("FileNameList.txt", fixtures::fileNameList(names)) ||
        !write("FileNameList_Ext.txt", fixtures::fileNameListExt(names)) ||
        !write("FileNameListFiller.txt", fixtures::fileNameList({})) ||
        !write("FileNameListFiller_Ext.txt", fixtures::fileNameListExt({})) ||
        !write("STOCKENROLL.DAT", stockBytes(material, thickness))) {
        std::fputs("gridjob: cannot write the job\n", stderr);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const bool programs = argc > 1 && std::strcmp(argv[1], "--programs") == 0;
    const int first = programs ? 2 : 1;
    const int types = argc > first ? std::atoi(argv[first]) : 50;
    const int pieces = argc > first + 1 ? std::atoi(argv[first + 1]) : 20;
    if (!notice::requireInstallation())
        return -1;
    NsReadConfiguration();
    NsReadCurMachine();
    const std::string material = nsfield::str(NsCurMachineHead().material);
    const double thickness = NsCurMachineHead().thickness / 1000.0;
    if (programs)
        return writeProgramJob(types, pieces, material, thickness) ? 0 : 1;

    std::vector<fixtures::TmpDesc> tmp;
    std::vector<fixtures::FnPartDesc> parts;
    std::vector<r_cPart> reals;
    for (int i = 0; i < types; ++i) {
        const int w = 20 + (i * 37) % 199, h = 15 + (i * 53) % 148;
        const bool turn = i % 2 == 0;
        const bool hole = i % 5 == 4 && w > 60 && h > 60;
        const std::string name = "GRID" + std::to_string(i + 1);
        fixtures::FnPartDesc d = fixtures::rectanglePart(name, w, h, pieces, turn && w != h,
                                                         hole ? w / 2 : 0, hole ? h / 2 : 0);
        d.number = static_cast<std::int16_t>(i + 1);
        parts.push_back(d);
        reals.push_back(fixtures::realPart(d));
        fixtures::TmpDesc t;
        t.programName = name;
        t.partName = name;
        t.x = w;
        t.y = h;
        t.quantity = pieces;
        t.rotatable = turn && w != h;
        tmp.push_back(t);
    }
    std::vector<NsTmpRecord> records = fixtures::tmpRecords(tmp);
    for (NsTmpRecord& r : records)
        r.top_limit = 99999999;
    if (!write("NSTTMP.DAT", fixtures::tmpBytes(records)) ||
        !write("FNPARTS.DAT", fixtures::fnPartsBytes(parts)) ||
        !write("FNPARTSR.DAT", fixtures::fnPartsRBytes(reals)) ||
        !write("STOCKENROLL.DAT", stockBytes(material, thickness))) {
        std::fputs("gridjob: cannot write the job\n", stderr);
        return 1;
    }
    return 0;
}
