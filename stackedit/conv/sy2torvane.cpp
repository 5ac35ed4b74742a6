// The conversion of an SY2 file into the unloading layout editor's input: the parts list, one
// proxy part program per part and angle, and the layout list.
#include "stackedit/conv/convfiles.h"
#include "stackedit/conv/sy2records.h"

#include "datalib/nsdata.h"
#include "datalib/nsformat.h"
#include "datalib/nssource.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <memory>
#include <vector>

namespace stackconv {

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// One line of the editor's parts list: the picked-up records of one name and angle.
struct EditorPart {
    const Sy2Record* first = nullptr; // the group's first record, which its program is made of
    int quantity = 0;
    std::string basePath;
};

bool putLine(FILE* file, const std::string& text) { return std::fputs(text.c_str(), file) >= 0; }

// Groups the picked-up records by name (without regard to case) and angle, in the order of first
// appearance; every record learns its part number.
std::vector<EditorPart> groupParts(std::vector<Sy2Record>& records, const std::string& temp) {
    // Each group points at a record inside `records`, so that vector must not be resized or
    // cleared while the parts are in use.
    std::vector<EditorPart> parts;
    for (Sy2Record& r : records) {
        if (!r.pickedUp())
            continue;
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (SameTextNoCase(parts[i].first->name, r.name) &&
                AngleHundredths(parts[i].first->pang) == AngleHundredths(r.pang)) {
                r.partNumber = static_cast<int>(i) + 1;
                ++parts[i].quantity;
                break;
            }
        // Zero means that no group matched, as ReadSy2Records leaves the number at 0. Numbers
        // start at 1, and the number minus one is the index in `parts`.
        if (r.partNumber == 0) {
            r.partNumber = static_cast<int>(parts.size()) + 1;
            // The third part at 90 degrees gets a base path that ends in ~STACKCONV003-90.
            // RvaneToSy2 reads the angle back from behind the last '-', so the angle must stay at
            // the end.
            parts.push_back({&r, 1,
                             NsFormat("%s%s%03d-%d", temp.c_str(), kProxyPrefix, r.partNumber,
                                      WholeDegrees(r.pang))});
        }
    }
    return parts;
}

bool writePartsList(const std::string& path, const std::vector<EditorPart>& parts) {
    textfile::Replacement out;
    if (!out.begin(path, "w")) {
        wfcermsg("SY2toRvane - Fail to open temp RVANE_PASRTS file for writing", path.c_str());
        return false;
    }
    if (!putLine(out.file(), NsFormat("%d\n", static_cast<int>(parts.size())))) {
        wfcermsg("SY2toRvane - Fail to write temp RVANE_PARTS file", path.c_str());
        return false;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const EditorPart& p = parts[i];
        // The quantity stands in the fifth and the tenth field: for four records of PART-01 at 90
        // degrees the second field is PART-01 (90) and both of these are 4.
        if (!putLine(out.file(), NsFormat("%d,%s,%s,0,%d,MILD,0.063,1.0,1.0,%d,0,0\n",
                                          static_cast<int>(i) + 1, DisplayName(*p.first).c_str(),
                                          p.basePath.c_str(), p.quantity, p.quantity))) {
            wfcermsg("SY2toRvane - Fail to write temp RVANE_PASRTS file", path.c_str());
            return false;
        }
    }
    if (!out.commit()) {
        wfcermsg("SY2toRvane - Fail to write temp RVANE_PASRTS file", path.c_str());
        return false;
    }
    return true;
}

// The last-hit tool of the proxy: one tool per station range of the part's last-hit tool.
int proxyLastHitTool(int tool) {
    // Tool 200 gives 102, 201 and 300 give 203, 301 gives 304. The 299 that ReadSy2Records sets
    // for a missing FTOOL lands in the middle range.
    if (tool <= 200)
        return 102;
    return tool <= 300 ? 203 : 304;
}

// The proxy program's lines: the part's rectangle punched by four edges of a one-inch tool from
// the pattern origin, its last hit, and the part-removal comment block.
std::vector<std::string> proxyLines(const Sy2Record& r, bool inch) {
    // The same tool goes into the last-hit line and the KZ_PARTRELEASE_T comment, which must
    // agree. Sizes and offsets are written unconverted, so the SY2 values have to be in the unit
    // that `inch` selects.
    const int t = proxyLastHitTool(r.tool);
    std::vector<std::string> lines;
    if (inch) {
        const double tool = 1.0, pitch = 0.01, d = 0.001;
        // Opposite edges have the same length with opposite signs, and P and Q change sign with
        // them, so the four lengths cancel out.
        lines = {NsFormat("G92X%.3fY%.3f\n", 72.0, 50.0), "G72X0.Y0.\n",
                 NsFormat("G66I%.3fJ0.P-%.3fQ-%.3fD%.3fT%dC0.\n", r.sizeX, tool, pitch, d, 220),
                 NsFormat("G66I%.3fJ90.P-%.3fQ-%.3fD%.3fC90.\n", r.sizeY, tool, pitch, d),
                 NsFormat("G66I-%.3fJ0.P%.3fQ%.3fD%.3fC0.\n", r.sizeX, tool, pitch, d),
                 NsFormat("G66I-%.3fJ90.P%.3fQ%.3fD%.3fC90.\n", r.sizeY, tool, pitch, d),
                 NsFormat("G90X%.3fY%.3fT%d(LAST)\n", r.cutX, r.cutY, t)};
    } else {
        // These are the inch values times 25.4: 72 gives 1828.8 and 50 gives 1270. Two decimals
        // are printed, so 0.254 appears as 0.25 and 0.0254 as 0.03.
        const double tool = 25.4, pitch = 0.254, d = 0.0254;
        lines = {NsFormat("G92X%.2fY%.2f\n", 1828.8, 1270.0), "G72X0.Y0.\n",
                 NsFormat("G66I%.2fJ0.P-%.2fQ-%.2fD%.2fT%dC0.\n", r.sizeX, tool, pitch, d, 220),
                 NsFormat("G66I%.2fJ90.P-%.2fQ-%.2fD%.2fC90.\n", r.sizeY, tool, pitch, d),
                 NsFormat("G66I-%.2fJ0.P%.2fQ%.2fD%.2fC0.\n", r.sizeX, tool, pitch, d),
                 NsFormat("G66I-%.2fJ90.P%.2fQ%.2fD%.2fC90.\n", r.sizeY, tool, pitch, d),
                 NsFormat("G90X%.2fY%.2fT%d(LAST)\n", r.cutX, r.cutY, t)};
    }
    lines.push_back("G50\n");
    // The comment block has three decimals in both units: a millimetre cut X of 10.254 reads 10.25
    // in the last-hit line and 10.254 here.
    lines.push_back(NsFormat("(KZ_PARTRELEASE_OFFSET_X %.3f)\n", r.cutX));
    lines.push_back(NsFormat("(KZ_PARTRELEASE_OFFSET_Y %.3f)\n", r.cutY));
    lines.push_back(NsFormat("(KZ_PARTRELEASE_T %d)\n", t));
    lines.push_back(NsFormat("(KZ_ARM_X %.3f)\n", r.armX));
    // ReadSy2Records has already applied the corrections by FCUTY and PBY or by FTY, so the value
    // is written as it stands.
    lines.push_back(NsFormat("(KZ_ARM_Y %.3f)\n", r.armY));
    lines.push_back(NsFormat("(KZ_ARM_O %.3f)\n", r.armO));
    lines.push_back("(KZ_ARM_IA F)\n");
    lines.push_back("(KZ_ARM_IB F)\n");
    return lines;
}

bool writeProxyProgram(const EditorPart& part, bool inch) {
    const Sy2Record& r = *part.first;
    const std::string gcd = part.basePath + ".GCD";
    auto failed = [&] {
        wfcermsg("SY2toRvane - Fail to write a line to temp GCD file", gcd.c_str());
        return false;
    };
    // The four edges need room for one and a half tools each way.
    const int limit = LengthThousandths(inch ? 1.5 : 38.1);
    // Compared in thousandths, so a side of exactly 1.5 inches or 38.1 mm passes. The test stands
    // before the open, so a part that is too small creates no program.
    if (LengthThousandths(r.sizeX) < limit || LengthThousandths(r.sizeY) < limit) {
        disp_error("SY2toRvane - Part size is too small for internal limit.");
        return failed();
    }
    FilePtr file(textfile::open(gcd, "w"));
    if (!file) {
        disp_error("SY2toRvane - Fail to open temp GCD file for writing");
        return failed();
    }
    for (const std::string& line : proxyLines(r, inch))
        if (!putLine(file.get(), line)) {
            disp_error("SY2toRvane - Fail to write a line to file.");
            return failed();
        }
    // Buffered lines may fail only now, when they are written out, so the closing is checked like
    // the lines themselves.
    if (std::fclose(file.release()) != 0) {
        disp_error("SY2toRvane - Fail to write a line to file.");
        return failed();
    }
    return true;
}

// Copies the template beside the proxy program; the template's bytes are read once per call
// (`bytes` empty until then) and written plainly, as the proxies are work files of this call.
bool copyTemplate(const EditorPart& part, bool inch, const std::string& data, std::string& bytes) {
    const std::string templatePath =
        NsFormat("%s%s.GMT", data.c_str(), inch ? kTemplateInch : kTemplateMm);
    if (!winpath::exists(templatePath)) {
        wfcermsg("SY2toRvane - Template GMT file is missing", templatePath.c_str());
        return false;
    }
    const std::string target = part.basePath + ".GMT";
    // The first part fills `bytes` and the later ones reuse it, so all parts that share the buffer
    // must have the same `inch` and `data`.
    bool ok = !bytes.empty() || textfile::readAll(templatePath, bytes);
    if (ok) {
        FilePtr file(textfile::open(target, "wb"));
        // The file is closed by hand only after a full write; after a short one the pointer still
        // owns it and closes it.
        ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() &&
             std::fclose(file.release()) == 0;
    }
    if (!ok) {
        wfcermsg("SY2toRvane - Fail to copy template GMT file to", target.c_str());
        return false;
    }
    return true;
}

// Name and angle follow the same rules as in groupParts, so records that share a spot also share a
// part number. Coordinates are compared in thousandths, in keeping with the three decimals of the
// list.
bool sameSpot(const Sy2Record& a, const Sy2Record& b) {
    return SameTextNoCase(a.name, b.name) && AngleHundredths(a.pang) == AngleHundredths(b.pang) &&
           LengthThousandths(a.ax) == LengthThousandths(b.ax) &&
           LengthThousandths(a.ay) == LengthThousandths(b.ay);
}

bool writeLayoutList(const std::string& path, const std::vector<Sy2Record>& records,
                     const std::vector<EditorPart>& parts) {
    std::vector<const Sy2Record*> listed;
    for (const Sy2Record& r : records) {
        if (!r.pickedUp())
            continue;
        bool seen = false;
        for (const Sy2Record* l : listed)
            seen = seen || sameSpot(*l, r);
        // One line per distinct spot, however many parts lie there: four equal parts, two at
        // (10,5) and two at (20,5), give two lines, while the parts list says quantity 4.
        if (!seen)
            listed.push_back(&r);
    }
    if (listed.empty()) {
        disp_error("SY2toRvane - There is no parts to pickup. CFLG and AID are all 0.");
        return false;
    }
    textfile::Replacement out;
    if (!out.begin(path, "w")) {
        wfcermsg("SY2toRvane - Fail to open temp RVANE_LAYOUT file for writing", path.c_str());
        return false;
    }
    bool ok = putLine(out.file(), NsFormat("%d\n", static_cast<int>(listed.size())));
    for (const Sy2Record* r : listed) {
        if (!ok)
            break;
        // groupParts must have numbered the records before this: every picked-up one then has a
        // number of at least 1.
        const EditorPart& p = parts[r->partNumber - 1];
        // readLayoutList takes the name from field 2, the angle from the end of field 3 and the
        // spot from fields 6 and 7, so these places must not shift.
        ok = putLine(out.file(),
                     NsFormat("%d,%s,%s,0,1,%.3f,%.3f,0,%.3f,%.3f,0\n", r->partNumber,
                              DisplayName(*p.first).c_str(), p.basePath.c_str(), r->ax, r->ay,
                              r->sizeX, r->sizeY));
    }
    if (!ok || !out.commit()) {
        wfcermsg("SY2toRvane - Fail to write temp RVANE_LAYOUT file", path.c_str());
        return false;
    }
    return true;
}

} // namespace

// The old proxies are deleted before the SY2 file is opened, so they are already gone when a later
// step fails. Grouping has to come before all writing, as both lists and the proxies take their
// numbers and paths from it.
int Sy2ToRvane(const char* sy2Path, int inchFlag, int sy2Type) {
    const bool inch = inchFlag != 0;
    std::string temp, data;
    if (!LoadFolder("FMS_TEMP", "SY2toRvane - Cannot load FMS_TEMP from registry", temp) ||
        !LoadFolder("FMS_DATA", "SY2toRvane - Cannot load FMS_DATA from registry", data))
        return 0;
    // The proxies of an earlier conversion go first; a file that stays is overwritten later.
    NsDeleteFiles(temp + kProxyPrefix + "*");

    FilePtr sy2(textfile::open(sy2Path, "r"));
    if (!sy2) {
        wfcermsg("SY2toRvane - Fail to open SY2 for reading", sy2Path);
        return 0;
    }
    Sy2Header header;
    if (!ReadSy2HeaderShown(sy2.get(), header))
        return 0;
    // Tested before PDNUM: a header with both at 0 answers -1 and shows no message.
    if (header.tk == 0)
        return -1;
    if (header.pdnum == 0) {
        wfcermsg("SY2toRvane - Number of parts in the SY2 header is 0 (PDNUM=0)", sy2Path);
        return 0;
    }

    // Adds the SY2 file's path after the message of the step that failed, and supplies the answer
    // 0.
    auto convertFailed = [&] {
        wfcermsg("Fail to convert SY2 data", sy2Path);
        return 0;
    };
    std::vector<Sy2Record> records;
    bool decimalWarned = false;
    if (!ReadSy2Records(sy2.get(), header, sy2Type, records, decimalWarned))
        return convertFailed();
    sy2.reset();

    const std::vector<EditorPart> parts = groupParts(records, temp);
    if (parts.empty()) {
        disp_error("SY2toRvane - There is no parts to pickup. CFLG and AID are all 0.");
        return convertFailed();
    }
    if (!writePartsList(data + kPartsListName, parts))
        return convertFailed();
    std::string templateBytes;
    for (const EditorPart& p : parts)
        if (!writeProxyProgram(p, inch) || !copyTemplate(p, inch, data, templateBytes))
            return convertFailed();
    // Reached only when every proxy and its template copy are written. A failure before this
    // leaves the layout list of an earlier conversion in place, although the parts list may
    // already be new.
    if (!writeLayoutList(data + kLayoutListName, records, parts))
        return convertFailed();
    return 1;
}

} // namespace stackconv
