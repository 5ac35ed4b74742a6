// Rotation of a punch program by a quarter turn without interpreting it: the program becomes a
// source file (GeoToSrc), the source is rotated (TurnSrc, told through NSTSRLST.DAT) and the
// turret NC program generator writes the new program from it (TurretGen). Messages through
// disp_error.
#include "ncshape/ncshapefiles.h"

#include "datalib/nsdata.h"
#include "datalib/nssource.h"
#include "datalib/nsspawn.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Ten-thousandths of a radian per degree.
constexpr double kStoredPerDegree = 174.53292519943295;

int storedAngle(int degrees) {
    return NsTruncateToInt(degrees * kStoredPerDegree);
}

void showSystemError(const std::string& subject, int err) {
    disp_error((subject + ": " + std::strerror(err)).c_str());
}

// The child's exit code judged: 1 success; -1 (not started) and anything else their messages.
int judge(int code, const char* notStarted, const char* failed) {
    if (code == 1)
        return 1;
    disp_error(code == -1 ? notStarted : failed);
    return 0;
}

// The working files of a rotation, in the temporary folder of the folder table as last loaded.
struct WorkFiles {
    std::string base, gcd, prc, gmt, gsp, src;
    WorkFiles() {
        NsMakeTempPath("NsRotate_Temp", base);
        NsMakeTempPath("NsRotate_Temp.GCD", gcd);
        NsMakeTempPath("NsRotate_Temp.PRC", prc);
        NsMakeTempPath("NsRotate_Temp.GMT", gmt);
        NsMakeTempPath("NsRotate_Temp.GSP", gsp);
        char name[400];
        std::snprintf(name, sizeof name, "%s.SRC", base.c_str());
        src = name;
    }
};

// The path up to the dot of its file name's extension; false without an extension.
bool splitExtension(const std::string& path, std::string& stem) {
    const std::size_t name = path.find_last_of("\\/:");
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (name != std::string::npos && dot < name))
        return false;
    stem = path.substr(0, dot);
    return true;
}

} // namespace

int NsCreateSrcFile(const char* gcodePath, const char* toolPath, const char* srcPath) {
    const int code = spawnlp_hide(0, "GeoToSrc", "GeoToSrc", gcodePath, toolPath, srcPath,
                                  "/STANDALONE", nullptr);
    return judge(code, "NsCreateSrcFile - Fail to execute GeoToSrc",
                 "NsCreateSrcFile - GeoToSrc failed");
}

int NsRotateSrc(const char* srcBase, int angle, int shiftX, int shiftY, int punch) {
    NsSrcListRecord record;
    // The path must leave room for its NUL before the kind letter.
    if (!NsMakeSrcListRecord(record, srcBase, punch ? 'P' : 'L')) {
        disp_error(
            (std::string("NsRotateSrc - The source path is too long for NSTSRLST.DAT.\n") + srcBase)
                .c_str());
        return 0;
    }
    record.shift_x = shiftX;
    record.shift_y = shiftY;
    record.angle = storedAngle(angle);
    record.rotation_index = -1;

    std::string listPath;
    NsMakeSrcListPath(listPath);
    // The one record replaces the list whole; a failed write leaves the old list.
    textfile::Replacement list;
    if (!list.begin(listPath, "wb")) {
        showSystemError(listPath, errno);
        return 0;
    }
    bool written = std::fwrite(&record, sizeof record, 1, list.file()) == 1;
    written = list.commit() && written;
    if (!written)
        showSystemError("NsRotateSrc error.", errno ? errno : EIO);

    const int code = spawnlp_hide(0, "TurnSrc", "TurnSrc", nullptr);
    if (!judge(code, "NsRotateSrc - Fail to execute TurnSrc", "NsRotateSrc - TurnSrc failed"))
        return 0;
    return written ? 1 : 0;
}

int NsCreateGcodeFile(const char* srcPath) {
    const int code =
        spawnlp_hide(0, "TurretGen", "TurretGen", "/ATF", srcPath, "-1", "0", "0", "0", nullptr);
    return judge(code, "NsCreateGcodeFile - Fail to execute SRC to Gcode",
                 "NsCreateGcodeFile - SRC to Gcode failed");
}

int NsRotatePunchGcode(const char* inPath, const char* outPath, int angle, int xMin, int yMin,
                       int xMax, int yMax) {
    const WorkFiles w;
    std::string stem;
    if (!splitExtension(inPath, stem)) {
        disp_error("NsRotatePunchGcode - Invalid orginal file path.");
        return 0;
    }
    // The shift that brings the rotated box back to its lower left corner. The angle is checked
    // before anything is copied or started, so that a refused rotation leaves no trace.
    std::int64_t shiftX, shiftY;
    switch (angle) {
    case 90:
        shiftX = -std::int64_t{yMax}, shiftY = xMin;
        break;
    case 180:
        shiftX = -std::int64_t{xMax}, shiftY = -std::int64_t{yMax};
        break;
    case 270:
        shiftX = yMin, shiftY = -std::int64_t{xMax};
        break;
    default:
        disp_error("NsRotatePunchGcode - Invalid rotation angle.");
        return 0;
    }
    if (NsCopyFile(inPath, w.gcd) != 0) {
        disp_error("NsRotatePunchGcode - Fail to copy original GCD file.");
        return 0;
    }
    if (NsCopyFile(stem + ".GMT", w.gmt) != 0) {
        disp_error("NsRotatePunchGcode - Fail to copy original GMT file.");
        return 0;
    }
    const std::string gsp = stem + ".GSP";
    if (winpath::exists(gsp)) {
        if (NsCopyFile(gsp, w.gsp) != 0) {
            disp_error("NsRotatePunchGcode - Fail to copy original GSP file.");
            return 0;
        }
    } else {
        winpath::removeFile(w.gsp);
    }
    if (!NsCreateSrcFile(w.gcd.c_str(), w.gmt.c_str(), w.prc.c_str()))
        return 0;
    if (!NsRotateSrc(w.base.c_str(), angle, static_cast<int>(shiftX), static_cast<int>(shiftY), 1))
        return 0;
    std::string code;
    sMake3CharCode(code, 'P', storedAngle(angle));
    if (NsCopyFile(w.base + "." + code, w.src) != 0) {
        disp_error("NsRotatePunchGcode - Fail to copy rotated SRC file.");
        return 0;
    }
    if (!NsCreateGcodeFile(w.src.c_str()))
        return 0;
    if (NsCopyFile(w.gcd, outPath) != 0) {
        disp_error("NsRotatePunchGcode - Fail to copy rotated GCD file.");
        return 0;
    }
    return 1;
}

int _NsRotatePunchGcode_(const char* inPath, const char* outPath, int angle, double xMin,
                         double yMin, double xMax, double yMax) {
    NsLoadFilePaths();
    return NsRotatePunchGcode(inPath, outPath, angle, NsTruncateToInt(xMin * 10000),
                              NsTruncateToInt(yMin * 10000), NsTruncateToInt(xMax * 10000),
                              NsTruncateToInt(yMax * 10000));
}

void _NsRotatePunchGcode_(const char* inPath, const char* outPath) {
    // Loaded here too: otherwise the working files would land in whatever folder an earlier call
    // left, or in the current folder.
    NsLoadFilePaths();
    NsRotatePunchGcode(inPath, outPath, 90, 0, 0, 340000, 120000);
}
