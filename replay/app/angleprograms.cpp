// The angle programs of a part program with last-hit angle sections: the split into the four
// programs of the temporary folder with their tool and special-tool files, the operator's choice
// of the angle to simulate, and the merge back into one program.
#include "replay/app/prepare.h"

#include "datalib/nsdata.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <array>
#include <cstdio>
#include <memory>

namespace {

constexpr std::size_t kAnglePieceSize = 254;
constexpr std::array<int, 4> kAngleValues = {0, 90, 180, 270};
constexpr std::array<const char*, 4> kAngleSectionMarkers = {
    "(---[angle 0]---)", "(---[angle 90]---)", "(---[angle 180]---)", "(---[angle 270]---)"};

struct AngleFileCloser {
    void operator()(std::FILE* f) const {
        if (f)
            std::fclose(f);
    }
};
using AngleFile = std::unique_ptr<std::FILE, AngleFileCloser>;

void angleMessage(const char* format, const std::string& path) {
    char text[1200];
    std::snprintf(text, sizeof text, format, path.c_str());
    disp_error(text);
}

// The temporary folder FMS_TEMP with its backslash.
std::string angleFolder() {
    std::optional<std::string> folder = NstRegi_getenv("FMS_TEMP");
    std::string out = folder && !folder->empty() ? *folder : "C:\\KTV9R\\FMS\\TEMP";
    if (out.back() != '\\')
        out += '\\';
    return out;
}

std::string angleFile(int k, const char* extension) {
    return angleFolder() + "_" + std::to_string(kAngleValues[static_cast<std::size_t>(k)]) + "." +
           extension;
}

std::string withExtension(const std::string& program, const char* extension) {
    const std::size_t dot = program.find_last_of('.');
    const std::size_t slash = program.find_last_of("\\/");
    const std::string base = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                                 ? program
                                 : program.substr(0, dot);
    return base + "." + extension;
}

int sectionOf(const std::string& line) {
    for (std::size_t k = 0; k < kAngleSectionMarkers.size(); ++k)
        if (line.find(kAngleSectionMarkers[k]) != std::string::npos)
            return static_cast<int>(k);
    return -1;
}

// Step 1: every line to the program of its section (the marker lines and anything before the
// first marker belong to none).
bool splitSections(const std::string& program) {
    AngleFile in(textfile::open(program, "r"));
    if (!in) {
        angleMessage("File Open Error (Read) : \n%s ", program);
        return false;
    }
    std::array<AngleFile, 4> out;
    for (int k = 0; k < 4; ++k) {
        out[static_cast<std::size_t>(k)].reset(textfile::open(angleFile(k, "gcd"), "w"));
        if (!out[static_cast<std::size_t>(k)]) {
            angleMessage("File Open Error (Write) : \n%s ", angleFile(k, "gcd"));
            return false;
        }
    }
    int section = -1;
    bool written = true;
    std::string piece;
    while (textfile::readLinePiece(in.get(), piece, kAnglePieceSize)) {
        if (const int marker = sectionOf(piece); marker >= 0) {
            section = marker;
            continue;
        }
        if (section >= 0)
            written = std::fputs(piece.c_str(), out[static_cast<std::size_t>(section)].get()) >= 0 &&
                      written;
    }
    if (!written)
        angleMessage("File Open Error (Write) : \n%s ", angleFile(section, "gcd"));
    return written;
}

// Turns the tools of an angle's tool file by the angle: 1000 x the angle added to every tool that
// is neither round ("RO") nor auto-indexed ('A'), the tool records rewritten where they stand.
bool turnToolFile(const std::string& path, int angle) {
    AngleFile f(textfile::open(path, "r+b"));
    if (!f) {
        angleMessage("open error: %s", path);
        return false;
    }
    NsGmtHead head{};
    _machine machine{};
    if (std::fread(&head, sizeof head, 1, f.get()) != 1) {
        angleMessage("read error (header) : %s", path);
        return false;
    }
    if (std::fread(&machine, sizeof machine, 1, f.get()) != 1) {
        angleMessage("read error (machine) : %s", path);
        return false;
    }
    const int count = head.tool_count;
    if (count < 0 || count > kNsToolTableSize) {
        PostReplayMessage("read error (TOOLS_DS_SIZE)\n" + path);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const long at = static_cast<long>(sizeof head + sizeof machine + i * sizeof(_tools));
        _tools tool{};
        if (std::fseek(f.get(), at, SEEK_SET) != 0 || std::fread(&tool, sizeof tool, 1, f.get()) != 1) {
            PostReplayMessage("read error (TOOLS_DS_SIZE)\n" + path);
            return false;
        }
        if ((tool.shape[0] == 'R' && tool.shape[1] == 'O') || tool.auto_index == 'A')
            continue;
        tool.angle = static_cast<std::int32_t>(tool.angle + std::int64_t{angle} * 1000);
        if (std::fseek(f.get(), at, SEEK_SET) != 0 ||
            std::fwrite(&tool, sizeof tool, 1, f.get()) != 1) {
            angleMessage("write error (used tool) : %s", path);
            return false;
        }
    }
    if (std::fflush(f.get()) != 0) {
        angleMessage("write error (used tool) : %s", path);
        return false;
    }
    return true;
}

// Steps 3 and 4: the tool files of the four angles from the program's, turned; the special-tool
// files replaced by copies of the program's (or none).
void makeCompanions(const std::string& program) {
    const std::string gmt = withExtension(program, "gmt");
    for (int k = 0; k < 4; ++k) {
        if (!CopyWorkFile(gmt, angleFile(k, "gmt")))
            continue;
        if (k > 0)
            turnToolFile(angleFile(k, "gmt"), kAngleValues[static_cast<std::size_t>(k)]);
    }
    const std::string gsp = withExtension(program, "gsp");
    for (int k = 0; k < 4; ++k)
        winpath::removeFile(angleFile(k, "gsp"));
    if (IsReadable(gsp))
        for (int k = 0; k < 4; ++k)
            CopyWorkFile(gsp, angleFile(k, "gsp"));
}

} // namespace

int InitialAngleChoice(const std::array<bool, 4>& hasData) {
    for (std::size_t k = 0; k < hasData.size(); ++k)
        if (hasData[k])
            return kAngleValues[k];
    return 0;
}

int ScriptedAngleChoice(const std::array<bool, 4>& hasData) {
    notice::Message m;
    m.kind = notice::Kind::Box;
    m.text = kAngleChoiceText;
    m.caption = "Gcode Drawing";
    m.buttons = notice::Buttons::OkCancel;
    m.icon = notice::Icon::Question;
    const int answer = notice::show(m);
    if (answer == notice::kIdOk)
        return InitialAngleChoice(hasData);
    for (std::size_t k = 0; k < hasData.size(); ++k)
        if (answer == kAngleValues[k] && (hasData[k] || (k == 0 && InitialAngleChoice(hasData) == 0)))
            return answer;
    // Closing (Cancel), or an angle that cannot be chosen.
    return -1;
}

bool SplitKzAngleProgram(const std::string& program) {
    if (!IsReadable(program) || !ReadKzAngleSections(program))
        return false;
    PrepareState& p = ReplayState().prepare;
    p.angleProgram.clear();
    p.angleToolFile.clear();
    p.angleSpToolFile.clear();
    if (!splitSections(program))
        return false;
    std::array<bool, 4> hasData{};
    for (int k = 0; k < 4; ++k)
        hasData[static_cast<std::size_t>(k)] = HasKzReleaseBlock2(angleFile(k, "gcd"));
    makeCompanions(program);
    const int angle = ReplayHostOf().ChooseAngle(hasData);
    if (angle < 0)
        return true; // Cancel: no files, the preparation ends the run
    int k = 0;
    while (k < 3 && kAngleValues[static_cast<std::size_t>(k)] != angle)
        ++k;
    p.angle = angle;
    p.angleProgram = angleFile(k, "gcd");
    p.angleToolFile = angleFile(k, "gmt");
    p.angleSpToolFile = angleFile(k, "gsp");
    return true;
}

bool MergeKzAnglePrograms(const std::string& target) {
    std::array<AngleFile, 4> in;
    for (int k = 0; k < 4; ++k) {
        in[static_cast<std::size_t>(k)].reset(textfile::open(angleFile(k, "gcd"), "r"));
        if (!in[static_cast<std::size_t>(k)]) {
            angleMessage("File Open Error (Read) : \n%s ", angleFile(k, "gcd"));
            return false;
        }
    }
    textfile::Replacement out;
    if (!out.begin(target, "w")) {
        angleMessage("File Open Error (Write) : \n%s ", target);
        return false;
    }
    bool written = true;
    auto put = [&](const std::string& text) {
        written = std::fputs(text.c_str(), out.file()) >= 0 && written;
    };
    for (int k = 0; k < 4; ++k) {
        // The marker's line always ends, so the section's first line stays in its section when
        // the program is split again (an empty first line gives the same bytes as ever).
        put(std::string(kAngleSectionMarkers[static_cast<std::size_t>(k)]) + "\n");
        std::string piece, last;
        while (textfile::readLinePiece(in[static_cast<std::size_t>(k)].get(), piece,
                                       kAnglePieceSize)) {
            put(piece);
            last = piece;
        }
        if (!last.empty() && last.back() != '\n')
            put("\n");
    }
    if (!written || !out.commit()) {
        angleMessage("File Open Error (Write) : \n%s ", target);
        return false;
    }
    return true;
}
