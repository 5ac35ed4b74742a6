// FnPathOrder: the outside path-order program of the layout post-processor, as far as this
// installation has it. It is given a zone location file and keeps the order the division stored
// its placements in; it only checks that the file is whole, so that a broken file stops the run.
#include "outside/standins/rows.h"

#include "datalib/nsfnparts.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace standins {

int FnPathOrderAction(const std::vector<std::string>& args) {
    if (args.size() != 5) {
        disp_error("FnPathOrder - usage: fnpathorder location_file corner keep_grid pickup_order "
                   "vertical");
        return 3;
    }
    const std::string& path = args[0];
    FILE* f = textfile::open(path, "rb");
    if (!f) {
        const std::string text = path + ": " + std::strerror(errno);
        disp_error(text.c_str());
        return 3;
    }
    std::int32_t count = -1;
    const bool counted = std::fread(&count, sizeof count, 1, f) == 1;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    const long expected =
        static_cast<long>(sizeof count) + static_cast<long>(sizeof(cPloc)) * count;
    if (!counted || count < 0 || size != expected) {
        char text[600];
        std::snprintf(text, sizeof text,
                      "FnPathOrder - broken location file %s: %d records counted, %ld bytes",
                      path.c_str(), counted ? count : -1, size);
        disp_error(text);
        return 3;
    }
    return 1;
}

} // namespace standins
