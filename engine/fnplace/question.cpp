// The part-too-big question without a window and the display test of the start.
#include "engine/fnplace/question.h"

#include "engine/core/nestrun.h"
#include "outside/nstnotice/nstnotice.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fnplace {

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
    return notice::show(m) == notice::kIdOk ? 1 : 0;
}

bool windowWanted() {
    auto value = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string_view(v != nullptr ? v : "");
    };
    const std::string_view platform = value("QT_QPA_PLATFORM");
    if (!platform.empty())
        return !platform.starts_with("offscreen") && !platform.starts_with("minimal");
    return !value("DISPLAY").empty() || !value("WAYLAND_DISPLAY").empty();
}

void keepCommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    std::snprintf(command_line, sizeof command_line, "%s", line.c_str());
}

} // namespace fnplace
