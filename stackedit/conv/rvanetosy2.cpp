// The write-back of the unloading spots the editor assigned: the layout list read back, the SY2
// file copied through a work copy with the AX and AY lines of its picked-up parts replaced.
#include "stackedit/conv/convfiles.h"
#include "stackedit/conv/sy2records.h"

#include "datalib/nsformat.h"
#include "datalib/nssource.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace stackconv {

namespace {

struct RvaneFileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using RvaneFile = std::unique_ptr<FILE, RvaneFileCloser>;

// One spot of the layout list.
struct LayoutSpot {
    std::string displayName; // field 2
    int degrees = 0;         // the number after the last '-' of field 3 (the proxy's angle)
    double x = 0, y = 0;     // fields 6 and 7
    int uses = 0;
};

std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma - start));
        if (comma == std::string::npos)
            return fields;
        start = comma + 1;
    }
}

bool readLayoutList(const std::string& path, std::vector<LayoutSpot>& spots) {
    RvaneFile file(textfile::open(path, "r"));
    if (!file) {
        wfcermsg("SY2toRvane - Fail to open temp RVANE_LAYOUT file for reading", path.c_str());
        return false;
    }
    auto readFailed = [&] {
        wfcermsg("SY2toRvane - Fail to read temp RVANE_LAYOUT file", path.c_str());
        return false;
    };
    std::string line;
    if (!textfile::readLineWithoutLf(file.get(), line))
        return readFailed();
    const int count = std::atoi(splitFields(line)[0].c_str());
    if (count < 0)
        return readFailed();
    for (int i = 0; i < count; ++i) {
        if (!textfile::readLine(file.get(), line))
            return readFailed();
        textfile::dropLineEnd(line);
        const std::vector<std::string> f = splitFields(line);
        if (f.size() < 7)
            return readFailed();
        LayoutSpot s;
        s.displayName = f[1];
        const std::size_t dash = f[2].rfind('-');
        s.degrees = dash == std::string::npos ? 0 : std::atoi(f[2].c_str() + dash + 1);
        s.x = std::atof(f[5].c_str());
        s.y = std::atof(f[6].c_str());
        spots.push_back(std::move(s));
    }
    return true;
}

// The spot of the part: same display name (without regard to case) and angle, used least often,
// the first of equal ones; -1 when there is none.
int chooseSpot(const std::vector<LayoutSpot>& spots, const Sy2Record& part) {
    const std::string name = DisplayName(part);
    const int degrees = WholeDegrees(part.pang);
    int chosen = -1;
    for (std::size_t i = 0; i < spots.size(); ++i)
        if (spots[i].degrees == degrees && SameTextNoCase(spots[i].displayName, name) &&
            (chosen < 0 || spots[i].uses < spots[chosen].uses))
            chosen = static_cast<int>(i);
    return chosen;
}

// The line's end as it stands in the file (LF, CR LF or none), kept on a replaced line.
std::string lineEndOf(const std::string& line) {
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0)
        return "\r\n";
    if (!line.empty() && line.back() == '\n')
        return "\n";
    return "";
}

enum class CopyResult { Ok, Unassigned, WriteFailed };

// Copies the SY2 file into the work copy, replacing the spots of the picked-up parts.
CopyResult copyWithSpots(FILE* in, FILE* out, std::vector<LayoutSpot>& spots) {
    std::string line;
    bool inPart = false, haveName = false, haveAngle = false, chose = false;
    Sy2Record part;
    int spot = -1;
    while (textfile::readLine(in, line)) {
        std::string text = line;
        if (BeginsWithKey(line, "[PD_")) {
            inPart = true;
            haveName = haveAngle = chose = false;
            part = Sy2Record();
            spot = -1;
        } else if (inPart) {
            if (BeginsWithKey(line, "HNAME")) {
                const std::size_t eq = line.find('=');
                part.name = eq == std::string::npos ? "" : line.substr(eq + 1);
                textfile::dropLineEnd(part.name);
                haveName = true;
            } else if (BeginsWithKey(line, "PANG")) {
                const std::size_t eq = line.find('=');
                part.pang = eq == std::string::npos ? 0 : std::atof(line.c_str() + eq + 1);
                haveAngle = true;
            } else if (BeginsWithKey(line, "CFLG")) {
                const std::size_t eq = line.find('=');
                part.cflg = eq == std::string::npos ? 0 : std::atoi(line.c_str() + eq + 1);
            }
            if (haveName && haveAngle && !chose) {
                spot = chooseSpot(spots, part);
                chose = true;
            }
            const bool ax = BeginsWithKey(line, "AX"), ay = !ax && BeginsWithKey(line, "AY");
            if (part.cflg == 1 && (ax || ay)) {
                if (spot < 0) {
                    wfcermsg("Unloading spot was not assigned for a part or angle.\nMake sure to "
                             "assign unloading spot for all.\nPart",
                             part.name.c_str());
                    return CopyResult::Unassigned;
                }
                text = NsFormat(ax ? "AX=%.3f" : "AY=%.3f", ax ? spots[spot].x : spots[spot].y) +
                       lineEndOf(line);
                if (ay)
                    ++spots[spot].uses;
            }
        }
        if (std::fputs(text.c_str(), out) < 0)
            return CopyResult::WriteFailed;
    }
    return std::ferror(in) ? CopyResult::WriteFailed : CopyResult::Ok;
}

} // namespace

int RvaneToSy2(const char* sy2Path) {
    std::string temp, data;
    if (!LoadFolder("FMS_TEMP", "SY2toRvane - Cannot load FMS_TEMP from registry", temp) ||
        !LoadFolder("FMS_DATA", "SY2toRvane - Cannot load FMS_DATA from registry", data))
        return 0;
    std::vector<LayoutSpot> spots;
    if (!readLayoutList(data + kLayoutListName, spots))
        return 0;

    // Binary on both sides: the lines that are not replaced keep their bytes and line ends.
    RvaneFile in(textfile::open(sy2Path, "rb"));
    if (!in) {
        wfcermsg("SY2toRvane - Fail to open SY2 for reading", sy2Path);
        return 0;
    }
    const std::string work = temp + kWorkCopyName;
    RvaneFile out(textfile::open(work, "wb"));
    if (!out) {
        wfcermsg("SY2toRvane - Fail to open temp SY2 for writing", work.c_str());
        return 0;
    }
    CopyResult copied = copyWithSpots(in.get(), out.get(), spots);
    if (std::fclose(out.release()) != 0 && copied == CopyResult::Ok)
        copied = CopyResult::WriteFailed;
    if (copied == CopyResult::Unassigned)
        return 0;
    if (copied == CopyResult::WriteFailed) {
        disp_error("SY2toRvane - Fail to write temp SY2 file.");
        wfcermsg("SY2toRvane - Fail to create temp SY2 file", work.c_str());
        return 0;
    }
    in.reset();
    // The copy goes into a file beside the SY2 file and is renamed over it, so a failed copy
    // leaves the SY2 file whole.
    if (NsCopyFileQuietly(work, sy2Path) != 0) {
        wfcermsg("SY2toRvane - Fail to copy new SY2 over to original SY2", sy2Path);
        return 0;
    }
    return 1;
}

} // namespace stackconv
