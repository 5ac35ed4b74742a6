// Conversion of part files that are not yet programs of the system into the work NC folder: foreign
// NC files through the conversion library (NcTranslate), CAD part files (.PRT) into drawings
// through the CAD converter program, and drawings into programs through the automatic tooling
// library (AutoCamLib). They are the bodies of the part converter (entryedit.h), so the entry
// insertion and the part-file check of the Nesting command use them.
//
// Paths are Windows path text. The work NC folder is NcWorkFolder() (staging.h).
#pragma once

#include <string>
#include <string_view>

// Converts an NC file into the work NC folder; 1 with the path of the machine/tool file written
// (the NC file's name with ".GMT", laser ".LMT"), 0 for any other library result.
int ConvertNcToWorkFolder(const std::string& ncPath, std::string& machineFilePath);
// The same for the preview: the NC file is copied into the work NC folder as "~preview" with the
// NC file extension (writable, with the current time) and that copy is converted; 0 also when the
// copy cannot be made.
int ConvertNcForPreview(const std::string& ncPath, std::string& machineFilePath);

// Tools a drawing: 1 when the program text and machine/tool file exist afterwards (the
// machine/tool file's path given back), 0 otherwise. In DXF analyzer mode it writes the tooling
// parameter file "ToolingPara.atp" of FMS_TEMP instead (1 when the library answers 0).
// `fillerFlag` 1 for a filler part; `index` the part's position in its table, from 0.
int AutoToolDxfPart(const std::string& dxfPath, std::string& machineFilePath, int fillerFlag,
                    int index);
// Converts a CAD part file into "~<filler>-<index + 1>.dxf" of the work NC folder (in DXF analyzer
// mode "<PRT base name>.dxf") with the CAD converter program; 1 with the drawing's path when the
// converter left it, else 0.
int ConvertPrtToDxf(const std::string& prtPath, std::string& dxfPath, int fillerFlag, int index);

// The tooling machine kind of a machine parameter file: 0 punch, 1 punch/laser combination, 2
// laser. 0 with `kind` set; -1 after "File Not Found \n%s " when the file cannot be opened; -2 when
// it is shorter than a machine record.
int GetToolingMachineKind(const std::string& parPath, int& kind);

// Puts a short form of the source's folder in front of the output's file name and upper-cases the
// output path; a source without a folder text of 2 characters or more, or whose short form would
// be longer than 10 characters, leaves the output as it is.
void PrefixOutputWithFolder(std::string& outputPath, std::string_view sourcePath);
