// gridjob: writes the benchmark's grid job into the installation's FMS_DATA folder (NST_INSTALL):
// 50 rectangular part types of 20 pieces each, sizes from 20 x 15 to 218 x 162 mm (every fifth
// with a hole, every other one turnable), on three selected sheet sizes (3000 x 1500,
// 2500 x 1250, 2000 x 1000 mm, trim 5 mm). The machine, configuration and messages are those of
// the installation (the sample's: a 1 mm grid).
//
//   gridjob [types [pieces]]
#include "datalib/nsdata.h"
#include "engine/testjob/jobbuilder.h"
#include "outside/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"
#include "testsupport/fixtures/fnparts.h"
#include "testsupport/fixtures/nestrecords.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool write(const char* name, const std::string& bytes) {
    std::string path;
    NsMakeDataPath(name, path);
    FILE* f = textfile::open(path, "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    const int types = argc > 1 ? std::atoi(argv[1]) : 50;
    const int pieces = argc > 2 ? std::atoi(argv[2]) : 20;
    if (!notice::requireInstallation())
        return -1;
    NsReadConfiguration();
    NsReadCurMachine();
    const std::string material = nsfield::str(NsCurMachineHead().material);
    const double thickness = NsCurMachineHead().thickness / 1000.0;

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
    if (!write("NSTTMP.DAT", fixtures::tmpBytes(records)) ||
        !write("FNPARTS.DAT", fixtures::fnPartsBytes(parts)) ||
        !write("FNPARTSR.DAT", fixtures::fnPartsRBytes(reals)) ||
        !write("STOCKENROLL.DAT", fixtures::stockBytes(stock))) {
        std::fputs("gridjob: cannot write the job\n", stderr);
        return 1;
    }
    return 0;
}
