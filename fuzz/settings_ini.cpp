// Fuzzes the settings files: the input is the per-user settings.ini, read through every section
// and entry, rewritten with one entry more and read again (nothing else may change), and
// a name and value made of its bytes round-trip through the writer's escapes.
#include "fuzz/fuzzsupport.h"
#include "platform/nstsettings/nstsettings.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

namespace {

using nstsettings::Layer;

using Entries =
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>;

Entries everything() {
    Entries all;
    for (const std::string& section : nstsettings::sections(Layer::User))
        all.emplace_back(section, nstsettings::entries(Layer::User, section));
    return all;
}

void writeUserFile(std::string_view bytes) {
    const std::string path =
        nstsettings::installationRoot() + "/users/" + nstsettings::login() + "/settings.ini";
    FILE* f = std::fopen(path.c_str(), "wb");
    fuzzsupport::expect(f != nullptr, "the user's settings file can be written");
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    fuzzsupport::setUp();
    const std::string_view bytes(reinterpret_cast<const char*>(input), length);
    writeUserFile(bytes);

    // Every entry listed reads back by its name.
    const Entries before = everything();
    for (const auto& [section, entries] : before)
        for (const auto& [name, value] : entries)
            fuzzsupport::expect(nstsettings::get(Layer::User, section, name) == value,
                                "a listed entry reads back by its name");

    // A rewrite (a new entry in a section of its own, added at the end) keeps every section and
    // entry the file had.
    bool taken = false;
    for (const auto& section : before)
        taken = taken || strcasecmp(section.first.c_str(), "Fuzz rewrite") == 0;
    if (!taken) {
        fuzzsupport::expect(nstsettings::set(Layer::User, "Fuzz rewrite", "n", "v"),
                            "a file read can be rewritten");
        Entries expected = before;
        expected.push_back({"Fuzz rewrite", {{"n", "v"}}});
        fuzzsupport::expect(everything() == expected, "a rewrite keeps every entry");
    }

    // A name and a value made of the input's bytes come back as they were set.
    const std::size_t half = bytes.size() / 2;
    const std::string name(bytes.substr(0, half)), value(bytes.substr(half));
    if (!name.empty() && nstsettings::set(Layer::User, "Fuzz", name, value))
        fuzzsupport::expect(nstsettings::get(Layer::User, "Fuzz", name) == value,
                            "a value set reads back unchanged");
    writeUserFile("");
    return 0;
}
