// nstsettings: reads and changes the named settings of an installation from the command line.
//
//   nstsettings get    [--machine|--user] SECTION NAME        prints the value
//   nstsettings set    [--machine|--user] SECTION NAME VALUE
//   nstsettings remove [--machine|--user] SECTION NAME
//   nstsettings list   [--machine|--user] [SECTION]           section names, or NAME=VALUE lines
//
// Without a layer, get and list show what the programs see (the user's value over the
// machine-wide one); set and remove change the user's layer. Values are printed as they are
// (followed by a line break); listings use the file's escapes.
// Exit codes: 0 success, 1 value or section missing, 2 usage error, -1 no installation or the
// settings could not be written.
#include "platform/nstsettings/nstsettings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <strings.h>
#include <vector>

namespace {

using nstsettings::Layer;

const char kUsage[] = "usage: nstsettings get [--machine|--user] SECTION NAME\n"
                      "       nstsettings set [--machine|--user] SECTION NAME VALUE\n"
                      "       nstsettings remove [--machine|--user] SECTION NAME\n"
                      "       nstsettings list [--machine|--user] [SECTION]\n"
                      "  The settings of the installation named by NST_INSTALL; without a layer,\n"
                      "  get and list show the user's value over the machine-wide one, set and\n"
                      "  remove change the user's layer.\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// A missing value or section is said, so that exit 1 does not pass unexplained.
int notSet(const std::string& section, const std::string& name) {
    if (name.empty())
        std::fprintf(stderr, "nstsettings: there is no section [%s]\n", section.c_str());
    else
        std::fprintf(stderr, "nstsettings: %s is not set in [%s]\n", name.c_str(), section.c_str());
    return 1;
}

void print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names)
        if (n.size() == name.size() && strncasecmp(n.data(), name.data(), n.size()) == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return usage();
    std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::optional<Layer> layer;
    std::vector<std::string> args;
    for (int i = 2; i < argc; ++i) {
        if (args.empty() && !layer && std::strcmp(argv[i], "--machine") == 0)
            layer = Layer::Machine;
        else if (args.empty() && !layer && std::strcmp(argv[i], "--user") == 0)
            layer = Layer::User;
        else
            args.emplace_back(argv[i]);
    }

    std::size_t wanted = command == "get" || command == "remove" ? 2 : command == "set" ? 3 : 0;
    if (command == "list") {
        if (args.size() > 1)
            return usage();
    } else if (wanted == 0 || args.size() != wanted) {
        return usage();
    }

    std::string error;
    if (!nstsettings::openInstallation(error)) {
        std::fprintf(stderr, "nstsettings: %s\n", error.c_str());
        return -1;
    }

    if (command == "get") {
        std::optional<std::string> value;
        if (layer)
            value = nstsettings::get(*layer, args[0], args[1]);
        else if (!(value = nstsettings::get(Layer::User, args[0], args[1])))
            value = nstsettings::get(Layer::Machine, args[0], args[1]);
        if (!value)
            return notSet(args[0], args[1]);
        print(*value);
        return 0;
    }
    if (command == "set") {
        if (!nstsettings::set(layer.value_or(Layer::User), args[0], args[1], args[2])) {
            std::fprintf(stderr, "nstsettings: cannot write the settings: %s\n",
                         std::strerror(errno));
            return -1;
        }
        return 0;
    }
    if (command == "remove") {
        Layer target = layer.value_or(Layer::User);
        if (!nstsettings::get(target, args[0], args[1]))
            return notSet(args[0], args[1]);
        if (!nstsettings::remove(target, args[0], args[1])) {
            std::fprintf(stderr, "nstsettings: cannot write the settings: %s\n",
                         std::strerror(errno));
            return -1;
        }
        return 0;
    }

    // list
    std::vector<Layer> layers;
    if (layer)
        layers.push_back(*layer);
    else
        layers = {Layer::User, Layer::Machine};
    if (args.empty()) {
        std::vector<std::string> names;
        for (Layer l : layers)
            for (const std::string& s : nstsettings::sections(l))
                if (!contains(names, s))
                    names.push_back(s);
        for (const std::string& s : names)
            print(s);
        return 0;
    }
    bool found = false;
    std::vector<std::string> shown;
    for (Layer l : layers) {
        std::vector<std::string> secs = nstsettings::sections(l);
        if (!contains(secs, args[0]))
            continue;
        found = true;
        for (const auto& [name, value] : nstsettings::entries(l, args[0])) {
            if (contains(shown, name))
                continue;
            shown.push_back(name);
            print(nstsettings::escape(name, true) + "=" + nstsettings::escape(value, false));
        }
    }
    return found ? 0 : notSet(args[0], "");
}
