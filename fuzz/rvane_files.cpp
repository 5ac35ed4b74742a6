// Fuzzes the readers of the unloading layout files that the workbench, the layout editor and
// ZonePost exchange. The selector byte picks the reader; the rest of the input is the file:
//   0-2 the layout editor's parts list RVANE_PARTS.DAT and layout RVANE_LAYOUT.DAT (the input's
//       bytes up to its first zero byte, and those after it) in the part-remover (0), bin-sorting
//       (1) and stacking-cell (2) modes; bit 3 metric, bit 4 SY2 edit mode. Each part listed gets
//       a square outline, the layout read is written and must read back whole
//   3 the workbench's parts list reader
//   4 the workbench's layout reader, its write-back and its trim to the patterns
//   5 the layout editor's rotation table UL_PartsAngleList.dat
//   6 ZonePost's unloading locations from RVANE_LAYOUT.DAT
//   7 ZonePost's location table KZUL_LOC.DAT
#include "datalib/nsdata.h"
#include "fuzz/fuzzsupport.h"
#include "postpro/zonepost/kzunload.h"
#include "unloadlayout/core/jrwdoc.h"
#include "unloadlayout/core/layoutdoc.h"
#include "unloadlayout/core/runmode.h"
#include "workbench/results/partsangle.h"
#include "workbench/results/unloadingdata.h"
#include "workbench/results/unloadinglayout.h"
#include "workbench/results/unloadingparts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A namespace of its own: the replay build compiles the harnesses in batches.
namespace fuzz_rvane_files {

const std::string kData = fuzzsupport::kData;

// A document whose parts are the records of the parts list, each a 10 x 10 square.
class FuzzLayoutDoc : public CTrayRizeroDoc {
  public:
    void AddParts(const std::vector<PartsListRecord>& records) {
        for (const PartsListRecord& r : records) {
            auto* part = new Ul_Part;
            part->number = r.number;
            part->SetName(r.name);
            part->baseName = r.baseName;
            part->path = r.path;
            part->filler = r.filler;
            part->quantity = r.quantity;
            part->rotationAngle = r.rotationAngle;
            auto* polygon = new G_Polygon;
            for (const Point& p : {Point(0, 0), Point(10, 0), Point(10, 10), Point(0, 10)})
                polygon->AddSegment(new Line_Seg(p.GetX(), p.GetY()));
            auto* outline = new Boundary(polygon);
            outline->CalcBoundingBox();
            auto* s = new Structure(kBoundaryStructureName);
            s->AddTail(outline);
            s->CalcBoundingBox();
            part->AddStructure(s);
            GetParts().Append(part);
        }
    }
};

void layoutDocument(const fuzzsupport::Split& in) {
    ResetLayoutRunMode();
    LayoutRunMode& run = CurrentLayoutRunMode();
    run.mode = static_cast<int>(in.selector % 8);
    run.metric = (in.selector & 8) != 0;
    run.sy2Edit = (in.selector & 16) != 0;
    const auto* zero = static_cast<const std::uint8_t*>(std::memchr(in.data, 0, in.size));
    const std::size_t partsSize = zero ? static_cast<std::size_t>(zero - in.data) : in.size;
    const std::string parts = kData + (run.sy2Edit ? "RVANE_PARTS_SY2.DAT" : "RVANE_PARTS.DAT");
    fuzzsupport::writeFile(parts, in.data, partsSize);
    {
        FuzzLayoutDoc doc;
        doc.OnOpenDocument(parts);
        if (zero)
            fuzzsupport::writeFile(doc.GetLayoutPath(), zero + 1, in.size - partsSize - 1);
        else
            fuzzsupport::removeFile(doc.GetLayoutPath());
        std::vector<PartsListRecord> records;
        if (!doc.ReadPartsFile(records))
            return;
        doc.AddParts(records);
        if (doc.ReadLayoutFile(doc.GetLayoutPath()) != 0)
            return;
        const int placed = doc.GetLayout().GetCount();
        if (doc.WriteLayoutFile() != 0)
            return;
        FuzzLayoutDoc again;
        again.OnOpenDocument(parts);
        again.AddParts(records);
        // A filler flag other than 0 or 1 comes from the parts list; the layout reader refuses it.
        const bool flags =
            std::all_of(records.begin(), records.end(), [](const PartsListRecord& r) {
                return r.filler == '0' || r.filler == '1';
            });
        fuzzsupport::expect(again.ReadLayoutFile(again.GetLayoutPath()) == 0 &&
                                (!flags || again.GetLayout().GetCount() == placed),
                            "the layout written reads back whole");
    }
    ResetLayoutRunMode();
}

void workbenchLayout(const fuzzsupport::Split& in) {
    fuzzsupport::writeFile(RvaneLayoutPath(), in.data, in.size);
    std::vector<RvaneLayoutEntry> table;
    if (ReadRvaneLayoutFile(table) != 1)
        return;
    fuzzsupport::expect(table.size() <= static_cast<std::size_t>(kRvaneLayoutMax),
                        "no more entries than the table holds");
    for (RvaneLayoutEntry& e : table)
        e.keep = true;
    const std::size_t read = table.size();
    if (WriteRvaneLayoutFile(table) == 1) {
        std::vector<RvaneLayoutEntry> again;
        fuzzsupport::expect(ReadRvaneLayoutFile(again) == 1 && again.size() == read,
                            "the layout written reads back whole");
    }
    // The trim keeps the first entry of each part at 0 degrees.
    fuzzsupport::writeFile(RvaneLayoutPath(), in.data, in.size);
    std::vector<PartsAngleEntry> angles;
    for (const RvaneLayoutEntry& e : table) {
        PartsAngleEntry a;
        a.name = e.partsName;
        a.quantity[0] = 1;
        angles.push_back(a);
    }
    FilterLayoutByPatterns(RvaneLayoutPath(), angles);
}

void rotationTable(const fuzzsupport::Split& in) {
    ResetLayoutRunMode();
    fuzzsupport::writeFile(std::string(fuzzsupport::kTemp) + "UL_PartsAngleList.dat", in.data,
                           in.size);
    {
        JrwDoc doc;
        for (int angle : {0, 90, 180, 270, 360})
            doc.AngleAllowed("PLATE-A", angle);
    }
    ResetLayoutRunMode();
}

int fuzzInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::beginInput();
    const fuzzsupport::Split in = fuzzsupport::splitSelector(input, length);
    switch (in.selector % 8) {
    case 0:
    case 1:
    case 2:
        layoutDocument(in);
        break;
    case 3:
        fuzzsupport::writeFile(UnloadingPartsPath(), in.data, in.size);
        if (ReadUnloadingPartsList() == 1)
            fuzzsupport::expect(UnloadingParts().size() <= kUnloadingPartsMax,
                                "no more parts than the table holds");
        UnloadingParts().clear();
        break;
    case 4:
        workbenchLayout(in);
        break;
    case 5:
        rotationTable(in);
        break;
    case 6:
        zonepost::ResetKzState();
        fuzzsupport::writeFile(kData + "RVANE_LAYOUT.DAT", in.data, in.size);
        Load_TrayRizeroInfo();
        zonepost::ResetKzState();
        break;
    default:
        zonepost::ResetKzState();
        fuzzsupport::writeFile(std::string(fuzzsupport::kTemp) + "KZUL_LOC.DAT", in.data, in.size);
        if (Load_KZULLocInfo() == 1)
            fuzzsupport::expect(zonepost::kz.locations.size() * sizeof(zonepost::KzulLocation) <=
                                    in.size,
                                "no more locations than the file holds");
        zonepost::ResetKzState();
        break;
    }
    return 0;
}

} // namespace fuzz_rvane_files

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    return fuzz_rvane_files::fuzzInput(input, length);
}
