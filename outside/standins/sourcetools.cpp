// GeoToSrc and TurnSrc: the outside source tools of NcShapeLib's program rotation. GeoToSrc turns
// a part program into a source file with the converter; TurnSrc turns the sources NSTSRLST.DAT
// lists by their angle and moves them by their shift, as the preprocessor turns its part sources.
#include "outside/standins/rows.h"

#include "datalib/nsdata.h"
#include "datalib/nssource.h"
#include "outside/corestage/partsources.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"
#include "prestage/unfold/unfold.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

namespace standins {

int GeoToSrcAction(const std::vector<std::string>& args) {
    if (args.size() < 3) {
        disp_error("GeoToSrc - usage: geotosrc gcode_file tool_file source_file [/STANDALONE]");
        return 3;
    }
    // The converter sets itself up from the tool file beside the program, which is the one the
    // rotation names (both are its working copies); the machine kind is that file's.
    return UnfoldConvert(args[0], args[2], -1) == 1 ? 1 : 3;
}

namespace {

bool turnOneSource(const NsSrcListRecord& record) {
    const std::string base(record.source_path,
                           strnlen(record.source_path, sizeof record.source_path));
    // The list names the source without its extension; the rotation's converter writes ".PRC".
    const std::string from = base + ".PRC";
    std::string bytes;
    if (!textfile::readAll(from, bytes)) {
        disp_error((from + ": " + std::strerror(errno)).c_str());
        return false;
    }
    corestage::SourceLines source;
    if (!corestage::ParseSource(bytes, source)) {
        disp_error(("TurnSrc - broken source file.\n" + from).c_str());
        return false;
    }
    // The shift brings the turned part's lower-left corner to the zero: moving by minus the shift
    // (ten-thousandths here, thousandths in the source) puts it there.
    const std::int32_t dx = -record.shift_x / 10;
    const std::int32_t dy = -record.shift_y / 10;
    const std::string turned = corestage::TurnedSourceBytes(source, sRadToDegRounded(record.angle),
                                                            dx, dy, std::map<int, int>{});
    std::string code;
    sMake3CharCode(code, 'P', record.angle);
    const std::string to = base + "." + code;
    textfile::Replacement target;
    if (!target.begin(to, "wb") ||
        std::fwrite(turned.data(), 1, turned.size(), target.file()) != turned.size() ||
        !target.commit()) {
        disp_error((to + ": " + std::strerror(errno)).c_str());
        return false;
    }
    return true;
}

} // namespace

int TurnSrcAction(const std::vector<std::string>&) {
    NsLoadFilePaths();
    std::vector<NsSrcListRecord> records;
    if (!NsLoad_NSTSRLST(records)) {
        std::string list;
        NsMakeSrcListPath(list);
        disp_error((list + ": " + std::strerror(errno ? errno : ENOENT)).c_str());
        return 3;
    }
    for (const NsSrcListRecord& record : records)
        if (record.kind == 'P' && !turnOneSource(record))
            return 3;
    return 1;
}

} // namespace standins
