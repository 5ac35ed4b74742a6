// The folder set, the path table of the nest data files, and the configuration load at start.
#include "datalib/nsinternal.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/process/process.h"

#include <cerrno>
#include <cstdio>

using nsdata::state;

namespace {

constexpr const char* kFolderNames[kNsFolderCount] = {
    "KTV9R", "FMS_INP",   "FMS_OUT",   "FMS_BIN",   "FMS_DATA",       "FMS_TEMP",
    "LASER", "LASER_INP", "LASER_OUT", "FMS_BATCH", "KTV9R_SCHEDULE",
};

std::string& folder(NsFolder f) {
    return state().folders[static_cast<int>(f)];
}

// The text after the last backslash, cut to 12 characters; empty without a backslash.
std::string lastElement(const std::string& text) {
    const std::size_t slash = text.rfind('\\');
    if (slash == std::string::npos)
        return {};
    return text.substr(slash + 1, kNsLastElementLimit);
}

void reportMissingFolder(const char* name) {
    std::string text = name;
    text += ": No such environment variable.";
    disp_error(text.c_str());
}

struct TableEntry {
    NsPath path;
    NsFolder folder;
    const char* name;
};

constexpr TableEntry kTable[kNsPathCount] = {
    {NsPath::NSTSETUP, NsFolder::FMS_DATA, "NSTSETUP.DAT"},
    {NsPath::STOCKENROLL, NsFolder::FMS_DATA, "STOCKENROLL.DAT"},
    {NsPath::NSTPARTS, NsFolder::FMS_DATA, "NSTPARTS.DAT"},
    {NsPath::PARTSBENCH, NsFolder::FMS_DATA, "PARTSBENCH.DAT"},
    {NsPath::NSTPTRN, NsFolder::FMS_DATA, "NSTPTRN.DAT"},
    {NsPath::NSTTMP, NsFolder::FMS_DATA, "NSTTMP.DAT"},
    {NsPath::NSTQNTY, NsFolder::FMS_DATA, "NSTQNTY.DAT"},
    {NsPath::NSTLOC, NsFolder::FMS_DATA, "NSTLOC.DAT"},
    {NsPath::NSTZRN, NsFolder::FMS_DATA, "NSTZRN.DAT"},
    {NsPath::NST_PR, NsFolder::FMS_DATA, "NST.PR"},
    {NsPath::NSTERROR_MSG, NsFolder::FMS_BIN, "NSTERROR.MSG"},
    {NsPath::BLANKRUN, NsFolder::FMS_DATA, "BLANKRUN.DAT"},
    {NsPath::NOTCH_DAT, NsFolder::FMS_TEMP, "NOTCH.DAT"},
    {NsPath::NOTCH_SRC, NsFolder::FMS_TEMP, "NOTCH.SRC"},
    {NsPath::WFDERROR_MSG, NsFolder::FMS_BIN, "WFDERROR.MSG"},
};

void buildPathTable() {
    for (const TableEntry& entry : kTable)
        state().paths[static_cast<int>(entry.path)] = folder(entry.folder) + entry.name;
}

// Drive letter, ":", the folder text and a backslash when the text is not empty, joined to the
// input or output folder; the last character of the built path (the closing backslash) goes.
// A drive byte of 0 ends the text at once, as the formatted text of a C string would.
std::string currentFolder(char drive, std::string_view dir, bool input) {
    std::string text;
    if (drive != '\0') {
        text += drive;
        text += ':';
        text += dir;
        if (!dir.empty())
            text += '\\';
    }
    std::string out;
    if (input)
        NsMakeInpPath(text, out);
    else
        NsMakeOutPath(text, out);
    if (!out.empty())
        out.pop_back();
    return out;
}

} // namespace

const char* NsFolderName(NsFolder f) {
    return kFolderNames[static_cast<int>(f)];
}

const std::string& NsFolderText(NsFolder f) {
    return folder(f);
}

const std::string& NsInpLastElement() {
    return state().inpLast;
}

const std::string& NsOutLastElement() {
    return state().outLast;
}

void NsLoadFilePaths() {
    for (int i = 0; i < kNsFolderCount; ++i) {
        const NsFolder f = static_cast<NsFolder>(i);
        std::string value;
        const bool found = NstGetRegistryCharStrValue("File Path", kFolderNames[i], value) != 0;
        if (found && value.size() >= kNsFolderLimit) {
            // Too long for the folder buffers of the system. Refused like a missing value but
            // without the fallback: an FMS_OUT that fell back would send the NC output into the
            // input folder without a word.
            reportMissingFolder(kFolderNames[i]);
            continue;
        }
        if (found) {
            if (f == NsFolder::FMS_BATCH || f == NsFolder::KTV9R_SCHEDULE) {
                if (value.size() >= 2 && value[1] == ':')
                    value.erase(0, 2);
                if (value.empty() || value.back() != '\\')
                    value += '\\';
            }
            folder(f) = value;
            continue;
        }
        switch (f) {
        case NsFolder::FMS_OUT:
            folder(f) = folder(NsFolder::FMS_INP);
            break;
        case NsFolder::LASER:
            folder(f) = folder(NsFolder::KTV9R);
            break;
        case NsFolder::LASER_INP:
            folder(f) = folder(NsFolder::FMS_INP);
            break;
        case NsFolder::LASER_OUT:
            folder(f) = folder(NsFolder::FMS_OUT);
            break;
        default:
            reportMissingFolder(kFolderNames[i]);
            break;
        }
    }
    // Also when they end in one already: every caller appends "PERM\" and the like directly.
    folder(NsFolder::KTV9R) += '\\';
    folder(NsFolder::LASER) += '\\';

    state().inpLast = lastElement(folder(NsFolder::FMS_INP));
    state().outLast = lastElement(folder(NsFolder::FMS_OUT));
}

const std::string& NsTablePath(NsPath which) {
    return state().paths[static_cast<int>(which)];
}

void NsSetConfigErrorReturns(int on) {
    state().configErrorReturns = on != 0;
}

NsSetupRecord& NsConfiguration() {
    return state().config;
}

const std::string& NsCurrentInputFolder() {
    return state().currentInput;
}

const std::string& NsCurrentOutputFolder() {
    return state().currentOutput;
}

int NsReadConfiguration() {
    NsLoadFilePaths();
    buildPathTable();

    if (!NsRead_NSTSETUP()) {
        const int err = errno;
        // The pending error 9998 of the failed read is not reported: this message says it all.
        state().error.value = 0;
        std::string text = "Can't read configuration data ";
        text += NsTablePath(NsPath::NSTSETUP);
        text += ": ";
        text += nsdata::systemErrorText(err);
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
        disp_error(text.c_str());
        if (state().configErrorReturns)
            return 0;
        process::exitProcess(-1);
    }

    const NsSetupRecord& config = state().config;
    const char inputDrive = config.input_drive;
    const char outputDrive = config.output_drive;
    state().currentInput = currentFolder(inputDrive, nsfield::text(config.input_dir), true);
    state().currentOutput = currentFolder(outputDrive, nsfield::text(config.output_dir), false);
    return 1;
}
