// The foreign NC file conversion of the workbench without its window: the two uses of the
// conversion library, the test for outputs that exist already, and the file list and convert loop
// of the conversion dialog (its window is workbench/app/ncimportdlg.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Converts an NC file into the output folder for the machine (conversion flag 1, mode 0) or for a
// preview (flag 0, mode 3); the library's result (1 converted, 0 failed after its own message).
// When the result is not 0 the library's dynamic-tool-change flag is kept in
// NcDynamicToolChange().
int ConvertNcFile(const std::string& machine, const std::string& outputFolder,
                  const std::string& ncPath);
int ConvertNcFileForPreview(const std::string& machine, const std::string& outputFolder,
                            const std::string& ncPath);
int& NcDynamicToolChange();

// 1 when neither output of the NC file exists yet in the output folder (also for a path without
// folder or extension), 0 when one exists; `basePath` receives the output path up to and with the
// dot.
int CheckConversionOutputs(std::string_view ncPath, std::string_view outputFolder,
                           std::string& basePath);

// The NC source folder of the dialog: the folder of the last file selection (the profile value
// "Settings"/"InDirectory" while the program runs).
std::string& NcSourceFolder();

// The file filter, default extension and initial file name of "&File Select..." for the pattern
// ("*.NC"): by the text after its last dot.
void NcImportFilter(std::string_view pattern, std::string& filter, std::string& defaultExtension,
                    std::string& fileName);

// Largest number of files taken from one selection, and of lines the list holds.
constexpr int kNcImportSelectionLimit = 1000;

// Merges a selection with the lines listed already: the folder list becomes the selected paths
// not listed yet (compared without case; a selection of 1000 stops with "Sorry !\nFile is too much
// ! "), then the listed lines after them, never more than the folder list holds (the same message
// when a listed line has no room). The new lines of the list box, upper-cased.
std::vector<std::string> MergeNcSelection(const std::vector<std::string>& selected,
                                          const std::vector<std::string>& listed);

// The convert loop of "Con&vert" over the listed lines: "No convert data ! " for none; otherwise
// the source folder is written to the profile, each line is checked for outputs (the overwrite
// question, No skips it) and converted into the current input folder; a failed conversion ends
// the loop, a WKT part is reported and not counted; then " %d file(s) done ! ". `select` is told
// the line being converted. The count of converted files (-1 for an empty list).
int ConvertNcList(const std::vector<std::string>& lines, void (*select)(int line, void* context),
                  void* context);
