// ESICUP instances: reading their JSON form and converting them into a job for the engine.
#include "engine/bench/esicup.h"

#include "datalib/nsdata.h"
#include "datalib/nsfield.h"
#include "engine/bench/json.h"
#include "outside/corestage/corestage.h"
#include "platform/nstnotice/nstnotice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace esicup {

namespace {

// A missing member and one of another type both give false, and out then keeps its value.
bool number_of(const json::Value* v, double& out) {
    if (v == nullptr || !v->isNumber())
        return false;
    out = v->number;
    return true;
}

// Takes 3.0 but refuses 3.5. The range is tested before the cast because converting a double
// outside int is undefined; NaN fails the floor comparison and infinity the range test.
bool whole_number(const json::Value* v, int& out) {
    double d = 0;
    if (!number_of(v, d) || d != std::floor(d) || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max())
        return false;
    out = static_cast<int>(d);
    return true;
}

// Orientations and points are appended, so the item must come in empty. The id is read first
// because the later messages name it. On failure the item may be partly filled.
bool parse_item(const json::Value& v, Item& item, std::string& error) {
    if (!v.isObject() || !whole_number(v.find("id"), item.id)) {
        error = "an item without a whole id";
        return false;
    }
    const std::string which = "item " + std::to_string(item.id) + ": ";
    // A demand of zero is accepted; the part is then built but adds no pieces.
    if (!whole_number(v.find("demand"), item.demand) || item.demand < 0) {
        error = which + "no demand";
        return false;
    }
    const json::Value* orientations = v.find("allowed_orientations");
    if (orientations == nullptr || !orientations->isArray() || orientations->items.empty()) {
        error = which + "no allowed orientations";
        return false;
    }
    for (const json::Value& o : orientations->items) {
        double a = 0;
        if (!number_of(&o, a)) {
            error = which + "an orientation that is not a number";
            return false;
        }
        item.orientations.push_back(a);
    }
    const json::Value* shape = v.find("shape");
    const json::Value* type = shape ? shape->find("type") : nullptr;
    if (type == nullptr || !type->isString() || type->text != "simple_polygon") {
        error = which + "the shape is not a simple polygon";
        return false;
    }
    // shape cannot be null here, since a missing shape has already failed the type test.
    const json::Value* data = shape->find("data");
    if (data == nullptr || !data->isArray()) {
        error = which + "the polygon has no points";
        return false;
    }
    for (const json::Value& p : data->items) {
        double x = 0, y = 0;
        if (!p.isArray() || p.items.size() != 2 || !number_of(&p.items[0], x) ||
            !number_of(&p.items[1], y)) {
            error = which + "a point that is not a pair of numbers";
            return false;
        }
        item.polygon.emplace_back(x, y);
    }
    // A ring that repeats its first point at the end loses that copy, so (0,0), (1,0), (1,1),
    // (0,0) becomes three corners. The comparison is exact, and the size test keeps front and back
    // off an empty list.
    if (item.polygon.size() > 1 && item.polygon.front() == item.polygon.back())
        item.polygon.pop_back();
    // Counted after the closing point is dropped, so A, B, A is refused as two points.
    if (item.polygon.size() < 3) {
        error = which + "the polygon has fewer than three points";
        return false;
    }
    return true;
}

// Rounds down so that a sheet does not come out larger than asked. The small addend saves whole
// values that the product just misses: 1.005 times 1000 is 1004.9999999999999 in doubles and still
// gives 1005. The result must fit 32 bits, so units has to stay below about 2147483.
std::int32_t thousandths_down(double units) {
    return static_cast<std::int32_t>(std::floor(units * 1000.0 + 1e-9));
}

} // namespace

// A text that is not JSON leaves out untouched. After that out is cleared, and a later failure
// leaves it partly filled, so use it only when the result is true.
bool ParseInstance(std::string_view text, Instance& out, std::string& error) {
    json::Value root;
    if (!json::Parse(text, root, error))
        return false;
    out = Instance{};
    const json::Value* name = root.find("name");
    if (name == nullptr || !name->isString()) {
        error = "the instance has no name";
        return false;
    }
    out.name = name->text;
    // Zero is refused as well as a missing value, because BuildJob divides by the strip width.
    if (!number_of(root.find("strip_height"), out.strip_height) || out.strip_height <= 0) {
        error = "the instance has no strip height";
        return false;
    }
    const json::Value* items = root.find("items");
    if (items == nullptr || !items->isArray() || items->items.empty()) {
        error = "the instance has no items";
        return false;
    }
    for (const json::Value& v : items->items) {
        // A new Item for each element, because parse_item appends to its lists.
        Item item;
        if (!parse_item(v, item, error))
            return false;
        out.items.push_back(std::move(item));
    }
    return true;
}

bool ReadInstance(const std::string& hostPath, Instance& out, std::string& error) {
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) {
        error = hostPath + ": cannot be read";
        return false;
    }
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!ParseInstance(text, out, error)) {
        error = hostPath + ": " + error;
        return false;
    }
    return true;
}

// The name must match exactly, including case. An unknown instance gives 0, which BuildJob
// refuses, so such an instance needs a scale from elsewhere.
double MillimetresPerUnit(std::string_view instance) {
    // strip height x scale: albano 4900 -> 1225 mm, dagli 60 -> 1200, jakobs1 40.004 -> 1000.1,
    // mao 2550 -> 1275, shapes0 40.004 -> 1000.1, shirts 40 -> 1000.
    struct Row {
        std::string_view name;
        double scale;
    };
    static const Row rows[] = {{"albano", 0.25}, {"dagli", 20.0},   {"jakobs1", 25.0},
                               {"mao", 0.5},     {"shapes0", 25.0}, {"shirts", 25.0}};
    for (const Row& r : rows)
        if (r.name == instance)
            return r.scale;
    return 0.0;
}

std::string PartName(std::string_view instance, int id) {
    return std::string(instance) + "_" + std::to_string(id);
}

// Turns each item into a built part and two table records, then sizes one stock sheet from the sum
// of their boxes. Everything stays in memory until WriteJob. The job is cleared on entry and is
// complete only when the result is true.
bool BuildJob(const Instance& instance, const JobSpec& desc, Job& job, std::string& error) {
    job = Job{};
    job.instance = instance.name;
    if (desc.mm_per_unit <= 0) {
        error = "no scale for instance " + instance.name;
        return false;
    }
    // The limit also keeps the 1-based part and order numbers below within 16 bits.
    if (instance.items.size() > static_cast<size_t>(corestage::kMaxFnParts)) {
        error = "more than 600 items";
        return false;
    }
    // From the instance's unit to millimetres, then to the machine's unit, then to the integer
    // lengths of the outline. A dagli unit is 20 mm, which is 20 units on a metric machine and
    // about 0.787 on an inch one.
    const double lengthPerUnit = desc.mm_per_unit * desc.unit_per_mm * corestage::kLengthPerUnit;
    double boxArea = 0, longest = 0; // in the machine's unit
    std::vector<NsTmpRecord> firsts, seconds;
    for (size_t i = 0; i < instance.items.size(); ++i) {
        const Item& item = instance.items[i];
        corestage::PartSpec part;
        part.number = static_cast<std::int16_t>(i + 1);
        part.name = PartName(instance.name, item.id);
        part.quantity = item.demand;
        // A count of 0 means that no supported set of rotations contains all the allowed
        // orientations.
        part.shape_count = corestage::ShapeCountCovering(item.orientations);
        if (part.shape_count == 0) {
            error = part.name + ": no shape count of 1, 2, 4 or 8 holds its orientations";
            return false;
        }
        if (part.name.size() > corestage::kMaxPartName) {
            error = part.name + ": the name is longer than 40 characters";
            return false;
        }
        for (const auto& [x, y] : item.polygon)
            part.outline.outer.push_back(
                corestage::Point{std::llround(x * lengthPerUnit), std::llround(y * lengthPerUnit)});
        // The zero point of the part: the corner of its box.
        const corestage::Box box = corestage::OutlineBox(part.outline);
        // The box was taken from the rounded points, so after the shift the smallest x and y are
        // exactly 0.
        for (corestage::Point& p : part.outline.outer) {
            p.x -= box.x0;
            p.y -= box.y0;
        }
        JobPart jp;
        jp.item_id = item.id;
        jp.orientations = item.orientations;
        if (!corestage::BuildPart(part, desc.grid, jp.built, error))
            return false;
        corestage::TmpSpec tmp;
        tmp.part_name = std::to_string(item.id);
        // The same number as the part's own, so the table records and the part list follow one
        // item order.
        tmp.order_number = static_cast<std::int16_t>(i + 1);
        NsTmpRecord first, second;
        corestage::MakeTmpRecords(jp.built, tmp, first, second);
        firsts.push_back(first);
        seconds.push_back(second);
        // Back to the machine's unit, in which the sheet is sized below.
        const double w = static_cast<double>(box.x1 - box.x0) / corestage::kLengthPerUnit;
        const double h = static_cast<double>(box.y1 - box.y0) / corestage::kLengthPerUnit;
        boxArea += w * h * item.demand;
        // Height counts as well as width. An item with a demand of zero still takes part here,
        // although it adds no area.
        longest = std::max({longest, w, h});
        job.pieces += item.demand;
        job.parts.push_back(std::move(jp));
    }
    // All first records come before all second ones: with n items, records i and i + n belong
    // together. CheckJobOf relies on this when it reads only the first half.
    job.records = firsts;
    job.records.insert(job.records.end(), seconds.begin(), seconds.end());

    const double width = instance.strip_height * desc.mm_per_unit * desc.unit_per_mm;
    // Room for twice the area of all boxes plus the longest side, rounded up to a whole unit.
    // Boxes of 3000000 in all on a width of 1000 with a longest side of 400 give 6000 + 400 =
    // 6400.
    const double length = std::ceil(2.0 * boxArea / width + longest);
    NsStockRecord& s = job.sheet;
    nsfield::setText(s.material, desc.material, nsfield::Terminator::Optional);
    s.thickness = desc.thickness;
    s.sheet_x = thousandths_down(length);
    s.sheet_y = thousandths_down(width);
    s.trim = 0;
    // A selected sheet with stock also meets the test that the configuration sweep makes for
    // interactive runs.
    s.quantity = 10;
    s.shelf = 1;
    s.selected = 1;
    nsfield::setText(s.material_id, instance.name.substr(0, 20));
    return true;
}

// The file contents come from the parts and records in job order. The part list is converted
// before the first write, so a failure there leaves the files as they were.
bool WriteJob(const Job& job, std::string& error) {
    std::vector<corestage::FnPart> parts;
    std::vector<corestage::FnRealPart> reals;
    for (const JobPart& p : job.parts) {
        parts.push_back(p.built.part);
        reals.push_back(p.built.real);
    }
    // Failure is recognised by the message and not by the returned bytes, so callers should pass
    // an empty error.
    const std::string fnParts = corestage::FnPartsBytes(parts, error);
    if (!error.empty())
        return false;
    std::string fnPartsPath, fnPartsRPath, stockPath;
    NsMakeDataPath("FNPARTS.DAT", fnPartsPath);
    NsMakeDataPath("FNPARTSR.DAT", fnPartsRPath);
    // The stock table is a 4-byte count, here 1, followed by the record exactly as it lies in
    // memory.
    std::string stock(4, '\0');
    const std::int32_t one = 1;
    std::memcpy(stock.data(), &one, 4);
    stock.append(reinterpret_cast<const char*>(&job.sheet), sizeof job.sheet);
    // The chain stops at the first file that fails, so earlier ones may already be replaced when
    // the result is false.
    return corestage::WritePartFile(NsTablePath(NsPath::NSTTMP),
                                    corestage::NstTmpBytes(job.records), error) &&
           corestage::WritePartFile(fnPartsPath, fnParts, error) &&
           corestage::WritePartFile(fnPartsRPath, corestage::FnPartsRBytes(reals), error) &&
           corestage::WritePartFile(NsTablePath(NsPath::STOCKENROLL), stock, error);
}

// The scale is stored without a check; BuildJob refuses it if it is not positive. Material and
// thickness come from the current machine's head, so the configuration must be loaded before the
// call.
bool InstallationSpec(double mmPerUnit, JobSpec& desc) {
    desc.mm_per_unit = mmPerUnit;
    if (!corestage::ReadRunGrid(desc.grid))
        return false;
    // Unit E is taken as inches, so 1225 mm become about 48.23; any other letter leaves
    // millimetres.
    desc.unit_per_mm = NsCurMachineRecord().unit[0] == 'E' ? 1.0 / 25.4 : 1.0;
    desc.material = nsfield::str(NsCurMachineHead().material).substr(0, 6);
    desc.thickness = NsCurMachineHead().thickness;
    return true;
}

bool WriteStripSetUp(std::string& error) {
    NsFnConfRecord conf{};
    if (!NsRead_NSTSETUP() || !Read_FNCONF(conf)) {
        error = "the configuration records cannot be read";
        return false;
    }
    conf.gap_a = conf.gap_b = 0;
    // A reference to the shared record, so these changes hold in memory at once, even if a write
    // below fails. The gaps in conf are a local copy and reach the library only through the file.
    NsSetupRecord& setup = NsConfiguration();
    setup.part_gap_x = setup.part_gap_y = 0;
    setup.bottom_trim = 0;
    // The configuration is read again after the writes so that the loaded state agrees with the
    // files; only a result of 1 counts as success.
    if (!NsWrite_NSTSETUP() || !Write_FNCONF(conf) || NsReadConfiguration() != 1) {
        error = "the configuration records cannot be written";
        return false;
    }
    return true;
}

// True means that the tool may go on. On false, exitCode is set to 0 after help, 2 after wrong
// usage and -1 without an installation; on true it is left alone.
bool StartInstanceTool(const char* tool, int argc, char** argv, ToolArguments& args,
                       int& exitCode) {
    // Wrong arguments are only noted during the loop, so a later --help still prints the help and
    // ends with 0.
    bool usage = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("usage: %s <instance.json> [--scale <millimetres per unit>] [--strip]\n",
                        tool);
            exitCode = 0;
            return false;
        }
        if (std::strcmp(argv[i], "--strip") == 0) {
            args.strip = true;
        } else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
            // strtod gives 0 for text that is not a number, so "--scale abc" ends as wrong usage.
            // A --scale without a value falls through to the branch for unknown options.
            args.scale = std::strtod(argv[++i], nullptr);
            usage = usage || args.scale <= 0;
        } else if (argv[i][0] == '-') {
            usage = true; // an option of no meaning here, not an instance file
        } else if (args.path.empty()) {
            args.path = argv[i];
        } else {
            usage = true;
        }
    }
    if (usage || args.path.empty()) {
        std::fprintf(
            stderr, "usage: %s <instance.json> [--scale <millimetres per unit>] [--strip]\n", tool);
        exitCode = 2;
        return false;
    }
    if (!notice::requireInstallation()) {
        exitCode = -1;
        return false;
    }
    // Read only once an installation is known to exist; InstallationSpec and WriteStripSetUp work
    // on what is loaded here.
    NsReadConfiguration();
    return true;
}

// The cell must be the one of the grid the parts were built with, as the check works on those
// built parts.
nestcheck::CheckJob CheckJobOf(const Job& job, corestage::Length cell) {
    nestcheck::CheckJob check;
    check.cell = cell;
    for (const JobPart& p : job.parts)
        check.parts.push_back(nestcheck::CheckPartOf(p.built));
    // Half the records is one per item, so tmp_names and parts share the same index.
    for (size_t i = 0; i < job.records.size() / 2; ++i)
        check.tmp_names.push_back(nsfield::str(job.records[i].program_name));
    return check;
}

} // namespace esicup
