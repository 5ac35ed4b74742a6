// The angle work files: split of a sectioned program, creation of the four angles of a fresh
// program, their merge, and the scans the opening relies on.
#include "lastpunch/doc/anglefiles.h"

#include "datalib/nsdata.h"
#include "datalib/nssource.h"
#include "lastpunch/doc/prmessages.h"
#include "lastpunch/model/processstate.h"
#include "ncshape/ncshapefiles.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Lines are read as a 255-byte line buffer takes them: a longer line comes in pieces.
constexpr std::size_t kAnglePiece = 254;
// A slot from 0 to 3 picks from both tables, while the markers and the public functions count
// angles from 1 to 4. Angle index 3 is therefore slot 2: "_180" and 180 degrees.
constexpr const char* kAngleNames[4] = {"_0", "_90", "_180", "_270"};
constexpr int kAngleDegrees[4] = {0, 90, 180, 270};

// Owning the handle this way closes it on each early return. Closing also flushes what was
// written, so a function that reads a work file after writing it must let the File go out of scope
// first.
struct FileCloser {
    void operator()(FILE* f) const {
        if (f)
            std::fclose(f);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Null means the operator has already seen the message, so callers just return their failure
// value.
File openForReading(const std::string& path) {
    File f(textfile::open(path, "r"));
    if (!f)
        PrMessage(PrFormat("File Open Error (Read) : \n%s ", path));
    return f;
}

File openForWriting(const std::string& path) {
    File f(textfile::open(path, "w"));
    if (!f)
        PrMessage(PrFormat("File Open Error (Write) : \n%s ", path));
    return f;
}

// The test for an empty folder comes first because back() needs at least one character. "C:\Temp"
// and "C:\Temp\" both end as "C:\Temp\".
std::string tempFolder() {
    std::string folder;
    GetCustomerPath_Temp(folder);
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    return folder;
}

std::string workFile(int slot, const char* extension) {
    return tempFolder() + kAngleNames[slot] + "." + extension;
}

// Every work file goes before new ones are made, so that no companion of an earlier program is
// taken for one of this program.
void deleteWorkFiles() {
    // Four slots with three extensions make twelve names; the two "_0x" names follow separately
    // because they exist for the 0-degree program alone.
    for (int k = 0; k < 4; ++k)
        for (const char* ext : {"gcd", "gmt", "gsp"})
            winpath::removeFile(workFile(k, ext));
    winpath::removeFile(tempFolder() + "_0x.gcd");
    winpath::removeFile(tempFolder() + "_0x.gmt");
}

// NsCopyFileQuietly reports success as 0, which is turned into true here.
bool copyQuietly(const std::string& from, const std::string& to) {
    return NsCopyFileQuietly(from, to) == 0;
}

// The dummy tool of device type 7: the 0-degree program written again from its copy with the
// probe hit after G92; the probe point and the last position go into the process state.
bool insertDummyTool() {
    ProcessState& st = CurrentProcessState();
    const std::string zero = workFile(0, "gcd");
    const std::string copy = AngleWorkCopyName();
    // The copy has to come first: the program is read from "_0x.gcd" and written over "_0.gcd".
    // Afterwards the copy still holds the program without the dummy tool.
    if (!copyQuietly(zero, copy))
        return false;
    // The state's present values go in and whatever the call leaves in the four variables goes
    // back, even when it reports failure. CreateAngleFiles relies on this to see whether a probe
    // point was found.
    double probeX = st.dummyProbe.GetX(), probeY = st.dummyProbe.GetY();
    double lastX = st.lastProgramPoint.GetX(), lastY = st.lastProgramPoint.GetY();
    const int written =
        Add_Dummy_Tool_GCD(copy.c_str(), zero.c_str(), &probeX, &probeY, &lastX, &lastY);
    st.dummyProbe.Set(probeX, probeY);
    st.lastProgramPoint.Set(lastX, lastY);
    return written == 1;
}

// The tool and special-tool files of the four angles from the source's.
bool copyCompanions(const std::string& source) {
    const ProcessState& st = CurrentProcessState();
    std::string gmt;
    if (!CompanionPath(source, "gmt", gmt))
        return false;
    // The ".gmt" is required: a failed copy ends the whole operation. The ".gsp" further down is
    // optional.
    for (int k = 0; k < 4; ++k)
        if (!copyQuietly(gmt, workFile(k, "gmt")))
            return false;
    // Slot 0 is left out because its tools keep their angles; slots 1 to 3 are updated with 90,
    // 180 and 270.
    for (int k = 1; k < 4; ++k)
        if (!Update_Gmt_UsedTool_by_Angle(workFile(k, "gmt").c_str(), kAngleDegrees[k]))
            return false;
    if (st.deviceType == 7) {
        // This copy must be made before the dummy tool is added below, so that "_0x.gmt" belongs
        // to "_0x.gcd", both without the dummy tool.
        if (!copyQuietly(workFile(0, "gmt"), tempFolder() + "_0x.gmt"))
            return false;
        Add_Dummy_UsedTool_GMT(workFile(0, "gmt").c_str());
    } else {
        winpath::removeFile(tempFolder() + "_0x.gmt");
    }
    std::string gsp;
    // The result needs no test: the same path has already passed the search for a "." with "gmt"
    // above.
    CompanionPath(source, "gsp", gsp);
    for (int k = 0; k < 4; ++k)
        winpath::removeFile(workFile(k, "gsp"));
    // A source without a ".gsp" is accepted and leaves the four angles without one.
    if (winpath::exists(gsp))
        for (int k = 0; k < 4; ++k)
            if (!copyQuietly(gsp, workFile(k, "gsp")))
                return false;
    return true;
}

// Gives the angle index 1 to 4, or 0 for a line without a marker. The full marker text is
// compared, brackets included, so "[angle 0]" is not found inside "[angle 90]".
int markerOf(const std::string& line) {
    for (int k = 1; k <= 4; ++k)
        if (line.find(AngleMarker(k)) != std::string::npos)
            return k;
    return 0;
}

// Stops at the first piece that holds the text. False stands for both "not found" and "not
// readable"; the second case has shown its message.
bool scanFor(const std::string& path, const char* text) {
    File f = openForReading(path);
    if (!f)
        return false;
    std::string piece;
    while (textfile::readLinePiece(f.get(), piece, kAnglePiece))
        if (piece.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace

const char* AngleMarker(int index) {
    static const char* const markers[4] = {"(---[angle 0]---)", "(---[angle 90]---)",
                                           "(---[angle 180]---)", "(---[angle 270]---)"};
    return index >= 1 && index <= 4 ? markers[index - 1] : "";
}

// Index 2 gives "_90.gcd" in the temporary folder. On false the caller's path is left as it was.
bool AngleWorkFileName(int index, std::string& path) {
    if (index < 1 || index > 4)
        return false;
    path = workFile(index - 1, "gcd");
    return true;
}

std::string AngleWorkCopyName() {
    return tempFolder() + "_0x.gcd";
}

// The last "." counts, so "part.a.gcd" with "gmt" becomes "part.a.gmt". The extension is passed
// without its dot, because the dot of the program name is kept.
bool CompanionPath(const std::string& program, const char* extension, std::string& path) {
    const std::size_t dot = program.rfind('.');
    if (dot == std::string::npos)
        return false;
    path = program.substr(0, dot + 1) + extension;
    return true;
}

// The flags are a snapshot of the files on disk, so they must be taken again after a work file
// changes.
void RescanAngleBlocks() {
    ProcessState& st = CurrentProcessState();
    for (int k = 0; k < 4; ++k)
        st.angleHasBlock[k] = HasKzReleaseBlock2(workFile(k, "gcd"));
}

bool SplitAngleSections(const std::string& source) {
    ProcessState& st = CurrentProcessState();
    // Tested before anything is deleted, so a path without a "." leaves the present work files
    // alone.
    if (source.find('.') == std::string::npos)
        return false;
    deleteWorkFiles();
    {
        // The inner block closes all five files before the steps below open "_0.gcd" and its
        // neighbours again.
        File in = openForReading(source);
        if (!in)
            return false;
        std::array<File, 4> out;
        // All four outputs are opened before reading starts, so a section that the source lacks
        // still gets an empty work file.
        for (int k = 0; k < 4; ++k) {
            out[static_cast<std::size_t>(k)] = openForWriting(workFile(k, "gcd"));
            if (!out[static_cast<std::size_t>(k)])
                return false;
        }
        int section = 0;
        std::string piece;
        bool written = true;
        while (textfile::readLinePiece(in.get(), piece, kAnglePiece)) {
            // After "(---[angle 90]---)" the section is 2, and the following pieces go to out[1],
            // which is "_90.gcd".
            if (const int marker = markerOf(piece)) {
                section = marker;
                continue;
            }
            // Pieces go out without an added line break, so a long line read in several pieces
            // comes together again. Section 0 means that no marker has been met yet.
            if (section != 0)
                written = std::fputs(piece.c_str(),
                                     out[static_cast<std::size_t>(section - 1)].get()) >= 0 &&
                          written;
        }
        if (!written)
            return false;
    }
    st.angleMode = false;
    st.angleIndex = 0;
    for (bool& b : st.angleHasBlock)
        b = false;
    // The scan needs the finished files, and it runs before the dummy tool goes in, so the flags
    // describe the sections as the source gave them.
    RescanAngleBlocks();
    if (st.deviceType == 7) {
        if (!insertDummyTool())
            return false;
    } else {
        winpath::removeFile(AngleWorkCopyName());
    }
    return copyCompanions(source);
}

bool CreateAngleFiles(const std::string& source) {
    ProcessState& st = CurrentProcessState();
    if (source.find('.') == std::string::npos)
        return false;
    deleteWorkFiles();
    // The three rotated programs are made straight from the source. The program extents in the
    // process state must be set before this call, since the rotation uses them.
    for (int k = 1; k < 4; ++k)
        if (!_NsRotatePunchGcode_(source.c_str(), workFile(k, "gcd").c_str(), kAngleDegrees[k],
                                  st.programMin.GetX(), st.programMin.GetY(), st.programMax.GetX(),
                                  st.programMax.GetY()))
            return false;
    {
        File in = openForReading(source);
        if (!in)
            return false;
        File out = openForWriting(workFile(0, "gcd"));
        if (!out)
            return false;
        // The empty first line keeps the section's first line apart from its marker.
        bool written = st.deviceType == 7 || std::fputs("\n", out.get()) >= 0;
        std::string piece;
        while (textfile::readLinePiece(in.get(), piece, kAnglePiece))
            written = std::fputs(piece.c_str(), out.get()) >= 0 && written;
        if (!written)
            return false;
    }
    if (st.deviceType == 7) {
        // -999 in both coordinates marks "no probe found". It must be set before the dummy tool
        // step, or a probe point from an earlier program would pass the test below.
        st.dummyProbe.Set(-999.0, -999.0);
        if (!insertDummyTool())
            return false;
        // An exact comparison works because an untouched value comes back unchanged. Both
        // coordinates must still be -999: a probe at X -999, Y 10 counts as found.
        if (st.dummyProbe.GetX() == -999.0 && st.dummyProbe.GetY() == -999.0) {
            PrMessage("This is not ZE-V parts.");
            return false;
        }
    } else {
        winpath::removeFile(AngleWorkCopyName());
    }
    return copyCompanions(source);
}

// Works in two passes: the first collects the code in front of each "(LAST)" comment, the second
// looks for a line equal to one of them. With "X100Y50(LAST)" in the file, a plain "X100Y50" as
// its third line gives 2.
int FindReleaseHitDuplicate(const std::string& path) {
    constexpr std::size_t kKept = 20;
    std::vector<std::string> kept;
    {
        File f = openForReading(path);
        if (!f)
            return -1;
        std::string piece;
        while (textfile::readLinePiece(f.get(), piece, kAnglePiece)) {
            // Skipping lines that begin with "(" also means that a kept code is not empty, so
            // blank lines cannot match in the second pass.
            if (piece.empty() || piece[0] == '(' || piece.find("(LAST)") == std::string::npos)
                continue;
            // Cutting at the first "(" leaves no bracket in the kept code, so the marked line
            // itself, which has one, cannot be reported as its own duplicate.
            std::string code = piece.substr(0, piece.find('('));
            if (code.size() > 79)
                code.resize(79);
            if (kept.size() < kKept)
                kept.push_back(code);
            else
                kept.back() = code;
        }
    }
    if (kept.empty())
        return -1;
    File f = openForReading(path);
    if (!f)
        return -1;
    std::string piece;
    // The index counts pieces, comment lines included. MergeAngleFiles counts in the same way with
    // the same piece length, and the two must stay in step or the wrong line is left out.
    for (int index = 0; textfile::readLinePiece(f.get(), piece, kAnglePiece); ++index) {
        if (!piece.empty() && piece[0] == '(')
            continue;
        // The kept code ends before its comment and has no line end, so the line end must go here
        // too. The minimum covers a piece without one, since erase() throws for a position past
        // the end.
        piece.erase(std::min(piece.find_first_of("\r\n"), piece.size()));
        for (const std::string& k : kept)
            if (piece == k)
                return index;
    }
    return -1;
}

bool MergeAngleFiles(const std::string& target) {
    const ProcessState& st = CurrentProcessState();
    if (st.deviceType == 7)
        return NsCopyFile(workFile(0, "gcd"), target) == 0;
    // A section without a duplicate has -1, which no index in the loop below equals, so the
    // section is written whole.
    int duplicate[4];
    for (int k = 0; k < 4; ++k)
        duplicate[k] = FindReleaseHitDuplicate(workFile(k, "gcd"));
    std::array<File, 4> in;
    for (int k = 0; k < 4; ++k) {
        in[static_cast<std::size_t>(k)] = openForReading(workFile(k, "gcd"));
        if (!in[static_cast<std::size_t>(k)])
            return false;
    }
    textfile::Replacement out;
    if (!out.begin(target, "w")) {
        PrMessage(PrFormat("File Open Error (Write) : \n%s ", target));
        return false;
    }
    bool written = true;
    // One failed write keeps the flag false to the end, and the result is judged once, after the
    // last section.
    auto put = [&](const std::string& text) {
        written = std::fputs(text.c_str(), out.file()) >= 0 && written;
    };
    for (int k = 0; k < 4; ++k) {
        // The marker stands on a line of its own, so that a first line that is not empty stays in
        // its section when the program is split again.
        put(std::string(AngleMarker(k + 1)) + "\n");
        std::string piece, last;
        for (int index = 0;
             textfile::readLinePiece(in[static_cast<std::size_t>(k)].get(), piece, kAnglePiece);
             ++index) {
            if (index == duplicate[k])
                continue;
            put(piece);
            last = piece;
        }
        // Without this break, a section ending in "M30" would run into the next marker as
        // "M30(---[angle 90]---)", and a later split would drop that line as a marker line. An
        // empty section needs no break.
        if (!last.empty() && last.back() != '\n')
            put("\n");
    }
    // After a failed write the commit is not attempted.
    if (!written || !out.commit()) {
        PrMessage(PrFormat("File Open Error (Write) : \n%s ", target));
        return false;
    }
    return true;
}

bool HasLastMark(const std::string& path) {
    return scanFor(path, "(LAST)");
}

bool HasPartRemovalLine(const std::string& path) {
    return scanFor(path, "(KZ_PARTRELEASE_");
}
