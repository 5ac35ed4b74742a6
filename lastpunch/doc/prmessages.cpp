// Message boxes of the last-hit program.
#include "lastpunch/doc/prmessages.h"

#include <cstdio>

// Puts texts into boxes under the application's name: statements get a single OK button and no
// answer, while questions hand the pressed button back to the caller.
void PrMessage(const std::string& text) {
    notice::messageBox(text, kPartReleaseAppName, notice::Buttons::Ok, notice::Icon::None);
}

int PrAsk(const std::string& text, notice::Buttons buttons) {
    notice::Message m;
    m.kind = notice::Kind::Question;
    m.text = text;
    m.caption = kPartReleaseAppName;
    m.buttons = buttons;
    m.icon = notice::Icon::Question;
    return notice::show(m);
}

std::string PrFormat(const char* format, const std::string& text) {
    // The first call only measures the text. The second writes it, its terminator landing on the
    // string's own final null; a failed measurement gives an empty string.
    const int n = std::snprintf(nullptr, 0, format, text.c_str());
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(out.data(), out.size() + 1, format, text.c_str());
    return out;
}
