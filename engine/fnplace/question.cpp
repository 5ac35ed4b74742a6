// The part-too-big question without a window and the display test of the start.
#include "engine/fnplace/question.h"

#include "engine/core/nestrun.h"
#include "platform/nstnotice/nstnotice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace fnplace {

// Handles the start of the program and puts the part-too-big question through the message sink
// instead of a dialog. Both main functions call takeOwnOptions first and end at once on a result
// of 0 or more; keepCommandLine then leaves the remaining words in command_line for the engine.
// windowWanted reads nothing but environment variables, so it can decide before a window library
// is loaded.
std::string partTooBigText(const std::string& partName) {
    return "This part is too big for any of selected blank sheets.\nPart : " + partName;
}

int askPartTooBig(const std::string& partName) {
    notice::Message m;
    m.kind = notice::Kind::Question;
    m.text = partTooBigText(partName);
    m.caption = "Nesting - Part is Too Big";
    m.buttons = notice::Buttons::OkCancel;
    m.icon = notice::Icon::Question;
    // Any result other than OK counts as "Quit Nesting".
    return notice::show(m) == notice::kIdOk ? 1 : 0;
}

bool windowWanted() {
    auto value = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string_view(v != nullptr ? v : "");
    };
    const std::string_view platform = value("QT_QPA_PLATFORM");
    // A prefix test, so a platform name followed by options still matches. A named platform
    // decides alone, and the display variables are not looked at.
    if (!platform.empty())
        return !platform.starts_with("offscreen") && !platform.starts_with("minimal");
    return !value("DISPLAY").empty() || !value("WAYLAND_DISPLAY").empty();
}

namespace {

const char kUsage[] =
    "usage: FnPlace [/TELM] [--verbose]\n"
    "  Nests the job that CoreStage prepared (NSTTMP.DAT, FNPARTS.DAT and FNPARTSR.DAT in the\n"
    "  data folder of the installation named by NST_INSTALL) sheet by sheet and writes the\n"
    "  patterns, quantities and part locations (NSTPTRN.DAT, NSTQNTY.DAT, NSTLOC.DAT, FNLOC.DAT).\n"
    "  Run it in the program folder. It shows its progress window on a display and runs without\n"
    "  one when there is none. --verbose prints the search effort of each pattern.\n"
    "  Exit 1 patterns ready for the pattern choice, 3 stopped after a message (5, 7 and 11\n"
    "  end a batch run).\n";

} // namespace

// Words are taken from left to right, and the first help or unknown option ends the scan. A
// --verbose before it has already set its flag.
int takeOwnOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--verbose") == 0) {
            print_step_area_calls = true;
        } else if (argv[i][0] == '-') {
            std::fprintf(stderr, "FnPlace: unknown option %s\n", argv[i]);
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    return -1;
}

void keepCommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--verbose") == 0)
            continue;
        // Words are joined by single spaces: "--verbose /TELM x" becomes "/TELM x". A line too
        // long for command_line is cut to fit.
        if (!line.empty())
            line += ' ';
        line += argv[i];
    }
    std::snprintf(command_line, sizeof command_line, "%s", line.c_str());
}

} // namespace fnplace
