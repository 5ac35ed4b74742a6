// ToolOrder and HitMapper: the outside path-sort programs of the layout post-processor as far as
// this installation has them. ToolOrder keeps the order of the step file it is given; HitMapper
// maps nothing and hands its files through unchanged, so the hits stay as the division wrote them.
#include "outside/standins/rows.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace standins {
namespace {

// Copies a file through a temporary file beside the target; false after the message.
bool copyFile(const std::string& from, const std::string& to) {
    std::string bytes;
    if (!textfile::readAll(from, bytes)) {
        disp_error((from + ": " + std::strerror(errno)).c_str());
        return false;
    }
    textfile::Replacement target;
    if (!target.begin(to, "wb") ||
        std::fwrite(bytes.data(), 1, bytes.size(), target.file()) != bytes.size() ||
        !target.commit()) {
        disp_error((to + ": " + std::strerror(errno)).c_str());
        return false;
    }
    return true;
}

} // namespace

int ToolOrderAction(const std::vector<std::string>& args) {
    if (args.size() != 3) {
        disp_error("ToolOrder - usage: toolorder input_step_file output_step_file tool_file");
        return 3;
    }
    return copyFile(args[0], args[1]) ? 1 : 3;
}

int HitMapperAction(const std::vector<std::string>& args) {
    const std::string mode = args.empty() ? std::string() : args[0];
    if ((mode == "1" || mode == "11") && args.size() == 6)
        return copyFile(args[2], args[4]) && copyFile(args[3], args[5]) ? 1 : 3;
    if (mode == "2" && args.size() == 5)
        return copyFile(args[3], args[4]) ? 1 : 3;
    disp_error("HitMapper - usage: hitmapper 1|11 map_file tool_file step_file out_tool_file "
               "out_step_file, or hitmapper 2 map_file tool_file step_file out_step_file");
    return 3;
}

} // namespace standins
