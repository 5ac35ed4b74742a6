// Path builders over the folder set, path splitting and extensions, and file-name checks. All of
// them work on Windows path text as the system gives it.
#include "datalib/nsinternal.h"

#include "platform/nstsettings/nstsettings.h"

#include <cctype>
#include <string>

namespace {

const std::string& folderText(NsFolder f) {
    return NsFolderText(f);
}

// Only the colon in second place is tested; the character before it is not checked to be a letter.
bool hasDrive(std::string_view text) {
    return text.size() >= 2 && text[1] == ':';
}

// Whether a backslash goes between a folder and a name: something follows the folder's drive
// colon, or (without a colon) the folder is not empty.
bool needsSeparator(std::string_view folder) {
    const std::size_t colon = folder.find(':');
    if (colon != std::string_view::npos)
        return colon + 1 < folder.size();
    return !folder.empty();
}

// The position where the file name of a path begins (after its last backslash).
std::size_t fileNameStart(std::string_view path) {
    const std::size_t slash = path.rfind('\\');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// toupper is undefined for negative values other than EOF, so a char above 127 has to pass through
// unsigned char.
char upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

} // namespace

bool nsdata::equalsNoCase(std::string_view a, std::string_view b) {
    // Equal lengths are settled first, so the loop can index b with a's positions.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

// No separator is put between the folder text and "PERM", so the folder text has to end with its
// own. The name must not be a view into out, which is overwritten before the name is appended. The
// same holds for the four builders that follow this pattern.
void NsMakePermPath(std::string_view name, std::string& out) {
    out = folderText(NsFolder::KTV9R);
    out += "PERM\\";
    out += name;
}

void NsMakeParamPath(std::string_view name, std::string& out) {
    out = folderText(NsFolder::KTV9R);
    out += "PARAM\\";
    out += name;
}

void NsMakeBinPath(std::string_view name, std::string& out) {
    out = folderText(NsFolder::FMS_BIN);
    out += name;
}

void NsMakeDataPath(std::string_view name, std::string& out) {
    out = folderText(NsFolder::FMS_DATA);
    out += name;
}

void NsMakeTempPath(std::string_view name, std::string& out) {
    out = folderText(NsFolder::FMS_TEMP);
    out += name;
}

void NsJoinFolderName(std::string_view name, std::string& out, std::string_view folder,
                      std::string_view lastElement) {
    std::string result(folder);
    // A drive on the name overrides the folder's drive letter and is then cut from the name.
    // Folder "C:\FMS" with name "D:PART" and a non-empty lastElement gives "D:\FMS\PART".
    if (hasDrive(name)) {
        if (result.empty())
            result += name[0];
        else
            result[0] = name[0];
        name.remove_prefix(2);
    }
    // lastElement only decides whether a backslash is needed; its text is not added, so folder
    // must already contain it.
    if (!lastElement.empty())
        result += '\\';
    result += name;
    // The result is built apart and moved at the end, so name and folder may be views into out.
    out = std::move(result);
}

void NsMakeInpPath(std::string_view name, std::string& out) {
    NsJoinFolderName(name, out, folderText(NsFolder::FMS_INP), NsInpLastElement());
}

void NsMakeOutPath(std::string_view name, std::string& out) {
    NsJoinFolderName(name, out, folderText(NsFolder::FMS_OUT), NsOutLastElement());
}

void NsMakeLaserInpPath(std::string_view name, std::string& out) {
    NsJoinFolderName(name, out, folderText(NsFolder::LASER_INP), NsInpLastElement());
}

// The extension is given without its dot and is added after whatever the name already has: "A.B"
// with "NC" ends in "A.B.NC". Null adds nothing. The laser and output variants follow the same
// rule.
void NsMakeInpPathExt(std::string_view name, const char* extension, std::string& out) {
    NsMakeInpPath(name, out);
    if (extension) {
        out += '.';
        out += extension;
    }
}

void NsMakeLaserInpPathExt(std::string_view name, const char* extension, std::string& out) {
    NsMakeLaserInpPath(name, out);
    if (extension) {
        out += '.';
        out += extension;
    }
}

void NsMakeOutPathExt(std::string_view name, const char* extension, std::string& out) {
    NsMakeOutPath(name, out);
    if (extension) {
        out += '.';
        out += extension;
    }
}

void NsMakeLaserOutPath(std::string_view name, std::string& out) {
    NsJoinFolderName(name, out, folderText(NsFolder::LASER_OUT), NsOutLastElement());
}

void NsMakeLaserOutPathExt(std::string_view name, const char* extension, std::string& out) {
    NsMakeLaserOutPath(name, out);
    if (extension) {
        out += '.';
        out += extension;
    }
}

// The backslash is added before the folder goes through NsMakeInpPath, so "JOBS" produces a path
// ending in "JOBS\" to which a file name can be appended. A drive in the folder still replaces the
// drive of the input folder.
void NsMakeInpDirPath(std::string& out, std::string_view folder) {
    std::string text(folder);
    if (needsSeparator(text))
        text += '\\';
    NsMakeInpPath(text, out);
}

int NsMakeBatchPath(const char* name, std::string& out) {
    return NstRegistryMakeBatchPath(name, out);
}

int NsMakeSchedulePath(const char* name, std::string& out) {
    return NstRegistryMakeSchedulePath(name, out);
}

void NsMakeTempPathExt(std::string_view path, const char* extension, std::string& out) {
    // Drive and folders are dropped, so only the file name is carried into the temp folder.
    if (hasDrive(path))
        path.remove_prefix(2);
    path.remove_prefix(fileNameStart(path));
    // A separate string is needed because path may be a view into out, which NsMakeTempPath would
    // overwrite first.
    std::string result;
    NsMakeTempPath(path, result);
    if (extension) {
        const std::size_t start = fileNameStart(result);
        // The search goes forward from the file name, so everything after its first dot is
        // replaced: "A.B.NC" with "OSR" gives "A.OSR". NsReplaceExtension differs here, as it cuts
        // at the last dot. Starting at the name keeps dots in folder names intact.
        const std::size_t dot = result.find('.', start);
        if (dot != std::string::npos)
            result.erase(dot);
        result += '.';
        result += extension;
    }
    out = std::move(result);
}

// The rotated and unrotated source copies of a part in FMS_TEMP. Note for callers: flag 0 gives
// "OSR", any other flag "RSR".
void NsMakeTempOsrRsrPath(std::string& out, std::string_view path, int flag) {
    NsMakeTempPathExt(path, flag == 0 ? "OSR" : "RSR", out);
}

// An empty folder gives the name alone, and a bare "C:" gives "C:NAME" without a backslash.
void NsJoinPath(std::string& out, std::string_view folder, std::string_view name) {
    std::string result(folder);
    if (needsSeparator(folder))
        result += '\\';
    result += name;
    out = std::move(result);
}

void NsSplitPath(std::string& folder, std::string& name, std::string_view path) {
    // The last backslash is tried first, then the last closing brace, then the first colon. A
    // backslash or brace belongs to neither part, while a colon stays with the folder: "C:A.NC"
    // gives "C:" and "A.NC". With none of them the whole text is the name.
    std::size_t cut = path.rfind('\\');
    if (cut == std::string_view::npos)
        cut = path.rfind('}');
    if (cut != std::string_view::npos) {
        folder = std::string(path.substr(0, cut));
        name = std::string(path.substr(cut + 1));
        return;
    }
    const std::size_t colon = path.find(':');
    if (colon != std::string_view::npos) {
        folder = std::string(path.substr(0, colon + 1));
        name = std::string(path.substr(colon + 1));
        return;
    }
    folder.clear();
    name = std::string(path);
}

// The extension must bring its own dot, and an empty one just removes the old. A dot that lies
// before the file name is ignored, so "C:\V1.2\PART" with ".SCH" becomes "C:\V1.2\PART.SCH".
void NsReplaceExtension(std::string& out, std::string_view path, std::string_view extension) {
    std::string result(path);
    const std::size_t start = fileNameStart(result);
    const std::size_t dot = result.rfind('.');
    if (dot != std::string::npos && dot >= start)
        result.erase(dot);
    result += extension;
    out = std::move(result);
}

// Takes the extension with or without its dot. An empty one counts as having none, so the result
// ends in a bare dot.
void NsSetExtension(std::string& out, std::string_view path, std::string_view extension) {
    if (!extension.empty() && extension.front() == '.') {
        NsReplaceExtension(out, path, extension);
        return;
    }
    std::string withDot = ".";
    withDot += extension;
    NsReplaceExtension(out, path, withDot);
}

void NsAddNameSuffix(std::string& path, const char* suffix) {
    if (!suffix)
        return;
    const std::size_t start = fileNameStart(path);
    const std::size_t dot = path.rfind('.');
    // The suffix goes before the extension: "A.NC" with "_1" gives "A_1.NC". A dot that opens the
    // name does not start an extension, so ".NC" gets the suffix at its end.
    if (dot != std::string::npos && dot > start)
        path.insert(dot, suffix);
    else
        path += suffix;
}

// Backslash and colon count as illegal too, so this takes a bare file name and not a path. An
// empty name gives 0.
int NsHasIllegalFileChar(std::string_view name) {
    return name.find_first_of("\\/:*?\"<>|") != std::string_view::npos ? 1 : 0;
}

int NsIsReservedFileName(std::string_view name) {
    if (!name.empty() && name.front() == '.')
        return 1;
    if (nsdata::equalsNoCase(name, "CON") || nsdata::equalsNoCase(name, "PRN"))
        return 1;
    // The length test comes first so that name[3] exists. Only the digits 1 to 9 count: "com1" is
    // reserved and "COM0" is not.
    if (name.size() == 4 && (nsdata::equalsNoCase(name.substr(0, 3), "COM") ||
                             nsdata::equalsNoCase(name.substr(0, 3), "LPT")))
        return name[3] >= '1' && name[3] <= '9' ? 1 : 0;
    return 0;
}

void NsShortenPath(std::string_view path, std::string& out, int n) {
    if (n <= 0) {
        out.clear();
        return;
    }
    const std::size_t limit = static_cast<std::size_t>(n);
    if (path.size() <= limit) {
        out = std::string(path);
        return;
    }
    const std::size_t slash = path.rfind('\\');
    const std::string_view fileName =
        slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The 5 covers three leading characters, the '~' and the backslash before the name.
    // "C:\WORK\JOBS\PART.NC" cut to 15 keeps its last 11 characters and gives "C:\~OBS\PART.NC".
    // At 10 only "PART.NC" fits, and at 5 the name itself is cut to "PART~".
    if (slash != std::string_view::npos && limit >= fileName.size() + 5) {
        out = std::string(path.substr(0, 3));
        out += '~';
        out += path.substr(path.size() - (limit - 4));
        return;
    }
    if (fileName.size() <= limit) {
        out = std::string(fileName);
        return;
    }
    out = std::string(fileName.substr(0, limit - 1));
    out += '~';
}
