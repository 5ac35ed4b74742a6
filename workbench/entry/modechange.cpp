// The file-name list upgrade and the reload of the parts tables.
#include "workbench/entry/modechange.h"

#include "workbench/entry/entryinternal.h"
#include "workbench/entry/partsdata.h"
#include "workbench/entry/partsfiles.h"
#include "workbench/entry/runcontrol.h"
#include "workbench/entry/staging.h"

#include "datalib/nsdata.h"
#include "platform/textfile/textfile.h"

#include <cstdio>
#include <string>

int ConvertFileNameList(std::string_view plainPath, std::string_view extPath) {
    auto openError = [](std::string_view path) {
        entry::messagef("File Open Error \n%s ", std::string(path).c_str());
        return 0;
    };
    FILE* in = textfile::open(plainPath, "r");
    if (!in)
        return openError(plainPath);
    FILE* out = textfile::open(extPath, "w");
    if (!out) {
        std::fclose(in);
        return openError(extPath);
    }
    std::string first;
    textfile::readLinePiece(in, first, 500);
    const int count = entry::readInt(first);
    if (count < 0 || count > kPartsTableSize) {
        std::fclose(in);
        std::fclose(out);
        entry::messagef("File Read Error: \n%s \nNumber of Line is incorrect = %d ",
                        std::string(plainPath).c_str(), count);
        return 0;
    }
    std::fputs(first.c_str(), out);
    std::string line;
    for (int i = 0; i < count && textfile::readLine(in, line); ++i) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        const std::string extended = line.substr(0, tab) + "|0|0|0||" + line.substr(tab + 1);
        std::fwrite(extended.data(), 1, extended.size(), out);
    }
    std::fclose(in);
    std::fclose(out);
    return 1;
}

int UpgradeFileNameLists() {
    for (const char* prefix : {"", "P", "L"}) {
        for (const char* list : {"FileNameList", "FileNameListFiller"}) {
            std::string plain, extended;
            NsMakeDataPath(std::string(prefix) + list + ".txt", plain);
            NsMakeDataPath(std::string(prefix) + list + "_Ext.txt", extended);
            // A set without a plain list (a mode never used) has nothing to upgrade.
            if (!entry::hasReadWriteAccess(extended) && entry::isReadable(plain))
                ConvertFileNameList(plain, extended);
        }
    }
    return 1;
}

int ReloadPartsFiles() {
    UpgradeFileNameLists();
    // The regular tab first, so that the regular parts are read into the regular table whichever
    // tab was shown.
    SwapPartsTables(false);
    RegularParts().count = 0;
    LoadPartsFile(0);
    ResolveLongFileNames(0);
    CurrentRunControl().RestoreStorageQuantities(nullptr);
    return LoadFillerParts();
}
