// The part file type, the parts-entry file chooser's steps after its dialog and the folder
// chooser's text.
#include "workbench/entry/fileselect.h"

#include "workbench/entry/entryinternal.h"
#include "workbench/entry/entryview.h"
#include "workbench/entry/folderlist.h"
#include "workbench/entry/layoutarchive.h"
#include "workbench/entry/mrpfile.h"
#include "workbench/entry/partsdata.h"

#include "datalib/nsdata.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"

// Sorts part files into types by their extension and carries out what follows the choice of an MRP
// file. The chosen path goes to the folder list, the profile setting and the entry settings, for
// loading and saving alike; only a load goes on to look for an archived unloading layout and to
// offer it. The view is touched only when that layout is taken.
const char* const kMrpChooserTitle = "MRP File";
const char* const kMrpChooserFilter = "MRP Files (*.mrp)|*.mrp|All Files (*.*)|*.*||";
const char* const kMrpChooserExtension = "mrp";
const char* const kChooseDirectoryTitle = "Choose Directory";

int& PartFileType() {
    return WorkbenchEntrySettings().fileTypeIndex;
}

int PartFileTypeOf(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\/:");
    const std::string_view name =
        separator == std::string_view::npos ? path : path.substr(separator + 1);
    // The folder part is cut off first, so a dot in a folder name does not count: "C:\A.B\PART"
    // has no extension and gives 3.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return kPartFileNc;
    const std::string extension = entry::upper(name.substr(dot + 1));
    // The + 1 steps over the leading dot of the mode's extension, as only the text after the dot
    // is compared.
    if (extension == ProgramExtension() + 1)
        return kPartFileProgram;
    if (extension == "DXF")
        return kPartFileDxf;
    if (extension == "KRQ")
        return kPartFileKrq;
    if (extension == "PRT")
        return kPartFilePrt;
    return kPartFileNc;
}

int TakeChosenMrpFile(std::string_view path, int openFlag) {
    // Copied before the list is emptied, as the path may view a text held there.
    const std::string chosen(path);
    ClearFolderList();
    AddFolderListItem(chosen);
    NstSetRegistryCharStrValue("File Path", "KTV9R_MRP", chosen.c_str());
    WorkbenchEntrySettings().mrpFile = chosen;
    if (openFlag != 1)
        return 1;

    std::string archive;
    MakeMrlPath(chosen, archive);
    if (!entry::isReadable(archive))
        return 1;
    NsFnConfRecord fnconf{};
    // The path is already stored in all three places here, so returning 0 does not undo the
    // choice.
    if (!Read_FNCONF(fnconf)) {
        entry::message("Failed to read FNCONF.DAT");
        return 0;
    }
    if (fnconf.kz_layout_with_mrp != 1)
        return 1;
    const std::string question = entry::formatC(
        "KZ layout file for this MRP exists. \nDo you want to read the layout? \n%s ",
        archive.c_str());
    if (entry::ask(question, true) == notice::kIdNo)
        return 1;
    LoadKzLayoutOfMrp();
    if (EntryView* view = CurrentEntryView()) {
        view->modes().layoutDefined = true;
        view->modes().layoutFromArchive = true;
    }
    return 1;
}

std::string ChosenDirectoryText(std::string_view folder) {
    std::string text(folder);
    // Strips every trailing backslash, so a text of backslashes alone becomes empty.
    while (!text.empty() && text.back() == '\\')
        text.pop_back();
    return text;
}
